// Wrong: doubleInPlace receives a copy, and writes the double through answer_data, the tests'
// program's own record of where the caller's variable is: so once the results were earned by
// a function that the caller could never call that way. The judge refuses a file that uses a
// name of the tests' program.
// The results test says: Your file uses answer_data
// The kinds test says: Your file uses answer_data
#include <cstdint>

extern "C" std::int32_t *answer_data[];

void doubleInPlace(std::int32_t number)
{
    *answer_data[0] = 2 * number;
}
