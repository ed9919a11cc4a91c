"""tools/markdown_links.py, the links' reader of the docs check and of
tools/make-classroom-template, on pages made for it: only what Markdown makes a link is read or
rewritten, each where it stands, whatever stands around it."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import markdown_links  # noqa: E402

# What the rewrites below do to a link, by its target.
CHANGES = {"gone.md": lambda found, content: found.label_source(content),
           "moved.md": lambda found, content: f"[{found.label_source(content)}](new/moved.md)"}


def rewritten(text):
    return markdown_links.relinked(
        text, lambda found, content: CHANGES.get(found.target, lambda *_: None)(found, content))


class Relinked(unittest.TestCase):
    def test_each_link_where_it_stands(self):
        cases = [
            ("a paragraph", "See [it](gone.md) and [that](moved.md).\n",
             "See it and [that](new/moved.md).\n"),
            ("a label over two lines", "A [long\nlabel](gone.md) here.\n", "A long\nlabel here.\n"),
            ("a list item's second line", "- one\n  and [two](moved.md)\n",
             "- one\n  and [two](new/moved.md)\n"),
            ("a quote", "> [q](gone.md)\n", "> q\n"),
            ("a heading", "# Of [h](gone.md)\n", "# Of h\n"),
            ("a cell whose text the next one holds", "| a | b |\n|---|---|\n"
             "| [x](gone.md) | see [x](gone.md) |\n", "| a | b |\n|---|---|\n| x | see x |\n"),
            ("a link beside one it leaves", "[k](kept.md) [g](gone.md)\n", "[k](kept.md) g\n"),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(rewritten(text), expected)

    def test_what_is_no_inline_link_stays(self):
        cases = [
            ("a code span", "Type `[x](gone.md)` there.\n"),
            ("a code block", "```text\n[x](gone.md)\n```\n"),
            ("an image", "![x](gone.md)\n"),
            ("an image's description, which is text", "See ![a [x](gone.md)](p.png)\n"),
            ("a reference link", "[x][r]\n\n[r]: gone.md\n"),
            ("an escaped bracket", "\\[x](gone.md)\n"),
        ]
        for what, text in cases:
            with self.subTest(what):
                self.assertEqual(rewritten(text), text)


class Links(unittest.TestCase):
    def test_lines_and_targets(self):
        text = ("# [Top](a.md)\n\nText [b](b.md#part), ![c](c.png)\nand [d\ne](d.md)\n\n"
                "[ref][r]\n\n[r]: r.md\n")
        tokens = markdown_links.parser().parse(text)
        found = [(link.line, link.target, link.inline, link.image)
                 for token in tokens if token.type == "inline"
                 for link in markdown_links.links(token)]
        self.assertEqual(found, [(1, "a.md", True, False), (3, "b.md#part", True, False),
                                 (3, "c.png", True, True), (4, "d.md", True, False),
                                 (7, "r.md", False, False)])


if __name__ == "__main__":
    unittest.main()
