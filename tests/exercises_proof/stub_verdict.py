"""What a stub's kinds score must say, written once for the proof's CMake, the check of the
learners' repository and the check of tools/add-exercise: the verdict of its first failure names
how the function receives its parameters, "<function> receives ...", in one of the judge's own
kinds ("a copy", "a reference to non-const", or their plurals, for any number of parameters),
then points at HINTS.md, and the score ends "Not earned".

    stub_verdict.py FUNCTION    prints the rule as a regular expression, for CTest
"""

import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "exercises" / "grading"))
import judge  # noqa: E402

# Each way a parameter may be received, for the judge to name: its kinds are the words it says.
FORMS = ["int", "volatile int", "int &", "const int &", "volatile int &", "const volatile int &",
         "int &&", "int *", "const int *", "std::reference_wrapper<int>",
         "std::reference_wrapper<const int>"]
KINDS = sorted({judge.Type(form).kind() for form in FORMS}
               | {judge.plural(judge.Type(form).kind()) for form in FORMS}, key=len, reverse=True)


def pattern(function):
    """The rule as a regular expression over a score's output, whose lines the judge wraps."""
    # In the regular expressions that CMake reads too: no (?:...), no lazy *?, and a line break
    # as itself.
    kinds = "|".join(re.sub(r"([][.*+?^$()|\\])", r"\\\1", kind) for kind in KINDS)
    rule = rf"{function} receives [^[]*({kinds})[^[]*See HINTS\.md[^[]*Not earned"
    return rule.replace(" ", "[ \n]+")


def problem(output, function):
    """What is wrong with a stub's kinds score, by the rule, or "" where it holds."""
    if re.search(pattern(function), output):
        return ""
    return (f"the stub's kinds score must fail with a verdict that says how {function} "
            f"receives its parameters, in one of the judge's kinds ({', '.join(sorted(KINDS))}"
            "), then \"See HINTS.md\", and end \"Not earned\"; it said:\n" + output[-3000:])


if __name__ == "__main__":
    print(pattern(sys.argv[1]))
