// fixes.cpp - the register of platform fixes; see fixes.h.
//
// Fixes decide before main, from the static initialisers of their files, so
// everything here is made on first use, whatever order those run in.

#include "fixes.h"

#include <Inventor/SoDB.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

namespace platform {
namespace {

struct Register {
    std::mutex lock;
    std::set<std::string> said, inForce;
};

Register &fixes()
{
    static Register *r = new Register;  // never destroyed: fixes may speak while the program ends
    return *r;
}

bool listing()
{
    const char *value = std::getenv("EXAMPLES_PLATFORM_FIXES");
    return value && *value && std::strcmp(value, "0") != 0;
}

void say(const char *fix, const char *what, const std::string &text)
{
    std::fprintf(stderr, "%s: platform fix %s %s: %s\n", program_invocation_short_name, fix, what, text.c_str());
    std::fflush(stderr);
}

// True the first time a fix is heard of.
bool firstWord(const char *fix)
{
    std::lock_guard<std::mutex> hold(fixes().lock);
    return fixes().said.insert(fix).second;
}

} // namespace

bool fixWanted(const char *fix)
{
    const char *off = std::getenv("EXAMPLES_PLATFORM_FIXES_OFF");
    if (!off) return true;
    std::stringstream names(off);
    for (std::string name; std::getline(names, name, ',');)
        if (name == fix) {
            if (firstWord(fix) && listing()) say(fix, "left out", "EXAMPLES_PLATFORM_FIXES_OFF names it");
            return false;
        }
    return true;
}

void fixInForce(const char *fix, const std::string &how)
{
    {
        std::lock_guard<std::mutex> hold(fixes().lock);
        fixes().inForce.insert(fix);
    }
    if (firstWord(fix) && listing()) say(fix, "in force", how);
}

void fixLeftOut(const char *fix, const std::string &why)
{
    if (firstWord(fix)) say(fix, "left out", why);
}

bool fixIsInForce(const char *fix)
{
    std::lock_guard<std::mutex> hold(fixes().lock);
    return fixes().inForce.count(fix) != 0;
}

std::string coinVersion()
{
    // The library says "SIM Coin 4.0.0": the version is its last word.
    std::string said = SoDB::getVersion();
    return said.substr(said.find_last_of(' ') + 1);
}

bool measuredOn(const std::string &version, const std::string &measured)
{
    std::stringstream entries(measured);
    for (std::string entry; std::getline(entries, entry, ',');) {
        entry.erase(0, entry.find_first_not_of(' '));
        if (!entry.empty() && version.compare(0, entry.size(), entry) == 0 &&
            (version.size() == entry.size() || version[entry.size()] == '.'))
            return true;
    }
    return false;
}

} // namespace platform
