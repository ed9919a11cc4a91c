#!/usr/bin/env python3
"""Checks the learners' repository that tools/make-classroom-template writes: what it holds and
leaves out (no answer), where its links lead, that its workflow grades each score of each
exercise once, as the exercises' config.json list them, and that each exercise's stub, built and
tested there as its README says, fails with a verdict (and not with a failed build); and, in a
fresh clone of it, that the ready command, the README's commands and every command of LESSON.md
run as written, and that each of the lesson's changes does there what the lesson's answers say.
classroom_grading_test.py runs its workflow."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

from learners_repository import (SOURCE, TOOL, MarkdownIt, exercises, make, run, run_tests,
                                 scores, tool, yaml)

LESSON_URL = "https://github.com/a-teacher/square_demo"
options = argparse.Namespace()
# The docs check's reading of the pages: the lesson's changes, and what its answers say of each.
sys.path.insert(0, str(SOURCE / "tests" / "docs_check"))
import changes  # noqa: E402
from context import Context  # noqa: E402
import markdown_links  # noqa: E402  (tools/, which the docs check puts on the path)
import stub_verdict  # noqa: E402


def covered(name, paths):
    """Whether a protected path or pattern covers name: * stands for any part of a folder's or
    file's name, ** for any folders, as in Classroom's patterns."""
    def pattern(path):
        return "".join("(.*/)?" if part == "**/" else ".*" if part == "**" else "[^/]*"
                       if part == "*" else re.escape(part)
                       for part in re.split(r"(\*\*/|\*\*|\*)", path))
    return any(re.fullmatch(pattern(path), name) for path in paths)


def links(page):
    """The targets of the links of a page, as the docs check and the tool read them."""
    tokens = markdown_links.parser().parse(page.read_text(encoding="utf-8"))
    return [found.target for token in tokens if token.type == "inline"
            for found in markdown_links.links(token) if not found.image]


def shell_commands(page):
    """The commands of a page's shell blocks, in order."""
    return [line.strip() for token in MarkdownIt().parse(page.read_text(encoding="utf-8"))
            if token.type == "fence" and token.info.strip() in ("sh", "bash", "shell")
            for line in token.content.splitlines() if line.strip()
            and not line.startswith("#")]


def flat(text):
    return " ".join(text.split())


def answers():
    """What the answers say, each piece long enough to tell: the sentences of ANSWERS.md, and
    of TEACHING.md's keys (its sections "Answers to ..."), and the lines that ANSWERS.md quotes
    of a changed program (not those that the unchanged one prints too)."""
    unchanged = (SOURCE / "tests" / "transcript.txt").read_text(encoding="utf-8").splitlines()
    pieces = []
    for name, keys in (("ANSWERS.md", False), ("TEACHING.md", True)):
        inside = not keys
        for token in MarkdownIt().parse((SOURCE / name).read_text(encoding="utf-8")):
            if token.type == "heading_open" and token.tag == "h2" and keys:
                inside = None  # decided by the heading's text, next
            elif token.type == "inline" and inside is None:
                inside = token.content.startswith("Answers")
            elif token.type == "inline" and inside:
                pieces += [flat(piece) for piece in re.split(r"(?<=[.:;])\s", token.content)
                           if len(flat(piece)) >= 40]
            elif token.type == "fence" and inside and not keys:
                pieces += [line.strip() for line in token.content.splitlines()
                           if len(line.strip()) >= 20 and line.strip() != "..."
                           and line.strip() not in unchanged]
    return pieces


