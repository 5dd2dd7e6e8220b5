// Scenes built from groups and separators: the water molecule whose atoms
// pass state on through plain groups and which is written to molecule.iv,
// the robot whose one leg is drawn twice, and the named nodes found again
// by name.

#include "harness.h"

#include <Inventor/SbColor.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoSphere.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace examples;

namespace {

// A shape as it is drawn: where its centre lands in world space, how much
// it is scaled, and the material in force at it.
struct Drawn {
    const SoNode *node;
    SbVec3f centre;
    float scale;
    SbColor ambient, diffuse, specular;
    float shininess;
};

// Every shape of `type` in traversal order, once per path that reaches it.
std::vector<Drawn> drawnShapes(SoNode *root, const SoType &type)
{
    std::vector<Drawn> found;
    SoCallbackAction action;
    action.addPreCallback(
        type,
        [](void *data, SoCallbackAction *a, const SoNode *node) {
            Drawn d{node, SbVec3f(0, 0, 0), 0, {}, {}, {}, 0};
            const SbMatrix &m = a->getModelMatrix();
            m.multVecMatrix(SbVec3f(0, 0, 0), d.centre);
            SbVec3f x;
            m.multDirMatrix(SbVec3f(1, 0, 0), x);
            d.scale = x.length();
            SbColor emission;
            float transparency;
            a->getMaterial(d.ambient, d.diffuse, d.specular, emission, d.shininess, transparency);
            static_cast<std::vector<Drawn> *>(data)->push_back(d);
            return SoCallbackAction::CONTINUE;
        },
        &found);
    action.apply(root);
    return found;
}

const SbColor red(1, 0, 0), white(1, 1, 1), grey(0.5, 0.5, 0.5);

} // namespace

TEST(GroupedScenes, WaterAtomsWritesOneCopyOfTheMoleculeBeforeItsWindowShows)
{
    // A folder of its own, so that no other run writes the same file.
    DataTree tree("water");
    const std::string dir = tree.programDir("water-atoms");
    const std::string file = dir + "/molecule.iv";
    // Left by an earlier run of something else: it must be replaced whole.
    writeText(file, "#Inventor V2.1 ascii\n\nSeparator { Cone { } }\n" + std::string(20000, '\n'));

    std::string written[2];
    for (std::string &text : written) {
        VirtualDisplay display;
        Program program(display, "water-atoms", {.directory = dir});
        Window window = program.window("H two O");
        text = readText(file);  // already there when the window shows
        window.close();
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.out(), "") << "the scene went to standard output";
        EXPECT_EQ(program.err().find("molecule.iv"), std::string::npos) << program.err();
    }
    EXPECT_EQ(written[0], written[1]) << "a second run wrote something else";
    EXPECT_EQ(written[0].rfind("#Inventor V2.1 ascii\n", 0), 0u) << written[0];
    EXPECT_EQ(written[0].find("#Inventor", 1), std::string::npos) << "more than one copy";
    EXPECT_EQ(written[0].find("Cone"), std::string::npos) << "the old file was not replaced whole";
    EXPECT_EQ(written[0].find("DEF"), std::string::npos) << "nothing is shared or named";

    std::string messages;
    SoNode *scene = readScene(file, &messages);
    ASSERT_TRUE(scene) << messages;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(outline(scene), "Separator(Group(Group(Material,Sphere),"
                              "Group(Transform,Material,Sphere),Group(Transform,Sphere)))");

    // The atoms as drawn: the second hydrogen's group sets only a
    // translation, yet it is white, scaled to 0.75 and moved within the
    // first hydrogen's frame.
    struct Atom {
        const char *name;
        SbVec3f centre;
        float radius;
        SbColor colour;
    } atoms[] = {
        {"oxygen", {0, 0, 0}, 1.0f, red},
        {"first hydrogen", {0, -1.2f, 0}, 0.75f, white},
        {"second hydrogen", {0.8889f, -0.1592f, 0}, 0.75f, white},
    };
    std::vector<Drawn> spheres = drawnShapes(scene, SoSphere::getClassTypeId());
    ASSERT_EQ(spheres.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(atoms[i].name);
        const Drawn &s = spheres[i];
        EXPECT_TRUE(near(s.centre, atoms[i].centre, 1e-3f));
        EXPECT_NEAR(s.scale * static_cast<const SoSphere *>(s.node)->radius.getValue(), atoms[i].radius, 1e-4);
        EXPECT_EQ(s.diffuse, atoms[i].colour);
        EXPECT_EQ(s.ambient, atoms[i].colour);
        EXPECT_EQ(s.specular, grey);
        EXPECT_FLOAT_EQ(s.shininess, 0.5f);
    }
    scene->unref();
}

TEST(GroupedScenes, WaterAtomsShowsTheSecondHydrogenWhiteAndToTheRight)
{
    DataTree tree("water");
    VirtualDisplay display;
    Program program(display, "water-atoms", {.directory = tree.programDir("water-atoms")});
    Window window = program.window("H two O");
    Picture picture = window.waitForPicture(
        [](const Picture &p) { return p.fraction(isRed) > 0.02 && p.fraction(isWhitish) > 0.02; });
    picture.save(testOutputDir() + "/molecule.png");

    // In the default view (looking down -z, y up) the oxygen is red; the
    // white spheres reach below it (the first hydrogen) and to its right
    // (the second).
    std::optional<Rect> oxygen = picture.bounds(isRed), hydrogens = picture.bounds(isWhitish);
    ASSERT_TRUE(oxygen && hydrogens);
    EXPECT_GT(hydrogens->bottom(), oxygen->bottom() + oxygen->height / 5) << "no hydrogen below the oxygen";
    EXPECT_GT(hydrogens->right(), oxygen->right() + oxygen->width / 5) << "no hydrogen to the right";
    EXPECT_GE(hydrogens->x, oxygen->x) << "a hydrogen on the left";
}

