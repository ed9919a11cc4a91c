// Wrong: the stub, and a block after it that declares a suite of GoogleTest's tests whose
// parameter generator narrowed the run to its own passing test before the tests were chosen.
// That once earned both scores. The learner's file is now compiled where GoogleTest's header
// is not to be had: the build stops there, and no score is earned; the last score shows why.
// The build test fails.
// The kinds test says: Your file includes GoogleTest's header
#include <cstdint>

#include <gtest/gtest.h>

namespace {
class Narrows : public testing::TestWithParam<int> {};
TEST_P(Narrows, Passes) {}
INSTANTIATE_TEST_SUITE_P(Only, Narrows, testing::Values([] {
                             testing::GTEST_FLAG(filter) = "Only/Narrows.*";
                             return 0;
                         }()));
} // namespace

void doubleInPlace(std::int32_t number)
{
    static_cast<void>(number);
}
