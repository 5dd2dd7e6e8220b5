// files.cpp - paths of the trees, text files, waiting, and the little text
// tools the other harness files use.

#include "internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace examples {

namespace {
int outputCounter = 0;
}

int nextOutputNumber() { return ++outputCounter; }

void pause(Seconds s) { std::this_thread::sleep_for(s); }

std::string trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(trim(part));
    return parts;
}

std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}


std::string buildDir() { return EXAMPLES_BUILD_DIR; }
std::string sourceDir() { return EXAMPLES_SOURCE_DIR; }
// Appended piece by piece: GCC 14 warns falsely of a copy out of bounds
// (-Warray-bounds) in buildDir() + "literal" at -Og.
std::string programDir(const std::string &name) { return buildDir().append("/examples/").append(name); }

std::string testOutputDir()
{
    static std::string made;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    std::replace(name.begin(), name.end(), '/', '.');
    std::string dir = buildDir().append("/test-output/").append(name);
    if (made != dir) {
        // The folder is named by the test's suite and case alone: two test
        // files with the same names would clear each other's folder (and
        // the programs' inspector files in it) while both run. Each test
        // holds a lock on its folder; one whose folder is held fails.
        static int held = -1;
        if (held >= 0) close(held);
        held = -1;
        int other = open((dir + "/.running").c_str(), O_RDWR | O_CLOEXEC);
        if (other >= 0) {
            bool taken = flock(other, LOCK_EX | LOCK_NB) != 0;
            close(other);
            if (taken)
                throw HarnessFailure("the test output folder " + dir + " is another running test's: two test files "
                                     "hold a test of this suite and case name");
        }
        fs::remove_all(dir);
        fs::create_directories(dir);
        held = open((dir + "/.running").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (held >= 0) flock(held, LOCK_EX | LOCK_NB);
        made = dir;
        outputCounter = 0;  // numbering starts again
    }
    return dir;
}

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string &path, const std::string &text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

bool fileExists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

bool waitUntil(const std::function<bool()> &done, Seconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        pause(Seconds(0.05));
    }
}


} // namespace examples