class Template(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = options.dir / "lesson-pages"
        cls.printed, cls.files = make(cls.dir)
        cls.configured = run(options.cmake, "--preset", "exercises", *options.configure_arg,
                             cwd=cls.dir)

    def test_holds_what_a_learner_needs(self):
        for name in ["CMakeLists.txt", "CMakePresets.json", "README.md", "cmake/googletest.cmake",
                     "cmake/ready.cmake", ".github/workflows/classroom.yml",
                     ".devcontainer/devcontainer.json", "LESSON.md", "SETUP.md",
                     "src/square_demo.cpp",
                     "tests/CMakeLists.txt", "tests/lesson.cpp", "tests/try_it.cmake",
                     "tests/debugger_session.gdb", "exercises/CMakeLists.txt",
                     "exercises/README.md", "exercises/parameter_kind.hpp",
                     "exercises/config.json", "exercises/grading/judge.py",
                     "exercises/grading/answer.cpp.in"]:
            self.assertIn(name, self.files)
        for exercise, config in exercises():
            files = config["files"]
            for name in files["solution"] + files["test"] + files.get("editor", []) + [
                    "README.md", "HINTS.md"]:
                with self.subTest(exercise=exercise, file=name):
                    self.assertIn(f"exercises/{exercise}/{name}", self.files)

    # Its pages lead nowhere that it does not hold; LESSON.md's README is its own, which gives
    # the lesson's first commands.
    def test_its_links_resolve(self):
        checked = run(sys.executable, SOURCE / "tests" / "docs_check", "links", "--source",
                      self.dir)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertIn("README.md", links(self.dir / "LESSON.md"))
        self.assertNotIn("ANSWERS.md", links(self.dir / "LESSON.md"))

    # Its pages name only what it has: its presets, and the tests and targets of their trees.
    def test_its_pages_name_what_it_has(self):
        pages = options.dir / "names" / "repository"
        shutil.rmtree(pages.parent, ignore_errors=True)
        shutil.copytree(self.dir, pages, ignore=lambda folder, _: (
            ["build"] if Path(folder) == self.dir else []))
        checked = run(sys.executable, SOURCE / "tests" / "docs_check", "names", "--source",
                      pages, "--scratch", options.dir / "names" / "scratch", "--build",
                      options.build)
        self.assertEqual(checked.returncode, 0, checked.stdout)

    # No answer: no page of answers or keys, no annotation of the docs check on any page (they
    # say what each change does, or what a stub prints), and nothing that the answers say.
    def test_holds_no_answer(self):
        self.assertEqual({"ANSWERS.md", "TEACHING.md"} & self.files, set())
        self.assertEqual([name for name in self.files if name.startswith("teaching/")], [])
        for name in sorted(self.files):
            if name.endswith(".md"):
                with self.subTest(page=name):
                    page = (self.dir / name).read_text(encoding="utf-8")
                    self.assertEqual(re.findall(r"<!--.*?-->|<details", page), [])
        said = answers()
        self.assertGreater(len(said), 20)  # so that a change in the pages' shape shows here
        for name in sorted(self.files):
            if name.endswith(".md"):
                page = flat((self.dir / name).read_text(encoding="utf-8"))
                for piece in said:
                    with self.subTest(page=name, answer=piece):
                        self.assertNotIn(piece, page)

    def test_holds_no_example_nor_wrong_solution(self):
        left_in = [name for name in self.files
                   if "/.meta/" in f"/{name}" and not name.endswith("/.meta/config.json")]
        self.assertEqual(left_in, [])
        # Nor does an exercise's config.json name a file that the copy leaves out.
        for name in sorted(self.files):
            if name.endswith("/.meta/config.json"):
                folder = (self.dir / name).parent.parent
                files = json.loads((self.dir / name).read_text(encoding="utf-8"))["files"]
                for path in (path for paths in files.values() for path in paths):
                    with self.subTest(config=name, file=path):
                        self.assertTrue((folder / path).is_file())
        for exercise, _ in exercises():
            for solution in (SOURCE / "exercises" / exercise / ".meta").glob("*.cpp"):
                text = solution.read_bytes()
                for name in self.files:
                    with self.subTest(exercise=exercise, solution=solution.name, file=name):
                        self.assertNotEqual((self.dir / name).read_bytes(), text)

    # The tool prints what to protect: everything the grading builds or reads, but the
    # learner's own files.
    def test_protects_all_but_the_learners_files(self):
        paths = self.printed.split("\n\n")[1].split()
        theirs = {path for exercise, config in exercises()
                  for path in tool.learners_files(exercise, config)}
        patterns = [path for path in paths if "*" in path]
        self.assertEqual({name for name in theirs if covered(name, patterns)} | (
            theirs & set(paths)), set())
        # Where a learner might add a workflow, or a module or compiled rules for the judge.
        for added in (".github/workflows/mine.yml", "exercises/grading/textwrap.py",
                      "exercises/4-total-of/__pycache__/total_of_test.cpython-311.pyc",
                      "cmake/googletest.cmake"):
            with self.subTest(added=added):
                self.assertTrue(covered(added, patterns))
        for name in set(paths) - set(patterns):
            with self.subTest(path=name):
                self.assertIn(name, self.files)
        # The lesson's own files (src/, and tests/, which only its dev build reads) are the
        # learner's to try things with.
        for name in self.files - theirs:
            if name.endswith((".cpp", ".hpp", "CMakeLists.txt", ".cmake", ".json")) and not (
                    name.startswith((".devcontainer/", "src/", "tests/"))):
                with self.subTest(unprotected=name):
                    self.assertTrue(covered(name, paths))

    def test_the_workflow_grades_each_score_once(self):
        workflow = yaml.safe_load((self.dir / ".github/workflows/classroom.yml").read_text(
            encoding="utf-8"))
        # PyYAML reads the key on as YAML 1.1's true.
        self.assertEqual(sorted(workflow[True]),
                         ["push", "repository_dispatch", "workflow_dispatch"])
        (job,) = workflow["jobs"].values()
        steps = job["steps"]
        graders = [step for step in steps
                   if step.get("uses", "").endswith("/autograding-command-grader@v1")]
        self.assertEqual([step["with"]["command"] for step in graders],
                         [f"ctest --preset exercises -R '^{exercise}[.]{score}$'"
                          for exercise, _ in exercises() for score, _, _ in scores()])
        for step in graders:
            with self.subTest(step=step["name"]):
                self.assertRegex(step["id"], r"^[A-Za-z][A-Za-z0-9]*$")
                self.assertNotIn("setup-command", step["with"])
        # The configure is a step of its own, before the first grader.
        configure = [index for index, step in enumerate(steps)
                     if "cmake --preset exercises" in step.get("run", "").splitlines()]
        self.assertEqual(len(configure), 1)
        self.assertLess(configure[0], steps.index(graders[0]))
        # What CTest itself takes each grader's command to select, in the configured tree: one
        # score's test (with the build it needs), and between them every score test it has.
        self.assertEqual(self.configured.returncode, 0, self.configured.stdout)
        names = "|".join(score for score, _, _ in scores())
        score_tests = re.compile(rf"Test +#\d+: (\S+[.](?:{names}))$", re.MULTILINE)
        listed = run(options.ctest, "--preset", "exercises", "-N", cwd=self.dir).stdout
        graded = []
        for step in graders:
            selected = run("sh", "-c", step["with"]["command"] + " -N", cwd=self.dir).stdout
            with self.subTest(step=step["name"]):
                self.assertEqual(len(score_tests.findall(selected)), 1, selected)
            graded += score_tests.findall(selected)
        self.assertEqual(sorted(graded), sorted(score_tests.findall(listed)))

    def test_the_dev_container_installs_the_learners_packages(self):
        container = json.loads((self.dir / ".devcontainer/devcontainer.json").read_text(
            encoding="utf-8"))
        learner = re.search(r"^learner:(.*)$", (SOURCE / ".ci/packages").read_text(
            encoding="utf-8"), re.MULTILINE).group(1).split()
        command = container["postCreateCommand"]
        self.assertEqual(command.split("install -y ")[1].split("&&")[0].split(), learner)
        self.assertNotIn(".ci/", command)
        # Then the lesson is made ready, by the script that the repository holds.
        self.assertTrue(command.endswith("&& cmake -P cmake/ready.cmake"), command)

    def test_each_stub_builds_and_fails_its_tests(self):
        self.assertEqual(self.configured.returncode, 0, self.configured.stdout)
        functions = {entry["slug"]: entry["function"] for entry in tool.manifest()["exercises"]}
        for exercise, _ in exercises():
            with self.subTest(exercise=exercise):
                tested = run(options.ctest, "--preset", "exercises", "-R", exercise,
                             cwd=self.dir)
                self.assertNotEqual(tested.returncode, 0, tested.stdout)
                self.assertRegex(tested.stdout, rf"{exercise}\.build \.+ +Passed")
                self.assertEqual(stub_verdict.problem(tested.stdout, functions[exercise]), "")


class Lesson(unittest.TestCase):
    """In a fresh clone of a learners' repository, as a learner would work: the ready command,
    the README's commands and LESSON.md's, as written, then each of the lesson's changes, which
    must do there what the lesson's answers say: build or not, pass the tests or not, and print
    what the answers quote of its run."""

    @classmethod
    def setUpClass(cls):
        made = options.dir / "lesson-run"
        make(made)
        git = ["git", "-c", "user.name=Teacher", "-c", "user.email=teacher@example.com"]
        for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "The lesson"]):
            done = run(*git, *command, cwd=made)
            assert done.returncode == 0, done.stdout
        cls.clone = options.dir / "lesson-clone"
        shutil.rmtree(cls.clone, ignore_errors=True)
        cloned = run("git", "clone", "-q", made, cls.clone)
        assert cloned.returncode == 0, cloned.stdout
        # One build job at a time, so that the output comes in one order, in the words quoted.
        cls.env = dict(os.environ, LC_ALL="C.UTF-8", CMAKE_GENERATOR="Unix Makefiles",
                       CMAKE_BUILD_PARALLEL_LEVEL="1")
        # Where this machine's GoogleTest comes from, as a first cache: the configure needs
        # no network where the proof's needed none.
        if options.configure_arg:
            seeded = cls.sh(f"cmake --preset dev {' '.join(options.configure_arg)}")
            assert seeded.returncode == 0, seeded.stdout

    @classmethod
    def sh(cls, command, clone=None, env=None):
        return subprocess.run(["sh", "-c", command], cwd=clone or cls.clone, env=env or cls.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=900, check=False)

    def test_1_ready(self):
        ready = self.sh("cmake -P cmake/ready.cmake")
        self.assertEqual(ready.returncode, 0, ready.stdout[-3000:])
        self.assertRegex(ready.stdout.splitlines()[-1], r"^Ready: ")

    def test_2_readme_and_lesson_commands(self):
        for page in ("README.md", "LESSON.md"):
            for command in shell_commands(self.clone / page):
                with self.subTest(page=page, command=command):
                    done = self.sh(command)
                    self.assertEqual(done.returncode, 0, done.stdout[-3000:])

    def test_3_each_change_does_what_its_answer_says(self):
        context = Context(SOURCE)
        lesson = changes.read(context, context.page("LESSON.md"))
        self.assertEqual(context.problems, [])
        self.assertGreater(len(lesson), 6)
        for change in lesson:
            with self.subTest(change=change.what, line=change.block.line):
                self.one(change)

    def one(self, change):
        patch = options.dir / "change.diff"
        patch.write_text(change.block.text, encoding="utf-8")
        applied = run("git", "apply", "--unidiff-zero", patch, cwd=self.clone)
        self.assertEqual(applied.returncode, 0, applied.stdout)
        try:
            ran = self.sh(change.command)
            shown = ran.stdout.replace(str(self.clone), "...")
            built = self.sh("cmake --build --preset dev").returncode == 0
            self.assertEqual(built, change.builds, shown[-3000:])
            if change.tests:
                self.assertEqual(ran.returncode != 0, change.tests == "fail", shown[-3000:])
            printed = [line.rstrip() for line in shown.splitlines()]
            for node in change.nodes:
                if node.kind == "block" and node.annotation("output of") == change.command:
                    for line in node.lines:
                        if line.strip() and line.strip() != "...":
                            self.assertIn(line.rstrip(), printed, shown[-3000:])
        finally:
            for command in change.undo:
                self.sh(command)
        self.assertEqual(run("git", "status", "--porcelain", cwd=self.clone).stdout, "")

    # What it says where a tool is missing: a PATH without gdb, in the clone built above; a
    # fresh clone with no GoogleTest to be found and none to be fetched. And where a change of
    # the lesson was left in place.
    def test_4_ready_says_what_is_missing(self):
        context = Context(SOURCE)
        first = changes.read(context, context.page("LESSON.md"))[0]
        patch = options.dir / "left-in-place.diff"
        patch.write_text(first.block.text, encoding="utf-8")
        applied = run("git", "apply", "--unidiff-zero", patch, cwd=self.clone)
        self.assertEqual(applied.returncode, 0, applied.stdout)
        try:
            ready = self.sh("cmake -P cmake/ready.cmake")
        finally:
            run("git", "checkout", "src/square_demo.cpp", cwd=self.clone)
        self.assertNotEqual(ready.returncode, 0, ready.stdout[-3000:])
        self.assertRegex(ready.stdout.splitlines()[-1],
                         r"^Not ready: a test failed .*git checkout src/square_demo[.]cpp")
        hidden = options.dir / "path-without-gdb"
        shutil.rmtree(hidden, ignore_errors=True)
        hidden.mkdir(parents=True)
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            for found in Path(folder).glob("*") if Path(folder).is_dir() else []:
                linked = hidden / found.name
                if not found.name.startswith("gdb") and not os.path.lexists(linked):
                    linked.symlink_to(found)
        ready = self.sh("cmake -P cmake/ready.cmake", env=dict(self.env, PATH=str(hidden)))
        self.assertNotEqual(ready.returncode, 0, ready.stdout[-3000:])
        self.assertRegex(ready.stdout.splitlines()[-1],
                         r"^Not ready: no gdb, .*apt-get install gdb")
        bare = options.dir / "lesson-clone-no-googletest"
        shutil.rmtree(bare, ignore_errors=True)
        cloned = run("git", "clone", "-q", options.dir / "lesson-run", bare)
        self.assertEqual(cloned.returncode, 0, cloned.stdout)
        (bare / "build" / "dev").mkdir(parents=True)
        # An address where nothing answers stands for no network.
        (bare / "build" / "dev" / "CMakeCache.txt").write_text(
            "CMAKE_DISABLE_FIND_PACKAGE_GTest:BOOL=ON\n"
            "SQUARE_DEMO_GTEST_URL:STRING=http://127.0.0.1:9/googletest.tar.gz\n",
            encoding="utf-8")
        ready = self.sh("cmake -P cmake/ready.cmake", clone=bare)
        self.assertNotEqual(ready.returncode, 0, ready.stdout[-3000:])
        self.assertRegex(ready.stdout.splitlines()[-1],
                         r"^Not ready: no GoogleTest, .*apt-get install libgtest-dev")


