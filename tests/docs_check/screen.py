"""What a learner's terminal shows at once of what a command printed: the last SCREEN rows of
COLUMNS characters, a line longer than that taking more than one row. Needs nothing but Python's
own modules, so that `--last-screen` runs on any Python (the exercises' proof asks it)."""

import re
import unicodedata

SCREEN, COLUMNS = 23, 80
# A terminal's control sequences (colours), which take no room on the screen.
CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def rows_of(line):
    """The rows that a line takes on a screen COLUMNS characters wide: a tab runs to the next
    stop of 8, a wide character takes two columns and a combining one none, and a carriage
    return starts the line over."""
    width = 0
    for character in CONTROL.sub("", line).split("\r")[-1]:
        if character == "\t":
            width += 8 - width % 8
        elif not unicodedata.combining(character):
            width += 2 if unicodedata.east_asian_width(character) in "WF" else 1
    return max(1, -(-width // COLUMNS))


def last_screen(text):
    """The lines of text that stand whole in its last SCREEN rows, in order."""
    lines = text.split("\n")
    if lines and lines[-1] == "":  # the row that the shell's prompt takes next
        lines.pop()
    shown, rows = [], 0
    for line in reversed(lines):
        rows += rows_of(line)
        if rows > SCREEN:
            break
        shown.append(line)
    return shown[::-1]
