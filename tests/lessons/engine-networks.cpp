// Engines wired into networks: gates that pass or hold an elapsed time, a
// Boolean engine that keeps two gates opposite (pond-duck, duck-pair), and
// a calculator that turns a counter's angle into a point of a rose curve
// (flower-path).

#include "harness.h"

#include <Inventor/SbBox.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace examples;

namespace {

// ------------------------------------------------------------ the ducks

// The angles of the ducks' rotations about the vertical axis (the tilt of
// the whole scene is about x), in the order the ducks stand in the scene.
std::vector<float> duckAngles(const SceneDump &dump)
{
    std::vector<float> angles;
    for (SoNode *node : findNodes(dump.user(), SoRotationXYZ::getClassTypeId())) {
        SoRotationXYZ *rotation = static_cast<SoRotationXYZ *>(node);
        if (rotation->axis.getValue() == SoRotationXYZ::Y) angles.push_back(rotation->angle.getValue());
    }
    return angles;
}

// How each duck moved between two dumps: a duck whose gate is open turns
// with the engine, one radian for each second of the toolkit's clock; one
// whose gate is closed keeps its angle.
enum class Motion { Still, Circling, Other };

const char *nameOf(Motion m) { return m == Motion::Still ? "still" : m == Motion::Circling ? "circling" : "other"; }

std::vector<Motion> motionBetween(const SceneDump &first, const SceneDump &second)
{
    std::vector<float> a = duckAngles(first), b = duckAngles(second);
    double elapsed = second.realTime() - first.realTime();
    std::vector<Motion> motion;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        double turned = b[i] - a[i];
        motion.push_back(std::fabs(turned) < 1e-4            ? Motion::Still
                         : std::fabs(turned - elapsed) < 0.02 ? Motion::Circling
                                                              : Motion::Other);
    }
    return motion;
}

// Dumps until the toolkit's clock has moved on by at least `span`, and
// tells how each duck moved meanwhile.
std::vector<Motion> motionOver(Program &program, double span = 0.4)
{
    SceneDump first = program.dump();
    SceneDump last = program.waitForScene([&](const SceneDump &d) { return d.realTime() - first.realTime() >= span; },
                                          Seconds(20));
    return motionBetween(first, last);
}

std::string describe(const std::vector<Motion> &motion)
{
    std::string text;
    for (Motion m : motion) text += std::string(text.empty() ? "" : ", ") + nameOf(m);
    return "[" + text + "]";
}

// Waits until the ducks move as `expected`; after input has been sent, the
// first measures may still straddle it. Fails the test if they never do.
void expectMotion(Program &program, const std::vector<Motion> &expected, const std::string &when)
{
    std::vector<Motion> seen;
    bool settled = waitUntil([&] { return (seen = motionOver(program)) == expected; }, Seconds(20));
    EXPECT_TRUE(settled) << when << ": the ducks move as " << describe(seen) << ", not as " << describe(expected);
}

// What the angle of a circling duck is ahead of the clock: the engines
// count from their creation, gate open or not.
double offset(Program &program, int duck)
{
    SceneDump dump = program.dump();
    return duckAngles(dump).at(duck) - dump.realTime();
}

// A point in the window for the mouse, over the pond.
void pressAt(const Window &window, int button)
{
    Rect gl = window.glArea();
    window.click(gl.width / 2, gl.height * 3 / 4, button);
}

} // namespace

TEST(PondDuck, PrintsItsHint_AndTheDuckIsStillUntilAPressOfAnyButton)
{
    VirtualDisplay display;
    Program program(display, "pond-duck");
    Window window = program.window("Duck Pond");
    EXPECT_EQ(program.out(), "Click the left mouse button to enable/disable the duck motion\n");

    ASSERT_EQ(duckAngles(program.dump()).size(), 1u) << "not one duck turning about the vertical axis";
    expectMotion(program, {Motion::Still}, "at start");

    // Every button toggles, although the hint speaks of the left one; each
    // press is followed by its release, which must not toggle back.
    int presses = 0;
    for (int button : {1, 3, 2, 1}) {
        SCOPED_TRACE("button " + std::to_string(button));
        pressAt(window, button);
        ++presses;
        expectMotion(program, {presses % 2 ? Motion::Circling : Motion::Still}, "after a press");
    }
}