class Answers(unittest.TestCase):
    """Made with --answers: the page of answers is there, and the lesson's link to it leads
    there."""

    def test_the_answers_are_there(self):
        target = options.dir / "with-answers"
        _, files = make(target, "--answers")
        self.assertIn("ANSWERS.md", files)
        self.assertIn("ANSWERS.md", links(target / "LESSON.md"))
        self.assertEqual(re.findall(r"<!--.*?-->", (target / "ANSWERS.md").read_text(
            encoding="utf-8")), [])
        checked = run(sys.executable, SOURCE / "tests" / "docs_check", "links", "--source",
                      target)
        self.assertEqual(checked.returncode, 0, checked.stdout)


class LessonLinked(unittest.TestCase):
    """Made with --lesson: the lesson's pages stay out, and the links to them lead to the
    lesson's own repository."""

    def test_links_lead_to_the_lessons_repository(self):
        target = options.dir / "lesson-linked"
        _, files = make(target, "--lesson", LESSON_URL + "/")
        self.assertEqual({"LESSON.md", "SETUP.md"} & files, set())
        led = {link for name in files if name.endswith(".md") for link in links(target / name)
               if link.startswith(LESSON_URL)}
        self.assertIn(f"{LESSON_URL}/blob/HEAD/LESSON.md", led)
        self.assertIn(f"{LESSON_URL}/blob/HEAD/SETUP.md", led)
        checked = run(sys.executable, SOURCE / "tests" / "docs_check", "links", "--source",
                      target)
        self.assertEqual(checked.returncode, 0, checked.stdout)


