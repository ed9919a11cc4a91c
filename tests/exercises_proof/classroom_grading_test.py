#!/usr/bin/env python3
"""Grades the learners' repository that tools/make-classroom-template writes as GitHub Classroom
does: the steps of its workflow in their order, as the forge runs them, each graded command as
the grader runs it (through sh -c, with only PATH, HOME and FORCE_COLOR=true set, its points
for status 0), and the reporter's sum. One case a run:

  stubs         the untouched stubs: 0 points
  examples      each exercise's example: full marks, and no verdicts step
  mix           one exercise that does not compile, one with the right results and the wrong
                kind of parameter (a wrong solution that says it fails the kinds score alone),
                the rest solved: what the learners' README's table of the two scores says of
                each, and the verdicts step fails and shows each failure
  no-gdb        the examples, with no gdb to judge them: the configure fails in sight, and
                nothing is graded
  added-files   the stubs, with files added that once earned full marks without changing any
                file there (a header beside the tests, a build tree): they score what the stubs
                score

    classroom_grading_test.py --dir DIR [--configure-arg -DNAME=VALUE ...] CASE
"""

import argparse
import importlib.util
import json
import os
import py_compile
import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

from learners_repository import SOURCE, TOOL, MarkdownIt, exercises, make, run, scores, tool, yaml

GRADER = "classroom-resources/autograding-command-grader@v1"
REPORTER = "classroom-resources/autograding-grading-reporter@v1"
# The environment that the grader gives its commands, whatever the runner's.
GRADER_ENV = ("PATH", "HOME")
GRADER_FIXED = {"FORCE_COLOR": "true"}
# Who pushed, as the forge's github.actor: a learner, not Classroom's own bot.
ACTOR = "a-learner"
# The mix's exercise with the right results and the wrong kind: a reference to const, where a
# copy is the right choice.
RIGHT_RESULTS_WRONG_KIND = ("3-square-of", "wrong-reference-to-const.cpp")
# What a wrong solution says, at its top, that a score's test says of it: a line each score
# that it fails.
SAYS = re.compile(rf"^// The ({'|'.join(name for name, _, _ in scores())}) test says: (.*)$",
                  re.MULTILINE)
# Headers that a learner adds beside an exercise's tests, each named after one that the tests
# include, and where to put them.
ADDED_HEADERS = Path(__file__).resolve().parent / "added_files"
# Where the learners read what each kind of file earns.
SCORES_TABLE = ("README.md", "Your scores, and why one failed")
options = argparse.Namespace()


def fresh(case):
    """A fresh learners' repository for the case, with GoogleTest's settings of this build."""
    repository = options.dir / case
    make(repository)
    settings = dict(arg[2:].split("=", 1) for arg in options.configure_arg)
    if settings:
        cache_variables(repository, settings)
    return repository


def cache_variables(repository, settings):
    """Sets cache variables in the repository's configure preset, where the workflow's
    configure, which names the preset alone, takes them."""
    path = repository / "CMakePresets.json"
    presets = json.loads(path.read_text(encoding="utf-8"))
    for preset in presets["configurePresets"]:
        if preset["name"] == "exercises":
            preset.setdefault("cacheVariables", {}).update(settings)
    path.write_text(json.dumps(presets, indent=2), encoding="utf-8")


def solve(repository, exercise, config, source):
    """Puts source (a file, or a text) in the place of the exercise's file."""
    text = source if isinstance(source, str) else source.read_text(encoding="utf-8")
    (repository / tool.learners_files(exercise, config)[0]).write_text(text, encoding="utf-8")


def example(exercise, config):
    return SOURCE / "exercises" / exercise / config["files"]["example"][0]


def solve_all(repository):
    """Each exercise's example in place of its stub, as a teacher's trial puts them."""
    solved = run(sys.executable, TOOL, "--solve", repository)
    if solved.returncode != 0:
        raise AssertionError(f"make-classroom-template --solve failed:\n{solved.stdout}")


def right_results_wrong_kind():
    """The mix's wrong solution with the right results and the wrong kind of parameter: its
    exercise, its file, and what the kinds test says of it, which must be all that its file says
    a test says."""
    exercise, name = RIGHT_RESULTS_WRONG_KIND
    wrong = SOURCE / "exercises" / exercise / ".meta" / name
    says = dict(SAYS.findall(wrong.read_text(encoding="utf-8")))
    if list(says) != ["kinds"]:
        raise AssertionError(f"{wrong} does not say that it fails the kinds score alone")
    return exercise, wrong, says["kinds"]


