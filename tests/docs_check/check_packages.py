"""packages: each package that an apt-get line names (in a shell block, or in a code span) is
one that apt-cache knows by exactly that name (apt-get install -s takes g+++ as a pattern, and
passes), unless a command names them ($(...)); skipped where there is no apt-cache. A package of
brew, pacman or winget, which nothing here can look up, must be installed by the hosted
workflow, which runs on their platforms (its steps read by PyYAML)."""

import re
import shutil
import subprocess

import yaml

from pages import SHELL

WORKFLOW = ".github/workflows/ci.yml"
MANAGERS = {("apt-get", "install"): "apt", ("apt", "install"): "apt",
            ("brew", "install"): "brew", ("pacman", "-S"): "pacman",
            ("winget", "install"): "winget"}


def install_lines(page):
    """The page's install commands: (where, command, whether it stands in a block)."""
    for block in page.blocks(*SHELL):
        for command in block.commands():
            for part in re.split(r"\s*(?:&&|;|\|\|)\s*", command):
                yield block.where(), part, True
    for paragraph in page.paragraphs():
        for line, span in paragraph.spans:
            yield page.where(line), span, False


def packages_of(command):
    """(the package manager, the packages) that an install command names, or None."""
    if re.search(r"\$\(|`", command):
        return None  # the packages come from a command, which names them when it runs
    words = re.sub(r"^sudo\s+", "", command.strip()).split()
    if len(words) < 2 or tuple(words[:2]) not in MANAGERS:
        return None
    return MANAGERS[tuple(words[:2])], [re.split(r"[=/]", word)[0] for word in words[2:]
                                        if not word.startswith("-")]


def workflow_words(path):
    """Every word of the workflow's steps: their commands and their inputs."""
    if not path.exists():
        return set()
    words = set()

    def walk(value):
        if isinstance(value, dict):
            for item in value.values():
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)
        elif isinstance(value, str):
            words.update(value.split())

    for job in (yaml.safe_load(path.read_text(encoding="utf-8")).get("jobs") or {}).values():
        for step in job.get("steps", []):
            walk({key: step.get(key) for key in ("run", "with")})
    return words


def run(context):
    apt = []
    installed = workflow_words(context.source / WORKFLOW)
    for page in context.pages:
        for where, command, in_block in install_lines(page):
            found = packages_of(command)
            if not found:
                continue
            manager, names = found
            if not names and in_block:
                context.problem(where, f"this install line names no package:\n      {command}")
            for name in names:
                if manager == "apt":
                    apt.append((where, name))
                elif name not in installed:
                    context.problem(where, f"{name}, which this {manager} line installs, is "
                                           f"installed nowhere in {WORKFLOW}, so nothing tries it")
    if apt and not shutil.which("apt-cache"):
        return "this machine has no apt-cache to ask"
    # The names apt knows, virtual packages left out: apt-cache show and apt-get install would
    # take a name such as g+++ as a pattern, and find packages.
    known = set(subprocess.run(["apt-cache", "pkgnames"], check=False, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True).stdout.split())
    for where, name in apt:
        if name not in known:
            context.problem(where, f"apt-cache knows no package named {name} (if it is spelt "
                                   "right, apt-get update may bring it)")
    return None
