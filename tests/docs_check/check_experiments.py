"""experiments: each change that a page makes, applied to a copy of the project, run, and held
to what the page claims of it: its outcome, its quotes, its first error or its last screen,
the gdb sessions on it, its folded answer and the teacher's, and what its prose says of its
transcript. The gdb sessions on the unchanged program too. Under another generator (the
generators checks), only what a generator can change: the first error and the last screen.
"""

import difflib
import re
import shlex

from concurrent.futures import ThreadPoolExecutor

import changes as changes_of
import quotes
import transcript
from pages import runs_of
from scratch import Copy, side_by_side, trees_named

ADDRESS = re.compile(r"0x[0-9a-f]+")
# The changes are shared out among copies that run side by side (as many as the check's jobs
# allow), each with a dev build of its own, which is made once and serves each change of its
# share.
COPIES = 2
TYPED = re.compile(r"\(gdb\) ")
# The lesson's tests compile the program's source again, its main renamed squareDemoMain.
TESTS_COPY = re.compile(r"squareDemoMain|tests/lesson\.cpp")


class Outcome:
    """What a change did: the run's status and output, whether it built, the program's
    transcript, and the output of each command quoted after it."""

    def __init__(self):
        self.status, self.raw, self.printed = 0, "", ""
        self.builds, self.transcript = False, None
        self.quoted = {}


def run(context, generator="Unix Makefiles"):
    full = generator == "Unix Makefiles"
    found = {page.name: changes_of.read(context, page) for page in context.pages}
    every = [change for page in context.pages for change in found[page.name]]
    if not full:  # only what the run command printed can differ between generators
        every = [change for change in every if any(
            node.kind == "block" and change.runs(node.annotation("output of"))
            for node in change.nodes)]
    if not every:
        context.problem("the docs", "no page makes a change (a diff with <!-- change: ... -->)")
        return
    trees = trees_named(context.pages)
    name = "project-" + generator.replace(" ", "-").lower()

    def one_share(number):
        """A share of the changes, in a copy of its own."""
        mine = context.part()
        copy = Copy(context.source, context.scratch, f"{name}-{number}", context.build, trees,
                    generator, each)
        copy.build_dev()
        share = shares[number]
        baselines = baselines_of(mine, copy, share)
        outcomes = {change: one_change(mine, copy, change, baselines, full, generator)
                    for change in share}
        if full and number == 0:
            for page in context.pages:
                sessions_outside(mine, copy, page, found[page.name])
        return mine.problems, outcomes, baselines

    copies, each = side_by_side(COPIES)
    shares = share_out(every, copies)
    with ThreadPoolExecutor(max_workers=copies) as pool:
        done = list(pool.map(one_share, range(copies)))
    outcomes, baselines = {}, {}
    for problems, their_outcomes, their_baselines in done:
        context.problems += problems
        outcomes.update(their_outcomes)
        baselines.update(their_baselines)
    if not full:
        return
    unchanged = context.transcript
    for page in context.pages:
        page_changes = found[page.name]
        for paragraphs, together in changes_of.experiment_paragraphs(page, page_changes):
            built = [outcomes[c].transcript for c in together if outcomes[c].transcript is not None]
            for paragraph in paragraphs:
                transcript.check(context, paragraph, built or [unchanged], together[0].what,
                                 program_of(built), speaks=True)
        for change in page_changes:
            answer(context, change.what, change.answer, [outcomes[change]], baselines)
    teachers_answers(context, found, outcomes, baselines)


def program_of(built):
    """The program whose transcripts the prose of an experiment is held to, as a message names
    it: the changed one, or, where the change does not build, the unchanged one."""
    return "the changed program" if built else "the unchanged program (the change does not build)"


def commands_of(change):
    """The commands whose output a change is held to: its run, and those its quotes name."""
    return [change.command] + [node.annotation("output of") for node in change.nodes
                               if node.kind == "block" and node.annotation("output of")]


