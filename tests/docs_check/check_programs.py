"""programs: what the pages say that a small program, a debugger or the linker shows, held to
what they show. The exit quiz's code is compiled and run as its annotations say, and its key is
held to what it printed and to whether it built; the lines of the output that a question on an
experiment names are the lines that the experiment's diff changes; the facts that an annotation
`<!-- shown by ...: CLAIM -->` names come from gdb's session, from the compiler or from a file
of data; a mangled name in a code span is one that `nm` lists in the program's object file.
Every program is compiled once, side by side, with the compiler alone (no build tree): a
program of a few lines takes a fraction of a second.
"""

import re
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor

import changes as changes_of
import transcript
from scratch import jobs
from check_experiments import session_of

COMPILER = ["g++", "-std=c++17", "-g", "-O0"]
# What each program of the quiz may use: SHOW(e) writes "e = value" to standard error, apart
# from what the code itself prints; LESSON stands for the lesson's functions.
PRELUDE = ("#include <climits>\n#include <cstddef>\n#include <cstdint>\n#include <iostream>\n"
           "#include <limits>\n#include <utility>\n#include <vector>\n"
           "#define SHOW(e) (std::cerr << #e \" = \" << +(e) << '\\n');\n")
SHOWN = re.compile(r"^(.+?) = (-?\d+)$", re.MULTILINE)
ORDINALS = {"first": 1, "second": 2, "third": 3, "fourth": 4, "fifth": 5, "sixth": 6,
            "seventh": 7, "eighth": 8, "ninth": 9, "tenth": 10, "last": -1}
NAMED_LINE = re.compile(r"\bthe (" + "|".join(ORDINALS) + r") line of the (?:program|output)"
                        r"|\b(?:the output's )?line (\d+)\b", re.IGNORECASE)
BUILDS = re.compile(r"^\W{0,3}(builds|compiles)\b")
REFUSED = re.compile(r"^\W{0,3}(does not|doesn't|is refused|fails to build)\b")
MANGLED = re.compile(r"_Z\w+")
HEX = re.compile(r"0x[0-9a-f]+")


class Program:
    """A program to compile and, where it builds, run: what it printed on each stream, or its
    first error; harness, what the page wrote of it (a quiz's `compiled as`)."""

    def __init__(self, name, source, harness=""):
        self.name, self.source, self.harness = name, source, harness
        self.builds, self.error, self.out, self.err = False, "", "", ""


