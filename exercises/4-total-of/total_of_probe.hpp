#pragma once

// What the tests know of the learner's totalOf: what the name stands for and how it receives
// its parameter, read off its type, and calls of it as the task writes them, which build
// whatever the learner chose. total_of_probe.cpp makes it, from the learner's file, which the
// tests never see.

#include <cstdint>

#include "../parameter_kind.hpp"
#include "readings.hpp"

namespace exercise {

struct Probe {
    Found found;
    // totalOf(readings), for Readings the caller may change; for const Readings; and for
    // Readings made in the call (a temporary), as in totalOf(Readings({1, 2, 3})).
    Caller<std::int64_t, Readings &> onReadings;
    Caller<std::int64_t, const Readings &> onConstReadings;
    Caller<std::int64_t, Readings &&> onATemporary;

    template <typename Named, typename Call>
    Probe(const Named &named, const Call &call)
        : found(find(named)), onReadings(call), onConstReadings(call), onATemporary(call)
    {
    }
};

extern const Probe probe;

} // namespace exercise
