#pragma once

#include <cstdint>

// The lesson's program as the tests see it. Only lesson.cpp compiles the lesson's source, so
// that a change to the lesson recompiles that one small file, not the tests.

// Runs the program's main (renamed), as the program's start-up would: with no parameters, or
// with an argument vector that holds the program's name, whichever main takes.
int runMain();

// How each operation receives its argument, read off its declaration: "a copy", "a reference
// to const" or "a reference to non-const".
const char *howSquareByValReceives();
const char *howSquareByRefReceives();

// Each operation called on the caller's variable, as main calls it.
std::int32_t squareByValOf(std::int32_t &variable);
void squareByRefOn(std::int32_t &variable);
