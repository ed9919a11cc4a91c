#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "run_program.hpp"

// The POSIX helper itself, with a shell as the program, since the demonstration program would
// not notice a stream that went astray: each standard stream is what the launch asks for, and
// no other descriptor reaches the program. CTest also runs this from a process started without
// standard input and output, whose own pipes then take descriptors 0 and 1.

namespace {

// Says on standard error what each descriptor the program got is, then writes "out" where it can.
const std::string describeDescriptors = R"(
for fd in 0 1 3 4 5 6 7 8; do
    if [ -t $fd ]; then echo "$fd terminal" >&2
    elif (: 9<&$fd) 2>/dev/null; then echo "$fd open" >&2
    fi
done
echo out 2>/dev/null
exit 0)";

struct Streams {
    std::string name;
    Input input;
    Output output;
    std::string described; // what the shell says of its descriptors
    std::string written;   // what reaches standard output's reader
};

void PrintTo(const Streams &streams, std::ostream *out)
{
    *out << streams.name;
}

class RunProgram : public testing::TestWithParam<Streams> {};

TEST_P(RunProgram, GivesTheProgramTheseStreamsAndNoOthers)
{
    const Streams &streams = GetParam();
    Launch launch;
    launch.arguments = {"-c", describeDescriptors};
    launch.input = streams.input;
    launch.output = streams.output;
    if (const std::string why = unsupported(launch); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Outcome run = runProgram("/bin/sh", launch);

    EXPECT_EQ(run.status, "exit 0");
    EXPECT_EQ(run.errors, streams.described);
    EXPECT_EQ(run.output, streams.written);
}

INSTANTIATE_TEST_SUITE_P(Streams, RunProgram,
                         testing::Values(Streams{"Pipes", Input::Empty, Output::Captured,
                                                 "0 open\n1 open\n", "out\n"},
                                         Streams{"TerminalInput", Input::Terminal, Output::Captured,
                                                 "0 terminal\n1 open\n", "out\n"},
                                         Streams{"TerminalOutput", Input::Empty, Output::Terminal,
                                                 "0 open\n1 terminal\n", "out\n"},
                                         Streams{"Neither", Input::Closed, Output::Closed, "", ""}),
                         [](const auto &instance) { return instance.param.name; });

TEST(RunProgramTimeLimit, KillsAndReapsAProgramThatOverstays)
{
    Launch launch;
    launch.arguments = {"-c", "exec sleep 30"};
    const Outcome run = runProgram("/bin/sh", launch, std::chrono::milliseconds(200));

    EXPECT_EQ(run.status, "timed out");
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1); // no child is left, not even a zombie
}

} // namespace
