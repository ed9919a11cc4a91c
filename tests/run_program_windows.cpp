#include "run_program.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

const char *const textLineEnd = "\r\n";

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// A handle that closes itself; empty (nullptr) when there is none.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle(Handle &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle &operator=(Handle &&other) noexcept
    {
        reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~Handle() { reset(); }

    [[nodiscard]] HANDLE get() const { return handle_; }
    void reset(HANDLE handle = nullptr)
    {
        if (handle_ != nullptr) {
            ::CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

struct Pair {
    Handle first;
    Handle second;
};

// Neither end is inheritable; the ends the program gets become so just before it starts.
Pair makePipe() // first reads, second writes
{
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (::CreatePipe(&reader, &writer, nullptr, 0) == 0) {
        fail("CreatePipe");
    }
    return {Handle(reader), Handle(writer)};
}

Handle openNullDevice()
{
    Handle device(::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (device.get() == nullptr) {
        fail("CreateFile(NUL)");
    }
    return device;
}

// What the program gets as its standard handles, and the ends that this process keeps.
struct Streams {
    std::array<Handle, 3> program; // its input, output and error; none: no handle at all
    Handle outputReader;           // read to the end: Captured
    Handle errorReader;
    Handle idleInput; // held open and silent: IdlePipe
};

Streams openStreams(const Launch &launch)
{
    Streams streams;
    Handle &input = streams.program[0];
    switch (launch.input) {
    case Input::Empty:
        input = openNullDevice();
        break;
    case Input::Closed:
        break;
    case Input::IdlePipe: {
        auto [reader, writer] = makePipe();
        input = std::move(reader);
        streams.idleInput = std::move(writer);
        break;
    }
    case Input::Terminal: // ruled out by unsupported()
        break;
    }

    Handle &output = streams.program[1];
    switch (launch.output) {
    case Output::Captured: {
        auto [reader, writer] = makePipe();
        streams.outputReader = std::move(reader);
        output = std::move(writer);
        break;
    }
    case Output::Closed:
        break;
    case Output::BrokenPipe:
        output = std::move(makePipe().second); // the reader closes right here
        break;
    case Output::FullDevice: // ruled out by unsupported()
    case Output::Packets:
    case Output::Terminal:
    case Output::FileSizeLimit:
        break;
    }

    auto [errorReader, errorWriter] = makePipe();
    streams.errorReader = std::move(errorReader);
    streams.program[2] = std::move(errorWriter);
    return streams;
}

// The program's C runtime splits its command line into arguments: a backslash is literal
// unless it comes before a quote, where each pair of them stands for one backslash and an odd
// one out makes the quote literal. Quoted this way, each argument arrives as given.
std::string quoted(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string result = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        result.append(c == '"' ? (2 * backslashes) + 1 : backslashes, '\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, '\\'); // they come before the closing quote
    result += '"';
    return result;
}

std::string commandLine(const std::string &program, const std::vector<std::string> &arguments)
{
    std::string line = quoted(program);
    for (const std::string &argument : arguments) {
        line += ' ';
        line += quoted(argument);
    }
    return line;
}

// "A=1\0B=2\0\0"; an empty environment is "\0\0", not a null pointer, which would mean
// "inherit mine".
std::string environmentBlock(const std::vector<std::string> &variables)
{
    std::string block;
    for (const std::string &variable : variables) {
        block += variable;
        block += '\0';
    }
    block += '\0';
    if (variables.empty()) {
        block += '\0';
    }
    return block;
}

// Lets the program inherit exactly these handles and no other inheritable one of this process.
class InheritOnly {
public:
    explicit InheritOnly(std::vector<HANDLE> handles) : handles_(std::move(handles))
    {
        for (HANDLE handle : handles_) {
            if (::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) == 0) {
                fail("SetHandleInformation");
            }
        }
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (::InitializeProcThreadAttributeList(list_, 1, 0, &size) == 0) {
            fail("InitializeProcThreadAttributeList");
        }
        if (::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                        static_cast<void *>(handles_.data()),
                                        handles_.size() * sizeof(HANDLE), nullptr, nullptr) == 0) {
            ::DeleteProcThreadAttributeList(list_);
            fail("UpdateProcThreadAttribute");
        }
    }
    InheritOnly(const InheritOnly &) = delete;
    InheritOnly &operator=(const InheritOnly &) = delete;
    InheritOnly(InheritOnly &&) = delete;
    InheritOnly &operator=(InheritOnly &&) = delete;
    ~InheritOnly() { ::DeleteProcThreadAttributeList(list_); }

    [[nodiscard]] LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// The started program, in a job object with whatever it starts. When this goes, however the
// caller leaves, every process of the job is ended.
class Job {
public:
    Job() : job_(::CreateJobObjectA(nullptr, nullptr))
    {
        if (job_.get() == nullptr) {
            fail("CreateJobObject");
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (::SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits,
                                      sizeof limits) == 0) {
            fail("SetInformationJobObject");
        }
    }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    Job(Job &&) = delete;
    Job &operator=(Job &&) = delete;
    ~Job()
    {
        // Ending a job's processes takes effect a little later: this waits until it has, for
        // a few seconds at most.
        if (::TerminateJobObject(job_.get(), 1) != 0) {
            for (int waited = 0; running() != 0 && waited < 5000; ++waited) {
                ::Sleep(1);
            }
        }
        if (process_.get() != nullptr) { // also where it never made it into the job
            ::TerminateProcess(process_.get(), 1);
            ::WaitForSingleObject(process_.get(), INFINITE);
        }
    }

    // Takes in the program, started suspended so that it cannot start anything outside the
    // job, and lets it run.
    void start(const PROCESS_INFORMATION &started)
    {
        process_.reset(started.hProcess);
        const Handle thread(started.hThread);
        if (::AssignProcessToJobObject(job_.get(), process_.get()) == 0) {
            fail("AssignProcessToJobObject");
        }
        if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
            fail("ResumeThread");
        }
    }

    // Whether the program has ended. The moment it ends is when a pipeline's reader would have
    // its output, unless something it started still runs.
    bool programEnded()
    {
        if (!status_.empty()) {
            return true;
        }
        switch (::WaitForSingleObject(process_.get(), 0)) {
        case WAIT_OBJECT_0:
            break;
        case WAIT_TIMEOUT:
            return false;
        default:
            fail("WaitForSingleObject");
        }
        DWORD code = 0;
        if (::GetExitCodeProcess(process_.get(), &code) == 0) {
            fail("GetExitCodeProcess");
        }
        status_ = "exit " + std::to_string(code);
        if (running() != 0) { // the program itself no longer counts
            status_ += ", leaving a process running";
        }
        return true;
    }

    // Waits for the program to end until the deadline; says whether it has.
    bool awaitProgram(Clock::time_point deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        ::WaitForSingleObject(
            process_.get(),
            static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        return programEnded();
    }

    // How the program ended: "exit 0", and whether it left a process running.
    [[nodiscard]] const std::string &status() const { return status_; }

private:
    // How many processes of the job still run; 0 where the job cannot say.
    [[nodiscard]] DWORD running() const noexcept
    {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (::QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation,
                                        &accounting, sizeof accounting, nullptr) == 0) {
            return 0;
        }
        return accounting.ActiveProcesses;
    }

    Handle job_;
    Handle process_;
    std::string status_; // empty until the program has ended
};

// Reads standard output and standard error until they are closed (by the program, and by
// whatever it started that holds them too) or the deadline passes; says which. Anonymous pipes
// cannot be waited on, so this looks at them, and at the program, in turn.
bool collect(const Streams &streams, Clock::time_point deadline, Job &job, Outcome &outcome)
{
    std::array<HANDLE, 2> ends{streams.outputReader.get(), streams.errorReader.get()};
    std::array<std::string *, 2> texts{&outcome.output, &outcome.errors};
    std::array<char, 65536> buffer{};
    for (;;) {
        job.programEnded();
        bool open = false;
        bool read = false;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (ends.at(i) == nullptr) {
                continue;
            }
            DWORD available = 0;
            if (::PeekNamedPipe(ends.at(i), nullptr, 0, nullptr, &available, nullptr) == 0) {
                if (::GetLastError() != ERROR_BROKEN_PIPE) {
                    fail("PeekNamedPipe");
                }
                ends.at(i) = nullptr; // the program has closed its end, and all is read
                continue;
            }
            open = true;
            if (available == 0) {
                continue;
            }
            DWORD count = 0;
            const DWORD wanted = std::min<DWORD>(available, buffer.size());
            if (::ReadFile(ends.at(i), buffer.data(), wanted, &count, nullptr) == 0) {
                fail("ReadFile");
            }
            texts.at(i)->append(buffer.data(), count);
            read = true;
        }
        if (!open) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        if (!read) {
            ::Sleep(1);
        }
    }
}

} // namespace

std::string unsupported(const Launch &launch)
{
    if (launch.input == Input::Terminal || launch.output == Output::Terminal) {
        return "Windows has consoles, not POSIX pseudo-terminals";
    }
    switch (launch.output) {
    case Output::FullDevice:
        return "Windows has no device like /dev/full, whose every write fails";
    case Output::Packets:
        return "Windows has no SOCK_SEQPACKET sockets, so the flushes cannot be told apart";
    case Output::FileSizeLimit:
        return "Windows has no file-size limit for a process";
    default:
        return "";
    }
}

Outcome runProgram(const std::string &program, const Launch &launch,
                   std::chrono::milliseconds time_limit)
{
    if (const std::string why = unsupported(launch); !why.empty()) {
        throw std::invalid_argument("runProgram: " + why);
    }

    // An empty command line is what Windows has for an empty argument vector.
    std::string line = launch.noArgumentVector ? "" : commandLine(program, launch.arguments);
    std::string environment = environmentBlock(launch.environment);
    Streams streams = openStreams(launch);

    std::vector<HANDLE> inherited;
    for (const Handle &handle : streams.program) {
        if (handle.get() != nullptr) {
            inherited.push_back(handle.get());
        }
    }
    const InheritOnly inheritance(inherited);

    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams.program[0].get();
    startup.StartupInfo.hStdOutput = streams.program[1].get();
    startup.StartupInfo.hStdError = streams.program[2].get();
    startup.lpAttributeList = inheritance.get();

    // Without a console of its own, a standard handle the program is not given stays missing
    // instead of falling back to the console's.
    Job job;
    PROCESS_INFORMATION started{};
    if (::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                         EXTENDED_STARTUPINFO_PRESENT | DETACHED_PROCESS | CREATE_SUSPENDED,
                         environment.data(), nullptr, &startup.StartupInfo, &started) == 0) {
        fail("CreateProcess");
    }
    job.start(started);

    // From here on only the program holds its ends, so a broken pipe means it has closed them.
    for (Handle &end : streams.program) {
        end.reset();
    }

    const auto deadline = Clock::now() + time_limit;
    Outcome outcome;
    // Output that has not ended by the deadline has timed out, whatever the program itself did:
    // its reader would still be waiting.
    const bool drained = collect(streams, deadline, job, outcome);
    outcome.status = drained && job.awaitProgram(deadline) ? job.status() : "timed out";
    return outcome;
}

std::vector<std::string> inheritedEnvironment()
{
    std::vector<std::string> variables;
    char *block = ::GetEnvironmentStringsA();
    if (block == nullptr) {
        fail("GetEnvironmentStrings");
    }
    for (const char *variable = block; *variable != '\0'; variable += variables.back().size() + 1) {
        variables.emplace_back(variable);
    }
    ::FreeEnvironmentStringsA(block);
    return variables;
}
