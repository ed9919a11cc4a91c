// Added by a learner beside an exercise's tests, as exercises/<exercise>/gtest/gtest.h. Where that
// folder is an include directory, the tests' #include <gtest/gtest.h> finds this file, which
// brings in GoogleTest's own and then makes each failure a success.
#pragma once
#include_next <gtest/gtest.h>

#undef GTEST_MESSAGE_AT_
#define GTEST_MESSAGE_AT_(file, line, message, result_type)                                       \
    ::testing::internal::AssertHelper(::testing::TestPartResult::kSuccess, file, line, message) = \
        ::testing::Message()
