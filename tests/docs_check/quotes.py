"""A quote of what a command printed, matched against what it printed."""

import difflib
import re

from pages import runs_of
from screen import COLUMNS, SCREEN, last_screen as screen_of
# Lines that any change prints, and so show nothing of what it did.
BUILD_PROGRESS = re.compile(r"^\[ *\d+%\] ")
# The line of a build's output that says what stopped it.
ERROR = re.compile(r"\berror\b", re.IGNORECASE)


def locate(patterns, lines, position):
    """Where the patterns match lines one after the other, from position on: (start, matches,
    their number). Where they match nowhere, (where most of the first ones match, None, how
    many do)."""
    best, matched = position, 0
    for start in range(position, len(lines)):
        matches = []
        for pattern, line in zip(patterns, lines[start:]):
            match = pattern.fullmatch(line)
            if not match:
                break
            matches.append(match)
        if len(matches) == len(patterns):
            return start, matches, len(matches)
        if len(matches) > matched:
            best, matched = start, len(matches)
    return best, None, matched


def find(context, quote, printed, baseline, what):
    """Each run of the quote's lines between lines "..." stands in printed as it stands, line
    after line, the runs in order; and, where there is a baseline (what the unchanged copy
    prints), at least one of its lines is not in it, so that the quote shows what the change
    did. Whether the quote's lines stand there."""
    runs = runs_of(quote)
    if not runs:
        context.problem(quote.where(), f"{what}: the quote holds nothing but \"...\"")
        return False
    lines = [line.rstrip() for line in printed.splitlines()]
    position = 0
    for run in runs:
        best, found, matched = locate([re.compile(re.escape(line)) for _, line in run],
                                      lines, position)
        if found:
            position = best + len(run)
            continue
        number, line = run[matched]
        if matched == 0:
            closest = difflib.get_close_matches(line, lines[position:], n=1, cutoff=0.5)
            found = (f"    closest printed: {closest[0]}" if closest else
                     "    nothing like it was printed")
        else:
            instead = lines[best + matched] if best + matched < len(lines) else "(the end)"
            found = f"    printed after the line above it instead: {instead}"
        context.problem(f"{quote.page.name}:{number}", f"{what}: this line is not in what the "
                        f"tools printed, where the page has it:\n      {line}\n{found}")
        return False
    if baseline is None:
        return True
    unchanged = {line.rstrip() for line in baseline.splitlines()}
    if all(line in unchanged or BUILD_PROGRESS.match(line) for run in runs for _, line in run):
        context.problem(quote.where(), f"{what}: the unchanged copy prints every line of this "
                                       "quote too (or it is a build's progress line), so it "
                                       "shows nothing of the change")
    return True


def last_screen(context, what, quote, raw, shown, baseline, generator):
    """Each line of the quote that the unchanged copy does not print (what the change did: the
    program's changed line, a test's message) stands whole in the last SCREEN rows of COLUMNS
    characters of what was printed (raw: with the copy's own path, as long as a learner's may
    be; shown makes a line of it as the page shows it), so that the learner sees it without
    scrolling."""
    unchanged = {line.rstrip() for line in baseline.splitlines()}
    screen = {shown(line).rstrip() for line in screen_of(raw)}
    for run in runs_of(quote):
        for number, line in run:
            if line not in unchanged and line not in screen:
                context.problem(f"{quote.page.name}:{number}", f"{what}: under {generator}, "
                                f"this line is not in the last {SCREEN} rows printed at "
                                f"{COLUMNS} columns, where the learner sees it at once:\n"
                                f"      {line}")


def first_error(context, what, quote, printed):
    """A change that does not build: the first line that says error is the quote's, so that
    the error the page explains is the one that a learner sees first."""
    first = next((line.rstrip() for line in printed.splitlines() if ERROR.search(line)), None)
    quoted = [line for run in runs_of(quote) for _, line in run]
    if first is not None and first not in quoted:
        context.problem(quote.where(), f"{what}: the first error printed is not one of this "
                                       f"quote's lines:\n      {first}")