def share_out(every, copies):
    """The changes, in order, shared out so that the copies take about as long: a change counts
    one, and each command that a share must first run on the unchanged copy, as a baseline,
    three more (a build of another preset's tree, say); the first share also runs the sessions
    on the unchanged program."""
    shares, loads, commands = [[] for _ in range(copies)], [2] + [0] * (copies - 1), [
        set() for _ in range(copies)]
    for change in every:
        costs = [1 + 3 * len(set(commands_of(change)) - commands[n]) for n in range(copies)]
        number = min(range(copies), key=lambda n: (loads[n] + costs[n], n))
        shares[number].append(change)
        loads[number] += costs[number]
        commands[number].update(commands_of(change))
    return shares


def baselines_of(context, copy, share):
    """What the unchanged copy prints for each command that a change of the share runs or
    quotes."""
    baselines = {}
    for change in share:
        for command in commands_of(change):
            if command in baselines:
                continue
            status, printed = copy.run(command)
            if status != 0:
                context.problem(change.page.name, f"on the unchanged copy, {command} ends "
                                f"with status {status}:\n{printed[-1500:]}")
            baselines[command] = printed
    return baselines


def one_change(context, copy, change, baselines, full, generator):
    what = change.what if full else f"{change.what}, under {generator}"
    outcome = Outcome()
    patch = copy.home / "change.diff"
    patch.write_text(change.block.text, encoding="utf-8")
    applied = copy.git("apply", "--unidiff-zero", str(patch))  # hunks without context
    if applied.returncode != 0:
        if full:
            context.problem(change.where(), f"{what}: its diff no longer applies:\n"
                                            f"{applied.stdout.rstrip()}")
        return outcome
    run_command = change.command
    # One job at a time where the command leaves it to the environment: the output of parallel
    # jobs comes in no fixed order, and a quote may interleave with another job's.
    jobs = copy.env["CMAKE_BUILD_PARALLEL_LEVEL"]
    copy.env["CMAKE_BUILD_PARALLEL_LEVEL"] = "1"
    try:
        outcome.status, outcome.raw = copy.run_all(change.run, raw=True)
        outcome.printed = copy.shown(outcome.raw)
        outcome.builds = copy.run("cmake --build --preset dev")[0] == 0
        if outcome.builds:
            outcome.transcript = context.transcript.changed(
                copy.run("build/dev/square_demo", raw=True)[1])
        else:
            once(context, change, what, copy, generator)
        if full and outcome.builds != change.builds:
            context.problem(change.where(), f"{what}: the page says that it "
                            f"{'builds' if change.builds else 'does not build'}, but it "
                            f"{'builds' if outcome.builds else 'does not build'}")
        elif full and change.tests and (outcome.status != 0) != (change.tests == "fail"):
            context.problem(change.where(), f"{what}: the page says that the tests "
                            f"{change.tests}, but {run_command} ends with status "
                            f"{outcome.status}")
        first = True
        for node in change.nodes:
            if node.kind != "block" or node.info != "text":
                continue
            command = node.annotation("output of")
            if command is None:
                if full and node.annotation("gdb session of") is not None:
                    session(context, copy, node, what)
                elif full and node.annotation("not checked") is None:
                    context.problem(node.where(), f"{what}: a text block after the change "
                                    "without <!-- output of: COMMAND -->")
                continue
            if change.runs(command):
                printed, raw = outcome.printed, outcome.raw
            else:
                raw = copy.run(command, raw=True)[1]
                printed = copy.shown(raw)
            outcome.quoted[command] = printed
            stands = True  # where the quote is not printed at all, that is all there is to say
            if full:
                stands = quotes.find(context, node, printed, baselines.get(command, ""), what)
            if change.runs(command):
                if stands and outcome.builds:
                    quotes.last_screen(context, what, node, raw, copy.shown,
                                       baselines.get(run_command, ""), generator)
                elif stands and first:
                    quotes.first_error(context, what, node, printed)
                first = False
        if full and not any(n.kind == "block" and (n.annotation("output of") or
                                                   n.annotation("gdb session of"))
                            for n in change.nodes):
            context.problem(change.where(), f"{what}: it quotes nothing of what is printed "
                                            "(a text block with <!-- output of: COMMAND --> or "
                                            "<!-- gdb session of: PROGRAM -->)")
    finally:
        copy.env["CMAKE_BUILD_PARALLEL_LEVEL"] = jobs
        copy.run_all(change.undo)
        left = copy.git("status", "--porcelain").stdout
        if left:
            if full:
                context.problem(change.where(), f"{what}: the undo command "
                                f"({'; '.join(change.undo)}) leaves changes behind:\n{left}")
            copy.git("checkout", "--", ".")
    return outcome


