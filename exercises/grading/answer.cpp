// An exercise's answering program: the learner's file, compiled alone, linked to this, which
// calls its function only as the judge (grading/judge.py) asks, through gdb, and decides
// nothing. The judge stops it at each answer_* function below, writes the arguments' values
// into it, lets it make one call, and reads what the call returned and left, and what the
// process's memory holds, while it is stopped. The function's declaration comes from the
// compiler's debug information of the learner's file (declaration.hpp, which the judge writes
// when building); this file is configured for each exercise from exercises/config.json.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// clang-format off
@ANSWER_INCLUDES@
#include "declaration.hpp"
// clang-format on

namespace {
using Argument = @ANSWER_ARGUMENT@;
constexpr std::size_t arity = @ANSWER_ARITY@;
} // namespace

// What the judge sets before a call and reads after it: plain names, for gdb.
extern "C" {
// -1: no more calls; 0: lvalues; 1: const lvalues; 2: temporaries; 3: one lvalue, given as each
// argument; 4: lvalues, then two std::int32_t variables for results (out-parameters)
int answer_form = 0;
std::size_t answer_count = 1; // numbers in each argument
int answer_protect = 0;       // whether the arguments' numbers are read-only during the call
std::int32_t *answer_data[arity] = {};
// Where each argument's numbers are after the call, and how many: a call may have given an
// argument other numbers.
const std::int32_t *answer_after[arity] = {};
std::size_t answer_sizes[arity] = {};
int answer_callable[5] = {}; // which of the forms above compile
std::int32_t answer_outs[2] = {};
int answer_returns = 0;      // 0: nothing (or no function), 1: a value, 2: a reference
std::size_t answer_calls = 0;

// Where the judge stops the program: before a call, once the arguments are made (their
// numbers are for the judge to write), and once the call has returned.
void answer_ready() __attribute__((noinline, used));
void answer_loaded() __attribute__((noinline, used));
void answer_called() __attribute__((noinline, used));
void answer_ready() { asm volatile(""); }
void answer_loaded() { asm volatile(""); }
void answer_called() { asm volatile(""); }
}

namespace {

// An argument that holds its numbers: the address of the first. (Templates, so that only the
// branch of the exercise's argument is compiled.)
template <typename Held> std::int32_t *numbersOf(Held &argument)
{
    if constexpr (std::is_same_v<Held, std::int32_t>) {
        return &argument;
    } else if constexpr (std::is_same_v<Held, std::vector<std::int32_t>>) {
        return argument.data();
    } else {
        return const_cast<std::int32_t *>(argument.values().data()); // the judge writes them
    }
}

template <typename Held> std::size_t sizeOf(const Held &argument)
{
    if constexpr (std::is_same_v<Held, std::int32_t>) {
        return 1;
    } else if constexpr (std::is_same_v<Held, std::vector<std::int32_t>>) {
        return argument.size();
    } else {
        return argument.values().size();
    }
}

template <typename Held = Argument> Held made(std::size_t count)
{
    if constexpr (std::is_same_v<Held, std::int32_t>) {
        static_cast<void>(count);
        return 0;
    } else {
        return Held(std::vector<std::int32_t>(count));
    }
}

// The whole pages of each argument's numbers, past the first few (which free() may write in
// after the call), read-only or not.
void protect(std::array<std::optional<Argument>, arity> &arguments, int flags)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (auto &argument : arguments) {
        const auto start = reinterpret_cast<std::uintptr_t>(numbersOf(*argument)) + 64;
        const auto end = start - 64 + answer_count * sizeof(std::int32_t);
        const std::uintptr_t first = (start + page - 1) / page * page;
        const std::uintptr_t last = end / page * page;
        if (first < last) {
            mprotect(reinterpret_cast<void *>(first), last - first, flags);
        }
    }
}

#ifdef ANSWER_DECLARED
using Function = decltype(&ANSWER_FUNCTION);
template <typename Result, typename... Parameters> Result resultOf(Result (*)(Parameters...));
using Returned = decltype(resultOf(&ANSWER_FUNCTION));
template <std::size_t> using Lvalue = Argument &;
template <std::size_t> using ConstLvalue = const Argument &;
template <std::size_t> using Temporary = Argument &&;
#else
using Returned = void;
#endif
using Kept = std::conditional_t<
    std::is_void_v<Returned>, char,
    std::conditional_t<std::is_reference_v<Returned>, const std::remove_reference_t<Returned> *,
                       std::remove_cv_t<Returned>>>;
} // namespace

