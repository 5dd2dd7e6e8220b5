// Data files that are sound but met in odd places or shapes, for every
// program that reads one: the suite laid out under a folder with a very long
// path, a model followed by bytes that are no scene; and a model nested very
// deep, and one that includes the same file twice. (Files that let a program
// down are the table of data faults, in each program's own tests: among them
// a file that includes itself and a model nested 100 000 deep.)

#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace examples;

namespace {

std::vector<ProgramEntry> readingPrograms(const std::string &suffix)
{
    std::vector<ProgramEntry> chosen;
    for (const auto &e : manifest())
        if (std::any_of(e.data.begin(), e.data.end(),
                        [&](const std::string &f) { return f.size() > suffix.size() && f.ends_with(suffix); }))
            chosen.push_back(e);
    return chosen;
}

bool toolkitComplained(const std::string &err)
{
    return err.find("Coin warning") != std::string::npos || err.find("Coin error") != std::string::npos ||
           err.find("Coin read error") != std::string::npos;
}

// Runs the program in its folder of `tree`, with its manifest arguments, and
// checks that it does its work: a window that shows a picture and closes with
// status 0, or a console program's report ending with status 0 as from its
// own folder. What it wrote on standard error is returned.
std::string runsAsEver(const ProgramEntry &p, const DataTree &tree)
{
    RunOptions options{.arguments = p.arguments, .directory = tree.programDir(p.name)};
    if (p.console()) {
        Program own(p.name, {.arguments = p.arguments});
        Program program(p.name, options);
        EXPECT_EQ(program.wait(), 0) << program.err();
        EXPECT_EQ(own.wait(), 0);
        EXPECT_EQ(program.out(), own.out());
        return program.err();
    }
    VirtualDisplay display;
    Program program(display, p.name, options);
    Window window = program.window(p.title);
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.01; });
    picture.save(testOutputDir() + "/shown.png");
    EXPECT_GT(picture.fraction(notBlack), 0.01) << "the window stays empty";
    window.close();
    EXPECT_EQ(program.wait(), 0);
    return program.err();
}

class ReadsFromALongPath : public ::testing::TestWithParam<ProgramEntry> {};
class ReadsAModelWithGarbageAfterIt : public ::testing::TestWithParam<ProgramEntry> {};

} // namespace

// The suite's tree laid out under a folder whose path is nearly as long as
// a path may be (PATH_MAX, 4096 bytes): the programs name their data by the
// relative path ../../Data/models/..., which the system resolves whatever
// the folder's own path, and the toolkit, which names the folder of the file
// it reads, copes with its length. The models and images read without a word.
TEST_P(ReadsFromALongPath, AndShowsItsDataWithoutAComplaint)
{
    const ProgramEntry &p = GetParam();
    std::string name;
    size_t target = 4000 - testOutputDir().size() - std::string("/examples/").size() - p.name.size();
    while (name.size() + 201 < target) name += (name.empty() ? "" : "/") + std::string(200, 'd');
    name += "/" + std::string(target - name.size() - 1, 'e');
    DataTree tree(name);
    for (const std::string &file : p.data) tree.copyFromSuite(file);
    ASSERT_GT(tree.programDir(p.name).size(), 3990u);

    std::string err = runsAsEver(p, tree);
    EXPECT_FALSE(toolkitComplained(err)) << err;
    for (const std::string &file : p.data) EXPECT_EQ(err.find(file), std::string::npos) << err;
}
INSTANTIATE_TEST_SUITE_P(Programs, ReadsFromALongPath, ::testing::ValuesIn(readingPrograms("")), programCaseName);

