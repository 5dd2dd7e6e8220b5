// main.cpp - the main of every test program.
//
// As GoogleTest's own, but a run that executes no test case fails: CTest
// runs each case by name, and a case whose name no longer exists (a program
// taken out of the manifest, a test renamed) would otherwise pass having
// checked nothing.

#include <gtest/gtest.h>

#include <cstdio>

#ifdef EXAMPLES_SANITIZER_RUNTIME
// In a sanitized build, the test program runs with the sanitizers' options
// too (see sanitizers.cpp); they are read before main, so they are given here.
extern "C" const char *__asan_default_options() { return EXAMPLES_ASAN_OPTIONS; }
extern "C" const char *__lsan_default_options() { return EXAMPLES_LSAN_OPTIONS; }
extern "C" const char *__ubsan_default_options() { return EXAMPLES_UBSAN_OPTIONS; }
#endif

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
