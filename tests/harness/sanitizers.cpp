// sanitizers.cpp - running the programs under AddressSanitizer and
// UndefinedBehaviorSanitizer, in a build made with EXAMPLES_SANITIZE=ON.
//
// The test program and every program it starts run with the sanitizers'
// options of tests/CMakeLists.txt (EXAMPLES_ASAN_OPTIONS, ..._LSAN_OPTIONS,
// ..._UBSAN_OPTIONS), leaks suppressed by tests/sanitizers/lsan.supp. A
// library the tests preload into a sanitized program (the inspector, ...)
// must come after the ASan run-time in LD_PRELOAD, or ASan refuses to
// start: the run-time has to be the first library the program loads. A
// report in a program's standard error fails the test that ran it, whatever
// its exit status. (main.cpp gives the test program itself the same options.)

#include "internal.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace examples {

#ifdef EXAMPLES_SANITIZER_RUNTIME

namespace {
std::string variable(const std::vector<std::string> &env, const std::string &name)
{
    for (const auto &e : env)
        if (e.compare(0, name.size() + 1, name + "=") == 0) return e.substr(name.size() + 1);
    return "";
}
} // namespace

// Options already set in the environment come after the suite's, and so
// win: ASAN_OPTIONS=detect_leaks=1 turns leak checking on for a look.
void sanitizeEnvironment(std::vector<std::string> &env)
{
    for (const auto &[name, ours] : {std::pair{"ASAN_OPTIONS", EXAMPLES_ASAN_OPTIONS},
                                     std::pair{"LSAN_OPTIONS", EXAMPLES_LSAN_OPTIONS},
                                     std::pair{"UBSAN_OPTIONS", EXAMPLES_UBSAN_OPTIONS}}) {
        std::string theirs = variable(env, name);
        setVariable(env, name, theirs.empty() ? ours : std::string(ours) + ":" + theirs);
    }
    std::string preload = variable(env, "LD_PRELOAD");
    if (!preload.empty()) setVariable(env, "LD_PRELOAD", std::string(EXAMPLES_SANITIZER_RUNTIME) + ":" + preload);
}

void expectNoSanitizerReport(const std::string &program, const std::string &err)
{
    for (const char *mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        size_t at = err.find(mark);
        if (at == std::string::npos) continue;
        size_t line = err.rfind('\n', at);  // the report starts on the mark's line
        ADD_FAILURE() << program << " reported a fault under the sanitizers:\n"
                      << err.substr(line == std::string::npos ? 0 : line + 1, 6000);
        return;
    }
}

#else

void sanitizeEnvironment(std::vector<std::string> &) {}
void expectNoSanitizerReport(const std::string &, const std::string &) {}

#endif

} // namespace examples
