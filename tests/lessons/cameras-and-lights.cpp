// Cameras and lights: three fitted cameras that a blinker switches between
// over a park bench (viewpoint-cycle), and a cone lit by a fixed red light
// and a green light that a shuttle carries to and fro (lamp-pair).

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoBlinker.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoShuttle.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace examples;

namespace {

// The distinct pictures a window shows over time, each with how often it
// was seen. Two shots are one picture when they differ on fewer than 0.5%
// of their pixels.
struct View {
    Picture picture;
    int seen;
};
std::vector<View> distinctViews(const Window &window, const std::function<bool(const std::vector<View> &)> &enough,
                                Seconds timeout)
{
    std::vector<View> views;
    waitUntil([&] {
        Picture shot = window.glShot();
        long same = shot.width() * shot.height() / 200;
        auto match = std::find_if(views.begin(), views.end(),
                                  [&](const View &v) { return v.picture.differences(shot) < same; });
        if (match == views.end()) views.push_back({shot, 1});
        else ++match->seen;
        return enough(views);
    }, timeout);
    return views;
}

// The bench's wood, in the program's orange-brown.
const ColourTest isWood = shadeOf(SbColor(0.8, 0.23, 0.03), 0.1f);

} // namespace

TEST(ViewpointCycle, TheBlinkerShowsTheBenchThroughEachCameraInTurn)
{
    VirtualDisplay display;
    Program program(display, "viewpoint-cycle");
    Window window = program.window("Cameras");
    window.waitForPicture([](const Picture &p) { return p.fraction(isWood) > 0.02; });

    // No input at all: the pictures change by themselves. Each camera is
    // active for a third of a second; every view is wanted twice, so that
    // a passing picture does not count.
    auto threeViewsTwice = [](const std::vector<View> &views) {
        return std::count_if(views.begin(), views.end(), [](const View &v) { return v.seen >= 2; }) >= 3;
    };
    std::vector<View> views = distinctViews(window, threeViewsTwice, Seconds(30));
    for (size_t i = 0; i < views.size(); ++i)
        views[i].picture.save(testOutputDir() + "/view-" + std::to_string(i + 1) + ".png");
    ASSERT_TRUE(threeViewsTwice(views)) << views.size() << " distinct pictures; the cameras do not take turns";
    EXPECT_EQ(views.size(), 3u) << "more pictures than cameras";

    // Every view shows the bench whole, from end to end; one of them, the
    // camera moved up and to the side, sees it low and to the left.
    int offCentre = 0;
    for (size_t i = 0; i < views.size() && i < 3; ++i) {
        SCOPED_TRACE("view " + std::to_string(i + 1));
        const Picture &p = views[i].picture;
        std::optional<Rect> bench = p.bounds(isWood);
        ASSERT_TRUE(bench) << "no bench";
        EXPECT_GT(p.fraction(isWood), 0.03) << "the bench is too small";
        EXPECT_GT(bench->x, 2) << "the bench is cut off on the left";
        EXPECT_LT(bench->right(), p.width() - 2) << "the bench is cut off on the right";
        EXPECT_GT(bench->width, p.width() / 2) << "the bench is not seen from the front";
        bool leftAndLow = bench->centreX() < p.width() / 2 - p.width() / 20 && bench->centreY() > p.height() * 0.6;
        if (leftAndLow) ++offCentre;
        else EXPECT_NEAR(bench->centreX(), p.width() / 2, p.width() / 20) << "a fitted camera is not centred";
    }
    EXPECT_EQ(offCentre, 1) << "not exactly one view from above and to the side";

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

TEST(ViewpointCycle, FittedCamerasAndTheMovedOne)
{
    // The suite's bench, and a cube centred on the origin that fitting
    // places a camera 10 in front of (the sphere round the cube just fills
    // the 45 degree view): the moved camera then stands at (0, 50, 12.5).
    std::string side = std::to_string(2 * 10 * std::tan(M_PI / 8) / std::sqrt(3.0));
    struct Case {
        const char *what;
        std::string model;  // empty: the suite's own
        std::optional<SbVec3f> moved;
    } cases[] = {
        {"the park bench", "", std::nullopt},
        {"a cube fitted at distance 10",
         "#Inventor V2.1 ascii\n\nCube { width " + side + " height " + side + " depth " + side + " }\n",
         SbVec3f(0, 50, 12.5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DataTree tree("model");
        if (c.model.empty()) tree.copyFromSuite("parkbench.iv");
        else tree.write("parkbench.iv", c.model);
        VirtualDisplay display;
        Program program(display, "viewpoint-cycle", {.directory = tree.programDir("viewpoint-cycle")});
        program.window("Cameras");
        SceneDump dump = program.dump();
        SoNode *scene = dump.user();
        ASSERT_TRUE(scene);

        // The blinker holds the three cameras in their order, in a group of
        // its own ahead of the light, the material and the model.
        EXPECT_EQ(outline(scene).rfind("Separator(Group(Blinker(OrthographicCamera,PerspectiveCamera,"
                                       "PerspectiveCamera)),DirectionalLight,Material,Separator(", 0), 0u)
            << outline(scene);
        SoBlinker *blinker = dump.find<SoBlinker>();
        ASSERT_TRUE(blinker && blinker->getNumChildren() == 3);
        auto *ortho = static_cast<SoOrthographicCamera *>(blinker->getChild(0));
        auto *persp = static_cast<SoPerspectiveCamera *>(blinker->getChild(1));
        auto *moved = static_cast<SoPerspectiveCamera *>(blinker->getChild(2));

        // The fitted cameras look at the middle of what the scene holds.
        SoGetBoundingBoxAction box(SbViewportRegion(400, 400));
        box.apply(scene);
        SbVec3f centre = box.getBoundingBox().getCenter();
        float size = (box.getBoundingBox().getMax() - box.getBoundingBox().getMin()).length();
        for (SoCamera *camera : {(SoCamera *)ortho, (SoCamera *)persp}) {
            SbVec3f p = camera->position.getValue();
            EXPECT_TRUE(near(SbVec3f(p[0], p[1], centre[2]), centre, size * 1e-4f)) << "not fitted to the scene";
            EXPECT_GE(p[2], centre[2] + size / 2 * 0.999f) << "not in front of the scene";
        }
        EXPECT_NEAR(ortho->height.getValue(), size, size * 1e-4f) << "the orthographic view is not fitted";

        // Fitting made the third camera what it made the second; moving it
        // took x and y half as far again, y 50 higher, and z a quarter as far
        // again, and left it looking the same way.
        float x, y, z;
        persp->position.getValue().getValue(x, y, z);
        SbVec3f expected(x + x / 2., y + 50.f + y / 2., z + z / 4.);
        EXPECT_TRUE(near(moved->position.getValue(), expected, 1e-3f));
        if (c.moved) {
            EXPECT_TRUE(near(persp->position.getValue(), SbVec3f(0, 0, 10), 1e-3f)) << "the fixture is not as meant";
            EXPECT_TRUE(near(moved->position.getValue(), *c.moved, 1e-3f));
        }
        EXPECT_TRUE(moved->orientation.getValue().equals(persp->orientation.getValue(), 1e-6f));
        EXPECT_EQ(moved->heightAngle.getValue(), persp->heightAngle.getValue());
    }
}

TEST(LampPair, TheConeIsLitOnlyRedAndGreen_AndOnlyTheGreenLightMoves)
{
    VirtualDisplay display;
    Program program(display, "lamp-pair");
    Window window = program.window("Lights");
    Picture first = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });

    // The shuttle swings to and fro once a second: shots over two seconds
    // see the green light at both ends of its way and in between.
    std::vector<Picture> shots;
    auto start = std::chrono::steady_clock::now();
    waitUntil([&] {
        shots.push_back(window.glShot());
        return std::chrono::steady_clock::now() - start > Seconds(2) && shots.size() >= 12;
    }, Seconds(30));
    ASSERT_GE(shots.size(), 12u);

    // Only the green light adds to the green channel.
    auto isGreen = [](Rgb c) { return c.g >= 60; };
    auto hasBlue = [](Rgb c) { return c.b > 40; };
    double mostGreen = 0, leastGreen = 1;
    size_t greenest = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        const Picture &p = shots[i];
        // No white headlight: blue comes from nowhere, and the red light
        // always catches the cone's top and front.
        EXPECT_LT(p.fraction(hasBlue), 0.001) << "shot " << i << " has blue in it: a white light";
        EXPECT_GT(p.fraction(isRed), 0.02) << "shot " << i << " has no red";
        double green = p.fraction(isGreen);
        if (green > mostGreen) mostGreen = green, greenest = i;
        leastGreen = std::min(leastGreen, green);
    }
    shots[greenest].save(testOutputDir() + "/greenest.png");
    EXPECT_GT(mostGreen, 0.03) << "the green light never lights the cone";
    EXPECT_GT(mostGreen - leastGreen, 0.02) << "the green light does not move";

    // The red light is fixed and lights a cone that stays put, so the red
    // of every pixel stays as it was while the green comes and goes.
    long changedRed = 0;
    for (const Picture &p : shots) {
        ASSERT_EQ(p.width(), first.width());
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) changedRed += std::abs(p.at(x, y).r - first.at(x, y).r) > 12;
    }
    EXPECT_LT(changedRed, long(shots.size()) * first.width() * first.height() / 500) << "the cone moves";

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

