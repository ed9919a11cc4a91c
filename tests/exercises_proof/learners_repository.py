"""What the checks of the learners' repository share: the tool that writes it, the modules that
read its workflow and its pages, how they run commands, and their arguments."""

import argparse
import importlib.util
import shutil
import subprocess
import sys
import unittest
from importlib.machinery import SourceFileLoader
from pathlib import Path

try:
    import yaml
    from markdown_it import MarkdownIt
except ImportError as missing:
    sys.exit(f"{missing}: the checks of the learners' repository read its workflow with PyYAML "
             "and its pages with markdown-it-py. On Debian: apt-get install python3-yaml "
             "python3-markdown-it; elsewhere: python3 -m pip install pyyaml markdown-it-py")

__all__ = ["MarkdownIt", "SOURCE", "TOOL", "exercises", "make", "run", "run_tests", "scores",
           "tool", "yaml"]

SOURCE = Path(__file__).resolve().parents[2]
TOOL = SOURCE / "tools" / "make-classroom-template"

# The tool itself, for its list of the exercises; a script without .py, so loaded by its path.
_loader = SourceFileLoader("make_classroom_template", str(TOOL))
tool = importlib.util.module_from_spec(importlib.util.spec_from_loader(_loader.name, _loader))
_loader.exec_module(tool)
# Each exercise's name and config.json, in their order; and an exercise's scores, each one's
# name, what it judges and its points.
exercises = tool.exercises
scores = tool.scores


def run(*command, cwd=SOURCE):
    """A command run in cwd: its status, and its output and errors as one text."""
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=600, check=False)


def make(target, *arguments):
    """A fresh learners' repository in target: what the tool printed, and the files it holds."""
    shutil.rmtree(target, ignore_errors=True)
    made = run(sys.executable, TOOL, target, *arguments)
    if made.returncode != 0:
        raise AssertionError(f"make-classroom-template failed:\n{made.stdout}")
    files = {path.relative_to(target).as_posix() for path in target.rglob("*") if path.is_file()}
    return made.stdout, files


def run_tests(description, options):
    """The calling check's tests, after its arguments are read into options: where to write the
    repositories, the cmake and ctest that configure and test them there, and what to hand on to
    their configure."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--dir", type=Path, required=True, help="where to write the repositories")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--ctest", default="ctest")
    parser.add_argument("--configure-arg", action="append", default=[],
                        help="passed on to the repository's configure (GoogleTest's settings)")
    parser.add_argument("--build", type=Path, help="the proof's own build tree, whose GoogleTest "
                        "settings the docs check hands on to its copies")
    parser.parse_args(namespace=options)
    unittest.main(argv=sys.argv[:1])
