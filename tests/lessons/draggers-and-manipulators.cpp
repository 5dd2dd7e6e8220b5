// Draggers driving fields through engines (dragger-size, translator-box and
// its styled variant), and manipulators swapped in and out of a scene by
// selection (handle-swap).

#include "harness.h"

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/manips/SoTrackballManip.h>
#include <Inventor/manips/SoTransformBoxManip.h>
#include <Inventor/manips/SoTransformManip.h>
#include <Inventor/nodekits/SoShapeKit.h>
#include <Inventor/nodekits/SoWrapperKit.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSelection.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace examples;

namespace {

using Pixel = std::pair<int, int>;

// Whether a press at the pixel would land on a node of the type (a
// dragger's geometry lies below the dragger in the picked path).
bool pressHits(Program &program, Pixel at, const std::string &type)
{
    Pick pick = program.pickAt(at.first, at.second);
    for (const auto &node : pick.path)
        if (node.type == type) return true;
    return false;
}

// The share of pixels around a point (a square of 2 * r + 1) that pass a test.
double around(const Picture &picture, Pixel at, int r, const ColourTest &test)
{
    return picture.fraction({at.first - r, at.second - r, 2 * r + 1, 2 * r + 1}, test);
}

// Dumps until a value has come to rest (the same in two dumps in a row,
// so the drag's last motion has been taken) and passes `done`.
SceneDump settledScene(Program &program, const std::function<float(const SceneDump &)> &value,
                       const std::function<bool(float)> &done)
{
    std::optional<float> last;
    return program.waitForScene([&](const SceneDump &d) {
        float v = value(d);
        bool still = last && *last == v;
        last = v;
        return still && done(v);
    });
}

SoTranslate1Dragger *dragger(const SceneDump &dump, int n)
{
    std::vector<SoNode *> all = findNodes(dump.user(), SoTranslate1Dragger::getClassTypeId());
    return n < int(all.size()) ? static_cast<SoTranslate1Dragger *>(all[n]) : nullptr;
}

const SbColor white(1, 1, 1), yellow(1, 1, 0);

} // namespace

// ---------------------------------------------------------------- dragger-size

TEST(DraggerSize, TheConeRadiusIsTheDraggersDistanceAlongX_AndThePictureFollows)
{
    VirtualDisplay display;
    Program program(display, "dragger-size");
    Window window = program.window("Dragger Edits Cone Radius");
    Picture before = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    enterPickingMode(program, window);

    // The cone's width in the picture: its pixels above the dragger.
    auto coneWidth = [&](const Picture &picture, const SceneDump &dump) {
        int below = pixelOf(dump, SbVec3f(0, 1.5, 0), window).second;
        std::optional<Rect> cone = picture.crop({0, 0, picture.width(), below}).bounds(notBlack);
        return cone ? cone->width : 0;
    };
    SceneDump start = program.dump();
    ASSERT_TRUE(start.find<SoCone>());
    EXPECT_FLOAT_EQ(start.find<SoCone>()->bottomRadius.getValue(), 1.0f);
    int widthBefore = coneWidth(before, start);

    // Each drag starts where the dragger is and ends over a point; the
    // dragger follows the mouse along its axis only.
    // Some drags end in a reference picture of the window.
    struct Case {
        const char *what;
        SbVec3f to;
        float radius, tolerance;
        const char *reference;
    } cases[] = {
        {"to x = 2", {2, 0, 0}, 2, 0.05f, "dragged-to-x-2"},
        {"back to x = 1", {1, 0, 0}, 1, 0.05f, nullptr},
        {"up and to the left, off the axis: only x counts", {0.5, 1.2, 0}, 0.5, 0.15f, nullptr},
        {"to x = 0: no radius at all", {0, 0, 0}, 0, 0.05f, "dragged-to-x-0"},
        {"further left: a negative radius, passed on as it is", {-0.6, 0, 0}, -0.6f, 0.05f, "dragged-to-x-minus-0.6"},
    };
    float at = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SceneDump dump = program.dump();
        Pixel from = pixelOf(dump, SbVec3f(at, 0, 0), window), to = pixelOf(dump, c.to, window);
        ASSERT_TRUE(pressHits(program, from, "Translate1Dragger")) << "the press misses the dragger";
        window.drag(from.first, from.second, to.first, to.second);

        SceneDump after = settledScene(program, [](const SceneDump &d) {
            SoTranslate1Dragger *moved = d.find<SoTranslate1Dragger>();
            return moved ? moved->translation.getValue()[0] : NAN;
        }, [&](float x) { return std::fabs(x - at) > 0.01f; });
        SoTranslate1Dragger *moved = after.find<SoTranslate1Dragger>();
        SoCone *cone = after.find<SoCone>();
        ASSERT_TRUE(moved && cone);
        SbVec3f t = moved->translation.getValue();
        EXPECT_NEAR(t[0], c.radius, c.tolerance) << "the dragger did not follow the mouse";
        EXPECT_EQ(t[1], 0.0f) << "the dragger left its axis";
        EXPECT_EQ(t[2], 0.0f) << "the dragger left its axis";
        EXPECT_FLOAT_EQ(cone->bottomRadius.getValue(), t[0]) << "the radius is not the dragger's x";
        at = t[0];
        if (c.reference) expectReference(window, c.reference);

        if (c.radius == 2) {
            // Twice the radius, twice as wide on the screen.
            Picture wider = window.waitForPicture([&](const Picture &p) {
                return coneWidth(p, after) > 1.6 * widthBefore;
            }, Seconds(10));
            wider.save(testOutputDir() + "/radius-2.png");
            EXPECT_NEAR(double(coneWidth(wider, after)) / widthBefore, 2.0, 0.3) << "the picture did not follow";
        }
    }
}

