"""Exercise 4's tests, which the judge (../grading/judge.py) runs as README.md says: results()
checks what totalOf does, kinds() how it receives its parameter, returns its total, and whether
it copies the readings; each is a score. Each failure says what happened, and what to look at;
HINTS.md says what to think about next. The readings are drawn afresh on each run."""

TASKS = ("one Readings", "Readings")
DAY = 86400
LOWEST, HIGHEST = -2**31, 2**31 - 1


def right_signature(judge):
    """A reference to const Readings, which copies nothing, promises to change nothing, and so
    takes const readings and a temporary as well; the total returned as a value."""
    found = judge.found
    return (found.takes("Readings") and found.receives("a reference to const")
            and found.returns("long"))


def a_day(judge, lowest=-2**20, highest=2**24):
    """A day's readings, one a second, all different, large and negative ones among them: by
    default, a total too large for 32 bits."""
    return judge.random.sample(range(lowest, highest), DAY)


def listed(values):
    return ", ".join(map(str, values)) if len(values) < 6 else (
        ", ".join(map(str, values[:3])) + f", ... ({len(values)} readings)")


def given(form):
    return {0: "totalOf(readings)", 1: "totalOf(readings) with const readings",
            2: "totalOf(Readings(...)), readings made in the call,"}[form]


def results(judge):
    answering = judge.answering()
    draw = judge.random.randint
    # Small readings first, for a verdict easy to read, whose total is below 0; then readings
    # drawn afresh, the extremes among them, and a day's, given as const readings, which the
    # judge keeps in read-only memory.
    cases = [[draw(2, 4), -draw(9, 12), draw(2, 4)], [], [draw(LOWEST, HIGHEST)],
             [HIGHEST, HIGHEST, HIGHEST], [LOWEST, LOWEST, -draw(1, 9)],
             [draw(LOWEST, HIGHEST) for _ in range(draw(10, 500))], a_day(judge)]
    later = cases[1:]
    judge.random.shuffle(later)
    for index, values in enumerate([cases[0]] + later):
        form = 0 if index == 0 else 1 if len(values) == DAY else judge.random.choice([0, 1, 2])
        if index > 0 and not answering.callable(form):
            form = 0
        call = answering.call(form, [values], protect=form == 1)
        if not call.answered:
            return
        if index == 0 and not answering.callable(0):
            judge.call_does_not_compile("totalOf(readings), for Readings readings")
            return
        total = sum(values)
        if call.result is None or judge.numbers(call.result) != [total]:
            what = f"returned {call.result}" if call.result is not None else "returns nothing"
            judge.fail(f"{given(form)} with the readings {listed(values)} {what}, not {total}.",
                       judge.body())
            return
        if form != 2 and call.after[0] != values:
            judge.fail(f"After {given(form)} with the readings {listed(values)}, the readings "
                       "have changed: a function that only reads them must leave them as they "
                       "were.", judge.kinds_or_body(right_signature(judge)))
            return


def sizes(judge):
    """A day's readings, then fewer, of sizes drawn afresh, small and large: a function that
    copies only readings of some sizes is caught too. Their totals fit in 32 bits, whatever
    the body adds them up in: this score is not the body's."""
    return [a_day(judge, -2**16, 2**16)] + [judge.random.sample(range(-2**16, 2**16), count)
                                            for count in (judge.random.randint(16, 999),
                                                          judge.random.randint(1000, DAY - 1))]


def kinds(judge):
    found = judge.found
    if right_signature(judge):
        judge.no_copy_of(sizes(judge), "totalOf(readings)")
        return
    if judge.not_the_tasks(*TASKS):
        return
    result = found.result
    fault = ""
    if result.reference or result.pointer or result.qualifiers():
        fault = (found.how_it_returns() + ", not a std::int64_t of its own: return the total "
                 "itself, as a value.")
    elif not found.returns("long"):
        fault = found.how_it_returns() + ", not the task's std::int64_t."
    if found.receives("a reference to const"):
        # Received as it should be: whether it copies them is still this score's, said in the
        # same block.
        judge.no_copy_of(sizes(judge), "totalOf(readings)", besides=fault)
        return
    if fault:
        judge.fail(fault)
    how = found.how_it_receives()
    parameter = found.parameters[0]
    kind = parameter.kind()
    if kind == "a reference to const":
        return
    if kind == "a copy":
        judge.fail(how + ": each call copies all the readings, 86400 numbers for a day's, "
                         "only to read them.")
    elif parameter.reference == "&" and parameter.volatile:
        judge.fail(how + ": volatile says that something outside the program may change the "
                         "readings at any moment, so each must be read from memory as it "
                         "stands; and no temporary, such as Readings({1, 2, 3}), can be given "
                         "to it. A reference to const is the task's.")
    elif kind == "a reference to non-const":
        judge.fail(how + ": totalOf cannot be given const readings, nor readings made in the "
                         "call itself, as in totalOf(Readings({1, 2, 3})), and it could change "
                         "readings that it only needs to read.")
    elif parameter.wrapped:
        judge.fail(how + ": the caller's readings convert to it, but it is the library's way "
                         "to keep a reference where a reference cannot go (in a container, "
                         "say). A reference to const says it plainly.")
    elif kind.startswith("a reference to a temporary"):
        judge.fail(how + ", which cannot be given the caller's readings, only readings made "
                         "in the call itself.")
    else:
        judge.fail(how + ": the caller must then write totalOf(&readings), and could pass "
                         "nullptr, the address of nothing. A reference to const names the "
                         "caller's readings itself.")
