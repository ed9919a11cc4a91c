#!/usr/bin/env python3
"""Checks of the docs' pages that need no build: what they name must be there as they name it.

Run by `ctest --preset docs`, one check per test, over every tracked Markdown page at the top of
the repository and under exercises/:

  hunks       each hunk of a diff block stands at exactly the line its header gives
  powershell  each PowerShell block gives a shell block's commands, one a line, and the hosted
              workflow runs every page's PowerShell blocks, read from the page by this script
  links       links to files and headings, and reference links, resolve
  packages    the packages that install lines name exist
  paths       a repository path in backticks names a tracked file or folder

The hosted workflow runs `docs_lint.py powershell --out FILE [PAGE...]`, which writes the
PowerShell blocks of the pages (by default, every page that has some), in order, to FILE as a
script that stops at the first command that fails.
"""

import argparse
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import unicodedata
from pathlib import Path, PurePosixPath

sys.dont_write_bytecode = True  # no __pycache__ in the source tree, which the docs check copies
from docs_check import EXERCISE, SHELL, Markdown, commands_of  # noqa: E402

SKIPPED = 77  # the tests' SKIP_RETURN_CODE
WORKFLOW = Path(".github/workflows/ci.yml")
# Files that CMake itself makes in a build tree, which the docs may name bare.
CMAKE_MADE = {"CMakeCache.txt", "compile_commands.json", "CTestTestfile.cmake",
              "cmake_install.cmake", "install_manifest.txt"}
# A relative path, as a shell command gives one: words of file name characters joined by "/".
RELATIVE_PATH = re.compile(r"[\w.+-]+(/[\w.+-]+)+")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
CODE_SPAN = re.compile(r"(?<!`)(`+)(?!`)(.+?)(?<!`)\1(?!`)", re.DOTALL)


class Page:
    """A Markdown page: its fenced blocks (as the docs check reads them), and the rest, its
    prose, as paragraphs (runs of lines between blank lines and blocks)."""

    def __init__(self, source, name):
        self.name = name
        self.markdown = Markdown(source / name, name)
        self.fences = self.markdown.fences
        inside = set()
        for fence in self.fences:  # the opening line, the content and the closing line
            inside.update(range(fence.line, fence.line + len(fence.lines) + 2))
        self.paragraphs, lines, start = [], [], 0
        for number, line in enumerate(self.markdown.text.splitlines(), start=1):
            if number in inside or not line.strip():
                if lines:
                    self.paragraphs.append((start, "\n".join(lines)))
                lines = []
                continue
            if not lines:
                start = number
            lines.append(line)
        if lines:
            self.paragraphs.append((start, "\n".join(lines)))

    def code_spans(self):
        """Each code span of the prose: (line, content), a line break in it read as a blank."""
        for start, text in self.paragraphs:
            for span in CODE_SPAN.finditer(text):
                content = span.group(2).replace("\n", " ")
                if content.startswith(" ") and content.endswith(" ") and content.strip():
                    content = content[1:-1]
                yield start + text.count("\n", 0, span.start()), content

    def prose_without_code(self):
        """Each paragraph with its code spans blanked out, line breaks kept."""
        for start, text in self.paragraphs:
            yield start, CODE_SPAN.sub(lambda span: re.sub(r"[^\n]", " ", span.group(0)), text)

    def headings(self):
        """The text of each heading: ATX (# Title) and setext (Title over === or ---)."""
        for start, text in self.paragraphs:
            lines = text.split("\n")
            for offset, line in enumerate(lines):
                atx = re.match(r"^ {0,3}#{1,6}(?:\s+(.*?))?(?:\s+#+)?\s*$", line)
                if atx:
                    yield start + offset, atx.group(1) or ""
                elif (offset > 0 and re.match(r"^ {0,3}(=+|-+)\s*$", line)
                      and not re.match(r"^\s*([-*+]|\d+[.)])\s", lines[0])):
                    yield start, " ".join(part.strip() for part in lines[:offset])

    def anchors(self):
        """The anchors of the page's headings, as the forge makes them, and of its HTML ids."""
        anchors, seen = set(), {}
        for _, heading in self.headings():
            anchor = slug(heading)
            if anchor in seen:  # a repeated heading gets -1, -2, ...
                seen[anchor] += 1
                while f"{anchor}-{seen[anchor]}" in anchors:
                    seen[anchor] += 1
                anchor = f"{anchor}-{seen[anchor]}"
            seen.setdefault(anchor, 0)
            anchors.add(anchor)
        for _, text in self.paragraphs:
            anchors.update(re.findall(r"<a\s[^>]*\b(?:name|id)=\"([^\"]+)\"", text))
        return anchors


