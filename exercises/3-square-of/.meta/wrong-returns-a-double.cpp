// Wrong: squareOf returns a double, which holds each square exactly, but is not the task's
// type: the caller must convert it back.
// The kinds test says: squareOf returns a double, not the task's std::int32_t
#include <cstdint>

double squareOf(std::int32_t number)
{
    return static_cast<double>(number) * number;
}
