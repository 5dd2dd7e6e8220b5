// Manipulators swapped in and out of a scene by selection (handle-swap): a
// selected object's transform gives way to a manipulator, which a drag
// moves, and a deselected one gets a plain transform back where it was left.

#include "harness.h"

#include <Inventor/manips/SoTrackballManip.h>
#include <Inventor/manips/SoTransformBoxManip.h>
#include <Inventor/manips/SoTransformManip.h>
#include <Inventor/nodekits/SoWrapperKit.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSelection.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace examples;

namespace {

using Pixel = std::pair<int, int>;

// The parts of the handle-swap scene, from a dump (kept, as it owns them).
struct SwapScene {
    SceneDump dump;
    SoSeparator *root = nullptr, *cubeRoot = nullptr, *sphereRoot = nullptr;
    SoWrapperKit *kit = nullptr;
    explicit SwapScene(const SceneDump &d) : dump(d)
    {
        SoSelection *selection = dynamic_cast<SoSelection *>(dump.user());
        if (!selection || selection->getNumChildren() != 1) return;
        root = dynamic_cast<SoSeparator *>(selection->getChild(0));
        if (!root || root->getNumChildren() != 3) return;
        kit = dynamic_cast<SoWrapperKit *>(root->getChild(0));
        cubeRoot = dynamic_cast<SoSeparator *>(root->getChild(1));
        sphereRoot = dynamic_cast<SoSeparator *>(root->getChild(2));
    }
    bool whole() const { return kit && cubeRoot && sphereRoot; }
    SoNode *kitTransform() const { return kit->getPart("transform", FALSE); }
    SoMaterial *kitMaterial() const { return static_cast<SoMaterial *>(kit->getPart("material", FALSE)); }
};

// A pixel that shows nothing of the scene: a click there deselects all.
Pixel emptyPixel(Program &program, const Window &window)
{
    Rect gl = window.glArea();
    for (Pixel p : {Pixel{10, 10}, Pixel{gl.width - 10, 10}, Pixel{10, gl.height - 10}})
        if (!program.pickAt(p.first, p.second).hit) return p;
    ADD_FAILURE() << "no empty corner";
    return {10, 10};
}

std::vector<std::string> selectedTails(Program &program)
{
    std::vector<std::string> tails;
    auto all = program.selections();
    if (all.size() == 1)
        for (const auto &path : all[0]) tails.push_back(path.tailType());
    return tails;
}

// A transform's values, to compare a manipulator's with the transform that
// replaces it.
struct Values {
    SbVec3f translation, scale;
    SbRotation rotation;
};
template <class T> Values valuesOf(T *t)
{
    return {t->translation.getValue(), t->scaleFactor.getValue(), t->rotation.getValue()};
}
bool same(const Values &a, const Values &b)
{
    return a.translation.equals(b.translation, 1e-4f) && a.scale.equals(b.scale, 1e-4f) &&
           a.rotation.equals(b.rotation, 1e-4f);
}

class HandleSwap : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.emplace(program.window("Attaching Manipulators"));
        start = window().waitForPicture([](const Picture &p) { return p.fraction(isNeutral) > 0.05; });
        enterPickingMode(program, window());
        empty = emptyPixel(program, window());
    }
    const Window &window() const { return *window_; }
    Pixel at(const SbVec3f &world) { return pixelOf(program.dump(), world, window()); }
    // Clicks and waits until the selection holds these tails.
    void clickFor(Pixel p, const std::vector<std::string> &tails, bool shift = false)
    {
        if (shift) window().keyDown("Shift_L");
        window().click(p.first, p.second);
        if (shift) window().keyUp("Shift_L");
        EXPECT_TRUE(waitUntil([&] { return selectedTails(program) == tails; }, Seconds(10)))
            << "the click at " << p.first << " " << p.second << " (on "
            << program.pickAt(p.first, p.second).describe() << ") did not select what it should";
    }

    VirtualDisplay display;
    Program program{display, "handle-swap"};
    std::optional<Window> window_;
    Picture start;
    Pixel empty;
};

// The cube's and the sphere's middles, and the middle of the lamp's shade
// (at 1.1368 2.0404 0 in luxo.iv), where the kit's translation puts it.
const SbVec3f cubeCentre(-4, 0, 0), sphereCentre(0, 0, 0), shadeCentre(3 + 1.1368f, -1 + 2.0404f, 0);

} // namespace

TEST_F(HandleSwap, SelectingTheCubePutsTheTrackballInPlaceOfItsTransform_WithNoNewNode)
{
    clickFor(at(cubeCentre), {"Cube"});
    SwapScene s(program.dump());
    ASSERT_TRUE(s.whole()) << outline(program.dump().user());
    EXPECT_EQ(outline(s.cubeRoot), "Separator(TrackballManip,Material,Cube)");
    SoTrackballManip *ball = static_cast<SoTrackballManip *>(s.cubeRoot->getChild(0));
    EXPECT_TRUE(near(ball->translation.getValue(), SbVec3f(-4, 0, 0), 1e-5f)) << "it did not take the transform's values";
    EXPECT_EQ(outline(s.sphereRoot), "Separator(Material,Sphere)") << "the sphere changed too";
    expectReference(window(), "cube-selected");

    clickFor(empty, {});
    SwapScene after(program.dump());
    ASSERT_TRUE(after.whole());
    EXPECT_EQ(outline(after.cubeRoot), "Separator(Transform,Material,Cube)");
}

