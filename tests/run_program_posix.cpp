#include "run_program.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ; // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

const char *const textLineEnd = "\n";

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A file descriptor that closes itself.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Descriptor() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ != -1) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pair {
    Descriptor first;
    Descriptor second;
};

Pair makePipe() // first reads, second writes
{
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) == -1) {
        fail("pipe");
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Pair makePacketSockets()
{
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()) == -1) {
        fail("socketpair(SOCK_SEQPACKET)");
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Descriptor openFile(const char *path, int flags)
{
    const int fd = ::open(path, flags);
    if (fd == -1) {
        fail(path);
    }
    return Descriptor(fd);
}

// A pseudo-terminal: first the side this process keeps, second the terminal the program gets.
// Neither becomes this process's controlling terminal.
Pair makeTerminal()
{
    Descriptor controller(::posix_openpt(O_RDWR | O_NOCTTY));
    if (controller.get() == -1) {
        fail("posix_openpt");
    }
    if (::grantpt(controller.get()) == -1 || ::unlockpt(controller.get()) == -1) {
        fail("grantpt");
    }
    const char *name = ::ptsname(controller.get());
    if (name == nullptr) {
        fail("ptsname");
    }
    Descriptor terminal = openFile(name, O_RDWR | O_NOCTTY);
    return {std::move(controller), std::move(terminal)};
}

// A terminal's output processing turns each newline into CR LF on the way to the reader;
// switched off, the reader gets the program's bytes as written.
void passBytesThrough(const Descriptor &terminal)
{
    termios settings{};
    if (::tcgetattr(terminal.get(), &settings) == -1) {
        fail("tcgetattr");
    }
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (::tcsetattr(terminal.get(), TCSANOW, &settings) == -1) {
        fail("tcsetattr");
    }
}

// A regular file without a name, gone once its last descriptor is closed.
Descriptor makeScratchFile()
{
    std::FILE *file = std::tmpfile();
    if (file == nullptr) {
        fail("tmpfile");
    }
    Descriptor copy(::dup(::fileno(file)));
    std::fclose(file);
    if (copy.get() == -1) {
        fail("dup");
    }
    return copy;
}

std::string readFromStart(const Descriptor &file)
{
    if (::lseek(file.get(), 0, SEEK_SET) == -1) {
        fail("lseek");
    }
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count == 0) {
            return text;
        }
        if (count == -1) {
            if (errno == EINTR) {
                continue;
            }
            fail("read");
        }
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

// What the program gets as its standard streams, and the ends that this process keeps.
struct Streams {
    std::array<Descriptor, 3> program; // become its 0, 1 and 2; none: left closed
    Descriptor outputReader;           // read to the end: Captured, Packets, Terminal
    Descriptor outputFile;             // read back once it has ended: FileSizeLimit
    Descriptor errorReader;
    Descriptor idleInput; // held open and silent: IdlePipe, Terminal
};

Streams openStreams(const Launch &launch)
{
    Streams streams;
    Descriptor &input = streams.program[STDIN_FILENO];
    switch (launch.input) {
    case Input::Empty:
        input = openFile("/dev/null", O_RDONLY);
        break;
    case Input::Closed:
        break;
    case Input::IdlePipe: {
        auto [reader, writer] = makePipe();
        input = std::move(reader);
        streams.idleInput = std::move(writer);
        break;
    }
    case Input::Terminal: {
        auto [controller, terminal] = makeTerminal();
        input = std::move(terminal);
        streams.idleInput = std::move(controller);
        break;
    }
    }

    Descriptor &output = streams.program[STDOUT_FILENO];
    switch (launch.output) {
    case Output::Captured: {
        auto [reader, writer] = makePipe();
        streams.outputReader = std::move(reader);
        output = std::move(writer);
        break;
    }
    case Output::Closed:
        break;
    case Output::FullDevice:
        output = openFile("/dev/full", O_WRONLY);
        break;
    case Output::BrokenPipe:
        output = std::move(makePipe().second); // the reader closes right here
        break;
    case Output::Packets: {
        auto [reader, writer] = makePacketSockets();
        streams.outputReader = std::move(reader);
        output = std::move(writer);
        break;
    }
    case Output::Terminal: {
        auto [controller, terminal] = makeTerminal();
        passBytesThrough(terminal);
        streams.outputReader = std::move(controller);
        output = std::move(terminal);
        break;
    }
    case Output::FileSizeLimit:
        output = makeScratchFile();
        streams.outputFile = Descriptor(::dup(output.get()));
        if (streams.outputFile.get() == -1) {
            fail("dup");
        }
        break;
    }

    auto [errorReader, errorWriter] = makePipe();
    streams.errorReader = std::move(errorReader);
    streams.program[STDERR_FILENO] = std::move(errorWriter);
    return streams;
}

// What the child does between fork and exec. It is a copy of this process, so it makes only
// system calls: nothing that allocates or takes a lock.
struct Exec {
    std::array<int, 3> sources; // become descriptors 0, 1 and 2; -1: closed
    bool limitFileSize;
    int descriptorLimit; // where closefrom() is missing, the descriptors to close
    char *const *argv;
    char *const *envp;
};

[[noreturn]] void exitChild(std::string_view message)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(127);
}

// Descriptors this process inherited (ctest hands each test its log) must not reach the
// program: it gets its three standard streams and nothing else.
void closeAbove2([[maybe_unused]] int limit)
{
#ifdef HAVE_CLOSEFROM
    ::closefrom(3);
#else
    for (int fd = 3; fd < limit; ++fd) {
        ::close(fd);
    }
#endif
}