def slug(heading):
    """The anchor that the forge (GitHub, as github-slugger does) gives a heading: its text as
    shown, in lower case, without punctuation, each blank made a hyphen."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link shows its text
    text = re.sub(r"<[^>]+>", "", text).lower()
    kept = "".join(c for c in text if c.isalnum() or c in " _-"
                   or unicodedata.category(c).startswith("M"))
    return kept.replace(" ", "-")


class Repository:
    """The files that git tracks, and those it would (new, not ignored), that are there; or,
    outside a git checkout, every file but build trees."""

    def __init__(self, source):
        self.source = source
        listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached",
                                 "--others", "--exclude-standard"], check=False,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if listed.returncode == 0 and listed.stdout:
            self.files = {name for name in listed.stdout.decode("utf-8").split("\0")
                          if name and (source / name).is_file()}
        else:
            self.files = {str(path.relative_to(source).as_posix())
                          for path in source.rglob("*") if path.is_file()
                          and not {".git", "build"} & set(path.relative_to(source).parts)}
        self.folders = {str(parent) for name in self.files
                        for parent in PurePosixPath(name).parents if str(parent) != "."}
        self.top = {PurePosixPath(name).parts[0] for name in self.files}
        self.basenames = {PurePosixPath(name).name for name in self.files}
        self.endings = {PurePosixPath(name).suffix for name in self.files} - {""}

    def has(self, name):
        name = name.rstrip("/")
        return name in self.files or name in self.folders

    def pages(self):
        """The docs' pages: the tracked Markdown files at the top and under exercises/."""
        return [name for name in sorted(self.files) if name.endswith(".md")
                and (len(PurePosixPath(name).parts) == 1 or name.startswith("exercises/"))]


# The checks. Each takes the pages and the repository, and returns its problems.

def check_hunks(pages, repository):
    """Each hunk of each diff stands at exactly its header's lines, in the file as it is and in
    the file as the diff leaves it: git apply finds a hunk a few lines away too, and so would
    send the learner to the wrong line."""
    problems = []
    for page in pages:
        for fence in (f for f in page.fences if f.info == "diff"):
            problems += hunk_problems(fence, repository)
    return problems


def hunk_problems(fence, repository):
    problems, target, old, offset, hunk = [], None, None, 0, None

    def finish(hunk):
        if hunk is None or old is None:
            return
        number, (start, count, new_start, new_count), removed, added = hunk
        where = f"{fence.path}:{number}"
        if (len(removed), len(added)) != (count, new_count):
            problems.append(f"{where}: this hunk's header counts {count} old and {new_count} "
                            f"new lines, but it has {len(removed)} and {len(added)}")
            return
        at = start - 1 if count else start  # where the old lines begin, from 0
        if old[at:at + count] != removed:
            found = [n + 1 for n in range(len(old) - count + 1) if old[n:n + count] == removed]
            problems.append(
                f"{where}: the hunk's old lines are not at line {start} of {target}"
                + (f", but at line {', '.join(map(str, found))}: give that number" if found
                   else f": {target} has no such lines"))
            return
        wanted = at + offset + (1 if new_count else 0)
        if new_start != wanted:
            problems.append(f"{where}: the hunk's new lines start at line {wanted} of the "
                            f"changed {target}, not at line {new_start}")

    for number, line in enumerate(fence.lines, start=fence.line + 1):
        header = re.match(r"^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@", line)
        if line.startswith("--- "):
            finish(hunk)
            hunk, target, old, offset = None, None, None, 0
            name = re.sub(r"^a/", "", line[4:].split("\t")[0].strip())
            if name != "/dev/null":
                target = name
                if name not in repository.files:
                    problems.append(f"{fence.path}:{number}: the diff changes {name}, which "
                                    "is no tracked file")
                else:
                    old = (repository.source / name).read_text(encoding="utf-8").splitlines()
        elif header:
            finish(hunk)
            if hunk is not None:
                offset += len(hunk[3]) - len(hunk[2])
            start, count, new_start, new_count = (
                int(header.group(1)), int(header.group(2) or 1),
                int(header.group(3)), int(header.group(4) or 1))
            hunk = (number, (start, count, new_start, new_count), [], [])
        elif hunk is not None and line[:1] in ("-", "+", " ", ""):
            if line[:1] != "+":  # an old line: removed, or context (a blank one too)
                hunk[2].append(line[1:])
            if line[:1] != "-":
                hunk[3].append(line[1:])
    finish(hunk)
    return problems


