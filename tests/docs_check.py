#!/usr/bin/env python3
"""Checks the docs' pages against what the commands they show really print.

The pages are every Markdown file at the top of the project and under exercises/ (PAGES), the
README first; each check looks at every page, so a command, a quote or an experiment is checked
wherever it stands. Run by `ctest --preset docs`, one check per test (a method check_NAME, and
its NAME in tests/CMakeLists.txt); CONTRIBUTING.md says what each one covers:

  scratch      a fresh copy of the project, a git repository of its own, with no build tree
  commands     every shell command of every page, in order, run in the scratch copy; the paths
               that the paragraph after a block names exist once it has run; PowerShell lines
  transcript   the README's transcript is tests/transcript.txt
  experiments  each experiment (a numbered item with a diff): its diff applied, its outcome,
               its quotes, its first error and its last screen
  generators   the experiments' first errors and last screens under Ninja and Ninja
               Multi-Config
  debugger     each gdb session, run in gdb, against what its page quotes of it

Its output is made to be the same on every machine: a fixed locale (so that GCC's quotes are
the pages'), the presets' own compilers, Unix Makefiles (but for the generators check), and
the scratch copy's path shown as ".../" (but where the rows of the last screen are counted).
"""

import argparse
import difflib
import os
import re
import select
import shlex
import signal
import shutil
import subprocess
import sys
import time
import unicodedata
from pathlib import Path

SHELL = {"sh", "bash", "shell"}
# cpp: code shown to be read, which nothing runs.
KINDS = SHELL | {"text", "diff", "powershell", "cpp"}
# An exercise's own page, whose commands run on the exercise's stub (the folder's name).
EXERCISE = re.compile(r"exercises/([^/]+)/README\.md")
ADDRESS = re.compile(r"0x[0-9a-f]+")
ELIDED = "..."  # a quoted line that stands for lines left out
# The pages, as patterns relative to the project: the README first, since its commands must run
# first in a copy with no build tree, then the others in order of their names.
PAGES = ("README.md", "*.md", "exercises/**/*.md")
# A PowerShell line after the first of its block: it runs only if the one before it worked.
GUARDED = re.compile(r"^if \(\$LASTEXITCODE -eq 0\) \{ .+ \}$")
# The line of a build's output that says what stopped it.
ERROR = re.compile(r"\berror\b", re.IGNORECASE)
# What a learner's terminal shows at once, in rows of COLUMNS characters (a line longer than
# that takes more than one row): what a change did must stand there.
SCREEN, COLUMNS = 23, 80
# What the scratch copies' paths are at least as long as, in characters: a learner's clone may
# well stand deep in their folders (/home/student/Documents/courses/cpp-2026/week-3/square_demo),
# and the lines that name it wrap there.
CLONE_PATH = 60
# A terminal's control sequences (colours), which take no room on the screen.
CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")
# The generators that IDEs and MinGW-w64 use, besides Unix Makefiles, under which the
# experiments' first errors and last screens are checked too.
OTHER_GENERATORS = ("Ninja", "Ninja Multi-Config")
# What a quote may name, in a comment before it, as the command whose output it quotes.
PRESET_BUILD = re.compile(r"cmake --preset ([\w-]+) && cmake --build --preset \1")
# What .ci/run may add to a command that the docs show: where its output goes.
REDIRECTIONS = re.compile(r"(\s+\d?>>?\S+)*")
# Lines that any change prints, and so show nothing of what it did.
BUILD_PROGRESS = re.compile(r"^\[ *\d+%\] ")
# What of the checks' own build tree's cache (--build) says where GoogleTest comes from.
GTEST_SETTINGS = ("FETCHCONTENT_SOURCE_DIR_GOOGLETEST", "CMAKE_DISABLE_FIND_PACKAGE_GTest",
                  "FETCHCONTENT_FULLY_DISCONNECTED", "SQUARE_DEMO_GTEST_URL", "GTest_DIR")


class Fence:
    """A fenced block of a Markdown file, with where it stands."""

    def __init__(self, path, line, info, indent, marker):
        self.path, self.line, self.info = path, line, info
        self.indent, self.marker = indent, marker
        self.lines = []  # its content, without the fence's own indentation
        self.section = self.item = self.command = None
        self.in_details = False
        self.after = []  # the paragraph that follows it

    def where(self):
        return f"{self.path}:{self.line}"


