// Wrong: swapValues receives two std::reference_wrappers. It swaps the caller's variables, but a
// reference_wrapper is the library's way to keep a reference where a reference cannot go; two
// references to non-const say it plainly.
// The kinds test says: receives both parameters as std::reference_wrappers, objects that hold
#include <cstdint>
#include <functional>

void swapValues(std::reference_wrapper<std::int32_t> first,
                std::reference_wrapper<std::int32_t> second)
{
    const std::int32_t kept = first;
    first.get() = second;
    second.get() = kept;
}
