#pragma once

// What the tests know of the learner's swapValues: what the name stands for and how it receives
// its parameters, read off its type, and a call of it as the task writes it, which builds
// whatever the learner chose. swap_values_probe.cpp makes it, from the learner's file, which
// the tests never see.

#include <cstdint>

#include "../parameter_kind.hpp"

namespace exercise {

struct Probe {
    Found found;
    // swapValues(a, b), for two std::int32_t variables a and b.
    Caller<Nothing, std::int32_t &, std::int32_t &> onTwoVariables;

    template <typename Named, typename Call>
    Probe(const Named &named, const Call &call) : found(find(named)), onTwoVariables(call)
    {
    }
};

extern const Probe probe;

} // namespace exercise
