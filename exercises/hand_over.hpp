// Included by each exercise's probe file (<name>_probe.cpp) right after the learner's file:
// EXERCISE_HAND_OVER(name) then hands the learner's function to the tests, as the name that
// find() reads and as a call. Those lines use only the names below, besides the function's own,
// which the probe file checks: a macro of any of them, from the learner's file, could change
// what the tests are told, so none may be one. (The preprocessor expands no macro in these
// directives, so none can change them either; and EXERCISE_HAND_OVER is defined here, after
// the learner's file, so that none of theirs can stand in for it.)
#if defined(const) || defined(auto) || defined(decltype) || defined(return ) ||                    \
    defined(static_cast) || defined(exercise) || defined(Probe) || defined(probe) ||               \
    defined(named) || defined(tag) || defined(arguments) || defined(EXERCISE_HAND_OVER)
#error                                                                                             \
    "The exercise's file makes a macro of a name that the tests use: const, auto, decltype, return, static_cast, exercise, Probe, probe, named, tag, arguments or EXERCISE_HAND_OVER. Remove it."
#endif

// The one definition of exercise::probe, which the exercise's probe header declares.
#define EXERCISE_HAND_OVER(function)                                                               \
    const exercise::Probe exercise::probe(                                                         \
        [](auto tag) -> decltype(exercise::named(tag, function)) {                                 \
            return exercise::named(tag, function);                                                 \
        },                                                                                         \
        [](auto &&...arguments) -> decltype(function(                                              \
                                    static_cast<decltype(arguments)>(arguments)...)) {             \
            return function(static_cast<decltype(arguments)>(arguments)...);                       \
        })
