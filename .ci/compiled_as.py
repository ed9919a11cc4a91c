#!/usr/bin/env python3
"""Fails unless a build tree compiles src/square_demo.cpp as standard C++ of the year given
(-std=c++YY, no compiler's dialect), as its compile_commands.json says.

    compiled_as.py BUILD-TREE YEAR

The commands are read as the JSON and the shell words they are, so that a path with a space,
which the command quotes, reads as that path."""

import json
import shlex
import sys
from pathlib import Path


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    tree, year = Path(sys.argv[1]), sys.argv[2]
    database = tree / "compile_commands.json"
    entries = [entry for entry in json.loads(database.read_text(encoding="utf-8"))
               if Path(entry["directory"], entry["file"]).match("src/square_demo.cpp")]
    if not entries:
        raise SystemExit(f"{database} does not compile src/square_demo.cpp")
    for entry in entries:
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        standards = [word for word in words if word.startswith("-std=")]
        if standards != [f"-std=c++{year}"]:
            raise SystemExit(f"{tree} compiles src/square_demo.cpp without -std=c++{year}: "
                             f"{' '.join(standards) or 'no -std= at all'}")
    print(f"{tree} compiles src/square_demo.cpp with -std=c++{year}")


if __name__ == "__main__":
    main()
