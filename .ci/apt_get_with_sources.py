#!/usr/bin/env python3
"""Runs apt-get with deb-src entries that the machine may lack, for apt-get source.

    apt_get_with_sources.py DIR APT-GET-ARGUMENT...

They come from a private sources list, lists and cache in DIR, made afresh each time: a deb-src
entry for each of the machine's deb entries (same archives, suites, components and keys),
whatever file and format they stand in, and none of its own deb-src entries, which would repeat
them. The machine's apt is left as found, and its update hooks, which act on the machine, are not
run."""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path


def apt_sources():
    """Where this machine's apt reads its sources: a file and a directory of parts
    (/etc/apt/sources.list and /etc/apt/sources.list.d/ unless its configuration says otherwise),
    either maybe empty."""
    printed = subprocess.run(["apt-config", "shell", "list", "Dir::Etc::SourceList/f", "parts",
                              "Dir::Etc::SourceParts/d"], check=True, stdout=subprocess.PIPE,
                             text=True).stdout
    values = dict(assignment.partition("=")[::2] for assignment in shlex.split(printed))
    return values.get("list", ""), values.get("parts", "")


def one_line(text):
    """The deb-src twin of each "deb [options] URI suite components" line."""
    return "".join(re.sub(r"^\s*deb(\s)", r"deb-src\1", line) + "\n"
                   for line in text.splitlines() if re.match(r"^\s*deb\s", line))


def deb822(text):
    """The deb-src twin of each stanza whose Types name deb (among deb-src, maybe): the stanza
    with its Types made deb-src alone. Stanzas stand between blank lines."""
    twins = []
    for stanza in re.split(r"\n[ \t]*\n", text):
        lines, deb = [], False
        for line in stanza.splitlines():
            key, colon, value = line.partition(":")
            if colon and key.strip().lower() == "types":
                deb = deb or "deb" in value.split()
                line = "Types: deb-src"
            lines.append(line)
        if deb:
            twins.append("\n".join(lines) + "\n")
    return "\n".join(twins)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    private, arguments = Path(sys.argv[1]).resolve(), sys.argv[2:]
    source_list, source_parts = apt_sources()

    shutil.rmtree(private, ignore_errors=True)
    for directory in ("sources.list.d", "state/lists/partial", "cache/archives/partial"):
        (private / directory).mkdir(parents=True)
    (private / "apt.conf").write_text("".join(
        f"#clear APT::Update::{hook};\n" for hook in ("Pre-Invoke", "Post-Invoke",
                                                     "Post-Invoke-Success")))
    options = ["-c", f"{private}/apt.conf", "-o", f"Dir::Etc::SourceList={private}/sources.list",
               "-o", f"Dir::Etc::SourceParts={private}/sources.list.d",
               "-o", f"Dir::State={private}/state", "-o", f"Dir::Cache={private}/cache"]
    # As root, apt downloads as its user _apt, who may not reach into this checkout.
    if os.geteuid() == 0:
        options += ["-o", "APT::Sandbox::User=root"]

    parts = Path(source_parts) if source_parts else None
    files = [Path(source_list)] if source_list else []
    files += sorted(parts.glob("*.list")) + sorted(parts.glob("*.sources")) if parts else []
    for file in files:
        if file.is_file():
            twin = one_line if file.suffix != ".sources" else deb822
            (private / "sources.list.d" / file.name).write_text(twin(file.read_text()))

    # An archive without sources fails the update, though another may well have the package:
    # what failed is printed, and apt-get source says whether the package was found.
    subprocess.run(["apt-get", *options, "update", "-qq"], check=False)
    return subprocess.run(["apt-get", *options, *arguments], check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