TEST(PondDuck, KeysChangeNothing_AndAReopenedGateCatchesUpWithTheClock)
{
    VirtualDisplay display;
    Program program(display, "pond-duck");
    Window window = program.window("Duck Pond");

    pressAt(window, 1);
    expectMotion(program, {Motion::Circling}, "after the first press");
    double circlingAhead = offset(program, 0);

    // Keys go to the window; then a press, the sentinel: once the duck
    // stops, the keys before it have been handled, and had any of them
    // toggled the gate the duck would move on.
    window.focus();
    for (const char *key : {"a", "space", "Escape"}) window.key(key);  // an odd number: no two undo each other
    pressAt(window, 1);
    expectMotion(program, {Motion::Still}, "after keys and one press");

    // Reopened, the gate passes the time counted since the start, not the
    // time it was open: the duck jumps ahead to where the clock says.
    pressAt(window, 1);
    expectMotion(program, {Motion::Circling}, "after the gate reopened");
    EXPECT_NEAR(offset(program, 0), circlingAhead, 0.02) << "the engine did not keep counting while the gate was closed";

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

TEST(DuckPair, PrintsItsHints_TheDucklingMovesFirst_AndEachPressSwapsThem)
{
    VirtualDisplay display;
    Program program(display, "duck-pair");
    Window window = program.window("Duck and Duckling");
    EXPECT_EQ(program.out(),
              "Only one duck can move at a time.\n"
              "Click the left mouse button to toggle between the two ducks.\n");

    ASSERT_EQ(duckAngles(program.dump()).size(), 2u) << "not two ducks turning about the vertical axis";
    const std::vector<Motion> ducklingMoves = {Motion::Still, Motion::Circling};
    const std::vector<Motion> duckMoves = {Motion::Circling, Motion::Still};
    expectMotion(program, ducklingMoves, "at start");

    int presses = 0;
    for (int button : {1, 2, 3, 1}) {
        SCOPED_TRACE("button " + std::to_string(button));
        pressAt(window, button);
        ++presses;
        expectMotion(program, presses % 2 ? duckMoves : ducklingMoves, "after a press");
    }

    // Two quick presses leave it as it was.
    pressAt(window, 1);
    pressAt(window, 1);
    expectMotion(program, ducklingMoves, "after a double press");
}

TEST(DuckPair, TheGatesAreNeverOpenOrClosedTogether)
{
    VirtualDisplay display;
    Program program(display, "duck-pair");
    Window window = program.window("Duck and Duckling");

    // Pairs of dumps taken while presses keep coming: in every pair that
    // no press falls into, exactly one duck moves.
    int steady = 0;
    for (int round = 0; round < 6; ++round) {
        pressAt(window, 1 + round % 3);
        std::vector<SceneDump> taken = program.samples(Seconds(0.8), Seconds(0.1));
        for (size_t i = 1; i + 1 < taken.size(); ++i) {
            std::vector<Motion> m = motionBetween(taken[i], taken[i + 1]);
            if (taken[i + 1].realTime() - taken[i].realTime() < 0.05) continue;  // the clock stood still
            ASSERT_EQ(m.size(), 2u);
            if ((m[0] == Motion::Still) != (m[1] == Motion::Still)) ++steady;
            EXPECT_FALSE(m[0] == Motion::Still && m[1] == Motion::Still) << "both ducks still, round " << round;
            EXPECT_FALSE(m[0] == Motion::Circling && m[1] == Motion::Circling) << "both ducks move, round " << round;
        }
    }
    EXPECT_GT(steady, 12) << "too few pairs of dumps to tell";
}

// The ducks on the screen, the clock held: a press opens the gate at a held
// moment, and the duck stands where the clock says, at one radian for each
// second since the start; closed, it stays there while the clock runs on.
// duck-pair's press at 1 s stops the duckling there and sets the duck off.
// Each press is taken at the moment the clock stands at when it is given:
// holdClock moves the clock on only once the program has taken it.
TEST(PondDuck, ThePicturesAfterEachPress_AtHeldMoments)
{
    VirtualDisplay display;
    Program program(display, "pond-duck", {.holdClock = true});
    Window window = program.window("Duck Pond");
    program.holdClock(Seconds(1));
    expectReference(window, "start");  // the gate closed: the duck has not moved
    pressAt(window, 1);
    program.holdClock(Seconds(2));
    expectReference(window, "gate-open-t02.0s");
    pressAt(window, 1);
    program.holdClock(Seconds(4));
    expectReference(window, "gate-open-t02.0s");  // closed at 2 s: still where it was
    pressAt(window, 1);
    program.holdClock(Seconds(5));
    expectReference(window, "gate-reopened-t05.0s");
}

TEST(DuckPair, ThePictureAfterAPress_AtAHeldMoment)
{
    VirtualDisplay display;
    Program program(display, "duck-pair", {.holdClock = true});
    Window window = program.window("Duck and Duckling");
    program.holdClock(Seconds(1));
    pressAt(window, 1);
    program.holdClock(Seconds(3));
    expectReference(window, "press-at-t01.0s-then-t03.0s");
}

namespace {

// The scene with its tilt taken out: the copy is frozen, so turning its
// global rotation back to 0 puts every node in the pond's own frame.
SoNode *untilted(const SceneDump &dump)
{
    SoNode *root = dump.user();
    for (SoNode *node : findNodes(root, SoRotationXYZ::getClassTypeId())) {
        SoRotationXYZ *rotation = static_cast<SoRotationXYZ *>(node);
        if (rotation->axis.getValue() == SoRotationXYZ::X) rotation->angle = 0;
    }
    return root;
}

// Every vertex of the triangles and lines drawn under `node`, in the frame
// of `root` (along the first path to it).
std::vector<SbVec3f> verticesUnder(SoNode *root, SoNode *node)
{
    struct Collected {
        std::vector<SbVec3f> points;
    } collected;
    SoSearchAction search;
    search.setNode(node);
    search.apply(root);
    if (!search.getPath()) return {};
    SoPath *path = search.getPath()->copy();
    path->ref();
    SoCallbackAction action;
    action.addTriangleCallback(
        SoShape::getClassTypeId(),
        [](void *data, SoCallbackAction *a, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
           const SoPrimitiveVertex *v3) {
            Collected *into = static_cast<Collected *>(data);
            for (const SoPrimitiveVertex *v : {v1, v2, v3}) {
                SbVec3f world;
                a->getModelMatrix().multVecMatrix(v->getPoint(), world);
                into->points.push_back(world);
            }
        },
        &collected);
    action.addLineSegmentCallback(
        SoShape::getClassTypeId(),
        [](void *data, SoCallbackAction *a, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2) {
            Collected *into = static_cast<Collected *>(data);
            for (const SoPrimitiveVertex *v : {v1, v2}) {
                SbVec3f world;
                a->getModelMatrix().multVecMatrix(v->getPoint(), world);
                into->points.push_back(world);
            }
        },
        &collected);
    action.apply(path);
    path->unref();
    return collected.points;
}

SbBox3f boxOf(const std::vector<SbVec3f> &points)
{
    SbBox3f box;
    for (const SbVec3f &p : points) box.extendBy(p);
    return box;
}

// The separators that hold the ducks: each holds a rotation about the
// vertical axis first.
std::vector<SoSeparator *> duckSeparators(SoNode *root)
{
    std::vector<SoSeparator *> ducks;
    for (SoNode *node : findNodes(root, SoSeparator::getClassTypeId())) {
        SoSeparator *group = static_cast<SoSeparator *>(node);
        if (group->getNumChildren() > 0 && group->getChild(0)->isOfType(SoRotationXYZ::getClassTypeId()) &&
            static_cast<SoRotationXYZ *>(group->getChild(0))->axis.getValue() == SoRotationXYZ::Y)
            ducks.push_back(group);
    }
    return ducks;
}

} // namespace

TEST(DuckPond, EveryDuckFloatsOnThePond_FacingTheWayItSwims)
{
    struct Case {
        const char *program, *title;
        size_t ducks;
    } cases[] = {{"pond-duck", "Duck Pond", 1}, {"duck-pair", "Duck and Duckling", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        VirtualDisplay display;
        Program program(display, c.program);
        program.window(c.title);
        SceneDump dump = program.dump();
        SoNode *root = untilted(dump);
        SoCylinder *water = findNode<SoCylinder>(root);
        ASSERT_TRUE(water);
        SbBox3f pond = worldBounds(root, water);
        float surface = pond.getMax()[1];
        EXPECT_NEAR(surface, -6.475f, 1e-3f);

        std::vector<SoSeparator *> ducks = duckSeparators(root);
        ASSERT_EQ(ducks.size(), c.ducks);
        for (size_t i = 0; i < ducks.size(); ++i) {
            SCOPED_TRACE("duck " + std::to_string(i));
            // At angle 0 the duck is where its transform puts it; swinging
            // about the vertical axis moves it along +x from there.
            static_cast<SoRotationXYZ *>(ducks[i]->getChild(0))->angle = 0;
            std::vector<SbVec3f> points = verticesUnder(root, ducks[i]);
            ASSERT_FALSE(points.empty());
            SbBox3f box = boxOf(points);
            float keel = box.getMin()[1], top = box.getMax()[1];
            EXPECT_LE(keel, surface + 0.01f) << "the duck hovers over the water";
            EXPECT_GE(keel, surface - 0.15f) << "the duck sinks";
            EXPECT_GT(top - surface, 0.3f) << "the duck is hardly above the water";
            for (const SbVec3f &p : points)
                ASSERT_LT(std::hypot(p[0], p[2]), 4.0f) << "the duck reaches past the pond's rim";

            // Longer along the way it swims than across it, and its head,
            // the highest part, at the front.
            SbVec3f size = box.getMax() - box.getMin();
            EXPECT_GT(size[0], 1.5f * size[2]) << "the duck does not lie along the way it swims";
            double frontX = 0;
            int high = 0;
            for (const SbVec3f &p : points)
                if (p[1] > top - 0.15f * (top - keel)) frontX += p[0], ++high;
            SbVec3f centre = box.getCenter();
            EXPECT_GT(frontX / high, centre[0] + 0.1f * size[0]) << "the duck's head is not at its front";
        }
        // Both ducks show the one model node, read once.
        if (ducks.size() == 2) {
            ASSERT_EQ(ducks[0]->getNumChildren(), 3);
            ASSERT_EQ(ducks[1]->getNumChildren(), 3);
            EXPECT_EQ(ducks[0]->getChild(2), ducks[1]->getChild(2)) << "the ducks do not share one model";
        }
    }
}

namespace {

class DuckBadData : public DataFaultTest {};

} // namespace

TEST_P(DuckBadData, EndsWithStatusOneWithoutAWindow_AfterItsHints)
{
    struct Case {
        const char *program, *title, *hints;
    } cases[] = {
        {"pond-duck", "Duck Pond", "Click the left mouse button to enable/disable the duck motion\n"},
        {"duck-pair", "Duck and Duckling",
         "Only one duck can move at a time.\nClick the left mouse button to toggle between the two ducks.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        DataFault fault = makeDataFault(GetParam(), c.program, "duck.iv");
        VirtualDisplay display;
        Program program(display, c.program, {.directory = fault.directory});
        EXPECT_FALSE(program.showedWindow(c.title)) << "a window was shown";
        EXPECT_EQ(program.wait(), 1);
        EXPECT_EQ(program.out(), c.hints);
        if (!fault.fileOpens) {
            EXPECT_NE(program.err().find("duck.iv"), std::string::npos) << program.err();
        }
        if (!fault.refusal.empty()) {
            EXPECT_EQ(program.err(), fault.refusal);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataFaults, DuckBadData, dataFaults, dataFaultName);

// ------------------------------------------------------------ the flower

namespace {

SbVec3f rosePoint(double degrees)
{
    double theta = degrees * M_PI / 180, r = 5 * std::cos(5 * theta);
    return SbVec3f(float(r * std::cos(theta)), 0.0f, float(r * std::sin(theta)));
}

// The dance translation: the first node of the group that holds the flower.
SoTranslation *danceTranslation(SoNode *root)
{
    for (SoNode *node : findNodes(root, SoSeparator::getClassTypeId())) {
        SoSeparator *group = static_cast<SoSeparator *>(node);
        if (group->getNumChildren() == 3 && group->getChild(0)->isOfType(SoTranslation::getClassTypeId()) &&
            group->getChild(1)->isOfType(SoTransform::getClassTypeId()))
            return static_cast<SoTranslation *>(group->getChild(0));
    }
    return nullptr;
}

// The counter's angle, a multiple of 4 degrees from 0 to 176, whose point
// of the rose the translation is (theta and theta + 180 give one point);
// -1 if it is none of them.
int counterAngle(const SbVec3f &translation)
{
    for (int degrees = 0; degrees < 180; degrees += 4)
        if ((translation - rosePoint(degrees)).length() < 2e-3f) return degrees;
    return -1;
}

} // namespace

TEST(FlowerPath, TheFlowerHopsAlongTheRose_FourDegreesAtATime_AtTheCountersPace)
{
    VirtualDisplay display;
    Program program(display, "flower-path");
    program.window("Flower Dance");

    // Seven values a second: samples a tenth of a second apart see most.
    std::vector<SceneDump> taken = program.samples(Seconds(4), Seconds(0.1));
    std::vector<std::pair<double, int>> angles;
    std::set<int> seen;
    for (const SceneDump &dump : taken) {
        SoTranslation *dance = danceTranslation(dump.user());
        ASSERT_TRUE(dance) << "no translation before the flower's transform";
        SbVec3f t = dance->translation.getValue();
        int degrees = counterAngle(t);
        ASSERT_GE(degrees, 0) << "(" << t[0] << ", " << t[1] << ", " << t[2]
                              << ") is no point of r = 5 cos(5 theta) for theta a multiple of 4 degrees";
        angles.push_back({dump.realTime(), degrees});
        seen.insert(degrees);
    }
    EXPECT_GE(seen.size(), 10u) << "the flower hardly moved";

    // Unwrapped (the angles repeat every 180 degrees), the angle grows by 4
    // degrees every 1 / (0.075 * 91) seconds: 27.3 degrees a second.
    double unwrapped = 0;
    for (size_t i = 1; i < angles.size(); ++i) {
        int step = ((angles[i].second - angles[i - 1].second) % 180 + 180 + 90) % 180 - 90;
        EXPECT_GE(step, 0) << "the flower went backwards";
        unwrapped += step;
    }
    double span = angles.back().first - angles.front().first;
    EXPECT_NEAR(unwrapped, 27.3 * span, 9.0) << "over " << span << " s of the toolkit's clock";
}

TEST(FlowerPath, TheFlowerStandsOnTheDrawnPath)
{
    VirtualDisplay display;
    Program program(display, "flower-path");
    program.window("Flower Dance");

    // A few moments, spread over a good part of the dance.
    int round = 0;
    for (const SceneDump &dump : program.samples(Seconds(2.8), Seconds(0.7))) {
        SCOPED_TRACE("dump " + std::to_string(round++));
        SoNode *root = untilted(dump);
        SoTranslation *dance = danceTranslation(root);
        ASSERT_TRUE(dance);
        SoGroup *rootGroup = static_cast<SoGroup *>(root);

        // The flower's base: the middle of its lowest vertices.
        SoNode *flowerGroup = nullptr;
        for (int i = 0; i < rootGroup->getNumChildren(); ++i)
            if (childIndex(rootGroup->getChild(i), dance) == 0) flowerGroup = rootGroup->getChild(i);
        ASSERT_TRUE(flowerGroup);
        std::vector<SbVec3f> flower = verticesUnder(root, flowerGroup);
        ASSERT_FALSE(flower.empty());
        float lowest = boxOf(flower).getMin()[1];
        SbVec3f base(0, 0, 0);
        int n = 0;
        for (const SbVec3f &p : flower)
            if (p[1] < lowest + 0.01f) base += p, ++n;
        base /= float(n);
        EXPECT_TRUE(near(base, dance->translation.getValue(), 0.05f)) << "the base is not where the flower dances to";
        EXPECT_GT(boxOf(flower).getMax()[1] - lowest, 1.0f) << "the flower does not stand up";

        // The path: the lines of the model read before the flower.
        SoNode *path = rootGroup->getChild(rootGroup->findChild(flowerGroup) - 1);
        std::vector<SbVec3f> curve = verticesUnder(root, path);
        ASSERT_GE(curve.size(), 2u);
        float nearest = 1e9f;
        for (size_t i = 0; i + 1 < curve.size(); i += 2) {
            SbVec3f a = curve[i], b = curve[i + 1], ab = b - a;
            float t = ab.sqrLength() > 0 ? std::clamp((base - a).dot(ab) / ab.sqrLength(), 0.0f, 1.0f) : 0.0f;
            nearest = std::min(nearest, (a + ab * t - base).length());
        }
        EXPECT_LT(nearest, 0.02f) << "the flower's base is off the drawn path";

        // And the path is the rose the calculator traces, every point of it:
        // a point at polar angle phi lies |5 cos(5 phi)| from the centre,
        // whether the signed radius put it there or at phi + 180 degrees.
        for (const SbVec3f &p : curve) {
            ASSERT_NEAR(p[1], 0.0f, 1e-3f);
            double r = std::hypot(p[0], p[2]);
            if (r < 0.05) continue;  // the centre, where the angle says nothing
            ASSERT_NEAR(r, std::fabs(5 * std::cos(5 * std::atan2(p[2], p[0]))), 0.01) << "a point off the rose";
        }
    }
}

namespace {

class FlowerPathBadData : public DataFaultTest {};

} // namespace

TEST_P(FlowerPathBadData, EndsWithStatusOneWithoutAWindow_WhicheverFileLetsItDown)
{
    // Each file in turn let down, the other one in its place. With both
    // missing, the path, opened first, is the one reported.
    struct Case {
        const char *bad, *good;
    } cases[] = {{"flowerPath.iv", nullptr}, {"flowerPath.iv", "flower.iv"}, {"flower.iv", "flowerPath.iv"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.bad) + (c.good ? std::string(" with a good ") + c.good : " alone"));
        DataFault fault = makeDataFault(GetParam(), "flower-path", c.bad);
        // Started outside its folder, it finds neither file.
        bool goodInPlace = c.good && fault.putInPlace(c.good);
        VirtualDisplay display;
        Program program(display, "flower-path", {.directory = fault.directory});
        expectEndsWithoutWindow(program, "Flower Dance");
        if (!fault.refusal.empty()) {
            EXPECT_EQ(program.err(), fault.refusal);
        }
        if (!fault.fileOpens) {
            std::string reported = goodInPlace ? c.bad : "flowerPath.iv";
            EXPECT_NE(program.err().find(reported), std::string::npos) << program.err();
            if (!goodInPlace) {
                EXPECT_EQ(program.err().find("flower.iv"), std::string::npos) << program.err();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataFaults, FlowerPathBadData, dataFaults, dataFaultName);