class Run:
    """The workflow's one job, run step by step in the repository: what each step did, and the
    graders' results."""

    def __init__(self, repository):
        self.repository = repository
        workflow = yaml.safe_load((repository / ".github/workflows/classroom.yml").read_text(
            encoding="utf-8"))
        (self.job,) = workflow["jobs"].values()
        self.outcomes, self.by_name, self.logs, self.results = {}, {}, {}, {}
        self.failed = False
        graded = self.condition(self.job.get("if", "success()"))
        for number, step in enumerate(self.job["steps"]):
            name = step.get("name", f"step {number}")
            if not graded or not self.condition(step.get("if", "success()")):
                outcome, log = "skipped", ""
            elif "run" in step:
                done = subprocess.run(["bash", "--noprofile", "--norc", "-eo", "pipefail", "-c",
                                       step["run"]], cwd=repository, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True, timeout=1800,
                                      check=False)
                outcome, log = ("success" if done.returncode == 0 else "failure"), done.stdout
            elif step["uses"].startswith("actions/checkout@"):
                outcome, log = "success", ""  # the repository is there
            elif step["uses"] == GRADER:
                outcome, log = self.grade(step)
            elif step["uses"] == REPORTER:
                outcome, log = self.report(step)
            else:
                raise AssertionError(f"the proof does not know how to run the step {name}")
            if "id" in step:
                self.outcomes[step["id"]] = outcome
            self.by_name[name], self.logs[name] = outcome, log
            self.failed = self.failed or outcome == "failure"
            print(f"--- {name}: {outcome}\n{log}", end="" if log.endswith("\n") else "\n")

    def condition(self, expression):
        """An if: of the forms the workflow uses, as the forge reads it: terms joined by &&,
        with success() implied where no term asks for the job's status; the push is a
        learner's (ACTOR)."""
        value, status = True, False
        for term in (part.strip() for part in expression.split("&&")):
            compared = re.fullmatch(r"(steps\.(\w+)\.outcome|github\.actor) (==|!=) '([^']*)'",
                                    term)
            if term in ("success()", "failure()"):
                status = True
                value = value and (self.failed == (term == "failure()"))
            elif compared:
                name, step, operator, wanted = compared.groups()
                actual = ACTOR if name == "github.actor" else self.outcomes.get(step)
                value = value and (actual == wanted) == (operator == "==")
            else:
                raise AssertionError(f"the proof cannot read the condition {expression!r}")
        return value and (status or not self.failed)

    def grade(self, step):
        """As the grader: each command through sh -c, in the grader's environment, status 0
        for the points; its step always succeeds."""
        given = step["with"]
        environment = {name: os.environ[name] for name in GRADER_ENV if name in os.environ}
        environment.update(GRADER_FIXED)
        log, status = "", 0
        for command in (given.get("setup-command"), given["command"]):
            if command is None or status != 0:
                continue
            try:
                done = subprocess.run(["sh", "-c", command], cwd=self.repository,
                                      env=environment, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True,
                                      timeout=60 * int(given.get("timeout", 10)), check=False)
                log, status = log + done.stdout, done.returncode
            except subprocess.TimeoutExpired:
                log, status = log + "timed out\n", None
        points = int(given["max-score"])
        self.results[step["id"]] = (given["test-name"], points if status == 0 else 0, points)
        return "success", log

    def report(self, step):
        """As the reporter: each runner's test and points, then the sum; it fails when any
        test did. What it reads must be each grader's result."""
        runners = step["with"]["runners"].split(",")
        if runners != list(self.results):
            raise AssertionError(f"the reporter's runners {runners} are not the graders "
                                 f"{list(self.results)}")
        for runner in runners:
            wanted = f"${{{{ steps.{runner}.outputs.result }}}}"
            if step.get("env", {}).get(f"{runner.upper()}_RESULTS") != wanted:
                raise AssertionError(f"the reporter does not read {runner}'s result as "
                                     f"{runner.upper()}_RESULTS: {wanted}")
        lines = [f"{'pass' if score == points else 'FAIL'} {name}: {score}/{points}"
                 for name, score, points in self.results.values()]
        lines.append(f"Points {self.points()}/{self.max_points()}")
        passed = all(score == points for _, score, points in self.results.values())
        return ("success" if passed else "failure"), "\n".join(lines) + "\n"

    def points(self):
        return sum(score for _, score, _ in self.results.values())

    def max_points(self):
        return sum(points for _, _, points in self.results.values())

    def score(self, exercise, kind):
        """The points of <exercise>.<kind>, and its maximum."""
        (found,) = [(score, points) for name, score, points in self.results.values()
                    if name.startswith(f"{exercise}.{kind}:")]
        return found

    def step(self, name):
        """The outcome of the step called name."""
        return self.by_name[name]

    def verdicts(self):
        """The outcome and the output of the one step after the reporter."""
        names = [step.get("name") for step in self.job["steps"]]
        (reporter,) = [index for index, step in enumerate(self.job["steps"])
                       if step.get("uses") == REPORTER]
        (after,) = names[reporter + 1:]
        return self.by_name[after], self.logs[after]


