"""Exercise 3's tests, which the judge (../grading/judge.py) runs as README.md says: results()
checks what squareOf does, kinds() how it receives its parameter and returns its square; each
is a score. Each failure says what happened, and what to look at; HINTS.md says what to think
about next. The numbers are drawn afresh on each run."""

TASKS = ("one std::int32_t", "int")
# The largest number whose square still fits in 32 bits.
LARGEST = 46340


def right_way(judge):
    """A copy, returning the square as a value: a reference to non-const could change the
    caller's variable, and a reference to const buys nothing for a value this cheap to copy."""
    found = judge.found
    return found.takes("int") and found.receives("a copy") and found.returns("int")


def gave(call):
    return f"returned {call.result}" if call.result is not None else "returns nothing"


def results(judge):
    answering = judge.answering()
    # A small number first, for a verdict easy to read; then large and negative ones, the
    # extremes, and numbers that differ from an earlier one only above their lowest bits, so
    # that a function that keeps its squares by a part of the number is caught; in an order
    # drawn afresh, some of them twice.
    first = judge.random.randint(2, 9)
    numbers = [judge.random.randint(-LARGEST, LARGEST) for _ in range(5)]
    numbers += [first + 256, -(first + 65536 // 2), LARGEST, -LARGEST, 0, 1]
    # A number, then one 65536 below it (both with squares that fit): the same lowest 16 bits.
    high = judge.random.randint(65536 - LARGEST, LARGEST)
    numbers += [high, high - 65536]
    numbers += judge.random.sample(numbers, 3)
    judge.random.shuffle(numbers)
    numbers.insert(0, first)
    calls = []
    for index, number in enumerate(numbers):
        form = judge.random.choice([0, 1, 2]) if index > 1 else 0
        call = answering.call(form, [[number]])
        if not call.answered:
            break
        if index == 0 and not answering.callable(0):
            judge.call_does_not_compile("squareOf(number), for a std::int32_t variable number")
            return
        if not answering.callable(form):
            form = 0
            call = answering.call(0, [[number]])
            if not call.answered:
                break
        calls.append((number, form, call))
    wrong = [(number, call) for number, _, call in calls
             if call.result is None or judge_value(call.result) != number * number]
    if wrong:
        number, call = wrong[0]
        judge.fail(f"squareOf(number) with number = {number} {gave(call)}, not "
                   f"{number * number}.", judge.body())
    else:
        # What each call returned, read again after them all: a reference to something that a
        # later call changed no longer holds its square.
        for number, _, call in calls:
            now = answering.kept(call.index)
            if now is not None and judge_value(now) != number * number:
                judge.fail(f"squareOf({number}) returned {call.result}, but after the calls "
                           f"that followed, what it returned holds {now}: "
                           f"{judge.found.how_it_returns()}, to something kept elsewhere, "
                           "which the next call changes. Return the square itself.",
                           f"Look at what {judge.name} returns")
                break
    changed = [(number, call.after[0][0]) for number, form, call in calls
               if form == 0 and call.after and call.after[0][0] != number]
    if changed:
        number, after = changed[0]
        judge.fail(f"After squareOf(number) with number = {number}, number holds {after}: it "
                   "must leave it as it was.", judge.kinds_or_body(right_way(judge)))


def judge_value(text):
    try:
        return int(text.split()[-1])
    except (ValueError, IndexError):
        return None


def kinds(judge):
    if right_way(judge):
        return
    found = judge.found
    if judge.not_the_tasks(*TASKS):
        return
    result = found.result
    if result.reference or result.pointer:
        judge.fail(found.how_it_returns() + ": it names a square kept elsewhere (a static "
                   "variable, say), which the next call changes, or one that is gone once it "
                   "returns. Return the square itself, a std::int32_t.")
    elif result.volatile:
        judge.fail(found.how_it_returns() + ": volatile says that something outside the "
                   "program may change a value at any moment, and a value returned is the "
                   "caller's own. Return a plain std::int32_t.")
    elif result.const:
        judge.fail(found.how_it_returns() + ": the square returned is the caller's own, to keep "
                   "or to change, and const on a value returned promises nothing. Return a "
                   "plain std::int32_t.")
    elif not found.returns("int"):
        judge.fail(found.how_it_returns() + ", not the task's std::int32_t, the type of the "
                   "number it squares.")
    how = found.how_it_receives()
    parameter = found.parameters[0]
    kind = parameter.kind()
    if kind == "a copy":
        return
    if kind == "a reference to const":
        judge.fail(how + ", which saves nothing: a reference is usually passed as an address, "
                         "no smaller than a std::int32_t, and each use of the parameter reads "
                         "through it. A copy costs no more, and is squareOf's own: nothing "
                         "else can change it while squareOf runs (C++ Core Guidelines, F.16).")
    elif kind == "a reference to non-const":
        judge.fail(how + ": through it, squareOf could change the caller's variable, and it "
                         "cannot be given a const variable, nor a number such as 7 written in "
                         "the call.")
    elif parameter.volatile and not parameter.pointer:
        judge.fail(how + ": volatile says that something outside the program may change the "
                         "number at any moment, which nothing does. A plain copy is the "
                         "task's.")
    elif parameter.wrapped:
        judge.fail(how + ", which the caller's variable converts to: a reference in an object, "
                         "for where a reference cannot go (a container, say). A number this "
                         "small is best copied (C++ Core Guidelines, F.16).")
    elif kind.startswith("a reference to a temporary"):
        judge.fail(how + ", which cannot be given the caller's variable, only a value such as "
                         "7 written in the call.")
    else:
        judge.fail(how + ": the caller must then write squareOf(&number), and cannot write "
                         "squareOf(7). A number this small is best copied (C++ Core "
                         "Guidelines, F.16).")