TEST(LampPair, TheShuttleCarriesOnlyTheGreenLight)
{
    VirtualDisplay display;
    Program program(display, "lamp-pair");
    program.window("Lights");
    SceneDump dump = program.dump();

    // The viewer's own white light is off.
    SoDirectionalLight *headlight = dump.find<SoDirectionalLight>("soqt->headlight");
    ASSERT_TRUE(headlight);
    EXPECT_FALSE(headlight->on.getValue());

    // The red light, then the transform separator with the shuttle and the
    // green light, then the cone, which the transform separator's end
    // keeps clear of the shuttle's translation.
    ASSERT_TRUE(dump.user());
    EXPECT_EQ(outline(dump.user()), "Separator(DirectionalLight,TransformSeparator(Shuttle,PointLight),Cone)");
    SoGroup *root = static_cast<SoGroup *>(dump.user());
    ASSERT_EQ(root->getNumChildren(), 3);
    auto *red = static_cast<SoDirectionalLight *>(root->getChild(0));
    SoShuttle *shuttle = dump.find<SoShuttle>();
    SoPointLight *green = dump.find<SoPointLight>();
    ASSERT_TRUE(shuttle && green);
    EXPECT_TRUE(red->color.getValue() == SbColor(1, 0, 0));
    EXPECT_TRUE(near(red->direction.getValue(), SbVec3f(0, -1, -1), 1e-6f));
    EXPECT_TRUE(near(shuttle->translation0.getValue(), SbVec3f(-2, -1, 3), 1e-6f));
    EXPECT_TRUE(near(shuttle->translation1.getValue(), SbVec3f(1, 2, -3), 1e-6f));
    EXPECT_TRUE(green->color.getValue() == SbColor(0, 1, 0));
    EXPECT_TRUE(near(green->location.getValue(), SbVec3f(0, 0, 1), 0));
}