// A model followed by bytes that are no scene: reading the whole file, the
// toolkit reports a read error, yet hands back the scene it read before
// them, and every program goes on with that scene as it would with the
// whole file. offscreen-decal reads only the file's first node, and never
// comes to the bytes after it.
TEST_P(ReadsAModelWithGarbageAfterIt, AndGoesOnWithTheSceneAfterTheToolkitsComplaint)
{
    const ProgramEntry &p = GetParam();
    DataTree tree("garbage-after");
    bool spoiled = false;
    for (const std::string &file : p.data) {
        tree.copyFromSuite(file);
        if (!spoiled && file.ends_with(".iv")) {
            tree.write(file, readText(sourceDir() + "/Data/models/" + file) + "\n)))) 0x1f not a node ((((\n");
            spoiled = true;
        }
    }
    std::string err = runsAsEver(p, tree);
    if (p.name == "offscreen-decal")
        EXPECT_FALSE(toolkitComplained(err)) << err;
    else
        EXPECT_NE(err.find("Coin read error"), std::string::npos) << "the toolkit did not complain:\n" << err;
}
INSTANTIATE_TEST_SUITE_P(Programs, ReadsAModelWithGarbageAfterIt, ::testing::ValuesIn(readingPrograms(".iv")),
                         programCaseName);

// The toolkit reads and traverses a scene recursively, one call per level,
// on the main thread's stack: 10 000 levels of separators read, are drawn
// and picked. Deeper than about 11 300, with the usual 8 MB stack, the
// reading fix refuses the file before the stack runs out (see
// examples/README.md, "Toolkit behaviour the lessons meet").
TEST(DeeplyNestedModel, TenThousandSeparatorsDeepAreReadShownAndPicked)
{
    const int depth = 10000;
    std::string text = "#Inventor V2.1 ascii\n\n# dogDish.iv: a red cube inside 10 000 separators\n\n";
    for (int i = 0; i < depth; ++i) text += "Separator {\n";
    text += "Material { diffuseColor 1 0 0 } Cube {}\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    DataTree tree("deep");
    tree.write("dogDish.iv", text);

    VirtualDisplay display;
    Program program(display, "inspect-model", {.directory = tree.programDir("inspect-model")});
    Window window = program.window("Examiner Viewer");
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(isRed) > 0.05; },
                                            Seconds(60));
    picture.save(testOutputDir() + "/deep.png");
    EXPECT_GT(picture.fraction(isRed), 0.05) << "the cube is not shown";
    Rect gl = window.glArea();
    Pick pick = program.pickAt(gl.width / 2, gl.height / 2);
    EXPECT_EQ(pick.tailType(), "Cube") << pick.describe();
    EXPECT_GT(pick.path.size(), size_t(depth)) << pick.describe();
    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_FALSE(toolkitComplained(program.err())) << program.err();
}

// A File node reads the file it names into the scene. The same file
// included twice side by side, and a file included by one that is itself
// included, are no cycle: the reading fix lets them through, and the viewer
// shows both copies of the red cube that the innermost file holds.
TEST(IncludedFiles, TheSameFileTwiceSideBySideIsNoCycle)
{
    DataTree tree("included-twice");
    tree.write("dogDish.iv", "#Inventor V2.1 ascii\n\n# dogDish.iv: part.iv twice, side by side\n\n"
                             "Separator {\n  Translation { translation -2 0 0 } File { name \"part.iv\" }\n"
                             "  Translation { translation 4 0 0 } File { name \"part.iv\" }\n}\n");
    tree.write("part.iv", "#Inventor V2.1 ascii\n\n# part.iv: cube.iv\n\nSeparator { File { name \"cube.iv\" } }\n");
    tree.write("cube.iv", "#Inventor V2.1 ascii\n\n# cube.iv: a red cube\n\n"
                          "Separator { Material { diffuseColor 1 0 0 } Cube {} }\n");

    VirtualDisplay display;
    Program program(display, "inspect-model", {.directory = tree.programDir("inspect-model")});
    Window window = program.window("Examiner Viewer");
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(isRed) > 0.05; });
    picture.save(testOutputDir() + "/twice.png");
    int w = picture.width(), h = picture.height();
    EXPECT_GT(picture.fraction(Rect{0, 0, w / 2, h}, isRed), 0.05) << "no cube on the left";
    EXPECT_GT(picture.fraction(Rect{w / 2, 0, w - w / 2, h}, isRed), 0.05) << "no cube on the right";
    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.err(), "");
}
