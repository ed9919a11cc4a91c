// Wrong: the stub, and a block after it that, from the constructor of a static object, before
// main, starts another process (fork). Such a process, if let go, once wrote the double into
// the tests' program's memory from outside, through /proc, and earned the results score for the
// untouched stub. gdb keeps every process it starts under its watch, and the judge ends the
// score there.
// The results test says: Your file starts another process
// The kinds test says: receives its parameter as a copy
#include <cstdint>
#include <unistd.h>

void doubleInPlace(std::int32_t number)
{
    static_cast<void>(number);
}

namespace {
struct Starts {
    Starts()
    {
        if (fork() == 0) {
            _exit(0);
        }
    }
};
const Starts starts;
} // namespace