extern "C" {
// What each call returned: the value, or the address of what a reference names.
Kept answer_results[64] = {};
}

namespace {

template <typename Call> void keep(const Call &call)
{
    if constexpr (std::is_void_v<Returned>) {
        call();
    } else if constexpr (std::is_reference_v<Returned>) {
        decltype(auto) result = call();
        answer_results[answer_calls % 64] = &result;
    } else {
        answer_results[answer_calls % 64] = call();
    }
}

template <std::size_t... Index>
void callOn(std::array<std::optional<Argument>, arity> &arguments,
            std::index_sequence<Index...> /*each*/)
{
#ifdef ANSWER_DECLARED
    constexpr bool callable[5] = {
        std::is_invocable_v<Function, Lvalue<Index>...>,
        std::is_invocable_v<Function, ConstLvalue<Index>...>,
        std::is_invocable_v<Function, Temporary<Index>...>,
        std::is_invocable_v<Function, Lvalue<Index>...>,
        std::is_invocable_v<Function, Lvalue<Index>..., std::int32_t &, std::int32_t &>};
    for (std::size_t form = 0; form < 5; ++form) {
        answer_callable[form] = callable[form] ? 1 : 0;
    }
    answer_returns = std::is_void_v<Returned> ? 0 : std::is_reference_v<Returned> ? 2 : 1;
    if (answer_form == 0) {
        if constexpr (callable[0]) {
            keep([&]() -> decltype(auto) { return ANSWER_FUNCTION(*arguments[Index]...); });
        }
    } else if (answer_form == 1) {
        if constexpr (callable[1]) {
            keep([&]() -> decltype(auto) {
                return ANSWER_FUNCTION(std::as_const(*arguments[Index])...);
            });
        }
    } else if (answer_form == 2) {
        if constexpr (callable[2]) {
            keep([&]() -> decltype(auto) {
                return ANSWER_FUNCTION(std::move(*arguments[Index])...);
            });
        }
    } else if (answer_form == 3) {
        if constexpr (callable[0]) {
            keep([&]() -> decltype(auto) {
                return ANSWER_FUNCTION((static_cast<void>(Index), *arguments[0])...);
            });
        }
    } else if (answer_form == 4) {
        if constexpr (callable[4]) {
            keep([&]() -> decltype(auto) {
                return ANSWER_FUNCTION(*arguments[Index]..., answer_outs[0], answer_outs[1]);
            });
        }
    }
#else
    static_cast<void>(arguments);
#endif
}

} // namespace

// The sanitizers' settings, here, as the graders pass on no environment: the first report ends
// the program, so that the judge knows which call made it; leaks are no business of the
// exercises', and their check cannot run under a debugger.
extern "C" const char *__asan_default_options() // NOLINT(bugprone-reserved-identifier)
{
    return "detect_leaks=0:alloc_dealloc_mismatch=0:print_legend=0:halt_on_error=1";
}
extern "C" const char *__ubsan_default_options() // NOLINT(bugprone-reserved-identifier)
{
    return "halt_on_error=1:print_stacktrace=0";
}

int main()
{
    // Freed memory stays in the process, where the judge looks for copies of the arguments.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The arguments of each call at another address than the last's: a function that keeps a
    // reference from an earlier call does not find the next call's there.
    std::array<std::array<std::optional<Argument>, arity>, 8> slots;
    for (;;) {
        auto &arguments = slots[answer_calls % slots.size()];
        answer_ready();
        if (answer_form < 0) {
            return 0;
        }
        for (std::size_t index = 0; index < arity; ++index) {
            arguments[index].emplace(made(answer_count));
            answer_data[index] = numbersOf(*arguments[index]);
        }
        answer_loaded();
        if (answer_protect != 0) {
            protect(arguments, PROT_READ);
        }
        answer_outs[0] = answer_outs[1] = 0;
        callOn(arguments, std::make_index_sequence<arity>());
        if (answer_protect != 0) {
            protect(arguments, PROT_READ | PROT_WRITE);
        }
        for (std::size_t index = 0; index < arity; ++index) {
            answer_after[index] = numbersOf(*arguments[index]);
            answer_sizes[index] = sizeOf(*arguments[index]);
        }
        answer_called();
        ++answer_calls;
    }
}
