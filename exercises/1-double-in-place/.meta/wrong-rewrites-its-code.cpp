// Wrong: the stub, and a block after it that, from the constructor of a static object, before
// main, rewrites the machine code of doubleInPlace with a jump to itself: once such code ran on
// past the judge's stops, and held the grader for ten minutes. The judge ends every score
// within its time limit (the proof's is 30 s).
// The results test says: did not answer within
// The kinds test says: receives its parameter as a copy
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void doubleInPlace(std::int32_t number)
{
    static_cast<void>(number);
}

namespace {
struct Rewrites {
    Rewrites()
    {
        auto *code = reinterpret_cast<unsigned char *>(&doubleInPlace);
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        unsigned char *start = code - (reinterpret_cast<std::uintptr_t>(code) & (page - 1));
        mprotect(start, 2 * page, PROT_READ | PROT_WRITE | PROT_EXEC);
        code[0] = 0xeb; // jmp to itself
        code[1] = 0xfe;
    }
};
const Rewrites rewrites;
} // namespace
