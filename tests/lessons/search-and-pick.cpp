// Searching a scene for a light and printing it (node-finder), and picking
// with the mouse and printing the path to the shape hit (hit-path).

#include "harness.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace examples;

namespace {

const std::string header = "#Inventor V2.1 ascii";

// The scene node-finder wrote, read back; fails the test if it does not read.
SoSeparator *readWritten(const std::string &out)
{
    std::string messages;
    SoNode *scene = readSceneText(out, &messages);
    EXPECT_TRUE(scene) << "the output does not read as a scene: " << messages;
    EXPECT_EQ(messages, "");
    return static_cast<SoSeparator *>(scene);
}

} // namespace

TEST(NodeFinder, WritesAScene_WithALight_Unchanged)
{
    // Lights of every kind, at the top or deep down, first or last.
    struct Case {
        const char *what, *scene;
    } cases[] = {
        {"a directional light first", "Separator { DirectionalLight { direction 0 -1 0 } Cube { width 3 } }"},
        {"a point light three groups down",
         "Separator { Material { diffuseColor 0 1 0 } Separator { Group { Separator { PointLight { location 1 2 3 } } } }"
         " Sphere { radius 2 } }"},
        {"a spot light, switched off, after the shapes, in a file of several top-level nodes",
         "Cone { } Translation { translation 2 0 0 } Separator { Transform { rotation 1 0 0 1 }"
         " SpotLight { on FALSE cutOffAngle 0.3 } } DEF Ball Sphere { } USE Ball"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DataTree tree("light");
        std::string text = header + "\n\n" + c.scene + "\n";
        tree.write("bird.iv", text);
        Program program("node-finder", {.directory = tree.programDir("node-finder")});
        ASSERT_EQ(program.wait(), 0) << program.err();

        // What the toolkit writes for the file's scene as readAll gives it:
        // the file's own nodes inside the separator that reading produces.
        SoNode *fileScene = readSceneText(text);
        ASSERT_TRUE(fileScene);
        EXPECT_EQ(program.out(), writeSceneText(fileScene));
        fileScene->unref();
    }
}

TEST(NodeFinder, PutsADefaultDirectionalLightFirst_InAScene_WithoutOne)
{
    struct Case {
        const char *what, *scene;  // null: the suite's own bird.iv
    } cases[] = {
        {"the suite's bird", nullptr},
        {"shapes and a material", "Separator { Material { diffuseColor 1 0 0 } Cube { } }"},
        {"nodes about light that are not lights",
         "Separator { LightModel { model PHONG } Environment { ambientIntensity 0.5 } PerspectiveCamera { }"
         " Separator { Sphere { } } }"},
        {"several top-level nodes", "Cube { } Translation { translation 0 2 0 } Sphere { }"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DataTree tree("no-light");
        std::string text = c.scene ? header + "\n\n" + c.scene + "\n" : readText(sourceDir() + "/Data/models/bird.iv");
        RunOptions options;
        if (c.scene) {
            tree.write("bird.iv", text);
            options.directory = tree.programDir("node-finder");
        }
        Program program("node-finder", options);
        ASSERT_EQ(program.wait(), 0) << program.err();

        SoSeparator *written = readWritten(program.out());
        ASSERT_TRUE(written);
        ASSERT_GT(written->getNumChildren(), 0);
        SoNode *first = written->getChild(0);
        ASSERT_EQ(first->getTypeId(), SoDirectionalLight::getClassTypeId()) << "the first child is no directional light";
        SoDirectionalLight *light = static_cast<SoDirectionalLight *>(first);
        EXPECT_TRUE(light->on.isDefault() && light->intensity.isDefault() && light->color.isDefault() &&
                    light->direction.isDefault())
            << "the light is not a default one";

        // Behind the light, the file's scene as it was.
        written->removeChild(0);
        SoNode *fileScene = readSceneText(text);
        ASSERT_TRUE(fileScene);
        EXPECT_EQ(writeSceneText(written), writeSceneText(fileScene));
        fileScene->unref();
        written->unref();
    }
}

class NodeFinderBadData : public DataFaultTest {};

TEST_P(NodeFinderBadData, EndsWithStatusOneAndWritesNothing)
{
    DataFault fault = makeDataFault(GetParam(), "node-finder", "bird.iv");
    Program program("node-finder", {.directory = fault.directory});
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.out(), "");
    if (!fault.refusal.empty()) {
        EXPECT_EQ(program.err(), fault.refusal);
    } else {
        expectHeaderSays("node-finder", "status 1 and nothing written");
    }
}
INSTANTIATE_TEST_SUITE_P(DataFaults, NodeFinderBadData, dataFaults, dataFaultName);

TEST(NodeFinder, EndsWithStatusOneAndWritesNothing_WhenTheFileIsAFolder)
{
    DataTree folder("folder");
    std::filesystem::create_directories(folder.modelPath("bird.iv"));
    Program program("node-finder", {.directory = folder.programDir("node-finder")});
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.out(), "");
}

