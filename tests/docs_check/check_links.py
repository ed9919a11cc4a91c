"""links: each link to a file names a tracked file or folder, relative to its page (or, with a
leading /, to the top); each #anchor is a heading of the page it points into, as the forge makes
it (anchors.py), or a line of a file that is not a page (#L12, #L12-L14); each reference link
has its definition. Links out of the repository are not followed."""

import difflib
import os
import re
from pathlib import PurePosixPath
from urllib.parse import unquote

import anchors
import pages

SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
# What markdown-it leaves as text of a reference link whose label has no definition.
UNDEFINED = re.compile(r"\[([^\]]+)\]\[([^\]]*)\]")


def run(context):
    for page in context.pages:
        for paragraph in page.paragraphs():
            for line, text in paragraph.texts:
                for found in UNDEFINED.finditer(text):
                    label = found.group(2) or found.group(1)
                    context.problem(page.where(line), f"the reference link [{label}] has no "
                                    f"definition ([{label}]: URL) in {page.name}")
            for line, target in paragraph.links:
                link(context, page, line, target)


def link(context, page, line, target):
    if SCHEME.match(target) or target.startswith("//"):
        return  # a link outside the repository, which this check cannot follow
    where = page.where(line)
    path, _, anchor = unquote(target).partition("#")
    if path:
        base = PurePosixPath() if path.startswith("/") else PurePosixPath(page.name).parent
        path = PurePosixPath(os.path.normpath(base / path.lstrip("/"))).as_posix()
        if path == ".":
            path = ""
        if path and not context.repository.has(path):
            context.problem(where, f"the link {target} names {path}, which is no tracked file "
                                   "or folder")
            return
    if not anchor:
        return
    if not path or path.endswith(".md"):
        named = path or page.name
        other = context.page(named) or pages.Page(context.source, named)
        known = set(anchors.of(other).values())
        if anchor not in known:
            close = difflib.get_close_matches(anchor, sorted(known), n=1)
            context.problem(where, f"the link {target} names the heading #{anchor}, which "
                                   f"{named} has not"
                            + (f" (its nearest: #{close[0]})" if close else ""))
        return
    lines = re.fullmatch(r"L(\d+)(?:-L(\d+))?", anchor)
    length = len((context.source / path).read_text(encoding="utf-8", errors="replace")
                 .splitlines()) if lines and (context.source / path).is_file() else 0
    if not lines or max(int(n) for n in lines.groups() if n) > length:
        context.problem(where, f"the link {target} names #{anchor}, which is no line of "
                               f"{path} (#L1 to #L{length})")
