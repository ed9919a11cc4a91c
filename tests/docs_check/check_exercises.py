"""exercises: the exercises are the manifest's, exercises/config.json, which CMake, the proof,
tools/make-classroom-template and tools/add-exercise read: each folder exercises/N-NAME is an
entry of it, in its order (N), with its .meta/config.json; the numbered list of
exercises/README.md is its list, item for item, each a link to the exercise's README and its
title; and nothing that tools/add-exercise marked FILL IN is left in exercises/."""

import json
import re

MANIFEST = "exercises/config.json"
LIST_PAGE = "exercises/README.md"
MARK = "FILL IN"


def run(context):
    repository = context.repository
    try:
        entries = json.loads((context.source / MANIFEST).read_text(encoding="utf-8"))["exercises"]
        slugs = [entry["slug"] for entry in entries]
        titles = [entry["title"] for entry in entries]
    except (OSError, ValueError, KeyError, TypeError) as error:
        context.problem(MANIFEST, f"cannot be read as a list of exercises, each with a slug and "
                                  f"a title ({error})")
        return
    folders = sorted({name.split("/")[1] for name in repository.files
                      if re.match(r"exercises/\d+-[^/]+/", name)})
    for folder in sorted(set(folders) - set(slugs)):
        context.problem(MANIFEST, f"exercises/{folder} is no exercise of it: add its entry, as "
                                  "tools/add-exercise does, or remove the folder")
    for order, entry in enumerate(entries, 1):
        slug = entry["slug"]
        if entry.get("order") != order or not slug.startswith(f"{order}-"):
            context.problem(MANIFEST, f"{slug} stands {order}th in its list: its order, and the "
                                      f"number its slug starts with, must be {order}")
        if f"exercises/{slug}/.meta/config.json" not in repository.files:
            context.problem(MANIFEST, f"{slug} has no exercises/{slug}/.meta/config.json")
    page = context.page(LIST_PAGE)
    if page is not None:
        check_list(context, page, slugs, titles)
    for name in sorted(repository.files):
        if name.startswith("exercises/"):
            try:
                lines = (context.source / name).read_text(encoding="utf-8").splitlines()
            except (OSError, UnicodeDecodeError):
                continue
            for number, line in enumerate(lines, 1):
                if MARK in line:
                    context.problem(f"{name}:{number}", f"{MARK} left by tools/add-exercise: "
                                    f"write what it asks for ({line.strip()[:100]})")


def check_list(context, page, slugs, titles):
    """The page's first numbered list against the manifest's exercises."""
    items, inside, line = [], False, 1
    for token in page.tokens:
        if token.type == "ordered_list_open" and not items and not inside:
            inside, line = True, token.map[0] + 1
        elif token.type == "ordered_list_close" and inside:
            break
        elif inside and token.type == "inline":
            items.append((token.map[0] + 1, token.content))
    wanted = [f"[`{slug}`]({slug}/README.md): {title}{'.' if index == len(slugs) - 1 else ';'}"
              for index, (slug, title) in enumerate(zip(slugs, titles))]
    for index, text in enumerate(wanted):
        if index >= len(items):
            context.problem(page.where(items[-1][0] if items else line),
                            f"the list of exercises ends before {slugs[index]}, which "
                            f"{MANIFEST} lists: add \"{index + 1}. {text}\"")
        elif " ".join(items[index][1].split()) != text:
            context.problem(page.where(items[index][0]),
                            f"item {index + 1} of the list of exercises must be {MANIFEST}'s: "
                            f"\"{index + 1}. {text}\"")
    for found_line, text in items[len(wanted):]:
        context.problem(page.where(found_line), f"\"{text}\" is no exercise of {MANIFEST}: "
                                                "remove it, or add its entry there")
