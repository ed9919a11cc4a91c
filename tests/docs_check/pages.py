"""The docs' pages, as markdown-it-py reads them: the one model of a page that every check uses.

A page is a list of nodes in the order they stand: headings, paragraphs (each table cell's text
counts as one), fenced blocks, annotations (HTML comments, `<!-- key: value -->`), the opening
and closing of list items and of `<details>`. The README beside this file says what each
annotation claims.
"""

import json
import re
import subprocess
import sys
from pathlib import Path, PurePosixPath

# The reader of links that tools/make-classroom-template uses too.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import markdown_links  # noqa: E402

# Not pages: the docs check's own README, whose examples of annotations would be read as claims,
# and the page of the learners' repository, whose links resolve in the repository that
# tools/make-classroom-template writes, not in this one.
NOT_PAGES = ("tests/docs_check/", "tools/classroom-template/")
SHELL = {"sh", "bash", "shell"}
# cpp: code shown to be read, which nothing runs.
KINDS = SHELL | {"text", "diff", "powershell", "cpp"}
COMMENT = re.compile(r"<!--(.*?)-->", re.DOTALL)
ELIDED = "..."  # a quoted line that stands for lines left out
# A fold's HTML, which must stand alone: Markdown is not read in an HTML block.
FOLD = re.compile(r"</?details\b")
FOLD_TAGS = re.compile(r"<summary>.*?</summary>|</?details\b[^>]*>", re.DOTALL)


def parser():
    """CommonMark with the forge's tables, its links marked with where they stand."""
    return markdown_links.parser()


class Annotation:
    """`<!-- key: value -->`, or `<!-- key -->`."""

    def __init__(self, page, line, text):
        self.page, self.line = page, line
        self.key, _, self.value = (part.strip() for part in text.strip().partition(":"))
        self.text = text.strip()

    def where(self):
        return f"{self.page.name}:{self.line}"


class Node:
    """A node of a page: kind is one of heading, paragraph, block, annotation, item, details;
    for item and details, opening says whether it opens or closes."""

    def __init__(self, page, kind, line, **fields):
        self.page, self.kind, self.line = page, kind, line
        self.opening = None
        self.text = ""
        self.annotations = []  # those right before a block; those after a paragraph
        self.__dict__.update(fields)

    def where(self):
        return f"{self.page.name}:{self.line}"

    def annotation(self, key):
        """The value of the node's annotation key, or None."""
        return next((a.value for a in self.annotations if a.key == key), None)


class Block(Node):
    """A fenced block: kind "block", info its language (sh, text, diff, ...), lines its content."""

    @property
    def lines(self):
        return self.text.split("\n")[:-1] if self.text.endswith("\n") else self.text.split("\n")

    def commands(self):
        """A shell block's commands: its lines without comments, continuations joined."""
        commands, pending = [], ""
        for line in self.lines:
            line = pending + line.strip()
            pending = ""
            if line.endswith("\\"):
                pending = line[:-1] + " "
                continue
            if line and not line.startswith("#"):
                commands.append(line)
        return commands


class Paragraph(Node):
    """A paragraph (or a table cell, or a heading's text): its code spans, each (line, content),
    its links, each (line, target), and plain, its text as the forge shows it (code spans by
    their content, line breaks kept)."""


