#!/usr/bin/env python3
"""Checks README.md and CONTRIBUTING.md against what the commands they show really print.

Run by `ctest --preset docs`, one check per test:

  scratch      copies the project into a scratch folder (a git repository of its own, so that
               the README's undo command works there) and builds it with the dev preset
  transcript   the README's transcript is tests/transcript.txt, byte for byte
  experiments  each "Try it" experiment: its diff applied in the scratch copy, the README's
               command run there, every line it quotes found in what the tools printed, in
               order and line after line (".../" standing for the scratch copy, a line "..."
               for lines left out), what it says of the build true,
               and the README's undo command undoing it
  debugger     the debugger section's command run in the scratch copy, with the commands of
               its session given to gdb, every line it quotes of gdb's found in order, and
               its addresses equal where the README's are and different where they are not
  commands     every other fenced shell command of README.md and CONTRIBUTING.md, run in the
               scratch copy in the order they stand; see check_commands() for the few that run
               elsewhere
  tables       CONTRIBUTING.md's tables: the tests name every test that CTest has and no other,
               the gates list the steps of .ci/run in their order, the layout every file

Its output is made to be the same on every machine: a fixed locale (so that GCC's quotes are
the README's), the dev preset's own compiler and generator, one test at a time.
"""

import argparse
import difflib
import os
import pty
import re
import select
import shlex
import signal
import shutil
import subprocess
import sys
import time
from pathlib import Path

SHELL_FENCES = {"sh", "bash", "shell"}
ADDRESS = re.compile(r"0x[0-9a-f]+")
ELIDED = "..."  # a quoted line that stands for lines left out


class Fence:
    """A fenced block of a Markdown file, with where it stands."""

    def __init__(self, path, line, info, lines, section, item, indent):
        self.path = path  # the file's name, for messages
        self.line = line  # of its opening fence, counted from 1
        self.info = info  # "sh", "text", "diff", ...
        self.lines = lines  # its content, without the fence's own indentation
        self.section = section  # the "## " heading it stands under
        self.item = item  # the number of the list item it belongs to, or None
        self.indent = indent

    def where(self):
        return f"{self.path}:{self.line}"


class Markdown:
    def __init__(self, path):
        self.path = path
        self.name = path.name
        self.text = path.read_text(encoding="utf-8")
        self.fences = []
        self.prose = {}  # (section, item): the lines outside fences
        section, item, fence = "", None, None
        for number, line in enumerate(self.text.splitlines(), start=1):
            if fence is not None:
                if line.strip() == "```" and line.startswith(fence.indent):
                    self.fences.append(fence)
                    fence = None
                else:
                    fence.lines.append(line[len(fence.indent):])
                continue
            opening = re.match(r"^(\s*)```(\S*)\s*$", line)
            if opening:
                fence = Fence(self.name, number, opening.group(2), [], section, item,
                              opening.group(1))
                continue
            if line.startswith("## "):
                section, item = line[3:].strip(), None
            elif re.match(r"^\d+\. ", line):
                item = int(line.split(".")[0])
            self.prose.setdefault((section, item), []).append(line)
        if fence is not None:
            raise SystemExit(f"{self.name}:{fence.line}: this fence is never closed")

    def section(self, title):
        fences = [f for f in self.fences if f.section == title]
        if not any(line == "## " + title for line in self.text.splitlines()):
            raise SystemExit(f"{self.name} has no section \"## {title}\"")
        return fences


def commands_of(fence):
    """The commands of a shell fence: its lines, without comments, continuations joined."""
    commands, pending = [], ""
    for line in fence.lines:
        line = pending + line.strip()
        pending = ""
        if line.endswith("\\"):
            pending = line[:-1] + " "
            continue
        if line and not line.startswith("#"):
            commands.append(line)
    return commands


