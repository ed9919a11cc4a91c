// Found first when the learner's file is compiled: the exercises' tests are the judge's, and no
// test of GoogleTest's in the learner's file is run or counted.
#error                                                                                             \
    "Your file includes GoogleTest's header: the tests are the judge's, not your file's. Remove the #include and any TEST()."
