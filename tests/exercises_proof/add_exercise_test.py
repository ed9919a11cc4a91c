"""Checks tools/add-exercise in a scratch copy of the project: it adds an exercise of three
parameters that configures at once and whose stub fails both scores with verdicts (the kinds
one by stub_verdict.py's rule), lists what remains by hand, and leaves the docs check nothing to
say of it but each FILL IN; and it refuses what it cannot make."""

import json
import shutil
import sys
import unittest

from learners_repository import SOURCE, run, run_tests
import stub_verdict

options = __import__("argparse").Namespace()
# A scratch exercise, named as no real one is.
SIGNATURE = "void scratchClamp(std::int32_t &value, std::int32_t low, std::int32_t high)"


def copy(target):
    """The project as its files stand, without its build trees and git's own folder."""
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(SOURCE, target, ignore=lambda folder, names: [
        name for name in names if folder == str(SOURCE) and name in ("build", ".git")])
    return target


class AddExercise(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = copy(options.dir / "repository")
        cls.before = json.loads((cls.dir / "exercises/config.json").read_text(encoding="utf-8"))
        cls.slug = f"{len(cls.before['exercises']) + 1}-scratch-clamp"
        cls.added = run(sys.executable, cls.dir / "tools" / "add-exercise", "scratch-clamp",
                        SIGNATURE, "--title", "clamp the caller's variable into a range",
                        cwd=cls.dir)
        cls.configured = run(options.cmake, "--preset", "exercises", *options.configure_arg,
                             cwd=cls.dir)

    def test_writes_the_folder_and_the_manifest_entry(self):
        self.assertEqual(self.added.returncode, 0, self.added.stdout)
        folder = self.dir / "exercises" / self.slug
        for name in ("scratch_clamp.cpp", "scratch_clamp_test.py", "README.md", "HINTS.md",
                     ".meta/config.json", ".meta/example.cpp", ".meta/wrong-stub-kinds.cpp"):
            with self.subTest(file=name):
                self.assertTrue((folder / name).is_file())
                self.assertIn(f"exercises/{self.slug}/{name}", self.added.stdout)
        manifest = json.loads((self.dir / "exercises/config.json").read_text(encoding="utf-8"))
        self.assertEqual(manifest["exercises"][:-1], self.before["exercises"])
        self.assertEqual(manifest["exercises"][-1]["function"], "scratchClamp")
        self.assertEqual(manifest["exercises"][-1]["arity"], 3)
        # What remains by hand is listed, and marked in what it wrote.
        for what in ("scratch_clamp_test.py", ".meta/example.cpp", "README.md and HINTS.md",
                     "ctest --preset docs"):
            self.assertIn(what, self.added.stdout)
        self.assertIn("FILL IN", (folder / "scratch_clamp_test.py").read_text(encoding="utf-8"))

    def test_its_stub_fails_both_scores_with_verdicts(self):
        self.assertEqual(self.configured.returncode, 0, self.configured.stdout[-3000:])
        tested = run(options.ctest, "--preset", "exercises", "-R", self.slug, cwd=self.dir)
        self.assertNotEqual(tested.returncode, 0, tested.stdout)
        self.assertRegex(tested.stdout, rf"{self.slug}\.build \.+ +Passed")
        self.assertRegex(tested.stdout, rf"{self.slug}\.results \.+\*+Failed")
        self.assertRegex(tested.stdout, r"See HINTS\.md\.\nNot earned")
        kinds = tested.stdout[tested.stdout.index(f"{self.slug}.kinds ..."):]
        self.assertEqual(stub_verdict.problem(kinds, "scratchClamp"), "")
        self.assertIn("scratchClamp receives all its parameters as copies", kinds)

    # The docs check has nothing to say of it but what is left to fill in: the list of the
    # exercises' README is the manifest's.
    def test_the_docs_check_names_only_what_is_left(self):
        checked = run(sys.executable, self.dir / "tests" / "docs_check", "exercises",
                      "--source", self.dir)
        self.assertNotEqual(checked.returncode, 0, checked.stdout)
        problems = [line for line in checked.stdout.splitlines() if line.startswith("- ")]
        self.assertTrue(problems, checked.stdout)
        for line in problems:
            with self.subTest(problem=line):
                self.assertRegex(line, rf"^- exercises/{self.slug}/\S+:\d+: FILL IN left")

    def test_refuses_what_it_cannot_make(self):
        tool = self.dir / "tools" / "add-exercise"
        for arguments, said in (
                (["scratch-clamp", SIGNATURE], "already the exercise of scratchClamp"),
                (["mix", "void mix(std::int32_t &a, std::vector<std::int32_t> b)"],
                 "must all be std::int32_t or all"),
                (["same", "void same(std::int32_t a)", "--stub", "void same(std::int32_t b)"],
                 "its kinds score would pass"),
                (["Bad_Name", "void f(std::int32_t a)"], "small letters")):
            with self.subTest(arguments=arguments):
                refused = run(sys.executable, tool, *arguments, cwd=self.dir)
                self.assertNotEqual(refused.returncode, 0, refused.stdout)
                self.assertIn(said, refused.stdout)


if __name__ == "__main__":
    run_tests(__doc__, options)
