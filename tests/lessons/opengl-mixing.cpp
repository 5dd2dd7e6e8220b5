// Raw OpenGL and the toolkit in one picture: a grid of lines drawn by a
// callback node inside the toolkit's rendering, and the toolkit rendering
// into a bare GLX window beside OpenGL drawing of the program's own.
//
// Both programs look at the same scene from the same place: an eye at
// (0, 0, 5) looking down -z with a 90-degree vertical view, a grid of lines
// in the plane y = -3, a red cube centred at (-2, -2, 0) and a blue sphere
// at (2, -2, 0). The tests project chosen scene points to pixels and ask
// what colour is there.

#include "harness.h"

#include <Inventor/nodes/SoCallback.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace examples;

namespace {

struct Point3 {
    double x, y, z;
};

// Where a scene point lands in a picture of width x height pixels, for the
// eye at (0, 0, 5) with a 90-degree vertical view: one scene unit at
// distance d spans height / 2 / d pixels, across and up.
struct Pixel {
    int x, y;
};
Pixel project(const Point3 &p, int width, int height)
{
    double d = 5.0 - p.z;
    double scale = height / 2.0 / d;
    return {int(std::lround(width / 2.0 + p.x * scale)), int(std::lround(height / 2.0 - p.y * scale))};
}

// The grid's colours are 0.7 of full: 178 or 179 in the one channel. The
// toolkit's lit red front face is brighter, so the two never mix up.
bool isGridGreen(Rgb c) { return c.g >= 150 && c.g <= 205 && c.r < 60 && c.b < 60; }
bool isGridRed(Rgb c) { return c.r >= 150 && c.r <= 205 && c.g < 60 && c.b < 60; }
bool isLitRed(Rgb c) { return c.r >= 220 && c.g < 60 && c.b < 60; }
bool isDark(Rgb c) { return c.r + c.g + c.b < 90; }
bool isBackground(Rgb c) { return isGrey(c, 204, 8); }  // the clear colour, 0.8 grey

// Whether some pixel within `radius` of p passes `test`: a line's pixels
// lie within a pixel of where its centre projects.
bool nearPixel(const Picture &picture, Pixel p, const ColourTest &test, int radius = 2)
{
    for (int y = p.y - radius; y <= p.y + radius; y++)
        for (int x = p.x - radius; x <= p.x + radius; x++)
            if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height() && test(picture.at(x, y)))
                return true;
    return false;
}

// What a picture of the grid, the cube and the sphere must show, with the
// grid in `gridColour`. Works for any picture size the view keeps its
// vertical angle in (width at least height).
void expectGridCubeAndSphere(const Picture &picture, const ColourTest &gridColour)
{
    const int w = picture.width(), h = picture.height();
    struct Probe {
        const char *what;
        Point3 where;
        ColourTest colour;
        int radius;
    } probes[] = {
        // Grid lines in front of the shapes, and beside them: points on
        // lines along z (x = 0, 2.5) and along x (z = 1.25, 0, -2.5).
        {"a grid line along z in the middle", {0, -3, 1.25 + 0.6}, gridColour, 2},
        {"a grid line along z on the right", {2.5, -3, 1.5}, gridColour, 2},
        {"a grid line along x in front", {-3.5, -3, 1.25}, gridColour, 2},
        {"a grid line along x beside the cube", {-4.4, -3, 0}, gridColour, 2},
        {"a grid line along x behind the shapes", {0.6, -3, -2.5}, gridColour, 2},
        // The cube hides the grid lines behind it: points of the lines that
        // run under it show its red front face instead.
        {"the cube over the line along x at z = 0", {-2, -3, 0}, isLitRed, 0},
        {"the cube over the line along x at z = -1.25", {-2, -3, -1.25}, isLitRed, 0},
        {"the cube over the line along z at x = -2.5", {-2.5, -3, -0.6}, isLitRed, 0},
        // The cube is lit by a light shining down -z: its front face is
        // bright red, its top, which the light grazes, is dark.
        {"the cube's front face", {-2, -2, 1}, isLitRed, 0},
        {"the cube's top face", {-2, -1, 0}, isDark, 0},
        {"the sphere", {2, -2, 1}, isBlueish, 0},
        {"the background above the shapes", {0, 1.5, 0}, isBackground, 0},
    };
    for (const Probe &p : probes) {
        Pixel at = project(p.where, w, h);
        Rgb c = picture.at(at.x, at.y);
        EXPECT_TRUE(nearPixel(picture, at, p.colour, p.radius))
            << p.what << ": pixel (" << at.x << ", " << at.y << ") is " << c.r << " " << c.g << " " << c.b;
    }
}

// The width in pixels of the grid line along z at x = 0 where it crosses
// row y of the picture (below the lines along x): the run of grid-coloured
// pixels around the middle.
int lineWidthAtRow(const Picture &picture, int y, const ColourTest &gridColour)
{
    int x = picture.width() / 2 - 3;
    while (x < picture.width() / 2 + 3 && !gridColour(picture.at(x, y))) x++;
    int width = 0;
    while (x + width < picture.width() && gridColour(picture.at(x + width, y))) width++;
    return width;
}

} // namespace

