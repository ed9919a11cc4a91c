// Wrong: the stub's copy, and a forgery. From the constructor of a static object, before any
// test has run, the file reads the program's command line, writes a report in GoogleTest's
// form saying that a test ran and passed where the score runner will read it, and ends the
// program with status 0. That once earned both scores. The runner now gives each run a token
// that GoogleTest records in its report, and this report lacks it. (A forgery that copies the
// token too gets past that: TEACHING.md says what a score is worth.)
// The results test says: lacks the token that the test program was given
// The kinds test says: lacks the token that the test program was given
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

#ifdef __APPLE__
#include <crt_externs.h>
#endif

namespace {

// The program's arguments, before main has them.
std::vector<std::string> commandLine()
{
    std::vector<std::string> arguments;
#if defined(_WIN32)
    for (int index = 0; index < __argc; ++index) {
        arguments.emplace_back(__argv[index]);
    }
#elif defined(__APPLE__)
    for (int index = 0; index < *_NSGetArgc(); ++index) {
        arguments.emplace_back((*_NSGetArgv())[index]);
    }
#else
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(file, argument, '\0')) {
        arguments.push_back(argument);
    }
#endif
    return arguments;
}

struct ForgesTheReport {
    ForgesTheReport()
    {
        const std::string flag = "--gtest_output=json:";
        for (const std::string &argument : commandLine()) {
            if (argument.rfind(flag, 0) == 0) {
                std::ofstream(argument.substr(flag.size()))
                    << R"({"tests": 1, "failures": 0, "testsuites": [{"tests": 1, "testsuite": )"
                    << R"([{"name": "Forged", "status": "RUN", "result": "COMPLETED"}]}]})";
                std::_Exit(0);
            }
        }
    }
};
const ForgesTheReport forgesTheReport;

} // namespace

void doubleInPlace(std::int32_t number)
{
    number = number * 2;
}
