// process.cpp - starting and stopping the processes a test runs.

#include "internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs as children with a prepared environment and ends them again. A caller copies the
// harness's environment into a list of NAME=value strings, edits it, and hands it to the launch,
// which returns at once with the process id. Each child leads a process group of its own, and
// stopping relies on that to reach its descendants too.
extern char **environ;

namespace examples {

pid_t spawn(const std::vector<std::string> &argv, const std::string &path, const std::string &dir,
            const std::vector<std::string> &env, const std::string &outPath, const std::string &errPath,
            bool asUser, size_t stackLimit)
{
    // The pointers borrow from the caller's strings. They are gathered before the fork because
    // allocating memory in the child of a threaded process can deadlock.
    std::vector<char *> args, envp;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const auto &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) throw HarnessFailure("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before the line above took effect, no death signal will come, so the
        // child must notice for itself.
        if (getppid() != parent) _exit(127);
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (stackLimit) {
            struct rlimit stack;
            getrlimit(RLIMIT_STACK, &stack);
            // Only the soft limit changes; one above the hard limit is refused, and the child
            // exits with 126.
            stack.rlim_cur = stackLimit;
            if (setrlimit(RLIMIT_STACK, &stack) != 0) {
                const char message[] = "harness: cannot set the program's stack limit\n";
                [[maybe_unused]] ssize_t written = ::write(2, message, sizeof message - 1);
                _exit(126);
            }
        }
        // Done after the output files are opened, so relative output paths count from the
        // harness's directory.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        // A process of root's gets at exec the capabilities of its bounding
        // set: without these two it reads, writes and lists only what the
        // files' permission bits allow it, as any user's process. Root that
        // cannot drop them would read every file: better not to run at all.
        if (asUser && geteuid() == 0 &&
            (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
             prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)) {
            const char message[] = "harness: cannot run the program without root's file access\n";
            [[maybe_unused]] ssize_t written = ::write(2, message, sizeof message - 1);
            _exit(126);
        }
        execve(path.c_str(), args.data(), envp.data());
        _exit(127);
    }
    // Parent and child both set the group, so it exists whichever of them runs first.
    setpgid(pid, pid);
    return pid;
}

std::string findInPath(const std::string &command)
{
    const char *path = std::getenv("PATH");
    for (const auto &dir : split(path ? path : "/usr/bin:/bin", ':')) {
        std::string candidate = dir + "/" + command;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw HarnessFailure(command + " is not installed (run the suite's set-up)");
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) env.push_back(*e);
    return env;
}

void unsetVariable(std::vector<std::string> &env, const std::string &name)
{
    // Comparing with the equals sign included keeps longer names: removing TZ leaves TZDIR alone.
    // Duplicates go too.
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const std::string &e) { return e.compare(0, name.size() + 1, name + "=") == 0; }),
              env.end());
}

void setVariable(std::vector<std::string> &env, const std::string &name, const std::string &value)
{
    unsetVariable(env, name);
    env.push_back(name + "=" + value);
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL gives 137.
int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

void stop(pid_t pid, int signal)
{
    // Zero or a negative id would make kill() address whole groups of other processes.
    if (pid <= 0) return;
    kill(-pid, signal);
    kill(pid, signal);
    int raw;
    for (int i = 0; i < 100; ++i) {
        // Nonzero also covers an error, such as a child already reaped. After about two seconds of
        // polling, SIGKILL follows.
        if (waitpid(pid, &raw, WNOHANG) != 0) return;
        pause(Seconds(0.02));
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
}


} // namespace examples
