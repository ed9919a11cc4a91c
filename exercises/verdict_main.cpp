// The exercises' test programs start here, in place of GoogleTest's own main, so that a verdict
// fits one screen: each failure is its test's name, then its message, wrapped to 80 columns.
// What the learner has no use for is left out: the test file's name and line (that file is not
// theirs to change), each test's start, time and pass, and the summary, which CTest gives.
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t width = 79;
const std::string indent = "  ";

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

class BriefPrinter : public testing::EmptyTestEventListener {
public:
    // The test's name, for its first failure. (UnitTest::current_test_info would do, but not from
    // within OnTestPartResult, where GoogleTest holds the lock that it takes.)
    void OnTestStart(const testing::TestInfo &test) override
    {
        name_ = std::string(test.test_suite_name()) + '.' + test.name();
    }

    void OnTestPartResult(const testing::TestPartResult &result) override
    {
        if (!result.failed()) {
            return;
        }
        if (!name_.empty()) {
            std::cout << "[  FAILED  ] " << name_ << '\n';
            name_.clear();
        }
        // FAIL()'s message begins with a line of its own, "Failed", which the name has said.
        const std::string message = result.message();
        const std::string failed = "Failed\n";
        printWrapped(message.rfind(failed, 0) == 0 ? message.substr(failed.size()) : message);
        std::cout.flush();
    }

    void OnTestEnd(const testing::TestInfo & /*test*/) override { name_.clear(); }

private:
    std::string name_;
};

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new BriefPrinter); // GoogleTest owns it from here
    return RUN_ALL_TESTS();
}
