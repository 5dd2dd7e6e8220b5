// manifest.cpp - the programs as the build read them from examples/programs.txt:
// <build>/programs.tsv, one tab-separated line per program, written and
// checked by examples/manifest.cmake when the build is configured.

#include "internal.h"

namespace examples {

// Parses the build's program table into entries and picks from them by kind or by name. Each call
// to manifest() reads the file again and nothing is cached, so programsWhere and manifestEntry
// each work on a fresh list. A malformed row, an empty table or an unknown name throws
// HarnessFailure instead of yielding a partial answer.
std::vector<ProgramEntry> manifest()
{
    std::vector<ProgramEntry> entries;
    const std::string path = buildDir() + "/programs.tsv";
    for (const auto &line : lines(readText(path))) {
        if (line.empty()) continue;
        std::vector<std::string> f = split(line, '\t');
        if (f.size() != 7) throw HarnessFailure(path + ": not 7 columns: " + line);
        ProgramEntry e;
        e.name = f[0];
        e.component = f[1];
        // A lone "-" marks an empty column, here and for the data and arguments.
        e.title = f[2] == "-" ? "" : f[2];
        if (f[3] != "-")
            for (const auto &d : split(f[3], ',')) e.data.push_back(d);
        if (f[4] != "-") e.arguments = words(f[4]);
        e.teaches = f[5];
        e.topic = f[6];
        entries.push_back(e);
    }
    if (entries.empty()) throw HarnessFailure(path + " lists no programs");
    return entries;
}

void PrintTo(const ProgramEntry &entry, std::ostream *out) { *out << entry.name; }

std::vector<ProgramEntry> programsWhere(bool (ProgramEntry::*kind)() const)
{
    std::vector<ProgramEntry> chosen;
    for (const auto &e : manifest())
        if ((e.*kind)()) chosen.push_back(e);
    return chosen;
}

std::string programCaseName(const ::testing::TestParamInfo<ProgramEntry> &info) { return caseName(info.param.name); }

ProgramEntry manifestEntry(const std::string &name)
{
    for (const auto &e : manifest())
        if (e.name == name) return e;
    throw HarnessFailure("programs.txt has no program " + name);
}


// GoogleTest accepts only letters, digits and underscores in parameter names, so "a-b" becomes
// "a_b"; two programs differing only in that character would clash.
std::string caseName(const std::string &program)
{
    std::string name = program;
    for (char &c : name)
        if (c == '-') c = '_';
    return name;
}

} // namespace examples
