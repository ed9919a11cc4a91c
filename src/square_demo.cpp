// Passing an argument by value versus passing it by reference.
//
// squareByVal receives a copy of its argument: it squares that copy and
// hands it back, so the caller's x is still 2 afterwards. squareByRef
// receives a reference, another name for the caller's own z, so the square
// it stores replaces z itself.

#include <cstdint>
#include <iostream>

// Both expect the square to fit in 32 bits (an argument from -46340 to 46340): beyond that,
// the multiplication overflows, and signed overflow is undefined behaviour.
std::int32_t squareByVal(std::int32_t number); // a cheap "in" value: copied
void squareByRef(std::int32_t &numberRef);     // an "in-out" value: referenced

int reportLostOutput(); // not part of the lesson: see its definition

int main()
{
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

    return reportLostOutput();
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

// Output that could not be written (to a full disk, say) must not end the
// run as a success, or whoever saved the transcript is told that all went
// well: it is said on standard error, and the exit status is 1, not 0.
int reportLostOutput()
{
    if (std::cout) {
        return 0;
    }
    std::cerr << "square_demo: cannot write to standard output\n";
    return 1;
}
