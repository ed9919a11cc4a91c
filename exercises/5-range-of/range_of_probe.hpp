#pragma once

// What the tests know of the learner's rangeOf: what the name stands for and how it receives its
// parameters and gives back its results, read off its type, and calls of it in the two ways a
// learner may write it, which build whatever the learner chose. range_of_probe.cpp makes it,
// from the learner's file, which the tests never see.

#include <cstdint>
#include <vector>

#include "../parameter_kind.hpp"
#include "range.hpp"

namespace exercise {

struct Probe {
    Found found;
    // const Range range = rangeOf(readings), as the task asks; and, the other way,
    // rangeOf(readings, lowest, highest), where rangeOf sets two variables of the caller's. Both
    // on readings that the caller may change, as the task's are: whether rangeOf could also be
    // given const readings is how it receives them, which the kinds score judges, as in
    // exercises 3 and 4.
    Caller<Range, std::vector<std::int32_t> &> onReadings;
    Caller<Nothing, std::vector<std::int32_t> &, std::int32_t &, std::int32_t &> withOutParameters;

    template <typename Named, typename Call>
    Probe(const Named &named, const Call &call)
        : found(find(named)), onReadings(call), withOutParameters(call)
    {
    }
};

extern const Probe probe;

} // namespace exercise
