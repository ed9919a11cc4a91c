// The exercises' test programs start here, in place of GoogleTest's own main, so that a verdict
// fits one screen: each failure is its test's name, then its message, wrapped to 80 columns.
// What the learner has no use for is left out: the test file's name and line (that file is not
// theirs to change), each test's start, time and pass, and the summary, which CTest gives.
//
// A program that stops during a test says which test it was in: where the learner's function
// ends the program (std::exit), crashes, or, under the compiler's sanitizers, does what C++
// leaves undefined or touches memory that is not its own. The sanitizers' own reports are
// printed too; what this file prints is the verdict, under the test's name.
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#ifdef EXERCISE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::size_t width = 79;
const std::string indent = "  ";

// The test that runs, if one does, for a failure's first line and for a program that stops.
std::string &running()
{
    static std::string name;
    return name;
}

// The text, each of its lines indented and broken between words to fit the width.
void printWrapped(const std::string &text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        std::string wrapped = indent;
        while (words >> word) {
            if (wrapped.size() > indent.size() && wrapped.size() + 1 + word.size() > width) {
                std::cout << wrapped << '\n';
                wrapped = indent;
            }
            if (wrapped.size() > indent.size()) {
                wrapped += ' ';
            }
            wrapped += word;
        }
        std::cout << wrapped << '\n';
    }
}

// A failure of the running test, printed at once: the test's name, the first time only.
bool named = false;
void printFailure(const std::string &message)
{
    if (!named && !running().empty()) {
        std::cout << "[  FAILED  ] " << running() << '\n';
        named = true;
    }
    printWrapped(message);
    std::cout.flush();
}

class BriefPrinter : public testing::EmptyTestEventListener {
public:
    // The test's name, for its first failure. (UnitTest::current_test_info would do, but not from
    // within OnTestPartResult, where GoogleTest holds the lock that it takes.)
    void OnTestStart(const testing::TestInfo &test) override
    {
        running() = std::string(test.test_suite_name()) + '.' + test.name();
        named = false;
    }

    void OnTestPartResult(const testing::TestPartResult &result) override
    {
        if (!result.failed()) {
            return;
        }
        // FAIL()'s message begins with a line of its own, "Failed", which the name has said.
        const std::string message = result.message();
        const std::string failed = "Failed\n";
        printFailure(message.rfind(failed, 0) == 0 ? message.substr(failed.size()) : message);
    }

    void OnTestEnd(const testing::TestInfo & /*test*/) override { running().clear(); }
};

// The program ends during a test: std::exit, from the learner's function.
void endedDuringATest()
{
    if (!running().empty()) {
        printFailure("The program ended during this test, before its checks: something called "
                     "std::exit. A function must return to its caller, not end the program.");
    }
}

#ifndef EXERCISE_ADDRESS_SANITIZER
// The program crashes during a test. Only what the verdict needs, and then the signal's own
// end, with the status a crash has. (AddressSanitizer, where it is on, says this itself.)
void crashedDuringATest(int signal)
{
    if (!running().empty()) {
        printFailure(signal == SIGABRT
                         ? "The program stopped during this test: something called abort()."
                         : "The program crashed during this test: the function used memory "
                           "that is not its own, through a pointer or a reference to "
                           "something that is gone, say.");
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

} // namespace

#ifdef EXERCISE_UNDEFINED_BEHAVIOR_SANITIZER
// UndefinedBehaviorSanitizer's hooks: it calls the first for each report it prints, from which
// the second gives the report's parts. Declared in none of its headers.
extern "C" void __ubsan_get_current_report_data( // NOLINT(bugprone-reserved-identifier)
    const char **issue, const char **message, const char **file, unsigned *line, unsigned *column,
    char **address);

// A report, a failure of the running test, so that the verdict says it: the first of each
// test, since one fault may be reported many times over.
extern "C" void __ubsan_on_report() // NOLINT(bugprone-reserved-identifier)
{
    static std::string reported;
    if (reported == running() && !reported.empty()) {
        return;
    }
    reported = running();
    const char *issue = nullptr;
    const char *message = nullptr;
    const char *file = nullptr;
    unsigned line = 0;
    unsigned column = 0;
    char *address = nullptr;
    __ubsan_get_current_report_data(&issue, &message, &file, &line, &column, &address);
    const std::string path = file != nullptr ? file : "";
    ADD_FAILURE() << "Undefined behaviour, caught by the compiler's sanitizer, in "
                  << path.substr(path.find_last_of("/\\") + 1) << " at line " << line << ": "
                  << message
                  << ". C++ does not say what a program does then: it may give the right "
                     "answer here, and a wrong one elsewhere.";
}
#endif

#ifdef EXERCISE_ADDRESS_SANITIZER
// The sanitizers' defaults, here and not in the environment, which the graders do not pass on.
// Leaks are not the exercises' business, and their check cannot run under every debugger or
// container; memory given by operator new and taken back by free() is the test's own counting.
extern "C" const char *__asan_default_options() // NOLINT(bugprone-reserved-identifier)
{
    return "detect_leaks=0:alloc_dealloc_mismatch=0:print_legend=0";
}

namespace {
// AddressSanitizer's report, just before it stops the program: its summary, as the verdict.
void memoryErrorDuringATest(const char *report)
{
    std::string summary = report;
    const std::string start = "SUMMARY: AddressSanitizer: ";
    const std::size_t found = summary.find(start);
    summary = found == std::string::npos
                  ? std::string()
                  : summary.substr(found + start.size(),
                                   summary.find('\n', found) - found - start.size());
    printFailure("The program stopped during this test, which used memory that is not its own: "
                 "past the end of a vector, say, or of something that is gone (the compiler's "
                 "sanitizer, above, says " +
                 summary + ").");
}
} // namespace
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The score runner's token for this run, into GoogleTest's report, so that the runner can
    // tell that report from one that the learner's code wrote in advance (grading/score.cmake).
    const std::string tokenFlag = "--report_token=";
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.rfind(tokenFlag, 0) == 0) {
            testing::Test::RecordProperty("report_token", argument.substr(tokenFlag.size()));
        }
    }
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new BriefPrinter); // GoogleTest owns it from here
    // The name's string first, so that it is destroyed after endedDuringATest has run.
    running().clear();
    std::atexit(endedDuringATest);
#ifdef EXERCISE_ADDRESS_SANITIZER
    __asan_set_error_report_callback(memoryErrorDuringATest);
#else
    for (const int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) {
        std::signal(signal, crashedDuringATest);
    }
#ifdef SIGBUS
    std::signal(SIGBUS, crashedDuringATest);
#endif
#endif
    return RUN_ALL_TESTS();
}
