"""What the prose may say of a transcript, derived from it: its lines, their lengths and ends,
the variables' values, and (from tests/transcript_endl.txt) the lines that end in std::endl
and so the offsets of the flushes. Nothing here is typed in by hand.
"""

import bisect
import re

LIST = r"\d+(?:(?:,? and |, )\d+)*"  # 2, 4, 5 and 6
# A value that a line shows: "x = 2", "z = 16".
VALUE = re.compile(r"\b([A-Za-z_]\w*) = (-?\d+)\b")
SENTENCE = re.compile(r"(?<=[.!?])\s+")
FLUSH = re.compile(r"\bflush|std::endl")
# The words that may stand between a variable and its value ("`z` has become 16"), and those
# that say that the number is no value of it ("`x` to 3", "`x` for line 1").
BETWEEN = r"((?:\s+[A-Za-z']+){0,3}?)"
NOT_A_VALUE = {"line", "lines", "to", "for", "and", "or", "of", "in", "at", "character",
               "characters", "from", "by"}
# The words that may follow a value ("`z` is 16 after the call"); any other word after the
# number is what it counts ("`z` is squared 2 times"), and the number no value.
AFTER_A_VALUE = {"after", "again", "and", "as", "at", "before", "but", "by", "here", "in",
                 "instead", "now", "on", "once", "or", "so", "still", "then", "there", "too",
                 "until", "when", "where", "while", "with"}
# The words by which a sentence says that it speaks of what the program printed. One that says
# none of them, away from a quote of the output, explains something else (C++, a platform: "32
# bits (4 bytes)"), which is no check's to judge.
SPEAKS = re.compile(r"\b(?:transcript|output|print|show|screen|flush|writ(?:e|es|ing|ten)\b|"
                    r"wrote\b)|std::endl", re.IGNORECASE)
# "Line 3 reads `x = 4 after squareByVal`", "the last line still reads ...": a line of the run.
READS = re.compile(r"\b(?:[Ll]ine (\d+)|[Tt]he (first|last) line),? (?:still )?reads `([^`]+)`")
# "keeps lines 1 to 3 in the buffer until the end of line 4": where a flush comes.
UNTIL = re.compile(r"(?:\blines (\d+) to (\d+)\b[^.;]*?)?\buntil the end of line (\d+)")
# A sentence, or a section, that names an experiment speaks of a changed program, which only an
# answers list ties to its run.
EXPERIMENT = re.compile(r"\bexperiments? \d", re.IGNORECASE)


def numbers(listed):
    return [int(n) for n in re.findall(r"\d+", listed)]


class Transcript:
    """A transcript, as the program printed it; endl, the lines that end in std::endl."""

    def __init__(self, text, endl=()):
        self.text = text
        self.lines = text.split("\n")[:-1] if text.endswith("\n") else text.split("\n")
        self.ends, offset = [], 0  # after which character each line, its newline too, ends
        for line in self.lines:
            offset += len(line) + 1
            self.ends.append(offset)
        self.endl = list(endl)
        self.flushes = [self.ends[number - 1] for number in self.endl]
        self.lengths = {len(text)} | {len(line) for line in self.lines}
        self.bytes = {len(text), len(text) + text.count("\n")}  # LF and CR LF line ends
        self.values = {}
        for line in self.lines:
            for name, value in VALUE.findall(line):
                self.values.setdefault(name, set()).add(int(value))
        # Each line with its numbers left open: what a line of some transcript looks like.
        self.shapes = [re.compile(re.sub(r"-?\d+", lambda _: r"-?\d+", re.escape(line)))
                       for line in self.lines if re.search(r"\d", line)]

    @classmethod
    def of(cls, source):
        tests = source / "tests"
        text = (tests / "transcript.txt").read_text(encoding="utf-8")
        # Read as tests/CMakeLists.txt reads it: line numbers in order, # comments.
        listed = [line.strip() for line in
                  (tests / "transcript_endl.txt").read_text(encoding="utf-8").splitlines()
                  if line.strip() and not line.startswith("#")]
        count = text.count("\n")
        if not all(n.isdigit() for n in listed) or [int(n) for n in listed] != sorted(
                set(int(n) for n in listed)) or not all(1 <= int(n) <= count for n in listed):
            raise SystemExit(f"tests/transcript_endl.txt: {', '.join(listed)} are not the "
                             f"numbers of lines of tests/transcript.txt (1 to {count}), in order")
        return cls(text, [int(n) for n in listed])

    def changed(self, text):
        """Another run's transcript, with this one's lines that end in std::endl."""
        return Transcript(text, self.endl)