def powershell_of(commands):
    """A shell block's commands as PowerShell lines: one command a line (Windows PowerShell
    5.1 has no &&), relative paths with backslashes, and the program run with its .exe."""
    lines = []
    for command in commands:
        for part in re.split(r"\s+&&\s+", command):
            words = part.split(" ")
            for index, word in enumerate(words):
                if RELATIVE_PATH.fullmatch(word) and not word.startswith("-"):
                    words[index] = word.replace("/", "\\")
                    if index == 0 and not PurePosixPath(word).suffix:
                        words[index] += ".exe"
            lines.append(" ".join(words))
    return lines


def lines_of(fence):
    """A PowerShell block's commands, each with its line number: its lines without blanks and
    comments."""
    return [(number, line.strip()) for number, line in enumerate(fence.lines, fence.line + 1)
            if line.strip() and not line.strip().startswith("#")]


def check_powershell(pages, repository):
    """Each PowerShell block gives the commands of the shell block above it on its page, one a
    line (with no shell block above it, as in SETUP.md, which gives the README's commands for
    Windows, those of a shell block of any page), so that a line dropped, two lines swapped,
    another program's path or another exercise's commands show; and the hosted workflow's
    Windows PowerShell jobs run every page's blocks, extracted by this script."""
    problems = []
    anywhere = {tuple(powershell_of(commands_of(f))) for page in pages for f in page.fences
                if f.info in SHELL}
    having = []
    for page in pages:
        if any(f.info == "powershell" for f in page.fences):
            having.append(page.name)
        above = None  # the last shell block before this one
        for fence in page.fences:
            if fence.info in SHELL:
                above = fence
            if fence.info != "powershell":
                continue
            # A command may run only if the one before it worked: if ($LASTEXITCODE -eq 0) {...}
            lines = [re.sub(r"^if \(\$LASTEXITCODE -eq 0\) \{ (.+) \}$", r"\1", line)
                     for _, line in lines_of(fence)]
            for line in lines:
                if "&&" in line:
                    problems.append(f"{fence.where()}: Windows PowerShell 5.1 has no &&: one "
                                    f"command a line:\n      {line}")
            if above is None:
                if tuple(lines) not in anywhere:
                    problems.append(f"{fence.where()}: this PowerShell block is no shell "
                                    "block's commands, one a line")
                continue
            wanted = powershell_of(commands_of(above))
            if lines != wanted:
                problems.append(f"{fence.where()}: this PowerShell block is not the commands "
                                f"of the shell block above it, at {above.where()}, one a line; "
                                "they are:\n" + "\n".join(f"      {line}" for line in wanted))
    runs = workflow_runs(repository.source / WORKFLOW)
    named = [name for _, names in runs for name in (names or having)]
    for name in having:
        if name not in named:
            problems.append(f"{name}: its PowerShell blocks are run by no Windows PowerShell "
                            f"job of {WORKFLOW}: it needs a step that runs "
                            f"`python tests/docs_lint.py powershell --out FILE [PAGE...]` (no "
                            "page: every page that has such blocks) and then `& FILE`")
    for where, names in runs:
        for name in names:
            if name not in having:
                problems.append(f"{where}: the workflow runs the PowerShell blocks of {name}, "
                                "which has none")
    return problems


def workflow_runs(workflow):
    """Where the workflow's Windows PowerShell jobs make a script of the docs' PowerShell
    blocks and run it: [(where, the pages it names, none for all)]. A script made and never run (`& FILE`
    later in the same job) counts for nothing."""
    if not workflow.exists():
        return []
    jobs, job, inside = [], None, False
    for number, line in enumerate(workflow.read_text(encoding="utf-8").splitlines(), start=1):
        if re.match(r"^jobs:\s*$", line):
            inside = True
        elif inside and re.match(r"^  [\w-]+:\s*$", line):
            job = []
            jobs.append(job)
        elif inside and re.match(r"^\S", line):
            inside, job = False, None
        elif job is not None:
            job.append((number, re.sub(r"^(- )?(run: )?", "", line.strip())))
    runs = []
    for job in jobs:
        if not any(line == "shell: powershell" for _, line in job):
            continue
        for index, (number, line) in enumerate(job):
            made = re.fullmatch(r"python3? tests/docs_lint\.py powershell --out (\S+)((?: \S+)*)",
                                line)
            if made and any(later == f"& {made.group(1)}" for _, later in job[index + 1:]):
                runs.append((f"{WORKFLOW}:{number}", made.group(2).split()))
    return runs


