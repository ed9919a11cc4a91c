"""The docs check: the pages against what the project really does. README.md, beside this file,
says what each check holds the pages to.

  python3 tests/docs_check --list                 the checks, one a line (CMake adds a test each)
  python3 tests/docs_check CHECK --scratch DIR --build DIR
  python3 tests/docs_check --powershell-script FILE
                                                  the pages' PowerShell blocks as one script
  python3 tests/docs_check --run-by GATE          the commands that <!-- run by: .ci/gate GATE -->
                                                  marks, one a line
  python3 tests/docs_check --careless-edits --scratch DIR --build DIR
                                                  careless edits of the pages in a copy, which the
                                                  checks that build must each catch (a gate's)
  python3 tests/docs_check --last-screen <OUTPUT  the lines of OUTPUT that a learner's terminal
                                                  shows whole at its end, as the checks count it
"""

import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree, which the checks copy

import argparse  # noqa: E402
import importlib  # noqa: E402
from pathlib import Path  # noqa: E402

# The registry: each check, the module that makes it, what the module is given, and whether it
# builds copies of the project (those take minutes where a machine is slow).
CHECKS = {
    "annotations": ("check_annotations", {}, False),
    "hunks": ("check_hunks", {}, False),
    "links": ("check_links", {}, False),
    "lines": ("check_lines", {}, False),
    "packages": ("check_packages", {}, False),
    "paths": ("check_paths", {}, False),
    "powershell": ("check_powershell", {}, False),
    "presets": ("check_presets", {}, False),
    "transcript": ("check_transcript", {}, False),
    "identifiers": ("check_identifiers", {}, False),
    "counts": ("check_counts", {}, False),
    "exercises": ("check_exercises", {}, False),
    # The quick checks themselves, each on a careless edit of a small project of its own.
    "selftest": ("check_selftest", {}, False),
    "commands": ("check_commands", {}, True),
    "experiments": ("check_experiments", {}, True),
    # The experiments' first errors and last screens under the generators that IDEs and
    # MinGW-w64 use, besides Unix Makefiles.
    "generators-ninja": ("check_experiments", {"generator": "Ninja"}, True),
    "generators-ninja-multi-config": ("check_experiments", {"generator": "Ninja Multi-Config"},
                                      True),
    "names": ("check_names", {}, True),
    # The quiz's code, gdb's session, nm and the compiler, each run once on what the pages say.
    "programs": ("check_programs", {}, True),
    "verdicts": ("check_verdicts", {}, True),
}
SKIPPED = 77  # the tests' SKIP_RETURN_CODE
SHOWN = 30  # problems shown at most


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("check", nargs="?", choices=sorted(CHECKS))
    parser.add_argument("--list", action="store_true", help="list the checks, one a line, with "
                        "\"builds\" after a tab where the check builds copies of the project")
    parser.add_argument("--source", type=Path, default=Path(__file__).resolve().parents[2],
                        help="the project (by default, the one this folder stands in)")
    parser.add_argument("--scratch", type=Path, help="a folder of the check's own")
    parser.add_argument("--build", type=Path, help="the docs' own build tree, whose GoogleTest "
                        "settings the copies' builds are given")
    parser.add_argument("--powershell-script", type=Path, metavar="FILE")
    parser.add_argument("--run-by", metavar="GATE")
    parser.add_argument("--careless-edits", action="store_true",
                        help="make careless edits of the pages in a copy, and expect the checks "
                        "that build to catch each (careless.py)")
    parser.add_argument("--last-screen", action="store_true",
                        help="read what a command printed, and print the lines that stand whole "
                        "on the terminal's last screen")
    arguments = parser.parse_args()
    source = arguments.source.resolve()
    if arguments.list:
        for name, (_, _, builds) in CHECKS.items():
            print(f"{name}\tbuilds" if builds else name)
        return 0
    if arguments.careless_edits:
        if not (arguments.scratch and arguments.build):
            parser.error("--careless-edits builds copies of the project: give --scratch and "
                         "--build")
        import careless

        return careless.run(source, arguments.scratch.resolve(), arguments.build.resolve())
    if arguments.last_screen:
        import screen

        printed = sys.stdin.buffer.read().decode("utf-8", "replace")
        sys.stdout.buffer.write("".join(f"{line}\n" for line in screen.last_screen(printed))
                                .encode("utf-8"))
        return 0

    import context as context_of  # after what needs no markdown-it

    context = context_of.Context(source, arguments.scratch.resolve() if arguments.scratch else None,
                                 arguments.build.resolve() if arguments.build else None)
    if arguments.powershell_script:
        importlib.import_module("check_powershell").script(context, arguments.powershell_script)
        return 0
    if arguments.run_by:
        return run_by(context, arguments.run_by)
    if not arguments.check:
        parser.error("name a check, or --list")
    module, given, builds = CHECKS[arguments.check]
    if builds and not (arguments.scratch and arguments.build):
        parser.error(f"{arguments.check} builds copies of the project: give --scratch and --build")
    if context.scratch:
        context.scratch.mkdir(parents=True, exist_ok=True)
    import scratch

    try:
        skipped = importlib.import_module(module).run(context, **given)
    except scratch.Failure as failure:
        print(f"{arguments.check}: {failure}")
        return 1
    if context.problems:
        print(f"The docs say what the project contradicts ({len(context.problems)}):")
        for problem in context.in_order()[:SHOWN]:
            print("- " + problem)
        return 1
    if skipped:
        print(f"skipped: {skipped}")
        return SKIPPED
    return 0


def run_by(context, gate):
    """The commands of the shell blocks that <!-- run by: .ci/gate GATE --> marks, one a line;
    a failure where no page has one, since the gate would then check nothing."""
    commands = [command for page in context.pages for block in page.blocks()
                if block.annotation("run by") == f".ci/gate {gate}"
                for command in block.commands()]
    if not commands:
        print(f"no page has a block marked <!-- run by: .ci/gate {gate} -->", file=sys.stderr)
        return 1
    print("\n".join(commands))
    return 0


if __name__ == "__main__":
    sys.exit(main())
