#include "run_program.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ; // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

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

// Every descriptor is opened close-on-exec, so that the program gets only
// the three it is handed as its standard streams.
struct Pair {
    Descriptor first;
    Descriptor second;
};

Pair makePipe() // first reads, second writes
{
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) == -1) {
        fail("pipe2");
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Pair makePacketSockets()
{
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) == -1) {
        fail("socketpair(SOCK_SEQPACKET)");
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Descriptor openDevice(const char *path, int flags)
{
    const int fd = ::open(path, flags | O_CLOEXEC); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (fd == -1) {
        fail(path);
    }
    return Descriptor(fd);
}

// Runs in the child between fork and exec, so only async-signal-safe calls.
void redirect(const Descriptor &source, int target)
{
    if (source.get() == -1) {
        ::close(target);
    } else if (source.get() == target) {
        ::fcntl(target, F_SETFD, 0); // NOLINT(cppcoreguidelines-pro-type-vararg)
    } else {
        ::dup2(source.get(), target);
    }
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

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Reads standard output and standard error until the program closes both
// or the deadline passes; says which.
bool collect(const Descriptor &outputReader, const Descriptor &errorReader, Output kind,
             Clock::time_point deadline, Outcome &outcome)
{
    std::array<pollfd, 2> streams{
        {{outputReader.get(), POLLIN, 0}, {errorReader.get(), POLLIN, 0}}};
    std::array<char, 65536> buffer{};
    while (streams[0].fd != -1 || streams[1].fd != -1) {
        const int ready = ::poll(streams.data(), streams.size(), millisecondsUntil(deadline));
        if (ready == 0) {
            return false;
        }
        if (ready == -1) {
            if (errno == EINTR) {
                continue;
            }
            fail("poll");
        }
        for (auto &stream : streams) {
            if (stream.fd == -1 || stream.revents == 0) {
                continue;
            }
            const ssize_t count = ::read(stream.fd, buffer.data(), buffer.size());
            if (count <= 0) {
                stream.fd = -1; // poll() skips it from now on
                continue;
            }
            const auto size = static_cast<std::size_t>(count);
            if (stream.fd == errorReader.get()) {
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

// Waits for the program to end until the deadline, then kills it.
std::string awaitExit(pid_t pid, Clock::time_point deadline)
{
    int status = 0;
    for (;;) {
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            return describe(status);
        }
        if (waited == -1 && errno != EINTR) {
            fail("waitpid");
        }
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "timed out";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

Outcome runProgram(const std::string &program, const Launch &launch,
                   std::chrono::milliseconds time_limit)
{
    // Everything the child needs is made before fork().
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = launch.environment;
    const std::vector<char *> argv = pointersTo(arguments);
    const std::vector<char *> envp = pointersTo(environment);

    Descriptor input;     // becomes the child's descriptor 0; none: closed
    Descriptor inputPipe; // held open, never written, for Input::IdlePipe
    switch (launch.input) {
    case Input::Empty:
        input = openDevice("/dev/null", O_RDONLY);
        break;
    case Input::Closed:
        break;
    case Input::IdlePipe: {
        auto [reader, writer] = makePipe();
        input = std::move(reader);
        inputPipe = std::move(writer);
        break;
    }
    }

    Descriptor output;       // becomes the child's descriptor 1; none: closed
    Descriptor outputReader; // read here, for Captured and Packets
    switch (launch.output) {
    case Output::Captured: {
        auto [reader, writer] = makePipe();
        outputReader = std::move(reader);
        output = std::move(writer);
        break;
    }
    case Output::Closed:
        break;
    case Output::FullDevice:
        output = openDevice("/dev/full", O_WRONLY);
        break;
    case Output::BrokenPipe:
        output = std::move(makePipe().second); // the reader closes right here
        break;
    case Output::Packets: {
        auto [reader, writer] = makePacketSockets();
        outputReader = std::move(reader);
        output = std::move(writer);
        break;
    }
    }

    auto [errorReader, errors] = makePipe();

    const pid_t pid = ::fork();
    if (pid == -1) {
        fail("fork");
    }
    if (pid == 0) {
        redirect(input, STDIN_FILENO);
        redirect(output, STDOUT_FILENO);
        redirect(errors, STDERR_FILENO);
        // Start from the default actions whatever this process inherited,
        // so that only the program's own signal handling is under test.
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        static constexpr char message[] = "runProgram: cannot execute the program\n";
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(127);
    }

    // From here on only the child holds its ends, so end of file means the
    // child has closed them.
    input.reset();
    output.reset();
    errors.reset();

    const auto deadline = Clock::now() + time_limit;
    Outcome outcome;
    const bool drained = collect(outputReader, errorReader, launch.output, deadline, outcome);
    outcome.status = awaitExit(pid, drained ? deadline : Clock::now());
    return outcome;
}

bool havePacketSockets()
{
    try {
        makePacketSockets();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

std::vector<std::string> inheritedEnvironment()
{
    std::vector<std::string> variables;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    return variables;
}