def once(context, change, what, copy, generator):
    """A change that does not build: each error comes once, from the program's own build,
    even where the build goes on after the first failure: the lesson's tests, which compile the
    program's source again with its main renamed, build only after the program."""
    keep_going = "-k" if generator == "Unix Makefiles" else "-k 0"
    printed = copy.run(f"cmake --build --preset dev -- {keep_going}")[1]
    again = [line for line in printed.splitlines() if TESTS_COPY.search(line)]
    if again:
        context.problem(change.where(), f"{what}: the lesson's tests' copy of the program "
                        f"builds too, and repeats its error under another name:\n      {again[0]}")


def answer(context, what, paragraphs, outcomes, baselines):
    """An answer (folded, or the teacher's) to changes whose runs made outcomes: each of its
    code spans that is a piece of what some run printed, the unchanged one too, is a piece of
    what the changes' runs printed, so that an answer cannot quote what the change no longer
    prints."""
    printed = [o.printed for o in outcomes] + [q for o in outcomes for q in o.quoted.values()]
    printed += [o.transcript.text for o in outcomes if o.transcript is not None]
    changed = [line for text in printed for line in text.splitlines()]
    unchanged = [line for text in baselines.values() for line in text.splitlines()]
    unchanged += context.transcript.lines
    for paragraph in paragraphs:
        for line, span in paragraph.spans:
            # A piece of a line, not a name (`z`, `numberRef`), which prose names anyway.
            if len(span) < 4 or not re.search(r"\W", span):
                continue
            if any(span in x for x in changed) or not any(span in x for x in unchanged):
                continue
            context.problem(f"{paragraph.page.name}:{line}", f"{what}: the answer quotes "
                            f"`{span}`, which the unchanged program prints, but not this change")


def teachers_answers(context, found, outcomes, baselines):
    """Each `<!-- answers to: PAGE#ANCHOR -->` list: item N answers experiment N of that
    section, and is held to what its changes printed."""
    unchanged = context.transcript
    for page in context.pages:
        for annotation, target, anchor, items in changes_of.answers_lists(context, page):
            target_page = context.page(target)
            section = target_page.section(anchor) if target_page else None
            if section is None:
                context.problem(annotation.where(), f"<!-- answers to: {annotation.value} -->: "
                                "no page has that heading")
                continue
            inside = {id(node) for node in section}
            for number, paragraphs in sorted(items.items()):
                theirs = [c for c in found[target] if c.number == number
                          and id(c.block) in inside]
                if not theirs:
                    context.problem(paragraphs[0].where(), f"an answer to experiment {number} "
                                    f"of {annotation.value}, which has no such experiment")
                    continue
                what = f"{page.name}, answer {number} (to {theirs[0].what})"
                made = [outcomes[c] for c in theirs if c in outcomes]
                built = [o.transcript for o in made if o.transcript is not None]
                for paragraph in paragraphs:
                    transcript.check(context, paragraph, built or [unchanged], what,
                                     program_of(built), speaks=True)
                answer(context, what, paragraphs, made, baselines)


def sessions_outside(context, copy, page, page_changes):
    """The gdb sessions of the page that no change holds: on the unchanged program."""
    held = {id(node) for change in page_changes for node in change.nodes}
    for node in page.blocks("text"):
        if id(node) not in held and node.annotation("gdb session of") is not None:
            session(context, copy, node, f"{page.name}, the gdb session")


