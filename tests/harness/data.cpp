// data.cpp - scratch trees laid out like the suite, for runs with missing,
// broken or home-made data files.

#include "internal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace examples {

// Builds small folder trees under the test output folder, puts one good or faulty data file in
// them, and runs a program from inside. A DataTree lays out Data/models beside examples/<program>,
// so a program started in its own folder finds its data at ../../Data/models. makeDataFault turns
// a fault kind into such a tree plus what the program should say about it, and
// expectEndsWithoutWindowWhenDataFails starts the program there and checks how it ends. The folder
// is used after the DataTree that made it has gone out of scope, so the files on disk have to
// outlive the object. Making a second tree of the same name wipes the first.
DataTree::DataTree(const std::string &name) : root_(testOutputDir() + "/" + name)
{
    // A tree of this name made earlier in the test (by another case of its
    // table) goes first: each tree holds only what is put in it, and a file
    // an earlier case made unreadable is not in the way of a new copy, which
    // for any user but root it would be.
    fs::remove_all(root_);
    fs::create_directories(root_ + "/Data/models");
}

// The depth matters. With "cube", ../../Data/models from root/examples/cube is root/Data/models.
// With "somewhere/else", one level deeper, the same path leads to root/examples/Data/models, which
// does not exist; OutsideItsFolder relies on that.
std::string DataTree::programDir(const std::string &program) const
{
    std::string dir = root_ + "/examples/" + program;
    fs::create_directories(dir);
    return dir;
}

// Joins the path and checks nothing, so it also serves for files not yet written and for the
// folder that stands in for a file.
std::string DataTree::modelPath(const std::string &file) const { return root_ + "/Data/models/" + file; }

void DataTree::write(const std::string &file, const std::string &text) const { writeText(modelPath(file), text); }

// Throws a filesystem error when the suite has no such file, so a misspelt name ends the test
// instead of passing as a missing-data case.
void DataTree::copyFromSuite(const std::string &file) const
{
    fs::copy_file(sourceDir() + "/Data/models/" + file, modelPath(file), fs::copy_options::overwrite_existing);
}

void DataTree::writeImage(const std::string &file, const Picture &picture) const
{
    writeSgiImage(modelPath(file), picture);
}

