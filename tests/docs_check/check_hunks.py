"""hunks: each hunk of each diff stands at exactly its header's lines, in the file as it is and
in the file as the diff leaves it, and its header counts its lines. git apply finds a hunk a
few lines away too, and so would send the learner to the wrong line. The diffs are read by
unidiff (python3-unidiff)."""

import unidiff


def run(context):
    for page in context.pages:
        for block in page.blocks("diff"):
            hunks(context, block)


def hunks(context, block):
    try:
        patch = unidiff.PatchSet(block.text)
    except unidiff.UnidiffParseError as error:
        context.problem(block.where(), f"this diff does not read as one ({error}): does each "
                                       "hunk's header count its lines?")
        return
    # The line of each hunk's header in the block, in order.
    headers = iter([n for n, line in enumerate(block.lines) if line.startswith("@@ ")])
    for changed in patch:
        name = changed.path
        if name not in context.repository.files:
            context.problem(block.where(), f"the diff changes {name}, which is no tracked file")
            for _ in changed:
                next(headers)
            continue
        old = (context.source / name).read_text(encoding="utf-8").splitlines()
        offset = 0
        for hunk in changed:
            where = f"{block.page.name}:{block.line + 1 + next(headers)}"
            removed = [line.value.rstrip("\n") for line in hunk.source_lines()]
            start, count = hunk.source_start, hunk.source_length
            at = start - 1 if count else start  # where the old lines begin, from 0
            if old[at:at + count] != removed:
                found = [n + 1 for n in range(len(old) - count + 1) if old[n:n + count] == removed]
                context.problem(where, f"the hunk's old lines are not at line {start} of {name}"
                                + (f", but at line {', '.join(map(str, found))}: give that "
                                   "number" if found else f": {name} has no such lines"))
            else:
                wanted = at + offset + (1 if hunk.target_length else 0)
                if hunk.target_start != wanted:
                    context.problem(where, f"the hunk's new lines start at line {wanted} of the "
                                           f"changed {name}, not at line {hunk.target_start}")
            offset += hunk.target_length - hunk.source_length

