#!/usr/bin/python3
"""The exercises' judge: decides each score outside the process that runs the learner's code.

    judge.py declare OBJECT FUNCTION HEADER
    judge.py score EXERCISE SCORE --object OBJECT --program PROGRAM

declare reads how FUNCTION receives and returns from the debug information of OBJECT (the
learner's file compiled alone), through gdb's own commands (`info functions`, `whatis`), and
writes its declaration into HEADER for the answering program (grading/answer.cpp.in), or none
where the file defines no one function of types the program knows.

score judges one score (results or kinds) of an exercise: it reads the function's signature
from OBJECT as declare does, and runs PROGRAM under gdb, which stops it around each call: the
judge chooses each call's arguments when it runs, writes them into the program, lets it make
the call, then reads what it returned and left, and the process's memory, while it is stopped.
What the learner's program prints is never read: its output goes to a file of its own, and
only what it writes to stderr is shown, as the sanitizer's raw report. The rules of each
exercise are its <name>_test.py: a results(judge) and a kinds(judge) that say what failed.
"""

import json
import os
import random
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import textwrap
import threading
import types
from pathlib import Path

EXERCISES = Path(__file__).resolve().parent.parent
WIDTH = 79
# Seconds of wall time for all of a score's runs of the program, which a sanitizer's build on a
# slow machine of two cores makes in well under a tenth of it.
# (The proof's wrong solutions run under a shorter one.)
TIME_LIMIT = int(os.environ.get("SQUARE_DEMO_JUDGE_TIME_LIMIT", "120"))

# Type names as gdb writes them, to the few the exercises' functions may use: anything else
# gets no declaration, and a verdict of its own.
CANONICAL = {"int32_t": "int", "std::int32_t": "int", "int64_t": "long", "std::int64_t": "long",
             "long int": "long", "long long": "long long", "uint64_t": "unsigned long",
             "std::uint64_t": "unsigned long", "long unsigned int": "unsigned long",
             "uint32_t": "unsigned int", "std::uint32_t": "unsigned int", "unsigned": "unsigned int",
             "size_t": "unsigned long", "std::size_t": "unsigned long"}
KNOWN = re.compile(r"(?:\b(?:const|volatile|class|struct|unsigned|signed|long|int|short|char|"
                   r"bool|void|float|double|std|u?int(?:8|16|32|64)_t|size_t|Readings|Range|"
                   r"vector|allocator|pair|tuple|reference_wrapper|optional|array)\b|[\s<>,&*:0-9])+")


# The gdb that CMake found, for every run of it.
GDB = ["gdb"]


def gdb(arguments, stdin=None):
    """gdb's output, run without any user's settings."""
    done = subprocess.run(GDB + ["-nx", "-batch", "-q"] + arguments, input=stdin,
                          capture_output=True, text=True, check=False)
    return done.stdout + done.stderr


def split_top(text):
    """text split at its commas outside <> and ()."""
    parts, depth, start = [], 0, 0
    for index, char in enumerate(text):
        if char in "<(":
            depth += 1
        elif char in ">)":
            depth -= 1
        elif char == "," and depth == 0:
            parts.append(text[start:index].strip())
            start = index + 1
    last = text[start:].strip()
    return parts + ([last] if last else [])


def plain(type_text):
    """A type as gdb writes it, without the words class and struct, and with typedefs of the
    standard integers written as the types they stand for."""
    text = re.sub(r"\b(class|struct)\s+", "", type_text).strip()
    # In one pass, the longest names first, so that what one gives is not read again.
    names = "|".join(re.escape(name) for name in sorted(CANONICAL, key=lambda name: -len(name)))
    text = re.sub(rf"(?<![\w:])(?:{names})(?!\w)", lambda found: CANONICAL[found.group(0)], text)
    return re.sub(r"\s+", " ", text)


class Type:
    """One type of the signature: what it is made of (its base, without const, volatile, a
    reference or a pointer), and how."""

    def __init__(self, text):
        self.text = plain(text)
        rest = self.text
        self.reference = ""
        if rest.endswith("&&"):
            self.reference, rest = "&&", rest[:-2].strip()
        elif rest.endswith("&"):
            self.reference, rest = "&", rest[:-1].strip()
        rest = re.sub(r"\s*\bconst$", "", rest).strip()  # the pointer's own const
        self.pointer = rest.endswith("*")
        if self.pointer:
            rest = rest[:-1].strip()
        words = rest.split(" ")
        self.const = "const" in words
        self.volatile = "volatile" in words
        self.base = " ".join(word for word in words if word not in ("const", "volatile"))
        wrapper = re.fullmatch(r"std::reference_wrapper<(.*)>", self.base)
        self.wrapped = Type(wrapper.group(1)) if wrapper else None
        if self.wrapped:  # of the type it refers to, as a reference is
            self.base = self.wrapped.base

    def qualifiers(self):
        return " ".join(word for word, there in (("const", self.const),
                                                 ("volatile", self.volatile)) if there)

    def kind(self):
        """How a parameter of this type is received, in the learner's words."""
        if self.wrapped:
            return ("a std::reference_wrapper, an object that holds a reference to "
                    + ("const " if self.wrapped.const else "") + shown(self.wrapped.base))
        if self.pointer:
            return "a pointer to " + self.qualifiers() if self.qualifiers() else "a pointer"
        if self.reference == "&&":
            return "a reference to a temporary (&&)"
        if self.reference:
            return "a reference to " + (self.qualifiers() or "non-const")
        return "a volatile copy" if self.volatile else "a copy"