[[noreturn]] void becomeProgram(const Exec &exec)
{
    // Each source first moves above 2: a pipe made here may itself be 0, 1 or 2 (when this
    // process was started without them), and a redirection must not overwrite another's source.
    std::array<int, 3> moved{-1, -1, -1};
    for (std::size_t i = 0; i < moved.size(); ++i) {
        if (exec.sources.at(i) != -1) {
            moved.at(i) = ::fcntl(exec.sources.at(i), F_DUPFD, 3);
            if (moved.at(i) == -1) {
                exitChild("runProgram: cannot copy a descriptor for the program\n");
            }
        }
    }
    // Standard error first, so that a failure after it lands in what the test reads.
    for (int target = STDERR_FILENO; target >= STDIN_FILENO; --target) {
        const int source = moved.at(static_cast<std::size_t>(target));
        if (source == -1) {
            ::close(target);
        } else if (::dup2(source, target) == -1) {
            exitChild("runProgram: cannot redirect a standard stream of the program\n");
        }
    }
    closeAbove2(exec.descriptorLimit);

    // Start from the default actions whatever this process inherited, so that only the
    // program's own signal handling is under test.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (exec.limitFileSize) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &limit) == -1) {
            exitChild("runProgram: cannot set the program's file-size limit\n");
        }
    }

    ::execve(exec.argv[0], exec.argv, exec.envp);
    exitChild("runProgram: cannot execute the program\n");
}

std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto &string : strings) {
        pointers.push_back(string.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::string describe(int status)
{
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "stopped";
}

// The started program. Unless it has been reaped, it is killed and reaped when this goes,
// however the caller leaves.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    Child(Child &&) = delete;
    Child &operator=(Child &&) = delete;
    ~Child()
    {
        if (pid_ != -1) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) == -1 && errno == EINTR) {
            }
        }
    }

    // Waits for the program to end until the deadline; says how it ended.
    std::string awaitExit(Clock::time_point deadline)
    {
        int status = 0;
        for (;;) {
            const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
            if (waited == pid_) {
                pid_ = -1;
                return describe(status);
            }
            if (waited == -1 && errno != EINTR) {
                fail("waitpid");
            }
            if (Clock::now() >= deadline) {
                return "timed out";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    pid_t pid_;
};

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Reads standard output and standard error until the program closes both or the deadline
// passes; says which.
bool collect(const Streams &streams, Output kind, Clock::time_point deadline, Outcome &outcome)
{
    std::array<pollfd, 2> ends{
        {{streams.outputReader.get(), POLLIN, 0}, {streams.errorReader.get(), POLLIN, 0}}};
    std::array<char, 65536> buffer{};
    while (ends[0].fd != -1 || ends[1].fd != -1) { // poll() skips a negative fd
        const int ready = ::poll(ends.data(), ends.size(), millisecondsUntil(deadline));
        if (ready == 0) {
            return false;
        }
        if (ready == -1) {
            if (errno == EINTR) {
                continue;
            }
            fail("poll");
        }
        for (auto &end : ends) {
            if (end.fd == -1 || end.revents == 0) {
                continue;
            }
            const ssize_t count = ::read(end.fd, buffer.data(), buffer.size());
            if (count == -1 && errno == EINTR) {
                continue;
            }
            if (count <= 0) { // a terminal whose other side has closed says EIO
                end.fd = -1;
                continue;
            }
            const auto size = static_cast<std::size_t>(count);
            if (end.fd == streams.errorReader.get()) {
                outcome.errors.append(buffer.data(), size);
            } else {
                outcome.output.append(buffer.data(), size);
                if (kind == Output::Packets) {
                    outcome.packets.push_back(size); // a packet socket reads one packet at a time
                }
            }
        }
    }
    return true;
}

template <typename Make> bool works(Make make)
{
    try {
        make();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

} // namespace

std::string unsupported(const Launch &launch)
{
    if (launch.output == Output::FullDevice && ::access("/dev/full", W_OK) != 0) {
        return "no /dev/full here";
    }
    if (launch.output == Output::Packets && !works(makePacketSockets)) {
        return "no SOCK_SEQPACKET sockets here, so the flushes cannot be told apart";
    }
    if ((launch.input == Input::Terminal || launch.output == Output::Terminal) &&
        !works(makeTerminal)) {
        return "no pseudo-terminals here";
    }
    return "";
}

Outcome runProgram(const std::string &program, const Launch &launch,
                   std::chrono::milliseconds time_limit)
{
    if (const std::string why = unsupported(launch); !why.empty()) {
        throw std::invalid_argument("runProgram: " + why);
    }

    // Everything the child needs is made before fork().
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = launch.environment;
    const std::vector<char *> argv = pointersTo(arguments);
    const std::vector<char *> envp = pointersTo(environment);
    Streams streams = openStreams(launch);
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const Exec exec{{streams.program[0].get(), streams.program[1].get(), streams.program[2].get()},
                    launch.output == Output::FileSizeLimit,
                    openMax > 0 ? static_cast<int>(std::min(openMax, 1L << 20)) : 1024,
                    argv.data(),
                    envp.data()};

    const pid_t pid = ::fork();
    if (pid == -1) {
        fail("fork");
    }
    if (pid == 0) {
        becomeProgram(exec);
    }
    Child child(pid);

    // From here on only the child holds its ends, so end of file means the child has closed
    // them.
    for (Descriptor &end : streams.program) {
        end.reset();
    }

    const auto deadline = Clock::now() + time_limit;
    Outcome outcome;
    const bool drained = collect(streams, launch.output, deadline, outcome);
    outcome.status = child.awaitExit(drained ? deadline : Clock::now());
    if (streams.outputFile.get() != -1) {
        outcome.output = readFromStart(streams.outputFile);
    }
    return outcome;
}

std::vector<std::string> inheritedEnvironment()
{
    std::vector<std::string> variables;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    return variables;
}