def session(context, copy, block, what):
    """A gdb session: `<!-- gdb session of: PROGRAM -->`. Its commands, the lines after
    "(gdb) ", are given to gdb on a terminal; its runs of lines between lines "..." stand in
    gdb's output in order, line after line, the same address of the page always matching the
    same address of gdb's. With `<!-- commands as in: SCRIPT -->`, its commands are those of
    that gdb command file that a learner types."""
    program = block.annotation("gdb session of")
    typed = [line[len("(gdb) "):].strip() for line in block.lines if TYPED.match(line)]
    script = block.annotation("commands as in")
    if script is not None:
        wanted = session_of(context.source / script)
        if typed != wanted:
            context.problem(block.where(), f"{what}: the page types {'; '.join(typed)}, but "
                            f"{script} runs {'; '.join(wanted)}: the test checks another "
                            "session than the page's")
    # The program as the page has it now: built from the copy as it stands.
    copy.run("cmake --build --preset dev")
    batch = " ".join(["-batch", "-nx"] + [f"-ex {shlex.quote(c)}" for c in typed])
    status, shown = copy.run(f"gdb {batch} {program}", terminal=True, timeout=300)
    if status != 0:
        context.problem(block.where(), f"{what}: gdb ended with status {status}:\n"
                                       f"{shown[-2000:]}")
    match_session(context, block, shown, what)


def match_session(context, block, printed, what):
    """The session's runs of lines between lines "..." (what was typed is not printed in batch
    mode) stand in gdb's output line after line, in order; each address matched to one of
    gdb's, the same address of the page always to the same gdb address and different ones to
    different ones."""
    lines = [line.rstrip() for line in printed.splitlines()]
    runs = [[(f"{block.page.name}:{number}", wanted) for number, wanted in run]
            for run in runs_of(block, TYPED)]

    def pattern(wanted):
        return re.compile("".join("(0x[0-9a-f]+)" if ADDRESS.fullmatch(part) else re.escape(part)
                                  for part in re.split(r"(0x[0-9a-f]+)", wanted)))

    position, mapping = 0, {}
    for run in runs:
        best, found, matched = quotes.locate([pattern(wanted) for _, wanted in run], lines,
                                             position)
        if not found:
            where, wanted = run[matched]
            closest = difflib.get_close_matches(wanted, lines[best + matched:], n=1, cutoff=0.5)
            context.problem(where, f"{what}: these lines are not in what gdb printed, one after "
                                   "the other, in this order (mark lines left out with "
                                   f"\"...\"):\n      {wanted}\n"
                            + (f"    closest printed: {closest[0]}" if closest else ""))
            return
        position = best + len(run)
        for (where, wanted), match in zip(run, found):
            for shown_address, gdb_address in zip(ADDRESS.findall(wanted), match.groups()):
                known = mapping.get(shown_address)
                other = next((r for r, g in mapping.items()
                              if g == gdb_address and r != shown_address), None)
                if known is not None and known != gdb_address:
                    context.problem(where, f"{what}: the page shows {shown_address} here as on "
                                    f"an earlier line, but gdb printed {known} there and "
                                    f"{gdb_address} here")
                elif other is not None:
                    context.problem(where, f"{what}: gdb printed {gdb_address} here and for "
                                    f"the page's {other} earlier, but the page shows two "
                                    "different addresses")
                mapping[shown_address] = gdb_address


def session_of(script):
    """The commands of a gdb command file that a learner would type: all but its settings
    (set), its checks (if ... end) and what it says (echo, printf)."""
    commands, depth = [], 0
    for line in (line.strip() for line in script.read_text(encoding="utf-8").splitlines()):
        if not line or line.startswith("#"):
            continue
        word = line.split()[0]
        if word in ("if", "while"):
            depth += 1
        elif word == "end":
            depth -= 1
        elif depth == 0 and word not in ("set", "echo", "printf"):
            commands.append(line)
    return commands
