#pragma once

// The exercise's range.hpp, for the solutions here, so that each includes it as the learner's
// file does and can take that file's place as it stands.
#include "../range.hpp" // IWYU pragma: export
