"""names: what the prose names in inline code exists. A `cmake`/`ctest` command's presets are
presets of their kind, its --target a build target of the preset's tree, its -R a pattern that
some test of the preset matches, its -L a label of one; a code span that the words around it
call a preset, a build target, a test or a label (`the build preset `try-it``, `the target
`try_it``, `the tests `settings.*``, a list of them: `presets `dev` and `release``) is one; and
the gate that <!-- run by: .ci/gate NAME --> names is one. What the presets are comes from
CMakePresets.json and `cmake --list-presets`; the targets from CMake's file API, and the tests
and labels from `ctest -N --show-only=json-v1`, in a copy where every preset that this host
offers is configured.
"""

import fnmatch
import json
import re
import shlex
from concurrent.futures import ThreadPoolExecutor

import check_counts
from scratch import Copy, side_by_side, trees_named

KINDS = {"configure": "configurePresets", "build": "buildPresets", "test": "testPresets"}
# The words before a code span (or the one after it) that say what it names.
CALLED = re.compile(r"\b(?:(build|configure|test) )?(?:hidden )?(preset|target|test|gate|label)s?"
                    r"\s+$")
AFTER = re.compile(r"^\s+(preset|target|test|gate|label)s?\b")
# A placeholder, which names nothing: P, NAME, <exercise>.
PLACEHOLDER = re.compile(r"^[A-Z]+$|<[^>]*>")
BUILT_IN_TARGETS = {"all", "clean", "help", "install", "test", "edit_cache", "rebuild_cache",
                    "list_install_components", "install/local", "install/strip"}