class Refusals(unittest.TestCase):
    def test_help_and_a_folder_not_empty(self):
        helped = run(sys.executable, TOOL, "--help")
        self.assertEqual(helped.returncode, 0, helped.stdout)
        self.assertIn("TEACHING.md", helped.stdout)
        folder = options.dir / "not-empty"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "kept.txt").write_text("kept\n", encoding="utf-8")
        refused = run(sys.executable, TOOL, folder)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("not an empty folder", refused.stdout)
        # Nor does --solve take a folder that is no learner's repository.
        refused = run(sys.executable, TOOL, "--solve", folder)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("not a clone of a learner's repository", refused.stdout)
        self.assertEqual([path.name for path in folder.iterdir()], ["kept.txt"])

    # Run by a Python without markdown-it-py (this one, with no site-packages), it names that
    # Python and how to get the module for it.
    def test_a_python_without_markdown_it(self):
        if run(sys.executable, "-S", "-c", "import markdown_it").returncode == 0:
            self.skipTest(f"{sys.executable} has markdown-it-py even without its site-packages")
        refused = run(sys.executable, "-S", TOOL, "--help")
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn(f"which this Python, {sys.executable}, does not have", refused.stdout)
        self.assertIn(f"{sys.executable} -m pip install markdown-it-py", refused.stdout)


if __name__ == "__main__":
    run_tests(__doc__, options)