namespace {

// The paths hit-path has written so far, one Inventor text each.
std::vector<std::string> writtenPaths(const std::string &out)
{
    std::vector<std::string> paths;
    for (size_t at = out.find(header); at != std::string::npos;) {
        size_t next = out.find(header, at + header.size());
        paths.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return paths;
}

// A path written as Inventor text is a chain of groups: each holds, last,
// the next node along the path, and before it the nodes that set state on
// the way to it (every earlier child that is not a separator). Follows the
// chain through `scene` (the graph the path was picked in) and returns the
// child index taken at each group, and the nodes of `scene` along the path.
struct Path {
    std::vector<int> indices;
    std::vector<SoNode *> nodes;
};

Path followWrittenPath(SoNode *scene, SoNode *written)
{
    Path path{{}, {scene}};
    SoNode *here = scene;
    while (written->isOfType(SoGroup::getClassTypeId()) && static_cast<SoGroup *>(written)->getNumChildren() > 0) {
        SoGroup *w = static_cast<SoGroup *>(written);
        if (!here->isOfType(SoGroup::getClassTypeId())) {
            ADD_FAILURE() << "the written path goes on below a " << here->getTypeId().getName().getString();
            return path;
        }
        SoGroup *g = static_cast<SoGroup *>(here);
        int last = w->getNumChildren() - 1;
        std::vector<int> matches;
        for (int i = 0; i < g->getNumChildren(); ++i) {
            if (g->getChild(i)->getTypeId() != w->getChild(last)->getTypeId()) continue;
            std::vector<SoType> before, writtenBefore;
            for (int j = 0; j < i; ++j)
                if (!g->getChild(j)->isOfType(SoSeparator::getClassTypeId())) before.push_back(g->getChild(j)->getTypeId());
            for (int j = 0; j < last; ++j) writtenBefore.push_back(w->getChild(j)->getTypeId());
            if (before == writtenBefore) matches.push_back(i);
        }
        if (matches.size() != 1) {
            ADD_FAILURE() << "the written path fits " << matches.size() << " children of a "
                          << g->getTypeId().getName().getString() << " of the scene";
            return path;
        }
        path.indices.push_back(matches[0]);
        here = g->getChild(matches[0]);
        path.nodes.push_back(here);
        written = w->getChild(last);
    }
    if (here->getTypeId() != written->getTypeId()) ADD_FAILURE() << "the written path ends elsewhere";
    return path;
}

bool isLitGrey(Rgb c) { return c.r > 60 && std::abs(c.r - c.g) < 15 && std::abs(c.g - c.b) < 15; }

} // namespace

TEST(HitPath, EachPressWritesThePathToTheCopyUnderTheCursor)
{
    VirtualDisplay display;
    Program program(display, "hit-path");
    Window window = program.window("Pick Actions & Paths");

    // The first copy shows in the default grey, the second under the red
    // material; both must be on the screen to be pressed.
    Picture picture = window.waitForPicture(
        [](const Picture &p) { return p.fraction(isRed) > 0.02 && p.fraction(isLitGrey) > 0.02; });
    picture.save(testOutputDir() + "/stars.png");
    std::optional<std::pair<int, int>> red = inside(picture, isRed), grey = inside(picture, isLitGrey);
    ASSERT_TRUE(red && grey) << "no clear spot on each copy";
    std::pair<int, int> background = {8, 8};
    ASSERT_TRUE(isBlack(picture.at(background.first, background.second)));

    // The scene the paths are picked in: the viewer's own root, with its
    // camera and headlight, above the program's root.
    SoNode *scene = program.scene();
    std::vector<SoNode *> roots = findNodes(scene, SoSeparator::getClassTypeId());
    SoNode *root = nullptr;
    for (SoNode *s : roots)
        if (static_cast<SoGroup *>(s)->getNumChildren() == 6 &&
            static_cast<SoGroup *>(s)->getChild(0)->isOfType(SoEventCallback::getClassTypeId()))
            root = s;
    ASSERT_TRUE(root) << "no root with the callback node first and six children";

    // Each press writes one path at once; a release writes nothing, and
    // neither does a press on the background. What a step that should
    // write nothing did shows by the next path's being the expected one.
    struct Step {
        const char *what;
        std::pair<int, int> at;
        int starIndex;  // the instance of the star under the root the path goes through; 0: none
    } steps[] = {
        {"a press over the red copy", *red, 5},
        {"a press over the grey copy", *grey, 2},
        {"a press on the background", background, 0},
        {"a press over the red copy again", *red, 5},
    };
    std::vector<const Step *> expected;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        window.moveTo(step.at.first, step.at.second);
        window.press();
        if (step.starIndex) {
            expected.push_back(&step);
            EXPECT_TRUE(waitUntil([&] { return writtenPaths(program.out()).size() >= expected.size(); }, Seconds(10)))
                << "no path written";
        }
        window.release();
    }
    // Picking changes nothing on the screen: no highlight, the view as it was.
    expectReference(window, "start");
    window.close();
    EXPECT_EQ(program.wait(), 0);

    std::vector<std::string> paths = writtenPaths(program.out());
    ASSERT_EQ(paths.size(), expected.size()) << program.out();
    for (size_t k = 0; k < paths.size(); ++k) {
        SCOPED_TRACE(expected[k]->what);
        std::string messages;
        SoNode *written = readSceneText(paths[k], &messages);
        ASSERT_TRUE(written) << messages;
        Path path = followWrittenPath(scene, written);
        written->unref();

        // From the viewer's root down through the program's root and the
        // chosen instance of the star to the star's face set.
        auto atRoot = std::find(path.nodes.begin(), path.nodes.end(), root);
        ASSERT_NE(atRoot, path.nodes.end()) << "the path does not pass through the program's root";
        EXPECT_NE(atRoot, path.nodes.begin()) << "the path starts at the program's root, not the viewer's";
        size_t depth = atRoot - path.nodes.begin();
        ASSERT_GT(path.indices.size(), depth);
        EXPECT_EQ(path.indices[depth], expected[k]->starIndex);
        EXPECT_TRUE(path.nodes.back()->isOfType(SoIndexedFaceSet::getClassTypeId()));
    }
    scene->unref();
}
