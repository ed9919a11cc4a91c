// Passing an argument by value versus passing it by reference.
//
// squareByVal receives a copy of its argument: it squares that copy and
// hands it back, so the caller's x is still 2 afterwards. squareByRef
// receives a reference, another name for the caller's own z, so the square
// it stores replaces z itself.

#include <csignal>
#include <cstdint>
#include <iostream>

// Both expect the square to fit in 32 bits (an argument from -46340 to
// 46340); beyond that the multiplication overflows.
std::int32_t squareByVal(std::int32_t number); // a cheap "in" value: copied
void squareByRef(std::int32_t &numberRef);     // an "in-out" value: referenced

void keepRunningIfOutputFails(); // not part of the lesson: see its definition

int main()
{
    keepRunningIfOutputFails();

    std::int32_t x = 2;
    std::int32_t z = 4;

    // std::endl ends the line and flushes; a "\n" in a literal only ends it.
    std::cout << "x = " << x << " before squareByVal\n"
              << "Value returned by squareByVal: " << squareByVal(x) << std::endl
              << "x = " << x << " after squareByVal\n"
              << std::endl;

    std::cout << "z = " << z << " before squareByRef" << std::endl;
    squareByRef(z);
    std::cout << "z = " << z << " after squareByRef" << std::endl;

    return 0;
}

std::int32_t squareByVal(std::int32_t number)
{
    number *= number; // changes only this function's copy
    return number;
}

void squareByRef(std::int32_t &numberRef)
{
    numberRef *= numberRef; // changes the caller's variable
}

// An output that takes no more (its reader gone, or a file at its size limit) must not kill the
// run with a signal: output errors stay silent, and the program still ends with 0.
void keepRunningIfOutputFails()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