TEST(GroupedScenes, WaterAtomsSaysSoWhenTheFileCannotBeCreated)
{
    // A folder in the file's place stops it, whoever runs the tests.
    DataTree tree("unwritable");
    const std::string dir = tree.programDir("water-atoms");
    std::filesystem::create_directory(dir + "/molecule.iv");

    VirtualDisplay display;
    Program program(display, "water-atoms", {.directory = dir});
    Window window = program.window("H two O");
    window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.02; });

    SoNode *scene = program.scene();
    EXPECT_EQ(findNodes(scene, SoSphere::getClassTypeId()).size(), 3u) << "the molecule is shown all the same";
    scene->unref();

    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_NE(program.err().find("Cannot open file molecule.iv for writing\n"), std::string::npos)
        << program.err();
    EXPECT_EQ(program.out(), "") << "the scene was dumped on standard output";
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/molecule.iv"));
}

TEST(GroupedScenes, MechFigureDrawsItsOneLegTwice)
{
    VirtualDisplay display;
    Program program(display, "mech-figure");
    Window window = program.window("Robot");
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.05; });
    picture.save(testOutputDir() + "/robot.png");

    SoNode *scene = program.scene();

    // Two paths lead to the thigh, through the left and the right leg
    // separators, and both pass through one and the same leg group.
    SoSearchAction search;
    search.setType(SoCube::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(scene);
    std::vector<SoPath *> paths;
    for (int i = 0; i < search.getPaths().getLength(); ++i) paths.push_back(search.getPaths()[i]);
    ASSERT_EQ(paths.size(), 6u) << "three cubes, each reached twice";
    SoNode *leg = paths[0]->getNodeFromTail(1);
    EXPECT_EQ(leg->getTypeId(), SoGroup::getClassTypeId());
    EXPECT_EQ(outline(leg), "Group(Cube,Transform,Cube,Transform,Cube)");
    EXPECT_EQ(paths[3]->getNodeFromTail(1), leg) << "the right leg has a leg of its own";
    SoNode *leftLeg = paths[0]->getNodeFromTail(2), *rightLeg = paths[3]->getNodeFromTail(2);
    EXPECT_NE(leftLeg, rightLeg);
    EXPECT_EQ(childIndex(leftLeg, leg), 1);
    EXPECT_EQ(childIndex(rightLeg, leg), 1);
    std::set<const SoNode *> cubes;
    for (SoPath *p : paths) cubes.insert(p->getTail());
    EXPECT_EQ(cubes.size(), 3u);

    // Where the cubes are drawn: the left leg at x = 1, the right at -1,
    // each with the calf below the thigh and the foot below and forward,
    // bronze like the body they belong to.
    const SbColor bronze(0.78f, 0.57f, 0.11f);
    const SbVec3f expected[] = {{1, -1.25f, 0}, {1, -3.5f, 0}, {1, -5, 0.5f}, {-1, -1.25f, 0}, {-1, -3.5f, 0}, {-1, -5, 0.5f}};
    std::vector<Drawn> drawn = drawnShapes(scene, SoCube::getClassTypeId());
    ASSERT_EQ(drawn.size(), 6u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE("cube " + std::to_string(i));
        EXPECT_TRUE(near(drawn[i].centre, expected[i], 1e-4f));
        EXPECT_TRUE(drawn[i].diffuse.equals(bronze, 1e-6f));
    }
    std::vector<Drawn> head = drawnShapes(scene, SoSphere::getClassTypeId());
    ASSERT_EQ(head.size(), 1u);
    EXPECT_TRUE(near(head[0].centre, SbVec3f(0, 7.5f, 0), 1e-4f));
    EXPECT_FLOAT_EQ(head[0].scale, 1.5f);
    EXPECT_TRUE(head[0].diffuse.equals(SbColor(0.6f, 0.6f, 0.6f), 1e-6f)) << "the head is not silver";
    scene->unref();

    // On the screen: across the calves, below the body, two legs with the
    // background between them. The figure spans y = -5.4 (the feet) to
    // y = 9 (the top of the head); the calves lie around y = -3.5.
    std::optional<Rect> figure = picture.bounds(notBlack);
    ASSERT_TRUE(figure);
    for (double at : {0.80, 0.85, 0.88}) {
        int row = figure->y + int(at * figure->height);
        EXPECT_EQ(runsInRow(picture, row, notBlack), 2) << "row " << row << " of the picture";
    }
}

TEST(GroupedScenes, LabelledNodesPrintsNothing)
{
    Program program("labelled-nodes");
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.out(), "");
    EXPECT_EQ(program.err(), "");
}

// What the program leaves in memory, looked up by name as it ends: the
// root holds only the sphere, and the cube, released by its removal, has
// lost its name with it.
TEST(GroupedScenes, LabelledNodesFindsTheCubeByNameAndTakesItOut)
{
    const std::string report = testOutputDir() + "/names.txt";
    Program program("labelled-nodes", {.environment = {{"LD_PRELOAD", EXAMPLES_NAME_LOOKUP},
                                                       {"EXAMPLES_LOOK_UP", "Root,MyCube,MySphere"},
                                                       {"EXAMPLES_LOOK_UP_REPORT", report}}});
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(readText(report), "Root Separator: Sphere\n"
                                "MyCube -\n"
                                "MySphere Sphere\n");
}
