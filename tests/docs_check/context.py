"""What a check is given: the project, its pages, a scratch folder of its own, and where to say
what it found."""

import re
from functools import cached_property

import pages


class Context:
    def __init__(self, source, scratch=None, build=None):
        self.source, self.scratch, self.build = source, scratch, build
        self.problems = []

    @cached_property
    def repository(self):
        return pages.Repository(self.source)

    @cached_property
    def pages(self):
        return [pages.Page(self.source, name) for name in self.repository.page_names()]

    @cached_property
    def transcript(self):
        """The unchanged program's transcript (tests/transcript.txt, with the lines that
        tests/transcript_endl.txt says end in std::endl), read once."""
        from transcript import Transcript  # only the checks that read the output need it

        return Transcript.of(self.source)

    def part(self):
        """A context for a part of the check's work (a copy that runs side by side, or a reading
        whose problems are said elsewhere): the same project and pages, problems of its own."""
        part = Context(self.source, self.scratch, self.build)
        part.repository, part.pages = self.repository, self.pages
        return part

    def page(self, name):
        found = [page for page in self.pages if page.name == name]
        return found[0] if found else None

    def problem(self, where, message):
        self.problems.append(f"{where}: {message}")

    def in_order(self):
        """The problems by page, and on each page by line, whatever order the checks (and the
        copies they run side by side) found them in."""
        def key(problem):
            found = re.match(r"([^:\n]+):(\d+): ", problem)
            return (found.group(1), int(found.group(2))) if found else (
                problem.partition(": ")[0], 0)

        return sorted(self.problems, key=key)
