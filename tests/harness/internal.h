// internal.h - what the harness's own files share; tests include harness.h.
#ifndef EXAMPLES_TEST_HARNESS_INTERNAL_H
#define EXAMPLES_TEST_HARNESS_INTERNAL_H

#include "harness.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace examples {

// A harness step that cannot go on (no window, no answer): the test fails
// with this message, and the programs it started are ended.
struct HarnessFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void pause(Seconds s);
std::string trim(const std::string &s);
std::vector<std::string> split(const std::string &s, char sep);
std::vector<std::string> words(const std::string &s);

// Processes: started in a folder with an environment, output to two files;
// the child dies with the test process, so nothing outlives a killed test.
// `asUser`: run as root, it still gets only a user's access to files (root's
// override of file permissions is taken from its capabilities).
// `stackLimit`: its stack limit in bytes, if not 0.
pid_t spawn(const std::vector<std::string> &argv, const std::string &path, const std::string &dir,
            const std::vector<std::string> &env, const std::string &outPath, const std::string &errPath,
            bool asUser = false, size_t stackLimit = 0);
std::string findInPath(const std::string &command);
std::vector<std::string> currentEnvironment();
void unsetVariable(std::vector<std::string> &env, const std::string &name);
void setVariable(std::vector<std::string> &env, const std::string &name, const std::string &value);
int statusOf(int raw);  // the exit status, 128 + signal if killed by one
void stop(pid_t pid, int signal);  // the process and its group, killed if it lingers

// Under a sanitized build (sanitizers.cpp): the sanitizers' options and run-time
// put into a program's environment, and a test failure for a report in its
// standard error. Both do nothing in an ordinary build.
void sanitizeEnvironment(std::vector<std::string> &env);
void expectNoSanitizerReport(const std::string &program, const std::string &err);

// The X server, through Xlib.
// (Files that call Xlib include its headers after the others: its macros
// None, Bool and Status trip over Qt's and GoogleTest's.)
unsigned long atom(Display *x, const char *name);
std::vector<unsigned long> windowList(Display *x, unsigned long owner, const char *property);
long cardinal(Display *x, unsigned long window, const char *property);
void sendToWindowManager(Display *x, unsigned long window, const char *message, long a, long b, long c = 0);

// Numbers the files a test leaves behind; reset for each test.
int nextOutputNumber();

} // namespace examples

#endif
