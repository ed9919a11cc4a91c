#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ios>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "lesson.hpp"

namespace {

// The passing mode is the lesson, and behaviour cannot always show it: a squareByVal that took a
// reference it never wrote through would square just as well.
TEST(ParameterKinds, SquareByValGetsACopyAndSquareByRefAReferenceToNonConst)
{
    EXPECT_STREQ(howSquareByValReceives(), "a copy")
        << "squareByVal must get its own copy of the caller's x: a cheap \"in\" value is passed "
           "by value (F.16)";
    EXPECT_STREQ(howSquareByRefReceives(), "a reference to non-const")
        << "squareByRef must get the caller's z itself, as a reference that it may write through";
}

// Takes std::cout's place: keeps every character the program writes, the position of each
// flush, and the pieces in which the characters came. With no buffer of its own, every character
// reaches it at once, so a flush (std::endl) arrives as a sync() after exactly the characters
// written before it, and each insertion as a piece of its own.
class Recorder : public std::streambuf {
public:
    [[nodiscard]] const std::string &text() const { return text_; }
    [[nodiscard]] const std::vector<std::size_t> &flushedAt() const { return flushedAt_; }
    [[nodiscard]] const std::vector<std::string> &pieces() const { return pieces_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            keep(std::string(1, traits_type::to_char_type(c)));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char *s, std::streamsize count) override
    {
        keep(std::string(s, static_cast<std::size_t>(count)));
        return count;
    }
    int sync() override
    {
        flushedAt_.push_back(text_.size());
        return 0;
    }

private:
    void keep(const std::string &piece)
    {
        text_ += piece;
        pieces_.push_back(piece);
    }

    std::string text_;
    std::vector<std::size_t> flushedAt_;
    std::vector<std::string> pieces_;
};

// Takes std::cout's place as an output with room for so many characters: a full disk (no room
// at all), a disk that fills during the run, a reader that leaves. It takes each character as it
// comes, so that the loss shows at a write; or, as a file or a pipe does, it holds them until a
// flush (or until it is full), so that the loss shows only at the flush. The write that would go
// past the room fails: then the output takes no more, or, as a full non-blocking pipe that its
// reader drains right after, it takes everything again, and what that write held is lost.
class LimitedOutput : public std::streambuf {
public:
    enum class Shows : std::uint8_t { atAWrite, atAFlush, atOneFlushOnly };
    LimitedOutput(std::size_t room, Shows shows) : room_(room), shows_(shows)
    {
        if (shows != Shows::atAWrite) {
            setp(held_.data(), held_.data() + held_.size());
        }
    }
    [[nodiscard]] const std::string &text() const { return text_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!writeOut()) {
            return traits_type::eof();
        }
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char character = traits_type::to_char_type(c);
        if (pbase() == nullptr) { // holds nothing: the character goes out at once
            return write(std::string(1, character)) ? c : traits_type::eof();
        }
        *pptr() = character;
        pbump(1);
        return c;
    }
    int sync() override { return writeOut() ? 0 : -1; }

private:
    bool writeOut()
    {
        const std::string held(pbase(), pptr());
        setp(pbase(), epptr());
        return held.empty() || write(held);
    }
    bool write(const std::string &characters)
    {
        if (text_.size() + characters.size() <= room_) {
            text_ += characters;
            return true;
        }
        if (shows_ == Shows::atOneFlushOnly) {
            room_ = std::string::npos;
        } else {
            text_.append(characters, 0, room_ - text_.size());
        }
        return false;
    }

    std::array<char, 256> held_{};
    std::size_t room_;
    Shows shows_;
    std::string text_;
};

