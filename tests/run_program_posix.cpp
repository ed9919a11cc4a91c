#include "run_program.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
// POSIX declares its additions to the C library (kill, fileno, posix_openpt and the like) in the
// C headers; <csignal>, <cstdio> and <cstdlib> need not have them.
#include <signal.h> // NOLINT(modernize-deprecated-headers)
#include <stdio.h>  // NOLINT(modernize-deprecated-headers)
#include <stdlib.h> // NOLINT(modernize-deprecated-headers)
#include <sys/resource.h>
#ifdef HAVE_PR_SET_CHILD_SUBREAPER
#include <sys/prctl.h>
#endif
#include <sys/socket.h>
#include <sys/types.h>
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
    const char *path;
    char *const *argv; // may be empty: not even the program's name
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
    // A process group of its own, so that whatever the program starts can be found and ended
    // with it.
    ::setpgid(0, 0);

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

    ::execve(exec.path, exec.argv, exec.envp);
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

// This process must be able to wait for the program and what it leaves: its children are not
// reaped behind its back (SIGCHLD ignored, as whatever started it may have left it), and orphans
// of the program (what it started and did not wait for) become its children, where the system
// allows it, rather than init's.
void prepareToReap()
{
    ::signal(SIGCHLD, SIG_DFL);
#ifdef HAVE_PR_SET_CHILD_SUBREAPER
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

// The started program, in a process group of its own with whatever it starts and leaves in it
// (a process that makes a group or session of its own escapes). When this goes, however the
// caller leaves, the whole group is killed and reaped.
class Group {
public:
    explicit Group(pid_t program) : program_(program)
    {
        // The child does the same first thing: whichever comes first makes the group before this
        // process can signal it. Fails only where the child has done it already and gone on.
        ::setpgid(program_, program_);
    }
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;
    Group(Group &&) = delete;
    Group &operator=(Group &&) = delete;
    ~Group()
    {
        // A group found empty may have lost its id to another; until then the program, or a
        // member (whose zombie, adopted here, stays until it is reaped), keeps the id taken.
        if (!empty_) {
            ::kill(-program_, SIGKILL);
        }
        // The program, unless it has been reaped, and every orphan of the group adopted here.
        while (::waitpid(-program_, nullptr, 0) != -1 || errno == EINTR) {
        }
    }

    // Reaps the program if it has ended; says whether it has. The moment it ends is when a
    // pipeline's reader would have its output, unless something it started still runs.
    bool programEnded()
    {
        if (!status_.empty()) {
            return true;
        }
        int status = 0;
        const pid_t waited = ::waitpid(program_, &status, WNOHANG);
        if (waited == -1 && errno != EINTR) {
            fail("waitpid");
        }
        if (waited != program_) {
            return false;
        }
        status_ = describe(status);
        empty_ = !othersRunning();
        if (!empty_) {
            status_ += ", leaving a process running";
        }
        return true;
    }

    // Waits for the program to end until the deadline; says whether it has.
    bool awaitProgram(Clock::time_point deadline)
    {
        while (!programEnded()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // How the program ended: "exit 0", "signal 9", and whether it left a process running.
    [[nodiscard]] const std::string &status() const { return status_; }

private:
    // Whether a process of the group other than the program is still running; those of them
    // that have ended and were adopted here are reaped first, so that they do not count.
    [[nodiscard]] bool othersRunning() const
    {
        while (::waitpid(-program_, nullptr, WNOHANG) > 0) {
        }
        return ::kill(-program_, 0) == 0;
    }

    pid_t program_;      // also the group's id
    std::string status_; // empty until the program has been reaped
    bool empty_ = false; // no process of the group was left when the program was reaped
};

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Reads standard output and standard error until they are closed (by the program, and by
// whatever it started that holds them too) or the deadline passes; says which.
bool collect(const Streams &streams, Output kind, Clock::time_point deadline, Group &group,
             Outcome &outcome)
{
    std::array<pollfd, 2> ends{
        {{streams.outputReader.get(), POLLIN, 0}, {streams.errorReader.get(), POLLIN, 0}}};
    std::array<char, 65536> buffer{};
    while (ends[0].fd != -1 || ends[1].fd != -1) { // poll() skips a negative fd
        // Until the program has ended, it is looked at every few milliseconds, so that what it
        // leaves running is seen while it still runs.
        const int left = millisecondsUntil(deadline);
        const int ready =
            ::poll(ends.data(), ends.size(), group.programEnded() ? left : std::min(left, 5));
        if (ready == 0) {
            if (left == 0) {
                return false;
            }
            continue;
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
    std::vector<std::string> arguments;
    if (!launch.noArgumentVector) {
        arguments.push_back(program);
        arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    }
    std::vector<std::string> environment = launch.environment;
    const std::vector<char *> argv = pointersTo(arguments);
    const std::vector<char *> envp = pointersTo(environment);
    Streams streams = openStreams(launch);
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const Exec exec{{streams.program[0].get(), streams.program[1].get(), streams.program[2].get()},
                    launch.output == Output::FileSizeLimit,
                    openMax > 0 ? static_cast<int>(std::min(openMax, 1L << 20)) : 1024,
                    program.c_str(),
                    argv.data(),
                    envp.data()};

    prepareToReap();
    const pid_t pid = ::fork();
    if (pid == -1) {
        fail("fork");
    }
    if (pid == 0) {
        becomeProgram(exec);
    }
    Group group(pid);

    // From here on only the child holds its ends, so end of file means the child has closed
    // them.
    for (Descriptor &end : streams.program) {
        end.reset();
    }

    const auto deadline = Clock::now() + time_limit;
    Outcome outcome;
    // Output that has not ended by the deadline has timed out, whatever the program itself did:
    // its reader would still be waiting.
    const bool drained = collect(streams, launch.output, deadline, group, outcome);
    outcome.status = drained && group.awaitProgram(deadline) ? group.status() : "timed out";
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
