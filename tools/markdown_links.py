"""The links of Markdown pages, as markdown-it-py reads them (CommonMark, with the forge's tables):
the one reader of links for the docs check and the tools that rewrite pages.

    parser()              a parser whose links and images say where they stand
    links(token)          the links and images of an inline token, each a Link
    relinked(text, new)   the page's text, each inline link that new() changes rewritten

markdown-it-py gives a block's lines but no column of what is inline, so parser() marks each
link and image with where it stands in its inline token's content, which is its lines but for
what a list item or a table puts before them.
"""

from typing import NamedTuple

from markdown_it import MarkdownIt
from markdown_it.rules_inline import image, link


class Link(NamedTuple):
    """A link or image of an inline token: its line in the page (1 for the first), its target,
    the offsets in the token's content of the whole and of its label (between the brackets),
    and whether its target follows in parentheses (an inline link, not a reference link)."""
    line: int
    target: str
    start: int
    end: int
    label: tuple
    inline: bool
    image: bool

    def source(self, content):
        return content[self.start:self.end]

    def label_source(self, content):
        return content[self.label[0]:self.label[1]]


def _placed(rule, opening, is_image):
    """rule, which marks the token that opens a link (or is an image) with where it found it."""

    def placed(state, silent):
        start, made = state.pos, len(state.tokens)
        bracket = start + 1 if is_image else start
        if state.src[bracket:bracket + 1] != "[":
            return rule(state, silent)
        label_end = state.md.helpers.parseLinkLabel(state, bracket, not is_image)
        if not rule(state, silent):
            return False
        # Its first token, after the text before it, which the rule's first push hands on.
        made = next((token for token in state.tokens[made:] if token.type == opening), None)
        if not silent and made is not None:
            made.meta["placed"] = (state.src, start, state.pos, (bracket + 1, label_end),
                                   state.src[label_end + 1:label_end + 2] == "(", is_image)
        return True

    return placed


def parser():
    """CommonMark with the forge's tables, each link and image marked with where it stands."""
    md = MarkdownIt("commonmark").enable("table")
    md.inline.ruler.at("link", _placed(link, "link_open", False))
    md.inline.ruler.at("image", _placed(image, "image", True))
    return md


def links(token):
    """The links and images of an inline token (of a page read by parser()), in their order."""
    found = []
    first = token.map[0] + 1 if token.map else 0

    def walk(children):
        for child in children or []:
            placed = child.meta.get("placed") if child.meta else None
            # Not what stands in an image's description, which is read as a text of its own.
            if placed and placed[0] is token.content:
                _, start, end, label, inline, is_image = placed
                target = child.attrGet("src" if is_image else "href")
                line = first + token.content.count("\n", 0, start)
                found.append(Link(line, target, start, end, label, inline, is_image))
            walk(child.children)

    walk(token.children)
    return found


def relinked(text, new):
    """The page's text with each inline link (not an image, nor a reference link) that
    new(link, content) gives Markdown for, where content is its inline token's content,
    replaced by that Markdown; None leaves a link as it stands. The replacement must keep the
    link's line breaks, so that the page's other lines stay where they are."""
    lines = text.split("\n")
    next_column = {}  # a line's first column not yet taken by a table cell before
    tokens = parser().parse(text)
    for index, token in enumerate(tokens):
        if token.type != "inline" or not token.map:
            continue
        cell = index > 0 and tokens[index - 1].type in ("th_open", "td_open")
        content, changed = token.content, token.content
        for found in sorted(links(token), key=lambda found: -found.start):
            if found.inline and not found.image:
                markdown = new(found, content)
                if markdown is not None:
                    changed = changed[:found.start] + markdown + changed[found.end:]
        if changed == content:
            continue
        old_lines, new_lines = content.split("\n"), changed.split("\n")
        if len(old_lines) != len(new_lines):
            raise ValueError(f"line {token.map[0] + 1}: a link's new Markdown breaks its lines "
                             "otherwise")
        for number, (old, replacement) in enumerate(zip(old_lines, new_lines), token.map[0]):
            # A paragraph's line is the page's, less what a list item or a quote puts before
            # it (and the spaces after the last); a table cell's, one of the cells of its row.
            column = (lines[number].find(old, next_column.get(number, 0)) if cell
                      else lines[number].rfind(old))
            if column < 0:
                raise ValueError(f"line {number + 1}: markdown-it's text of it is not in it")
            lines[number] = lines[number][:column] + replacement + lines[number][column + len(old):]
            next_column[number] = column + len(replacement)
    return "\n".join(lines)