TEST_F(HandleSwap, TheSpheresFirstSelectionAddsOneTransformBeforeIt_ALaterOneNone)
{
    clickFor(at(sphereCentre), {"Sphere"});
    SwapScene first(program.dump());
    ASSERT_TRUE(first.whole());
    EXPECT_EQ(outline(first.sphereRoot), "Separator(Material,HandleBoxManip,Sphere)");
    expectReference(window(), "sphere-selected");

    clickFor(empty, {});
    SwapScene between(program.dump());
    ASSERT_TRUE(between.whole());
    EXPECT_EQ(outline(between.sphereRoot), "Separator(Material,Transform,Sphere)");

    clickFor(at(sphereCentre), {"Sphere"});
    SwapScene again(program.dump());
    ASSERT_TRUE(again.whole());
    EXPECT_EQ(outline(again.sphereRoot), "Separator(Material,HandleBoxManip,Sphere)");
    EXPECT_EQ(outline(again.cubeRoot), "Separator(Transform,Material,Cube)");
}

TEST_F(HandleSwap, TheModelGetsTheTransformBoxAsItsKitsTransformPart)
{
    SwapScene before(program.dump());
    ASSERT_TRUE(before.whole());
    ASSERT_TRUE(before.kitTransform());
    EXPECT_TRUE(near(static_cast<SoTransform *>(before.kitTransform())->translation.getValue(), SbVec3f(3, -1, 0), 1e-5f));

    clickFor(at(shadeCentre), {"WrapperKit"});
    SwapScene s(program.dump());
    ASSERT_TRUE(s.whole());
    SoNode *part = s.kitTransform();
    ASSERT_TRUE(part);
    ASSERT_TRUE(part->isOfType(SoTransformBoxManip::getClassTypeId())) << part->getTypeId().getName().getString();
    EXPECT_TRUE(near(static_cast<SoTransformBoxManip *>(part)->translation.getValue(), SbVec3f(3, -1, 0), 1e-5f));
    EXPECT_EQ(outline(s.cubeRoot), "Separator(Transform,Material,Cube)");
    expectReference(window(), "model-selected");
}

