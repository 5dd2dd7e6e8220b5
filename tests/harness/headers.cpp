// headers.cpp - a program's opening comment, the part of its source that the
// gallery and the lessons show: its title line and the paragraphs Shows,
// Controls and Data, read as tests/tools/gallery.py reads them.

#include "internal.h"

#include <gtest/gtest.h>

#include <regex>

namespace examples {

// Turns a program's leading block comment into a name, a title and labelled paragraphs, and
// compares them with the program's manifest entry. The parsing in readHeader needs only the text;
// programHeader feeds it the source from the examples folder. Disagreements come back from
// headerFaults as strings, so the caller decides how to fail, while expectHeaderSays reads the
// header afresh and raises the GoogleTest failure itself.
ProgramHeader readHeader(const std::string &source)
{
    ProgramHeader header;
    static const std::regex comment(R"(^\s*/\*([\s\S]*?)\*/)");
    std::smatch found;
    // Without a block comment the header goes back as constructed, and headerFaults then reports
    // each missing paragraph.
    if (!std::regex_search(source, found, comment)) return header;
    static const std::regex label(R"(^([A-Z][a-z]+):\s*(.*)$)");
    std::string current;
    bool titleRead = false;
    for (std::string line : lines(found[1].str())) {
        // Strips the indent, one star and one space after it: " * Shows: cones" becomes "Shows:
        // cones", so the label pattern can match from the first column.
        line = std::regex_replace(line, std::regex(R"(^\s*\*?\s?)"), "");
        std::smatch labelled;
        if (!titleRead) {
            if (trim(line).empty()) continue;
            titleRead = true;
            size_t colon = line.find(':');
            header.name = trim(line.substr(0, colon));
            header.titleLine = colon == std::string::npos ? "" : trim(line.substr(colon + 1));
        } else if (std::regex_match(line, labelled, label)) {
            current = labelled[1].str();
            header.parts[current] = trim(labelled[2].str());
        } else if (!current.empty() && !trim(line).empty()) {
            header.parts[current] += (header.parts[current].empty() ? "" : " ") + trim(line);
        } else {
            // A blank line closes the paragraph; text after it is dropped until another label
            // comes.
            current.clear();
        }
    }
    if (header.titleLine.size() > 1 && header.titleLine[0] == '"') {
        size_t end = header.titleLine.find('"', 1);
        // For "Cone" followed by more words, the closing quote is at index 5, so four characters
        // from index 1 give Cone. Without a closing quote the title stays unset.
        if (end != std::string::npos) header.title = header.titleLine.substr(1, end - 1);
    }
    return header;
}

ProgramHeader programHeader(const std::string &program)
{
    return readHeader(readText(sourceDir() + "/examples/" + program + "/" + program + ".cpp"));
}

std::vector<std::string> headerFaults(const ProgramEntry &entry, const ProgramHeader &header)
{
    std::vector<std::string> faults;
    if (header.name != entry.name)
        faults.push_back("the title line names '" + header.name + "', not " + entry.name);
    if (entry.windowed()) {
        if (header.title != entry.title)
            faults.push_back("the title line says '" + header.titleLine + "'; the window's title is \"" + entry.title +
                             "\", which it must begin with, in double quotes");
    } else if (entry.console()) {
        if (header.titleLine != "no window")
            faults.push_back("the title line says '" + header.titleLine + "'; a console program's says 'no window'");
    } else if (header.titleLine.rfind("no title", 0) != 0) {
        // Only the beginning is compared, so the line may go on to explain itself, unlike a
        // console program's, which must match exactly.
        faults.push_back("the title line says '" + header.titleLine +
                         "'; a bare window has no title, and its line begins 'no title'");
    }
    for (const char *part : {"Shows", "Controls", "Data"}) {
        auto said = header.parts.find(part);
        if (said == header.parts.end())
            faults.push_back(std::string("no ") + part + ": paragraph");
        else if (said->second.empty())
            faults.push_back(std::string(part) + ": says nothing");
    }
    return faults;
}

void expectHeaderSays(const std::string &program, const std::string &words)
{
    ProgramHeader header = programHeader(program);
    std::string all = header.titleLine;
    // Wrapped lines were joined with single spaces, so the words may straddle a line break in the
    // source.
    for (const auto &[part, text] : header.parts) all += " " + text;
    EXPECT_NE(all.find(words), std::string::npos)
        << "what the test saw " << program << " do, '" << words << "', is not what its header comment says:\n"
        << all;
}

} // namespace examples
