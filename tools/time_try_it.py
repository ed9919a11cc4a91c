#!/usr/bin/env python3
"""Times Try it's loop against the program's own rebuild, after the same change to the lesson.

In a scratch copy of the project (build/try-it-timing), configured and built once with the dev
preset, each round makes one change to src/square_demo.cpp and times
  the rebuild:  cmake --build --preset dev --target square_demo
  the loop:     cmake --build --preset try-it
each from the unchanged, fully built state, with the build's parallelism left to the presets (as
a learner has it). It prints the median of each and their ratio.

  python3 tools/time_try_it.py [--rounds N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
SCRATCH = SOURCE / "build" / "try-it-timing"
LESSON = Path("src/square_demo.cpp")
REBUILD = "cmake --build --preset dev --target square_demo"
LOOP = "cmake --build --preset try-it"

# A change the tests accept, and experiment 1's, after which the tests fail.
CHANGES = {
    "a comment": lambda text: text + "// a comment\n",
    "experiment 1": lambda text: text.replace("std::int32_t &numberRef", "std::int32_t numberRef"),
}


# What a learner's shell does not set: the number of jobs comes from the presets alone.
ENVIRONMENT = {name: value for name, value in os.environ.items()
               if name not in ("CMAKE_BUILD_PARALLEL_LEVEL", "MAKEFLAGS")}


def run(command, check=True):
    done = subprocess.run(command, shell=True, cwd=SCRATCH, env=ENVIRONMENT,
                          stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, check=False)
    if check and done.returncode != 0:
        sys.exit(f"failed in {SCRATCH}: {command}")


def timed(command):
    start = time.perf_counter()
    run(command, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    rounds = parser.parse_args().rounds

    shutil.rmtree(SCRATCH, ignore_errors=True)
    shutil.copytree(SOURCE, SCRATCH, ignore=shutil.ignore_patterns("build", ".git"))
    run("cmake --preset dev && cmake --build --preset dev")
    original = (SCRATCH / LESSON).read_text(encoding="utf-8")

    def change(edit):
        # Bumps the file's time too, so that a change back to the same text still rebuilds.
        (SCRATCH / LESSON).write_text(edit(original), encoding="utf-8")

    for name, edit in CHANGES.items():
        rebuilds, loops = [], []
        for _ in range(rounds):
            for command, times in ((REBUILD, rebuilds), (LOOP, loops)):
                change(edit)
                times.append(timed(command))
                change(lambda text: text)
                run("cmake --build --preset dev")
        rebuild, loop = statistics.median(rebuilds), statistics.median(loops)
        print(f"{name}: rebuild {rebuild:.2f} s, Try it's loop {loop:.2f} s, "
              f"ratio {loop / rebuild:.2f} (medians of {rounds})")


if __name__ == "__main__":
    main()