class Markdown:
    """A Markdown file as "## " sections, each a run of prose lines and fenced blocks (``` or
    ~~~, indented or not), with the number of the list item (1. or 1)) each stands in."""

    def __init__(self, path, name=None):
        self.name = name or path.name  # where the page stands in the project, as a/b.md
        self.text = path.read_text(encoding="utf-8")
        self.fences = []
        self.parts = {}  # (section, item): [("prose", line, text, in_details) or ("fence", f)]
        self.sections = set()
        section, item, fence, details, comment = "", None, None, False, None
        previous_fence, paragraph_open = None, False
        for number, line in enumerate(self.text.splitlines(), start=1):
            if fence is not None:
                closing = line.strip()
                if (closing.startswith(fence.marker) and not closing.strip(fence.marker[0])):
                    self.fences.append(fence)
                    previous_fence, paragraph_open, fence = fence, False, None
                else:
                    fence.lines.append(line[len(fence.indent):] if line.startswith(fence.indent)
                                       else line.lstrip())
                continue
            opening = re.match(r"^(\s*)(`{3,}|~{3,})\s*([^\s`]*)", line)
            if opening:
                fence = Fence(self.name, number, opening.group(3), opening.group(1),
                              opening.group(2))
                fence.section, fence.item, fence.in_details = section, item, details
                fence.command, comment = comment, None
                self.parts.setdefault((section, item), []).append(("fence", fence))
                continue
            stripped = line.strip()
            if previous_fence is not None:  # the paragraph after a block, up to a blank line
                if stripped:
                    previous_fence.after.append(stripped)
                    paragraph_open = True
                elif paragraph_open:
                    previous_fence = None
            if line.startswith("## "):
                section, item = line[3:].strip(), None
                self.sections.add(section)
                continue
            listed = re.match(r"^\s*(\d+)[.)]\s", line)
            if listed:
                item = int(listed.group(1))
            elif stripped and not line[0].isspace() and not stripped.startswith("<"):
                item = None  # a paragraph that is not indented ends the list
            if "<details>" in stripped:
                details = True
            found = re.match(r"^<!--\s*output of:\s*(.+?)\s*-->$", stripped)
            if found:
                comment = found.group(1)
            elif stripped:
                comment = None
            self.parts.setdefault((section, item), []).append(("prose", number, line, details))
            if "</details>" in stripped:
                details = False
        if fence is not None:
            raise SystemExit(f"{self.name}:{fence.line}: this block is never closed")

    def section(self, title):
        if title not in self.sections:
            raise SystemExit(f"{self.name} has no section \"## {title}\"")
        return [f for f in self.fences if f.section == title]

    def experiment_sections(self):
        """The sections that hold experiments: numbered items with a diff block."""
        return sorted({f.section for f in self.fences if f.info == "diff" and f.item is not None})


def pages_of(source):
    """The pages, each once, in the order of PAGES."""
    found = []
    for pattern in PAGES:
        for path in sorted(source.glob(pattern)):
            if path.is_file() and path not in found and "build" not in path.relative_to(
                    source).parts:
                found.append(path)
    return [Markdown(path, path.relative_to(source).as_posix()) for path in found]


def commands_of(fence):
    """The commands of a shell block: its lines, without comments, continuations joined."""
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


def runs_of(fence, skipped=None):
    """A quote's runs of lines between lines "...", each line with its line number, without
    the lines that skipped (a pattern) matches."""
    runs, run = [], []
    for offset, quoted in enumerate(fence.lines + [ELIDED]):
        if quoted.strip() == ELIDED:
            if run:
                runs.append(run)
            run = []
        elif not (skipped and skipped.match(quoted)):
            run.append((fence.line + 1 + offset, quoted.rstrip()))
    return runs


