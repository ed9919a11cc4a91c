"""lines: each `<!-- line N of FILE: TEXT -->`, right after a paragraph, says that the paragraph
names line N of FILE, which holds TEXT: the line of FILE holds it, and the paragraph names
"line N"."""

import re

KEY = re.compile(r"line (\d+) of (\S+)")


def run(context):
    # One that follows no paragraph is the annotations check's to report.
    for page in context.pages:
        for paragraph in page.paragraphs():
            for annotation in paragraph.annotations:
                found = KEY.fullmatch(annotation.key)
                if found:
                    one(context, paragraph, annotation, int(found.group(1)), found.group(2))


def one(context, paragraph, annotation, number, name):
    where = annotation.where()
    if name not in context.repository.files:
        context.problem(where, f"<!-- {annotation.text} -->: {name} is no tracked file")
        return
    lines = (context.source / name).read_text(encoding="utf-8").splitlines()
    held = lines[number - 1] if 0 < number <= len(lines) else None
    if not annotation.value or held is None or annotation.value not in held:
        at = [n for n, line in enumerate(lines, 1) if annotation.value and annotation.value in line]
        context.problem(where, f"line {number} of {name} is "
                        + (repr(held.strip()) if held is not None else "not there")
                        + f", which does not hold {annotation.value!r}"
                        + (f" (line {', '.join(map(str, at))} does)" if at else ""))
    if not re.search(rf"\b[Ll]ines? {number}\b", paragraph.text):
        named = re.findall(r"\b[Ll]ines? (\d+)\b", paragraph.text)
        context.problem(paragraph.where(), "the paragraph names "
                        + (f"line {', '.join(named)}" if named else "no line")
                        + f", where <!-- {annotation.text} --> says line {number}")
