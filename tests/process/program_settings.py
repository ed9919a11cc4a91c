#!/usr/bin/env python3
"""Runs the built program as a process, in one setting of the table below, and checks it.

In every setting (a row: its arguments, its environment, what its standard streams are) the
program must end within the time limit and leave nothing running. Where its output can go out,
it must exit with status 0, write nothing to standard error and give whatever reads its standard
output the transcript byte for byte. Where its output is lost, it must say so in one line on
standard error and exit with status 1, or be ended by the signal that the system sends for it.

    program_settings.py --transcript FILE [--windows] [--time-limit S] --list
    program_settings.py --transcript FILE [--windows] [--time-limit S] --row NAME
                        -- [EMULATOR ...] PROGRAM

--list prints one row a line: its name, or its name, a tab and why this platform cannot make it.
--row runs one row and exits with 0 if it passes, 1 if not (after saying why), or 77 if this
platform cannot make it. --windows: PROGRAM is a Windows program, run by the emulator (Wine), and
writes each newline as CR LF.
"""

import argparse
import contextlib
import ctypes
import dataclasses
import difflib
import itertools
import os
import selectors
import signal
import socket
import subprocess
import sys
import tempfile
import time

if os.name == "posix":
    import resource
    import termios

SKIPPED = 77  # CTest's SKIP_RETURN_CODE


@dataclasses.dataclass(frozen=True)
class Row:
    arguments: tuple = ()  # after the program's name
    no_argument_vector: bool = False  # argv[0] empty and nothing after it
    environment: dict = None  # None: PLAIN_ENVIRONMENT; never this script's own
    stdin: str = "null"  # null (empty), closed, idle-pipe, idle-terminal, data-pipe, data-file
    # pipe, terminal, packets; closed, full, full-pipe (non-blocking), broken-pipe, file-at-limit
    stdout: str = "pipe"
    stderr: str = "pipe"  # pipe, closed
    ignored: tuple = ()  # signals that the program starts with ignored, as its parent left them
    outcome: str = "transcript"  # transcript, lost (said, status 1), or the signal that ends it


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

# Waiting on standard input, as from `echo 7 | square_demo`: the program must leave it unread.
WAITING_INPUT = b"7\n"

# What the program says, on standard error, when its output is lost.
LOST = b"square_demo: cannot write to standard output\n"

ROWS = {
    "Plain": Row(),  # standard input empty, standard output a pipe
    "UnusualArguments": Row(arguments=UNUSUAL_ARGUMENTS),
    "NoArgumentVector": Row(no_argument_vector=True),
    "EmptyEnvironment": Row(environment={}),
    "ForeignEnvironment": Row(environment=FOREIGN_ENVIRONMENT),
    "StdinClosed": Row(stdin="closed"),
    "StdinIdlePipe": Row(stdin="idle-pipe"),
    "StdinIdleTerminal": Row(stdin="idle-terminal", environment=TERMINAL_ENVIRONMENT),
    "StdinPipeWithData": Row(stdin="data-pipe"),
    "StdinFileWithData": Row(stdin="data-file"),
    "StdoutTerminal": Row(stdout="terminal", environment=TERMINAL_ENVIRONMENT),
    "StdoutTerminalWithoutTerm": Row(stdout="terminal"),
    "FlushedAtEachEndOfLine": Row(stdout="packets"),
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
}


def flushed_at(expected):
    """Where the transcript's lines 2, 4, 5 and 6 end, after their line ends: the end-of-line
    manipulator's flushes (58, 83, 108 and 133 with LF; 60, 87, 113 and 139 with CR LF)."""
    ends = [offset + 1 for offset, byte in enumerate(expected) if byte == ord("\n")]
    return [ends[line - 1] for line in (2, 4, 5, 6)]


def works(make):
    try:
        for end in make():
            os.close(end) if isinstance(end, int) else end.close()
        return True
    except (OSError, AttributeError):
        return False


def unavailable(row, windows):
    """Why this platform cannot make the row, or "" if it can."""
    if os.name != "posix":
        return "this script starts programs on POSIX systems only"
    terminal = row.stdin == "idle-terminal" or row.stdout == "terminal"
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
                   "full-pipe": "Wine waits until a non-blocking pipe takes the output"}
        return reasons.get(row.stdout, "")
    if terminal and not works(os.openpty):
        return "no pseudo-terminals here"
    if row.stdout == "full" and not os.access("/dev/full", os.W_OK):
        return "no /dev/full here"
    if row.stdout == "file-at-limit" and not hasattr(resource, "RLIMIT_FSIZE"):
        return "no file-size limit here"
    if row.stdout == "packets" and not works(
            lambda: socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)):
        return "no SOCK_SEQPACKET sockets here, so the flushes cannot be told apart"
    return ""


def become_subreaper():
    """Makes the orphans of what this process starts its own children rather than init's, so
    that it can reap them (init here may not). Linux only; elsewhere init reaps them."""
    if not sys.platform.startswith("linux"):
        return
    with contextlib.suppress(OSError, AttributeError):
        PR_SET_CHILD_SUBREAPER = 36
        ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