class Checker:
    def __init__(self, source, scratch, build):
        self.source, self.scratch, self.build = source, scratch, build
        self.project = self.copy_path("project")
        self.pages = pages_of(source)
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

    def copy_path(self, name):
        """Where the scratch copy of that name stands: in a folder deep enough for CLONE_PATH."""
        path = self.scratch / name
        short = CLONE_PATH - len(str(path))
        return path if short <= 0 else self.scratch / "clone".ljust(short - 1, "-") / name

    def problem(self, where, message):
        self.problems.append(f"{where}: {message}")

    def run(self, command, terminal=False, timeout=900, raw=False):
        """Runs a shell command in the scratch copy; returns its status and what it printed,
        with the copy's path shown as ".../" unless raw. On a terminal (a pseudo-terminal),
        programs behave as when a learner types the command. Whatever the command starts is
        killed once timeout seconds have passed."""
        import pty  # not on Windows, where the hosted workflow uses this file's reader

        reader, writer = pty.openpty() if terminal else os.pipe()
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
        status = -signal.SIGKILL if killed else process.wait()
        text = b"".join(chunks).decode("utf-8", "replace").replace("\r\n", "\n")
        return status, text if raw else self.shown(text)

    def shown(self, text):
        return text.replace(str(self.project) + "/", ".../")

    def run_all(self, commands, raw=False):
        """Runs commands one after the other: the first status that is not 0, and all output."""
        status, printed = 0, ""
        for command in commands:
            done, shown = self.run(command, raw=raw)
            status, printed = status or done, printed + shown
        return status, printed

    def git(self, *arguments):
        return subprocess.run(["git", "-c", "user.name=docs", "-c", "user.email=docs@localhost",
                               *arguments], cwd=self.project, env=self.env, check=False,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def find_quote(self, fence, printed, baseline, what):
        """Each run of the quote's lines between lines "..." stands in printed as it stands,
        line after line, the runs in order; and at least one of its lines is not in baseline,
        what the unchanged copy prints, so that the quote shows what the change did."""
        runs = runs_of(fence)
        if not runs:
            self.problem(fence.where(), f"{what}: the quote holds nothing but \"...\"")
            return
        lines = [line.rstrip() for line in printed.splitlines()]
        position = 0
        for run in runs:
            best, found, matched = locate([re.compile(re.escape(line)) for _, line in run],
                                          lines, position)
            if found:
                position = best + len(run)
                continue
            number, line = run[matched]
            if matched == 0:
                closest = difflib.get_close_matches(line, lines[position:], n=1, cutoff=0.5)
                found = (f"    closest printed: {closest[0]}" if closest else
                         "    nothing like it was printed")
            else:
                instead = lines[best + matched] if best + matched < len(lines) else "(the end)"
                found = f"    printed after the line above it instead: {instead}"
            self.problem(f"{fence.path}:{number}", f"{what}: this line is not in what the "
                         f"tools printed, where the page has it:\n      {line}\n{found}")
            return
        unchanged = {line.rstrip() for line in baseline.splitlines()}
        if all(line in unchanged or BUILD_PROGRESS.match(line) for run in runs for _, line in run):
            self.problem(fence.where(), f"{what}: the unchanged copy prints every line of this "
                                        "quote too (or it is a build's progress line), so it "
                                        "shows nothing of the change")

    # The checks.

    def check_scratch(self):
        if self.scratch.exists():
            shutil.rmtree(self.scratch)
        (self.scratch / "home").mkdir(parents=True)
        self.copy_project()

    def copy_project(self):
        """A fresh copy of the project at self.project, a git repository of its own."""
        if self.project.exists():
            shutil.rmtree(self.project)
        shutil.copytree(self.source, self.project,
                        ignore=shutil.ignore_patterns("build", ".git", "compile_commands.json"))
        for arguments in (("init", "-q"), ("add", "-A"), ("commit", "-q", "-m", "scratch")):
            done = self.git(*arguments)
            if done.returncode != 0:
                raise SystemExit(f"git {' '.join(arguments)} failed:\n{done.stdout}")
        self.hand_on_gtest_settings()

    def hand_on_gtest_settings(self):
        """The GoogleTest settings of the checks' own tree (--build), for the scratch copy's
        builds, so that they need no network where that tree needed none: its own settings, and
        where it fetched GoogleTest, the sources it fetched. Handed on as a first cache for each
        build tree that the pages' commands name."""
        cache = self.build / "CMakeCache.txt"
        if not cache.exists():
            raise SystemExit(f"{self.build} has not been configured: configure it first "
                             "(cmake --preset docs)")
        settings = {}
        for line in cache.read_text(encoding="utf-8").splitlines():
            found = re.match(r"^([A-Za-z_]+):(\w+)=(.*)$", line)
            if found and found.group(1) in GTEST_SETTINGS and found.group(3):
                settings[found.group(1)] = (found.group(2), found.group(3))
        fetched = self.build / "_deps" / "googletest-src"
        if "FETCHCONTENT_SOURCE_DIR_GOOGLETEST" not in settings and fetched.is_dir():
            settings["FETCHCONTENT_SOURCE_DIR_GOOGLETEST"] = ("PATH", str(fetched))
        if not settings:
            return
        shown = " ".join(" ".join(f.lines) if f.info in SHELL else f.command or ""
                         for page in self.pages for f in page.fences)
        trees = ({f"build/{name}" for name in re.findall(r"cmake --preset[ =]([\w-]+)", shown)}
                 | set(re.findall(r"-B ?(build/[\w./-]+)", shown)))
        for tree in sorted(trees):
            (self.project / tree).mkdir(parents=True, exist_ok=True)
            (self.project / tree / "CMakeCache.txt").write_text(
                "".join(f"{name}:{kind}={value}\n" for name, (kind, value) in settings.items()),
                encoding="utf-8")

    def page(self, name):
        found = [page for page in self.pages if page.name == name]
        if not found:
            raise SystemExit(f"there is no {name}")
        return found[0]

    def check_transcript(self):
        fences = [f for f in self.page("README.md").section("What it shows") if f.info == "text"]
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

    def experiment_sets(self):
        """Each section of experiments, on any page: (page, section, its command, its undo
        command, its experiments as {number: parts}). The command and the undo command are its
        last two shell blocks outside the numbered items."""
        found = []
        for page in self.pages:
            for title in page.experiment_sections():
                shell = [f for f in page.section(title) if f.item is None and f.info in SHELL]
                if len(shell) < 2:
                    raise SystemExit(f"{page.name}, {title}: expected two shell blocks last "
                                     "before the experiments, the command to run and the one "
                                     "that undoes a change")
                experiments = {item: parts for (section, item), parts in page.parts.items()
                               if section == title and item is not None}
                found.append((page, title, commands_of(shell[-2]), commands_of(shell[-1]),
                              experiments))
        return found

    def build_dev(self):
        """The dev build that the experiments and the debugger session start from, as the
        README's test command leaves it (that command itself is checked with the others)."""
        status, printed = self.run("cmake --preset dev && cmake --build --preset dev")
        if status != 0:
            raise SystemExit(f"the scratch copy's dev preset does not build:\n{printed[-3000:]}")

    def check_experiments(self):
        sets = self.experiment_sets()
        if not sets:
            self.problem("the docs", "no page has experiments (numbered items with a diff)")
        self.build_dev()
        # One job at a time where the command leaves it to the environment: the output of
        # parallel jobs comes in no fixed order, and a quote may interleave with another job's.
        self.env["CMAKE_BUILD_PARALLEL_LEVEL"] = "1"
        for page in self.pages:  # a diff elsewhere is one that nothing checks
            for fence in page.fences:
                if fence.info == "diff" and fence.item is None:
                    self.problem(fence.where(), "a diff block that is no experiment's: put it "
                                                "in a numbered item, where it is checked")
        for page, title, commands, undo, experiments in sets:
            self.experiments_in(page, title, commands, undo, experiments)

    def experiments_in(self, page, title, commands, undo, experiments):
        for fence in page.section(title):
            if fence.info == "text" and fence.item is None:
                self.problem(fence.where(), "a text block that is no experiment's: put it in a "
                                            "numbered item, where it is checked")
        # What the unchanged copy prints, for each command that a quote is checked against.
        baselines = {}

        def baseline(command):
            if command not in baselines:
                status, printed = self.run_all([command] if command else commands)
                if status != 0:
                    self.problem(page.name, f"{title}: on the unchanged copy, "
                                 f"{command or ' '.join(commands)} ends with status {status}:\n"
                                 f"{printed[-1500:]}")
                baselines[command] = printed
            return baselines[command]

        for fence in page.section(title):  # all before the first change
            if fence.item is not None and fence.info == "text":
                baseline(fence.command)
        for number, parts in sorted(experiments.items()):
            before, segments = segments_of(parts)
            what = f"{title}, experiment {number}"
            if not segments:
                self.problem(f"{page.name}, {what}", "it has no diff block")
            for part in before:
                if part[0] == "fence":
                    self.problem(part[1].where(), f"{what}: a block before the experiment's "
                                                  "diff, which nothing checks")
            for diff, after in segments:
                self.one_experiment(what, diff, after, commands, undo, baseline)

    def one_experiment(self, what, diff, after, commands, undo, baseline):
        prose = prose_of(after)
        claims_builds = re.search(r"\bstill builds\b", prose) is not None
        claims_no_build = re.search(r"\bdoes not build\b", prose) is not None
        if claims_builds == claims_no_build:
            self.problem(diff.where(), f"{what}: after its diff, say either \"still builds\" or "
                                       "\"does not build\", and not both")
            return
        tests = None
        if claims_builds:
            said = [outcome for outcome in ("fail", "pass")
                    if re.search(rf"\bthe tests {outcome}\b", prose)]
            if len(said) != 1:
                self.problem(diff.where(), f"{what}: say either \"the tests fail\" or \"the "
                                           "tests pass\", and not both")
            else:
                tests = said[0]
        patch = self.scratch / "experiment.diff"
        patch.write_text("\n".join(diff.lines) + "\n", encoding="utf-8")
        applied = self.git("apply", "--unidiff-zero", str(patch))  # hunks without context
        if applied.returncode != 0:
            self.problem(diff.where(), f"{what}: its diff no longer applies:\n"
                                       f"{applied.stdout.rstrip()}")
            return
        status, raw = self.run_all(commands, raw=True)
        printed = self.shown(raw)
        builds = self.run("cmake --build --preset dev")[0] == 0
        if builds != claims_builds:
            self.problem(diff.where(), f"{what}: the page says that it "
                         f"{'still builds' if claims_builds else 'does not build'}, but it "
                         f"{'builds' if builds else 'does not build'}")
        elif tests is not None and (status != 0) != (tests == "fail"):
            self.problem(diff.where(), f"{what}: the page says that the tests {tests}, but "
                         f"{' '.join(commands)} ends with status {status}")
        quotes = [part[1] for part in after if part[0] == "fence"]
        if not quotes:
            self.problem(diff.where(), f"{what}: it quotes nothing of what is printed")
        for fence in quotes:
            if fence.command and not PRESET_BUILD.fullmatch(fence.command):
                self.problem(fence.where(), f"{what}: the command named before this quote, "
                             f"{fence.command}, is not a preset's configure and build "
                             "(cmake --preset P && cmake --build --preset P)")
                continue
            if fence.info != "text":
                self.problem(fence.where(), f"{what}: a block of the kind \"{fence.info}\" "
                                            "after a diff: quotes are text blocks")
                continue
            shown = self.run(fence.command)[1] if fence.command else printed
            self.find_quote(fence, shown, baseline(fence.command), what)
            if builds and not fence.command:
                self.last_screen(what, fence, raw, baseline(None))
        if not builds and quotes and not quotes[0].command:
            self.first_error(what, quotes[0], printed)
        self.run_all(undo)
        left = self.git("status", "--porcelain").stdout
        if left:
            self.problem(diff.where(), f"{what}: the undo command ({'; '.join(undo)}) "
                                       f"leaves changes behind:\n{left}")
            self.git("checkout", "--", ".")

    def last_screen(self, what, quote, raw, baseline, generator="Unix Makefiles"):
        """A change that still builds: each line of the quote that the unchanged copy does not
        print (what the change did: the program's changed line, a test's message) stands whole
        in the last SCREEN rows of COLUMNS characters of what was printed (raw: with the copy's
        own path, as long as a learner's may be), so that the learner sees them without
        scrolling."""
        unchanged = {line.rstrip() for line in baseline.splitlines()}
        lines = raw.split("\n")
        if lines and lines[-1] == "":  # the row that the shell's prompt takes next
            lines.pop()
        screen, rows = set(), 0
        for line in reversed(lines):
            rows += rows_of(line)
            if rows > SCREEN:
                break
            screen.add(self.shown(line).rstrip())
        for run in runs_of(quote):
            for number, line in run:
                if line not in unchanged and line not in screen:
                    self.problem(f"{quote.path}:{number}", f"{what}: under {generator}, this "
                                 f"line is not in the last {SCREEN} rows printed at {COLUMNS} "
                                 f"columns, where the learner sees it at once:\n      {line}")

    def check_generators(self):
        """Each experiment again under each of OTHER_GENERATORS, in a fresh copy of its own
        with a dev build made by that generator: a change that does not build shows a line of
        its first quote as its first error, and a change that still builds shows what it did
        in the last SCREEN rows, as under Unix Makefiles."""
        if shutil.which("ninja") is None:
            self.problem("the docs", "ninja is not installed (Debian: ninja-build), so the "
                                     f"experiments cannot be checked under {OTHER_GENERATORS}")
            return
        sets = self.experiment_sets()
        for generator in OTHER_GENERATORS:
            self.project = self.copy_path("project-" + generator.replace(" ", "-").lower())
            self.copy_project()
            self.env["CMAKE_GENERATOR"] = generator
            self.build_dev()
            for _, title, commands, undo, experiments in sets:
                unchanged = self.run_all(commands)[1]
                for number, parts in sorted(experiments.items()):
                    for diff, after in segments_of(parts)[1]:
                        self.generator_experiment(f"{title}, experiment {number}", generator,
                                                  diff, after, commands, undo, unchanged)
            shutil.rmtree(self.project)

    def generator_experiment(self, what, generator, diff, after, commands, undo, unchanged):
        patch = self.scratch / "experiment.diff"
        patch.write_text("\n".join(diff.lines) + "\n", encoding="utf-8")
        if self.git("apply", "--unidiff-zero", str(patch)).returncode != 0:
            return  # docs_experiments says so
        raw = self.run_all(commands, raw=True)[1]
        printed = self.shown(raw)
        quotes = [part[1] for part in after if part[0] == "fence" and part[1].info == "text"
                  and not part[1].command]
        if re.search(r"\bdoes not build\b", prose_of(after)):
            if quotes:
                self.first_error(f"{what}, under {generator}", quotes[0], printed)
        else:
            for quote in quotes:
                self.last_screen(what, quote, raw, unchanged, generator)
        self.run_all(undo)
        self.git("checkout", "--", ".")

    def first_error(self, what, quote, printed):
        """A change that does not build: the first line that says error is the quote's, so that
        the error the page explains is the one that a learner sees first."""
        first = next((line.rstrip() for line in printed.splitlines() if ERROR.search(line)),
                     None)
        quoted = [line for run in runs_of(quote) for _, line in run]
        if first is not None and not any(line == first for line in quoted):
            self.problem(quote.where(), f"{what}: the first error printed is not one of this "
                                        f"quote's lines:\n      {first}")

    def debuggers(self):
        """Each gdb session, on any page: the section's shell block whose last command starts
        gdb, and its session, the one text block of that section."""
        found = []
        for page in self.pages:
            for title in sorted(page.sections):
                fences = page.section(title)
                shell = [f for f in fences if f.info in SHELL and commands_of(f)
                         and re.match(r"^(.*\b)?gdb ", commands_of(f)[-1])]
                if not shell:
                    continue
                sessions = [f for f in fences if f.info == "text"]
                if len(shell) != 1 or len(sessions) != 1 or len(fences) != 2:
                    raise SystemExit(f"{page.name}, {title}: expected one shell block, which "
                                     "starts gdb, and then the session as a text block")
                found.append((shell[0], sessions[0]))
        return found

    def check_debugger(self):
        sessions = self.debuggers()
        if not sessions:
            self.problem("the docs", "no page shows the debugger session of "
                                     "tests/debugger_session.gdb")
        for shell, session in sessions:
            self.one_session(shell, session)

    def one_session(self, shell, session):
        commands = commands_of(shell)
        start = re.match(r"^(.*\bgdb) (.+)$", commands[-1]) if commands else None
        if not start:
            self.problem(shell.where(), "its last command does not start gdb")
            return
        typed = [line[len("(gdb) "):].strip() for line in session.lines
                 if line.startswith("(gdb) ")]
        script = session_of(self.source / "tests" / "debugger_session.gdb")
        if typed != script:  # the test's session is the page's
            self.problem(session.where(), f"{session.section}: the page types "
                         f"{'; '.join(typed)}, but tests/debugger_session.gdb runs "
                         f"{'; '.join(script)}: the test checks another session than the "
                         "page's")
        self.build_dev()
        # gdb runs the session's commands in batch mode, as if typed at its prompt.
        batch = " ".join(["-batch", "-nx"] + [f"-ex {shlex.quote(c)}" for c in typed])
        printed = self.run_all(commands[:-1])[1]
        status, shown = self.run(f"{start.group(1)} {batch} {start.group(2)}", terminal=True,
                                 timeout=300)
        if status != 0:
            self.problem(shell.where(), f"gdb ended with status {status}:\n{shown[-2000:]}")
        self.match_session(session, printed + shown)

    def match_session(self, session, printed):
        """The session's runs of lines between lines "..." (what was typed, `(gdb) ...`, is not
        printed in batch mode) stand in gdb's output line after line, in order; each address
        matched to one of gdb's, the same address of the page always to the same gdb address and
        different ones to different ones."""
        lines = [line.rstrip() for line in printed.splitlines()]
        runs = [[(f"{session.path}:{number}", wanted) for number, wanted in run]
                for run in runs_of(session, re.compile(r"\(gdb\) "))]

        def pattern(wanted):
            return re.compile("".join("(0x[0-9a-f]+)" if ADDRESS.fullmatch(part)
                                      else re.escape(part)
                                      for part in re.split(r"(0x[0-9a-f]+)", wanted)))

        position, mapping = 0, {}
        for run in runs:
            best, found, matched = locate([pattern(wanted) for _, wanted in run], lines, position)
            if not found:
                where, wanted = run[matched]
                closest = difflib.get_close_matches(wanted, lines[best + matched:], n=1,
                                                    cutoff=0.5)
                self.problem(where, f"{session.section}: these lines are not in what gdb "
                                    "printed, one after the other, in this order (mark lines "
                                    f"left out with \"...\"):\n      {wanted}\n"
                             + (f"    closest printed: {closest[0]}" if closest else ""))
                return
            position = best + len(run)
            for (where, wanted), match in zip(run, found):
                for shown_address, gdb_address in zip(ADDRESS.findall(wanted), match.groups()):
                    known = mapping.get(shown_address)
                    other = next((r for r, g in mapping.items()
                                  if g == gdb_address and r != shown_address), None)
                    if known is not None and known != gdb_address:
                        self.problem(where, f"{session.section}: the page shows "
                                     f"{shown_address} here as on an earlier line, but gdb "
                                     f"printed {known} there and {gdb_address} here")
                    elif other is not None:
                        self.problem(where, f"{session.section}: gdb printed {gdb_address} "
                                     f"here and for the page's {other} earlier, but the "
                                     "page shows two different addresses")
                    mapping[shown_address] = gdb_address

    def check_commands(self):
        """Every shell command of every page that the other checks do not run, in the order of
        the pages, with these exceptions:
        - apt-get lines run as a simulation (apt-get install -s), which checks that every
          package they name exists, without installing anything or needing root;
        - commands of the Windows build under Wine (dev-mingw, wine), which this machine may
          lack, and the running of .ci/run itself: CI runs them, so they must stand in .ci/run or
          .ci/gate word for word;
        - PowerShell blocks, which no machine here runs: the hosted workflow runs them, as
          docs_lint.py reads them (its check powershell holds the two together); each line
          after the first of its block must start only if the one before it worked."""
        elsewhere = set()
        for _, _, commands, undo, _ in self.experiment_sets():
            elsewhere.update(commands + undo)
        for shell, _ in self.debuggers():
            elsewhere.update(commands_of(shell))
        ci = "".join((self.source / ".ci" / script).read_text(encoding="utf-8")
                     for script in ("run", "gate"))  # .ci/run and its gates
        ci_lines = re.sub(r"\\\n\s*", " ", ci).splitlines()  # continuations joined
        for page in self.pages:
            for fence in page.fences:
                if fence.info not in KINDS:
                    self.problem(fence.where(), f"a block of the kind \"{fence.info}\": mark it "
                                                f"one of {', '.join(sorted(KINDS))}")
                elif fence.info == "powershell":
                    self.powershell_block(fence)
                elif fence.info in SHELL and EXERCISE.fullmatch(page.name):
                    self.exercise_commands(fence, EXERCISE.fullmatch(page.name).group(1))
                elif fence.info in SHELL:
                    for command in commands_of(fence):
                        if command not in elsewhere:
                            self.one_command(fence, command, ci, ci_lines)
                    self.paths_left_behind(fence)

    def powershell_block(self, fence):
        lines = [line.strip() for line in fence.lines if line.strip()]
        for number, line in enumerate(lines):
            if "&&" in line:
                self.problem(fence.where(), "Windows PowerShell 5.1 has no &&: one command a "
                                            f"line:\n      {line}")
            elif number > 0 and not GUARDED.match(line):
                self.problem(fence.where(), "PowerShell runs this line even when the one before "
                             "it failed: write it as if ($LASTEXITCODE -eq 0) { ... }:\n"
                             f"      {line}")

    def one_command(self, fence, command, ci, ci_lines):
        plain = re.sub(r"^sudo ", "", command)
        if re.match(r"^apt-get install ", plain):
            status, printed = self.run(plain.replace("apt-get install", "apt-get install -s", 1))
        elif re.match(r"^apt-get update\b", plain):
            status, printed = (0, "") if "apt-get update" in ci else (1, "")
        elif re.fullmatch(r"(CI=\S+ )?bash \.ci/run( </dev/null)?", plain):
            status, printed = 0, ""  # what runs this check
        elif re.search(r"dev-mingw|\bwine\b|\.ci/run", plain):
            # A line of .ci/run, continuations joined, is this command, maybe redirected.
            stands = any(line.strip().startswith(plain)
                         and REDIRECTIONS.fullmatch(line.strip()[len(plain):])
                         for line in ci_lines)
            status, printed = (0 if stands else 1), "it is no line of CI's, word for word"
        else:
            status, printed = self.run(plain)
        if status != 0:
            self.problem(fence.where(), f"this command failed:\n      {command}\n"
                                        f"{printed[-1500:]}")

    def exercise_commands(self, fence, exercise):
        """An exercise's commands, on its stub, which its page says compiles and fails its
        tests: they end with a status other than 0, after CTest's build of the exercise passed
        and its tests failed."""
        status, printed = self.run_all(commands_of(fence))
        built = re.search(rf"^\s*\d+/\d+ Test +#\d+: {re.escape(exercise)}\.build \.+ +Passed",
                          printed, re.MULTILINE)
        failed = re.search(rf"^\s*\d+/\d+ Test +#\d+: {re.escape(exercise)}\.results "
                           r"\.+\*+Failed", printed, re.MULTILINE)
        if status == 0 or not built or not failed:
            self.problem(fence.where(), f"on the stub of {exercise}, these commands must build "
                         f"it ({exercise}.build Passed) and fail its tests ({exercise}.results "
                         "Failed), "
                         f"but they end with status {status}:\n{printed[-1500:]}")

    def paths_left_behind(self, fence):
        """The paths that the paragraph after a block names, in backticks (`~/...`, `build/...`),
        are there once the block has run."""
        for path in re.findall(r"`((?:~|build)/[^`\s]*)`", " ".join(fence.after)):
            where = (self.scratch / "home" / path[2:] if path.startswith("~/")
                     else self.project / path)
            if not where.exists():
                self.problem(fence.where(), f"the text after this block names {path}, which "
                                            "is not there once the block has run")


def rows_of(line):
    """The rows that a line takes on a screen COLUMNS characters wide."""
    width = 0
    for character in CONTROL.sub("", line).split("\r")[-1]:
        if character == "\t":
            width += 8 - width % 8
        elif not unicodedata.combining(character):
            width += 2 if unicodedata.east_asian_width(character) in "WF" else 1
    return max(1, -(-width // COLUMNS))


def segments_of(parts):
    """An experiment's parts as what stands before its first diff, and each diff with the parts
    that follow it."""
    before, segments = [], []
    for part in parts:
        if part[0] == "fence" and part[1].info == "diff":
            segments.append((part[1], []))
        elif segments:
            segments[-1][1].append(part)
        else:
            before.append(part)
    return before, segments


def prose_of(parts):
    """The prose of parts, outside <details>."""
    return " ".join(part[2].strip() for part in parts if part[0] == "prose" and not part[3])


def locate(patterns, lines, position):
    """Where the patterns match lines one after the other, from position on: (start, matches,
    their number). Where they match nowhere, (where most of the first ones match, None, how
    many do)."""
    best, matched = position, 0
    for start in range(position, len(lines)):
        matches = []
        for pattern, line in zip(patterns, lines[start:]):
            match = pattern.fullmatch(line)
            if not match:
                break
            matches.append(match)
        if len(matches) == len(patterns):
            return start, matches, len(matches)
        if len(matches) > matched:
            best, matched = start, len(matches)
    return best, None, matched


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



def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--scratch", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("check", choices=[name[len("check_"):] for name in dir(Checker)
                                          if name.startswith("check_")])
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