// Puts the given buffer in std::cout's place, a Recorder in std::cerr's, and nothing to read in
// std::cin's (as from an empty file), for as long as it lives; then leaves the streams as they
// were.
class Recording {
public:
    explicit Recording(std::streambuf &output)
        : output_(std::cout.rdbuf(&output)), errors_(std::cerr.rdbuf(&errorRecorder_)),
          input_(std::cin.rdbuf(&nothing_)), flags_(std::cout.flags())
    {
    }
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;
    Recording(Recording &&) = delete;
    Recording &operator=(Recording &&) = delete;
    ~Recording()
    {
        std::cout.rdbuf(output_);
        std::cerr.rdbuf(errors_);
        std::cin.rdbuf(input_);
        std::cout.flags(flags_);
        std::cout.clear();
        std::cerr.clear();
        std::cin.clear();
    }
    [[nodiscard]] const Recorder &errors() const { return errorRecorder_; }

private:
    Recorder errorRecorder_;
    std::stringbuf nothing_;
    std::streambuf *output_;
    std::streambuf *errors_;
    std::streambuf *input_;
    std::ios_base::fmtflags flags_;
};

std::string transcript()
{
    std::ifstream file(SQUARE_DEMO_TRANSCRIPT, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The lines of the transcript that end in std::endl, where the program must flush: CMake reads
// them from tests/transcript_endl.txt.
std::vector<std::size_t> endlLines()
{
    return {SQUARE_DEMO_ENDL_LINES};
}

// The character after which the line of the text (counted from 1) ends, its '\n' included.
std::size_t endOfLine(const std::string &text, std::size_t line)
{
    std::size_t end = 0;
    for (std::size_t ended = 0; ended < line; ++ended) {
        end = text.find('\n', end) + 1;
    }
    return end;
}

// The numbers as a sentence lists them: "1, 2 and 3".
std::string inWords(const std::vector<std::size_t> &numbers)
{
    std::string words;
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        if (index > 0) {
            words += index + 1 == numbers.size() ? " and " : ", ";
        }
        words += std::to_string(numbers[index]);
    }
    return words;
}

// The lines as a sentence names their ends: "at the end of line 2", "at the ends of lines 4 and 6".
std::string atTheEndsOf(const std::vector<std::size_t> &lines)
{
    if (lines.empty()) {
        return "nowhere";
    }
    return (lines.size() == 1 ? "at the end of line " : "at the ends of lines ") + inWords(lines);
}

// The line of the text that each flush ended, counted from 1; none, where a flush came anywhere
// but right after a line end.
std::optional<std::vector<std::size_t>> linesEndedAt(const std::string &text,
                                                     const std::vector<std::size_t> &flushes)
{
    std::vector<std::size_t> lines;
    for (const std::size_t offset : flushes) {
        const std::string before = text.substr(0, offset);
        if (before.empty() || before.back() != '\n') {
            return std::nullopt;
        }
        lines.push_back(static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')));
    }
    return lines;
}

// Whether main started a process that was still running when it returned. In process, that
// process is a copy of this test program: it is waited for (up to 20 s), so that it is gone when
// the tests end.
bool waitedForProcessesLeftRunning()
{
#ifdef _WIN32
    return false;
#else
    bool waited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // 0: a child still runs; a pid: one has ended, and is reaped; -1: none is left. (WNOHANG is
    // sys/wait.h's, which glibc defines in an internal header that <cstdlib> includes first.)
    while (::waitpid(-1, nullptr, WNOHANG) >= 0 && // NOLINT(misc-include-cleaner)
           std::chrono::steady_clock::now() < deadline) {
        waited = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return waited;
#endif
}

// Each test runs the program's main once, with std::cout and std::cerr recorded.
class WholeRun : public testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_FALSE(waitedForProcessesLeftRunning())
            << "main must not start a process, nor leave one running";
    }

    [[nodiscard]] const Recorder &recorder() const { return recorder_; }
    [[nodiscard]] const Recorder &errors() const { return recording_.errors(); }

private:
    Recorder recorder_;
    Recording recording_{recorder_};
};

TEST_F(WholeRun, PrintsTheTranscriptAndReturnsZero)
{
    const int status = runMain();

    EXPECT_EQ(status, 0) << "main must return 0 when all of its output went out";
    EXPECT_EQ(recorder().text(), transcript())
        << "the program must print tests/transcript.txt, character for character";
    EXPECT_EQ(errors().text(), "") << "the program must write nothing to std::cerr";
}

// "x = 2 before ..." as one literal prints the same transcript, but no longer reads x: each
// number must reach std::cout in an insertion of its own. (That it is the variable's value, and
// not a constant, debugger_values checks: it sets x and z to other values first.)
TEST_F(WholeRun, InsertsEachNumberFromItsVariable)
{
    runMain();

    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (const std::string &piece : recorder().pieces()) {
        const bool digits = std::any_of(piece.begin(), piece.end(), isDigit);
        const bool text = !std::all_of(piece.begin(), piece.end(), isDigit);
        EXPECT_FALSE(digits && text)
            << "\"" << piece << "\" reached std::cout in one insertion: a number in the "
            << "transcript must come from its variable (<< x, << z) or from squareByVal's "
            << "result, not from a literal";
    }
}

// Some lines end with std::endl, which ends the line and flushes; the others with a "\n" inside
// a literal, which only ends it. The flushes are counted in the lines of what the program
// printed, so that output of another length (z left at 4, one digit short) is not blamed on its
// flushes: the transcript's test tells that fault.
TEST_F(WholeRun, FlushesAtEachStdEndlAndNowhereElse)
{
    runMain();

    const std::vector<std::size_t> &flushes = recorder().flushedAt();
    const std::optional<std::vector<std::size_t>> lines = linesEndedAt(recorder().text(), flushes);
    EXPECT_TRUE(lines == endlLines())
        << "std::endl ends a line and flushes, \"\\n\" only ends it: the program must flush "
           "exactly "
        << atTheEndsOf(endlLines()) << "; it flushed "
        << (lines ? atTheEndsOf(*lines)
                  : "inside a line too, after characters " + inWords(flushes) + " of its output");
}

// Output that is lost must not end as a success: a script that saves the transcript to a full
// disk would be told that all went well. However much went out before, and wherever the loss
// shows: a program that looked at std::cout before its last flush, or at only part of its state,
// would miss a loss that shows later, or only at a flush.
struct Loss {
    const char *name;
    const char *how;       // what went wrong, as the messages say it
    std::size_t (*room)(); // the characters that go out before the loss
    LimitedOutput::Shows shows;
};

std::ostream &operator<<(std::ostream &out, const Loss &loss)
{
    return out << loss.name;
}

class LostOutput : public testing::TestWithParam<Loss> {};

TEST_P(LostOutput, IsSaidOnStdCerrAndMainReturnsOne)
{
    const Loss &loss = GetParam();
    const std::size_t room = loss.room();
    LimitedOutput output(room, loss.shows);
    const Recording recording(output);

    const int status = runMain();

    EXPECT_EQ(status, 1) << "when " << loss.how << " (it took the first " << room
                         << " characters), main must return 1";
    EXPECT_EQ(recording.errors().text(), "square_demo: cannot write to standard output\n")
        << "when " << loss.how << " (it took the first " << room
        << " characters), the program must say so on std::cerr, in one line";
    EXPECT_EQ(output.text(), transcript().substr(0, room))
        << "what went out before the output was lost must be the transcript's start, and "
           "nothing may follow it";
}

// Where a line that std::endl ends ends: the first of them, and the last but one, after which
// only the last flush is left.
std::size_t firstFlush()
{
    return endOfLine(transcript(), endlLines().front());
}
std::size_t lastFlushButOne()
{
    return endOfLine(transcript(), endlLines()[endlLines().size() - 2]);
}

INSTANTIATE_TEST_SUITE_P(
    Output, LostOutput,
    testing::Values(
        Loss{"FromTheStart", "std::cout could not write all of its output",
             [] { return std::size_t{0}; }, LimitedOutput::Shows::atAWrite},
        Loss{"AfterTheFirstFlush", "std::cout could not write all of its output", firstFlush,
             LimitedOutput::Shows::atAWrite},
        Loss{"AtTheLastLine", "std::cout could not write all of its output",
             [] {
                 const std::string text = transcript();
                 return text.rfind('\n', text.size() - 2) + 1;
             },
             LimitedOutput::Shows::atAWrite},
        Loss{"AtTheSecondFlush", "std::cout's second flush failed", firstFlush,
             LimitedOutput::Shows::atAFlush},
        Loss{"AtTheLastFlush", "std::cout's last flush failed", lastFlushButOne,
             LimitedOutput::Shows::atAFlush},
        Loss{"AtTheSecondFlushOnly",
             "std::cout's second flush failed, though the output took what came after it",
             firstFlush, LimitedOutput::Shows::atOneFlushOnly}),
    [](const auto &instance) { return std::string(instance.param.name); });

struct Square {
    std::int32_t number;
    std::int32_t square;
};

std::ostream &operator<<(std::ostream &out, const Square &entry)
{
    return out << entry.number << " squared is " << entry.square;
}

class Operations : public testing::TestWithParam<Square> {};

TEST_P(Operations, SquareByValReturnsTheSquareAndLeavesTheCallerAlone)
{
    const auto [number, square] = GetParam();
    // Not const: a squareByVal that took a reference must build, and be caught changing it.
    std::int32_t variable = number; // NOLINT(misc-const-correctness)

    EXPECT_EQ(squareByValOf(variable), square) << "squareByVal must return the square";
    EXPECT_EQ(variable, number) << "squareByVal must leave the caller's variable as it was";
    // The variable never changed, so a second call squares the same value.
    EXPECT_EQ(squareByValOf(variable), square) << "a second call must return the same square";
    EXPECT_EQ(variable, number) << "squareByVal must leave the caller's variable as it was";
}

TEST_P(Operations, SquareByRefReplacesTheCallersVariable)
{
    const auto [number, square] = GetParam();
    std::int32_t variable = number;

    squareByRefOn(variable);
    EXPECT_EQ(variable, square) << "squareByRef must leave the square in the caller's variable";
}

// 46340 is the largest magnitude whose square still fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(Squares, Operations,
                         testing::Values(Square{2, 4}, Square{4, 16}, Square{-3, 9}, Square{0, 0},
                                         Square{1, 1}, Square{46340, 2147395600},
                                         Square{-46340, 2147395600}),
                         [](const auto &instance) {
                             const std::int32_t number = instance.param.number;
                             return (number < 0 ? "Minus" : "Of") +
                                    std::to_string(number < 0 ? -number : number);
                         });

