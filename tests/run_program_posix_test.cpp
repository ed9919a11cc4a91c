// Before the C++ headers, which bring in <stdlib.h>: clang-tidy then sees WNOHANG come from here.
#include <signal.h> // NOLINT(modernize-deprecated-headers): kill() is POSIX's, not <csignal>'s
#include <sys/wait.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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

// What the call reports when the program, or something it starts, outlives the program's own
// end or the time limit; and that nothing it started is left afterwards. Each script first says
// on standard error the pid of the process that may outlive it.
struct Lifetime {
    std::string name;
    std::string script;
    std::chrono::milliseconds timeLimit;
    std::string status;
};

void PrintTo(const Lifetime &lifetime, std::ostream *out)
{
    *out << lifetime.name;
}

class RunProgramLifetime : public testing::TestWithParam<Lifetime> {};

TEST_P(RunProgramLifetime, ReportsAndEndsWhatOutlivesTheProgram)
{
    const Lifetime &lifetime = GetParam();
    Launch launch;
    launch.arguments = {"-c", lifetime.script};
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = runProgram("/bin/sh", launch, lifetime.timeLimit);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);

    EXPECT_EQ(run.status, lifetime.status);
    EXPECT_LT(took.count(), (lifetime.timeLimit + std::chrono::seconds(2)).count())
        << "milliseconds: the call waited for what outlived the program instead of ending it";
    pid_t started = 0;
    std::istringstream said(run.errors);
    ASSERT_TRUE(said >> started) << "the script said: " << run.errors;
#ifdef HAVE_PR_SET_CHILD_SUBREAPER // elsewhere the orphans go to init, which reaps them in its time
    EXPECT_EQ(::kill(started, 0), -1) << "process " << started << " outlived the call";
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1); // no child is left, not even a zombie
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Lifetimes, RunProgramLifetime,
    testing::Values(Lifetime{"OverstaysItself", "echo $$ >&2; exec sleep 30",
                             std::chrono::milliseconds(200), "timed out"},
                    // The program ends at once, but its output does not: its reader would wait.
                    Lifetime{"LeavesAProcessHoldingItsOutputPastTheLimit", "sleep 30 & echo $! >&2",
                             std::chrono::milliseconds(500), "timed out"},
                    Lifetime{"LeavesAProcessHoldingItsOutputForASecond", "sleep 1 & echo $! >&2",
                             std::chrono::seconds(10), "exit 0, leaving a process running"},
                    Lifetime{"LeavesAProcessThatClosedItsOutput",
                             "sleep 30 >/dev/null 2>&1 & echo $! >&2", std::chrono::seconds(10),
                             "exit 0, leaving a process running"}),
    [](const auto &instance) { return instance.param.name; });

} // namespace
