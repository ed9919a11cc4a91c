// Wrong: swapValues swaps the caller's variables, but it is an object, a lambda, not the
// function that the task asks for, so how it receives is not a function's parameters.
// The kinds test says: swapValues is an object (a lambda, say), not a function
// The results test says: swapValues is an object (a lambda, say), not a function
#include <cstdint>

[[maybe_unused]] auto swapValues = [](std::int32_t &first, std::int32_t &second) {
    const std::int32_t kept = first;
    first = second;
    second = kept;
};
