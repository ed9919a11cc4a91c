"""verdicts: a verdict that an exercise's hint or README quotes is one that the exercise's tests
print, on its stub or on one of its wrong solutions (.meta/wrong-*.cpp). A quoted verdict is a
phrase in double quotes that opens a list item ("returned 0": ...), and it may stand anywhere
in what one test printed, its line breaks aside. What the tests print comes from the
exercises-proof tree, built and run in a copy of the project (`ctest --output-junit`)."""

import re
import shlex
import xml.etree.ElementTree as ElementTree

from scratch import Copy, Failure, trees_named

PAGE = re.compile(r"exercises/([^/]+)/[^/]+\.md")
OPENING = re.compile(r'^"([^"]+)"', re.DOTALL)


def quoted(context):
    """{exercise: [(where, verdict)]}: the verdicts that its pages quote."""
    found = {}
    for page in context.pages:
        exercise = PAGE.fullmatch(page.name)
        if not exercise:
            continue
        first = set()  # each list item's first paragraph
        for number, node in enumerate(page.nodes):
            if node.kind == "item" and node.opening:
                following = next((n for n in page.nodes[number + 1:] if n.kind != "annotation"),
                                 None)
                if following is not None and following.kind == "paragraph":
                    first.add(id(following))
        for paragraph in page.paragraphs():
            opening = OPENING.match(paragraph.text) if id(paragraph) in first else None
            if opening:
                found.setdefault(exercise.group(1), []).append(
                    (paragraph.where(), " ".join(opening.group(1).split())))
    return found


def run(context):
    wanted = quoted(context)
    if not wanted:
        return "no exercise's page quotes a verdict"
    copy = Copy(context.source, context.scratch, "project", context.build,
                trees_named(context.pages))
    # Ninja, which builds the programs named side by side, where Makefiles' top level would build
    # them one after the other; the examples print no verdict.
    copy.env["CMAKE_GENERATOR"] = "Ninja"
    targets = copy.configure("exercises-proof")
    if targets is None:
        raise Failure("the exercises-proof preset does not configure")
    programs = sorted(name for name, kind in targets.items()
                      if kind == "EXECUTABLE" and not name.endswith(".example"))
    status, printed = copy.run("cmake --build --preset exercises-proof --target "
                               + " ".join(map(shlex.quote, programs)))
    if status != 0:
        raise Failure(f"the exercises-proof tree does not build:\n{printed[-3000:]}")
    report = copy.path / "build" / "proof.xml"
    skipped = "^proof[.](classroom|compile_errors|.*[.]example)"
    copy.run(f"ctest --preset exercises-proof -E '{skipped}' "
             f"--parallel {copy.env['CMAKE_BUILD_PARALLEL_LEVEL']} "
             f"--output-junit {shlex.quote(str(report))}")
    said = {}
    for test in ElementTree.parse(report).getroot().iter("testcase"):
        out = test.find("system-out")
        said[test.get("name")] = " ".join((out.text or "").split()) if out is not None else ""
    for exercise, verdicts in sorted(wanted.items()):
        theirs = {name: text for name, text in said.items()
                  if name.startswith(f"proof.{exercise}.")}
        if not theirs:
            context.problem(f"exercises/{exercise}", "the exercises' proof runs no test of this "
                                                     "exercise")
            continue
        for where, verdict in verdicts:
            if not any(verdict in text for text in theirs.values()):
                near = [name for name, text in theirs.items() if verdict.split(":")[0] in text]
                context.problem(where, f"\"{verdict}\" is printed by no test of {exercise} (its "
                                "stub and wrong solutions)"
                                + (f"; {', '.join(near)} print its start" if near else ""))
    return None