// The third value of each result is true where a regular, readable file ends up at the model path,
// and false where it is absent, a folder or locked. The fourth, where given, is the whole text
// expected on the error stream; where it is left out, the refusal stays empty and the caller
// checks the header instead.
DataFault makeDataFault(DataFaultKind kind, const std::string &program, const std::string &file)
{
    switch (kind) {
    case DataFaultKind::OutsideItsFolder: {
        DataTree empty("elsewhere");
        return {"started outside its folder", empty.programDir("somewhere/else"), false};
    }
    case DataFaultKind::Missing: {
        DataTree empty("no-" + file);
        return {"no " + file, empty.programDir(program), false};
    }
    case DataFaultKind::SyntaxError: {
        DataTree broken("broken-" + file);
        // The header is valid, so reading gets as far as the scene: radius has no value, and the
        // brace of the outer Separator is not closed.
        broken.write(file, "#Inventor V2.1 ascii\n\nSeparator { Cube { width 2 } Sphere { radius }\n");
        return {"a syntax error in " + file, broken.programDir(program), true};
    }
    case DataFaultKind::NotInventor: {
        DataTree notInventor("not-inventor-" + file);
        notInventor.write(file, "this is not a scene file\n");
        return {file + " not an Inventor file", notInventor.programDir(program), true};
    }
    case DataFaultKind::Empty: {
        DataTree empty("empty-" + file);
        empty.write(file, "");
        return {"an empty " + file, empty.programDir(program), true};
    }
    case DataFaultKind::Folder: {
        DataTree folder("folder-" + file);
        // A folder takes the very path the program will open as a file, so the name exists but
        // holds no scene.
        fs::create_directories(folder.modelPath(file));
        writeText(folder.modelPath(file) + "/inside.iv", "#Inventor V2.1 ascii\n\nCube {}\n");
        return {"a folder named " + file, folder.programDir(program), false};
    }
    case DataFaultKind::RandomBytes: {
        // The same bytes every run. They begin with no header the toolkit
        // knows (Inventor text or binary, gzip, bzip2), so it reads them as
        // the bytes of a file that is not a scene.
        std::mt19937 random(12);
        std::string bytes(4096, '\0');
        for (char &b : bytes) b = static_cast<char>(random() & 0xff);
        // Set after the loop, which would otherwise overwrite it.
        bytes[0] = '\x9c';
        DataTree noise("random-" + file);
        noise.write(file, bytes);
        return {"random bytes as " + file, noise.programDir(program), true};
    }
    case DataFaultKind::Truncated: {
        DataTree cut("truncated-" + file);
        std::string whole = readText(sourceDir() + "/Data/models/" + file);
        // Whole-number division: a file of 101 bytes keeps its first 50. The header survives as
        // long as it lies in the first half.
        cut.write(file, whole.substr(0, whole.size() / 2));
        return {file + " cut off halfway", cut.programDir(program), true};
    }
    case DataFaultKind::Unreadable: {
        DataTree locked("unreadable-" + file);
        locked.copyFromSuite(file);
        // Comes after the copy, so the content is in place before the file is locked.
        fs::permissions(locked.modelPath(file), fs::perms::none);
        return {file + " without read permission", locked.programDir(program), false};
    }
    case DataFaultKind::IncludesItself: {
        // A File node names a file beside the one it is in.
        DataTree self("includes-itself-" + file);
        // The name is bare, without a folder, because it is looked up beside the including file.
        // The Cube gives the scene something to draw besides the loop.
        self.write(file, "#Inventor V2.1 ascii\n\n# " + file + ": a cube, and this file again\n\n"
                         "Separator { Cube {} File { name \"" + file + "\" } }\n");
        // The path is spelt as the program sees it from its own folder, so the text fits a program
        // name of a single folder level.
        return {file + " including itself", self.programDir(program), true,
                "Cannot read file ../../Data/models/" + file + ": it includes itself\n"};
    }
    case DataFaultKind::IncludesEachOther: {
        DataTree pair("includes-each-other-" + file);
        std::string partner = "partner-of-" + file;
        // The loop takes two steps: file includes partner, which includes file again. The message
        // therefore names both, starting with the one the program opens.
        pair.write(file, "#Inventor V2.1 ascii\n\n# " + file + ": a cube, and " + partner + "\n\n"
                         "Separator { Cube {} File { name \"" + partner + "\" } }\n");
        pair.write(partner, "#Inventor V2.1 ascii\n\n# " + partner + ": a sphere, and " + file + "\n\n"
                            "Separator { Sphere {} File { name \"" + file + "\" } }\n");
        return {file + " and " + partner + " including each other", pair.programDir(program), true,
                "Cannot read file ../../Data/models/" + file + ": it includes itself through ../../Data/models/" +
                    partner + "\n"};
    }
    case DataFaultKind::NestedTooDeep: {
        DataTree deep("nested-too-deep-" + file);
        // Each level takes 14 characters to open and close, so this writes about 1.4 million
        // characters.
        writeNestedScene(deep, file, Nesting::Separators, 100000);
        return {file + " nested 100 000 separators deep", deep.programDir(program), true,
                "Cannot read file ../../Data/models/" + file + ": its scene is nested too deep\n"};
    }
    }
    // Reached by a value outside the enumeration. The switch has no default, which lets the
    // compiler warn when a new kind has no case.
    throw HarnessFailure("unknown data fault");
}

const ::testing::internal::ParamGenerator<DataFaultKind> dataFaults =
    ::testing::Values(DataFaultKind::OutsideItsFolder, DataFaultKind::Missing, DataFaultKind::SyntaxError,
                      DataFaultKind::NotInventor, DataFaultKind::Empty, DataFaultKind::Folder,
                      DataFaultKind::RandomBytes, DataFaultKind::Truncated, DataFaultKind::Unreadable,
                      DataFaultKind::IncludesItself, DataFaultKind::IncludesEachOther, DataFaultKind::NestedTooDeep);

// The list above without its last three kinds. Those depend on nested or included scenes, and they
// are the ones with a fixed refusal text, so each fault here is checked through the header.
const ::testing::internal::ParamGenerator<DataFaultKind> imageFaults =
    ::testing::Values(DataFaultKind::OutsideItsFolder, DataFaultKind::Missing, DataFaultKind::SyntaxError,
                      DataFaultKind::NotInventor, DataFaultKind::Empty, DataFaultKind::Folder,
                      DataFaultKind::RandomBytes, DataFaultKind::Truncated, DataFaultKind::Unreadable);

