// Scenes read from Inventor text: from a file through readFile
// (shelf-loader), and from a text held in the program (inline-scene).

#include "harness.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace examples;

// Runs two example programs on a virtual display and checks the scene their viewers end up with.
// For the file reader, the dumped scene is compared as text with the same file read by the test,
// and damaged or absent files must lead either to an early end or to an empty viewer with the
// right message. For the scene held in the program, the node fields are checked first and the
// drawn picture after them, so a wrong scene can be told from a wrong rendering.
TEST(ShelfLoader, ShowsTheWholeBookshelfFile)
{
    VirtualDisplay display;
    Program program(display, "shelf-loader");
    program.window("File Reader");
    SceneDump dump = program.dump();
    ASSERT_TRUE(dump.user()) << "the viewer was given no scene";

    SoNode *file = readScene(sourceDir() + "/Data/models/bookshelf.iv");
    ASSERT_TRUE(file);
    // The two graphs are separate node objects, so they are compared by their written text, which
    // covers node types, order and field values.
    EXPECT_EQ(writeSceneText(dump.user()), writeSceneText(file)) << "the viewer shows something else";
    file->unref();
    EXPECT_EQ(program.err(), "");
}

// Adds nothing to the base, but gives these cases a suite name of their own to be instantiated
// under.
class ShelfLoaderBadData : public DataFaultTest {};

TEST_P(ShelfLoaderBadData, SaysWhyAndShowsAnEmptyViewer)
{
    const std::string cannotOpen = "Cannot open file ../../Data/models/bookshelf.iv";
    const std::string cannotRead = "Problem reading file";
    DataFault fault = makeDataFault(GetParam(), "shelf-loader", "bookshelf.iv");
    VirtualDisplay display;
    // The expected message names a relative path, so the directory the program runs in decides
    // which copy of the data it meets.
    Program program(display, "shelf-loader", {.directory = fault.directory});
    if (!fault.refusal.empty()) {
        // A scene the reader cannot follow ends the program in readFile,
        // before it has a viewer to show.
        expectEndsWithoutWindow(program, "File Reader", false);
        EXPECT_EQ(program.err(), fault.refusal);
        return;
    }
    Window window = program.window("File Reader");

    SceneDump dump = program.dump();
    EXPECT_FALSE(dump.user()) << "the viewer was given a scene";
    // The whole dump is searched, not just the user's part, which is null here.
    EXPECT_TRUE(findNodes(dump.whole(), SoShape::getClassTypeId()).empty()) << "the viewer has shapes to show";
    EXPECT_EQ(window.glShot().fraction(notBlack), 0.0) << "the empty viewer shows something";

    window.close();
    EXPECT_EQ(program.wait(), 0);
    // Whole lines are matched, so other lines on the error stream do not fail the test.
    std::vector<std::string> err = lines(program.err());
    // Exactly one message is expected: a file that opens but does not parse must give "Problem
    // reading file" and not "Cannot open file", and the reverse when it does not open.
    const std::string &message = fault.fileOpens ? cannotRead : cannotOpen, &other = fault.fileOpens ? cannotOpen : cannotRead;
    EXPECT_NE(std::find(err.begin(), err.end(), message), err.end()) << program.err();
    EXPECT_EQ(std::find(err.begin(), err.end(), other), err.end()) << program.err();
    EXPECT_EQ(program.out(), "");
    expectHeaderSays("shelf-loader", "the message is printed and the viewer opens empty");
}
INSTANTIATE_TEST_SUITE_P(DataFaults, ShelfLoaderBadData, dataFaults, dataFaultName);

TEST(InlineScene, ShowsTwelveFacesEachInItsOwnColour)
{
    VirtualDisplay display;
    Program program(display, "inline-scene");
    Window window = program.window("String Reader");

    // The scene the text holds, as the viewer shows it.
    SceneDump dump = program.dump();
    SoNode *solid = dump.user();
    ASSERT_TRUE(solid) << "the viewer was given no scene";
    SoNormal *normals = findNode<SoNormal>(solid);
    SoNormalBinding *normalBinding = findNode<SoNormalBinding>(solid);
    SoMaterial *material = findNode<SoMaterial>(solid);
    SoMaterialBinding *materialBinding = findNode<SoMaterialBinding>(solid);
    SoCoordinate3 *points = findNode<SoCoordinate3>(solid);
    SoIndexedFaceSet *faces = findNode<SoIndexedFaceSet>(solid);
    // Guards the pointers dereferenced below.
    ASSERT_TRUE(normals && normalBinding && material && materialBinding && points && faces);

    EXPECT_EQ(normals->vector.getNum(), 12);
    EXPECT_EQ(normalBinding->value.getValue(), int(SoNormalBinding::PER_FACE));
    EXPECT_EQ(material->diffuseColor.getNum(), 12);
    EXPECT_EQ(materialBinding->value.getValue(), int(SoMaterialBinding::PER_FACE));
    EXPECT_EQ(points->point.getNum(), 20);

    // Twelve faces of five corners each, every index a point of the solid.
    std::vector<int> corners;
    int run = 0;
    // A negative index closes a face: 0, 1, 2, 3, 4, -1 counts up to 5, stores it and starts again
    // at 0.
    for (int i = 0; i < faces->coordIndex.getNum(); ++i) {
        int index = faces->coordIndex[i];
        if (index < 0) {
            corners.push_back(run);
            run = 0;
        } else {
            EXPECT_LT(index, 20);
            ++run;
        }
    }
    EXPECT_EQ(run, 0) << "the last face is not closed";
    // Parentheses matter here: twelve entries of 5, where braces would make the two entries 12 and
    // 5.
    EXPECT_EQ(corners, std::vector<int>(12, 5));

    const SbColor first[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(material->diffuseColor[i] == first[i]) << "face " << i << " has another colour";

    // From the front the viewer shows four faces whole: red, cyan,
    // magenta and yellow-green, each in its own colour.
    struct Face {
        const char *what;
        SbColor colour;
    } front[] = {{"red", {1, 0, 0}}, {"cyan", {0, 1, 1}}, {"magenta", {1, 0, 1}}, {"yellow-green", {0.5, 1, 0}}};
    // All four colours must pass the threshold in the same picture.
    Picture picture = window.waitForPicture([&](const Picture &p) {
        return std::all_of(std::begin(front), std::end(front),
                           [&](const Face &f) { return p.fraction(shadeOf(f.colour)) > 0.02; });
    });
    picture.save(testOutputDir() + "/dodecahedron.png");
    // Repeats the threshold colour by colour, so that a failure names the face.
    for (const auto &face : front)
        EXPECT_GT(picture.fraction(shadeOf(face.colour)), 0.02) << "no " << face.what << " face to be seen";
}
