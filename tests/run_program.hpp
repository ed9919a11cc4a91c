#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Starts a program as a separate process with exactly the arguments, environment and standard
// streams a test asks for, and collects what it leaves behind. One implementation per
// platform: run_program_posix.cpp and run_program_windows.cpp.

enum class Input : std::uint8_t {
    Empty,    // the null device
    Closed,   // no standard input at all
    IdlePipe, // a pipe that stays open and silent until the program ends
    Terminal, // a pseudo-terminal, held open with nothing typed
};

enum class Output : std::uint8_t {
    Captured,      // a pipe read to the end
    Closed,        // no standard output at all
    FullDevice,    // /dev/full: every write fails with ENOSPC
    BrokenPipe,    // a pipe whose reader has already gone
    Packets,       // a SOCK_SEQPACKET socket: one packet per write
    Terminal,      // a pseudo-terminal read to the end, its output processing off so that
                   // newlines arrive as written, not as CR LF
    FileSizeLimit, // a regular file, with the program's file-size limit at 0
};

struct Launch {
    std::vector<std::string> arguments;   // after the program's name
    bool noArgumentVector = false;        // not even the program's name, as some launchers do
    std::vector<std::string> environment; // "NAME=value", nothing else
    Input input = Input::Empty;
    Output output = Output::Captured;
};

struct Outcome {
    std::string output;               // what reached standard output's reader or file
    std::vector<std::size_t> packets; // size of each packet (Packets)
    std::string errors;               // standard error, always captured
    // "exit 0", "signal 13", "timed out" (standard output or error had not ended by the time
    // limit), "exit 0, leaving a process running" (it ended while something it started ran on).
    std::string status;
};

// Why this platform cannot give a program the streams that launch asks for, or "" if it can.
std::string unsupported(const Launch &launch);

// Runs program to its end, or kills it once time_limit has passed. Whatever happens here,
// neither the program nor anything it started outlives the call (on POSIX: anything that stays
// in the program's process group). Output that outlives the program, or a process that it
// leaves running, would keep a pipeline's reader waiting: the outcome says so.
Outcome runProgram(const std::string &program, const Launch &launch,
                   std::chrono::milliseconds time_limit = std::chrono::seconds(10));

// The environment of this process, as "NAME=value" strings.
std::vector<std::string> inheritedEnvironment();

// What a text stream of the C++ runtime writes for each newline: "\n", or "\r\n" on Windows.
extern const char *const textLineEnd;
