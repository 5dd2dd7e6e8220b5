// main.cpp - the main of every test program.
//
// As GoogleTest's own, but a run that executes no test case fails: CTest
// runs each case by name, and a case whose name no longer exists (a program
// taken out of the manifest, a test renamed) would otherwise pass having
// checked nothing.

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (GTEST_FLAG_GET(list_tests)) return status;
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test case matched: nothing was checked.\n");
        return 1;
    }
    return status;
}
