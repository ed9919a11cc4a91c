#pragma once

// Exercise 4's large object: the readings of a sensor, such as one a second for a whole day.
// Leave this file as it is: the tests make their own readings with it.

#include <cstdint>
#include <utility>
#include <vector>

class Readings {
public:
    explicit Readings(std::vector<std::int32_t> values) : values_(std::move(values)) {}

    // The readings, in the order they were taken. A copy of a Readings copies every one.
    [[nodiscard]] const std::vector<std::int32_t> &values() const { return values_; }

private:
    std::vector<std::int32_t> values_;
};
