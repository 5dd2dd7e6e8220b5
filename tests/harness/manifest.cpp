// manifest.cpp - examples/programs.txt, read the way the build reads it.

#include "internal.h"

namespace examples {

std::vector<ProgramEntry> manifest()
{
    std::vector<ProgramEntry> entries;
    for (const auto &line : lines(readText(sourceDir() + "/examples/programs.txt"))) {
        if (line.empty() || line[0] < 'a' || line[0] > 'z') continue;
        std::vector<std::string> f = split(line, '|');
        if (f.size() != 6) throw HarnessFailure("programs.txt: malformed line: " + line);
        ProgramEntry e;
        e.name = f[0];
        e.component = f[1];
        e.title = f[2] == "-" ? "" : f[2];
        if (f[3] != "-")
            for (const auto &d : split(f[3], ',')) e.data.push_back(d);
        if (f[4] != "-") e.arguments = words(f[4]);
        e.teaches = f[5];
        entries.push_back(e);
    }
    return entries;
}

void PrintTo(const ProgramEntry &entry, std::ostream *out) { *out << entry.name; }

ProgramEntry manifestEntry(const std::string &name)
{
    for (const auto &e : manifest())
        if (e.name == name) return e;
    throw HarnessFailure("programs.txt has no program " + name);
}


std::string caseName(const std::string &program)
{
    std::string name = program;
    for (char &c : name)
        if (c == '-') c = '_';
    return name;
}

} // namespace examples