class Streams:
    """The program's standard streams for a row, and the ends that this process keeps."""

    def __init__(self, row, stack):
        self.reader = None  # standard output's reader, read to its end
        self.file = None  # standard output's file, read back at the end
        self.input = None  # what stands for the waiting input, looked at again at the end
        self.late_reader = None  # a full pipe's reader, read once the program has ended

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
            self.reader, self.stdout = os.openpty()
            # Output processing would turn each newline into CR LF on the way to the reader.
            settings = termios.tcgetattr(self.stdout)
            settings[1] &= ~termios.OPOST
            termios.tcsetattr(self.stdout, termios.TCSANOW, settings)
        elif row.stdout == "packets":
            ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            self.reader, self.stdout = ours.detach(), theirs.detach()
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
        elif row.stdout == "broken-pipe":
            reader, self.stdout = os.pipe()
            os.close(reader)  # gone before the program starts
        elif row.stdout == "file-at-limit":
            self.file = stack.enter_context(tempfile.TemporaryFile())
            self.stdout = self.file.fileno()
        if self.reader is not None:
            keep(self.reader)

        self.errors = self.stderr = None
        if row.stderr == "pipe":
            self.errors, self.stderr = os.pipe()
            keep(self.errors)
        # The program's ends, closed here once it has started; not the files, kept to the end.
        files = {f.fileno() for f in (self.file, self.input) if hasattr(f, "fileno")}
        self.given = [fd for fd in (self.stdin, self.stdout, self.stderr)
                      if fd is not None and fd not in files]

    def close_given(self):
        # From here on only the program holds its ends, so end of file means it closed them.
        while self.given:
            os.close(self.given.pop())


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


def run_row(row, command, expected, windows, time_limit):
    """Runs the row; returns what went wrong, one item each. expected: the transcript, with the
    program's line ends."""
    failures = []
    with contextlib.ExitStack() as stack:
        streams = Streams(row, stack)
        closed = [fd for fd, given in ((0, streams.stdin), (1, streams.stdout),
                                       (2, streams.stderr)) if given is None]

        def prepare():  # in the child, before it becomes the program
            for fd in closed:
                os.closerange(fd, fd + 1)  # no error where it was never open
            if row.stdout == "file-at-limit":
                resource.setrlimit(resource.RLIMIT_FSIZE,
                                   (0, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
            for name in row.ignored:
                signal.signal(getattr(signal, name), signal.SIG_IGN)

        arguments, executable = command + list(row.arguments), None
        if row.no_argument_vector:
            arguments, executable = [""], command[0]  # argv[0] empty: the nearest to none
        environment = PLAIN_ENVIRONMENT if row.environment is None else row.environment
        try:
            # A session of its own, so that whatever the program leaves running is found in its
            # process group (unless it makes a session or group of its own). restore_signals
            # gives it SIGPIPE and SIGXFSZ at their default actions (Python ignores both) before
            # prepare ignores those the row names, and close_fds no descriptor beyond 0, 1 and 2.
            program = subprocess.Popen(
                arguments, executable=executable, env=environment,
                stdin=streams.stdin, stdout=streams.stdout, stderr=streams.stderr,
                preexec_fn=prepare if closed or row.stdout == "file-at-limit" or row.ignored
                else None,
                start_new_session=True, close_fds=True, restore_signals=True)
        except (OSError, subprocess.SubprocessError) as error:
            return [f"could not start {command[-1]}: {error}"]
        finally:
            streams.close_given()
        deadline = time.monotonic() + time_limit

        kill = True
        try:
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
            if got != expected:
                sizes = (f"{len(got)} bytes, not the transcript's {len(expected)}"
                         if len(got) != len(expected) else "another text than the transcript")
                failures.append(f"standard output ({row.stdout}) got {sizes} (- expected, + got):"
                                "\n" + difference(expected, got))
            if row.stdout == "packets":
                ends = list(itertools.accumulate(len(packet) for packet in pieces[streams.reader]))
                if ends != flushed_at(expected):
                    failures.append(f"flushed after bytes {ends}, expected after "
                                    f"{flushed_at(expected)} (the end of each line that "
                                    "std::endl ends)")
        if streams.late_reader is not None:
            written = b"".join(read_all(streams.late_reader)).strip(b"\0")  # less the filling
            if written:
                failures.append(f"the full pipe took output after all: {show_bytes(written)}")
        if streams.input is not None:
            failures += check_input_unread(streams.input)
        if streams.file is not None:
            streams.file.seek(0)
            kept = streams.file.read()
            if kept:
                failures.append(f"the file at its size limit 0 holds {show_bytes(kept)}, "
                                "expected nothing")
    return failures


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
    parser.add_argument("--windows", action="store_true", help="a Windows program: CR LF")
    parser.add_argument("--time-limit", type=float, default=10, metavar="S")
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--list", action="store_true", help="list the rows")
    action.add_argument("--row", choices=ROWS, metavar="NAME", help="run this row")
    parser.add_argument("command", nargs="*", help="after --: [EMULATOR ...] PROGRAM")
    options = parser.parse_args()

    if options.list:
        for name, row in ROWS.items():
            reason = unavailable(row, options.windows)
            print(f"{name}\t{reason}" if reason else name)
        return 0

    row = ROWS[options.row]
    if not options.command:
        parser.error("--row needs the program to run, after --")
    reason = unavailable(row, options.windows)
    if not reason and row.no_argument_vector and len(options.command) > 1:
        reason = "an emulator starts the program and makes its argument vector itself"
    if reason:
        print(f"skipped: {reason}")
        return SKIPPED

    with open(options.transcript, "rb") as file:
        transcript = file.read()
    if len(transcript) != 133 or b"\r" in transcript:
        print(f"{options.transcript} is not the 133-byte transcript with LF line ends "
              "(has a checkout rewritten its line ends?)")
        return 1
    expected = transcript.replace(b"\n", b"\r\n") if options.windows else transcript

    # Whatever started this script may have left signals blocked or SIGCHLD ignored (which
    # would reap the program behind Popen's back); the program starts from the defaults.
    signal.pthread_sigmask(signal.SIG_SETMASK, [])
    signal.signal(signal.SIGCHLD, signal.SIG_DFL)
    become_subreaper()

    failures = run_row(row, options.command, expected, options.windows, options.time_limit)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
