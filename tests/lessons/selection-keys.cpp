// Events and selection: key-scaling's hint lines, its selection by left
// clicks (Shift to add and take out), the box around each selected shape,
// and the arrow keys that scale every selected shape about its centre.
//
// The boxes are looked for in the pictures. Coin 4.0.0 left out the box of
// the shape selected first, because the selection is the render area's
// scene root; examples/platform/selection-highlight.cpp mends that, and
// without it the tests of the boxes fail.

#include "harness.h"

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace examples;

namespace {

const std::string hints = "Left mouse button        - selects object\n"
                          "<shift>Left mouse button - selects multiple objects\n"
                          "Up and Down arrows       - scale selected objects\n";

// The four shapes by their type names, as picks and selections name them.
const char *const shapes[] = {"Cube", "Sphere", "Cone", "Cylinder"};

// Each shape's transform in a dump: the first child of the separator that
// holds the shape.
std::map<std::string, SoTransform *> transforms(const SceneDump &dump)
{
    std::map<std::string, SoTransform *> found;
    for (SoNode *node : findNodes(dump.whole(), SoSeparator::getClassTypeId())) {
        SoSeparator *part = static_cast<SoSeparator *>(node);
        if (part->getNumChildren() != 3 || !part->getChild(0)->isOfType(SoTransform::getClassTypeId())) continue;
        found[part->getChild(2)->getTypeId().getName().getString()] = static_cast<SoTransform *>(part->getChild(0));
    }
    return found;
}

// The scale of each shape's transform (all three components alike), and
// its translation's x, which the scaling must leave alone.
std::map<std::string, SbVec3f> scales(Program &program)
{
    std::map<std::string, SbVec3f> out;
    SceneDump dump = program.dump();  // holds the transforms while they are read
    for (auto &[shape, xf] : transforms(dump)) out[shape] = xf->scaleFactor.getValue();
    return out;
}

std::vector<std::string> selected(Program &program)
{
    std::vector<std::vector<SelectedPath>> lists = program.selections();
    EXPECT_EQ(lists.size(), 1u) << "not one selection node";
    std::vector<std::string> tails;
    if (!lists.empty())
        for (const auto &p : lists[0]) tails.push_back(p.tailType());
    std::sort(tails.begin(), tails.end());
    return tails;
}

// key-scaling running, its four shapes drawn, the keyboard on its window.
struct KeyScaling {
    VirtualDisplay display;
    Program program;
    Window window;
    std::map<std::string, std::pair<int, int>> at;  // each shape's centre on the screen
    KeyScaling() : program(display, "key-scaling"), window(program.window("Adding Event Callbacks"))
    {
        window.waitForPicture([](const Picture &p) { return p.fraction(isBlueish) > 0.02; });
        window.focus();
        SceneDump dump = program.dump();
        for (auto &[shape, xf] : transforms(dump)) {
            auto point = screenPoint(dump.whole(), xf->translation.getValue(), window.glArea());
            EXPECT_TRUE(point) << shape << " is not in view";
            if (point) at[shape] = *point;
        }
    }
    // A click on the shape; with Shift held, a Shift-click. Waits for the
    // pick to reach the selection: the press must have hit the shape.
    void click(const std::string &shape, bool shift = false)
    {
        auto [x, y] = at[shape];
        ASSERT_EQ(program.pickAt(x, y).tailType(), shape) << "the press would miss the " << shape;
        if (shift) window.keyDown("Shift_L");
        window.click(x, y);
        if (shift) window.keyUp("Shift_L");
    }
    void clickBackground() { window.click(window.glArea().width / 2, window.glArea().height / 2); }
    // Waits until the selection holds exactly these shapes.
    bool selectionIs(std::vector<std::string> expected)
    {
        std::sort(expected.begin(), expected.end());
        return waitUntil([&] { return selected(program) == expected; }, Seconds(10));
    }
    // The quarter of the picture a shape stands in; its box stays inside it.
    Rect quarter(const std::string &shape) const
    {
        Rect area = window.glArea();
        auto [x, y] = at.at(shape);
        int w = area.width / 2, h = area.height / 2;
        return {x < w ? 0 : w, y < h ? 0 : h, w, h};
    }
    // The highlight box of a shape in a picture: where the full red lines
    // lie in its quarter; none if there are too few for a box's edges.
    std::optional<Rect> box(const Picture &picture, const std::string &shape) const
    {
        Rect q = quarter(shape);
        Picture part = picture.crop(q);
        if (part.fraction(isFullRed) * q.width * q.height < 200) return std::nullopt;
        std::optional<Rect> found = part.bounds(isFullRed);
        if (found) found->x += q.x, found->y += q.y;
        return found;
    }
    std::vector<std::string> boxed(const Picture &picture) const
    {
        std::vector<std::string> out;
        for (const char *shape : shapes)
            if (box(picture, shape)) out.push_back(shape);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Waits until exactly these shapes are drawn in their boxes; the
    // picture, kept in the test's folder as NAME.png.
    ::testing::AssertionResult boxesAre(std::vector<std::string> expected, const std::string &name)
    {
        std::sort(expected.begin(), expected.end());
        Picture last = window.waitForPicture([&](const Picture &p) { return boxed(p) == expected; }, Seconds(10));
        last.save(testOutputDir() + "/" + name + ".png");
        std::vector<std::string> got = boxed(last);
        if (got == expected) return ::testing::AssertionSuccess();
        auto list = [](const std::vector<std::string> &v) {
            std::string s;
            for (const auto &x : v) s += (s.empty() ? "" : ", ") + x;
            return "{" + s + "}";
        };
        return ::testing::AssertionFailure() << "boxed " << list(got) << ", not " << list(expected) << " (" << name
                                             << ".png)";
    }
};

::testing::AssertionResult scaledBy(const SbVec3f &scale, float factor)
{
    if (scale.equals(SbVec3f(factor, factor, factor), 1e-5f)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "scale (" << scale[0] << ", " << scale[1] << ", " << scale[2]
                                         << "), not " << factor;
}

} // namespace

// The hints come before anything else, and are not lost when the toolkit
// cannot start: they are flushed before the program ends with status 1.
struct HintCase {
    const char *name;
    bool display;
};
void PrintTo(const HintCase &c, std::ostream *out) { *out << c.name; }
class KeyScalingHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(KeyScalingHints, ComeFirst)
{
    if (GetParam().display) {
        VirtualDisplay display;
        Program program(display, "key-scaling");
        program.window("Adding Event Callbacks");
        EXPECT_EQ(program.out(), hints);
    } else {
        Program program("key-scaling", {.unset = {"DISPLAY"}});
        EXPECT_EQ(program.wait(), 1);
        EXPECT_EQ(program.out(), hints);
    }
}
INSTANTIATE_TEST_SUITE_P(KeyScaling, KeyScalingHints,
                         ::testing::Values(HintCase{"WithAWindow", true}, HintCase{"WhenTheToolkitCannotStart", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each change of the selection is checked twice: in the selection list, and
// in the picture, where every selected shape, the first one selected too, is
// drawn inside the box-highlight render action's red box and no other is;
// with one and two shapes selected, and cleared again, the whole picture is
// held against its reference too.
TEST(KeyScaling, ClicksSelectShiftClicksAddAndTakeOutAndTheBackgroundClears)
{
    KeyScaling k;
    ASSERT_EQ(k.at.size(), 4u);
    EXPECT_EQ(k.program.info()["renderaction"], "SoBoxHighlightRenderAction");
    EXPECT_TRUE(k.boxesAre({}, "none-selected"));

    k.click("Sphere");
    EXPECT_TRUE(k.selectionIs({"Sphere"}));
    EXPECT_TRUE(k.boxesAre({"Sphere"}, "sphere")) << "one click did not box the shape";
    expectReference(k.window, "one-selected");

    k.click("Cone", true);
    EXPECT_TRUE(k.selectionIs({"Sphere", "Cone"})) << "Shift-click did not add the cone";
    EXPECT_TRUE(k.boxesAre({"Sphere", "Cone"}, "sphere-and-cone"));
    expectReference(k.window, "two-selected");
    k.click("Cylinder", true);
    EXPECT_TRUE(k.selectionIs({"Sphere", "Cone", "Cylinder"}));
    EXPECT_TRUE(k.boxesAre({"Sphere", "Cone", "Cylinder"}, "three"));
    k.click("Cone", true);
    EXPECT_TRUE(k.selectionIs({"Sphere", "Cylinder"})) << "a second Shift-click did not take the cone out";
    EXPECT_TRUE(k.boxesAre({"Sphere", "Cylinder"}, "cone-taken-out"));
    k.click("Cube");
    EXPECT_TRUE(k.selectionIs({"Cube"})) << "a plain click did not select the cube alone";
    EXPECT_TRUE(k.boxesAre({"Cube"}, "cube"));

    k.clickBackground();
    EXPECT_TRUE(k.selectionIs({})) << "a click on the background did not clear the selection";
    EXPECT_TRUE(k.boxesAre({}, "cleared")) << "a box was left after the selection was cleared";
    expectReference(k.window, "start");

    k.window.close();
    EXPECT_EQ(k.program.wait(), 0);
}

TEST(KeyScaling, ArrowsScaleEverySelectedShapeAboutItsOwnCentre)
{
    KeyScaling k;
    k.click("Sphere");
    k.click("Cone", true);
    ASSERT_TRUE(k.selectionIs({"Sphere", "Cone"}));
    ASSERT_TRUE(k.boxesAre({"Sphere", "Cone"}, "before-up"));
    SceneDump start = k.program.dump();
    auto startXf = transforms(start);
    Picture before = k.window.waitForStillPicture();
    std::optional<Rect> sphereBox = k.box(before, "Sphere");
    ASSERT_TRUE(sphereBox);

    k.window.key("Up");
    ASSERT_TRUE(waitUntil([&] { return scales(k.program)["Sphere"][0] > 1.05f; }, Seconds(10))) << "Up scaled nothing";
    SceneDump up = k.program.dump();
    for (auto &[shape, xf] : transforms(up)) {
        SCOPED_TRACE(shape);
        bool chosen = shape == "Sphere" || shape == "Cone";
        EXPECT_TRUE(scaledBy(xf->scaleFactor.getValue(), chosen ? 1.1f : 1.0f));
        // About its own centre: the shape's middle stays where it was.
        SbVec3f before = worldBounds(start.whole(), startXf[shape]).getCenter();
        EXPECT_TRUE(near(worldBounds(up.whole(), xf).getCenter(), before, 1e-4f));
    }

    // The box follows the scaled shape: about a tenth wider and taller, about
    // the same middle, and still around the whole sphere.
    Picture after = k.window.waitForPicture([&](const Picture &p) {
        std::optional<Rect> grown = k.box(p, "Sphere");
        return grown && grown->width > sphereBox->width * 1.05;
    });
    after.save(testOutputDir() + "/after-up.png");
    std::optional<Rect> grown = k.box(after, "Sphere");
    ASSERT_TRUE(grown) << "the sphere lost its box (after-up.png)";
    EXPECT_NEAR(double(grown->width) / sphereBox->width, 1.1, 0.04) << "after-up.png";
    EXPECT_NEAR(double(grown->height) / sphereBox->height, 1.1, 0.04) << "after-up.png";
    EXPECT_NEAR(grown->centreX(), sphereBox->centreX(), 3);
    EXPECT_NEAR(grown->centreY(), sphereBox->centreY(), 3);
    std::optional<Rect> sphere = after.crop(k.quarter("Sphere")).bounds(isBlueish);
    ASSERT_TRUE(sphere);
    Rect q = k.quarter("Sphere");
    EXPECT_TRUE(grown->x < q.x + sphere->x && grown->right() > q.x + sphere->right() && grown->y < q.y + sphere->y &&
                grown->bottom() > q.y + sphere->bottom())
        << "the box does not surround the scaled sphere (after-up.png)";
    EXPECT_EQ(k.boxed(after), (std::vector<std::string>{"Cone", "Sphere"}));
    expectReference(k.window, "two-scaled-up");

    // Releases and other keys change nothing; the Down press after them is
    // the sentinel that shows they had all been taken by then.
    for (const char *other : {"Left", "Right", "a", "space", "Return"}) k.window.key(other);
    k.window.keyDown("Down");
    ASSERT_TRUE(waitUntil([&] { return scales(k.program)["Sphere"][0] < 1.05f; }, Seconds(10))) << "Down did nothing";
    k.window.keyUp("Down");
    k.window.key("Up");
    ASSERT_TRUE(waitUntil([&] { return scales(k.program)["Sphere"][0] > 1.05f; }, Seconds(10)));
    for (auto &[shape, scale] : scales(k.program)) {
        SCOPED_TRACE(shape);
        bool chosen = shape == "Sphere" || shape == "Cone";
        EXPECT_TRUE(scaledBy(scale, chosen ? 1.1f : 1.0f)) << "a key other than the arrows' presses acted";
    }

    // Down undoes Up, up to rounding.
    k.window.key("Down");
    ASSERT_TRUE(waitUntil([&] { return scales(k.program)["Sphere"][0] < 1.05f; }, Seconds(10)));
    for (auto &[shape, scale] : scales(k.program)) EXPECT_TRUE(scaledBy(scale, 1.0f)) << shape;

    k.window.close();
    EXPECT_EQ(k.program.wait(), 0);
}

TEST(KeyScaling, WithNothingSelectedAnArrowChangesNothing)
{
    KeyScaling k;
    ASSERT_TRUE(k.selectionIs({}));
    for (int i = 0; i < 3; ++i) k.window.key("Up");
    k.window.key("Down");
    // The sentinel: the cube selected, and one Up.
    k.click("Cube");
    ASSERT_TRUE(k.selectionIs({"Cube"}));
    k.window.key("Up");
    ASSERT_TRUE(waitUntil([&] { return scales(k.program)["Cube"][0] > 1.05f; }, Seconds(10)));
    for (auto &[shape, scale] : scales(k.program)) {
        SCOPED_TRACE(shape);
        EXPECT_TRUE(scaledBy(scale, shape == "Cube" ? 1.1f : 1.0f)) << "an arrow with nothing selected scaled something";
    }
}
