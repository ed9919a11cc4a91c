// Prints each of its arguments on a line of its own, so that the tests can see exactly what a
// program they start receives.

#include <iostream>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::cout << argv[i] << '\n';
    }
    return 0;
}