def link_targets(page):
    """The page's links: (line, target), for inline links and images, reference definitions
    and HTML links; and its reference links whose label no definition gives."""
    links, used, defined = [], [], set()
    for start, text in page.prose_without_code():
        for found in re.finditer(r"\]\(\s*(<[^>]*>|[^)\s]*)(?:\s+\"[^\"]*\")?\s*\)", text):
            links.append((start + text.count("\n", 0, found.start()),
                          found.group(1).strip("<>")))
        for found in re.finditer(r"(?:^|\n) {0,3}\[([^\]]+)\]:\s*(\S+)", text):
            defined.add(re.sub(r"\s+", " ", found.group(1)).lower())
            links.append((start + text.count("\n", 0, found.start(2)), found.group(2)))
        for found in re.finditer(r"<a\s[^>]*\bhref=\"([^\"]*)\"", text):
            links.append((start + text.count("\n", 0, found.start()), found.group(1)))
        for found in re.finditer(r"\]\[([^\]]+)\]", text):
            used.append((start + text.count("\n", 0, found.start()),
                         re.sub(r"\s+", " ", found.group(1)).lower()))
    return links, [(line, label) for line, label in used if label not in defined]


def check_links(pages, repository):
    """Each link to a file names a tracked file or folder, relative to its page (or, with a
    leading /, to the top); each #anchor is a heading of the page it points into (or, in a
    file that is not a page, a line: #L12); each reference link has its definition."""
    problems = []
    anchors = {page.name: page.anchors() for page in pages}
    for page in pages:
        links, undefined = link_targets(page)
        for line, label in undefined:
            problems.append(f"{page.name}:{line}: the reference link [{label}] has no "
                            f"definition ([{label}]: URL) in {page.name}")
        for line, target in links:
            if SCHEME.match(target) or target.startswith("//"):
                continue  # a link outside the repository, which this check cannot follow
            path, _, anchor = target.partition("#")
            path = os.path.normpath(PurePosixPath(page.name).parent / path.lstrip("/")
                                    if not path.startswith("/") else path.lstrip("/"))
            path = "" if path == "." or not target.split("#")[0] else Path(path).as_posix()
            where = f"{page.name}:{line}"
            if path and not repository.has(path):
                problems.append(f"{where}: the link {target} names {path}, which is no "
                                "tracked file or folder")
                continue
            if not anchor:
                continue
            if not path or path.endswith(".md"):
                known = anchors.get(path or page.name)
                if known is None:
                    known = Page(repository.source, path).anchors()
                if anchor not in known:
                    close = difflib.get_close_matches(anchor, sorted(known), n=1)
                    problems.append(f"{where}: the link {target} names the heading #{anchor}, "
                                    f"which {path or page.name} has not"
                                    + (f" (its nearest: #{close[0]})" if close else ""))
            else:
                lines = re.fullmatch(r"L(\d+)(?:-L(\d+))?", anchor)
                length = len((repository.source / path).read_text(
                    encoding="utf-8", errors="replace").splitlines()) if lines else 0
                if not lines or max(int(n) for n in lines.groups() if n) > length:
                    problems.append(f"{where}: the link {target} names #{anchor}, which is "
                                    f"no line of {path} (#L1 to #L{length})")
    return problems


def install_lines(page):
    """The page's install commands, in shell blocks and in code spans: (where, command, whether
    it stands in a block, where it must name a package, while prose may name the command)."""
    for fence in (f for f in page.fences if f.info in SHELL):
        for command in commands_of(fence):
            for part in re.split(r"\s*(?:&&|;|\|\|)\s*", command):
                yield fence.where(), part, True
    for line, span in page.code_spans():
        yield f"{page.name}:{line}", span, False