// The program calls each operation once, and each test runs in a process of its own: only two
// calls in one test show an operation that keeps what it found in its first (a static result).
TEST(SquareByVal, SquaresEachValueItIsGiven)
{
    std::int32_t first = 3;
    std::int32_t second = 5;
    EXPECT_EQ(squareByValOf(first), 9) << "squareByVal must return the square of its argument";
    EXPECT_EQ(squareByValOf(second), 25)
        << "squareByVal must return the square of the argument of each call, not of the first";
}

// A squareByRef that held on to the first variable it was given (a static reference, say) would
// square that one again.
TEST(SquareByRef, SquaresEachVariableItIsGiven)
{
    std::int32_t first = 3;
    std::int32_t second = 5;
    squareByRefOn(first);
    squareByRefOn(second);
    EXPECT_EQ(first, 9) << "squareByRef must square the variable of the first call once only";
    EXPECT_EQ(second, 25) << "squareByRef must square the variable it is given in each call";
}

TEST(SquareByRef, SquaresTheSquareWhenCalledAgain)
{
    std::int32_t variable = 2;
    squareByRefOn(variable);
    EXPECT_EQ(variable, 4) << "squareByRef must leave the square in the caller's variable";
    squareByRefOn(variable);
    EXPECT_EQ(variable, 16) << "called again, squareByRef must square the square";
}

} // namespace
