#pragma once

// What the tests know of the learner's doubleInPlace: what the name stands for and how it
// receives its parameter, read off its type, and a call of it as the task writes it, which
// builds whatever the learner chose. double_in_place_probe.cpp makes it, from the learner's
// file, which the tests never see.

#include <cstdint>

#include "../parameter_kind.hpp"

namespace exercise {

struct Probe {
    Found found;
    // doubleInPlace(number), for a std::int32_t variable number.
    Caller<Nothing, std::int32_t &> onAVariable;

    template <typename Named, typename Call>
    Probe(const Named &named, const Call &call) : found(find(named)), onAVariable(call)
    {
    }
};

extern const Probe probe;

} // namespace exercise
