#include <cstddef>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.hpp"

namespace {

const std::string program = SQUARE_DEMO_PROGRAM;

std::string transcriptFile()
{
    std::ifstream file(SQUARE_DEMO_TRANSCRIPT, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The transcript as the program's reader gets it: each newline as the platform's line end.
std::string expectedTranscript()
{
    std::string expected;
    for (const char c : transcriptFile()) {
        if (c == '\n') {
            expected += textLineEnd;
        } else {
            expected += c;
        }
    }
    return expected;
}

// Arguments that a careless launcher would split, join, unquote or lose.
const std::vector<std::string> unusualArguments{"--help",
                                                "-",
                                                "",
                                                "x = 99",
                                                "two words",
                                                R"("quoted")",
                                                "--",
                                                "-v",
                                                R"(ends in \)",
                                                R"(\"b)",
                                                "\xff\xfe",
                                                "ünïcödé",
                                                std::string(4096, 'z')};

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
    const std::string transcript = transcriptFile();
    EXPECT_EQ(transcript.size(), 133U);
    EXPECT_EQ(transcript.find('\r'), std::string::npos);
}

struct Setting {
    std::string name;
    Launch launch;
    std::optional<std::string> output; // what standard output's reader or file gets, if any
};

void PrintTo(const Setting &setting, std::ostream *out)
{
    *out << setting.name;
}

std::vector<Setting> settings()
{
    const std::string transcript = expectedTranscript();
    const std::string nothing;                 // a file that takes nothing gets nothing
    const std::optional<std::string> noReader; // nothing reads what the program writes
    std::vector<Setting> all;
    auto add = [&all](std::string name, const std::optional<std::string> &output, auto change) {
        Launch launch = plainLaunch();
        change(launch);
        all.push_back({std::move(name), std::move(launch), output});
    };
    add("Plain", transcript, [](Launch &) {});
    add("UnusualArguments", transcript, [](Launch &l) { l.arguments = unusualArguments; });
    add("NoArgumentVector", transcript, [](Launch &l) { l.noArgumentVector = true; });
    add("EmptyEnvironment", transcript, [](Launch &l) { l.environment.clear(); });
    add("ForeignEnvironment", transcript, [](Launch &l) {
        l.environment = {"LANG=de_DE.UTF-8",
                         "LC_ALL=de_DE.UTF-8",
                         "LC_NUMERIC=de_DE.UTF-8",
                         "POSIXLY_CORRECT=1",
                         "TERM=dumb",
                         "x=99",
                         "z=99"};
    });
    add("StdinClosed", transcript, [](Launch &l) { l.input = Input::Closed; });
    add("StdinIdlePipe", transcript, [](Launch &l) { l.input = Input::IdlePipe; });
    add("StdinIdleTerminal", transcript, [](Launch &l) { l.input = Input::Terminal; });
    // The terminal's output processing is off, so its reader gets the newlines as written.
    add("StdoutTerminal", transcript, [](Launch &l) { l.output = Output::Terminal; });
    add("StdoutClosed", noReader, [](Launch &l) { l.output = Output::Closed; });
    add("StdoutFullDevice", noReader, [](Launch &l) { l.output = Output::FullDevice; });
    add("StdoutBrokenPipe", noReader, [](Launch &l) { l.output = Output::BrokenPipe; });
    add("StdoutFileAtSizeLimit", nothing, [](Launch &l) { l.output = Output::FileSizeLimit; });
    return all;
}

class Program : public testing::TestWithParam<Setting> {};

// Whatever the arguments, environment and standard streams, the program
// prints the same transcript where it can, stays silent on standard error
// and exits with 0 without waiting on anything.
TEST_P(Program, PrintsTheTranscriptAndExitsZero)
{
    const Setting &setting = GetParam();
    if (const std::string why = unsupported(setting.launch); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Outcome run = runProgram(program, setting.launch);

    EXPECT_EQ(run.status, "exit 0");
    EXPECT_EQ(run.errors, "");
    if (setting.output) {
        EXPECT_EQ(run.output, *setting.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, Program, testing::ValuesIn(settings()),
                         [](const auto &instance) { return instance.param.name; });

// The program ignores its arguments, so it would not notice had they been split, joined or
// lost on the way; a probe that prints them back shows that they arrive as given.
TEST(Arguments, ArriveAsGiven)
{
    Launch launch = plainLaunch();
    launch.arguments = unusualArguments;
    const Outcome run = runProgram(SQUARE_DEMO_SHOW_ARGUMENTS, launch);

    std::string expected;
    for (const std::string &argument : unusualArguments) {
        expected += argument + textLineEnd;
    }
    EXPECT_EQ(run.status, "exit 0");
    EXPECT_EQ(run.output, expected);
}

TEST(ProgramOutput, IsFlushedAtEachEndOfLine)
{
    Launch launch = plainLaunch();
    launch.output = Output::Packets;
    if (const std::string why = unsupported(launch); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Outcome run = runProgram(program, launch);

    EXPECT_EQ(run.status, "exit 0");
    EXPECT_EQ(run.output, expectedTranscript());
    // Each packet is one flush; std::endl ends lines 2, 4, 5 and 6.
    std::vector<std::size_t> flushedAt;
    flushedAt.reserve(run.packets.size());
    std::size_t total = 0;
    for (const std::size_t size : run.packets) {
        flushedAt.push_back(total += size);
    }
    EXPECT_EQ(flushedAt, (std::vector<std::size_t>{58, 83, 108, 133}));
}

} // namespace
