"""The anchors that the forge gives a page's headings, made by mdit-py-plugins' anchors plugin.

The plugin's heading text (its text and code, without markup) and its numbering of repeated
headings (-1, -2, ...) are github-slugger's; its own slug drops combining marks, which the
forge keeps, so it is given the forge's: the text in lower case, without what is neither a
letter, a mark, a number, "_", "-" nor a blank, each blank made a hyphen.
"""

import unicodedata

from mdit_py_plugins.anchors import anchors_plugin

import pages


def slug(title):
    kept = "".join(c for c in title.lower()
                   if c.isalnum() or c in " _-" or unicodedata.category(c).startswith("M"))
    return kept.replace(" ", "-")


def of(page):
    """{the line of each heading: its anchor}, made once for the page (kept on it, so that
    another page of the same name, as the selftest's fixtures make, gets its own)."""
    if getattr(page, "anchors", None) is None:
        tokens = pages.parser().use(anchors_plugin, min_level=1, max_level=6,
                                    slug_func=slug).parse(page.text)
        page.anchors = {token.map[0] + 1: token.attrGet("id") for token in tokens
                        if token.type == "heading_open"}
    return page.anchors
