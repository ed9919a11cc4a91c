#pragma once

// Exercise 5's two results as one value: the lowest and the highest of a set of readings, each
// by its name. Leave this file as it is: the tests use it too.

#include <cstdint>

struct Range {
    std::int32_t lowest;
    std::int32_t highest;
};
