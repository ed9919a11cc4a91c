"""selftest: the checks that build nothing, on a small project of this module's own: it passes
each of them as it stands, and each careless edit of the table fails the check that must catch
it, with the words that say why, so that a check that has stopped catching anything fails here.
The checks that build copies of the project take too long to try on a table of edits at each
run; they are not tried here."""

import shutil
import tempfile
from pathlib import Path

from context import Context

FIXTURE = {
    "a.cpp": "int first();\nint second();\nint third();\n",
    "tests/transcript.txt": "x = 2 once\nz = 16 then\n\n",
    "tests/transcript_endl.txt": "# the lines that end in std::endl\n2\n3\n",
    "exercises/1-one/one.cpp": "int one();\n",
    "exercises/2-two/two.cpp": "int two();\n",
    "CMakePresets.json": ('{"version": 3, "configurePresets": [{"name": "dev"}, {"name": "ci-dev"}]}'
                          '\n'),
    ".github/workflows/ci.yml": "jobs:\n  mac:\n    steps:\n      - run: brew install cmake\n",
    "README.md": """# Mini

See [setup](SETUP.md#on-windows), [the lesson][lesson] and `tests/transcript.txt`.

<!-- transcript -->
```text
x = 2 once
z = 16 then

```

`z` has become 16. The program flushes after characters 23 and 24, and its
output is 24 characters long. The program squares `z` 2 times, and then
`z` is 16 as its last line shows: `z = 16 then`.

An `int` here is exactly 32 bits (4 bytes), and `x` squared is 4. In
experiment 1, its last line shows `z` as 17. With CR LF line ends, the output
is 27 bytes.

The output's line 2 reads `z = 16 then`, and line 1 waits for a flush until
the end of line 2, when `x` is 2 still. Then the two exercises, and
exercise 2.

```sh
sudo apt-get install git
```

```sh
echo built && echo again
```

<!-- not checked: a picture -->
```text
x --> z   // squared
```

It builds with `cmake --preset dev`.

[lesson]: LESSON.md
""",
    "SETUP.md": """# Setup

## On Windows

```powershell
echo built
if ($LASTEXITCODE -eq 0) { echo again }
```

On macOS: `brew install cmake`.
""",
    "LESSON.md": """# Lesson

<!-- run after each change: echo run -->
<!-- undoes each change: echo undo -->

1. A change:

   <!-- change: does not build -->
   ```diff
   --- a/a.cpp
   +++ b/a.cpp
   @@ -2 +2 @@
   -int second();
   +int second(int);
   ```

   <details><summary>Answer</summary>

   Line 2 is the second declaration.
   <!-- line 2 of a.cpp: int second(); -->

   </details>
""",
}

