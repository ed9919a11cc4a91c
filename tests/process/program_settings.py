#!/usr/bin/env python3
"""Runs the built program as a process, in one setting of the table below, and checks it.

In every setting (a row: its arguments, its environment, what its standard streams are) the
program must end within the time limit and leave nothing running. Where its output can go out,
it must exit with status 0, write nothing to standard error and give whatever reads its standard
output the transcript byte for byte. Where its output is lost, from the first write or at a
later flush, it must say so in one line on standard error and exit with status 1, or be ended
by the signal that the system sends for it; what went out before stays as it went.

    program_settings.py --transcript FILE --endl LINES [--windows] [--static] [--time-limit S]
                        --list
    program_settings.py --transcript FILE --endl LINES [--windows] [--static] [--time-limit S]
                        --row NAME -- [EMULATOR ...] PROGRAM

--list prints one row a line: its name, or its name, a tab and why this platform cannot make it.
--row runs one row and exits with 0 if it passes, 1 if not (after saying why), or 77 if this
platform cannot make it. --endl names the lines of the transcript that end in std::endl, as
2,4,5,6: CMake reads them from tests/transcript_endl.txt, and checks them there. --windows:
PROGRAM is a Windows program, run by the emulator (Wine), and writes each newline as CR LF. --static: PROGRAM is statically linked, so that no library can be
preloaded into it.
"""

import argparse
import contextlib
import ctypes
import dataclasses
import difflib
import functools
import itertools
import os
import re
import selectors
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

if os.name == "posix":
    import fcntl
    import resource
    import termios

SKIPPED = 77  # CTest's SKIP_RETURN_CODE


@dataclasses.dataclass(frozen=True)
class Row:
    arguments: tuple = ()  # after the program's name
    no_argument_vector: bool = False  # argv[0] empty and nothing after it
    environment: dict = None  # None: PLAIN_ENVIRONMENT; never this script's own
    date: str = None  # the date and time that the program's clock starts from (faketime's)
    stdin: str = "null"  # null (empty), closed, idle-pipe, idle-terminal, data-pipe, data-file
    # pipe, terminal, file, packet-socket, packet-pipe, non-blocking-pipe; lost from the first
    # write: closed, full, full-pipe (non-blocking), broken-pipe, file-at-limit; lost once the
    # first flushes have gone out: file-full, reader-leaves
    stdout: str = "pipe"
    stderr: str = "pipe"  # pipe, terminal, closed
    ignored: tuple = ()  # signals that the program starts with ignored, as its parent left them
    outcome: str = "transcript"  # transcript, lost (said, status 1), or the signal that ends it
    flushed: int = 0  # how many of the program's flushes go out before its output is lost
    # Run under strace: "writes" shows where each write to standard output ends; "fails-once"
    # makes the write after the flushed ones fail with EAGAIN, as a full non-blocking pipe's
    # write does until its reader drains it, and lets the next ones through.
    traced: str = None


# Arguments that a careless launcher would split, join, unquote or lose.
UNUSUAL_ARGUMENTS = ("--help", "-", "", "x = 99", "two words", '"quoted"', "--", "-v",
                     "ends in \\", '\\"b', b"\xff\xfe", "ünïcödé", "z" * 4096)

# Every row sets the environment the program gets, so that nothing of the caller's (its TERM, its
# locale) decides whether a row passes.
PLAIN_ENVIRONMENT = {"PATH": os.defpath}
FOREIGN_ENVIRONMENT = {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8",
                       "LC_NUMERIC": "de_DE.UTF-8", "POSIXLY_CORRECT": "1", "TERM": "dumb",
                       "x": "99", "z": "99"}
# A terminal that a program could colour or move the cursor on.
TERMINAL_ENVIRONMENT = {**PLAIN_ENVIRONMENT, "TERM": "xterm-256color", "COLORTERM": "truecolor"}
# LeakSanitizer refuses to work under a tracer, and ends an AddressSanitizer build with status 1
# there; any other build ignores the variable.
TRACED_ENVIRONMENT = {**PLAIN_ENVIRONMENT, "ASAN_OPTIONS": "detect_leaks=0"}
# What tools that show a program's output in colour set for it, whatever its output is.
COLOUR_FORCED_ENVIRONMENT = {**TERMINAL_ENVIRONMENT, "FORCE_COLOR": "1", "CLICOLOR_FORCE": "1"}
# faketime preloads a library, which an AddressSanitizer build refuses to find before its own
# unless told otherwise; any other build ignores the variable.
FAKETIME_ENVIRONMENT = {**PLAIN_ENVIRONMENT, "ASAN_OPTIONS": "verify_asan_link_order=0"}