def check(context, paragraph, transcripts, what, program="the program", speaks=False):
    """What paragraph says of the transcripts (those of the run it speaks of, which program
    names in messages): its code spans shaped as a line or a value of them, the values it gives
    their variables, the offsets, lengths and lines of std::endl it names. Where speaks is
    false, only in the sentences that say in words that they speak of the output, and none in
    a sentence or a section that names an experiment; where it is true (an experiment's prose,
    an answer, a paragraph right after a quote of the output), in every sentence."""
    first = transcripts[0]
    lines = {line for t in transcripts for line in t.lines}
    values = {}
    for t in transcripts:
        for name, found in t.values.items():
            values.setdefault(name, set()).update(found)

    def say(line, message):
        context.problem(f"{paragraph.page.name}:{line}", f"{what}: {message}")

    def shows(name):
        return f"{program} shows {name} as {', '.join(map(str, sorted(values[name])))}"

    text, start = paragraph.text, paragraph.line
    bounds = [0] + [m.end() for m in SENTENCE.finditer(text)] + [len(text)]
    sentences = [text[b:e].replace("\n", " ") for b, e in zip(bounds, bounds[1:])]
    heading = paragraph.heading
    elsewhere = not speaks and heading is not None and EXPERIMENT.search(heading.text)

    def of_this_program(sentence):
        return speaks or not (elsewhere or EXPERIMENT.search(sentence))

    position = 0
    for line, span in paragraph.spans:
        found = text.find(span, position)
        position = found + len(span) if found >= 0 else position
        sentence = min(bisect.bisect_right(bounds, max(found, 0)), len(sentences)) - 1
        if not of_this_program(sentences[sentence]):
            continue
        value = VALUE.fullmatch(span)
        shape = next((s for s in first.shapes if s.fullmatch(span)), None)
        if shape is not None and span not in lines:
            # Every line of that shape, not the nearest: one character away from the span may
            # well be a line of another run than the one the paragraph speaks of.
            printed = sorted(x for x in lines if shape.fullmatch(x))
            say(line, f"`{span}` is no line that {program} prints; of that shape it prints "
                      + "; ".join(printed))
        elif value and value.group(1) in values and int(value.group(2)) not in values[
                value.group(1)]:
            say(line, f"`{span}`: {shows(value.group(1))}, never as {value.group(2)}")
    ends = {end for t in transcripts for end in t.ends}
    for begin, plain in zip(bounds, sentences):  # as long as the text: offsets hold
        if not (of_this_program(plain) and (speaks or SPEAKS.search(plain))):
            continue

        def at(found, group=0):
            """The page's line of a match in the sentence: the line that its group stands on."""
            return start + text.count("\n", 0, begin + found.start(group))

        for found in re.finditer(rf"`({'|'.join(map(re.escape, values))})`{BETWEEN}"
                                 rf"\s+(-?\d+)\b(?![-%\d]|\.\d)(?:\s+([A-Za-z']+))?",
                                 plain) if values else []:
            name, words, value, next_word = found.groups()
            if NOT_A_VALUE & set(words.lower().split()) or int(value) in values[name]:
                continue
            if next_word and next_word.lower() not in AFTER_A_VALUE:
                continue  # a count: "2 times"
            say(at(found, 3), f"`{name}`{words} {value} reads as a value of {name}, but "
                              f"{shows(name)}, never as {value} (tests/docs_check/README.md, "
                              "\"Answers and prose\", says which numbers are no value)")
        flushing = FLUSH.search(plain)
        for found in re.finditer(rf"\bcharacters? ({LIST})", plain):
            for offset in numbers(found.group(1)):
                if offset not in ends:
                    say(at(found), f"character {offset} ends no line of the transcript (its "
                                   f"lines end after {', '.join(map(str, first.ends))})")
                elif flushing and offset not in first.flushes:
                    say(at(found), f"character {offset}: the program flushes after "
                                   f"{', '.join(map(str, first.flushes))} (the ends of lines "
                                   f"{', '.join(map(str, first.endl))}, which end in "
                                   "std::endl)")
        for found in re.finditer(rf"\blines? ({LIST}),? after characters? ({LIST})", plain):
            listed, given = found.groups()
            named, offsets = numbers(listed), numbers(given)
            if len(named) != len(offsets) or any(
                    not 0 < n <= len(first.lines) or first.ends[n - 1] != o
                    for n, o in zip(named, offsets)):
                say(at(found), f"lines {listed} end after characters "
                               f"{', '.join(str(first.ends[n - 1]) for n in named if 0 < n <= len(first.ends))}"
                               f", not {given}")
        for found in re.finditer(r"\b(\d+) characters\b", plain):
            if int(found.group(1)) not in first.lengths:
                say(at(found), f"{found.group(1)} characters: the transcript is "
                               f"{len(first.text)} characters long, and its lines "
                               f"{', '.join(str(len(x)) for x in first.lines)}")
        for found in re.finditer(r"\b(\d+) bytes\b", plain):
            if int(found.group(1)) not in first.bytes:
                say(at(found), f"{found.group(1)} bytes: the transcript is "
                               f"{' or '.join(map(str, sorted(first.bytes)))} bytes (LF or CR LF)")
        if flushing:
            for found in re.finditer(rf"\blines ({LIST})", plain):
                named = numbers(found.group(1))
                if len(named) > 1 and not set(named) <= set(first.endl):
                    say(at(found), f"lines {found.group(1)}: the lines that end in std::endl "
                                   f"are {', '.join(map(str, first.endl))}")
            for message, found in flushes_named(plain, first.endl):
                say(at(found), message)
        for found in READS.finditer(plain):
            number, which, quoted = found.groups()
            if not any(quoted in line_of(t, number, which) for t in transcripts):
                say(at(found), f"{found.group(0)}, but {program}'s "
                               + (f"line {number}" if number else f"{which.lower()} line")
                               + " reads " + " or ".join(sorted({repr(line_of(t, number, which))
                                                               for t in transcripts})))
        for found in re.finditer(rf"`([A-Za-z_]\w*)`{BETWEEN}\s+(-?\d+)\b(?![-%\d]|\.\d)"
                                 r"(?:\s+([A-Za-z']+))?", plain):
            name, words, value, next_word = found.groups()
            if name in values or NOT_A_VALUE & set(words.lower().split()) or (
                    next_word and next_word.lower() not in AFTER_A_VALUE):
                continue
            say(at(found, 3), f"`{name}`{words} {value} reads as a value of {name}, which "
                              f"{program} does not print (it prints "
                              + (", ".join(sorted(values)) or "no values") + ")")


def line_of(t, number, which):
    """The transcript's line N, or its first or last."""
    index = int(number) - 1 if number else 0 if which.lower() == "first" else -1
    return t.lines[index] if -len(t.lines) <= index < len(t.lines) and (
        not number or index >= 0) else ""


def flushes_named(sentence, flushed):
    """(problem, match) for what a sentence about flushing says of a run that flushes at the
    ends of the lines flushed: the line until whose end the output waits is one of those, and
    the lines that wait for it are those since the flush before it."""
    listed = ", ".join(map(str, flushed))
    for found in UNTIL.finditer(sentence):
        first, last, end = (int(n) if n else None for n in found.groups())
        if end not in flushed:
            yield (f"until the end of line {end}: the run flushes at the ends of lines "
                   f"{listed}", found)
            continue
        since = max([n for n in flushed if n < end], default=0) + 1
        if first is not None and (first, last) != (since, end - 1):
            yield (f"lines {first} to {last} wait until the end of line {end}, but the run "
                   f"flushes at the ends of lines {listed}: lines {since} to {end - 1} do", found)