class Page:
    def __init__(self, source, name):
        self.source, self.name = source, name
        self.text = (source / name).read_text(encoding="utf-8")
        self.env = {}
        self.tokens = parser().parse(self.text, self.env)
        self.nodes = []
        self.problems = []  # what the page's shape gets wrong, whatever the check
        self._read()

    def where(self, line):
        return f"{self.name}:{line}"

    def _read(self):
        heading, items, details = None, [], 0
        pending = []  # annotations not yet given to a block
        previous_paragraph = None
        tokens = self.tokens
        for index, token in enumerate(tokens):
            line = token.map[0] + 1 if token.map else None
            common = {"heading": heading, "item": tuple(items), "in_details": details > 0}
            if token.type == "heading_open":
                title = tokens[index + 1]
                heading = Paragraph(self, "heading", line, level=int(token.tag[1]),
                                    text=title.content, **self._inline(title))
                heading.heading = heading
                heading.item, heading.in_details = tuple(items), details > 0
                self.nodes.append(heading)
                pending, previous_paragraph = [], None
            elif token.type == "inline" and tokens[index - 1].type in ("paragraph_open", "th_open",
                                                                      "td_open"):
                paragraph = Paragraph(self, "paragraph", line or self._row(tokens, index),
                                      text=token.content, **self._inline(token), **common)
                self.nodes.append(paragraph)
                previous_paragraph, pending = paragraph, []
            elif token.type == "fence":
                info = token.info.split()[0] if token.info.strip() else ""
                block = Block(self, "block", line, info=info, text=token.content,
                              annotations=pending, after=None, **common)
                self.nodes.append(block)
                pending, previous_paragraph = [], None
            elif token.type == "code_block":
                self.problems.append(f"{self.where(line)}: an indented code block, which nothing "
                                     "checks: fence it (```sh, ```text, ...)")
            elif token.type == "list_item_open":
                number = int(token.info) if token.info.isdigit() else None
                items.append(number)
                common["item"] = tuple(items)  # an item's opening and closing stand in it
                self.nodes.append(Node(self, "item", line, opening=True, number=number, **common))
                previous_paragraph = None
            elif token.type == "list_item_close":
                self.nodes.append(Node(self, "item", None, opening=False, **common))
                items.pop()
                previous_paragraph = None
            elif token.type == "html_block":
                content = token.content
                if "```" in content or "~~~" in content:
                    self.problems.append(f"{self.where(line)}: a fenced block that HTML swallows: "
                                         "leave a blank line between HTML (such as </details>) "
                                         "and what follows")
                elif FOLD.search(content) and FOLD_TAGS.sub("", COMMENT.sub("", content)).strip():
                    self.problems.append(f"{self.where(line)}: prose that HTML swallows, which the "
                                         "forge shows unrendered: leave a blank line between "
                                         "<details>'s tags and the prose")
                for tag in re.findall(r"<(/?)details\b", COMMENT.sub("", content)):
                    details += -1 if tag else 1
                    self.nodes.append(Node(self, "details", line, opening=not tag, **common))
                for found in COMMENT.finditer(content):
                    annotation = Annotation(self, line + content.count("\n", 0, found.start()),
                                            found.group(1))
                    self.nodes.append(Node(self, "annotation", annotation.line,
                                           annotation=annotation, **common))
                    if previous_paragraph is not None:
                        previous_paragraph.annotations.append(annotation)
                    pending.append(annotation)
        for number, node in enumerate(self.nodes):
            if node.kind == "block":
                following = next((n for n in self.nodes[number + 1:]
                                  if n.kind in ("paragraph", "block", "heading")), None)
                if following is not None and following.kind == "paragraph":
                    node.after = following

    def _row(self, tokens, index):
        """A table cell's line: its row's."""
        for token in reversed(tokens[:index]):
            if token.type == "tr_open" and token.map:
                return token.map[0] + 1
        return None

    def _inline(self, token):
        """The code spans and links of an inline token, each with its line, and its plain text."""
        spans, texts, plain = [], [], []
        links = [(found.line, found.target) for found in markdown_links.links(token)]
        line = token.map[0] + 1 if token.map else 0
        for child in token.children or []:
            if child.type in ("softbreak", "hardbreak"):
                line += 1
                plain.append("\n")
            elif child.type == "code_inline":
                spans.append((line, child.content))
                # A double quote in code is no quote mark of the prose.
                plain.append(child.content.replace('"', "'"))
            elif child.type == "text":
                texts.append((line, child.content))
                line += child.content.count("\n")
                plain.append(child.content)
        return {"spans": spans, "links": links, "texts": texts, "plain": "".join(plain)}

    # What the checks ask of a page.

    def blocks(self, *infos):
        return [n for n in self.nodes if n.kind == "block" and (not infos or n.info in infos)]

    def paragraphs(self):
        """Every text of the page: paragraphs, table cells and headings."""
        return [n for n in self.nodes if n.kind in ("paragraph", "heading")]

    def annotations(self):
        return [n.annotation for n in self.nodes if n.kind == "annotation"]

    def section(self, anchor):
        """The nodes under the heading of that anchor, up to the next heading of its level or
        above; None if the page has no such heading."""
        import anchors  # only the checks that resolve anchors need mdit-py-plugins

        for number, heading in enumerate(self.nodes):
            if heading.kind == "heading" and anchors.of(self).get(heading.line) == anchor:
                end = next((n for n, node in enumerate(self.nodes[number + 1:], number + 1)
                            if node.kind == "heading" and node.level <= heading.level),
                           len(self.nodes))
                return self.nodes[number + 1:end]
        return None


def configure_presets(source):
    """The names of the project's configure presets that a user may pick (not hidden): each
    one's tree is build/NAME."""
    path = source / "CMakePresets.json"
    if not path.exists():
        return []
    presets = json.loads(path.read_text(encoding="utf-8"))
    return [preset["name"] for preset in presets.get("configurePresets", [])
            if not preset.get("hidden")]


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
            self.files = {path.relative_to(source).as_posix() for path in source.rglob("*")
                          if path.is_file()
                          and not {".git", "build"} & set(path.relative_to(source).parts)}
        self.folders = {str(parent) for name in self.files
                        for parent in PurePosixPath(name).parents if str(parent) != "."}
        self.top = {PurePosixPath(name).parts[0] for name in self.files}
        self.basenames = {PurePosixPath(name).name for name in self.files}
        self.endings = {PurePosixPath(name).suffix for name in self.files} - {""}

    def has(self, name):
        name = name.rstrip("/")
        return name in self.files or name in self.folders

    def page_names(self):
        """Every Markdown file but NOT_PAGES: the README first, since its commands run first,
        then the others in order of their paths."""
        names = sorted(name for name in self.files if name.endswith(".md")
                       and not name.startswith(NOT_PAGES))
        return sorted(names, key=lambda name: name != "README.md")


def runs_of(block, skipped=None):
    """A quote's runs of lines between lines "...", each line with its line number on the page,
    without the lines that skipped (a pattern) matches."""
    runs, run = [], []
    for offset, quoted in enumerate(block.lines + [ELIDED]):
        if quoted.strip() == ELIDED:
            if run:
                runs.append(run)
            run = []
        elif not (skipped and skipped.match(quoted)):
            run.append((block.line + 1 + offset, quoted.rstrip()))
    return runs
