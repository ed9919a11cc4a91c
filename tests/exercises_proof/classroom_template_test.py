#!/usr/bin/env python3
"""Checks the learners' repository that tools/make-classroom-template writes: what it holds and
leaves out, that its workflow grades every exercise, and that each exercise's stub, built and
tested there as its README says, fails with a verdict (and not with a failed build)."""

import argparse
import json
import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
EXERCISES = sorted(path.parent.parent for path in SOURCE.glob("exercises/*/.meta/config.json"))
options = argparse.Namespace()


def run(*command, cwd):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=600, check=False)


class Template(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = options.dir
        shutil.rmtree(cls.dir, ignore_errors=True)
        made = run(sys.executable, SOURCE / "tools" / "make-classroom-template", cls.dir,
                   cwd=SOURCE)
        if made.returncode != 0:
            raise AssertionError(f"make-classroom-template failed:\n{made.stdout}")
        cls.files = {path.relative_to(cls.dir).as_posix() for path in cls.dir.rglob("*")
                     if path.is_file()}

    def test_holds_what_a_learner_needs(self):
        for name in ["CMakeLists.txt", "CMakePresets.json", "README.md", "cmake/googletest.cmake",
                     ".github/workflows/classroom.yml", "exercises/CMakeLists.txt",
                     "exercises/README.md", "exercises/parameter_kind.hpp"]:
            self.assertIn(name, self.files)
        for exercise in EXERCISES:
            config = json.loads((exercise / ".meta/config.json").read_text(encoding="utf-8"))
            files = config["files"]
            for name in files["solution"] + files["test"] + files.get("editor", []) + [
                    "README.md", "HINTS.md"]:
                with self.subTest(exercise=exercise.name, file=name):
                    self.assertIn(f"exercises/{exercise.name}/{name}", self.files)

    # Its pages lead nowhere that it does not hold: the lesson's own pages stay behind.
    def test_its_links_resolve(self):
        checked = run(sys.executable, SOURCE / "tests" / "docs_check", "links", "--source",
                      self.dir, cwd=SOURCE)
        self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_holds_no_example_nor_wrong_solution(self):
        left_in = [name for name in self.files
                   if "/.meta/" in f"/{name}" and not name.endswith("/.meta/config.json")]
        self.assertEqual(left_in, [])
        for exercise in EXERCISES:
            for solution in (exercise / ".meta").glob("*.cpp"):
                text = solution.read_text(encoding="utf-8")
                for name in self.files:
                    with self.subTest(exercise=exercise.name, solution=solution.name, file=name):
                        self.assertNotEqual((self.dir / name).read_bytes(), text.encode())

    def test_the_workflow_grades_each_exercise_once(self):
        workflow = (self.dir / ".github/workflows/classroom.yml").read_text(encoding="utf-8")
        graders = re.findall(r"\n *id: (\S+)\n *uses: classroom-resources/"
                             r"autograding-command-grader@v1\n(?: .*\n)*? *command: (.*)\n",
                             workflow)
        commands = [command for _, command in graders]
        self.assertEqual(commands, [f"ctest --preset exercises -R {exercise.name}"
                                    for exercise in EXERCISES])
        ids = [grader_id for grader_id, _ in graders]
        runners = re.search(r"\n *runners: (.*)\n", workflow)
        self.assertIsNotNone(runners, "the workflow has no reporter with runners")
        self.assertEqual(runners.group(1).split(","), ids)
        for grader_id in ids:
            result = f"${{{{ steps.{grader_id}.outputs.result }}}}"
            self.assertIn(f'{grader_id.upper()}_RESULTS: "{result}"', workflow)

    def test_each_stub_builds_and_fails_its_tests(self):
        configured = run(options.cmake, "--preset", "exercises", *options.configure_arg,
                         cwd=self.dir)
        self.assertEqual(configured.returncode, 0, configured.stdout)
        for exercise in EXERCISES:
            with self.subTest(exercise=exercise.name):
                tested = run(options.ctest, "--preset", "exercises", "-R", exercise.name,
                             cwd=self.dir)
                self.assertNotEqual(tested.returncode, 0, tested.stdout)
                self.assertRegex(tested.stdout, rf"{exercise.name}\.build \.+ +Passed")
                self.assertRegex(tested.stdout, r"receives\s+(its|both)\s[^[]*See\s+HINTS\.md")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dir", type=Path, required=True, help="where to write the repository")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--ctest", default="ctest")
    parser.add_argument("--configure-arg", action="append", default=[],
                        help="passed on to the repository's configure (GoogleTest's settings)")
    parser.parse_args(namespace=options)
    unittest.main(argv=sys.argv[:1])