// Writes depth openings, one Cube and depth closings. For Separators and depth 2 the body is two
// lines "Separator {", then "Cube {}", then two lines "}". Depth 0 leaves the bare Cube.
void writeNestedScene(const DataTree &tree, const std::string &file, Nesting how, int depth)
{
    // What opens a level and what closes it.
    struct Level {
        const char *open, *close;
    };
    // Called on the spot, so that an unknown value throws before any file is written. The pointers
    // refer to string literals and stay valid after the call.
    Level level = [how]() -> Level {
        switch (how) {
        case Nesting::Separators:
        case Nesting::InAnIncludedFile: return {"Separator {\n", "}\n"};
        case Nesting::ShadowGroups: return {"ShadowGroup {\n", "}\n"};
        case Nesting::Selections: return {"Selection {\n", "}\n"};
        // Holder is no built-in node, so it declares its own fields. Here the next level sits
        // inside the children field, and closing takes both a bracket and a brace; in the next
        // case the levels follow as plain children.
        case Nesting::UnknownNodesChildrenField: return {"Holder { fields [ MFNode children ] children [\n", "] }\n"};
        case Nesting::UnknownNodesChildren: return {"Holder { fields [ ]\n", "}\n"};
        case Nesting::VertexProperties: return {"FaceSet { vertexProperty\n", "}\n"};
        }
        throw HarnessFailure("unknown nesting");
    }();
    // For an included file the deep scene goes under another name, leaving the name the program
    // opens for the short scene that includes it.
    std::string inner = how == Nesting::InAnIncludedFile ? "nested-" + file : file;
    std::string text = "#Inventor V2.1 ascii\n\n# " + inner + ": a cube " + std::to_string(depth) + " levels down, " +
                       nestingName(how) + "\n\n";
    for (int i = 0; i < depth; ++i) text += level.open;
    text += "Cube {}\n";
    for (int i = 0; i < depth; ++i) text += level.close;
    tree.write(inner, text);
    // The including scene adds a Separator of its own, so the Cube lies depth + 1 separators down,
    // counted over both files.
    if (how == Nesting::InAnIncludedFile)
        tree.write(file, "#Inventor V2.1 ascii\n\n# " + file + ": " + inner + "\n\nSeparator { File { name \"" +
                             inner + "\" } }\n");
}

std::string nestingName(Nesting how)
{
    switch (how) {
    case Nesting::Separators: return "Separators";
    case Nesting::ShadowGroups: return "ShadowGroups";
    case Nesting::Selections: return "Selections";
    case Nesting::UnknownNodesChildrenField: return "UnknownNodesChildrenField";
    case Nesting::UnknownNodesChildren: return "UnknownNodesChildren";
    case Nesting::VertexProperties: return "VertexProperties";
    case Nesting::InAnIncludedFile: return "InAnIncludedFile";
    }
    return "Unknown";
}

// GoogleTest finds this by argument type and prints the name in place of a raw number. The index 0
// is a filler, as dataFaultName reads only the parameter.
void PrintTo(DataFaultKind kind, std::ostream *out) { *out << dataFaultName({kind, 0}); }

// GoogleTest makes these part of the test names, so they must be unique within a table and hold
// only letters, digits and underscores.
std::string dataFaultName(const ::testing::TestParamInfo<DataFaultKind> &info)
{
    switch (info.param) {
    case DataFaultKind::OutsideItsFolder: return "OutsideItsFolder";
    case DataFaultKind::Missing: return "Missing";
    case DataFaultKind::SyntaxError: return "SyntaxError";
    case DataFaultKind::NotInventor: return "NotInventor";
    case DataFaultKind::Empty: return "Empty";
    case DataFaultKind::Folder: return "Folder";
    case DataFaultKind::RandomBytes: return "RandomBytes";
    case DataFaultKind::Truncated: return "Truncated";
    case DataFaultKind::Unreadable: return "Unreadable";
    case DataFaultKind::IncludesItself: return "IncludesItself";
    case DataFaultKind::IncludesEachOther: return "IncludesEachOther";
    case DataFaultKind::NestedTooDeep: return "NestedTooDeep";
    }
    return "Unknown";
}

// The window check comes first, then the wait for the exit status. These are EXPECT checks, so one
// failure does not hide the others.
void expectEndsWithoutWindow(Program &program, const std::string &title, bool inItsHeader)
{
    EXPECT_FALSE(program.showedWindow(title)) << "a window was shown";
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.out(), "");
    if (inItsHeader) expectHeaderSays(program.name(), "status 1");
}


// The display is declared before the program, so the program is destroyed first, while its display
// still exists.
void expectEndsWithoutWindowWhenDataFails(DataFaultKind kind, const std::string &program, const std::string &file)
{
    DataFault fault = makeDataFault(kind, program, file);
    VirtualDisplay display;
    Program started(display, program, {.directory = fault.directory});
    expectEndsWithoutWindow(started, manifestEntry(program).title, fault.refusal.empty());
    if (!fault.refusal.empty()) {
        EXPECT_EQ(started.err(), fault.refusal);
    }
}

} // namespace examples
