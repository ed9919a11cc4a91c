#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.hpp"

namespace {

const std::string program = SQUARE_DEMO_PROGRAM;

std::string expectedTranscript()
{
    std::ifstream file(SQUARE_DEMO_TRANSCRIPT, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Launch plainLaunch()
{
    Launch launch;
    launch.environment = inheritedEnvironment();
    return launch;
}

TEST(Transcript, FixtureIsTheSixLinesOf133Bytes)
{
    // Guards the fixture itself: a checkout that rewrote its line ends, or a
    // missing file, would otherwise show up as a confusing mismatch.
    const std::string transcript = expectedTranscript();
    EXPECT_EQ(transcript.size(), 133U);
    EXPECT_EQ(transcript.find('\r'), std::string::npos);
}

struct Setting {
    std::string name;
    Launch launch;
};

void PrintTo(const Setting &setting, std::ostream *out)
{
    *out << setting.name;
}

std::vector<Setting> settings()
{
    std::vector<Setting> all;
    auto add = [&all](std::string name, auto change) {
        Launch launch = plainLaunch();
        change(launch);
        all.push_back({std::move(name), std::move(launch)});
    };
    add("Plain", [](Launch &) {});
    add("UnusualArguments", [](Launch &l) {
        l.arguments = {
            "--help", "-", "", "x = 99", "--", "-v", "\xff\xfe", "ünïcödé", std::string(4096, 'z')};
    });
    add("EmptyEnvironment", [](Launch &l) { l.environment.clear(); });
    add("ForeignEnvironment", [](Launch &l) {
        l.environment = {"LANG=de_DE.UTF-8",
                         "LC_ALL=de_DE.UTF-8",
                         "LC_NUMERIC=de_DE.UTF-8",
                         "POSIXLY_CORRECT=1",
                         "TERM=dumb",
                         "x=99",
                         "z=99"};
    });
    add("StdinClosed", [](Launch &l) { l.input = Input::Closed; });
    add("StdinIdlePipe", [](Launch &l) { l.input = Input::IdlePipe; });
    add("StdoutClosed", [](Launch &l) { l.output = Output::Closed; });
    add("StdoutFullDevice", [](Launch &l) { l.output = Output::FullDevice; });
    add("StdoutBrokenPipe", [](Launch &l) { l.output = Output::BrokenPipe; });
    return all;
}

class Program : public testing::TestWithParam<Setting> {};

// Whatever the arguments, environment and standard streams, the program
// prints the same transcript where it can, stays silent on standard error
// and exits with 0 without waiting on anything.
TEST_P(Program, PrintsTheTranscriptAndExitsZero)
{
    const Launch &launch = GetParam().launch;
    const Outcome run = runProgram(program, launch);

    EXPECT_EQ(run.status, "exit 0");
    EXPECT_EQ(run.errors, "");
    if (launch.output == Output::Captured) {
        EXPECT_EQ(run.output, expectedTranscript());
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, Program, testing::ValuesIn(settings()),
                         [](const auto &instance) { return instance.param.name; });

TEST(ProgramOutput, IsFlushedAtEachEndOfLine)
{
    if (!havePacketSockets()) {
        GTEST_SKIP() << "no SOCK_SEQPACKET sockets here, so the flushes cannot be told apart";
    }
    Launch launch = plainLaunch();
    launch.output = Output::Packets;
    const Outcome run = runProgram(program, launch);

    EXPECT_EQ(run.status, "exit 0");
    EXPECT_EQ(run.output, expectedTranscript());
    // Each packet is one flush; std::endl ends lines 2, 4, 5 and 6.
    std::vector<std::size_t> flushedAt;
    std::size_t total = 0;
    for (const std::size_t size : run.packets) {
        flushedAt.push_back(total += size);
    }
    EXPECT_EQ(flushedAt, (std::vector<std::size_t>{58, 83, 108, 133}));
}

} // namespace
