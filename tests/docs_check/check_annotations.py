"""annotations: the pages are in the shape the other checks read: each fenced block of a known
kind (sh, bash, shell, powershell, text, diff, cpp), each annotation one that the README lists
and right before the kind of block it is about (or after a paragraph, or before a list), each
text block and each diff with the annotation that says what is checked of it, and no fenced
block swallowed by HTML."""

import re

from pages import KINDS, SHELL

# The annotations, and what each stands before.
BEFORE = {
    "output of": {"text"}, "transcript": {"text"}, "gdb session of": {"text"},
    "commands as in": {"text"}, "not checked": {"text"}, "compiled as": {"cpp"},
    "change": {"diff"},
    "tests": SHELL, "not run": SHELL, "run by": SHELL, "after": SHELL | {"text"},
    "undoes": SHELL,
}
# Those that stand alone: a command, given in the annotation itself or in the shell block after
# it; a list that follows, a change's answer on another page, or a word for whoever edits the
# page, which nothing checks.
COMMAND = {"run after each change", "undoes each change"}
ALONE = {"answers to", "answer in", "key to", "note"}
# Those that stand right after the paragraph they are about.
PARAGRAPH = re.compile(r"line \d+ of \S+|not a verdict|shown by .+|not in the code")
# What a text block must say of itself.
TEXT = ("output of", "transcript", "gdb session of", "not checked")


def run(context):
    for page in context.pages:
        context.problems += page.problems
        placed = {}
        for block in page.blocks():
            for annotation in block.annotations:
                placed.setdefault(id(annotation), []).append(block)
            if block.info not in KINDS:
                context.problem(block.where(), f"a block of the kind \"{block.info}\": mark it "
                                               f"one of {', '.join(sorted(KINDS))}")
            elif block.info == "text" and not any(block.annotation(key) is not None
                                                  for key in TEXT):
                context.problem(block.where(), "a text block that says nothing of what it "
                                "shows: give it <!-- output of: COMMAND -->, <!-- transcript -->,"
                                " <!-- gdb session of: PROGRAM --> or <!-- not checked: WHY -->")
        after_paragraph = {id(a) for p in page.paragraphs() for a in p.annotations}
        for annotation in page.annotations():
            key = annotation.key
            blocks = placed.get(id(annotation), [])
            if key in ALONE:
                continue  # nothing to hold its place to
            if key in COMMAND:
                if not annotation.value and not any(b.info in SHELL for b in blocks):
                    context.problem(annotation.where(), f"<!-- {key} --> stands before no "
                                    f"shell block: give the command, <!-- {key}: COMMAND -->")
            elif PARAGRAPH.fullmatch(key):
                if id(annotation) not in after_paragraph:
                    context.problem(annotation.where(), f"<!-- {annotation.text} --> follows no "
                                                        "paragraph: put it right after the one it "
                                                        "is about")
            elif key in BEFORE:
                if not any(b.info in BEFORE[key] for b in blocks):
                    context.problem(annotation.where(), f"<!-- {key} --> stands right before no "
                                    f"block of the kind {' or '.join(sorted(BEFORE[key]))}")
                if key == "run by" and not re.fullmatch(r"\.ci/gate \S+", annotation.value):
                    context.problem(annotation.where(), "<!-- run by: .ci/gate NAME -->: name "
                                                        "the gate")
            else:
                context.problem(annotation.where(), f"<!-- {annotation.text} -->: no annotation "
                                "of that name (tests/docs_check/README.md lists them)")