def build_all(context, programs):
    """Each program compiled in a folder of its own and run, side by side."""
    folder = context.scratch / "programs"
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)

    def one(numbered):
        number, program = numbered
        source = folder / f"{number}.cpp"
        source.write_text(program.source, encoding="utf-8")
        compiled = subprocess.run(COMPILER + ["-o", str(folder / str(number)), str(source)],
                                  cwd=folder, capture_output=True, text=True, check=False,
                                  env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
        program.builds = compiled.returncode == 0
        error = next((line for line in compiled.stderr.splitlines() if "error" in line),
                     compiled.stderr.strip())
        program.error = re.sub(r"^\S*?\d+\.cpp:(\d+):\d+: ", r"line \1 of the program: ", error)
        if program.builds:
            try:
                ran = subprocess.run([str(folder / str(number))], cwd=folder,
                                     capture_output=True, text=True, check=False, timeout=60)
                program.out, program.err = ran.stdout, ran.stderr
            except subprocess.TimeoutExpired:
                program.err = "(it ran for more than a minute, and was stopped)"

    with ThreadPoolExecutor(max_workers=jobs()) as pool:
        list(pool.map(one, enumerate(programs)))


def lesson(context):
    """The lesson's functions, its main renamed, as the lesson's tests take them."""
    return (f"#define main lessonMain\n#include \"{context.source / 'src/square_demo.cpp'}\"\n"
            "#undef main\n")


def run(context):
    missing = [tool for tool in ("g++", "gdb", "nm") if shutil.which(tool) is None]
    if missing:
        return f"no {', '.join(missing)} here to compile, debug and list the programs"
    quizzes = quiz_programs(context)
    questions = experiment_questions(context)
    probe = Program("the compiler's facts", "")
    claims = [(page, paragraph, annotation) for page in context.pages
              for paragraph in page.paragraphs() for annotation in paragraph.annotations
              if annotation.key.startswith("shown by ")]
    compiled = [a.value for _, _, a in claims if a.key == "shown by the compiler"]
    probe.source = PRELUDE + "int main()\n{\n" + "".join(
        f"    std::cout << +({expression_of(value)}) << '\\n';\n" for value in compiled) + "}\n"
    changed = list({id(p): p for q in questions for p in q[3]}.values())  # each change once
    programs = [p for _, _, _, ps in quizzes for p in ps] + changed + [probe]
    with ThreadPoolExecutor(max_workers=2) as pool:
        facts = pool.submit(tool_facts, context)
        build_all(context, programs)
        symbols, session = facts.result()
    for page, number, items, programs_of in quizzes:
        key(context, page, number, items, programs_of)
    for question in questions:
        named_lines(context, *question)
    flushes_of_experiments(context)
    values = dict(zip(compiled, probe.out.split("\n"))) if probe.builds else {}
    if compiled and not probe.builds:
        context.problem("the docs", f"the claims shown by the compiler do not compile: "
                                    f"{probe.error}")
    for page, paragraph, annotation in claims:
        shown_by(context, paragraph, annotation, values, session)
    for page in context.pages:
        for paragraph in page.paragraphs():
            for line, span in paragraph.spans:
                if MANGLED.fullmatch(span) and span not in symbols:
                    ours = sorted(s for s in symbols if s.startswith("_Z") and "square" in s)
                    context.problem(page.where(line), f"`{span}` is no name that nm lists in "
                                    "src/square_demo.cpp's object file; its functions' are "
                                    + ", ".join(ours))


# The exit quiz.

def quiz_programs(context):
    """[(key page, question number, the key's paragraphs, the question's programs)] for each
    `<!-- key to: PAGE -->` list: item N is the key to the Nth question (level-2 section) of
    PAGE, whose cpp blocks' `<!-- compiled as: PROGRAM -->` give its programs (BLOCK stands for
    the block, LESSON for the lesson's functions, SHOW(e) shows a value)."""
    found = []
    for page in context.pages:
        for annotation, target, _, items in changes_of.answers_lists(context, page, "key to"):
            quiz = context.page(target)
            if quiz is None:
                context.problem(annotation.where(), f"<!-- key to: {target} -->: no such page")
                continue
            sections, current = [], None
            for node in quiz.nodes:
                if node.kind == "heading" and node.level == 2:
                    current = []
                    sections.append(current)
                elif current is not None and node.kind == "block":
                    current.append(node)
            for number, paragraphs in sorted(items.items()):
                blocks = sections[number - 1] if 0 < number <= len(sections) else []
                code = [b for b in blocks if b.info == "cpp"]
                programs = [Program(f"{target}, question {number}",
                                    PRELUDE + program_text(a.value, block, code, context),
                                    a.value)
                            for block in blocks for a in block.annotations
                            if a.key == "compiled as"]
                if not programs:
                    context.problem(paragraphs[0].where(), f"the key to question {number} of "
                                    f"{target}, whose code no <!-- compiled as: PROGRAM --> runs")
                    continue
                found.append((page, number, paragraphs, programs))
    return found


def program_text(annotated, block, code, context):
    """A program that `<!-- compiled as: PROGRAM -->` gives: BLOCK1, BLOCK2, ... stand for the
    question's cpp blocks, BLOCK for the one it stands before, LESSON for the lesson's
    functions."""
    text = re.sub(r"\bBLOCK(\d+)\b", lambda m: code[int(m.group(1)) - 1].text
                  if 0 < int(m.group(1)) <= len(code) else m.group(0), annotated)
    return re.sub(r"\bBLOCK\b", lambda _: block.text, text).replace("LESSON", lesson(context))


def key(context, page, number, paragraphs, programs):
    what = f"{page.name}, the key to question {number}"
    printed = [line.strip() for p in programs for line in p.out.splitlines()]
    shown = {}
    for program in programs:
        for expression, value in SHOWN.findall(program.err):
            shown.setdefault(expression, set()).add(int(value))
    values = transcript.Transcript("".join(f"{e} = {v}\n" for e, vs in shown.items()
                                           for v in sorted(vs) if re.fullmatch(r"\w+", e)))
    claimed = set()
    for paragraph in paragraphs:
        transcript.check(context, paragraph, [values], what, f"question {number}'s code",
                         speaks=True)
        text = paragraph.text.replace("\n", " ")
        for found in re.finditer(r"\bprints (-?\d+)\b", text):
            if found.group(1) not in printed:
                context.problem(paragraph.where(), f"{what}: it says that the code prints "
                                f"{found.group(1)}, but it prints "
                                + (", ".join(printed) or "nothing"))
        position = 0
        for line, span in paragraph.spans:
            at = text.find(f"`{span}`", position)
            if at < 0:
                continue
            position = at + len(span) + 2
            after = text[position:]
            says = "builds" if BUILDS.match(after) else "refused" if REFUSED.match(after) else None
            theirs = [p for p in programs if span in p.harness]
            if says and len(theirs) == 1:
                claimed.add(id(theirs[0]))
                if (says == "builds") != theirs[0].builds:
                    context.problem(page.where(line), f"{what}: it says that `{span}` "
                                    + ("builds, but the compiler refuses it: "
                                       + theirs[0].error if says == "builds" else
                                       "does not build, but it builds"))
            sentence = re.split(r"(?<=[.;:])\s", after, maxsplit=1)[0]
            returned = re.search(r"\breturns (-?\d+)\b", sentence)
            name = span.split("(")[0]
            values_of = {v for e, vs in shown.items() if e == span or e.startswith(name + "(")
                         for v in vs}
            if returned and values_of and int(returned.group(1)) not in values_of:
                context.problem(page.where(line), f"{what}: it says that `{span}` returns "
                                f"{returned.group(1)}, but it returns "
                                + ", ".join(map(str, sorted(values_of))))
    for program in programs:
        if not program.builds and id(program) not in claimed:
            context.problem(paragraphs[0].where(), f"{what}: the question's code does not "
                            f"compile, and the key does not say so: {program.error}")


# The questions on experiments, and the lines of the output that they name.

def experiment_questions(context):
    """[(page, paragraph, experiment number, the programs its changes make)] for each
    paragraph that names a line of the output and asks of an experiment: in a section headed
    "Experiment N" (the worksheet's), or in the item of experiment N before its first change."""
    quiet = context.part()
    numbered = numbered_changes(context)
    found, made = [], {}  # made: each change's program, once
    for page in context.pages:
        firsts = {}
        for change in changes_of.read(quiet, page):
            if change.number is not None:
                firsts.setdefault(change.number, change.block.line)
        for paragraph in page.paragraphs():
            heading = paragraph.heading
            titled = re.match(r"experiment (\d+)\b", heading.text, re.IGNORECASE) if heading \
                else None
            number = None
            if titled and paragraph.kind == "paragraph":
                number = int(titled.group(1))
            elif paragraph.item and paragraph.item[0] in firsts and paragraph.line < firsts[
                    paragraph.item[0]] and page.name == numbered.get(paragraph.item[0], [
                    None])[0].page.name:
                number = paragraph.item[0]
            if number is None or number not in numbered:
                continue
            if not NAMED_LINE.search(paragraph.text):
                continue
            programs = [made[id(c)] for c in numbered[number] if c.builds
                        and made.setdefault(id(c), changed_program(context, c)) is not None]
            found.append((page, paragraph, number, programs, numbered[number]))
    return found


def changed_program(context, change):
    """The lesson's program as the change leaves it, or None where the diff does not apply."""
    source = (context.source / "src/square_demo.cpp").read_text(encoding="utf-8")
    changed = apply(source, change.block.text)
    return None if changed is None else Program(change.what, changed)


def apply(text, diff):
    """text with the hunks of diff (zero lines of context, headers exact, as the hunks check
    holds them) applied, or None."""
    lines = text.split("\n")
    hunks = re.findall(r"^@@ -(\d+)(?:,(\d+))? \+\d+(?:,\d+)? @@\n((?:[-+].*\n?)*)", diff,
                       re.MULTILINE)
    offset = 0
    for start, count, body in hunks:
        count = 1 if count == "" else int(count)
        removed = [x[1:] for x in body.splitlines() if x.startswith("-")]
        added = [x[1:] for x in body.splitlines() if x.startswith("+")]
        first = int(start) - 1 + offset + (1 if count == 0 else 0)
        if lines[first:first + count] != removed:
            return None
        lines[first:first + count] = added
        offset += len(added) - len(removed)
    return "\n".join(lines)


def named_lines(context, page, paragraph, number, programs, changes):
    unchanged = context.transcript
    text = paragraph.text
    bounds = [0] + [m.end() for m in re.finditer(r"(?<=[.!?])\s+", text)] + [len(text)]
    for begin, end in zip(bounds, bounds[1:]):
        sentence = text[begin:end]
        flushing = transcript.FLUSH.search(sentence)
        if not (sentence.rstrip().endswith("?") or flushing):
            continue
        asked = []
        for found in NAMED_LINE.finditer(sentence):
            line = paragraph.line + text.count("\n", 0, begin + found.start())
            named = ORDINALS[found.group(1).lower()] if found.group(1) else int(found.group(2))
            named = len(unchanged.lines) if named == -1 else named
            where, it = page.where(line), f"{page.name}, experiment {number}"
            if not 0 < named <= len(unchanged.lines):
                context.problem(where, f"{it}: the output has {len(unchanged.lines)} lines, "
                                       f"no line {named}")
                continue
            if flushing:
                ends = endl_lines_taken(context, changes)
                if ends and named not in ends:
                    context.problem(where, f"{it}: its change takes the std::endl off the "
                                    f"output's line {', '.join(map(str, ends))}, not line {named}")
                continue
            quoted = re.search(r"`([^`]*\.\.\.[^`]*)`", sentence[found.end():])
            if quoted and not re.fullmatch(".*".join(map(re.escape, quoted.group(1).split(
                    "..."))), unchanged.lines[named - 1]):
                context.problem(where, f"{it}: `{quoted.group(1)}` is not the output's line "
                                f"{named}, {unchanged.lines[named - 1]!r}")
            asked.append((where, named))
        # A question may ask whether a line changes ("And the first?"), but one of the lines
        # that it names must be one that the change does change.
        built = [p for p in programs if p.builds]
        differ = sorted({n for p in built for n, (a, b) in enumerate(
            zip(unchanged.lines, p.out.split("\n")), 1) if a != b})
        if built and asked and not {named for _, named in asked} & set(differ):
            where, named = asked[0]
            context.problem(where, f"{page.name}, experiment {number}: the change leaves the "
                            f"output's line {named} as it is ({unchanged.lines[named - 1]!r}); "
                            f"it changes line{'s' if len(differ) != 1 else ''} "
                            + (", ".join(f"{n} ({unchanged.lines[n - 1]!r} becomes "
                                         f"{built[0].out.split(chr(10))[n - 1]!r})"
                                         for n in differ) or "none"))


def flushes_of_experiments(context):
    """What a paragraph that names one experiment ("In experiment 3, ...") says of where the
    changed program flushes: at the ends of the lines that end in std::endl, but those whose
    std::endl the change takes away."""
    numbered = numbered_changes(context)
    unchanged = context.transcript
    for page in context.pages:
        for paragraph in page.paragraphs():
            named = set(re.findall(r"\bexperiment (\d+)\b", paragraph.text, re.IGNORECASE))
            if len(named) != 1 or int(next(iter(named))) not in numbered:
                continue
            number = int(next(iter(named)))
            taken = endl_lines_taken(context, numbered[number])
            flushed = [n for n in unchanged.endl if n not in taken]
            text = paragraph.text
            for found in re.finditer(r"[^.!?]+[.!?]?", text):
                if not transcript.FLUSH.search(found.group(0)):
                    continue
                for message, at in transcript.flushes_named(found.group(0), flushed):
                    line = paragraph.line + text.count("\n", 0, found.start() + at.start())
                    context.problem(page.where(line), f"{page.name}, of experiment {number}: "
                                                      + message)


def numbered_changes(context):
    """{N: the changes of experiment N}, from the page whose numbered items make them."""
    quiet, numbered = context.part(), {}
    for page in context.pages:
        for change in changes_of.read(quiet, page):
            if change.number is not None and change.block.heading is not None:
                numbered.setdefault(change.number, []).append(change)
    return numbered


def endl_lines_taken(context, changes):
    """The lines of the output whose std::endl the changes take away: the Nth std::endl of the
    source ends the Nth line that tests/transcript_endl.txt lists."""
    unchanged = context.transcript
    source = (context.source / "src/square_demo.cpp").read_text(encoding="utf-8").split("\n")
    at = [n for n, line in enumerate(source, 1) if "std::endl" in line
          and not line.lstrip().startswith("//")]
    if len(at) != len(unchanged.endl):
        return []
    taken = []
    for change in changes:
        for start, body in re.findall(r"^@@ -(\d+)(?:,\d+)? \+\S+ @@\n((?:[-+].*\n?)*)",
                                      change.block.text, re.MULTILINE):
            removed = [x for x in body.splitlines() if x.startswith("-")]
            added = [x for x in body.splitlines() if x.startswith("+")]
            for offset, line in enumerate(removed):
                kept = added[offset] if offset < len(added) else ""
                if "std::endl" in line and "std::endl" not in kept and \
                        int(start) + offset in at:
                    taken.append(unchanged.endl[at.index(int(start) + offset)])
    return taken


# The tools' facts.

def tool_facts(context):
    """(the symbols that nm lists in the program's object file, what gdb's session shows): the
    program compiled once, with debug information and unoptimised, as the dev build is."""
    folder = context.scratch / "tools"
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    source = context.source / "src/square_demo.cpp"
    env = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin", "HOME": str(folder)}
    subprocess.run(COMPILER + ["-c", "-o", "square_demo.o", str(source)], cwd=folder,
                   env=env, check=True, capture_output=True)
    subprocess.run(["g++", "-o", "square_demo", "square_demo.o"], cwd=folder, env=env,
                   check=True, capture_output=True)
    listed = subprocess.run(["nm", "square_demo.o"], cwd=folder, env=env, check=True,
                            capture_output=True, text=True).stdout
    symbols = {line.split()[-1] for line in listed.splitlines() if line.split()}
    script = context.source / "tests/debugger_session.gdb"
    ran = subprocess.run(["gdb", "-batch", "-nx", "-x", str(script), "./square_demo"],
                         cwd=folder, env=env, capture_output=True, text=True, check=False,
                         timeout=120, stdin=subprocess.DEVNULL)
    return symbols, Session(session_of(script), ran.stdout + ran.stderr)


class Session:
    """What a gdb session printed: the value of each expression it printed (in the order of
    its print commands), and the function of each frame it showed."""

    def __init__(self, commands, printed):
        self.printed = printed
        results = re.findall(r"^\$(\d+) = (.*)$", printed, re.MULTILINE)
        expressions = [c.split(None, 1)[1] for c in commands if c.split()[0] in ("print", "p")]
        self.values = {}
        for expression, (_, value) in zip(expressions, results):
            self.values.setdefault(expression, value)
        self.frames = {}
        for number, function in re.findall(r"^#(\d+)\s+(?:0x[0-9a-f]+ in )?(\w+) \(", printed,
                                           re.MULTILINE):
            self.frames.setdefault(int(number), set()).add(function)
        for function in re.findall(r"^Breakpoint \d+, (\w+) \(", printed, re.MULTILINE):
            self.frames.setdefault(0, set()).add(function)

    def address(self, expression):
        value = self.values.get(expression)
        found = HEX.search(value or "")
        return int(found.group(0), 16) if found else None


def expression_of(value):
    return value.rpartition(" is ")[0] or value


def shown_by(context, paragraph, annotation, values, session):
    """`<!-- shown by WHAT: CLAIM -->` right after a paragraph."""
    by, claim, where = annotation.key[len("shown by "):], annotation.value, annotation.where()
    text = paragraph.text.replace("\n", " ")

    def holds_number(number):
        if not re.search(rf"(?<![\d.]){re.escape(number)}(?!\d)", text):
            others = re.findall(r"(?<![\w.])\d[\d,]*\d(?!\d)", text)
            context.problem(paragraph.where(), f"the paragraph does not give {number}, which "
                            f"{by} shows (<!-- {annotation.text} -->)"
                            + (f"; it gives {', '.join(others)}" if others else ""))

    if by == "the compiler":
        expression, _, value = claim.rpartition(" is ")
        got = values.get(claim)
        if got is not None and got != value:
            context.problem(where, f"<!-- {annotation.text} -->: the compiler gives {expression}"
                                   f" as {got}")
        holds_number(got if got is not None else value)
    elif by.endswith(".gdb"):
        gdb_claim(context, paragraph, annotation, session, text)
    else:
        # A file of data, or a folder (an exercise's), any of whose files but its pages holds
        # it: the data may move within the folder.
        files = [by] if by in context.repository.files else sorted(
            name for name in context.repository.files
            if name.startswith(by.rstrip("/") + "/") and not name.endswith(".md"))
        if not files:
            context.problem(where, f"<!-- {annotation.text} -->: {by} is no tracked file or "
                                   "folder")
            return
        if not any(re.search(rf"(?<![\w.]){re.escape(claim)}(?![\w.])",
                             (context.source / name).read_text(encoding="utf-8",
                                                               errors="replace"))
                   for name in files):
            context.problem(where, f"<!-- {annotation.text} -->: {by} holds no {claim}")
        holds_number(claim)


def gdb_claim(context, paragraph, annotation, session, text):
    where, claim = paragraph.where(), annotation.value
    said = "tests/debugger_session.gdb's session"
    frame = re.fullmatch(r"frame #(\d+) is (\w+)", claim)
    order = re.fullmatch(r"(\S+) (below|above|is|is not) (\S+)", claim)
    if frame:
        number, function = int(frame.group(1)), frame.group(2)
        if function not in session.frames.get(number, set()):
            context.problem(annotation.where(), f"<!-- {annotation.text} -->: in {said}, frame "
                            f"#{number} is {', '.join(sorted(session.frames.get(number, ())))}")
        if f"`#{number}`" not in text or f"`{function}`" not in text:
            named = ", ".join(f"`{f}`" for f in re.findall(r"`(#\d+)`", text)) or "no frame"
            context.problem(where, f"the paragraph names {named}, but {said} shows frame "
                                   f"#{number} in {function}, of which <!-- {annotation.text} "
                                   f"--> speaks: name `#{number}` and `{function}`")
        return
    if not order:
        context.problem(annotation.where(), f"<!-- {annotation.text} -->: say A below B, A above "
                        "B, A is B, A is not B or frame #N is FUNCTION")
        return
    first, relation, second = order.groups()
    a, b = session.address(first), session.address(second)
    if a is None or b is None:
        context.problem(annotation.where(), f"<!-- {annotation.text} -->: {said} prints no "
                        f"address of {first if a is None else second}")
        return
    truth = "below" if a < b else "above" if a > b else "is"
    shown = f"{said} prints {first} = {a:#x} and {second} = {b:#x}"
    holds = {"below": truth == "below", "above": truth == "above", "is": truth == "is",
             "is not": truth != "is"}[relation]
    if not holds:
        context.problem(annotation.where(), f"<!-- {annotation.text} -->: {shown}")
    sentences = [m for m in re.finditer(r"[^.!?]+[.!?]?", text)
                 if f"`{first}`" in m.group(0) and f"`{second}`" in m.group(0)]
    if not sentences:
        context.problem(where, f"no sentence of the paragraph names both `{first}` and "
                               f"`{second}`, of which <!-- {annotation.text} --> speaks")
    if relation in ("below", "above"):
        wrong = r"\b(?:above|higher)\b" if a < b else r"\b(?:below|lower)\b"
    else:
        wrong = r"\bdiffer\w*" if a == b else r"\b(?:equal|the same)\b"
    placed = {"below": "below", "above": "above", "is": "at the same address as"}[truth]
    for sentence in sentences:
        found = re.search(wrong, sentence.group(0))
        if found:
            line = paragraph.line + paragraph.text.count("\n", 0, sentence.start() + found.start())
            context.problem(paragraph.page.where(line), f"the paragraph says \"{found.group(0)}\" "
                            f"of `{first}` and `{second}`, but {shown}: {first} is {placed} "
                            f"{second}")