# Waiting on standard input, as from `echo 7 | square_demo`: the program must leave it unread.
WAITING_INPUT = b"7\n"

# What the program says, on standard error, when its output is lost.
LOST = b"square_demo: cannot write to standard output\n"

ROWS = {
    "Plain": Row(),  # standard input empty, standard output a pipe
    "OneArgument": Row(arguments=("3",)),  # as if it were a number to square
    "UnusualArguments": Row(arguments=UNUSUAL_ARGUMENTS),
    "NoArgumentVector": Row(no_argument_vector=True),
    "EmptyEnvironment": Row(environment={}),
    "ForeignEnvironment": Row(environment=FOREIGN_ENVIRONMENT),
    "ColourForced": Row(environment=COLOUR_FORCED_ENVIRONMENT),
    # A day after the clock's epoch, and long after 2038, when a signed 32-bit time runs out.
    "DateFarInThePast": Row(date="1970-01-02 00:00:00", environment=FAKETIME_ENVIRONMENT),
    "DateFarInTheFuture": Row(date="2100-01-01 00:00:00", environment=FAKETIME_ENVIRONMENT),
    "StdinClosed": Row(stdin="closed"),
    "StdinIdlePipe": Row(stdin="idle-pipe"),
    "StdinIdleTerminal": Row(stdin="idle-terminal", environment=TERMINAL_ENVIRONMENT),
    "StdinPipeWithData": Row(stdin="data-pipe"),
    "StdinFileWithData": Row(stdin="data-file"),
    "StdoutTerminal": Row(stdout="terminal", environment=TERMINAL_ENVIRONMENT),
    "StdoutTerminalWithoutTerm": Row(stdout="terminal"),
    # On a terminal, an interactive device, standard output is line buffered, as C's rule for
    # interactive devices lets it be and every C library here makes it: each line goes out at
    # its newline, so that whoever watches sees it at once.
    "WrittenAtEachNewlineOnATerminal": Row(
        stdout="terminal", traced="writes",
        environment={**TERMINAL_ENVIRONMENT, **TRACED_ENVIRONMENT}),
    "StderrTerminal": Row(stderr="terminal", environment=TERMINAL_ENVIRONMENT),
    "StdoutFile": Row(stdout="file"),
    # Each write a packet of its own, so that the flushes show: through a socket, and through a
    # pipe, which a program could tell from a socket and buffer otherwise.
    "FlushedAtEachEndOfLineThroughASocket": Row(stdout="packet-socket"),
    "FlushedAtEachEndOfLineThroughAPipe": Row(stdout="packet-pipe"),
    # Output lost. Where the system ends a program for it (SIGPIPE, SIGXFSZ), it does so unless
    # the parent left that signal ignored; then the write fails, as it does in the other rows.
    "StdoutClosed": Row(stdout="closed", outcome="lost"),
    "StdoutAndStderrClosed": Row(stdout="closed", stderr="closed", outcome="lost"),
    "StdoutFullDevice": Row(stdout="full", outcome="lost"),
    "StdoutFullNonBlockingPipe": Row(stdout="full-pipe", outcome="lost"),
    "StdoutBrokenPipe": Row(stdout="broken-pipe", outcome="SIGPIPE"),
    "StdoutBrokenPipeSigpipeIgnored": Row(stdout="broken-pipe", ignored=("SIGPIPE",),
                                          outcome="lost"),
    "StdoutFileAtSizeLimit": Row(stdout="file-at-limit", outcome="SIGXFSZ"),
    "StdoutFileAtSizeLimitSigxfszIgnored": Row(stdout="file-at-limit", ignored=("SIGXFSZ",),
                                               outcome="lost"),
    # Output lost after some flushes have gone out, which must stay as they went: a disk that
    # fills during the run, a reader that has seen enough. After each flush but the last, with
    # SIGXFSZ at its default, the program ends by it at the next flush, wherever that is; at
    # the last flush alone, the loss shows when the buffer is written out, after every line is
    # in it.
    "StdoutFileFullAfterFirstFlush": Row(stdout="file-full", flushed=1, outcome="SIGXFSZ"),
    "StdoutFileFullAfterFirstFlushSigxfszIgnored": Row(
        stdout="file-full", flushed=1, ignored=("SIGXFSZ",), outcome="lost"),
    "StdoutFileFullAfterSecondFlush": Row(stdout="file-full", flushed=2, outcome="SIGXFSZ"),
    "StdoutFileFullAfterSecondFlushSigxfszIgnored": Row(
        stdout="file-full", flushed=2, ignored=("SIGXFSZ",), outcome="lost"),
    "StdoutFileFullAtTheLastFlush": Row(stdout="file-full", flushed=3, outcome="SIGXFSZ"),
    "StdoutFileFullAtTheLastFlushSigxfszIgnored": Row(
        stdout="file-full", flushed=3, ignored=("SIGXFSZ",), outcome="lost"),
    "StdoutReaderLeavesAfterFirstFlush": Row(stdout="reader-leaves", flushed=1,
                                             outcome="SIGPIPE"),
    "StdoutReaderLeavesAfterFirstFlushSigpipeIgnored": Row(
        stdout="reader-leaves", flushed=1, ignored=("SIGPIPE",), outcome="lost"),
    "StdoutReaderLeavesAtTheLastFlush": Row(stdout="reader-leaves", flushed=3,
                                            outcome="SIGPIPE"),
    "StdoutReaderLeavesAtTheLastFlushSigpipeIgnored": Row(
        stdout="reader-leaves", flushed=3, ignored=("SIGPIPE",), outcome="lost"),
    # A write that fails once, then works: the second flush's lines are lost, and the program
    # must say so, even though the lines after them go out.
    "StdoutNonBlockingPipeFullOnce": Row(stdout="non-blocking-pipe", traced="fails-once",
                                         flushed=1, outcome="lost",
                                         environment=TRACED_ENVIRONMENT),
}