# (what the edit is, the check, the file, what to replace, with what, words of the problem; or
# words of problems, in the order that they must come in)
EDITS = [
    ("a hunk header off by one", "hunks", "LESSON.md", "@@ -2 +2 @@", "@@ -3 +3 @@",
     "not at line 3 of a.cpp, but at line 2"),
    ("a hunk that counts its lines wrong", "hunks", "LESSON.md", "@@ -2 +2 @@",
     "@@ -2,2 +2 @@", "does each hunk's header count its lines"),
    ("a diff of a file that is not there", "hunks", "LESSON.md", "--- a/a.cpp\n   +++ b/a.cpp",
     "--- a/b.cpp\n   +++ b/b.cpp", "b.cpp, which is no tracked file"),
    ("a PowerShell line dropped", "powershell", "SETUP.md",
     "if ($LASTEXITCODE -eq 0) { echo again }\n", "", "no shell block's commands"),
    ("a PowerShell line with &&", "powershell", "SETUP.md",
     "echo built\nif ($LASTEXITCODE -eq 0) { echo again }", "echo built && echo again", "no &&"),
    ("a PowerShell line run whatever came before", "powershell", "SETUP.md",
     "if ($LASTEXITCODE -eq 0) { echo again }", "echo again", "even when the one before"),
    ("a link to a file that is not there", "links", "README.md", "(SETUP.md#", "(SETUPS.md#",
     "SETUPS.md, which is no tracked file"),
    ("a link to a heading that is not there", "links", "README.md", "#on-windows", "#on-window",
     "#on-window, which SETUP.md has not (its nearest: #on-windows)"),
    ("a heading that a link names, renamed", "links", "SETUP.md", "## On Windows", "## On Win",
     "#on-windows, which SETUP.md has not"),
    ("a reference link without its definition", "links", "README.md", "[lesson]: LESSON.md\n",
     "", "[lesson] has no definition"),
    ("a misspelt path", "paths", "README.md", "`tests/transcript.txt`", "`tests/transcrpt.txt`",
     "names no tracked file or folder (the nearest: tests/transcript.txt)"),
    ("a named line moved in the prose", "lines", "LESSON.md", "Line 2 is", "Line 3 is",
     "names line 3, where"),
    ("a named line that does not hold what it says", "lines", "LESSON.md",
     "<!-- line 2 of a.cpp: int second(); -->", "<!-- line 2 of a.cpp: int third(); -->",
     "does not hold 'int third();' (line 3 does)"),
    ("a transcript line changed", "transcript", "README.md", "z = 16 then\n\n```",
     "z = 4 then\n\n```", "line 2 is not tests/transcript.txt's"),
    ("a variable's value misquoted right after the transcript", "transcript", "README.md",
     "`z` has become 16", "`z` has become 8", "never as 8"),
    ("a value misquoted on a sentence's second line", "transcript", "README.md",
     "`z` is 16 as", "`z` is 8 as", "README.md:14: README.md: `z` is 8 reads as a value of z"),
    ("a line of the transcript misquoted in prose", "transcript", "README.md",
     "`z = 16 then`.", "`z = 15 then`.",
     "`z = 15 then` is no line that the program prints; of that shape it prints z = 16 then"),
    ("two problems, found in another order than their lines'", "transcript", "README.md",
     "`z` has become 16.", "`z` has become 8.\n`z = 15 then`.", ("README.md:12:", "README.md:13:")),
    ("a flush offset misquoted", "transcript", "README.md", "after characters 23 and 24",
     "after characters 11 and 24", "flushes after 23, 24"),
    ("an offset that ends no line", "transcript", "README.md", "after characters 23 and 24",
     "after characters 22 and 24", "character 22 ends no line"),
    ("a length misquoted", "transcript", "README.md", "24 characters long",
     "25 characters long", "25 characters"),
    ("a length in bytes misquoted, away from the transcript", "transcript", "README.md",
     "is 27 bytes", "is 26 bytes", "README.md:18: README.md: 26 bytes: the transcript is 24 or 27"),
    ("a value in words of the output, away from the transcript", "transcript", "README.md",
     "and `x` squared is 4.", "and the program prints `x` as 4.", "`x` as 4 reads as a value"),
    ("a line of the output that reads otherwise", "transcript", "README.md",
     "line 2 reads `z = 16 then`", "line 1 reads `z = 16 then`",
     "line 1 reads `z = 16 then`, but the program's line 1 reads 'x = 2 once'"),
    ("a flush at the end of a line that ends in no std::endl", "transcript", "README.md",
     "until\nthe end of line 2", "until\nthe end of line 1",
     "until the end of line 1: the run flushes at the ends of lines 2, 3"),
    ("a value given to a name that the program does not print", "transcript", "README.md",
     "when `x` is 2 still", "when `w` is 2 still",
     "`w` is 2 reads as a value of w, which the program does not print (it prints x, z)"),
    ("a name that the code does not have", "identifiers", "README.md", "when `x` is",
     "when `y` is", "`y` names y, which neither the project's code nor the page's blocks"),
    ("a function that the code does not have, in an expression", "identifiers", "README.md",
     "and `x` squared is 4", "and `squared(x)` is 4", "`squared(x)` names squared"),
    ("a picture that names what the code does not have", "identifiers", "README.md",
     "x --> z", "x --> w", "README.md:34: the picture names w"),
    ("a count of exercises that there are not", "counts", "README.md", "the two exercises",
     "the three exercises", "three exercises: exercises/ holds 2: 1-one, 2-two"),
    ("an exercise named that there is not", "counts", "README.md", "exercise 2.",
     "exercise 3.", "exercise 3: there are 2"),
    ("a named line's annotation away from its paragraph", "annotations", "LESSON.md",
     "declaration.\n   <!-- line", "declaration.\n\n   ```sh\n   echo\n   ```\n   <!-- line",
     "follows no paragraph"),
    ("an annotation misspelt", "annotations", "LESSON.md", "<!-- change: does not build -->",
     "<!-- chnage: does not build -->", "no annotation of that name"),
    ("a text block that says nothing of itself", "annotations", "README.md",
     "<!-- transcript -->\n", "", "a text block that says nothing"),
    ("a block that HTML swallows", "annotations", "LESSON.md",
     "   <!-- change: does not build -->", "   </details>\n   <!-- change: does not build -->",
     "a fenced block that HTML swallows"),
    ("prose that HTML swallows", "annotations", "LESSON.md", "</summary>\n\n", "</summary>\n",
     "prose that HTML swallows"),
    ("a block of an unknown kind", "annotations", "README.md", "```sh\nsudo",
     "```shell-session\nsudo", "a block of the kind \"shell-session\""),
    ("a brew package that the workflow never installs", "packages", "SETUP.md",
     "`brew install cmake`", "`brew install cmake ninja`", "ninja, which this brew line"),
    ("an apt package that does not exist", "packages", "README.md", "apt-get install git",
     "apt-get install gti", "knows no package named gti"),
    ("a learner's preset listed after another", "presets", "CMakePresets.json",
     '[{"name": "dev"}, {"name": "ci-dev"}]', '[{"name": "ci-dev"}, {"name": "dev"}]',
     "the configure preset dev, which README.md names, is listed after ci-dev"),
]


