"""powershell: each PowerShell block gives the commands of the shell block above it on its page,
one a line (with no shell block above it, as in SETUP.md, which gives the README's commands for
Windows, those of a shell block of any page), so that a line dropped, two lines swapped, another
program's path or another exercise's commands show. Windows PowerShell 5.1 has no &&, and runs
on after a command that failed: each line but the first reads `if ($LASTEXITCODE -eq 0) { ... }`.

The hosted workflow's Windows job runs every page's blocks, as script() writes them.
"""

import re
from pathlib import PurePosixPath

from pages import SHELL

# A relative path, as a shell command gives one: words of file name characters joined by "/".
RELATIVE_PATH = re.compile(r"[\w.+-]+(/[\w.+-]+)+")
GUARDED = re.compile(r"^if \(\$LASTEXITCODE -eq 0\) \{ (.+) \}$")


def powershell_of(commands):
    """A shell block's commands as PowerShell lines: one command a line, relative paths with
    backslashes, and the program run with its .exe."""
    lines = []
    for command in commands:
        for part in re.split(r"\s+&&\s+", command):
            words = part.split(" ")
            for index, word in enumerate(words):
                if RELATIVE_PATH.fullmatch(word) and not word.startswith("-"):
                    words[index] = word.replace("/", "\\")
                    if index == 0 and not PurePosixPath(word).suffix:
                        words[index] += ".exe"
            lines.append(" ".join(words))
    return lines


def lines_of(block):
    """A PowerShell block's commands, each with its line number: its lines without blanks and
    comments."""
    return [(number, line.strip()) for number, line in enumerate(block.lines, block.line + 1)
            if line.strip() and not line.strip().startswith("#")]


def shell_above(page):
    """{each PowerShell block of the page: the last shell block before it, or None}."""
    found, above = {}, None
    for block in page.blocks():
        if block.info in SHELL:
            above = block
        elif block.info == "powershell":
            found[id(block)] = above
    return found


def run(context):
    anywhere = {tuple(powershell_of(b.commands())) for page in context.pages
                for b in page.blocks(*SHELL)}
    for page in context.pages:
        shells = shell_above(page)
        for block in page.blocks("powershell"):
            above = shells[id(block)]
            lines = []
            for index, (number, line) in enumerate(lines_of(block)):
                guarded = GUARDED.match(line)
                if "&&" in line:
                    context.problem(f"{page.name}:{number}", "Windows PowerShell 5.1 has no &&: "
                                    f"one command a line:\n      {line}")
                elif index > 0 and not guarded:
                    context.problem(f"{page.name}:{number}", "PowerShell runs this line even "
                                    "when the one before it failed: write it as if "
                                    f"($LASTEXITCODE -eq 0) {{ ... }}:\n      {line}")
                lines.append(guarded.group(1) if guarded else line)
            if above is None:
                if tuple(lines) not in anywhere:
                    context.problem(block.where(), "this PowerShell block is no shell block's "
                                                   "commands, one a line")
                continue
            wanted = powershell_of(above.commands())
            if lines != wanted:
                context.problem(block.where(), "this PowerShell block is not the commands of the "
                                f"shell block above it, at {above.where()}, one a line; they "
                                "are:\n" + "\n".join(f"      {line}" for line in wanted))


def fails(page, block):
    """Whether the block's last command must fail: the shell block above it says that a test
    fails (<!-- tests: NAME fails -->), as on an exercise's stub."""
    above = shell_above(page)[id(block)]
    claims = above.annotation("tests") if above is not None else None
    return claims is not None and re.search(r"\bfails\b", claims) is not None


def script(context, out):
    """Every page's PowerShell blocks, in the pages' order, as a script that runs them and
    stops at the first command that fails (each command is followed by a check of its exit
    status); where a block's last command must fail (fails()), it checks that it did."""
    lines = ["# The docs' PowerShell blocks, made by tests/docs_check.", "$global:LASTEXITCODE = 0"]
    for page in context.pages:
        for block in page.blocks("powershell"):
            commands = lines_of(block)
            for index, (number, command) in enumerate(commands):
                shown = f"{page.name}:{number}> {command}".replace("'", "''")
                lines += [f"Write-Host '{shown}'", command]
                if index == len(commands) - 1 and fails(page, block):
                    lines += [f"if ($LASTEXITCODE -eq 0) {{ Write-Host '{page.name}:{number}: "
                              "it passed, where its shell block says a test fails'; exit 1 }",
                              "$global:LASTEXITCODE = 0"]
                else:
                    lines += ["if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }"]
    if len(lines) == 2:
        raise SystemExit("no page has a PowerShell block")
    out.parent.mkdir(parents=True, exist_ok=True)
    # With a byte order mark, Windows PowerShell 5.1 reads the script as UTF-8.
    out.write_text("\r\n".join(lines) + "\r\n", encoding="utf-8-sig", newline="")