// ------------------------------------------------------ translator-box, styled

class TranslatorBox : public ::testing::TestWithParam<std::string> {};

TEST_P(TranslatorBox, EachDraggerMovesTheTextAlongItsOwnWorldAxisOnly)
{
    VirtualDisplay display;
    Program program(display, GetParam());
    Window window = program.window(manifestEntry(GetParam()).title);
    window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    enterPickingMode(program, window);

    // Where each dragger lies, which way it slides and how far it is taken:
    // the y dragger out past the top of the box, which does not hold it.
    // After each drag the window is held against a reference: the text
    // moved along x, then along y too, then along all three axes.
    struct Case {
        const char *what;
        SbVec3f origin, axis;
        float distance;
        const char *reference;
    } cases[] = {
        {"the dragger on the bottom front edge", {0, -4, 8}, {1, 0, 0}, 3, "dragged-x"},
        {"the dragger on the front left edge", {-8, 0, 8}, {0, 1, 0}, 5.5, "dragged-x-y"},
        {"the dragger on the bottom left edge", {-8, -4, 0}, {0, 0, 1}, 3, "dragged-x-y-z"},
    };
    SbVec3f text(0, 0, 0);
    float moved[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.what);
        SceneDump dump = program.dump();
        Pixel from = pixelOf(dump, c.origin, window);
        Pixel to = pixelOf(dump, c.origin + c.axis * c.distance, window);
        ASSERT_TRUE(pressHits(program, from, "Translate1Dragger")) << "the press misses the dragger";
        window.drag(from.first, from.second, to.first, to.second);

        SceneDump after = settledScene(program, [&](const SceneDump &d) {
            SoTranslate1Dragger *it = dragger(d, k);
            return it ? it->translation.getValue()[0] : NAN;
        }, [](float x) { return std::fabs(x) > 0.5f; });
        ASSERT_TRUE(dragger(after, 2));
        // The dragger on the bottom left edge is seen almost end on, so the
        // mouse moves it less precisely than the other two.
        moved[k] = dragger(after, k)->translation.getValue()[0];
        EXPECT_NEAR(moved[k], c.distance, 0.6f) << "the dragger did not follow the mouse";
        for (int other = 0; other < 3; ++other)
            EXPECT_FLOAT_EQ(dragger(after, other)->translation.getValue()[0], moved[other])
                << "dragger " << other << " moved too";

        text += c.axis * moved[k];
        SoShapeKit *kit = findNode<SoShapeKit>(after.user());
        ASSERT_TRUE(kit);
        SoTransform *textXf = static_cast<SoTransform *>(kit->getPart("transform", FALSE));
        ASSERT_TRUE(textXf) << "the text has no transform";
        EXPECT_TRUE(near(textXf->translation.getValue(), text, 1e-4f)) << "the text did not move with the dragger alone";
        expectReference(window, c.reference);
    }
}

TEST_P(TranslatorBox, TheBoxsLinesPickNothing)
{
    VirtualDisplay display;
    Program program(display, GetParam());
    Window window = program.window(manifestEntry(GetParam()).title);
    window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    SceneDump dump = program.dump();

    // Points on the box's edges, away from the draggers and the text; on
    // the bottom front edge, the dragger lying along it.
    for (SbVec3f edge : {SbVec3f(4, 4, 8), SbVec3f(8, 0, 8), SbVec3f(8, -4, 0), SbVec3f(-4, 4, -8)}) {
        Pixel at = pixelOf(dump, edge, window);
        Pick pick = program.pickAt(at.first, at.second);
        EXPECT_FALSE(pick.hit) << "a press on the box at " << edge[0] << " " << edge[1] << " " << edge[2]
                               << " hits " << pick.describe();
    }
    Pixel onEdge = pixelOf(dump, SbVec3f(0.5, -4, 8), window);
    Pick pick = program.pickAt(onEdge.first, onEdge.second);
    EXPECT_NE(pick.tailType(), "Cube") << "the box hides the dragger on its edge";
    EXPECT_TRUE(pressHits(program, onEdge, "Translate1Dragger")) << pick.describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, TranslatorBox, ::testing::Values("translator-box", "translator-box-styled"),
                         [](const auto &info) { return caseName(info.param); });

