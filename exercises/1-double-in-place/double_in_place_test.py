"""Exercise 1's tests, which the judge (../grading/judge.py) runs as README.md says: results()
checks what doubleInPlace does, kinds() how it receives its parameter; each is a score. Each
failure says what happened, and how doubleInPlace receives its parameter where that is the
fault; HINTS.md says what to think about next. The numbers are drawn afresh on each run."""

# The task's function is given one std::int32_t variable; a double that fits in 32 bits.
TASKS = ("one std::int32_t variable", "int")
LARGEST = 2**30 - 1
LOWEST = -(2**30)


def right_way(judge):
    """A reference to non-const std::int32_t: the only kind that names the caller's variable
    and may change it."""
    return judge.found.takes("int") and judge.found.receives("a reference to non-const")


def told(judge, what_happened):
    judge.fail(what_happened, judge.kinds_or_body(right_way(judge)))


def results(judge):
    answering = judge.answering()
    # A small number first, for a verdict easy to read, then large ones, negative ones and the
    # extremes, in an order drawn afresh.
    numbers = [judge.random.randint(LOWEST, LARGEST) for _ in range(6)] + [LARGEST, LOWEST, 0]
    judge.random.shuffle(numbers)
    numbers.insert(0, judge.random.randint(2, 9))
    doubled = []
    for number in numbers:
        call = answering.call(0, [[number]])
        if not call.answered:
            break  # the judge says how it ended; the calls before are judged all the same
        if not answering.callable(0):
            judge.call_does_not_compile("doubleInPlace(number), for a std::int32_t variable "
                                        "number")
            return
        doubled.append((number, call.after[0][0]))
    if answering.value("answer_returns") != "0":
        judge.fail("doubleInPlace returns a value. The task asks for one that returns nothing "
                   "and leaves the double in the caller's variable.")
    wrong = [(before, after) for before, after in doubled if after != 2 * before]
    if wrong and wrong[0] != doubled[0] and doubled[0][1] == 2 * doubled[0][0]:
        told(judge, f"After doubleInPlace on {len(doubled)} variables in turn, only the first "
                    "holds its double: each call must double the variable it is given, whatever "
                    "an earlier call was given.")
    elif wrong:
        before, after = wrong[0]
        told(judge, f"After doubleInPlace(number) with number = {before}, number holds "
                    f"{after}, not {2 * before}.")


def kinds(judge):
    if right_way(judge):
        return
    found = judge.found
    if judge.not_the_tasks(*TASKS):
        return
    how = found.how_it_receives()
    parameter = found.parameters[0]
    kind = parameter.kind()
    if kind == "a copy":
        judge.fail(how + ": a variable of its own, gone when it returns, so nothing it does to "
                         "it reaches the caller's variable.")
    elif kind == "a reference to const":
        call = judge.answering().call(0, [[3]])
        changed = call.answered and call.after[0][0] != 3
        judge.fail(how + ", which promises to leave the caller's variable as it was"
                   + (". It changes it all the same, through a const_cast: given a const "
                      "variable, it would change what must not change." if changed
                      else ": through it, doubleInPlace cannot double it."))
    elif parameter.reference == "&" and parameter.volatile:
        judge.fail(how + ": volatile says that something outside the program may read or "
                         "change the variable at any moment, which nothing does to the "
                         "caller's std::int32_t. A reference to non-const is the task's.")
    elif parameter.wrapped:
        judge.fail(how + ". It can double the caller's variable, but it is the library's way "
                         "to keep a reference where a reference cannot go (in a container, "
                         "say): a parameter that is a reference to non-const says it plainly.")
    elif kind.startswith("a reference to a temporary"):
        judge.fail(how + ", which cannot be given a variable, only a temporary value, whose "
                         "double would be lost with it.")
    else:
        judge.fail(how + ": the caller must then write doubleInPlace(&number), and could pass "
                         "nullptr, the address of nothing. A reference names the caller's "
                         "variable itself.")
