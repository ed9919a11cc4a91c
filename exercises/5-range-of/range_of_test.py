"""Exercise 5's tests, which the judge (../grading/judge.py) runs as README.md says: results()
checks what rangeOf gives back, kinds() how it receives the readings and gives back its two
results, and whether it copies the readings; each is a score. Each failure says what happened,
and what to look at; HINTS.md says what to think about next. The readings are drawn afresh on
each run."""

VECTOR = "std::vector<int, std::allocator<int> >"
TASKS = ("one std::vector<std::int32_t>, the readings", VECTOR)
DAY = 86400
LOWEST, HIGHEST = -2**31, 2**31 - 1


def right_way(judge):
    """One parameter, a reference to const, for readings that it only reads and that are
    costly to copy, and the two results returned as one Range."""
    found = judge.found
    return (found.takes(VECTOR) and found.receives("a reference to const")
            and found.returns("Range"))


def described(values):
    if len(values) == 1:
        return f"the one reading {values[0]}"
    if len(values) < 6:
        return "the readings " + ", ".join(map(str, values))
    return f"{len(values)} readings drawn at random"


def with_extremes(judge, count):
    """count readings drawn at random, with the lowest and the highest somewhere among them,
    away from the front, the middle and the back."""
    values = [judge.random.randint(-10**6, 10**6) for _ in range(count)]
    spots = [at for at in range(count) if at not in (0, count // 2, count - 1)]
    low, high = judge.random.sample(spots, 2)
    values[low], values[high] = LOWEST + judge.random.randint(0, 9), HIGHEST - judge.random.randint(0, 9)
    return values


def results(judge):
    answering = judge.answering()
    draw = judge.random.randint
    cases = [[draw(2, 4), -draw(1, 9), draw(5, 9)], [draw(5, 9)],
             [draw(10, 20), draw(21, 30), draw(31, 40)], [-draw(5, 9), -draw(10, 20), -draw(1, 4)],
             [HIGHEST, LOWEST], [LOWEST, HIGHEST, LOWEST],
             with_extremes(judge, draw(7, 50)), with_extremes(judge, draw(100, 1000)),
             with_extremes(judge, DAY)]
    later = cases[2:]
    judge.random.shuffle(later)
    # The task's call where it compiles and returns something, or else the stub's, with two
    # out-parameters.
    form = 0
    for index, values in enumerate(cases[:2] + later):
        call = answering.call(form, [values], protect=form == 1)
        if not call.answered:
            return
        if index == 0:
            if answering.callable(0) and answering.value("answer_returns") != "0":
                if judge.found.result.base != "Range":
                    judge.fail("rangeOf(readings) returns something other than a Range, so the "
                               "caller cannot read its lowest and its highest by name.")
                    return
                said = "rangeOf(readings)"
            elif answering.callable(4):
                form = 4
                said = ("rangeOf(readings, lowest, highest), lowest and highest 0 before the "
                        "call,")
                call = answering.call(form, [values])
                if not call.answered:
                    return
            else:
                judge.call_does_not_compile("rangeOf(readings), for a std::vector<std::int32_t> "
                                            "readings")
                return
        elif form == 0 and len(values) == DAY and answering.callable(1):
            call = answering.call(1, [values], protect=True)
            if not call.answered:
                return
        got = call.outs if form == 4 else judge.numbers(call.result)
        wanted = [min(values), max(values)]
        if got != wanted:
            shown = got + [0, 0] if len(got) < 2 else got
            judge.fail(f"{said} with {described(values)} gave the lowest {shown[0]} and the "
                       f"highest {shown[1]}, not {wanted[0]} and {wanted[1]}.", judge.body())
            return
        if call.after[0] != values:
            after = ", ".join(map(str, call.after[0])) if len(values) < 6 else "others"
            judge.fail(f"After {said} with {described(values)}, the readings hold "
                       f"{after or 'nothing'}: a function that only reads them must leave them "
                       "as they were.", judge.kinds_or_body(right_way(judge)))
            return


def sizes(judge):
    """A day's readings, then fewer, of sizes drawn afresh, small and large: a function that
    copies only readings of some sizes is caught too."""
    return [judge.random.sample(range(-2**20, 2**20), count)
            for count in (DAY, judge.random.randint(16, 999), judge.random.randint(1000, DAY - 1))]


def kinds(judge):
    found = judge.found
    if right_way(judge):
        judge.no_copy_of(sizes(judge), "rangeOf(readings)")
        return
    how = found.how_it_receives()
    if not found.is_one():
        judge.fail(how + ".")
        return
    result = found.result
    if len(found.parameters) == 3 and result.base == "void" and not result.pointer:
        judge.fail(how + ": it gives its two results through out-parameters, which the caller "
                         "must make before the call, and which the call changes without "
                         "showing it. Return them instead, as one Range, which the caller names "
                         "at once: const Range range = rangeOf(readings); (C++ Core Guidelines, "
                         "F.20).")
        return
    fault = ""
    if result.base != "Range":
        fault = ("rangeOf returns something other than a Range: return the task's Range, whose "
                 "lowest and highest say which is which (C++ Core Guidelines, F.20 and F.21).")
    elif result.reference or result.pointer:
        fault = (found.how_it_returns() + ", not a Range: a Range of its own is gone when it "
                 "returns, and the reference with it. Return the Range itself (C++ Core "
                 "Guidelines, F.20).")
    elif result.qualifiers():
        fault = (found.how_it_returns() + ": the Range returned is the caller's own, to keep or "
                 "to move from. Return a plain Range.")
    if found.takes(VECTOR) and found.receives("a reference to const"):
        # Received as it should be: whether it copies them is still this score's, said in the
        # same block.
        judge.no_copy_of(sizes(judge), "rangeOf(readings)", besides=fault)
        return
    if fault:
        judge.fail(fault)
        return
    if judge.not_the_tasks(*TASKS):
        return
    parameter = found.parameters[0]
    kind = parameter.kind()
    if kind == "a copy":
        judge.fail(how + ": each call copies all the readings, only to read them (C++ Core "
                         "Guidelines, F.16).")
    elif parameter.reference == "&" and parameter.volatile:
        judge.fail(how + ": volatile says that something outside the program may change the "
                         "readings at any moment, and no temporary can be given to it. A "
                         "reference to const is the task's.")
    elif kind == "a reference to non-const":
        judge.fail(how + ": rangeOf cannot be given const readings, and it could change "
                         "readings that it only needs to read.")
    elif parameter.wrapped:
        judge.fail(how + ": the caller's readings convert to it, but it is the library's way "
                         "to keep a reference where a reference cannot go (in a container, "
                         "say). A reference to const says it plainly.")
    else:
        judge.fail(how + ", which cannot be given the caller's readings as they stand. A "
                         "reference to const names them.")
