// fixes.cpp - the register of platform fixes; see fixes.h. It mends
// nothing itself: tests/suite/platform-fixes.cpp (PlatformFixes,
// CallsThroughRelocation) holds what it says and decides.
//
// Fixes decide before main, from the static initialisers of their files, so
// everything here is made on first use, whatever order those run in.

#include "fixes.h"

#include <Inventor/SoDB.h>

#include <elf.h>
#include <link.h>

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

void fixNotNeeded(const char *fix, const std::string &why)
{
    if (firstWord(fix) && listing()) say(fix, "not needed", why);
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

namespace {

struct RelocationSearch {
    const char *library, *symbol;
    bool foundLibrary = false, found = false;
};

// A dynamic section's address entries, as the dynamic linker leaves them:
// glibc turns them into addresses where the section is writable, and leaves
// them offsets from the load address where it is not.
ElfW(Addr) dynamicAddress(const dl_phdr_info *object, ElfW(Addr) value)
{
    return value < object->dlpi_addr ? value + object->dlpi_addr : value;
}

bool named(const char *path, const char *library)
{
    const char *base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    return std::strncmp(base, library, std::strlen(library)) == 0;
}

int searchObject(dl_phdr_info *object, size_t, void *data)
{
    auto *search = static_cast<RelocationSearch *>(data);
    if (!object->dlpi_name || !named(object->dlpi_name, search->library)) return 0;
    search->foundLibrary = true;
    const ElfW(Dyn) *dynamic = nullptr;
    for (int i = 0; i < object->dlpi_phnum; ++i)
        if (object->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn) *>(object->dlpi_addr + object->dlpi_phdr[i].p_vaddr);
    if (!dynamic) return 1;
    const ElfW(Sym) *symbols = nullptr;
    const char *names = nullptr;
    struct Table {
        ElfW(Addr) at = 0;
        size_t size = 0;
        bool rela = true;
    } plt, other;
    for (const ElfW(Dyn) *d = dynamic; d->d_tag != DT_NULL; ++d) switch (d->d_tag) {
        case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym) *>(dynamicAddress(object, d->d_un.d_ptr)); break;
        case DT_STRTAB: names = reinterpret_cast<const char *>(dynamicAddress(object, d->d_un.d_ptr)); break;
        case DT_JMPREL: plt.at = dynamicAddress(object, d->d_un.d_ptr); break;
        case DT_PLTRELSZ: plt.size = d->d_un.d_val; break;
        case DT_PLTREL: plt.rela = d->d_un.d_val == DT_RELA; break;
        case DT_RELA: other.at = dynamicAddress(object, d->d_un.d_ptr); break;
        case DT_RELASZ: other.size = d->d_un.d_val; break;
        case DT_REL: other.at = dynamicAddress(object, d->d_un.d_ptr); other.rela = false; break;
        case DT_RELSZ: other.size = d->d_un.d_val; break;
        }
    if (!symbols || !names) return 1;
    for (const Table &table : {plt, other}) {
        if (!table.at) continue;
        const size_t entry = table.rela ? sizeof(ElfW(Rela)) : sizeof(ElfW(Rel));
        for (size_t offset = 0; offset + entry <= table.size; offset += entry) {
            // Rel and Rela begin alike: the place, then the type and symbol.
            const auto *r = reinterpret_cast<const ElfW(Rel) *>(table.at + offset);
#if __ELF_NATIVE_CLASS == 64
            const size_t index = ELF64_R_SYM(r->r_info);
#else
            const size_t index = ELF32_R_SYM(r->r_info);
#endif
            if (index != 0 && std::strcmp(names + symbols[index].st_name, search->symbol) == 0) {
                search->found = true;
                return 1;
            }
        }
    }
    return 1;
}

} // namespace

bool callsThroughRelocation(const char *library, const char *symbol)
{
    RelocationSearch search{library, symbol};
    dl_iterate_phdr(searchObject, &search);
    return search.foundLibrary && search.found;
}

bool coinCallsThroughRelocation(const char *symbol) { return callsThroughRelocation("libCoin.so", symbol); }

} // namespace platform