# The standard integers by the names that the exercises' files give them.
SHOWN = {"int": "std::int32_t", "long": "std::int64_t", "unsigned long": "std::uint64_t",
         "unsigned int": "std::uint32_t"}


def shown(base):
    return SHOWN.get(base, base)


def plural(kind):
    """The same kind said of several parameters: "copies", "references to const"."""
    kind = kind.replace(", an object that holds ", ", objects that hold ")
    return re.sub(r"^an? (volatile )?(copy|pointer|reference|std::reference_wrapper)\b",
                  lambda found: (found.group(1) or "")
                  + ("copies" if found.group(2) == "copy" else found.group(2) + "s"),
                  kind, count=1)


class Found:
    """What the learner's file defines under the function's name, read by gdb from its debug
    information: one function, several, an object, or nothing; for one function, its result
    and its parameters."""

    def __init__(self, obj, name):
        self.name = name
        said = gdb(["-ex", f"info functions ^{name}[(<]", "-ex", f"info variables ^{name}$",
                    "-ex", f"whatis {name}", str(obj)])
        functions, variables, section = [], [], None
        for line in said.splitlines():
            if line.startswith("All functions matching"):
                section = functions
            elif line.startswith("All variables matching"):
                section = variables
            elif line.startswith("type = "):
                self.whatis = line[len("type = "):]
                section = None
            elif section is not None and re.match(r"^\d+:\s", line):
                section.append(line.split(":", 1)[1].strip())
        self.what = ("several" if len(functions) > 1 or any(f"{name}<" in f for f in functions)
                     else "function" if functions else "object" if variables else "nothing")
        self.result, self.parameters = None, []
        if self.what == "function":
            signature = re.fullmatch(r"(.*?)\s*\((.*)\)", getattr(self, "whatis", ""))
            if not signature:
                self.what = "nothing"
            else:
                self.result = Type(signature.group(1))
                self.parameters = [Type(part) for part in split_top(signature.group(2))
                                   if part != "void"]

    def declaration(self):
        """Its declaration, where its types are all ones that the answering program knows."""
        if self.what != "function":
            return None
        types = [self.result.text] + [parameter.text for parameter in self.parameters]
        if any(KNOWN.fullmatch(text) is None for text in types):
            return None
        return f"{self.result.text} {self.name}({', '.join(types[1:])});"

    def is_one(self):
        return self.what == "function"

    def takes(self, *bases):
        """Whether it is one function, of parameters of these base types (as "int")."""
        return self.is_one() and [parameter.base for parameter in self.parameters] == list(bases)

    def receives(self, *kinds):
        return self.is_one() and [parameter.kind() for parameter in self.parameters] == list(kinds)

    def returns(self, base):
        """Whether it returns a value of this base type: not a reference, nor a const one."""
        return (self.is_one() and self.result.base == base and not self.result.reference
                and not self.result.pointer and not self.result.qualifiers())

    def what_it_is(self):
        """What the name stands for where that is not one function, or ""."""
        if self.what == "several":
            return (f"{self.name} stands for more than one function: two functions of one "
                    "name, or a function template, whose parameters the tests cannot read. "
                    "Write one function, as the stub does")
        if self.what == "object":
            return (f"{self.name} is an object (a lambda, say), not a function. Write it as a "
                    "function, as the stub does")
        if self.what == "nothing":
            return (f"Your file defines no function {self.name} that the tests can call: a "
                    "function template makes none until it is called, and a static one, or "
                    "one in a namespace, is not the task's. Write one function, as the stub "
                    "does")
        return ""

    def how_it_receives(self):
        """"doubleInPlace receives its parameter as a copy", and the like."""
        if not self.is_one():
            return self.what_it_is()
        kinds = [parameter.kind() for parameter in self.parameters]
        text = f"{self.name} receives "
        if not kinds:
            return text + "no parameter"
        if len(kinds) == 1:
            return text + "its parameter as " + kinds[0]
        if len(set(kinds)) == 1:
            return text + ("both parameters as " if len(kinds) == 2
                           else "all its parameters as ") + plural(kinds[0])
        ordinals = ["first", "second", "third", "fourth", "fifth", "sixth"]
        parts = []
        for index, kind in enumerate(kinds):
            parts.append(("its " if index == 0 else "its " if index < len(kinds) - 1
                          else "and its ") + ordinals[min(index, 5)]
                         + (" parameter as " if index == 0 else " as ") + kind)
        return text + ", ".join(parts)

    def how_it_returns(self):
        """"squareOf returns a reference to const", and the like."""
        result = self.result
        if result.reference:
            what = ("a reference to " + (result.qualifiers() or "non-const") + " "
                    + shown(result.base))
        elif result.pointer:
            what = "a pointer"
        elif result.qualifiers():
            what = f"a {result.qualifiers()} {shown(result.base)}"
        else:
            what = "a " + shown(result.base)
        return f"{self.name} returns {what}"

    def not_the_tasks(self, given, *bases):
        """Why its kinds cannot be judged: not one function, or not of the task's parameters
        (given, as "one std::int32_t variable"). "" where it is."""
        if not self.is_one():
            return self.what_it_is() + "."
        if not self.takes(*bases):
            return self.how_it_receives() + ", but the task gives it " + given + "."
        return ""


