"""What the prose may say of a transcript, derived from it: its lines, their lengths and ends,
the variables' values, and (from tests/transcript_endl.txt) the lines that end in std::endl
and so the offsets of the flushes. Nothing here is typed in by hand.
"""

import difflib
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
        self.endl = sorted(endl)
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
        endl = [int(line) for line in
                (tests / "transcript_endl.txt").read_text(encoding="utf-8").splitlines()
                if line.strip() and not line.lstrip().startswith("#")]
        return cls((tests / "transcript.txt").read_text(encoding="utf-8"), endl)

    def changed(self, text):
        """Another run's transcript, with this one's lines that end in std::endl."""
        return Transcript(text, self.endl)


def check(context, paragraph, transcripts, what):
    """What paragraph says of the transcripts (those of the run it speaks of): its code spans
    shaped as a line or a value of them, the values it gives their variables, the offsets,
    lengths and lines of std::endl it names."""
    first = transcripts[0]
    lines = {line for t in transcripts for line in t.lines}
    values = {}
    for t in transcripts:
        for name, found in t.values.items():
            values.setdefault(name, set()).update(found)

    def say(line, message):
        context.problem(f"{paragraph.page.name}:{line}", f"{what}: {message}")

    for line, span in paragraph.spans:
        value = VALUE.fullmatch(span)
        if any(shape.fullmatch(span) for shape in first.shapes) and span not in lines:
            closest = difflib.get_close_matches(span, sorted(lines), n=1, cutoff=0.5)
            say(line, f"`{span}` is no line of what the program prints"
                + (f" (the nearest: {closest[0]})" if closest else ""))
        elif value and value.group(1) in values and int(value.group(2)) not in values[
                value.group(1)]:
            say(line, f"`{span}`: the program shows {value.group(1)} as "
                      f"{', '.join(map(str, sorted(values[value.group(1)])))}, never as "
                      f"{value.group(2)}")
    text, start = paragraph.text, paragraph.line
    for sentence in SENTENCE.split(text):
        line = start + text.count("\n", 0, text.find(sentence))
        plain = sentence.replace("\n", " ")
        for name, words, value in re.findall(rf"`({'|'.join(map(re.escape, values))})`{BETWEEN}"
                                             rf"\s+(-?\d+)\b(?![-%\d]|\.\d)", plain) if values else []:
            if not NOT_A_VALUE & set(words.lower().split()) and int(value) not in values[name]:
                say(line, f"`{name}`{words} {value}: the program shows {name} as "
                          f"{', '.join(map(str, sorted(values[name])))}, never as {value}")
        ends = {end for t in transcripts for end in t.ends}
        flushing = FLUSH.search(plain)
        for listed in re.findall(rf"\bcharacters? ({LIST})", plain):
            for offset in numbers(listed):
                if offset not in ends:
                    say(line, f"character {offset} ends no line of the transcript (its lines "
                              f"end after {', '.join(map(str, first.ends))})")
                elif flushing and offset not in first.flushes:
                    say(line, f"character {offset}: the program flushes after "
                              f"{', '.join(map(str, first.flushes))} (the ends of lines "
                              f"{', '.join(map(str, first.endl))}, which end in std::endl)")
        for listed, at in re.findall(rf"\blines? ({LIST}),? after characters? ({LIST})", plain):
            named, offsets = numbers(listed), numbers(at)
            if len(named) != len(offsets) or any(
                    not 0 < n <= len(first.lines) or first.ends[n - 1] != o
                    for n, o in zip(named, offsets)):
                say(line, f"lines {listed} end after characters "
                          f"{', '.join(str(first.ends[n - 1]) for n in named if 0 < n <= len(first.ends))}"
                          f", not {at}")
        for length in re.findall(r"\b(\d+) characters\b", plain):
            if int(length) not in first.lengths:
                say(line, f"{length} characters: the transcript is {len(first.text)} characters "
                          "long, and its lines "
                          f"{', '.join(str(len(x)) for x in first.lines)}")
        for length in re.findall(r"\b(\d+) bytes\b", plain):
            if int(length) not in first.bytes:
                say(line, f"{length} bytes: the transcript is "
                          f"{' or '.join(map(str, sorted(first.bytes)))} bytes (LF or CR LF)")
        if flushing:
            for listed in re.findall(rf"\blines ({LIST})", plain):
                named = numbers(listed)
                if len(named) > 1 and not set(named) <= set(first.endl):
                    say(line, f"lines {listed}: the lines that end in std::endl are "
                              f"{', '.join(map(str, first.endl))}")
