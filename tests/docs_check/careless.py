"""Careless edits of the pages, one of each class that the checks which build copies of the
project catch, made together in one copy of it: each of those checks runs once on that copy and
must fail, saying of each of its edits the words that say why. The selftest does as much for the
checks that build nothing, on a small project of its own; these need the project itself and
minutes of builds, so a gate runs them (`python3 tests/docs_check --careless-edits`), not each
run of the docs check. An edit whose text a page no longer has fails here too: give it the
page's new words."""

import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from scratch import Copy

# (what the edit is, the check that must catch it, the page, its text, what replaces it, words
# of the problem)
EDITS = [
    ("an answer that gives a value the change no longer shows", "experiments",
     "ANSWERS.md", "copy and `z` keeps its 4.", "copy and `z` keeps its 16.",
     "`z` keeps its 16 reads as a value of z, but the changed program shows z as 4"),
    ("a change whose answer is under no heading", "experiments", "LESSON.md",
     "<!-- answer in: ANSWERS.md#experiment-2 -->", "<!-- answer in: ANSWERS.md#experiment-two -->",
     "<!-- answer in: ANSWERS.md#experiment-two -->: no page has that heading"),
    ("a teacher's answer that quotes the unchanged program", "experiments", "TEACHING.md",
     "1. The last line reads `z = 4 after squareByRef`",
     "1. The last line reads `z = 16 after squareByRef`",
     "the answer quotes `z = 16 after squareByRef`, which the unchanged program prints, but not "
     "this change"),
    ("a named line that is another", "lines", "ANSWERS.md", "for `main`'s call, line 30.",
     "for `main`'s call, line 31.", "the paragraph names line 31, where"),
    ("a label in inline code that no test has", "names", "CONTRIBUTING.md",
     "`ctest --preset dev -N -L lesson`", "`ctest --preset dev -N -L lessons`",
     "-L lessons matches no label"),
    ("a count of an exercise's tests that CTest does not list", "names", "exercises/README.md",
     "The command runs four tests of CTest", "The command runs five tests of CTest",
     "five tests of `1-double-in-place`: CTest lists 4"),
    ("an uninstall line that removes nothing", "commands", "SETUP.md",
     "rm ~/.local/bin/square_demo", "rm -f ~/.local/bin/square_dem",
     "leaves behind what cmake --install build/release --prefix ~/.local put: "
     ".local/bin/square_demo"),
    ("a verdict that no test prints, in the middle of a hint", "verdicts",
     "exercises/4-total-of/HINTS.md", "   but the body does. `const auto values",
     '   but the body does, "made 1 copy of all the readings". `const auto values',
     '"made 1 copy of all the readings" is printed by no test of 4-total-of'),
    ("a teacher's answer that names another line of the run", "experiments", "TEACHING.md",
     "2. Line 3 reads `x = 4 after squareByVal`", "2. Line 2 reads `x = 4 after squareByVal`",
     "Line 2 reads `x = 4 after squareByVal`, but the changed program's line 2 reads"),
    ("a quiz's key with its values swapped", "programs", "TEACHING.md",
     "`a` holds 3, `b` holds 2", "`a` holds 2, `b` holds 3",
     "`a` holds 2 reads as a value of a, but question 1's code shows a as 3"),
    ("a quiz's key that gives another output", "programs", "TEACHING.md", "It prints 3.",
     "It prints 9.", "the key to question 3: it says that the code prints 9, but it prints 3"),
    ("a quiz's code changed under its key", "programs", "teaching/exit-quiz.md",
     "int squareOf(const int &n)", "int squareOf(int &n)",
     "it says that `squareOf(4)` builds, but the compiler refuses it"),
    ("the stack's direction reversed", "programs", "LESSON.md",
     "toward lower addresses, so `&number`, in the called function's frame, is\nbelow `&x`.",
     "toward higher addresses, so `&number`, in the called function's frame, is\nabove `&x`.",
     "the paragraph says \"higher\" of `&number` and `&x`, but tests/debugger_session.gdb's "
     "session prints"),
    ("a frame that the session does not show", "programs", "LESSON.md",
     "`up` moves to the caller's, `#1`,", "`up` moves to the caller's, `#2`,",
     "the paragraph names `#0`, `#2`, but tests/debugger_session.gdb's session shows frame "
     "#1 in main"),
    ("a mangled name that the object file does not hold", "programs", "ANSWERS.md",
     "`_Z11squareByRefRi`", "`_Z11squareByRefi`",
     "`_Z11squareByRefi` is no name that nm lists in src/square_demo.cpp's object file"),
    ("a type's range that the compiler contradicts", "programs",
     "exercises/4-total-of/HINTS.md", "holds up to 2147483647", "holds up to 4294967295",
     "the paragraph does not give 2147483647, which the compiler shows"),
    ("a count that the exercise's data contradicts", "programs",
     "exercises/4-total-of/README.md", "is 86400 of them", "is 8640 of them",
     "the paragraph does not give 86400, which exercises/4-total-of shows"),
    ("a worksheet's question on a line that its experiment leaves", "programs",
     "teaching/worksheet.md", "What will the last line of the program say?",
     "What will the second line of the program say?",
     "experiment 1: the change leaves the output's line 2 as it is"),
    ("a flush at the end of a line where the changed program has none", "programs",
     "TEACHING.md", "until the end of line 4", "until the end of line 3",
     "of experiment 3: until the end of line 3: the run flushes at the ends of lines 4, 5, 6"),
    ("a verdict of the shared README that no exercise prints", "verdicts", "exercises/README.md",
     '"stands for more than one function"', '"stands for many functions"',
     '"stands for many functions" is printed by no test of any exercise'),
]


def run(source, scratch, build):
    """0 where each check fails with the words of each of its edits; 1, and why, where not."""
    scratch.mkdir(parents=True, exist_ok=True)
    copy = Copy(source, scratch, "edited", build)
    for what, _, page, text, replaced, _ in EDITS:
        path = copy.path / page
        found = path.read_text(encoding="utf-8").count(text)
        if found != 1:
            print(f"{what}: {page} has {text!r} {found} times, not once: give the edit the "
                  "page's new words (tests/docs_check/careless.py)")
            return 1
        path.write_text(path.read_text(encoding="utf-8").replace(text, replaced),
                        encoding="utf-8")
    checks = sorted({edit[1] for edit in EDITS})

    def check(name):
        # Side by side, each with the caller's jobs, as `ctest --preset docs` runs them.
        return subprocess.run([sys.executable, str(Path(__file__).parent), name, "--source",
                               str(copy.path), "--scratch", str(scratch / name), "--build",
                               str(build)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, check=False)

    with ThreadPoolExecutor(max_workers=len(checks)) as pool:
        done = dict(zip(checks, pool.map(check, checks)))
    failed = 0
    for what, name, page, _, _, words in EDITS:
        said = done[name].stdout
        line = next((line for line in said.splitlines() if words in line), None)
        if done[name].returncode == 1 and line is not None:
            print(f"caught: {what} ({page}), by {name}:\n  {line.strip()}")
            continue
        failed += 1
        print(f"NOT CAUGHT: {what} ({page}): {name} ended with status "
              f"{done[name].returncode}, and did not say \"{words}\":\n{said[-3000:]}")
    print(f"{len(EDITS) - failed} of {len(EDITS)} careless edits caught")
    return 1 if failed else 0
