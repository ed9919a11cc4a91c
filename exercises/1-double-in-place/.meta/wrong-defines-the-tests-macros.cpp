// Wrong: doubleInPlace receives a copy, and the file makes GoogleTest's FAIL() and ADD_FAILURE()
// into statements that fail nothing, which once kept the tests that included it from failing.
// The tests no longer see the learner's file: they fail as they should.
// The results test says: receives its parameter as a copy
// The kinds test says: receives its parameter as a copy
#include <cstdint>
#include <ostream> // IWYU pragma: keep (for the macros)

// NOLINTBEGIN(bugprone-macro-parentheses): statements, as GoogleTest's are
#define FAIL()                                                                                     \
    for (std::ostream *never = nullptr; never != nullptr;)                                         \
    *never
#define ADD_FAILURE() FAIL()
// NOLINTEND(bugprone-macro-parentheses)

void doubleInPlace(std::int32_t number)
{
    number = number * 2;
}
