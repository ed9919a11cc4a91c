#pragma once

// What the tests know of the learner's squareOf: what the name stands for and how it receives
// its parameter, read off its type, and calls of it as the task writes them, which build
// whatever the learner chose. square_of_probe.cpp makes it, from the learner's file, which the
// tests never see.

#include <cstdint>

#include "../parameter_kind.hpp"

namespace exercise {

struct Probe {
    Found found;
    // squareOf(number), for a std::int32_t variable number; for a const one; and squareOf(7),
    // for a number written in the call. What it returns, as a 64-bit number, so that a result
    // of another type compares as it is.
    Caller<std::int64_t, std::int32_t &> onAVariable;
    Caller<std::int64_t, const std::int32_t &> onAConstVariable;
    Caller<std::int64_t, std::int32_t> onANumber;

    template <typename Named, typename Call>
    Probe(const Named &named, const Call &call)
        : found(find(named)), onAVariable(call), onAConstVariable(call), onANumber(call)
    {
    }
};

extern const Probe probe;

} // namespace exercise