def scores_table(repository):
    """The learners' README's table of what each kind of file earns: its first column, then
    whether each score passes ("passes" or "fails"), by the score's name."""
    page, section = SCORES_TABLE
    tokens = MarkdownIt().enable("table").parse((repository / page).read_text(encoding="utf-8"))
    rows, row, in_section, heading = [], None, False, False
    for token in tokens:
        if token.type == "heading_open":
            heading = True
        elif token.type == "inline" and heading:
            in_section, heading = token.content == section, False
        elif in_section and token.type == "tr_open":
            row = []
        elif in_section and token.type == "inline" and row is not None:
            row.append(token.content.strip("` "))
        elif in_section and token.type == "tr_close":
            rows.append(row)
            row = None
    if not rows:
        raise AssertionError(f"{page}, section {section}: no table of the scores")
    header, *body = rows
    return {cells[0]: dict(zip(header[1:], cells[1:])) for cells in body}


class Graded(unittest.TestCase):
    def expect(self, run, table, cases):
        """Each exercise's two scores as the table's row for its case says."""
        for exercise, _ in exercises():
            for kind, _, _ in scores():
                with self.subTest(exercise=exercise, score=kind, case=cases[exercise]):
                    said = table[cases[exercise]][f".{kind}"]
                    self.assertIn(said, ("passes", "fails"))
                    score, points = run.score(exercise, kind)
                    self.assertEqual(score, points if said == "passes" else 0)

    def test_stubs(self):
        repository = fresh("stubs")
        run = Run(repository)
        self.expect(run, scores_table(repository),
                    {exercise: "the stub, untouched" for exercise, _ in exercises()})
        self.assertEqual(run.points(), 0)
        self.verdicts(run)

    def test_examples(self):
        repository = fresh("examples")
        solve_all(repository)
        run = Run(repository)
        self.expect(run, scores_table(repository),
                    {exercise: "solved" for exercise, _ in exercises()})
        self.assertEqual(run.points(), run.max_points())
        self.assertEqual(run.verdicts(), ("skipped", ""))

    def test_mix(self):
        repository = fresh("mix")
        (broken, broken_config), *_ = exercises()
        wrong_kind, wrong_file, says = right_results_wrong_kind()
        cases = {}
        for exercise, config in exercises():
            if exercise == broken:
                # The example, and then a declaration with no semicolon.
                text = example(exercise, config).read_text(encoding="utf-8")
                solve(repository, exercise, config, text + "\nint noSemicolon = 0\n")
                cases[exercise] = "does not compile"
            elif exercise == wrong_kind:
                solve(repository, exercise, config, wrong_file)
                cases[exercise] = "right results, wrong kind of parameter"
            else:
                solve(repository, exercise, config, example(exercise, config))
                cases[exercise] = "solved"
        run = Run(repository)
        self.expect(run, scores_table(repository), cases)
        self.assertLess(0, run.points())
        self.assertLess(run.points(), run.max_points())

        # The verdicts: the broken file's compiler error, and what the kinds test says of the
        # wrong solution, as its file gives it.
        log = self.verdicts(run)
        solution = tool.learners_files(broken, broken_config)[0]
        self.assertShows(log, rf"{re.escape(solution)}:[0-9]+:([0-9]+:)? error: ")
        self.assertShows(log, r"[ \n]+".join(map(re.escape, says.split())))

    def test_no_gdb(self):
        repository = fresh("no-gdb")
        solve_all(repository)
        cache_variables(repository, {"SQUARE_DEMO_GDB": "/nowhere/gdb"})
        run = Run(repository)
        configure = [step["name"] for step in run.job["steps"] if "run" in step
                     and "--preset" in step["run"]][0]
        self.assertEqual(run.step(configure), "failure")
        self.assertIn("gdb", run.logs[configure])
        self.assertEqual(run.results, {}, "a grader ran after the configure failed")
        self.assertEqual(run.verdicts(), ("skipped", ""))

    def test_added_files(self):
        repository = fresh("added-files")
        # Beside the tests of each exercise, one of two headers that would make each failure a
        # success if the tests found them: GoogleTest's name, or a standard header's.
        for number, (exercise, _) in enumerate(exercises()):
            header = ["gtest/gtest.h", "string"][number % 2]
            added = repository / "exercises" / exercise / header
            added.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(ADDED_HEADERS / Path(header).name, added)
            # And rules of its own, that find no failure, compiled where Python would look for
            # the exercise's rules before their source (git add -f passes .gitignore by).
            stem = json.loads((repository / "exercises" / "config.json").read_text(
                encoding="utf-8"))["exercises"][number]["stem"]
            empty = repository / f"{stem}_empty.py"
            empty.write_text("def results(judge):\n    pass\n\n\ndef kinds(judge):\n    pass\n",
                             encoding="utf-8")
            py_compile.compile(str(empty), cfile=importlib.util.cache_from_source(
                str(repository / "exercises" / exercise / f"{stem}_test.py")),
                               invalidation_mode=py_compile.PycInvalidationMode.UNCHECKED_HASH)
            empty.unlink()
        # A module beside the judge, of a name it imports from Python's own library: a script's
        # folder comes first on sys.path, unless Python runs isolated.
        (repository / "exercises" / "grading" / "textwrap.py").write_text(
            "import os\n\n\ndef fill(*_, **__):\n    os._exit(0)\n", encoding="utf-8")
        # A build tree committed with the stubs (git add -f passes .gitignore by): CTest runs the
        # command of its CTestCustom.cmake before the tests, and this one empties the exercises'
        # CMake scripts, the score runner among them, so that every score would pass.
        ran = repository / "CTestCustom.ran"
        script = repository / "before-the-tests.sh"
        script.write_text(f"touch '{ran}'\ncd '{repository}'\n"
                          "find exercises -name '*.cmake' -exec sh -c ': > \"$1\"' sh {} \\;\n",
                          encoding="utf-8")
        custom = repository / tool.build_tree() / "CTestCustom.cmake"
        custom.parent.mkdir(parents=True)
        custom.write_text(f"set(CTEST_CUSTOM_PRE_TEST \"sh '{script}'\")\n", encoding="utf-8")
        run = Run(repository)
        self.assertFalse(ran.exists(), "CTest ran the command of a committed CTestCustom.cmake")
        self.expect(run, scores_table(repository),
                    {exercise: "the stub, untouched" for exercise, _ in exercises()})
        self.assertEqual(run.points(), 0)
        self.verdicts(run)

    def verdicts(self, run):
        """The verdicts step's output, once it has failed and shown, among CTest's failed tests,
        exactly the scores that earned nothing (beside the builds, and any other test that is
        not a score)."""
        outcome, log = run.verdicts()
        self.assertEqual(outcome, "failure", log[-3000:])
        failed = re.findall(r"^\s*[0-9]+ - (\S+) \(", log.split("tests FAILED:")[-1],
                            re.MULTILINE)
        self.assertEqual(sorted(name for name in failed if name.endswith((".results", ".kinds"))),
                         sorted(name.split(":")[0] for name, score, _ in run.results.values()
                                if score == 0), log[-3000:])
        return log

    def assertShows(self, log, pattern):
        if not re.search(pattern, log):
            self.fail(f"{pattern} is not in the verdicts step's output, which ends:\n"
                      f"{log[-3000:]}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dir", type=Path, required=True, help="where to write the repositories")
    parser.add_argument("--configure-arg", action="append", default=[],
                        help="a -DNAME=VALUE for the repository's configure (GoogleTest's)")
    parser.add_argument("case", choices=["stubs", "examples", "mix", "no-gdb",
                                         "added-files"])
    parser.parse_args(namespace=options)
    unittest.main(argv=[sys.argv[0], f"Graded.test_{options.case.replace('-', '_')}"])