def make(folder, edit=None):
    if folder.exists():
        shutil.rmtree(folder)
    for name, text in FIXTURE.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if edit is not None and edit[2] == name:
            if text.count(edit[3]) != 1:
                raise SystemExit(f"selftest: the edit \"{edit[0]}\" finds its text "
                                 f"{text.count(edit[3])} times in the fixture's {name}")
            text = text.replace(edit[3], edit[4])
        path.write_text(text, encoding="utf-8")


def checked(folder, check):
    import importlib

    context = Context(folder)
    skipped = importlib.import_module(f"check_{check}").run(context)
    return context.in_order(), skipped


def run(context):
    checks = sorted({edit[1] for edit in EDITS})
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch) / "mini"
        make(folder)
        for check in checks:
            problems, _ = checked(folder, check)
            for problem in problems:
                context.problem("selftest", f"the fixture as it stands fails {check}: {problem}")
        for edit in EDITS:
            what, check, _, _, _, words = edit
            make(folder, edit)
            problems, skipped = checked(folder, check)
            if skipped:
                continue  # packages, where there is no apt-cache
            wanted = [words] if isinstance(words, str) else list(words)
            said = [next((n for n, p in enumerate(problems) if w in p), None) for w in wanted]
            if None in said:
                missing = wanted[said.index(None)]
                context.problem("selftest", f"{what}: {check} does not say \"{missing}\""
                                + (f"; it says: {problems[0]}" if problems else
                                   "; it passes"))
            elif said != sorted(said):
                context.problem("selftest", f"{what}: {check} does not say "
                                + ", then ".join(f'"{w}"' for w in wanted)
                                + f", in that order: {'; '.join(problems)}")