def packages_of(command):
    """(the package manager, the packages) that an install command names, or None."""
    if re.search(r"\$\(|`", command):
        return None  # the packages come from a command, which names them when it runs
    words = re.sub(r"^sudo\s+", "", command.strip()).split()
    managers = {("apt-get", "install"): "apt", ("apt", "install"): "apt",
                ("brew", "install"): "brew", ("pacman", "-S"): "pacman",
                ("winget", "install"): "winget"}
    if len(words) < 2 or tuple(words[:2]) not in managers:
        return None
    names = [re.split(r"[=/]", word)[0] for word in words[2:] if not word.startswith("-")]
    return managers[tuple(words[:2])], names


def check_packages(pages, repository):
    """Each package that an apt-get line names is one that apt-cache knows by exactly that
    name. Packages of other managers, which nothing here can look up,
    must be installed by the hosted workflow, which runs on their platforms."""
    problems, apt = [], []
    workflow = repository.source / WORKFLOW
    workflow_text = workflow.read_text(encoding="utf-8") if workflow.exists() else ""
    for page in pages:
        for where, command, in_block in install_lines(page):
            found = packages_of(command)
            if not found:
                continue
            manager, names = found
            if not names and in_block:
                problems.append(f"{where}: this install line names no package:\n      "
                                f"{command}")
            for name in names:
                if manager == "apt":
                    apt.append((where, name))
                elif not re.search(rf"(?<![\w.+-]){re.escape(name)}(?![\w.+-])", workflow_text):
                    problems.append(f"{where}: {name}, which this {manager} line installs, is "
                                    f"installed nowhere in {WORKFLOW}, so nothing tries it")
    if apt and not shutil.which("apt-cache"):
        return None  # no apt here to ask
    # Every name apt knows, virtual packages left out: apt-cache show and apt-get install would
    # take a name such as g+++ as a pattern, and find packages.
    found = set(subprocess.run(["apt-cache", "pkgnames"], check=False, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True).stdout.split())
    for where, name in apt:
        if name not in found:
            problems.append(f"{where}: apt-cache knows no package named {name} (if it is "
                            "spelt right, apt-get update may bring it)")
    return problems


def check_paths(pages, repository):
    """A path in backticks that names a file of the repository is a tracked file or folder:
    one with a "/" under a top folder or file of the repository, or ending in an ending that
    tracked files have; a bare name with such an ending is the name of a tracked file. Either
    may be a file that a script or tool makes, which a tracked file other than a page names. A
    build tree (build/NAME/...) named
    nearly as one that something makes is that one; what CMake makes in a tree and what
    .gitignore ignores are not the repository's."""
    scripts = scripts_text(pages, repository)
    problems, trees = [], build_trees(pages, repository, scripts)
    for page in pages:
        for line, span in page.code_spans():
            name = re.sub(r"^\.\.\./", "", span)  # .../ stands for the clone's path
            if not re.fullmatch(r"[\w.+-]+(/[\w.+-]*)*", name) or re.fullmatch(r"[\d.]+", name):
                continue
            parts = PurePosixPath(name).parts
            ending = PurePosixPath(name).suffix
            if parts[0] == "build" and len(parts) > 1:
                # A tree that nothing names is checked where it is nearly one that something
                # makes: a script may make a tree by another path (../NAME from a sibling).
                close = difflib.get_close_matches(parts[1], sorted(trees), n=1, cutoff=0.6)
                if parts[1] not in trees and close:
                    problems.append(f"{page.name}:{line}: `{span}` names build/{parts[1]}, a "
                                    "build tree that no preset, script or command of the docs "
                                    f"makes (the nearest: build/{close[0]})")
                continue
            if "/" in name.rstrip("/"):
                if parts[0] not in repository.top and ending not in repository.endings:
                    continue
                known = repository.has(name)
            elif ending in repository.endings:
                if name in CMAKE_MADE or ignored(repository.source, name):
                    continue
                known = name in repository.basenames
            elif name.endswith("/") or name.startswith("."):
                # A folder (name/) or a dotfile (.name): checked where it is nearly one.
                bare = name.rstrip("/")
                names = repository.basenames | {PurePosixPath(f).name for f in repository.folders}
                if bare in names or not difflib.get_close_matches(bare, names, n=1, cutoff=0.8):
                    continue
                known = False
            else:
                continue
            if not known and re.search(rf"(?<![\w./-]){re.escape(name)}(?![\w/-])", scripts):
                continue  # a file that a script or tool makes, which names it
            if not known:
                close = difflib.get_close_matches(name, sorted(repository.files
                                                               | repository.folders), n=1)
                problems.append(f"{page.name}:{line}: `{span}` names no tracked file or folder"
                                + (f" (the nearest: {close[0]})" if close else ""))
    return problems


