#pragma once

// The exercise's readings.hpp, for the solutions here, so that each includes it as the learner's
// file does and can take that file's place as it stands.
#include "../readings.hpp" // IWYU pragma: export
