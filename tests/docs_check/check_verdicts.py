"""verdicts: each phrase in double quotes in the exercises' pages is a verdict that their tests
print, on a stub or on one of the wrong solutions (.meta/wrong-*.cpp), line breaks aside: one
of that exercise's tests for its README and hints, one of any exercise's for the shared
exercises/README.md. A quote that is no verdict ("in" values) is named as such right after its
paragraph, <!-- not a verdict: "in" -->. What the tests print comes from the exercises-proof
tree, built and run in a copy of the project (`ctest --output-junit`)."""

import re
import shlex
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from scratch import Copy, Failure, trees_named

PAGE = re.compile(r"exercises/([^/]+)/[^/]+\.md")
SHARED = "exercises/README.md"  # the pages of every exercise
QUOTE = re.compile(r'"([^"]+)"')


def quoted(context):
    """{exercise, or None for the shared README: [(where, verdict)]}: the verdicts that the
    pages quote."""
    found = {}
    for page in context.pages:
        exercise = PAGE.fullmatch(page.name)
        if not exercise and page.name != SHARED:
            continue
        for paragraph in page.paragraphs():
            others = {" ".join(q.split()) for a in paragraph.annotations
                      if a.key == "not a verdict" for q in QUOTE.findall(a.value)}
            quotes = [(paragraph.line + paragraph.plain.count("\n", 0, q.start()),
                       " ".join(q.group(1).split())) for q in QUOTE.finditer(paragraph.plain)]
            for other in sorted(others - {q for _, q in quotes}):
                context.problem(paragraph.where(), f"<!-- not a verdict: \"{other}\" --> names "
                                                   "a quote that this paragraph does not have")
            for line, verdict in quotes:
                if verdict not in others:
                    found.setdefault(exercise.group(1) if exercise else None, []).append(
                        (page.where(line), verdict))
    return found


def prints(text, verdict):
    """Whether text holds the verdict, as words: "returned 0" is not in "returned 02"."""
    return re.search(rf"(?<!\w){re.escape(verdict)}(?!\w)", text) is not None


def run(context):
    wanted = quoted(context)
    if not wanted:
        return "no exercise's page quotes a verdict"
    # Ninja, which builds the programs named side by side, where Makefiles' top level would build
    # them one after the other; the examples print no verdict.
    copy = Copy(context.source, context.scratch, "project", context.build,
                trees_named(context.pages), generator="Ninja")
    targets = copy.configure("exercises-proof")
    if targets is None:
        raise Failure("the exercises-proof preset does not configure")
    # A wrong solution that must not compile (its file says so) is left to its own tests.
    unbuilt = {f"{path.parent.parent.name}.{path.stem}"
               for path in Path(context.source, "exercises").glob("*/.meta/wrong-*.cpp")
               if "// The build test fails." in path.read_text(encoding="utf-8")}
    programs = sorted(name for name, kind in targets.items()
                      if kind == "EXECUTABLE" and not name.endswith(".example")
                      and name not in unbuilt)
    status, printed = copy.run("cmake --build --preset exercises-proof --target "
                               + " ".join(map(shlex.quote, programs)))
    if status != 0:
        raise Failure(f"the exercises-proof tree does not build:\n{printed[-3000:]}")
    # CTest keeps 1 KB of a passing test's output, and the proof's tests pass where a wrong
    # solution gets its verdict: all of it, so that a verdict late in a long one counts.
    (copy.path / "build" / "exercises-proof" / "CTestCustom.cmake").write_text(
        "set(CTEST_CUSTOM_MAXIMUM_PASSED_TEST_OUTPUT_SIZE 1000000)\n", encoding="utf-8")
    report = copy.path / "build" / "proof.xml"
    skipped = "^proof[.](classroom|compile_errors|.*[.]example)"
    # As many tests at once as the copy's CTEST_PARALLEL_LEVEL says.
    copy.run(f"ctest --preset exercises-proof -E '{skipped}' "
             f"--output-junit {shlex.quote(str(report))}")
    said = {}
    for test in ElementTree.parse(report).getroot().iter("testcase"):
        out = test.find("system-out")
        said[test.get("name")] = " ".join((out.text or "").split()) if out is not None else ""
    for exercise, verdicts in sorted(wanted.items(), key=lambda item: item[0] or ""):
        prefix = f"proof.{exercise}." if exercise else "proof."
        whose = f"of {exercise}" if exercise else "of any exercise"
        theirs = {name: text for name, text in said.items() if name.startswith(prefix)}
        if not theirs:
            context.problem(f"exercises/{exercise}", "the exercises' proof runs no test of this "
                                                     "exercise")
            continue
        for where, verdict in verdicts:
            if not any(prints(text, verdict) for text in theirs.values()):
                near = [name for name, text in theirs.items()
                        if prints(text, verdict.split(":")[0])]
                context.problem(where, f"\"{verdict}\" is printed by no test {whose} (stubs and "
                                "wrong solutions)"
                                + (f"; {', '.join(near[:3])} print its start" if near else "")
                                + "; add a wrong solution that prints it, or reword the "
                                  "quote; a quote that is no verdict is named after its "
                                  f"paragraph: <!-- not a verdict: \"{verdict}\" -->")
    return None