class Call:
    """What one call did: whether it returned (not crashed, ended the program), the numbers
    of each argument after it, what it returned (gdb's words for it), and where the sequences
    that the judge looked for were found."""

    def __init__(self):
        self.answered = False
        self.index = 0
        self.after = []
        self.result = None
        self.found = []


class Answering:
    """The answering program, run under gdb, which the judge drives one command at a time."""

    def __init__(self, program, folder):
        self.folder = folder
        self.output = folder / "program-output.txt"
        self.errors = folder / "program-errors.txt"
        # The only folder that the program may write in (sandbox, below): its own, empty.
        scratch = folder / "program"
        scratch.mkdir()
        self.gdb = subprocess.Popen(GDB + ["-nx", "-q", "--interpreter=console", str(program)],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.count = 0
        self.ended = None
        self.protected = False
        self.pid = None
        self.said = ""
        # However the program holds a step up (a loop, code rewritten past the judge's stops),
        # the score ends within the limit: gdb and every process under it are ended.
        self.watchdog = threading.Timer(TIME_LIMIT, self.expire)
        self.watchdog.daemon = True
        self.watchdog.start()
        wrapper = [sys.executable, "-I", "-B", str(Path(__file__).resolve()), "sandbox",
                   str(scratch)]
        self.giving_back = None  # the catchpoint of memory given back, once made
        self.ask("set pagination off", "set confirm off", "set width 0", "set print pretty off",
                 "set print elements unlimited", "set print repeats unlimited",
                 "set exec-wrapper " + " ".join(shlex.quote(word) for word in wrapper),
                 # A process that the program starts stays under gdb, stopped, and ends the
                 # score: it would run on unwatched, and could write into this one's memory.
                 "set detach-on-fork off", "catch fork", "catch vfork", "catch exec",
                 "break answer_ready", "break answer_loaded", "break answer_called")
        # Every signal stops it, so that nothing of the learner's runs between the judge's
        # steps: a timer's handler, say.
        self.ask("handle all stop print nopass", "handle SIGSEGV SIGBUS SIGFPE SIGILL SIGABRT pass")
        self.go(f"run < /dev/null > {self.output} 2> {self.errors}", "answer_ready")
        if self.ended is None:
            self.ask("set scheduler-locking on")
            found = re.search(r"process (\d+)", self.ask("info inferiors"))
            self.pid = int(found.group(1)) if found else None

    def ask(self, *commands):
        """gdb's answer to the commands, up to a mark that the judge chooses afresh."""
        self.count += 1
        mark = f"@@answered {self.count} {random.getrandbits(64):x}@@"
        try:
            self.gdb.stdin.write("\n".join(commands) + f"\necho \\n{mark}\\n\n")
            self.gdb.stdin.flush()
        except OSError:  # gdb ended, at the time limit, say
            self.ended = self.ended or "gdb ended"
            return ""
        said = []
        for line in self.gdb.stdout:
            if line.strip() == mark:
                break
            said.append(line)
        else:
            self.ended = self.ended or "gdb ended"
        text = "".join(said).replace("(gdb) ", "")
        self.said += text
        return text

    def go(self, command, stop):
        """Lets the program run on, to the judge's stop named stop; records how it ended where
        it ended instead."""
        return self.stopped_at(self.ask(command), stop)

    def stopped_at(self, said, stop):
        """Whether gdb's words say that the program stopped at the judge's stop named stop;
        records how it ended where it ended instead."""
        if re.search(rf"Breakpoint \d+, (0x[0-9a-f]+ in )?{stop} \(", said):
            return True
        if self.ended:  # the time limit's
            return False
        if re.search(r"Catchpoint \d+ \((v?forked|exec'd)", said):
            self.ended = "another process"
            return False
        received = re.search(r"Program (?:received|terminated with) signal (\w+)", said)
        exited = re.search(r"exited (normally|with code (\d+))", said)
        if received:
            self.ended = f"signal {received.group(1)}"
        elif exited:
            self.ended = f"status {exited.group(2) or 0}"
        else:
            self.ended = "stopped elsewhere"
        return False

    def value(self, expression):
        said = self.ask(f"output {expression}")
        return said.strip()

    def call(self, form, arguments, protect=False, look_for=()):
        """One call of the function, on arguments (each a list of numbers) given as lvalues
        (form 0), const lvalues (1), temporaries (2), one lvalue as each (3), or lvalues and two
        out-parameters (4); the arguments' numbers read-only during the call, with protect.
        Where look_for is given, the places where each of its sequences of numbers stands in
        the process's memory once the call has returned."""
        call = Call()
        if self.ended:
            return call
        self.protected = protect
        self.ask(f"set var answer_form = {form}", f"set var answer_count = {len(arguments[0])}",
                 f"set var answer_protect = {1 if protect else 0}")
        if not self.go("continue", "answer_loaded"):
            return call
        for index, numbers in enumerate(arguments):
            path = self.folder / f"argument{index}.bin"
            path.write_bytes(struct.pack(f"<{len(numbers)}i", *numbers))
            self.ask(f"restore {path} binary answer_data[{index}]")
        before = [[] for _ in look_for]
        if look_for:
            # Memory given back to the system during the call (a thread's stack, once the
            # thread ends; a mapping of its own) is searched just before it goes.
            if not self.giving_back:
                said = self.ask("catch syscall madvise munmap")
                found = re.search(r"Catchpoint (\d+)", said)
                self.giving_back = found.group(1) if found else ""
            if self.giving_back:
                self.ask(f"enable {self.giving_back}", "set scheduler-locking off")
        searches = 0
        said = self.ask("continue")
        while re.search(r"Catchpoint \d+ \((call to|returned from) syscall", said):
            if "call to syscall" in said and searches < GIVEN_BACK:
                searches += 1
                for places, more in zip(before, self.where(look_for)):
                    places.extend((address, "given back") for address, _ in more)
            said = self.ask("continue")
        if self.giving_back:
            self.ask(f"disable {self.giving_back}", "set scheduler-locking on")
        if not self.stopped_at(said, "answer_called"):
            return call
        call.answered = True
        call.index = int(self.value("answer_calls") or 0)
        call.found = [earlier + now for earlier, now in zip(before, self.where(look_for))]
        for index in range(len(arguments)):
            path = self.folder / f"after{index}.bin"
            size = int(self.value(f"answer_sizes[{index}]") or 0)
            if path.exists():
                path.unlink()
            if size:
                self.ask(f"dump binary memory {path} answer_after[{index}] "
                         f"answer_after[{index}] + {size}")
            data = path.read_bytes() if path.exists() else b""
            call.after.append(list(struct.unpack(f"<{len(data) // 4}i", data)))
        call.outs = numbers_of(self.value("answer_outs"))
        call.data = [self.data_address(index) for index in range(len(arguments))]
        returns = self.value("answer_returns")
        if returns == "1":
            call.result = self.value("answer_results[answer_calls % 64]")
        elif returns == "2":
            call.result = self.value("*answer_results[answer_calls % 64]")
        self.go("continue", "answer_ready")
        return call

    def kept(self, index):
        """What the index-th call's result is now: a reference may name something that a later
        call changed."""
        if self.ended:
            return None
        return self.value(f"*answer_results[{index % 64}]" if self.value("answer_returns") == "2"
                          else f"answer_results[{index % 64}]")

    def callable(self, form):
        return self.value(f"answer_callable[{form}]") == "1"

    def where(self, sequences):
        """Where in the process's writable memory (its heap, static data, its threads' stacks,
        the pages it mapped itself) the numbers of each of sequences stand one after the other,
        while it is stopped: for each, a list of (address, name of the mapping)."""
        needles = [struct.pack(f"<{len(sequence)}i", *sequence) for sequence in sequences]
        found = [[] for _ in needles]
        overlap = max((len(needle) for needle in needles), default=0)
        pagemap = None
        try:
            maps = Path(f"/proc/{self.pid}/maps").read_text(encoding="ascii").splitlines()
            try:
                pagemap = open(f"/proc/{self.pid}/pagemap", "rb", buffering=0)
            except OSError:
                pagemap = None  # every page then read
            with open(f"/proc/{self.pid}/mem", "rb", buffering=0) as memory:
                for line in maps:
                    fields = line.split(maxsplit=5)
                    start, end = (int(part, 16) for part in fields[0].split("-"))
                    if "w" not in fields[1] or (SHADOW[0] <= start and end <= SHADOW[1]):
                        continue
                    name = fields[5] if len(fields) > 5 else ""
                    for first, last in present(pagemap, start, end):
                        for at in range(first, last, CHUNK):
                            memory.seek(at)
                            try:
                                data = memory.read(min(at + CHUNK + overlap, last) - at)
                            except OSError:
                                continue
                            for needle, places in zip(needles, found):
                                offset = data.find(needle)
                                while 0 <= offset < CHUNK:
                                    if offset % 4 == 0:
                                        places.append((at + offset, name))
                                    offset = data.find(needle, offset + 1)
        except (OSError, TypeError, ValueError):
            pass
        finally:
            if pagemap:
                pagemap.close()
        return found

    def data_address(self, index):
        found = re.search(r"0x[0-9a-f]+", self.value(f"answer_data[{index}]"))
        return int(found.group(0), 16) if found else None

    def expire(self):
        """The time limit's end: gdb and the processes under it ended."""
        self.ended = "time"
        for pid in descendants(self.gdb.pid) + [self.gdb.pid]:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def finish(self):
        """Ends the program and gdb; what the program wrote to stderr."""
        if not self.ended:
            self.ask("set var answer_form = -1", "continue")
        for pid in descendants(self.gdb.pid):  # a process it started, stopped under gdb
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        try:
            self.gdb.stdin.write("kill\nquit\n")
            self.gdb.stdin.close()
        except OSError:
            pass
        self.gdb.wait(timeout=30)
        self.watchdog.cancel()
        return self.errors.read_text(errors="replace") if self.errors.exists() else ""


def descendants(pid):
    """The processes under pid: its children, theirs, and so on."""
    children = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            parent = int(stat.read_text(encoding="ascii").rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(stat.parent.name))
    found, looked_at = [], [pid]
    while looked_at:
        for child in children.get(looked_at.pop(), []):
            found.append(child)
            looked_at.append(child)
    return found

# AddressSanitizer's shadow on x86-64 (its low and high shadow, and the gap between them), which
# holds no copy of anything and spans terabytes; every other writable mapping is searched,
# however large.
SHADOW = (0x00007fff8000, 0x10007fff8000)
CHUNK = 1 << 24
# How many runs of readings, at offsets drawn afresh, the judge looks for besides the front, the
# middle and the back.
WINDOWS = 13
# How many times in one call the judge searches memory that is about to be given back.
GIVEN_BACK = 8
PAGE = os.sysconf("SC_PAGE_SIZE")


def present(pagemap, start, end):
    """The runs of pages from start to end that are there (in memory or swapped out), as
    (start, end): a page never touched holds nothing, and is not read, since reading it would
    map it."""
    if pagemap is None:
        return [[start, end]]
    runs = []
    for at in range(start, end, CHUNK):
        pagemap.seek(at // PAGE * 8)
        # Each page's entry is eight bytes, its top two bits whether it is in memory or swapped.
        tops = pagemap.read((min(end, at + CHUNK) - at) // PAGE * 8)[7::8]
        if not tops.translate(None, bytes(range(0x40))):
            continue
        for index, top in enumerate(tops):
            page = at + index * PAGE
            if top < 0x40:
                continue
            if runs and runs[-1][1] == page:
                runs[-1][1] = page + PAGE
            else:
                runs.append([page, page + PAGE])
    return runs

def numbers_of(text):
    """The integers in gdb's words for a value: "{lowest = 1, highest = 9}" gives [1, 9]; the
    rules' modules use it too."""
    return [int(number) for number in re.findall(r"-?\d+", text or "")]


class Judge:
    """What an exercise's rules use: the function as gdb reads it, its calls, and the failures
    they find, each a short block."""

    # gdb's words for a value as its numbers, for the rules.
    numbers = staticmethod(lambda text: numbers_of(text))

    def __init__(self, exercise, obj, program, folder):
        self.exercise = exercise
        self.config = exercise_config(exercise)
        self.name = self.config["function"]
        self.found = Found(obj, self.name)
        self.program = program
        self.folder = folder
        self.random = random.SystemRandom()
        self.failures = []
        self._answering = None

    def answering(self):
        if self._answering is None:
            self._answering = Answering(self.program, self.folder)
        return self._answering

    def fail(self, what_happened, look_at=""):
        self.failures.append(what_happened + (f"\n{look_at}. " if look_at else " ")
                             + "See HINTS.md.")

    def body(self):
        return f"Look at the body of {self.name}"

    def kinds_or_body(self, right_way):
        if right_way:
            return ("Its parameter is right" if len(self.found.parameters) == 1
                    else "Its parameters are right") + f": look at the body of {self.name}"
        return self.found.how_it_receives()

    def copies(self, form, values):
        """Where one call, on these readings (given as form says), left a copy of them in the
        process's memory, as they stand or sorted, once it has returned: a list of places, as
        "the heap". A copy freed is still there; the judge looks for runs of eight readings in
        a row, in each order, at the front, the middle and the back and at offsets drawn afresh
        on each run, so that a copy of nearly all of them is found too."""
        ordered = sorted(values)
        run = min(8, len(values))
        last = len(values) - run
        offsets = {0, len(values) // 2 - run // 2, last}
        offsets |= {self.random.randint(0, last) for _ in range(WINDOWS)}
        windows = [order[at:at + run] for order in (values, ordered) for at in sorted(offsets)]
        call = self.answering().call(form, [values], look_for=windows)
        if not call.answered:
            return call, []
        start = call.data[0] or 0
        end = start + 4 * len(values)
        places = []
        for found in call.found:
            for address, mapping in [place for place in found
                                     if not start <= place[0] < end][:1]:
                symbol = self.answering().ask(f"info symbol {address:#x}")
                place = ("memory that was given back to the system during the call, just "
                         "before it went (a thread's stack, once the thread ended, say)"
                         if mapping == "given back"
                         else "the stack (an array of the function's own, say)"
                         if mapping == "[stack]"
                         else "static storage (a static array, say)"
                         if re.search(r"in section \.(bss|data)", symbol)
                         else "the heap (with new, or an allocator's memory)")
                if place not in places:
                    places.append(place)
        return call, places

    def not_the_tasks(self, given, *bases):
        """Whether the kinds cannot be judged, since the name is not one function of the task's
        parameters (given, as "one std::int32_t variable"): a failure, where they cannot."""
        why = self.found.not_the_tasks(given, *bases)
        if why:
            self.fail(why)
        return bool(why)

    def no_copy_of(self, cases, call, besides=""):
        """The kinds score's check of a function that receives the readings by reference: calls
        (each as call, such as "totalOf(readings)") on const readings, each of cases (readings
        of several sizes, so that a copy made only of some sizes is found), after each of which
        no copy of them may stand in the process's memory. Another fault of the signature
        (besides), said first in the same block, where there is one."""
        said = ""
        for values in cases:
            answered, places = self.copies(1, values)
            if not answered.answered:
                said = (f"The judge could not see whether {self.name} copies the readings: "
                        "the call did not return (the results score says why).")
                break
            if places:
                said = (f"{call} copied the readings, only to read them: with "
                        f"{len(values)} readings, a copy of them, or of part of them, in "
                        f"their order or sorted, stands in {' and in '.join(places)}"
                        + ("." if places[-1].startswith("memory that was given back")
                           else " once it has returned."))
                break
        if said or besides:
            self.fail(" And ".join(part for part in (besides, said) if part),
                      self.body() if said else "")

    def call_does_not_compile(self, call):
        if not self.found.is_one():
            self.fail(self.found.what_it_is() + ".")
            return
        self.fail(f"Your file compiles, but the tests' call {call}, would not: "
                  f"{self.found.how_it_receives()}.")

    def finish(self, score):
        """The sanitizer's report, if any, and whether the program ended during a call: a
        failure of the results score, which the kinds score leaves to it."""
        if self._answering is None:
            return
        if score == "kinds":
            self._answering.finish()
            return
        answering = self._answering
        errors = answering.finish()
        raw = "\n".join(line for line in errors.splitlines() if line.strip())
        if "runtime error:" in errors or "AddressSanitizer" in errors:
            print(raw)
            where = re.search(r"([\w.-]+\.cpp):(\d+):\d+: runtime error: (.*)", errors)
            summary = re.search(r"SUMMARY: AddressSanitizer: (\S+)", errors)
            if where:
                self.fail(f"Undefined behaviour, caught by the compiler's sanitizer (above), in "
                          f"{where.group(1)} at line {where.group(2)}: {where.group(3)}. C++ "
                          "does not say what a program does then: it may give the right answer "
                          "here, and a wrong one elsewhere.", self.body())
            else:
                self.fail("The program stopped during a call, which used memory that is not its "
                          "own: past the end of a vector, say, or of something that is gone "
                          f"(the compiler's sanitizer, above, says "
                          f"{summary.group(1) if summary else 'so'}).", self.body())
        elif answering.ended:
            if answering.ended.startswith("status"):
                self.fail(f"The program ended during a call of {self.name}, with "
                          f"{answering.ended}: something called std::exit, or ended it before "
                          "the first call. A function must return to its caller, not end the "
                          "program.", self.body())
            elif answering.ended in ("signal SIGABRT",):
                self.fail(f"The program stopped during a call of {self.name}: something called "
                          "abort().", self.body())
            elif answering.ended == "signal SIGSEGV" and answering.protected:
                self.fail(f"The program crashed during a call of {self.name} given const "
                          "readings, which the judge keeps in read-only memory: the function "
                          "wrote to them (through a const_cast, say), if only to put them back. "
                          "A function that only reads them must not write to them.",
                          self.body())
            elif answering.ended == "time":
                self.fail(f"The program did not answer within {TIME_LIMIT} s: the judge ended "
                          f"it. Something in your file runs on and on (a loop that never ends, "
                          f"say), or keeps the tests' program from making its calls.",
                          self.body())
            elif answering.ended == "another process":
                self.fail("Your file starts another process (with fork, or runs a program with "
                          "exec): the tests watch your function alone, in the tests' program, "
                          "and score nothing that another process does. A function only "
                          "computes; it starts no process.", self.body())
            if answering.ended in ("time", "another process"):
                # First: what the rules saw of calls cut short follows from it.
                self.failures.insert(0, self.failures.pop())
            elif answering.ended.startswith("signal"):
                self.fail(f"The program crashed during a call of {self.name} ({answering.ended}"
                          "): the function used memory that is not its own, through a pointer "
                          "or a reference to something that is gone, or wrote to memory that "
                          "it was given only to read.", self.body())
            else:
                self.fail(f"The program stopped during a call of {self.name} ("
                          f"{answering.ended}).", self.body())


# Names that the tests' program and the sanitizers' runtime give their own functions and data.
RESERVED = re.compile(r"^(answer_|main$|_start$|__(asan|ubsan|lsan|sanitizer)_)")
LIBRARY_FOLDERS = ["/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64",
                   "/lib", "/usr/lib"]


def symbols(path, *options):
    """nm's list of path's symbols, as (name, type): [] where there is no nm."""
    listed = subprocess.run(["nm", "-P", *options, str(path)], capture_output=True, text=True,
                            check=False)
    return [tuple(line.split()[:2]) for line in listed.stdout.splitlines()
            if len(line.split()) >= 2]


def libraries_symbols(program):
    """The names that the shared libraries the program is linked to (the C and C++ libraries,
    the sanitizers' runtime) define."""
    names, folders = set(), list(LIBRARY_FOLDERS)
    heads = subprocess.run(["objdump", "-p", str(program)], capture_output=True, text=True,
                           check=False).stdout
    for path in re.findall(r"R(?:UN)?PATH\s+(\S+)", heads):
        folders[:0] = path.split(":")
    for library in re.findall(r"NEEDED\s+(\S+)", heads):
        for folder in folders:
            if Path(folder, library).exists():
                names |= {name.split("@")[0] for name, _ in symbols(Path(folder, library), "-D",
                                                                    "--defined-only")}
                break
    return names


def demangled(name):
    shown = subprocess.run(["c++filt", name], capture_output=True, text=True, check=False)
    return shown.stdout.strip() or name


def foreign(obj, name, program):
    """Why the learner's object is not only the task's function, or "": a name that it defines
    and that the tests' program or a library it links to defines too, which the learner's
    would stand in for (mprotect, operator new, a function of std::), or a name of the tests'
    program that it uses. Helpers of its own are fine, static, in an anonymous namespace (nm's
    lowercase types), or global (of other names); and what the compiler makes for them (inline
    functions, template instances: weak symbols, which do not stand in for another's)."""
    if shutil.which("nm") is None:
        return ""
    listed = symbols(obj)
    used = sorted({symbol for symbol, kind in listed
                   if kind == "U" and symbol.startswith("answer_")})
    if used:
        return (f"Your file uses {used[0]}, which belongs to the tests' program: a function works "
                "only on what its caller gives it.")
    libraries = None
    for symbol, kind in listed:
        if kind in "UuvwNn?" or not kind.isupper() and kind != "u":
            continue
        weak = kind in "VW"
        said = demangled(symbol)
        if said.startswith(f"{name}("):
            continue
        if weak and symbol.startswith("_Z"):  # an inline function or a template's instance
            continue
        if libraries is None:
            libraries = libraries_symbols(program)
        if (RESERVED.match(symbol) or symbol in libraries
                or re.match(r"(std|__gnu_cxx|__cxxabiv1)::", said)):
            return (f"Your file defines {said}, which is not the task's function: the tests' "
                    "program, or the C and C++ libraries it uses, have their own of that name, "
                    "which yours would stand in for. Give yours another name, or put it in an "
                    "anonymous namespace (namespace { ... }).")
    return ""


def exercise_config(exercise):
    manifest = json.loads((EXERCISES / "config.json").read_text(encoding="utf-8"))
    for entry in manifest["exercises"]:
        if entry["slug"] == exercise:
            return entry
    sys.exit(f"judge.py: exercises/config.json has no exercise {exercise}")


def rules(exercise, config):
    """The exercise's rules, compiled from their source: never a __pycache__ beside them, which
    a learner's repository may hold."""
    path = EXERCISES / exercise / (config["stem"] + "_test.py")
    module = types.ModuleType(config["stem"] + "_test")
    module.__file__ = str(path)
    exec(compile(path.read_text(encoding="utf-8"), str(path), "exec"), module.__dict__)
    return module


def printed(text):
    """text, each line indented and broken between words to fit the width."""
    return "\n".join(textwrap.fill(line, WIDTH, initial_indent="  ", subsequent_indent="  ",
                                   break_long_words=False, break_on_hyphens=False)
                     for line in text.splitlines())


def build(options, quiet=False):
    """Builds the exercise's answering program, one build of the tree at a time (the tests
    that build share it); keeps what the build said in the log where it failed, for the
    compiler's test and the last score, and empties the log where it did not."""
    import fcntl
    with open(Path(options.build_dir) / "exercise-build.lock", "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        built = subprocess.run([options.cmake, "--build", options.build_dir, "--config",
                                options.config, "--target", options.target],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               check=False)
    if not quiet:
        print(built.stdout, end="")
    Path(options.log).write_text("" if built.returncode == 0 else built.stdout, encoding="utf-8")
    return built.returncode == 0


def built_or_told(options):
    """Whether the program is built; where it is not, the last score shows the compiler's
    first error, which then stands at the foot of the screen, and every score is not earned."""
    if build(options, quiet=True):
        return True
    scores = [score["name"] for score in json.loads(
        (EXERCISES / "config.json").read_text(encoding="utf-8"))["scores"]]
    if options.score == scores[-1]:
        shown = subprocess.run([options.cmake, "-D", f"SOURCE_DIR={options.source_dir}", "-D",
                                f"LOGS={options.log[:-len('.build.txt')]}", "-P",
                                str(EXERCISES / "grading" / "compiler.cmake")],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               check=False)
        print(shown.stdout, end="")
        print("Not earned: your file does not compile (its first error is above).")
    else:
        print("Not earned: your file does not compile (its first error is shown at the end).")
    return False


def score(options):
    if not built_or_told(options):
        return
    config = exercise_config(options.exercise)
    if not landlock_version():
        print("This machine's kernel has no Landlock (Linux 5.13 and later have it): the judge "
              "runs your program unsandboxed, where it could change files. GitHub's grader "
              "sandboxes it.")
    why = foreign(options.object, config["function"], options.program)
    if why:
        print(printed(why))
        print("Not earned.")
        return
    folder = Path(tempfile.mkdtemp(prefix="judge-"))
    try:
        judge = Judge(options.exercise, options.object, options.program, folder)
        getattr(rules(options.exercise, config), options.score)(judge)
        judge.finish(options.score)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if judge.failures:
        # The first, a short block, so that each failed score's verdict fits the foot of the
        # screen; the last line, which CTest looks for, says whether others failed too.
        print(printed(judge.failures[0]))
        more = len(judge.failures) - 1
        print("Not earned" + (f": {more} other check{'s' if more > 1 else ''} failed too, to "
                              "see once this one is mended." if more else "."))


def declare(options):
    """The answering program's declaration of the learner's function, rewritten only where it
    changes, so that a build with nothing new rebuilds nothing."""
    declaration = Found(options.object, options.function).declaration()
    text = f"#define ANSWER_FUNCTION {options.function}\n"
    if declaration:
        text += "#define ANSWER_DECLARED\n" + declaration + "\n"
    header = Path(options.header)
    if not header.exists() or header.read_text(encoding="utf-8") != text:
        header.write_text(text, encoding="utf-8")


# Linux's Landlock, through its system calls (x86-64's numbers), and the rights it handles that
# write, by the version of its interface that brought each.
LANDLOCK_CREATE_RULESET, LANDLOCK_ADD_RULE, LANDLOCK_RESTRICT_SELF = 444, 445, 446
WRITES = {1: sum(1 << bit for bit in (1, 4, 5, 6, 7, 8, 9, 10, 11, 12)),  # write, remove, make
          2: 1 << 13,   # link or rename into another folder
          3: 1 << 14}   # truncate
FILE_WRITES = (1 << 1) | (1 << 14)  # of these, the rights that a file (not a folder) takes
SCOPE_SIGNAL = 1 << 1  # version 6: no signal to a process outside the sandbox


def landlock_version():
    """The version of Landlock's interface that the kernel has, or 0."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    libc.syscall.restype = ctypes.c_long
    version = libc.syscall(ctypes.c_long(LANDLOCK_CREATE_RULESET), None, ctypes.c_long(0),
                           ctypes.c_long(1))  # LANDLOCK_CREATE_RULESET_VERSION
    return max(version, 0)


def sandbox(folder, program):
    """Runs program (gdb's exec-wrapper) where it, and any process it starts, can write no file
    but beneath folder, and /dev/null: Landlock's sandbox, which it cannot leave. Where the
    kernel has no Landlock, the program runs as it is (the judge says so)."""
    import ctypes
    version = landlock_version()
    if version:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.syscall.restype = ctypes.c_long

        class Ruleset(ctypes.Structure):
            _fields_ = [("handled_access_fs", ctypes.c_uint64),
                        ("handled_access_net", ctypes.c_uint64), ("scoped", ctypes.c_uint64)]

        class PathBeneath(ctypes.Structure):
            _pack_ = 1
            _fields_ = [("allowed_access", ctypes.c_uint64), ("parent_fd", ctypes.c_int32)]

        writes = sum(rights for since, rights in WRITES.items() if version >= since)
        ruleset = Ruleset(writes, 0, SCOPE_SIGNAL if version >= 6 else 0)
        size = 24 if version >= 6 else 16 if version >= 4 else 8

        def call(number, *arguments):
            done = libc.syscall(ctypes.c_long(number), *arguments)
            if done < 0:
                sys.exit(f"judge.py: Landlock refused ({os.strerror(ctypes.get_errno())})")
            return done

        rules = call(LANDLOCK_CREATE_RULESET, ctypes.byref(ruleset), ctypes.c_size_t(size),
                     ctypes.c_uint32(0))
        for path, rights in ((folder, writes), ("/dev/null", writes & FILE_WRITES)):
            beneath = PathBeneath(rights, os.open(path, os.O_PATH | os.O_CLOEXEC))
            call(LANDLOCK_ADD_RULE, ctypes.c_int(rules), ctypes.c_int(1),  # PATH_BENEATH
                 ctypes.byref(beneath), ctypes.c_uint32(0))
            os.close(beneath.parent_fd)
        if libc.prctl(38, 1, 0, 0, 0) != 0:  # PR_SET_NO_NEW_PRIVS
            sys.exit("judge.py: prctl(PR_SET_NO_NEW_PRIVS) failed")
        call(LANDLOCK_RESTRICT_SELF, ctypes.c_int(rules), ctypes.c_uint32(0))
        os.close(rules)
    # Ended with gdb, should the judge end gdb.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL, 0, 0, 0)  # PR_SET_PDEATHSIG
    os.execv(program[0], program)


def main():
    import argparse
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    declaring = commands.add_parser("declare")
    declaring.add_argument("object")
    declaring.add_argument("function")
    declaring.add_argument("header")
    building = commands.add_parser("build")
    scoring = commands.add_parser("score")
    scoring.add_argument("exercise")
    scoring.add_argument("score", choices=["results", "kinds"])
    scoring.add_argument("--object", required=True)
    scoring.add_argument("--program", required=True)
    scoring.add_argument("--source-dir", required=True)
    for command in (building, scoring):
        for name in ("cmake", "build-dir", "config", "target", "log"):
            command.add_argument(f"--{name}", required=True)
    parser.add_argument("--gdb", default="gdb")
    options = parser.parse_args()
    GDB[0] = options.gdb
    if shutil.which(GDB[0]) is None:
        sys.exit(f"Not earned: {GDB[0]}, which the judge of the exercises runs, is not there.")
    if options.command == "build":
        if not build(options):
            sys.exit("The exercise does not build: its first error is shown again at the end.")
        return
    {"declare": declare, "score": score}[options.command](options)


if __name__ == "__main__":
    os.environ.pop("PYTHONPATH", None)
    if sys.argv[1:2] == ["sandbox"]:
        sandbox(sys.argv[2], sys.argv[3:])
    else:
        main()
