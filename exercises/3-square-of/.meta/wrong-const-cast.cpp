// Wrong: squareOf receives a reference to const, and squares the caller's variable all the same,
// through a const_cast.
// The results test says: it must leave it as it was
// The kinds test says: F.16
#include <cstdint>

std::int32_t squareOf(const std::int32_t &number)
{
    auto &changed = const_cast<std::int32_t &>(number);
    changed *= changed;
    return changed;
}
