"""Scratch copies of the project, in which the checks run what the pages show.

Each check that runs commands makes copies of its own, so that checks run side by side. A copy
is a git repository of its own, without build trees; its output is made the same on every
machine: a fixed locale (so that GCC's quotes are the pages'), Unix Makefiles unless a check
asks for another generator, HOME a folder of the check's own, and the copy's path shown as
".../" where the output is compared with a page.
"""

import json
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import time

from pages import SHELL, configure_presets

# What the copies' paths are at least as long as, in characters: a learner's clone may well
# stand deep in their folders (/home/student/Documents/courses/cpp-2026/week-3/square_demo), and
# the lines that name it wrap there.
CLONE_PATH = 60
# The entry of a build tree's cache that names the entries that say where GoogleTest comes from
# (cmake/googletest.cmake).
GTEST_SETTINGS = "SQUARE_DEMO_GTEST_SETTINGS"


class Failure(Exception):
    """What stops a check before it can say anything else (a copy that does not build)."""


def jobs():
    """The jobs that a check runs at most at once: as many as the caller gives builds (CI gives
    each gate a share of the cores), or one a core."""
    given = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "")
    if given and not given.isdigit():
        raise Failure(f"CMAKE_BUILD_PARALLEL_LEVEL is {given!r}: give a number of jobs")
    return max(1, int(given or os.cpu_count() or 2))


