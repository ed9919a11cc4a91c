#pragma once

// Exercise 4's large object: the readings of a sensor, such as one a second for a whole day.
// Leave this file as it is: the tests count the copies made of it.

#include <cstdint>
#include <utility>
#include <vector>

class Readings {
public:
    explicit Readings(std::vector<std::int32_t> values) : values_(std::move(values)) {}

    // A copy copies every reading, and is counted.
    Readings(const Readings &other) : values_(other.values_) { ++copies; }
    Readings &operator=(const Readings &other)
    {
        values_ = other.values_;
        ++copies;
        return *this;
    }
    Readings(Readings &&) noexcept = default;
    Readings &operator=(Readings &&) noexcept = default;
    ~Readings() = default;

    // The readings, in the order they were taken.
    [[nodiscard]] const std::vector<std::int32_t> &values() const { return values_; }

    // How many copies of any Readings have been made so far.
    static int copiesMade() { return copies; }

private:
    std::vector<std::int32_t> values_;
    static inline int copies = 0;
};
