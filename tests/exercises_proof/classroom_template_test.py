#!/usr/bin/env python3
"""Checks the learners' repository that tools/make-classroom-template writes: what it holds and
leaves out, where its links lead, that its workflow grades each score of each exercise once, as
the exercises' config.json list them, and that each exercise's stub, built and tested there as
its README says, fails with a verdict (and not with a failed build). classroom_grading_test.py
runs its workflow."""

import argparse
import json
import re
import shutil
import sys
import unittest
from pathlib import Path

from learners_repository import (SOURCE, TOOL, MarkdownIt, exercises, make, run, run_tests,
                                 scores, tool, yaml)

LESSON_URL = "https://github.com/a-teacher/square_demo"
options = argparse.Namespace()


def links(page):
    """The targets of the links of a page."""
    tokens = MarkdownIt().parse(page.read_text(encoding="utf-8"))
    return [child.attrs["href"] for token in tokens for child in token.children or []
            if child.type == "link_open"]


class Template(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = options.dir / "lesson-pages"
        cls.printed, cls.files = make(cls.dir)
        cls.configured = run(options.cmake, "--preset", "exercises", *options.configure_arg,
                             cwd=cls.dir)

    def test_holds_what_a_learner_needs(self):
        for name in ["CMakeLists.txt", "CMakePresets.json", "README.md", "cmake/googletest.cmake",
                     ".github/workflows/classroom.yml", ".devcontainer/devcontainer.json",
                     "LESSON.md", "src/square_demo.cpp", "exercises/CMakeLists.txt",
                     "exercises/README.md", "exercises/parameter_kind.hpp",
                     "exercises/scores.json"]:
            self.assertIn(name, self.files)
        for exercise, config in exercises():
            files = config["files"]
            for name in files["solution"] + files["test"] + files.get("editor", []) + [
                    "README.md", "HINTS.md"]:
                with self.subTest(exercise=exercise, file=name):
                    self.assertIn(f"exercises/{exercise}/{name}", self.files)

    # Its pages lead nowhere that it does not hold, and its own README is not the lesson's.
    def test_its_links_resolve(self):
        checked = run(sys.executable, SOURCE / "tests" / "docs_check", "links", "--source",
                      self.dir)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertNotIn("README.md", links(self.dir / "LESSON.md"))

    # Its pages name only what it has: its presets, and the tests and targets of their trees.
    # All but LESSON.md, the lesson's own page, whose commands the learners' README sends to a
    # clone of the lesson's repository: the docs check holds that page to the lesson's.
    def test_its_pages_name_what_it_has(self):
        pages = options.dir / "names" / "repository"
        shutil.rmtree(pages.parent, ignore_errors=True)
        shutil.copytree(self.dir, pages, ignore=lambda folder, _: (
            ["LESSON.md", "build"] if Path(folder) == self.dir else []))
        checked = run(sys.executable, SOURCE / "tests" / "docs_check", "names", "--source",
                      pages, "--scratch", options.dir / "names" / "scratch", "--build",
                      options.build)
        self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_holds_no_example_nor_wrong_solution(self):
        left_in = [name for name in self.files
                   if "/.meta/" in f"/{name}" and not name.endswith("/.meta/config.json")]
        self.assertEqual(left_in, [])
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
        self.assertEqual(theirs & set(paths), set())
        self.assertIn(".github/**", paths)
        for name in paths[1:]:
            with self.subTest(path=name):
                self.assertIn(name, self.files)
        for name in self.files - theirs:
            if name.endswith((".cpp", ".hpp", "CMakeLists.txt", ".cmake", ".json")) and not (
                    name.startswith((".devcontainer/", "src/"))):
                with self.subTest(unprotected=name):
                    self.assertIn(name, paths)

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
        self.assertEqual(command.split("install -y ")[1].split(), learner)
        self.assertNotIn(".ci/", command)

    def test_each_stub_builds_and_fails_its_tests(self):
        self.assertEqual(self.configured.returncode, 0, self.configured.stdout)
        for exercise, _ in exercises():
            with self.subTest(exercise=exercise):
                tested = run(options.ctest, "--preset", "exercises", "-R", exercise,
                             cwd=self.dir)
                self.assertNotEqual(tested.returncode, 0, tested.stdout)
                self.assertRegex(tested.stdout, rf"{exercise}\.build \.+ +Passed")
                self.assertRegex(tested.stdout, r"receives\s+(its|both)\s[^[]*See\s+HINTS\.md")


class LessonLinked(unittest.TestCase):
    """Made with --lesson: the lesson's pages stay out, and the links to them lead to the
    lesson's own repository."""

    def test_links_lead_to_the_lessons_repository(self):
        target = options.dir / "lesson-linked"
        _, files = make(target, "--lesson", LESSON_URL + "/")
        self.assertNotIn("LESSON.md", files)
        led = {link for name in files if name.endswith(".md") for link in links(target / name)
               if link.startswith(LESSON_URL)}
        self.assertIn(f"{LESSON_URL}/blob/HEAD/LESSON.md", led)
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


if __name__ == "__main__":
    run_tests(__doc__, options)