def scripts_text(pages, repository):
    """What the tracked files other than the pages say, all of it: the scripts and tools that
    make files (.ci/run, a tool that writes a repository of its own), with their tests."""
    names = {page.name for page in pages}
    return "\n".join(path.read_text(encoding="utf-8", errors="replace")
                     for path in (repository.source / name
                                  for name in sorted(repository.files - names))
                     if path.is_file() and path.stat().st_size < 1 << 20)


def build_trees(pages, repository, scripts):
    """The build trees (build/NAME) that something makes: a configure preset (its tree is
    build/NAME), a tracked file other than a page (.ci/run, a tool), or a page's command."""
    trees = set(re.findall(r"\bbuild/([\w.-]+)", scripts))
    presets = repository.source / "CMakePresets.json"
    if presets.exists():
        trees.update(preset["name"] for preset in json.loads(presets.read_text(
            encoding="utf-8")).get("configurePresets", []) if not preset.get("hidden"))
    for page in pages:
        for fence in (f for f in page.fences if f.info in SHELL):
            trees.update(re.findall(r"\bbuild/([\w.-]+)", " ".join(commands_of(fence))))
    return trees


def ignored(source, name):
    return subprocess.run(["git", "-C", str(source), "check-ignore", "-q", "--no-index", name],
                          check=False, stderr=subprocess.DEVNULL).returncode == 0


CHECKS = {"hunks": check_hunks, "powershell": check_powershell, "links": check_links,
          "packages": check_packages, "paths": check_paths}


def write_script(source, names, out):
    """The pages' PowerShell blocks as a script that runs them in order and stops at the first
    command that fails: Windows PowerShell runs on after a failed program, so each command is
    followed by a check of its exit status. An exercise's page runs on the exercise's stub, whose
    tests fail by design: there the last command of a block must fail, and the script goes on.
    No page named: every page that has such blocks, in the order of their paths."""
    if not names:
        names = [name for name in Repository(source).pages()
                 if any(f.info == "powershell" for f in Page(source, name).fences)]
        if not names:
            raise SystemExit("no page has a PowerShell block")
    lines = [f"# The PowerShell blocks of {', '.join(names)}, made by tests/docs_lint.py.",
             "$global:LASTEXITCODE = 0"]
    for name in names:
        blocks = [f for f in Page(source, name).fences if f.info == "powershell"]
        if not blocks:
            raise SystemExit(f"{name} has no PowerShell block")
        for fence in blocks:
            commands = lines_of(fence)
            for index, (number, command) in enumerate(commands):
                shown = f"{fence.path}:{number}> {command}".replace("'", "''")
                lines += [f"Write-Host '{shown}'", command]
                if EXERCISE.fullmatch(name) and index == len(commands) - 1:
                    lines += [f"if ($LASTEXITCODE -eq 0) {{ Write-Host '{fence.path}:{number}: "
                              "the stub passed its tests'; exit 1 }",
                              "$global:LASTEXITCODE = 0"]
                else:
                    lines += ["if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }"]
    out.parent.mkdir(parents=True, exist_ok=True)
    # With a byte order mark, Windows PowerShell 5.1 reads the script as UTF-8.
    out.write_text("\r\n".join(lines) + "\r\n", encoding="utf-8-sig", newline="")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", type=Path, default=Path.cwd())
    parser.add_argument("--out", type=Path, help="for powershell: the script to write")
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("pages", nargs="*", help="the pages (for powershell --out, in order); "
                        "by default, every page")
    arguments = parser.parse_intermixed_args()
    source = arguments.source.resolve()
    if arguments.out:
        if arguments.check != "powershell":
            parser.error("--out is for powershell: the script of the pages' PowerShell blocks")
        write_script(source, arguments.pages, arguments.out)
        return 0
    repository = Repository(source)
    pages = [Page(source, name) for name in (arguments.pages or repository.pages())]
    problems = CHECKS[arguments.check](pages, repository)
    if problems is None:
        print("skipped: this machine has no apt-cache to ask")
        return SKIPPED
    if problems:
        print(f"The docs name what is not there as they name it ({len(problems)}):")
        for problem in problems:
            print("- " + problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
