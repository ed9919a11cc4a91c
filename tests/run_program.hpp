#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Starts a program as a separate process with exactly the arguments,
// environment and standard streams a test asks for, and collects what it
// leaves behind. POSIX only.

enum class Input {
    Empty,    // /dev/null
    Closed,   // descriptor 0 not open
    IdlePipe, // a pipe that stays open and silent until the program ends
};

enum class Output {
    Captured,   // a pipe read to the end
    Closed,     // descriptor 1 not open
    FullDevice, // /dev/full: every write fails with ENOSPC
    BrokenPipe, // a pipe whose reader has already gone
    Packets,    // a SOCK_SEQPACKET socket: one packet per write
};

struct Launch {
    std::vector<std::string> arguments;   // after the program's name
    std::vector<std::string> environment; // "NAME=value", nothing else
    Input input = Input::Empty;
    Output output = Output::Captured;
};

struct Outcome {
    std::string output;               // standard output (Captured, Packets)
    std::vector<std::size_t> packets; // size of each packet (Packets)
    std::string errors;               // standard error, always captured
    std::string status;               // "exit 0", "signal 13", "timed out"
};

// Runs program to its end, or kills it once time_limit has passed.
Outcome runProgram(const std::string &program, const Launch &launch,
                   std::chrono::milliseconds time_limit = std::chrono::seconds(10));

// Whether this platform has the packet sockets that Output::Packets uses.
bool havePacketSockets();

// The environment of this process, as "NAME=value" strings.
std::vector<std::string> inheritedEnvironment();