TEST_F(HandleSwap, AfterSelectDragAndDeselectEachObjectStaysWhereItWasDragged_RedOnlyWhileDragged)
{
    // Each object: a point on it, to select it and then take hold of its
    // manipulator there, and which way to drag. The points are off the
    // middle, where the trackball's bands cross and where the handle box's
    // front handle (which stretches the box towards the viewer) lies.
    // The objects one after the other, each held against a reference while
    // it is held red and once it is deselected, where the ones before it
    // stay as they were dragged.
    struct Case {
        const char *what, *tail, *manip;
        SbVec3f grip;
        int dx, dy;
        const char *held, *left;  // the references
    } cases[] = {
        {"the cube, turned by the trackball", "Cube", "TrackballManip", {-3.55f, 0.45f, 0}, 40, 0, "cube-held",
         "cube-turned"},
        {"the sphere, moved by the handle box", "Sphere", "HandleBoxManip", {0.45f, 0.45f, 0}, 30, 30,
         "cube-turned-sphere-held", "cube-turned-sphere-moved"},
        // The box is the kit's part: a press on it ends in the kit, for a pick.
        {"the model, moved by the transform box", "WrapperKit", "WrapperKit", shadeCentre, -10, 40,
         "cube-turned-sphere-moved-model-held", "all-three-dragged"},
    };
    auto governing = [&](const SwapScene &s, const std::string &tail) -> SoNode * {
        if (tail == "Cube") return s.cubeRoot->getChild(0);
        if (tail == "Sphere") return s.sphereRoot->getNumChildren() == 3 ? s.sphereRoot->getChild(1) : nullptr;
        return s.kitTransform();
    };
    auto material = [&](const SwapScene &s, const std::string &tail) -> SoMaterial * {
        if (tail == "Cube") return static_cast<SoMaterial *>(s.cubeRoot->getChild(1));
        if (tail == "Sphere") return static_cast<SoMaterial *>(s.sphereRoot->getChild(0));
        return s.kitMaterial();
    };
    const SbColor grey(0.8f, 0.8f, 0.8f), red(1, 0.2f, 0.2f);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Pixel grip = at(c.grip);
        clickFor(grip, {c.tail});
        SwapScene selected(program.dump());
        ASSERT_TRUE(selected.whole());
        ASSERT_TRUE(governing(selected, c.tail) &&
                    governing(selected, c.tail)->isOfType(SoTransformManip::getClassTypeId()))
            << "no manipulator: " << outline(selected.root);
        Values from = valuesOf(static_cast<SoTransformManip *>(governing(selected, c.tail)));

        // Held in the middle of the drag, the object is red.
        ASSERT_TRUE(pressHits(program, grip, c.manip)) << "the press misses the manipulator: "
                                                          << program.pickAt(grip.first, grip.second).describe();
        window().moveTo(grip.first, grip.second);
        window().press();
        for (int i = 1; i <= 10; ++i) window().moveTo(grip.first + c.dx * i / 10, grip.second + c.dy * i / 10);
        SceneDump held = program.waitForScene([&](const SceneDump &d) {
            SwapScene s(d);
            return s.whole() && material(s, c.tail)->diffuseColor[0] == red;
        }, Seconds(10));
        Pixel now = {grip.first + c.dx, grip.second + c.dy};
        bool underMouse = std::string(c.tail) != "Cube";  // the others move with the mouse
        Picture redPicture = window().waitForPicture([&](const Picture &p) {
            return underMouse ? fractionAround(p, now, 2, isRed) > 0.5 : p.fraction(isRed) > 0.01;
        }, Seconds(10));
        redPicture.save(testOutputDir() + "/held-" + c.tail + ".png");
        expectReference(window(), c.held);
        window().release();
        SwapScene during(held);
        ASSERT_TRUE(during.whole());
        EXPECT_TRUE(material(during, c.tail)->diffuseColor[0] == red) << "not red during the drag";
        if (underMouse) {
            EXPECT_GT(fractionAround(redPicture, now, 2, isRed), 0.5) << "no red under the mouse";
        }

        // Let go: grey again, and moved or turned.
        SceneDump released = program.waitForScene([&](const SceneDump &d) {
            SwapScene s(d);
            return s.whole() && material(s, c.tail)->diffuseColor[0] == grey;
        }, Seconds(10));
        SwapScene afterDrag(released);
        Values reached = valuesOf(static_cast<SoTransformManip *>(governing(afterDrag, c.tail)));
        EXPECT_FALSE(same(reached, from)) << "the drag changed nothing";

        // Deselected: a plain transform, holding what the drag reached.
        clickFor(empty, {});
        SwapScene plain(program.dump());
        ASSERT_TRUE(plain.whole());
        SoNode *node = governing(plain, c.tail);
        ASSERT_TRUE(node && node->getTypeId() == SoTransform::getClassTypeId()) << outline(plain.root);
        EXPECT_TRUE(same(valuesOf(static_cast<SoTransform *>(node)), reached)) << "the object went back";
        EXPECT_TRUE(material(plain, c.tail)->diffuseColor[0] == grey);
        expectReference(window(), c.left);
    }
}

TEST_F(HandleSwap, WithTwoSelectedBothManipulatorsShow_AClickOnNothingTakesBothAway)
{
    clickFor(at(cubeCentre), {"Cube"});
    Picture cubeOnly = window().waitForPicture([&](const Picture &p) { return p.differences(start) > 200; });
    clickFor(at(sphereCentre), {"Cube", "Sphere"}, true);

    SwapScene both(program.dump());
    ASSERT_TRUE(both.whole());
    EXPECT_EQ(outline(both.cubeRoot), "Separator(TrackballManip,Material,Cube)");
    EXPECT_EQ(outline(both.sphereRoot), "Separator(Material,HandleBoxManip,Sphere)");

    // On the screen: the handle box has come round the sphere, and the
    // trackball is still round the cube.
    Pixel sphere = at(sphereCentre), cube = at(cubeCentre);
    int half = (sphere.first - cube.first) / 2;
    Rect sphereArea{sphere.first - half, 0, 2 * half, start.height()}, cubeArea{cube.first - half, 0, 2 * half, start.height()};
    Picture twoShown = window().waitForPicture([&](const Picture &p) {
        return p.crop(sphereArea).differences(cubeOnly.crop(sphereArea)) > 100;
    });
    twoShown.save(testOutputDir() + "/both.png");
    expectReference(window(), "cube-and-sphere-selected");
    EXPECT_GT(twoShown.crop(sphereArea).differences(start.crop(sphereArea)), 100) << "no handle box shows";
    EXPECT_GT(twoShown.crop(cubeArea).differences(start.crop(cubeArea)), 100) << "no trackball shows";

    // A click on empty space deselects both: plain transforms again. (A
    // Shift-click cannot take one of them out alone: the manipulators
    // surround their objects and take every press on them.)
    clickFor(empty, {});
    SwapScene none(program.dump());
    ASSERT_TRUE(none.whole());
    EXPECT_EQ(outline(none.cubeRoot), "Separator(Transform,Material,Cube)");
    EXPECT_EQ(outline(none.sphereRoot), "Separator(Material,Transform,Sphere)");
}