TEST(TranslatorBox, TextIsCentredOnThreeLines_AndTheStyledOneNamesCubes)
{
    struct Case {
        const char *program, *firstLine;
    } cases[] = {{"translator-box", "Slide Arrows"}, {"translator-box-styled", "Slide Cubes"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        VirtualDisplay display;
        Program program(display, c.program);
        program.window(manifestEntry(c.program).title);
        SceneDump dump = program.dump();
        SoShapeKit *kit = findNode<SoShapeKit>(dump.user());
        ASSERT_TRUE(kit);
        SoText3 *text = dynamic_cast<SoText3 *>(kit->getPart("shape", FALSE));
        ASSERT_TRUE(text);
        ASSERT_EQ(text->string.getNum(), 3);
        EXPECT_EQ(std::string(text->string[0].getString()), c.firstLine);
        EXPECT_EQ(std::string(text->string[1].getString()), "To");
        EXPECT_EQ(std::string(text->string[2].getString()), "Move Me");
        EXPECT_EQ(text->justification.getValue(), int(SoText3::CENTER));
    }
}

TEST(TranslatorBoxStyled, EveryDraggerDrawsTheWhiteBar_AndTheYellowOneOnlyWhileDragged)
{
    VirtualDisplay display;
    Program program(display, "translator-box-styled");
    Window window = program.window("Customized Sliders");
    Picture idle = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    SceneDump dump = program.dump();

    // The parts, from the scene: one bar, white when idle, yellow when active.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("dragger " + std::to_string(k));
        SoTranslate1Dragger *d = dragger(dump, k);
        ASSERT_TRUE(d);
        for (auto [part, colour] : {std::pair{"translator", white}, std::pair{"translatorActive", yellow}}) {
            SoSeparator *look = dynamic_cast<SoSeparator *>(d->getPart(part, FALSE));
            ASSERT_TRUE(look) << part << " is not a separator of the program's own";
            SoMaterial *m = findNode<SoMaterial>(look);
            SoCube *bar = findNode<SoCube>(look);
            ASSERT_TRUE(m && bar) << part;
            EXPECT_TRUE(m->diffuseColor[0] == colour) << part;
            EXPECT_EQ(bar->width.getValue(), 3.0f);
            EXPECT_FLOAT_EQ(bar->height.getValue(), 0.4f);
            EXPECT_FLOAT_EQ(bar->depth.getValue(), 0.4f);
        }
    }

    // On the screen: three white bars; while the front left one is held,
    // it alone is yellow, and white again once it is let go. The bar on the
    // bottom left edge points at the viewer: its near end shows.
    SbVec3f centres[3] = {{0, -4, 8}, {-8, 0, 8}, {-8, -4, 1.45f}};
    Pixel bars[3];
    for (int k = 0; k < 3; ++k) {
        bars[k] = pixelOf(dump, centres[k], window);
        EXPECT_GT(around(idle, bars[k], 1, isWhitish), 0.6) << "bar " << k << " is not white";
    }
    enterPickingMode(program, window);
    ASSERT_TRUE(pressHits(program, bars[1], "Translate1Dragger"));
    Pixel held = pixelOf(dump, SbVec3f(-8, 2, 8), window);
    window.moveTo(bars[1].first, bars[1].second);
    window.press();
    for (int i = 1; i <= 10; ++i)
        window.moveTo(bars[1].first + (held.first - bars[1].first) * i / 10,
                      bars[1].second + (held.second - bars[1].second) * i / 10);
    Picture dragged = window.waitForPicture([&](const Picture &p) {
        return around(p, held, 1, shadeOf(yellow)) > 0.6;
    }, Seconds(10));
    dragged.save(testOutputDir() + "/dragged.png");
    expectReference(window, "front-left-bar-held");
    window.release();
    EXPECT_GT(around(dragged, held, 1, shadeOf(yellow)), 0.6) << "the held bar is not yellow";
    EXPECT_GT(around(dragged, bars[0], 1, isWhitish), 0.6) << "another bar turned yellow";
    EXPECT_GT(around(dragged, bars[2], 1, isWhitish), 0.6) << "another bar turned yellow";

    Picture released = window.waitForPicture([&](const Picture &p) { return around(p, held, 1, isWhitish) > 0.6; },
                                             Seconds(10));
    EXPECT_GT(around(released, held, 1, isWhitish), 0.6) << "the bar stayed yellow after the drag";
}

// ----------------------------------------------------------------- handle-swap

namespace {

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
            return underMouse ? around(p, now, 2, isRed) > 0.5 : p.fraction(isRed) > 0.01;
        }, Seconds(10));
        redPicture.save(testOutputDir() + "/held-" + c.tail + ".png");
        expectReference(window(), c.held);
        window().release();
        SwapScene during(held);
        ASSERT_TRUE(during.whole());
        EXPECT_TRUE(material(during, c.tail)->diffuseColor[0] == red) << "not red during the drag";
        if (underMouse) {
            EXPECT_GT(around(redPicture, now, 2, isRed), 0.5) << "no red under the mouse";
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