def endl_lines_of(listed, line_count):
    """The line numbers of --endl, each a line of the transcript."""
    numbers = listed.split(",")
    if not all(n.isdigit() and 1 <= int(n) <= line_count for n in numbers):
        raise ValueError(f"--endl {listed}: not line numbers of the transcript (1 to "
                         f"{line_count}), such as 2,4,5,6")
    return [int(n) for n in numbers]


def flushed_at(expected, endl_lines):
    """Where the lines that end in std::endl end, after their line ends: the end-of-line
    manipulator's flushes, in bytes of what the program writes (CR LF counts two)."""
    ends = line_ends(expected)
    return [ends[line - 1] for line in endl_lines]


def delivered(row, expected, flushes):
    """What must reach whatever takes the program's standard output: the transcript where it
    can go out; where it is lost after some flushes, what those flushes wrote."""
    if row.flushed:
        return expected[:flushes[row.flushed - 1]]
    return expected if row.outcome == "transcript" else b""


def line_ends(expected):
    """Where each line ends, after its newline, in bytes of what the program writes."""
    return [offset + 1 for offset, byte in enumerate(expected) if byte == ord("\n")]


def works(make):
    try:
        for end in make():
            os.close(end) if isinstance(end, int) else end.close()
        return True
    except (OSError, AttributeError):
        return False


def can_peek_into_pipes():
    """Whether a pipe can be read without emptying it (Linux's tee), and made one page small."""
    with contextlib.suppress(OSError, AttributeError):
        return bool(ctypes.CDLL(None).tee) and hasattr(fcntl, "F_SETPIPE_SZ")
    return False