TEST(RawGlNode, GridCubeAndSphereOnGreyAlsoAfterAResize)
{
    VirtualDisplay display;
    Program program(display, "raw-gl-node");
    Window window = program.window("OpenGL Callback");
    auto gridDrawn = [](const Picture &p) { return p.fraction(isGridGreen) > 0.01 && p.fraction(isLitRed) > 0.02; };

    Picture first = window.waitForPicture(gridDrawn);
    first.save(testOutputDir() + "/first.png");
    {
        SCOPED_TRACE("first picture");
        expectGridCubeAndSphere(first, isGridGreen);
        // Two pixels wide, where the line crosses a row near the bottom.
        EXPECT_EQ(lineWidthAtRow(first, first.height() * 19 / 20, isGridGreen), 2);
    }

    // A resize redraws the scene at the new size: the callback draws the
    // grid again, and the cube after it is red and lit again.
    window.resize(600, 400);
    Picture resized = window.waitForPicture([&](const Picture &p) {
        return p.width() != first.width() && gridDrawn(p);
    });
    resized.save(testOutputDir() + "/resized.png");
    {
        SCOPED_TRACE("after the resize to " + std::to_string(resized.width()) + " x " + std::to_string(resized.height()));
        ASSERT_GE(resized.width(), resized.height());
        expectGridCubeAndSphere(resized, isGridGreen);
        EXPECT_EQ(lineWidthAtRow(resized, resized.height() * 19 / 20, isGridGreen), 2);
    }

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

// The callback's reset tells the toolkit that its record of the OpenGL
// light model is no longer true, so the toolkit sets lighting again before
// the next shape. Here a preloaded wrapper switches lighting off after the
// program's callback, as a careless callback would: the cube must still be
// lit, its top face dark beside its bright front. (The colour half of the
// reset cannot be seen with this toolkit: its shapes send their diffuse
// colour at every draw.)
TEST(RawGlNode, TheCubeIsLitWhateverTheCallbackLeavesInOpenGL)
{
    VirtualDisplay display;
    Program program(display, "raw-gl-node",
                    {.environment = {{"LD_PRELOAD", std::string(EXAMPLES_INSPECTOR_LIBRARY) + ":" +
                                                        EXAMPLES_LIGHTING_LEFT_OFF}}});
    Window window = program.window("OpenGL Callback");
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isGridGreen) > 0.01; });
    picture.save(testOutputDir() + "/lighting-left-off.png");
    const struct {
        const char *what;
        Point3 where;
        ColourTest colour;
    } faces[] = {
        {"the cube's front face", {-2, -2, 1}, isLitRed},
        {"the cube's top face", {-2, -1, 0}, isDark},
        {"the sphere's top, which the light grazes", {2, -1.05, 0}, isDark},
    };
    for (const auto &f : faces) {
        Pixel at = project(f.where, picture.width(), picture.height());
        Rgb c = picture.at(at.x, at.y);
        EXPECT_TRUE(f.colour(c)) << f.what << ": pixel (" << at.x << ", " << at.y << ") is " << c.r << " " << c.g
                                 << " " << c.b;
    }
}

// The scene as the render area holds it: the fixed camera, then the
// callback node, then the toolkit's shapes with their light, transforms
// and materials, in that order. Near and far planes cannot be seen in the
// picture. Taking the dump writes a copy of the live scene, whose callback
// node calls the program's routine with a write action: a routine that
// drew, or reset the OpenGL state element, for any action but rendering
// would end the program here.
TEST(RawGlNode, SceneHasTheFixedCameraThenTheCallbackThenTheShapes)
{
    VirtualDisplay display;
    Program program(display, "raw-gl-node");
    program.window("OpenGL Callback");
    SceneDump dump = program.dump();
    SoNode *scene = dump.user();
    ASSERT_NE(scene, nullptr);
    SoGroup *root = static_cast<SoGroup *>(scene);
    const SoType order[] = {
        SoPerspectiveCamera::getClassTypeId(), SoCallback::getClassTypeId(), SoLightModel::getClassTypeId(),
        SoDirectionalLight::getClassTypeId(),  SoTransform::getClassTypeId(), SoMaterial::getClassTypeId(),
        SoCube::getClassTypeId(),              SoTransform::getClassTypeId(), SoMaterial::getClassTypeId(),
        SoSphere::getClassTypeId(),
    };
    ASSERT_EQ(root->getNumChildren(), int(std::size(order)));
    for (int i = 0; i < root->getNumChildren(); i++)
        EXPECT_EQ(root->getChild(i)->getTypeId(), order[i]) << "child " << i << " is "
                                                            << root->getChild(i)->getTypeId().getName().getString();

    auto *camera = findNode<SoPerspectiveCamera>(scene);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->position.getValue(), SbVec3f(0, 0, 5));
    EXPECT_NEAR(camera->heightAngle.getValue(), M_PI / 2, 1e-6);
    EXPECT_FLOAT_EQ(camera->nearDistance.getValue(), 2);
    EXPECT_FLOAT_EQ(camera->farDistance.getValue(), 12);

    auto materials = findNodes(scene, SoMaterial::getClassTypeId());
    auto transforms = findNodes(scene, SoTransform::getClassTypeId());
    ASSERT_EQ(materials.size(), 2u);
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(static_cast<SoMaterial *>(materials[0])->diffuseColor[0], SbColor(1, 0, 0));
    EXPECT_EQ(static_cast<SoMaterial *>(materials[1])->diffuseColor[0], SbColor(0, 0, 1));
    EXPECT_EQ(static_cast<SoTransform *>(transforms[0])->translation.getValue(), SbVec3f(-2, -2, 0));
    EXPECT_EQ(static_cast<SoTransform *>(transforms[1])->translation.getValue(), SbVec3f(4, 0, 0));
}