def side_by_side(count):
    """(how many run at once, the jobs of each): count copies, or commands, that a check runs
    side by side share its jobs, so that the check runs no more than jobs() at once."""
    at_once = max(1, min(count, jobs()))
    return at_once, max(1, jobs() // at_once)


def environment(home, generator="Unix Makefiles", jobs_given=None):
    """This process's environment, without what would change what the tools print, with
    jobs_given (by default, jobs()) for builds and for CTest alike: nothing compares the order
    in which CTest's tests end."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith(("CMAKE_", "CTEST_", "GTEST_", "LC_", "ASAN_"))
           and name not in {"CC", "CXX", "CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS", "MAKEFLAGS",
                            "LANG", "LANGUAGE", "PYTHONDONTWRITEBYTECODE"}}
    given = str(jobs_given or jobs())
    env.update(LC_ALL="C.UTF-8", CMAKE_GENERATOR=generator, CMAKE_BUILD_PARALLEL_LEVEL=given,
               CTEST_PARALLEL_LEVEL=given, HOME=str(home))
    return env


class Copy:
    """A copy of the project at path, with a HOME of its own beside it; its builds run jobs
    jobs at once (by default, jobs())."""

    def __init__(self, source, folder, name, build, trees=(), generator="Unix Makefiles",
                 jobs=None):
        self.source = source
        short = CLONE_PATH - len(str(folder / name))
        self.path = folder / name if short <= 0 else folder / "clone".ljust(short - 1, "-") / name
        self.home = folder / f"{name}-home"
        self.env = environment(self.home, generator, jobs)
        for old in (self.path, self.home):
            if old.exists():
                shutil.rmtree(old)
        self.home.mkdir(parents=True)
        shutil.copytree(source, self.path, ignore=shutil.ignore_patterns(
            "build", ".git", "compile_commands.json", "__pycache__"))
        for arguments in (("init", "-q"), ("add", "-A"), ("commit", "-q", "-m", "scratch")):
            done = self.git(*arguments)
            if done.returncode != 0:
                raise Failure(f"git {' '.join(arguments)} failed:\n{done.stdout}")
        self.hand_on_gtest_settings(build, trees)

    def hand_on_gtest_settings(self, build, trees):
        """The GoogleTest settings of the docs' own tree (build), for the copy's build trees
        (trees: build/NAME), so that they need no network where that tree needed none: its own
        settings and, where it fetched GoogleTest, the sources it fetched, as a first cache."""
        cache = build / "CMakeCache.txt"
        if not cache.exists():
            raise Failure(f"{build} has not been configured: configure it first "
                          "(cmake --preset docs)")
        entries = {}
        for line in cache.read_text(encoding="utf-8").splitlines():
            found = re.match(r"^([A-Za-z_]+):(\w+)=(.*)$", line)
            if found:
                entries[found.group(1)] = (found.group(2), found.group(3))
        if GTEST_SETTINGS not in entries:
            raise Failure(f"{cache} has no {GTEST_SETTINGS}: configure {build} again")
        settings = {name: entries[name] for name in entries[GTEST_SETTINGS][1].split(";")
                    if name in entries and not re.fullmatch(r"|.*-NOTFOUND", entries[name][1])}
        fetched = build / "_deps" / "googletest-src"
        if "FETCHCONTENT_SOURCE_DIR_GOOGLETEST" not in settings and fetched.is_dir():
            settings["FETCHCONTENT_SOURCE_DIR_GOOGLETEST"] = ("PATH", str(fetched))
        if not settings:
            return
        for tree in sorted(trees):
            (self.path / tree).mkdir(parents=True, exist_ok=True)
            (self.path / tree / "CMakeCache.txt").write_text(
                "".join(f"{name}:{kind}={value}\n" for name, (kind, value) in settings.items()),
                encoding="utf-8")

    def shown(self, text):
        return text.replace(str(self.path) + "/", ".../")

    def run(self, command, terminal=False, timeout=900, raw=False):
        """Runs a shell command in the copy: its status and what it printed, with the copy's
        path shown as ".../" unless raw. On a terminal (a pseudo-terminal), programs behave as
        when a learner types the command. Whatever the command starts is killed once timeout
        seconds have passed."""
        import pty  # not on Windows, where the hosted workflow uses the pages alone

        reader, writer = pty.openpty() if terminal else os.pipe()
        process = subprocess.Popen(["bash", "-c", command], cwd=self.path, env=self.env,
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

    def run_all(self, commands, raw=False):
        """Runs commands one after the other: the first status that is not 0, and all output."""
        status, printed = 0, ""
        for command in commands:
            done, shown = self.run(command, raw=raw)
            status, printed = status or done, printed + shown
        return status, printed

    def git(self, *arguments):
        return subprocess.run(["git", "-c", "user.name=docs", "-c", "user.email=docs@localhost",
                               *arguments], cwd=self.path, env=self.env, check=False,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def configure(self, preset):
        """Configures the preset's tree (build/PRESET): {target: its type}, as CMake's file API
        gives them, or None where it does not configure."""
        tree = self.path / "build" / preset
        query = tree / ".cmake" / "api" / "v1" / "query"
        query.mkdir(parents=True, exist_ok=True)
        (query / "codemodel-v2").touch()
        if self.run(f"cmake --preset {shlex.quote(preset)}")[0] != 0:
            return None
        reply = tree / ".cmake" / "api" / "v1" / "reply"
        index = json.loads(max(reply.glob("index-*.json")).read_text(encoding="utf-8"))
        model = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"]).read_text(
            encoding="utf-8"))
        found = {}
        for configuration in model["configurations"]:
            for target in configuration["targets"]:
                kind = json.loads((reply / target["jsonFile"]).read_text(encoding="utf-8"))
                found[target["name"]] = kind["type"]
        return found

    def build_dev(self):
        """The dev build, as the README's test command leaves it."""
        status, printed = self.run("cmake --preset dev && cmake --build --preset dev")
        if status != 0:
            raise Failure(f"the scratch copy's dev preset does not build:\n{printed[-3000:]}")


def trees_named(pages):
    """The build trees that the copies may configure: each configure preset's (build/NAME), and
    those that the pages' commands and annotations name (-B build/NAME)."""
    trees = {f"build/{name}" for name in configure_presets(pages[0].source)} if pages else set()
    shown = " ".join(" ".join(node.lines) for page in pages for node in page.blocks(*SHELL))
    shown += " ".join(a.value for page in pages for a in page.annotations())
    return (trees | {f"build/{name}" for name in re.findall(r"cmake --preset[ =]([\w-]+)", shown)}
            | set(re.findall(r"-B ?(build/[\w./-]+)", shown)))