class Checker:
    def __init__(self, source, scratch, build):
        self.source = source
        self.scratch = scratch
        self.project = scratch / "project"
        self.build = build
        self.readme = Markdown(source / "README.md")
        self.contributing = Markdown(source / "CONTRIBUTING.md")
        self.problems = []
        self.env = {
            name: value
            for name, value in os.environ.items()
            if not name.startswith(("CMAKE_", "CTEST_", "GTEST_", "LC_", "ASAN_"))
            and name not in {"CC", "CXX", "CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS",
                             "MAKEFLAGS", "LANG", "LANGUAGE"}
        }
        self.env.update(LC_ALL="C.UTF-8", CMAKE_GENERATOR="Unix Makefiles",
                        CMAKE_BUILD_PARALLEL_LEVEL=str(os.cpu_count() or 2),
                        HOME=str(scratch / "home"))

    def problem(self, where, message):
        self.problems.append(f"{where}: {message}")

    def run(self, command, terminal=False, timeout=900):
        """Runs a shell command in the scratch copy; returns its status and what it printed,
        with the scratch copy's path as "...". On a terminal (a pseudo-terminal), programs
        behave as when a learner types the command: a program's output then reaches the screen
        line by line. Whatever the command starts is killed once timeout seconds have passed."""
        if terminal:
            reader, writer = pty.openpty()
        else:
            reader, writer = os.pipe()
        process = subprocess.Popen(["bash", "-c", command], cwd=self.project, env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=writer, stderr=writer,
                                   start_new_session=True)
        os.close(writer)
        chunks, deadline, killed = [], time.monotonic() + timeout, False
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([reader], [], [], left)[0]:
                os.killpg(process.pid, signal.SIGKILL)
                chunks.append(f"\n[killed after {timeout} s]\n".encode())
                killed = True
                break
            try:
                chunk = os.read(reader, 65536)
            except OSError:  # a terminal whose other side has closed
                chunk = b""
            if not chunk:
                break
            chunks.append(chunk)
        os.close(reader)
        status = process.wait()
        if killed:
            status = -signal.SIGKILL
        text = b"".join(chunks).decode("utf-8", "replace").replace("\r\n", "\n")
        return status, self.shorten(text)

    def shorten(self, text):
        return text.replace(str(self.project) + "/", ".../")

    def git(self, *arguments):
        return subprocess.run(["git", "-c", "user.name=docs", "-c", "user.email=docs@localhost",
                               *arguments], cwd=self.project, env=self.env, check=False,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def find_in_order(self, fence, printed, what):
        """The quoted lines, found in printed: each run of them between lines "..." as it
        stands, line after line, and the runs in the same order."""
        lines = [line.rstrip() for line in printed.splitlines()]
        runs, run = [], []
        for offset, quoted in enumerate(fence.lines + [ELIDED]):
            if quoted.rstrip() == ELIDED:
                if run:
                    runs.append(run)
                run = []
            else:
                run.append((fence.line + 1 + offset, quoted.rstrip()))
        position = 0
        for run in runs:
            wanted = [line for _, line in run]
            # Where the run starts, or else where most of its first lines stand.
            best, matched = None, 0
            for index in range(position, len(lines)):
                count = 0
                while (count < len(wanted) and index + count < len(lines)
                       and lines[index + count] == wanted[count]):
                    count += 1
                if count > matched:
                    best, matched = index, count
                if count == len(wanted):
                    break
            if matched == len(wanted):
                position = best + len(wanted)
                continue
            number, line = run[matched]
            if matched == 0:
                closest = difflib.get_close_matches(line, lines[position:], n=1, cutoff=0.5)
                found = (f"    closest printed: {closest[0]}" if closest else
                         "    nothing like it was printed")
            else:
                printed_instead = (lines[best + matched] if best + matched < len(lines)
                                   else "(the end)")
                found = (f"    printed after the line above it instead: {printed_instead}")
            self.problem(f"{fence.path}:{number}",
                         f"{what}: this line is not in what the tools printed, where the README "
                         f"has it:\n      {line}\n{found}")
            return

    # The checks.

    def check_scratch(self):
        if self.scratch.exists():
            shutil.rmtree(self.scratch)
        shutil.copytree(self.source, self.project,
                        ignore=shutil.ignore_patterns("build", ".git", "compile_commands.json"))
        (self.scratch / "home").mkdir()
        for arguments in (("init", "-q"), ("add", "-A"), ("commit", "-q", "-m", "scratch")):
            done = self.git(*arguments)
            if done.returncode != 0:
                raise SystemExit(f"git {' '.join(arguments)} failed:\n{done.stdout}")
        status, printed = self.run("cmake --preset dev && cmake --build --preset dev")
        if status != 0:
            raise SystemExit(f"the scratch copy does not build:\n{printed}")

    def check_transcript(self):
        fences = [f for f in self.readme.section("What it shows") if f.info == "text"]
        if not fences:
            raise SystemExit("README.md, What it shows: there is no transcript (a text block)")
        fence = fences[0]
        expected = (self.source / "tests" / "transcript.txt").read_text(encoding="utf-8")
        shown = "\n".join(fence.lines) + "\n"
        if shown == expected:
            return
        shown_lines, expected_lines = shown.split("\n"), expected.split("\n")
        for number, (line, wanted) in enumerate(zip(shown_lines, expected_lines)):
            if line != wanted:
                self.problem(f"{fence.path}:{fence.line + 1 + number}",
                             f"the transcript's line {number + 1} is not tests/transcript.txt's:"
                             f"\n      README:     {line!r}\n      transcript: {wanted!r}")
                return
        self.problem(fence.where(), f"the transcript has {len(shown_lines) - 1} lines, "
                                    f"tests/transcript.txt {len(expected_lines) - 1}")

    def try_it(self):
        """The command that each experiment runs, the undo command, and the experiments."""
        fences = self.readme.section("Try it")
        shell = [f for f in fences if f.item is None and f.info in SHELL_FENCES]
        if len(shell) < 2:
            raise SystemExit("README.md, Try it: expected two shell blocks last before the "
                             "experiments, the command to run and the one that undoes a change")
        shell = shell[-2:]
        experiments = {}
        for fence in fences:
            if fence.item is not None:
                experiments.setdefault(fence.item, []).append(fence)
        return commands_of(shell[0]), commands_of(shell[1]), experiments

    def check_experiments(self):
        commands, undo, experiments = self.try_it()
        if not experiments:
            self.problem("README.md", "Try it has no experiments")
        for number, fences in sorted(experiments.items()):
            what = f"Try it, experiment {number}"
            diffs = [f for f in fences if f.info == "diff"]
            if len(diffs) != 1:
                self.problem(fences[0].where(), f"{what}: expected one diff block, not "
                                                f"{len(diffs)}")
                continue
            diff = diffs[0]
            prose = " ".join(self.readme.prose.get(("Try it", number), []))
            says_builds = re.search(r"\bstill builds\b", prose) is not None
            says_fails = re.search(r"\bdoes not build\b", prose) is not None
            if says_builds == says_fails:
                self.problem(diff.where(), f"{what}: say either \"still builds\" or \"does not "
                                           "build\", and not both")
                continue
            patch = self.scratch / f"experiment-{number}.diff"
            patch.write_text("\n".join(diff.lines) + "\n", encoding="utf-8")
            applied = self.git("apply", "--unidiff-zero", str(patch))  # hunks without context
            if applied.returncode != 0:
                self.problem(diff.where(), f"{what}: its diff no longer applies:\n"
                                           f"{applied.stdout.rstrip()}")
                continue
            printed = ""
            for command in commands:
                printed += self.run(command)[1]
            builds = self.run("cmake --build --preset dev")[0] == 0
            if builds != says_builds:
                self.problem(diff.where(), f"{what}: the README says that it "
                             f"{'still builds' if says_builds else 'does not build'}, but it "
                             f"{'builds' if builds else 'does not build'}")
            quotes = [f for f in fences if f.info == "text" and f.lines]
            if not quotes:
                self.problem(diff.where(), f"{what}: it quotes nothing of what is printed")
            for fence in quotes:
                self.find_in_order(fence, printed, what)
            for command in undo:
                self.run(command)
            left = self.git("status", "--porcelain").stdout
            if left:
                self.problem(diff.where(), f"{what}: the undo command ({'; '.join(undo)}) "
                                           f"leaves changes behind:\n{left}")
                self.git("checkout", "--", ".")

    def debugger(self):
        fences = self.readme.section("See it in a debugger")
        shell = [f for f in fences if f.info in SHELL_FENCES]
        sessions = [f for f in fences if f.info == "text"]
        if len(shell) != 1 or not sessions:
            raise SystemExit("README.md, See it in a debugger: expected one shell block, which "
                             "starts gdb, and then the session as a text block")
        return shell[0], sessions[0]

    def check_debugger(self):
        shell, session = self.debugger()
        commands = commands_of(shell)
        start = re.match(r"^(.*\bgdb) (.+)$", commands[-1]) if commands else None
        if not start:
            self.problem(shell.where(), "its last command does not start gdb")
            return
        typed = [line[len("(gdb) "):] for line in session.lines if line.startswith("(gdb) ")]
        # gdb runs the session's commands in batch mode, as if typed at its prompt.
        batch = " ".join(["-batch", "-nx"] + [f"-ex {shlex.quote(c)}" for c in typed])
        printed = ""
        for command in commands[:-1]:
            printed += self.run(command)[1]
        status, shown = self.run(f"{start.group(1)} {batch} {start.group(2)}", terminal=True,
                                 timeout=300)
        printed += shown
        if status != 0:
            self.problem(shell.where(), f"gdb ended with status {status}:\n{shown[-2000:]}")
        self.match_session(session, printed)

    def match_session(self, session, printed):
        """The session's lines in order, each address matched to one of gdb's, the same README
        address always to the same gdb address and different ones to different ones."""
        lines = [line.rstrip() for line in printed.splitlines()]
        position, mapping = 0, {}
        for offset, wanted in enumerate(session.lines):
            if wanted.startswith("(gdb) ") or wanted.strip() in ("", ELIDED):
                continue
            where = f"{session.path}:{session.line + 1 + offset}"
            addresses = ADDRESS.findall(wanted)
            pattern = re.compile("".join(
                "(0x[0-9a-f]+)" if ADDRESS.fullmatch(part) else re.escape(part)
                for part in re.split(r"(0x[0-9a-f]+)", wanted.rstrip())))
            for index in range(position, len(lines)):
                found = pattern.fullmatch(lines[index])
                if found:
                    break
            else:
                closest = difflib.get_close_matches(wanted, lines[position:], n=1, cutoff=0.5)
                self.problem(where, "See it in a debugger: this line is not in what gdb printed"
                                    f" (or not in this order):\n      {wanted}\n"
                             + (f"    closest printed: {closest[0]}" if closest else ""))
                return
            position = index + 1
            for readme_address, gdb_address in zip(addresses, found.groups()):
                known = mapping.get(readme_address)
                other = next((r for r, g in mapping.items()
                              if g == gdb_address and r != readme_address), None)
                if known is not None and known != gdb_address:
                    self.problem(where, f"See it in a debugger: the README shows {readme_address}"
                                        " here as on an earlier line, but gdb printed "
                                        f"{known} there and {gdb_address} here:\n      "
                                        f"{lines[index]}")
                elif other is not None:
                    self.problem(where, f"See it in a debugger: gdb printed {gdb_address} here "
                                        f"and for the README's {other} earlier, but the README "
                                        f"shows two different addresses:\n      {lines[index]}")
                mapping[readme_address] = gdb_address

    def check_commands(self):
        """Every fenced shell command that the other checks do not run, in the order of the two
        files, with these exceptions:
        - apt-get lines run as a simulation (apt-get install -s), which checks that every
          package they name exists, without installing anything or needing root;
        - commands of the Windows build under Wine (dev-mingw, wine), which this machine may
          lack, and the running of .ci/run itself: .ci/run runs them, so they must stand in it
          word for word."""
        for document in (self.readme, self.contributing):
            for fence in document.fences:
                if fence.info not in SHELL_FENCES | {"text", "diff"}:
                    self.problem(fence.where(), f"a block of the kind \"{fence.info}\": mark it "
                                                "sh, to have it run, or text or diff")
        commands, undo, _ = self.try_it()
        elsewhere = set(commands + undo + commands_of(self.debugger()[0]))
        ci = (self.source / ".ci" / "run").read_text(encoding="utf-8")
        for document in (self.readme, self.contributing):
            for fence in (f for f in document.fences if f.info in SHELL_FENCES):
                for command in commands_of(fence):
                    if command in elsewhere:
                        continue
                    plain = re.sub(r"^sudo ", "", command)
                    if re.match(r"^apt-get install ", plain):
                        status, printed = self.run(plain.replace("apt-get install",
                                                                 "apt-get install -s", 1))
                    elif re.match(r"^apt-get update\b", plain):
                        status, printed = (0, "") if "apt-get update" in ci else (1, "")
                    elif re.search(r"dev-mingw|\bwine\b|\.ci/run", plain):
                        status = 0 if plain in ci or re.search(r"\.ci/run\b", plain) else 1
                        printed = "it does not stand in .ci/run, word for word"
                    else:
                        status, printed = self.run(plain)
                    if status != 0:
                        self.problem(fence.where(), f"this command failed:\n      {command}\n"
                                                    f"{printed[-1500:]}")

    def check_tables(self):
        listed = subprocess.run(["ctest", "-N", "--test-dir", str(self.build)], env=self.env,
                                stdout=subprocess.PIPE, text=True, check=True).stdout
        tests = re.findall(r"^\s*Test\s+#\d+: (\S+)", listed, re.MULTILINE)
        rows = self.table("What the tests cover")
        names = {name: row for row in rows for name in re.findall(r"`([^`]+)`", row[1][0])}
        for name, (line, _) in names.items():
            if not any(t == name or t.startswith(name + "/") for t in tests):
                self.problem(f"CONTRIBUTING.md:{line}", f"no test is named {name}")
        for test in tests:
            if not any(test == n or test.startswith(n + "/") for n in names):
                self.problem("CONTRIBUTING.md", f"the table of tests does not name {test}")
        ci = (self.source / ".ci" / "run").read_text(encoding="utf-8")
        steps = [s for s in ci_steps(ci) if not s.startswith("installing")]
        gates = [re.sub(r"`", "", row[1][0]) for row in self.table("Gates")]
        for number, (step, gate) in enumerate(zip(steps, gates)):
            if step != gate:
                self.problem("CONTRIBUTING.md", f"the table of gates differs from .ci/run at "
                                                f"step {number + 1}:\n      .ci/run: {step}\n"
                                                f"      table:   {gate}")
                break
        else:
            if len(steps) != len(gates):
                self.problem("CONTRIBUTING.md", f"the table of gates has {len(gates)} rows, "
                                                f".ci/run {len(steps)} steps")

        files = self.project_files()
        paths = [(line, path) for line, cells in self.table("Layout")
                 for path in re.findall(r"`([^`]+)`", cells[0])]
        for line, path in paths:
            if not (self.source / path).exists():
                self.problem(f"CONTRIBUTING.md:{line}", f"there is no {path}")
        for name in files:
            if not any(name == p or (p.endswith("/") and name.startswith(p)) for _, p in paths):
                self.problem("CONTRIBUTING.md", f"the layout does not name {name}")

    def project_files(self):
        """The files that git tracks, or would: those it does not ignore."""
        listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                                cwd=self.source, stdout=subprocess.PIPE, text=True, check=False)
        if listed.returncode == 0:
            return [name for name in listed.stdout.splitlines() if (self.source / name).exists()]
        return [str(path.relative_to(self.source)) for path in self.source.rglob("*")
                if path.is_file() and path.relative_to(self.source).parts[0] not in
                {"build", ".git", "compile_commands.json"}]

    def table(self, title):
        """The rows of the first table under a "## " heading of CONTRIBUTING.md, without its
        header: (line number, cells)."""
        rows, inside = [], False
        for number, line in enumerate(self.contributing.text.splitlines(), start=1):
            if line.startswith("## "):
                if inside:
                    break
                inside = line[3:].strip() == title
            elif inside and line.startswith("|"):
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                rows.append((number, cells))
            elif inside and rows:
                break
        if len(rows) < 3:
            raise SystemExit(f"CONTRIBUTING.md has no table under \"## {title}\"")
        return rows[2:]


def ci_steps(text):
    """The titles of .ci/run's steps in the order they run, a loop's once for each value."""
    steps, loop = [], None
    for line in text.splitlines():
        line = line.strip()
        opening = re.match(r'^for (\w+) in (.+); do$', line)
        if opening:
            loop = (opening.group(1), opening.group(2).split(), [])
            continue
        if loop is not None and line == "done":
            name, values, titles = loop
            steps += [t.replace("$" + name, v) for v in values for t in titles]
            loop = None
            continue
        step = re.match(r'^step "([^"]*)"', line)
        if step:
            (loop[2] if loop is not None else steps).append(step.group(1))
    return [s for s in steps if s != "all gates passed"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--scratch", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("check", choices=["scratch", "transcript", "experiments", "debugger",
                                          "commands", "tables"])
    arguments = parser.parse_args()
    checker = Checker(arguments.source.resolve(), arguments.scratch.resolve(),
                      arguments.build.resolve())
    getattr(checker, "check_" + arguments.check)()
    if checker.problems:
        print(f"The docs say what a run contradicts ({len(checker.problems)}):")
        for problem in checker.problems[:10]:
            print("- " + problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
