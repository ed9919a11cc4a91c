"""The changes that the pages make to the program (diff blocks with `<!-- change: ... -->`), and
what belongs to each: the commands that run and undo it, the blocks and prose that follow it,
its answer (folded, or on a page of answers), and the experiment (numbered item) it stands in.
"""

from pages import SHELL

OUTCOMES = {"builds, the tests pass": (True, "pass"), "builds, the tests fail": (True, "fail"),
            "does not build": (False, None)}


class Change:
    def __init__(self, page, block, outcome, run, undo):
        self.page, self.block = page, block
        self.builds, self.tests = OUTCOMES[outcome]
        self.run, self.undo = run, undo  # commands
        self.nodes = []  # what follows it, while it holds
        self.answer = []  # the paragraphs of its folded answer
        # Its experiment: the numbered item it stands in (the outermost), under its heading.
        self.heading = block.heading
        self.number = block.item[0] if block.item else None
        self.what = (f"{page.name}, experiment {self.number}" if self.number is not None
                     else f"{page.name}, the change at line {block.line}")

    def where(self):
        return self.block.where()

    @property
    def command(self):
        """Its run commands as one command line."""
        return " && ".join(self.run)

    def runs(self, command):
        """Whether a quote of command's output quotes the change's run: the whole or a part."""
        return command == self.command or command in self.run


def read(context, page):
    """The page's changes, in order. What the page gets wrong about them is said in context."""
    changes, run, undo, current, depth = [], None, None, None, None
    # A folded answer is the change's that it follows, while that change holds; one that no
    # change stands before in its item is the next change's, which is given it when it comes.
    answer, ahead = None, []
    for node in page.nodes:
        ends_item = node.kind == "item" and not node.opening
        if current is not None and (node.kind == "heading"
                                    or (ends_item and len(node.item) == depth)):
            current = None
        if node.kind == "heading" or ends_item:
            ahead = []  # a folded answer is its own item's, under its own heading
        if node.kind == "details" and node.opening:
            if current is not None:
                answer = current.answer
            else:
                answer = ahead = []
        elif node.kind == "details":
            answer = None
        elif node.kind == "paragraph" and node.in_details and answer is not None:
            answer.append(node)
        if node.kind == "block" and node.info in SHELL:
            for annotation in node.annotations:
                if annotation.key == "run after each change":
                    run = node.commands()
                elif annotation.key == "undoes each change":
                    undo = node.commands()
        if node.kind == "annotation":
            annotation = node.annotation
            if annotation.key == "run after each change" and annotation.value:
                run = [annotation.value]
            elif annotation.key == "undoes each change" and annotation.value:
                undo = [annotation.value]
            elif annotation.key == "answer in" and current is not None:
                current.nodes += answer_in(context, annotation, current)
                continue
        if node.kind == "block" and node.info == "diff":
            outcome = node.annotation("change")
            if outcome is None:
                context.problem(node.where(), "a diff without <!-- change: OUTCOME --> right "
                                "before it, which nothing checks: OUTCOME is one of "
                                + "; ".join(OUTCOMES))
                current = None
                continue
            if outcome not in OUTCOMES:
                context.problem(node.where(), f"<!-- change: {outcome} -->: say one of "
                                + "; ".join(OUTCOMES))
                current = None
                continue
            if run is None or undo is None:
                context.problem(node.where(), "a change with no command to run after it or to "
                                "undo it: mark shell blocks before it on the page with "
                                "<!-- run after each change --> and <!-- undoes each change -->")
                current = None
                continue
            current = Change(page, node, outcome, run, undo)
            current.answer, ahead, depth = ahead, [], len(node.item)
            changes.append(current)
            continue
        if current is not None:
            current.nodes.append(node)
    return changes


def answer_in(context, annotation, change):
    """`<!-- answer in: PAGE#ANCHOR -->`: that section of the page of answers is the change's
    answer, as a fold in its place would be: its paragraphs are the answer, its quotes the
    change's."""
    name, _, anchor = annotation.value.partition("#")
    page = context.page(name)
    section = page.section(anchor) if page is not None and anchor else None
    if not section:
        context.problem(annotation.where(), f"<!-- answer in: {annotation.value} -->: no page "
                                            "has that heading, or nothing stands under it")
        return []
    change.answer += [node for node in section if node.kind == "paragraph"]
    return section


def held(context):
    """The nodes, of any page, that some page's change holds (its answer elsewhere too): those
    speak of the changed program."""
    quiet = context.part()  # what a page gets wrong of its changes is said by the experiments
    return {id(node) for page in context.pages for change in read(quiet, page)
            for node in change.nodes}


def experiment_paragraphs(page, changes):
    """[(the prose that speaks of the runs that changes make, those changes)]: the whole
    numbered item of an experiment (question, answers and explanations), with each change in
    it; the prose after a change outside a numbered item, while it holds, and its answer."""
    found, items = [], {}
    for change in changes:
        if change.number is None:
            found.append(([n for n in change.nodes if n.kind == "paragraph"] + change.answer,
                          [change]))
        else:
            items.setdefault((id(change.heading), change.number), []).append(change)
    for together in items.values():
        first = together[0]
        answers = [p for change in together for p in change.answer if p.page is not page]
        found.append(([n for n in page.nodes if n.kind == "paragraph" and n.item
                       and n.item[0] == first.number and n.heading is first.heading] + answers,
                      together))
    return found


def answers_lists(context, page, key="answers to"):
    """Each `<!-- answers to: PAGE#ANCHOR -->` of the page (or of another key that stands
    before a list, `key to`): (annotation, page name, anchor, {number: the paragraphs of the
    item of that number in the list that follows})."""
    found = []
    for index, node in enumerate(page.nodes):
        if node.kind != "annotation" or node.annotation.key != key:
            continue
        target, _, anchor = node.annotation.value.partition("#")
        items, inside = {}, None
        for later in page.nodes[index + 1:]:
            if later.kind == "heading":
                break
            if later.kind == "item" and later.opening and len(later.item) == 1:
                inside = later.number
            elif later.kind == "item" and not later.opening and len(later.item) == 1:
                inside = None
            elif later.kind == "paragraph" and inside is not None and later.item:
                items.setdefault(later.item[0], []).append(later)
        if not items:
            context.problem(node.where(), f"<!-- {key}: ... --> is followed by no numbered "
                                          "list of answers")
        found.append((node.annotation, target, anchor, items))
    return found


def in_experiments(page, changes):
    """The paragraphs that speak of a change's run, not the unchanged program's."""
    spoken = set()
    for paragraphs, _ in experiment_paragraphs(page, changes):
        spoken.update(id(p) for p in paragraphs)
    return spoken