@functools.lru_cache(maxsize=None)
def strace_unavailable():
    """Why strace cannot trace the program here, or "" if it can."""
    if not shutil.which("strace"):
        return "strace is not installed"
    tried = subprocess.run(["strace", "-qq", "-o", os.devnull, "true"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return "" if tried.returncode == 0 else "strace cannot trace a program here"


def unavailable(row, windows, static):
    """Why this platform cannot make the row, or "" if it can."""
    if os.name != "posix":
        return "this script starts programs on POSIX systems only"
    if row.date is not None:
        if not shutil.which("faketime"):
            return "faketime is not installed"
        if static:
            return "a static program, into which faketime cannot preload its library"
    terminal = row.stdin == "idle-terminal" or "terminal" in (row.stdout, row.stderr)
    if windows:
        if row.no_argument_vector:
            return "Wine makes a Windows program's command line itself, never empty"
        if terminal:
            return "Windows has no POSIX terminals"
        if row.ignored:
            return "a Windows program gets no SIGPIPE or SIGXFSZ to ignore"
        if row.stderr == "closed":
            return "Wine opens files of its own in the place of both, so neither stays closed"
        reasons = {"file-at-limit": "Windows has no file-size limit",
                   "file-full": "Windows has no file-size limit",
                   "full-pipe": "Wine waits until a non-blocking pipe takes the output",
                   "non-blocking-pipe": "Wine waits until a non-blocking pipe takes the output"}
        return reasons.get(row.stdout, "")
    if terminal and not works(os.openpty):
        return "no pseudo-terminals here"
    if row.stdout == "full" and not os.access("/dev/full", os.W_OK):
        return "no /dev/full here"
    if row.stdout.startswith("file-") and not hasattr(resource, "RLIMIT_FSIZE"):
        return "no file-size limit here"
    if row.stdout == "packet-socket" and not works(
            lambda: socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)):
        return "no SOCK_SEQPACKET sockets here, so the flushes cannot be told apart"
    if row.stdout == "packet-pipe" and not works(lambda: os.pipe2(os.O_DIRECT)):
        return "no packet-mode pipes here, so the flushes cannot be told apart"
    if row.stdout == "reader-leaves" and not can_peek_into_pipes():
        return "no pipe here can be read without emptying it"
    if row.traced:
        return strace_unavailable()
    return ""


def become_subreaper():
    """Makes the orphans of what this process starts its own children rather than init's, so
    that it can reap them (init here may not). Linux only; elsewhere init reaps them."""
    if not sys.platform.startswith("linux"):
        return
    with contextlib.suppress(OSError, AttributeError):
        PR_SET_CHILD_SUBREAPER = 36
        ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def terminal_without_output_processing():
    """A pseudo-terminal: the controller's end and the program's. Output processing would turn
    each newline into CR LF on the way to the controller."""
    controller, theirs = os.openpty()
    settings = termios.tcgetattr(theirs)
    settings[1] &= ~termios.OPOST
    termios.tcsetattr(theirs, termios.TCSANOW, settings)
    return controller, theirs


class Streams:
    """The program's standard streams for a row, and the ends that this process keeps."""

    def __init__(self, row, stack, room):
        self.reader = None  # standard output's reader, read to its end
        self.file = None  # standard output's file, read back at the end
        self.input = None  # what stands for the waiting input, looked at again at the end
        self.late_reader = None  # a full pipe's reader, read once the program has ended
        self.leaving_reader = None  # a pipe's reader that leaves once the room is filled
        self.pipe_size = self.filling = None  # that pipe's size, and what filled it before
        self.path = None  # standard output's path, where strace must trace the writes to it

        def keep(fd):  # held until the row ends
            stack.callback(os.close, fd)
            return fd

        self.stdin = None  # None: closed
        if row.stdin == "null":
            self.stdin = os.open(os.devnull, os.O_RDONLY)
        elif row.stdin == "idle-pipe":
            # Held open and silent until the row ends: a read would wait for ever.
            self.stdin, writer = os.pipe()
            keep(writer)
        elif row.stdin == "idle-terminal":
            controller, self.stdin = os.openpty()
            keep(controller)
        elif row.stdin == "data-pipe":
            # The data, then the end of the input; a second descriptor of the pipe reads back
            # whatever the program leaves.
            self.stdin, writer = os.pipe()
            os.write(writer, WAITING_INPUT)
            os.close(writer)
            self.input = keep(os.dup(self.stdin))
        elif row.stdin == "data-file":
            # One open file, shared with the program: its offset shows what the program read.
            self.input = stack.enter_context(tempfile.TemporaryFile())
            self.input.write(WAITING_INPUT)
            self.input.flush()
            self.input.seek(0)
            self.stdin = self.input.fileno()

        self.stdout = None
        if row.stdout == "pipe":
            self.reader, self.stdout = os.pipe()
        elif row.stdout == "terminal":
            self.reader, self.stdout = terminal_without_output_processing()
            self.path = os.ttyname(self.stdout)
        elif row.stdout == "packet-socket":
            ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            self.reader, self.stdout = ours.detach(), theirs.detach()
        elif row.stdout == "packet-pipe":
            self.reader, self.stdout = os.pipe2(os.O_DIRECT)
        elif row.stdout == "reader-leaves":
            # As small as a pipe can be, and filled but for the room that the flushes that go
            # out take: the program's next write waits until the reader has left, and then
            # fails. (A write of up to PIPE_BUF bytes is never split: the whole of it waits.)
            self.leaving_reader, self.stdout = os.pipe()
            stack.callback(self.leave)
            self.pipe_size = fcntl.fcntl(self.stdout, fcntl.F_SETPIPE_SZ, 0)
            self.filling = self.pipe_size - room
            os.write(self.stdout, b"\0" * self.filling)
        elif row.stdout == "full":
            self.stdout = os.open("/dev/full", os.O_WRONLY)
        elif row.stdout == "full-pipe":
            # Full before the program starts, and non-blocking: a write fails at once (EAGAIN).
            self.late_reader, self.stdout = os.pipe()
            keep(self.late_reader)
            os.set_blocking(self.stdout, False)
            with contextlib.suppress(BlockingIOError):
                while True:
                    os.write(self.stdout, b"\0" * 65536)
        elif row.stdout == "non-blocking-pipe":
            # A named one, so that strace can be told to count the program's writes to it alone,
            # not those that a sanitizer's runtime makes to a pipe of its own. Its reader opens
            # first, so that the program's end can open without waiting.
            folder = stack.enter_context(tempfile.TemporaryDirectory())
            self.path = os.path.join(folder, "stdout")
            os.mkfifo(self.path)
            self.reader = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
            self.stdout = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
            os.set_blocking(self.reader, True)
        elif row.stdout == "broken-pipe":
            reader, self.stdout = os.pipe()
            os.close(reader)  # gone before the program starts
        elif row.stdout == "file" or row.stdout.startswith("file-"):
            self.file = stack.enter_context(tempfile.TemporaryFile())
            self.stdout = self.file.fileno()
        if self.reader is not None:
            keep(self.reader)

        self.errors = self.stderr = None
        if row.stderr == "pipe":
            self.errors, self.stderr = os.pipe()
        elif row.stderr == "terminal":
            self.errors, self.stderr = terminal_without_output_processing()
        if self.errors is not None:
            keep(self.errors)
        # The program's ends, closed here once it has started; not the files, kept to the end.
        files = {f.fileno() for f in (self.file, self.input) if hasattr(f, "fileno")}
        self.given = [fd for fd in (self.stdin, self.stdout, self.stderr)
                      if fd is not None and fd not in files]

    def close_given(self):
        # From here on only the program holds its ends, so end of file means it closed them.
        while self.given:
            os.close(self.given.pop())

    def leave_when_full(self, program, wait):
        """Once the pipe is full, the flushes that fit being in it, or the program has ended, or
        after wait seconds: closes the reader, so that the program's next write fails. Returns
        what the program wrote into the pipe (left in it), and what kept the pipe from filling."""
        deadline = time.monotonic() + wait
        while (pipe_holds(self.leaving_reader) < self.pipe_size and program.poll() is None
               and time.monotonic() < deadline):
            time.sleep(0.01)
        written = peek(self.leaving_reader)[self.filling:]
        self.leave()
        if len(written) == self.pipe_size - self.filling:
            return written, []
        why = ("the program ended first" if program.returncode is not None else
               f"it waited {wait:g} s for them")
        return written, [f"the reader left before the program's flushes had filled the pipe "
                         f"({why})"]

    def leave(self):
        if self.leaving_reader is not None:
            os.close(self.leaving_reader)
            self.leaving_reader = None


SPLICE_F_NONBLOCK = 2  # from <fcntl.h>


def pipe_holds(fd):
    """How many bytes the pipe holds, unread."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, bytes(4)))[0]


def peek(fd):
    """What the pipe holds, read without taking it out (Linux's tee), so that no room is made
    for the program's next write."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.tee.argtypes = (ctypes.c_int, ctypes.c_int, ctypes.c_size_t, ctypes.c_uint)
    libc.tee.restype = ctypes.c_ssize_t
    reader, writer = os.pipe()
    try:
        if libc.tee(fd, writer, pipe_holds(fd), SPLICE_F_NONBLOCK) < 0:
            error = ctypes.get_errno()
            raise OSError(error, f"tee: {os.strerror(error)}")
        os.close(writer)
        writer = None
        return b"".join(read_all(reader))
    finally:
        os.close(reader)
        if writer is not None:
            os.close(writer)


def collect(readers, deadline):
    """Reads each descriptor until its end of file or the deadline; returns what each gave, in
    the pieces that each read gave (for a packet socket: one packet each), and those still open."""
    pieces = {fd: [] for fd in readers}
    with selectors.DefaultSelector() as selector:
        for fd in readers:
            selector.register(fd, selectors.EVENT_READ)
        while selector.get_map():
            left = deadline - time.monotonic()
            if left <= 0:
                break
            for key, _ in selector.select(left):
                try:
                    data = os.read(key.fd, 65536)
                except OSError:  # a terminal whose other side has closed says EIO
                    data = b""
                if data:
                    pieces[key.fd].append(data)
                else:
                    selector.unregister(key.fd)
        still_open = list(selector.get_map())
    return pieces, still_open


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def reap_ended_orphans():
    """Reaps those of this process's adopted children that have ended. Only once the program
    itself has been reaped, or its exit status would be lost."""
    with contextlib.suppress(ChildProcessError):
        while os.waitpid(-1, os.WNOHANG)[0] != 0:
            pass


def end_group(program, kill):
    """Kills the program's process group if asked, and reaps the program and every member of
    the group adopted here. A group found empty is not killed: its id may belong to another."""
    if kill:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(program.pid, signal.SIGKILL)
    program.wait()
    with contextlib.suppress(ChildProcessError):
        while True:
            os.waitpid(-program.pid, 0)


def describe(status):
    if status < 0:
        try:
            return f"killed by {signal.Signals(-status).name}"
        except ValueError:
            return f"killed by signal {-status}"
    return f"exited with status {status}"


def show_bytes(data, limit=200):
    text = repr(data[:limit])
    return text + (f" ... ({len(data)} bytes)" if len(data) > limit else "")


def difference(expected, got):
    """A short line diff, each line shown with its line end (\\r\\n or \\n) visible."""
    def lines(data):
        return [repr(line)[2:-1] for line in data.splitlines(keepends=True)]

    diff = list(difflib.unified_diff(lines(expected), lines(got), "expected", "got",
                                     n=1, lineterm=""))[2:]
    return "\n".join(diff[:20] + (["  ..."] if len(diff) > 20 else []))


def run_row(row, command, expected, flushes, windows, time_limit):
    """Runs the row; returns what went wrong, one item each. expected: the transcript, with the
    program's line ends; flushes: where the program must flush it."""
    failures = []
    with contextlib.ExitStack() as stack:
        room = flushes[row.flushed - 1] if row.flushed else 0  # for what goes out before the loss
        streams = Streams(row, stack, room)
        closed = [fd for fd, given in ((0, streams.stdin), (1, streams.stdout),
                                       (2, streams.stderr)) if given is None]
        # The file's size limit, where it has one: room for nothing, or for the first flushes.
        size_limit = room if row.stdout in ("file-at-limit", "file-full") else None

        def prepare():  # in the child, before it becomes the program
            for fd in closed:
                os.closerange(fd, fd + 1)  # no error where it was never open
            if size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE,
                                   (size_limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
            for name in row.ignored:
                signal.signal(getattr(signal, name), signal.SIG_IGN)

        arguments, executable = command + list(row.arguments), None
        if row.no_argument_vector:
            arguments, executable = [""], command[0]  # argv[0] empty: the nearest to none
        if row.date is not None:
            arguments = [shutil.which("faketime"), row.date] + arguments
        if row.traced:
            trace = stack.enter_context(tempfile.NamedTemporaryFile(prefix="strace-"))
            arguments = strace_command(row, trace.name, streams.path) + arguments
        environment = PLAIN_ENVIRONMENT if row.environment is None else row.environment
        try:
            # A session of its own, so that whatever the program leaves running is found in its
            # process group (unless it makes a session or group of its own). restore_signals
            # gives it SIGPIPE and SIGXFSZ at their default actions (Python ignores both) before
            # prepare ignores those the row names, and close_fds no descriptor beyond 0, 1 and 2.
            program = subprocess.Popen(
                arguments, executable=executable, env=environment,
                stdin=streams.stdin, stdout=streams.stdout, stderr=streams.stderr,
                preexec_fn=prepare if closed or size_limit is not None or row.ignored else None,
                start_new_session=True, close_fds=True, restore_signals=True)
        except (OSError, subprocess.SubprocessError) as error:
            return [f"could not start {command[-1]}: {error}"]
        finally:
            streams.close_given()
        deadline = time.monotonic() + time_limit

        kill = True
        try:
            got = None  # what reached standard output's reader or file
            if streams.leaving_reader is not None:
                # The program flushes at once; half the time limit is ample for it.
                got, left_early = streams.leave_when_full(program, time_limit / 2)
                failures += left_early
            readers = [fd for fd in (streams.reader, streams.errors) if fd is not None]
            pieces, still_open = collect(readers, deadline)
            with contextlib.suppress(subprocess.TimeoutExpired):
                program.wait(max(deadline - time.monotonic(), 0))
            if still_open or program.returncode is None:
                # Whatever reads its output would still be waiting.
                names = {streams.reader: "standard output", streams.errors: "standard error"}
                open_ones = " and ".join(names[fd] for fd in still_open)
                if program.returncode is None:
                    why = "the program was still running" + (
                        f", {open_ones} still open" if open_ones else "")
                else:
                    why = (f"{open_ones} still open, though the program had ended "
                           f"({describe(program.returncode)}): something it started holds "
                           + ("them" if len(still_open) > 1 else "it"))
                return [f"timed out after {time_limit:g} s: {why}"]

            reap_ended_orphans()
            kill = group_alive(program.pid)
            if kill:
                failures.append("left a process running: its process group still had members "
                                "after it had ended and its output had closed; they were killed")
        finally:
            end_group(program, kill)
            reap_ended_orphans()

        failures += check_outcome(row, program.returncode, pieces.get(streams.errors), windows)
        if streams.reader is not None:
            got = b"".join(pieces[streams.reader])
            if row.stdout.startswith("packet-"):
                ends = list(itertools.accumulate(len(packet) for packet in pieces[streams.reader]))
                if ends != flushes:
                    failures.append(f"flushed after bytes {ends}, expected after {flushes} (the "
                                    "end of each line that std::endl ends)")
        if row.traced == "writes":
            ends = list(itertools.accumulate(written_to_stdout(trace)))
            if ends != line_ends(expected):
                failures.append(f"wrote to the terminal in pieces that end after bytes {ends}, "
                                f"expected after each line's newline, {line_ends(expected)}")
        if streams.file is not None:
            streams.file.seek(0)
            got = streams.file.read()
        if got is not None:
            wanted = delivered(row, expected, flushes)
            if got != wanted:
                sizes = (f"{len(got)} bytes, expected {len(wanted)}" if len(got) != len(wanted)
                         else "another text than expected")
                failures.append(f"standard output ({row.stdout}) got {sizes} (- expected, + got):"
                                "\n" + difference(wanted, got))
        if streams.late_reader is not None:
            written = b"".join(read_all(streams.late_reader)).strip(b"\0")  # less the filling
            if written:
                failures.append(f"the full pipe took output after all: {show_bytes(written)}")
        if streams.input is not None:
            failures += check_input_unread(streams.input)
    return failures


def strace_command(row, log, path):
    """strace with what the row asks of it, for the program's writes to path (its standard
    output), whose trace goes to log."""
    command = ["strace", "-qq", "-o", log, "-P", path, "-e", "trace=write,writev",
               "-e", "signal=none"]
    if row.traced == "fails-once":
        command += ["-e", f"inject=write,writev:error=EAGAIN:when={row.flushed + 1}"]
    return command + ["--"]


def written_to_stdout(trace):
    """The size of each write to standard output that the trace shows, in order."""
    sizes = []
    for line in trace.read().decode(errors="replace").splitlines():
        if match := re.match(r"(?:write|writev)\(1, .*\)\s+= (\d+)", line):
            sizes.append(int(match[1]))
    return sizes


def read_all(fd):
    """What a pipe holds now, without waiting for more."""
    os.set_blocking(fd, False)
    with contextlib.suppress(BlockingIOError):
        while chunk := os.read(fd, 65536):
            yield chunk


def check_outcome(row, status, errors, windows):
    """The exit status and standard error (None where it was closed) that the row's outcome
    asks for: 0 and nothing; 1 and the one line that says the output was lost; or killed by the
    signal, with nothing said. Windows has no such signals: there the write fails instead."""
    outcome = "lost" if windows and row.outcome.startswith("SIG") else row.outcome
    errors = b"".join(errors or [])
    said = LOST.replace(b"\n", b"\r\n") if windows else LOST
    if outcome == "transcript":
        wanted_status, wanted_errors = 0, b""
    elif outcome == "lost":
        wanted_status, wanted_errors = 1, said
    else:
        wanted_status, wanted_errors = -getattr(signal, outcome), b""
    if row.stderr == "closed":
        wanted_errors = b""
    failures = []
    if status != wanted_status:
        failures.append(f"{describe(status)}; expected: {describe(wanted_status)}")
    if errors != wanted_errors:
        failures.append(f"wrote to standard error {show_bytes(errors)}, expected "
                        f"{show_bytes(wanted_errors)}" if errors else
                        f"wrote nothing to standard error, expected {show_bytes(wanted_errors)}")
    return failures


def check_input_unread(given):
    """Whether the waiting input is all still there: a pipe still holds it; a file, shared with
    the program, is still at its start."""
    if isinstance(given, int):
        left = b"".join(read_all(given))
        if left == WAITING_INPUT:
            return []
        return [f"read standard input (a pipe holding {WAITING_INPUT!r}): left {left!r}"]
    offset = os.lseek(given.fileno(), 0, os.SEEK_CUR)
    if offset == 0:
        return []
    return [f"read standard input (a file holding {WAITING_INPUT!r}): {offset} bytes of it"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--transcript", required=True, help="the expected transcript, LF line ends")
    parser.add_argument("--endl", required=True, metavar="LINES",
                        help="the transcript's lines that end in std::endl, as 2,4,5,6")
    parser.add_argument("--windows", action="store_true", help="a Windows program: CR LF")
    parser.add_argument("--static", action="store_true", help="a statically linked program")
    parser.add_argument("--time-limit", type=float, default=10, metavar="S")
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--list", action="store_true", help="list the rows")
    action.add_argument("--row", choices=ROWS, metavar="NAME", help="run this row")
    parser.add_argument("command", nargs="*", help="after --: [EMULATOR ...] PROGRAM")
    options = parser.parse_args()

    if options.list:
        for name, row in ROWS.items():
            reason = unavailable(row, options.windows, options.static)
            print(f"{name}\t{reason}" if reason else name)
        return 0

    row = ROWS[options.row]
    if not options.command:
        parser.error("--row needs the program to run, after --")
    reason = unavailable(row, options.windows, options.static)
    if not reason and row.no_argument_vector and len(options.command) > 1:
        reason = "an emulator starts the program and makes its argument vector itself"
    if reason:
        print(f"skipped: {reason}")
        return SKIPPED

    with open(options.transcript, "rb") as file:
        transcript = file.read()
    if b"\r" in transcript:
        print(f"{options.transcript} has CR LF line ends, not LF: has a checkout rewritten them?")
        return 1
    try:
        endl_lines = endl_lines_of(options.endl, transcript.count(b"\n"))
    except ValueError as error:
        print(error)
        return 1
    expected = transcript.replace(b"\n", b"\r\n") if options.windows else transcript

    # Whatever started this script may have left signals blocked or SIGCHLD ignored (which
    # would reap the program behind Popen's back); the program starts from the defaults.
    signal.pthread_sigmask(signal.SIG_SETMASK, [])
    signal.signal(signal.SIGCHLD, signal.SIG_DFL)
    become_subreaper()

    failures = run_row(row, options.command, expected, flushed_at(expected, endl_lines),
                       options.windows, options.time_limit)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
