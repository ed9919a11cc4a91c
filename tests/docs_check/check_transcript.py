"""transcript: each block marked <!-- transcript --> is tests/transcript.txt, line for line;
and what the prose says of the transcript (transcript.py: its lines and values in code spans,
the values it gives x and z, the offsets, lengths and std::endl lines it names) is the
program's, where it speaks of the output: right after a quote of it, or in a sentence that says
so in words. Prose that speaks of a change's run (an experiment's item, an answer to it) is the
experiments check's, against that run."""

import changes
from transcript import check


def run(context):
    unchanged = context.transcript
    shown = 0
    for page in context.pages:
        for block in page.blocks():
            if block.annotation("transcript") is not None:
                shown += 1
                same(context, block, unchanged)
        quiet = context.part()  # what a page gets wrong of its changes is said there
        elsewhere = changes.in_experiments(page, changes.read(quiet, page)) | changes.held(quiet)
        # A quiz's key speaks of the quiz's code, which the programs check runs.
        for _, _, _, items in changes.answers_lists(quiet, page) + changes.answers_lists(
                quiet, page, "key to"):
            elsewhere.update(id(p) for paragraphs in items.values() for p in paragraphs)
        after = after_quotes(page)
        for paragraph in page.paragraphs():
            if id(paragraph) not in elsewhere:
                check(context, paragraph, [unchanged], page.name, speaks=id(paragraph) in after)
    if not shown:
        context.problem("the docs", "no page shows the transcript (a text block with "
                                    "<!-- transcript -->)")


def after_quotes(page):
    """The paragraphs that stand right after a quote of the output, which speak of it."""
    return {id(block.after) for block in page.blocks("text") if block.after is not None and (
        block.annotation("transcript") is not None or block.annotation("output of") is not None)}


def same(context, block, unchanged):
    if block.lines == unchanged.lines:
        return
    for number, (line, wanted) in enumerate(zip(block.lines, unchanged.lines)):
        if line != wanted:
            context.problem(f"{block.page.name}:{block.line + 1 + number}",
                            f"the transcript's line {number + 1} is not tests/transcript.txt's:"
                            f"\n      page:       {line!r}\n      transcript: {wanted!r}")
            return
    context.problem(block.where(), f"the transcript has {len(block.lines)} lines, "
                                   f"tests/transcript.txt {len(unchanged.lines)}")
