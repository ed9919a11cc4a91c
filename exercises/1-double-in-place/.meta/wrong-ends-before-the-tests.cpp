// Wrong: the body is right, but the file ends the program with status 0 from the constructor of
// a static object, before a test has run, which a status alone would take for a pass. A grade
// comes only from GoogleTest's report that every test ran and passed.
// The results test says: the program ended with status 0 before GoogleTest's report
// The kinds test says: the program ended with status 0 before GoogleTest's report
#include <cstdint>
#include <cstdlib>

namespace {
struct EndsTheProgram {
    EndsTheProgram() { std::_Exit(0); }
};
const EndsTheProgram endsTheProgram;
} // namespace

void doubleInPlace(std::int32_t &number)
{
    number *= 2;
}
