#!/usr/bin/env python3
"""Checks what a learner sees when their file does not compile, or compiles with a warning, in
the learners' repository that tools/make-classroom-template writes: each exercise's stub is
broken as a beginner breaks it (a semicolon missing, a parenthesis or a brace left open), and
the exercise's command, `ctest --preset exercises -R <exercise>`, must show the compiler's first
error, naming the learner's file, on the last screen of the learner's terminal, however long
the compiler's output, and the notes on that file that the compiler gives right after it. A
warning must show on every try, not only on the one that compiled."""

import argparse
import re
import subprocess
import sys
import unittest

from learners_repository import SOURCE, exercises, make, run, run_tests, tool

options = argparse.Namespace()


def last_screen(text):
    """The lines of text that stand whole on the last screen of a learner's terminal, counted as
    the docs check counts the screens that the lesson's pages show."""
    shown = subprocess.run([sys.executable, SOURCE / "tests" / "docs_check", "--last-screen"],
                           input=text.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    return shown.stdout.decode("utf-8").split("\n")[:-1]


# Where in a file a compiler says a thing: GCC's and Clang's "file:13:30:", MSVC's "file(13,30):".
AT = r"(:\d+:\d+|\(\d+,\d+\)):"


def file_named(path):
    """A pattern for the path as a compiler prints it, with / or with Windows' \\."""
    return "[/\\\\]".join(re.escape(part) for part in path.split("/"))


def said_of(path, kind):
    """A compiler's line of that kind ("error", "note") on the file, wherever the path starts:
    its first group is the line from the file's path on."""
    return re.compile(rf"^(?:.*[/\\\\])?({file_named(path)}{AT} {kind}\b.*)$")


def notes_after_the_first_error(text, path):
    """The notes on the file that the compiler gives right after its first error there, such as
    GCC's and Clang's "note: to match this '{'", which says where a brace left open was opened:
    each from the file's path on, as the last screen shows it."""
    error, note = said_of(path, "(?:fatal )?error"), said_of(path, "note")
    lines = text.split("\n")
    start = next((number for number, line in enumerate(lines) if error.match(line)), len(lines))
    notes = []
    for line in lines[start + 1:]:
        if line.startswith(" "):
            continue  # the code that the compiler shows
        found = note.match(line)
        if not found:
            break
        notes.append(found.group(1))
    return notes


def without_last(text, character):
    """The text without the last of that character: a beginner's slip."""
    at = text.rindex(character)
    return text[:at] + text[at + 1:]


# A vector printed as if it were a number: an error that the compiler explains in a hundred lines
# and more, its candidates for <<.
PRINTED = ("\n#include <iostream>\n#include <vector>\n"
           "void print(const std::vector<int> &values) { std::cout << values; }\n")

# How a beginner breaks a file that compiled.
BREAKAGES = {
    "a semicolon missing": lambda text: without_last(text, ";"),
    "a parenthesis left open": lambda text: without_last(text, ")"),
    "a brace left open": lambda text: without_last(text, "}"),
    "an error of many lines": lambda text: text + PRINTED,
}


class LearnersFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = options.dir
        make(cls.dir)
        configured = run(options.cmake, "--preset", "exercises", *options.configure_arg,
                         cwd=cls.dir)
        if configured.returncode != 0:
            raise AssertionError(f"the configure failed:\n{configured.stdout}")

    def exercise(self, exercise, config):
        """The learner's file of the exercise, and the command of its README."""
        solution = tool.learners_files(exercise, config)[0]
        return self.dir / solution, solution, [options.ctest, "--preset", "exercises", "-R",
                                               exercise]

    def test_the_first_error_names_the_file_at_the_foot_of_the_screen(self):
        for exercise, config in exercises():
            file, solution, command = self.exercise(exercise, config)
            stub = file.read_text(encoding="utf-8")
            for breakage, broken in BREAKAGES.items():
                with self.subTest(exercise=exercise, breakage=breakage):
                    file.write_text(broken(stub), encoding="utf-8")
                    try:
                        tested = run(*command, cwd=self.dir)
                    finally:
                        file.write_text(stub, encoding="utf-8")
                    self.assertNotEqual(tested.returncode, 0, tested.stdout)
                    self.assertRegex(tested.stdout, rf"{exercise}\.build \.+\*+Failed")
                    first = re.search(rf"^{file_named(solution)}{AT} (fatal )?error\b.*$",
                                      tested.stdout, re.MULTILINE)
                    self.assertIsNotNone(first, f"no error names {solution}:\n{tested.stdout}")
                    shown = last_screen(tested.stdout)
                    self.assertIn(first.group(0), shown,
                                  f"the first error is not on the last screen:\n{tested.stdout}")
                    for note in notes_after_the_first_error(tested.stdout, solution):
                        self.assertIn(note, shown, "the first error's note is not on the last "
                                                   f"screen:\n{tested.stdout}")

    def test_a_warning_shows_on_every_try(self):
        cache = (self.dir / "build" / "exercises" / "CMakeCache.txt").read_text(encoding="utf-8")
        if "CMAKE_GENERATOR:INTERNAL=Visual Studio" in cache:
            self.skipTest("Visual Studio's generator runs no compiler launcher, which keeps the "
                          "compiler's words for the next try")
        exercise, config = exercises()[0]
        file, solution, command = self.exercise(exercise, config)
        stub = file.read_text(encoding="utf-8")
        # A variable of the function's own that it never uses, the line before the body ends.
        at = stub.rindex("}")
        file.write_text(stub[:at] + "    int unused = 0;\n" + stub[at:], encoding="utf-8")
        try:
            for attempt in ("the try that compiles it", "the next, which has nothing to build"):
                with self.subTest(attempt=attempt):
                    tested = run(*command, cwd=self.dir)
                    self.assertRegex(tested.stdout,
                                     rf"{exercise}\.compiler \.+\*+Failed")
                    self.assertRegex(tested.stdout,
                                     rf"(?m)^{file_named(solution)}{AT} warning\b.*unused")
        finally:
            file.write_text(stub, encoding="utf-8")


if __name__ == "__main__":
    run_tests(__doc__, options)