class Names:
    """What exists: the presets of each kind, and of each configured tree its targets, tests and
    labels."""

    def __init__(self, context):
        data = json.loads((context.source / "CMakePresets.json").read_text(encoding="utf-8"))
        self.presets = {kind: {p["name"]: p for p in data.get(key, [])}
                        for kind, key in KINDS.items()}
        self.copy = Copy(context.source, context.scratch, "project", context.build,
                         trees_named(context.pages))
        offered = self.copy.run("cmake --list-presets")[1]
        configure = re.findall(r'^\s+"([^"]+)"', offered, re.MULTILINE)
        with ThreadPoolExecutor(max_workers=side_by_side(len(configure))[0]) as pool:
            self.targets = dict(zip(configure, pool.map(self.configure, configure)))
        offered = self.copy.run("ctest --list-presets")[1]
        tests = re.findall(r'^\s+"([^"]+)"', offered, re.MULTILINE)
        with ThreadPoolExecutor(max_workers=side_by_side(len(tests))[0]) as pool:
            self.tests = dict(zip(tests, pool.map(self.tests_of, tests)))

    def configure(self, preset):
        """The targets of the preset's tree, once configured (None if it does not configure)."""
        targets = self.copy.configure(preset)
        return None if targets is None else set(targets) | BUILT_IN_TARGETS

    def tests_of(self, preset):
        """{test: its labels} of the test preset, as CTest lists them."""
        status, printed = self.copy.run(f"ctest --preset {shlex.quote(preset)} -N "
                                        "--show-only=json-v1 2>/dev/null", raw=True)
        if status != 0:
            return None
        found = {}
        for test in json.loads(printed).get("tests", []):
            labels = [p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"]
            found[test["name"]] = set(labels[0]) if labels else set()
        return found

    def tree_of(self, kind, preset):
        """The configure preset whose tree a preset of that kind uses."""
        if kind == "configure":
            return preset
        return self.presets[kind].get(preset, {}).get("configurePreset")

    def all_tests(self):
        return {name: labels for tests in self.tests.values() if tests
                for name, labels in tests.items()}


def run(context):
    names = Names(context)
    check_counts.tests(context, names.all_tests())  # the counts of tests, which CTest lists
    for page in context.pages:
        for paragraph in page.paragraphs():
            previous_end, previous_called = None, None
            text = paragraph.text
            for line, span in paragraph.spans:
                where = page.where(line)
                start = text.find(f"`{span}`", previous_end or 0)
                end = start + len(span) + 2 if start >= 0 else None
                before = text[:start] if start >= 0 else ""
                after = text[end:] if end is not None else ""
                if re.match(r"^(cmake|ctest) ", span):
                    command(context, names, where, span)
                    previous_called = None
                else:
                    kind, what = None, None
                    # The words around the span, the other spans' own words aside.
                    called = CALLED.search(re.sub(r"`[^`]*`", "``", before)[-60:])
                    if called:
                        kind, what = called.groups()
                    elif AFTER.match(after):
                        what = AFTER.match(after).group(1)
                    if what is None and previous_called and previous_end is not None and \
                            re.fullmatch(r",?\s*(and\s+)?|,\s*", text[previous_end:start]):
                        kind, what = previous_called  # a list: `dev` and `release`
                    if what:
                        named(context, names, where, span, what, kind)
                        previous_called = (kind, what)
                    else:
                        previous_called = None
                previous_end = end
        for annotation in page.annotations():
            if annotation.key == "run by":
                gate = annotation.value.removeprefix(".ci/gate ").strip()
                gates = names.tests.get("gates")
                if gates is not None and gate not in gates:
                    context.problem(annotation.where(), f"<!-- run by: {annotation.value} -->: "
                                    f"there is no gate {gate} (ctest --preset gates -N)")


def named(context, names, where, span, what, kind):
    """A span that the words around it call a preset (of a kind), a target, a test or a label."""
    if PLACEHOLDER.search(span) or not re.fullmatch(r"[\w.*+-]+", span):
        return
    if what == "preset":
        kinds = [kind] if kind else list(KINDS)
        known = {name for k in kinds for name in names.presets[k]}
        if not any(fnmatch.fnmatchcase(name, span) for name in known):
            context.problem(where, f"`{span}` is no {kind + ' ' if kind else ''}preset of "
                                   "CMakePresets.json")
    elif what == "target":
        known = {t for targets in names.targets.values() if targets for t in targets}
        if span not in known:
            context.problem(where, f"`{span}` is a build target of no preset's tree")
    elif what in ("test", "gate"):
        tests = names.tests.get("gates", {}) if what == "gate" else names.all_tests()
        pattern = span + "*" if span.endswith(".") else span
        # GoogleTest's tests (Suite.Name) are listed only once their program is built.
        unlisted = re.fullmatch(r"[A-Z]\w*\.[\w*]+", span) and any(
            name.endswith("_NOT_BUILT") for name in tests)
        # "the `dev` tests": a test preset's tests.
        preset = what == "test" and span in names.presets["test"]
        if not unlisted and not preset and not any(fnmatch.fnmatchcase(name, pattern)
                                                   for name in tests):
            context.problem(where, f"`{span}` is no {what} that CTest lists, in the tree of any "
                                   "preset")
    elif what == "label":
        if not any(span in labels for labels in names.all_tests().values()):
            context.problem(where, f"`{span}` is a label of no test")


def command(context, names, where, span):
    """A cmake or ctest command in a code span: its presets, its target, its -R and -L."""
    for part in re.split(r"\s*&&\s*", span):
        try:
            words = shlex.split(part)
        except ValueError:
            return
        tool, kind = words[0], "test" if words[0] == "ctest" else "configure"
        if "--build" in words:
            kind = "build"
        options = dict(zip(words, words[1:] + [""]))
        preset = options.get("--preset")
        if preset is None or PLACEHOLDER.search(preset):
            continue
        if preset not in names.presets[kind] or names.presets[kind][preset].get("hidden"):
            context.problem(where, f"`{part}`: {preset} is no {kind} preset of "
                                   "CMakePresets.json")
            continue
        tree = names.tree_of(kind, preset)
        target = options.get("--target")
        targets = names.targets.get(tree)
        if target and not PLACEHOLDER.search(target) and targets is not None \
                and target not in targets:
            context.problem(where, f"`{part}`: {target} is no build target of {tree}'s tree")
        tests = names.tests.get(preset) if tool == "ctest" else None
        if tests is None:
            continue
        pattern = options.get("-R")
        if pattern and not PLACEHOLDER.search(pattern) and not any(
                re.search(pattern, name) for name in tests):
            context.problem(where, f"`{part}`: -R {pattern} matches no test of the preset "
                                   f"{preset} (ctest --preset {preset} -N)")
        label = options.get("-L")
        if label and not any(re.search(label, name) for labels in tests.values()
                             for name in labels):
            context.problem(where, f"`{part}`: -L {label} matches no label of the preset "
                                   f"{preset}'s tests")
