"""commands: every shell block of every page, run command by command in a fresh copy of the
project, a copy for each page (the pages side by side; a page whose commands run after another's
runs after it, in its copy), and held to what its annotations claim; the paths that the
paragraph after a block names; the quotes of an output outside a change.
"""

import re
from concurrent.futures import ThreadPoolExecutor

import changes
import quotes
from pages import SHELL
from scratch import Copy, side_by_side, trees_named

# What the experiments check runs, and what a block may say runs it instead.
ELSEWHERE = ("run after each change", "undoes each change", "not run", "run by")
CTEST_RESULT = re.compile(r"^\s*\d+/\d+ Test +#\d+: (\S+) \.+\**\s*(Passed|Failed|Not Run)\b",
                          re.MULTILINE)
CLAIM = re.compile(r"^(\S+) (passes|fails)$")


def run(context):
    trees = trees_named(context.pages)
    groups = {}  # a page that runs after another runs in its copy, once it is done
    for page in context.pages:
        if page.blocks(*SHELL):
            groups.setdefault(first_of(context, page), []).append(page)
    at_once, each = side_by_side(len(groups))
    with ThreadPoolExecutor(max_workers=at_once) as pool:
        found = list(pool.map(lambda pages: one_copy(context, pages, trees, each),
                              groups.values()))
    for problems in found:  # in the pages' order, whichever finished first
        context.problems += problems


def first_of(context, page, seen=()):
    """The page whose copy this page's commands run in: the one that its first
    <!-- after: PAGE#ANCHOR --> names (and so on), or itself."""
    for node in page.blocks():
        target = (node.annotation("after") or "").partition("#")[0]
        other = context.page(target) if target else None
        if other is not None and other is not page and other.name not in seen:
            return first_of(context, other, seen + (page.name,))
    return page.name


def one_copy(context, pages, trees, jobs):
    """The pages' commands, one page after the other, in one copy of the project whose builds
    run jobs jobs at once."""
    mine = context.part()
    name = re.sub(r"\W+", "-", pages[0].name.removesuffix(".md").lower())
    copy = Copy(context.source, context.scratch, name, context.build, trees, jobs=jobs)
    done, installed = set(), {}
    for page in pages:
        one_page(mine, copy, page, done, installed)
    return mine.problems


def one_page(context, copy, page, done, installed):
    # What a change holds, its answer on another page too, is the experiments check's to run;
    # what the page gets wrong of its changes is said there.
    held = changes.held(context)
    for node in page.nodes:
        if node.kind != "block":
            continue
        after = node.annotation("after")
        if after is not None:
            before(context, copy, node, after, done)
        if runs_here(node):
            done.add(id(node))
            block(context, copy, node, installed)
        elif (node.info == "text" and node.annotation("output of") is not None
              and id(node) not in held):
            command = node.annotation("output of")
            quotes.find(context, node, copy.run(command)[1], None, f"the output of {command}")


def runs_here(block):
    """Whether this check runs the block: a shell block that no annotation sends elsewhere."""
    return block.info in SHELL and not any(block.annotation(key) is not None for key in ELSEWHERE)


def before(context, copy, node, target, done):
    """`<!-- after: PAGE#ANCHOR -->`: the shell blocks of that section, run first."""
    name, _, anchor = target.partition("#")
    page = context.page(name)
    section = (page.section(anchor) if anchor else page.nodes) if page else None
    if section is None:
        context.problem(node.where(), f"<!-- after: {target} -->: there is no such page or "
                                      "heading")
        return
    for earlier in section:
        if earlier.kind == "block" and runs_here(earlier) and id(earlier) not in done:
            done.add(id(earlier))
            for command in earlier.commands():
                status, printed = one_command(copy, command)
                if status != 0:
                    context.problem(node.where(), f"<!-- after: {target} -->: {command} "
                                    f"(at {earlier.where()}) failed:\n{printed[-1500:]}")
                    return


def one_command(copy, command):
    """A command as the page gives it, but apt-get's: an install is simulated (-s), which
    checks that every package it names exists without installing anything or needing root,
    and an update is left out (it changes the machine's lists, and needs root)."""
    plain = re.sub(r"^sudo ", "", command)
    if re.match(r"^apt-get update\b", plain):
        return 0, ""
    if re.match(r"^apt-get install ", plain):
        plain = plain.replace("apt-get install", "apt-get install -s", 1)
    return copy.run(plain)


def snapshot(copy):
    """The files of the copy's HOME and of the copy itself, but its build trees and .git."""
    files = {path for path in copy.home.rglob("*") if not path.is_dir()}
    files |= {path for path in copy.path.rglob("*") if not path.is_dir()
              and not {"build", ".git"} & set(path.relative_to(copy.path).parts[:1])}
    return files


def block(context, copy, node, installed):
    claims = node.annotation("tests")
    undoes = node.annotation("undoes")
    status, printed = 0, ""
    for command in node.commands():
        files = snapshot(copy)
        done, shown = one_command(copy, command)
        installed[command] = snapshot(copy) - files
        status, printed = done, printed + shown
        if done != 0 and claims is None:
            context.problem(node.where(), f"this command failed:\n      {command}\n"
                                          f"{shown[-1500:]}")
            return
    if claims is not None:
        tests(context, node, claims, status, printed)
    if undoes is not None:
        if undoes not in installed:
            context.problem(node.where(), f"<!-- undoes: {undoes} -->: no block of the page "
                                          "runs that command before this one")
        else:
            left = sorted(str(path.relative_to(copy.home if copy.home in path.parents
                                                  else copy.path))
                          for path in installed[undoes] if path.exists() or path.is_symlink())
            if not installed[undoes]:
                context.problem(node.where(), f"<!-- undoes: {undoes} -->: that command put "
                                              "nothing anywhere, so there is nothing to undo")
            elif left:
                context.problem(node.where(), f"this block leaves behind what {undoes} put: "
                                              f"{', '.join(left)}")
    paths_left_behind(context, copy, node)


def tests(context, node, claims, status, printed):
    """`<!-- tests: NAME passes, NAME fails, ... -->`: CTest says so of each test named, and the
    block ends with status 0 exactly when all of them pass."""
    results = dict(CTEST_RESULT.findall(printed))
    wanted = [CLAIM.match(claim.strip()) for claim in claims.split(",")]
    if not all(wanted):
        context.problem(node.where(), f"<!-- tests: {claims} -->: say NAME passes or NAME fails, "
                                      "a comma between each")
        return
    for claim in wanted:
        name, result = claim.groups()
        said = results.get(name)
        if said is None:
            context.problem(node.where(), f"CTest ran no test {name}:\n{printed[-1500:]}")
        elif (said == "Passed") != (result == "passes"):
            context.problem(node.where(), f"the page says that {name} {result}, but CTest says "
                                          f"{said}:\n{printed[-1500:]}")
    if (status == 0) != all(claim.group(2) == "passes" for claim in wanted):
        context.problem(node.where(), f"the block ends with status {status}, which "
                                      f"<!-- tests: {claims} --> does not lead one to expect")


def paths_left_behind(context, copy, node):
    """The paths that the paragraph after a block names, in backticks (`~/...`, `build/...`),
    are there once the block has run."""
    if node.after is None:
        return
    for _, span in node.after.spans:
        if re.fullmatch(r"(?:~|build)/\S*", span):
            where = copy.home / span[2:] if span.startswith("~/") else copy.path / span
            if not where.exists():
                context.problem(node.where(), f"the text after this block names {span}, which "
                                              "is not there once the block has run")
