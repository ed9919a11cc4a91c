"""counts: what the prose counts of the project, as the project has it. "N exercises" (or "N
functions to write") is the number of exercises (the folders exercises/N-NAME); "N
experiments" and "N changes to" the program, the number of the lesson's experiments (the
numbered items that make changes; in a section on experiments 2 and 3, "the two experiments"
are those); "N questions" of the quiz (on the quiz's page, or right after the word quiz), the
number of its questions; and "exercise N", "experiment N" and "quiz question N" name one that
there is."""

import re

import changes as changes_of

WORDS = {"one": 1, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7, "eight": 8,
         "nine": 9, "ten": 10, "eleven": 11, "twelve": 12}
NUMBER = r"(\d+|" + "|".join(WORDS) + r")"
COUNTED = re.compile(rf"\b{NUMBER} (?:\[|`)?(exercises|experiments|changes to|questions|"
                     r"functions to\s+write)\b", re.IGNORECASE)
NAMED = re.compile(r"\b(exercise|experiment|quiz question) (\d+)\b", re.IGNORECASE)


def value(word):
    return int(word) if word.isdigit() else WORDS[word.lower()]


def run(context):
    exercises = sorted({name.split("/")[1] for name in context.repository.files
                        if re.match(r"exercises/\d+-[^/]+/", name)})
    quiet = context.part()
    experiments = sorted({change.number for page in context.pages
                          for change in changes_of.read(quiet, page)
                          if change.number is not None and change.block.heading is not None})
    quizzes = {target for page in context.pages
               for _, target, _, _ in changes_of.answers_lists(quiet, page, "key to")}
    questions = {name: sum(1 for n in context.page(name).nodes
                           if n.kind == "heading" and n.level == 2)
                 for name in quizzes if context.page(name) is not None}
    counts = {"exercises": (len(exercises), f"exercises/ holds {len(exercises)}: "
                            + ", ".join(exercises)),
              "experiments": (len(experiments), f"the lesson makes {len(experiments)}")}
    for page in context.pages:
        for paragraph in page.paragraphs():
            text = paragraph.text

            def say(found, message):
                line = paragraph.line + text.count("\n", 0, found.start())
                context.problem(page.where(line), message)

            for found in COUNTED.finditer(text):
                number, noun = value(found.group(1)), found.group(2).lower()
                noun = {"changes to": "experiments"}.get(noun, noun)
                noun = "exercises" if noun.startswith("functions") else noun
                listed = re.search(r"\bexperiments ((?:\d+(?:, | and ))+\d+)", paragraph.heading.text
                                   if paragraph.heading else "")
                if noun == "experiments" and listed and number == len(
                        re.findall(r"\d+", listed.group(1))):
                    continue  # "the two experiments" of a section on experiments 2 and 3
                if noun == "questions":
                    quiz = page.name if page.name in questions else next(
                        (q for q in questions if "quiz" in text[max(0, found.start() - 40):
                                                                found.start()].lower()), None)
                    if quiz is None:
                        continue
                    wanted, shown = questions[quiz], f"{quiz} asks {questions[quiz]}"
                else:
                    wanted, shown = counts[noun]
                if number != wanted:
                    said = " ".join(re.sub(r"[\[`]", "", found.group(0)).split())
                    say(found, f"{said}: {shown}")
            for found in NAMED.finditer(text):
                noun, number = found.group(1).lower(), int(found.group(2))
                there = {"exercise": len(exercises), "experiment": max(experiments, default=0),
                         "quiz question": max(questions.values(), default=0)}[noun]
                if not 0 < number <= there:
                    say(found, f"{found.group(0)}: there are {there}")


def tests(context, listed):
    """(The names check's part, which lists the tests of each preset's tree.) "N tests" in a
    paragraph whose code span names tests by their common first part (`1-double-in-place`, of
    `1-double-in-place.build` and the rest) is the number of those tests."""
    for page in context.pages:
        for paragraph in page.paragraphs():
            prose = re.sub(r"`[^`]*`", "``", paragraph.text)  # a quote's counts are CTest's
            for found in re.finditer(rf"\b{NUMBER} tests\b", prose, re.IGNORECASE):
                for line, span in paragraph.spans:
                    theirs = sorted(name for name in listed if name.startswith(span + "."))
                    if theirs and value(found.group(1)) != len(theirs):
                        context.problem(page.where(line), f"{found.group(0)} of `{span}`: CTest "
                                        f"lists {len(theirs)}: {', '.join(theirs)}")
