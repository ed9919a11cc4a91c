"""What the checks of the learners' repository share: the tool that writes it, and the modules
that read its workflow and its pages."""

import importlib.util
import shutil
import subprocess
import sys
from importlib.machinery import SourceFileLoader
from pathlib import Path

try:
    import yaml
    from markdown_it import MarkdownIt
except ImportError as missing:
    sys.exit(f"{missing}: the checks of the learners' repository read its workflow with PyYAML "
             "and its pages with markdown-it-py. On Debian: apt-get install python3-yaml "
             "python3-markdown-it; elsewhere: python3 -m pip install pyyaml markdown-it-py")

__all__ = ["MarkdownIt", "SOURCE", "TOOL", "exercises", "make", "tool", "yaml"]

SOURCE = Path(__file__).resolve().parents[2]
TOOL = SOURCE / "tools" / "make-classroom-template"

# The tool itself, for its list of the exercises; a script without .py, so loaded by its path.
_loader = SourceFileLoader("make_classroom_template", str(TOOL))
tool = importlib.util.module_from_spec(importlib.util.spec_from_loader(_loader.name, _loader))
_loader.exec_module(tool)
# Each exercise's name and config.json, in their order.
exercises = tool.exercises


def make(target, *arguments):
    """A fresh learners' repository in target: what the tool printed, and the files it holds."""
    shutil.rmtree(target, ignore_errors=True)
    made = subprocess.run([sys.executable, TOOL, target, *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, check=False)
    if made.returncode != 0:
        raise AssertionError(f"make-classroom-template failed:\n{made.stdout}")
    files = {path.relative_to(target).as_posix() for path in target.rglob("*") if path.is_file()}
    return made.stdout, files
