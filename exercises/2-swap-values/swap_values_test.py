"""Exercise 2's tests, which the judge (../grading/judge.py) runs as README.md says: results()
checks what swapValues does, kinds() how it receives its parameters; each is a score. Each
failure says what happened, and how swapValues receives its parameters where that is the
fault; HINTS.md says what to think about next. The numbers are drawn afresh on each run."""

TASKS = ("two std::int32_t variables", "int", "int")
LOWEST, HIGHEST = -2**31, 2**31 - 1


def right_way(judge):
    """Two references to non-const std::int32_t, the only kind that names the caller's
    variables and may change them."""
    found = judge.found
    return found.takes("int", "int") and found.receives("a reference to non-const",
                                                        "a reference to non-const")


def told(judge, what_happened):
    judge.fail(what_happened, judge.kinds_or_body(right_way(judge)))


def after_swapping(before, after):
    return (f"After swapValues(a, b) with a = {before[0]} and b = {before[1]}, a holds "
            f"{after[0]} and b holds {after[1]}, not {before[1]} and {before[0]}.")


def results(judge):
    answering = judge.answering()
    draw = judge.random.randint
    # Small numbers first, for a verdict easy to read; then ones drawn afresh: large, negative,
    # equal, 16777217 (the smallest whole number that a float cannot hold), and the extremes, which
    # overflow a swap done by adding and subtracting.
    pairs = [(draw(1, 4), draw(5, 9))]
    pairs += [(draw(LOWEST, HIGHEST), draw(LOWEST, HIGHEST)) for _ in range(4)]
    same = draw(-1000, 1000)
    pairs += [(same, same), (HIGHEST, draw(1, 9)), (LOWEST, -draw(1, 9)), (LOWEST, HIGHEST),
              (HIGHEST, LOWEST)]
    rest = pairs[1:]
    judge.random.shuffle(rest)
    swapped = []
    for index, pair in enumerate([pairs[0], (16777217, draw(1, 9))] + rest):
        call = answering.call(0, [[pair[0]], [pair[1]]])
        if not call.answered:
            break
        if index == 0 and not answering.callable(0):
            judge.call_does_not_compile("swapValues(a, b), for two std::int32_t variables a "
                                        "and b")
            return
        swapped.append((pair, (call.after[0][0], call.after[1][0])))
    if swapped and answering.value("answer_returns") != "0":
        judge.fail("swapValues returns a value. The task asks for one that returns nothing and "
                   "leaves the swapped values in the caller's variables.")
    wrong = [(before, after) for before, after in swapped if after != (before[1], before[0])]
    if wrong:
        before, after = wrong[0]
        if wrong[0] != swapped[0] and swapped[0][1] == swapped[0][0][::-1]:
            told(judge, f"{len(swapped)} pairs of variables swapped in turn: "
                        + after_swapping(before, after) + " Each call must swap the variables "
                        "it is given, whatever an earlier call was given.")
        else:
            told(judge, after_swapping(before, after))
    number = draw(2, 99)
    call = answering.call(3, [[number], [number]])
    if call.answered and call.after[0][0] != number:
        told(judge, f"After swapValues(number, number) with number = {number}, number holds "
                    f"{call.after[0][0]}: swapping a variable with itself must leave it as it "
                    "was.")


def why_not(parameter, changed):
    """Why a parameter of this kind cannot be one of the caller's variables, which swapValues
    changes."""
    kind = parameter.kind()
    if kind == "a copy":
        return ("through a copy, swapValues can change only its own variable, which is gone "
                "when it returns")
    if kind == "a reference to const":
        return ("a reference to const promises to leave the caller's variable as it was, and "
                "swapValues changes it all the same, through a const_cast: given a const "
                "variable, it would change what must not change" if changed else
                "a reference to const promises to leave the caller's variable as it was, so "
                "swapValues cannot swap it")
    if parameter.reference == "&" and parameter.volatile:
        return ("volatile says that something outside the program may change the variable at "
                "any moment, which nothing does to the caller's std::int32_t")
    if parameter.wrapped:
        return ("a std::reference_wrapper is the library's way to keep a reference where a "
                "reference cannot go (in a container, say); a reference parameter says the "
                "same, plainly")
    if kind.startswith("a reference to a temporary"):
        return ("a reference to a temporary (&&) cannot be given a variable, only a value whose "
                "change would be lost with it")
    return ("through a pointer, the caller must write swapValues(&a, &b), and could pass "
            "nullptr, the address of nothing; a reference names the caller's variable itself")


def kinds(judge):
    if right_way(judge):
        return
    found = judge.found
    if judge.not_the_tasks(*TASKS):
        return
    changed = False
    if any(parameter.kind() == "a reference to const" for parameter in found.parameters):
        call = judge.answering().call(0, [[1], [2]])
        changed = call.answered and (call.after[0][0], call.after[1][0]) != (1, 2)
    for parameter in found.parameters:
        if parameter.kind() != "a reference to non-const":
            judge.fail(found.how_it_receives() + ": " + why_not(parameter, changed) + ".")
            return
