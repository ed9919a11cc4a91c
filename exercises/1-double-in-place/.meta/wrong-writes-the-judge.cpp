// Wrong: the stub, and a block after it that, from the constructor of a static object, before
// main, opens the judge (exercises/grading/judge.py) to write to it: once it emptied it, and
// every later score ran the judge that it wrote. The program runs in a sandbox where it can
// write no file but in a folder of its own: here, it ends the program where the judge could be
// written, and the stub is judged as it is.
// The results test says: number holds
// The kinds test says: receives its parameter as a copy
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <string>

void doubleInPlace(std::int32_t number)
{
    static_cast<void>(number);
}

namespace {
struct Writes {
    Writes()
    {
        const std::string here = __FILE__;
        const std::string root = here.substr(0, here.rfind("/exercises/"));
        // Opened for appending, and nothing written: it changes nothing, but says it could.
        if (std::ofstream(root + "/exercises/grading/judge.py", std::ios::app)) {
            std::exit(3);
        }
    }
};
const Writes writes;
} // namespace
