"""paths: a path in backticks that names something of the repository (a "/" under one of its
top folders or files, or an ending that tracked files have) is a tracked file or folder; a bare
name with such an ending is a tracked file's name; either may also be a file that a script or
tool makes, which a tracked file other than a page names. A build tree (build/NAME) named nearly
as one that a preset, a tracked script or a command of the docs makes must be that one; files
that CMake makes and what .gitignore ignores are left out."""

import difflib
import re
import subprocess
from pathlib import PurePosixPath

from pages import SHELL, configure_presets

# Files that CMake itself makes in a build tree, which the docs may name bare.
CMAKE_MADE = {"CMakeCache.txt", "compile_commands.json", "CTestTestfile.cmake",
              "cmake_install.cmake", "install_manifest.txt"}


def run(context):
    repository = context.repository
    scripts = scripts_text(context)
    trees = build_trees(context, scripts)
    for page in context.pages:
        for paragraph in page.paragraphs():
            for line, span in paragraph.spans:
                problem = path_problem(context, repository, scripts, trees, span)
                if problem:
                    context.problem(page.where(line), problem)


def path_problem(context, repository, scripts, trees, span):
    name = re.sub(r"^\.\.\./", "", span)  # .../ stands for the clone's path
    if not re.fullmatch(r"[\w.+-]+(/[\w.+-]*)*", name) or re.fullmatch(r"[\d.]+", name):
        return None
    parts = PurePosixPath(name).parts
    ending = PurePosixPath(name).suffix
    if parts[0] == "build" and len(parts) > 1:
        # A tree that nothing names is checked where it is nearly one that something makes: a
        # script may make a tree by another path (../NAME from a sibling).
        close = difflib.get_close_matches(parts[1], sorted(trees), n=1, cutoff=0.6)
        if parts[1] not in trees and close:
            return (f"`{span}` names build/{parts[1]}, a build tree that no preset, script or "
                    f"command of the docs makes (the nearest: build/{close[0]})")
        return None
    if "/" in name.rstrip("/"):
        if parts[0] not in repository.top and ending not in repository.endings:
            return None
        known = repository.has(name)
    elif ending in repository.endings:
        if name in CMAKE_MADE or ignored(context.source, name):
            return None
        known = name in repository.basenames
    elif name.endswith("/") or name.startswith("."):
        # A folder (name/) or a dotfile (.name): checked where it is nearly one.
        bare = name.rstrip("/")
        names = repository.basenames | {PurePosixPath(f).name for f in repository.folders}
        if bare in names or not difflib.get_close_matches(bare, names, n=1, cutoff=0.8):
            return None
        known = False
    else:
        return None
    if known or re.search(rf"(?<![\w./-]){re.escape(name)}(?![\w/-])", scripts):
        return None  # there, or a file that a script or tool makes, which names it
    close = difflib.get_close_matches(name, sorted(repository.files | repository.folders), n=1)
    return (f"`{span}` names no tracked file or folder"
            + (f" (the nearest: {close[0]})" if close else ""))


def scripts_text(context):
    """What the tracked files other than the pages say, all of it: the scripts and tools that
    make files (.ci/run, a tool that writes a repository of its own), with their tests; no
    Markdown, which would vouch for itself."""
    return "\n".join(path.read_text(encoding="utf-8", errors="replace")
                     for path in (context.source / name
                                  for name in sorted(context.repository.files)
                                  if not name.endswith(".md"))
                     if path.is_file() and path.stat().st_size < 1 << 20)


def build_trees(context, scripts):
    """The build trees (build/NAME) that something makes: a configure preset (its tree is
    build/NAME), a tracked file other than a page (.ci/run, a tool), or a page's command."""
    trees = set(re.findall(r"\bbuild/([\w.-]+)", scripts))
    trees.update(configure_presets(context.source))
    for page in context.pages:
        for block in page.blocks(*SHELL):
            trees.update(re.findall(r"\bbuild/([\w.-]+)", " ".join(block.commands())))
    return trees


def ignored(source, name):
    return subprocess.run(["git", "-C", str(source), "check-ignore", "-q", "--no-index", name],
                          check=False, stderr=subprocess.DEVNULL).returncode == 0
