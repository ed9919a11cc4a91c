"""presets: in each list of presets (`cmake --list-presets`, `cmake --build --list-presets`,
`ctest --list-presets`, which list them in the order of CMakePresets.json), those that a
learner's page names in a command (`--preset NAME`) come before every other, so that a learner
finds theirs first; the contributors' and CI's follow."""

import json
import re

# The pages that a learner reads, or is handed.
LEARNERS = ("README.md", "SETUP.md", "LESSON.md", "ANSWERS.md", "exercises/",
            "teaching/worksheet.md")
KINDS = {"configurePresets": "configure", "buildPresets": "build", "testPresets": "test"}


def run(context):
    named = {}  # a preset that a learner's page names: the first page that names it
    for page in context.pages:
        if any(page.name == name or name.endswith("/") and page.name.startswith(name)
               for name in LEARNERS):
            for name in re.findall(r"--preset[ =]['\"]?([\w.-]+)", page.text):
                named.setdefault(name, page.name)
    presets = json.loads((context.source / "CMakePresets.json").read_text(encoding="utf-8"))
    for key, kind in KINDS.items():
        listed = [preset["name"] for preset in presets.get(key, []) if not preset.get("hidden")]
        other = next((name for name in listed if name not in named), None)
        if other is None:
            continue
        for name in listed[listed.index(other) + 1:]:
            if name in named:
                context.problem("CMakePresets.json",
                                f"the {kind} preset {name}, which {named[name]} names, is "
                                f"listed after {other}, which no learner's page names: a "
                                "learner's presets come first")