namespace {

bool showsGrid(const Picture &p, const ColourTest &gridColour)
{
    return p.fraction(gridColour) > 0.01 && p.fraction(isLitRed) > 0.02 && p.fraction(isBlueish) > 0.02;
}

} // namespace

// Two frames, each drawn once: the red grid with the toolkit's cube and
// sphere, then after 5 seconds the green grid with the same shapes; 10
// seconds later the program ends by itself.
TEST(GlxMixedWindow, ShowsTheRedGridThenTheGreenGridThenEnds)
{
    VirtualDisplay display;
    Program program(display, "glx-mixed-window", {.inspect = false});
    Window window = program.rawWindow();

    Rect size = window.geometry();
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 400);

    using Clock = std::chrono::steady_clock;
    Picture first = window.waitForPicture([](const Picture &p) { return showsGrid(p, isGridRed); });
    Clock::time_point firstSeen = Clock::now();
    first.save(testOutputDir() + "/first-frame.png");
    {
        SCOPED_TRACE("first frame");
        expectGridCubeAndSphere(first, isGridRed);
        EXPECT_EQ(lineWidthAtRow(first, first.height() * 19 / 20, isGridRed), 2);
    }

    Picture second = window.waitForPicture([](const Picture &p) { return showsGrid(p, isGridGreen); });
    Clock::time_point secondSeen = Clock::now();
    second.save(testOutputDir() + "/second-frame.png");
    {
        SCOPED_TRACE("second frame");
        expectGridCubeAndSphere(second, isGridGreen);
        EXPECT_EQ(second.fraction(isGridRed), 0.0) << "the first grid is cleared away";
        EXPECT_EQ(lineWidthAtRow(second, second.height() * 19 / 20, isGridGreen), 2);
    }
    // The first frame stays for 5 seconds: the second comes no sooner than
    // 5 seconds after the start, and well before 10 seconds after the first.
    EXPECT_GE(Seconds(secondSeen - program.started()).count(), 5.0);
    EXPECT_LT(Seconds(secondSeen - firstSeen).count(), 8.0) << "the first frame stays about 5 seconds, not 10";

    EXPECT_EQ(program.wait(Seconds(60)), 0) << program.err();
    double ran = Seconds(Clock::now() - program.started()).count();
    EXPECT_GE(ran, 15.0) << "the two frames are shown for 5 and 10 seconds";
    EXPECT_LT(ran, 45.0);
    EXPECT_EQ(program.out(), "");
}

// Without what it needs from the X server the program says which part is
// missing and ends with status 1, not a crash: no display to open, or a
// display whose server has no GLX, so no visual for OpenGL.
TEST(GlxMixedWindow, SaysWhatIsMissingAndEndsWithStatusOne)
{
    struct Case {
        const char *what;
        RunOptions options;
        const char *message;
    } cases[] = {
        {"DISPLAY unset", {.unset = {"DISPLAY"}, .inspect = false}, "cannot open the X display: DISPLAY is not set"},
        {"no server on DISPLAY", {.environment = {{"DISPLAY", ":9999"}}, .inspect = false},
         "cannot open the X display \":9999\""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Program program("glx-mixed-window", c.options);
        EXPECT_EQ(program.wait(), 1);
        EXPECT_EQ(program.err(), std::string("glx-mixed-window: ") + c.message + "\n");
    }

    SCOPED_TRACE("a server without GLX");
    VirtualDisplay withoutGlx(1024, 768, {"-extension", "GLX"});
    Program program(withoutGlx, "glx-mixed-window", {.inspect = false});
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.err(), "glx-mixed-window: no GLX visual with RGB colour, a depth buffer and double buffering\n");
    EXPECT_TRUE(withoutGlx.clientWindows().empty()) << "no window is opened";
}
