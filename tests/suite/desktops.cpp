// The programs on the desktops most users have today: a Wayland session
// with XWayland beside the compositor, a Wayland session without any X
// server, and a high-resolution screen that asks Qt programs to scale.
//
// The Wayland sessions are weston's, headless, set up as a desktop session
// sets its environment (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY, DISPLAY
// of XWayland) and with no Qt platform given by the tests: every windowed
// program of the manifest must draw its picture and close with status 0
// there, and without an X server a program must say that it needs one. The
// scaled screens are Xvfb's and the Wayland session's, with the settings a
// desktop makes for Qt on a high-resolution screen: the window must grow by
// the factor with the scene drawn at the screen's full resolution into its
// whole OpenGL area, a click, a pick and a dragger's drag must land where
// the pointer is, and a viewer's menu must open there.

#include "harness.h"

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/nodes/SoCone.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace examples;

namespace {

const char waylandOnlyNote[] = "needs an X server: on a Wayland desktop, XWayland";

bool isLitGrey(Rgb c) { return c.r > 60 && std::abs(c.r - c.g) < 15 && std::abs(c.g - c.b) < 15; }

class OnAWaylandDesktop : public ::testing::TestWithParam<ProgramEntry> {};

} // namespace

// ------------------------------------------------------------ Wayland sessions

TEST_P(OnAWaylandDesktop, DrawsThroughXWayland_AndClosesCleanly)
{
    const ProgramEntry &p = GetParam();
    VirtualDisplay desktop(WaylandSession{});
    Program program(desktop, p.name, {.arguments = p.arguments});
    // An X window at all: on Qt's Wayland platform the window would be the
    // compositor's alone.
    Window window = program.window(p.title);
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.01; });
    EXPECT_GT(picture.fraction(notBlack), 0.01) << "the window stays empty";
    EXPECT_LT(picture.fraction(isWhitish), 0.9) << "the OpenGL area is white";
    picture.save(testOutputDir() + "/" + p.name + ".png");
    window.close();
    EXPECT_EQ(program.wait(), 0) << program.err();
}
INSTANTIATE_TEST_SUITE_P(All, OnAWaylandDesktop, ::testing::ValuesIn(programsWhere(&ProgramEntry::windowed)),
                         programCaseName);

TEST(WaylandDesktop, TheCompositorShowsTheScene_AsTheWindowHoldsIt)
{
    // What the user sees is the compositor's screen: the red cone the
    // window holds is on it, as many pixels as in the window.
    VirtualDisplay desktop(WaylandSession{});
    Program program(desktop, "first-shape");
    Window window = program.window("Hello Cone");
    Picture inWindow = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.1; });
    ASSERT_GT(inWindow.fraction(isRed), 0.1) << "no cone in the window";
    long redInWindow = std::lround(inWindow.fraction(isRed) * inWindow.width() * inWindow.height());
    Picture screen;
    long redOnScreen = 0;
    waitUntil([&] {
        screen = desktop.compositorShot();
        redOnScreen = std::lround(screen.fraction(isRed) * screen.width() * screen.height());
        return std::abs(redOnScreen - redInWindow) < redInWindow / 10;
    }, Seconds(20));
    screen.save(testOutputDir() + "/screen.png");
    EXPECT_NEAR(double(redOnScreen), double(redInWindow), redInWindow / 10.0) << "see screen.png";
}

TEST(WaylandDesktop, WithoutAnXServer_SaysItNeedsXWayland_AndEndsWithStatusOne)
{
    VirtualDisplay desktop(WaylandSession{.xwayland = false});
    for (const char *name : {"first-shape", "inspect-shape"}) {
        SCOPED_TRACE(name);
        Program program(desktop, name);
        EXPECT_EQ(program.wait(), 1) << program.err();
        EXPECT_NE(program.err().find(waylandOnlyNote), std::string::npos) << program.err();
    }
}

TEST(WaylandDesktop, AUsersOwnChoiceOfPlatformIsKept)
{
    VirtualDisplay desktop(WaylandSession{});
    {
        // X11, chosen by the user: drawn through XWayland, nothing said.
        Program program(desktop, "first-shape", {.environment = {{"QT_QPA_PLATFORM", "xcb"}}});
        Window window = program.window("Hello Cone");
        Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.1; });
        EXPECT_GT(picture.fraction(isRed), 0.1);
        window.close();
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.err(), "");
    }
    {
        // Wayland, chosen by the user: kept, with one line saying what to
        // expect there; the window is the compositor's, none comes on X.
        Program program(desktop, "first-shape", {.environment = {{"QT_QPA_PLATFORM", "wayland"}}});
        ASSERT_TRUE(waitUntil([&] { return program.err().find("QT_QPA_PLATFORM=xcb") != std::string::npos; },
                              Seconds(30)))
            << "no word about the Wayland platform; stderr: " << program.err();
        EXPECT_TRUE(program.running());
        EXPECT_TRUE(desktop.clientWindows().empty()) << "the program went to X after all";
    }
}

// ----------------------------------------------------------- scaled screens

namespace {

// The ways a desktop asks Qt programs to scale: one factor for all screens,
// whole or not; one for each screen by its name (KDE's way; Xvfb's one
// screen is "screen" to Qt) or by its place in the list; or a factor from
// the screen's pixel density, 2 on a screen of 192 dots per inch (Qt 5
// rounds a density's factor to a whole one unless told to pass it through;
// Qt 6 scales by the density unasked, and passes fractions through).
struct Scaling {
    const char *name;
    std::map<std::string, std::string> environment;
    double factor;
    int dpi = 0;  // the screen's, if not the server's default
};
void PrintTo(const Scaling &s, std::ostream *out)
{
    for (const auto &[variable, value] : s.environment) *out << variable << "=" << value << " ";
    if (s.dpi) *out << "at " << s.dpi << " dpi";
}
const char passThrough[] = "QT_SCALE_FACTOR_ROUNDING_POLICY";
const Scaling scalings[] = {
    {"All1_25", {{"QT_SCALE_FACTOR", "1.25"}}, 1.25},
    {"All1_5", {{"QT_SCALE_FACTOR", "1.5"}}, 1.5},
    {"All2", {{"QT_SCALE_FACTOR", "2"}}, 2},
    {"PerScreen1_25", {{"QT_SCREEN_SCALE_FACTORS", "screen=1.25"}}, 1.25},
    {"PerScreen1_5", {{"QT_SCREEN_SCALE_FACTORS", "screen=1.5"}}, 1.5},
    {"PerScreen2", {{"QT_SCREEN_SCALE_FACTORS", "screen=2"}}, 2},
    {"ByDensity1_25", {{"QT_ENABLE_HIGHDPI_SCALING", "1"}, {passThrough, "PassThrough"}}, 1.25, 120},
    {"ByDensity1_5", {{"QT_ENABLE_HIGHDPI_SCALING", "1"}, {passThrough, "PassThrough"}}, 1.5, 144},
    {"ByDensity", {{"QT_ENABLE_HIGHDPI_SCALING", "1"}}, 2, 192},
    {"ByDensityOldName", {{"QT_AUTO_SCREEN_SCALE_FACTOR", "1"}}, 2, 192},
};
// On the Wayland session the programs draw through XWayland, whose screen
// has another name and the density weston gives it: the factor for all
// screens, and the one for each screen by its place.
const Scaling waylandScalings[] = {
    {"All1_25", {{"QT_SCALE_FACTOR", "1.25"}}, 1.25},
    {"All1_5", {{"QT_SCALE_FACTOR", "1.5"}}, 1.5},
    {"All2", {{"QT_SCALE_FACTOR", "2"}}, 2},
    {"FirstScreen1_5", {{"QT_SCREEN_SCALE_FACTORS", "1.5"}}, 1.5},
    {"FirstScreen2", {{"QT_SCREEN_SCALE_FACTORS", "2"}}, 2},
};

// A scaling on one of the two desktops: Xvfb with openbox, or weston with
// XWayland.
struct ScaledDesktop {
    Scaling scaling;
    bool wayland;
};
void PrintTo(const ScaledDesktop &d, std::ostream *out)
{
    *out << (d.wayland ? "Wayland session, " : "X11, ");
    PrintTo(d.scaling, out);
}
std::string scaledDesktopName(const ScaledDesktop &d) { return std::string(d.wayland ? "Wayland_" : "X11_") + d.scaling.name; }
std::vector<ScaledDesktop> scaledDesktops()
{
    std::vector<ScaledDesktop> all;
    for (const Scaling &s : scalings) all.push_back({s, false});
    for (const Scaling &s : waylandScalings) all.push_back({s, true});
    return all;
}

// A dense screen is one of that many dots per inch to the X server, and
// the desktop tells its programs so in the X resource Xft.dpi, which is
// where Qt 5.15.15 and Qt 6 read the density from (Qt 5.15.8 reads the
// server's too).
std::unique_ptr<VirtualDisplay> desktopFor(const ScaledDesktop &d)
{
    if (d.wayland) return std::make_unique<VirtualDisplay>(WaylandSession{.width = 1600, .height = 1200});
    if (!d.scaling.dpi) return std::make_unique<VirtualDisplay>(1600, 1200);
    std::string dpi = std::to_string(d.scaling.dpi);
    auto display = std::make_unique<VirtualDisplay>(1600, 1200, std::vector<std::string>{"-dpi", dpi});
    display->setResources("Xft.dpi:\t" + dpi + "\n");
    return display;
}
std::unique_ptr<VirtualDisplay> desktopFor(const Scaling &s) { return desktopFor({s, false}); }
RunOptions scaled(const Scaling &s) { return {.environment = s.environment}; }
// The same program unscaled on the same screen: on a dense one, with the
// density's scaling turned off, as Qt 6 would scale by it unasked.
RunOptions unscaled(const Scaling &s)
{
    if (!s.dpi) return {};
    return {.environment = {{"QT_ENABLE_HIGHDPI_SCALING", "0"}}};
}

// The program's window and GL area once they stand still, in the screen's
// pixels, after at least `least` of the area has shown the colour.
struct Shown {
    Picture window, gl;
    Rect glArea;
};
Shown shownBy(VirtualDisplay &display, const std::string &name, const ColourTest &colour, RunOptions options,
              double least = 0.05)
{
    Program program(display, name, options);
    Window window = program.window(manifestEntry(name).title);
    Picture first = window.waitForPicture([&](const Picture &p) { return p.fraction(colour) > least; });
    EXPECT_GT(first.fraction(colour), least) << name << " never showed its scene";
    Shown shown;
    shown.gl = window.waitForStillPicture();
    shown.window = window.shot();
    shown.glArea = window.glArea();
    window.close();
    EXPECT_EQ(program.wait(), 0) << program.err();
    return shown;
}

struct ScaledPicture {
    const char *program;
    ScaledDesktop desktop;
};
void PrintTo(const ScaledPicture &c, std::ostream *out) { *out << c.program << ", "; PrintTo(c.desktop, out); }

class ScaledScreen : public ::testing::TestWithParam<ScaledPicture> {};
class ScaledScreenLines : public ::testing::TestWithParam<ScaledDesktop> {};
class ScaledScreenPicks : public ::testing::TestWithParam<ScaledDesktop> {};
class ScaledScreenInput : public ::testing::TestWithParam<Scaling> {};
class ScaledScreenMenu : public ::testing::TestWithParam<ScaledDesktop> {};

// Whether the picture on the screen shows something of a colour where the
// pointer goes to press at pixel `at` of the GL area: what the user aims at
// is what the picture shows, not where the program says its scene lies.
bool showsAt(const Window &window, std::pair<int, int> at, const ColourTest &colour)
{
    Rect gl = window.glArea();
    Picture shot = window.shot();
    return shot.fraction({gl.x + at.first - 3, gl.y + at.second - 3, 7, 7}, colour) > 0.5;
}

bool isGridGreen(Rgb c) { return c.g > 100 && c.r < 80 && c.b < 80; }

} // namespace

TEST_P(ScaledScreen, TheWindowGrowsByTheFactor_AndTheSceneFillsItsWholeGLArea)
{
    const ScaledPicture &c = GetParam();
    const double f = c.desktop.scaling.factor;
    // Unscaled on the same screen: a dense screen draws text larger anyway.
    std::unique_ptr<VirtualDisplay> display = desktopFor(c.desktop);
    Shown plain = shownBy(*display, c.program, isRed, unscaled(c.desktop.scaling));
    Shown onScaled = shownBy(*display, c.program, isRed, scaled(c.desktop.scaling));
    plain.window.save(testOutputDir() + "/unscaled.png");
    onScaled.window.save(testOutputDir() + "/scaled.png");
    // The window, its controls and its GL area at the desktop's scale.
    EXPECT_NEAR(onScaled.window.width(), plain.window.width() * f, 2) << "see scaled.png";
    EXPECT_NEAR(onScaled.window.height(), plain.window.height() * f, 2) << "see scaled.png";
    EXPECT_NEAR(onScaled.glArea.width, plain.glArea.width * f, 2);
    EXPECT_NEAR(onScaled.glArea.height, plain.glArea.height * f, 2);
    // The scene drawn into the whole area: the cone where it was and as
    // large, as a share of the area, as unscaled.
    Placement was = placement(plain.gl, isRed), is = placement(onScaled.gl, isRed);
    EXPECT_NEAR(is.left, was.left, 0.02) << "see scaled.png";
    EXPECT_NEAR(is.top, was.top, 0.02);
    EXPECT_NEAR(is.right, was.right, 0.02);
    EXPECT_NEAR(is.bottom, was.bottom, 0.02);
    EXPECT_NEAR(onScaled.gl.fraction(isRed), plain.gl.fraction(isRed), 0.01);
}

// A render area and an examiner viewer, at each scaling on each desktop.
std::vector<ScaledPicture> scaledPictures()
{
    std::vector<ScaledPicture> all;
    for (const char *program : {"first-shape", "inspect-shape"})
        for (const ScaledDesktop &d : scaledDesktops()) all.push_back({program, d});
    return all;
}
INSTANTIATE_TEST_SUITE_P(All, ScaledScreen, ::testing::ValuesIn(scaledPictures()), [](const auto &info) {
    return caseName(info.param.program) + "_" + scaledDesktopName(info.param.desktop);
});

TEST_P(ScaledScreenLines, RawGlNode_TheGridsLinesAreAsThinAsUnscaled)
{
    // Drawn at the screen's full resolution into the whole area, not at
    // Qt's units and enlarged: the grid where it is unscaled and its lines
    // as thin in pixels (two wide), in an area `factor` times as large.
    std::unique_ptr<VirtualDisplay> display = desktopFor(GetParam());
    // The grid's lines cover 2 % of the area unscaled, and a share that
    // falls with the factor once they keep their thickness.
    Shown plain = shownBy(*display, "raw-gl-node", isGridGreen, unscaled(GetParam().scaling), 0.004);
    Shown onScaled = shownBy(*display, "raw-gl-node", isGridGreen, scaled(GetParam().scaling), 0.004);
    plain.gl.save(testOutputDir() + "/unscaled.png");
    onScaled.gl.save(testOutputDir() + "/scaled.png");
    EXPECT_NEAR(onScaled.gl.width(), plain.gl.width() * GetParam().scaling.factor, 2);
    // The grid spread over the whole area, as unscaled.
    Placement was = placement(plain.gl, isGridGreen), is = placement(onScaled.gl, isGridGreen);
    EXPECT_NEAR(is.left, was.left, 0.02) << "see scaled.png";
    EXPECT_NEAR(is.top, was.top, 0.02);
    EXPECT_NEAR(is.right, was.right, 0.02);
    EXPECT_NEAR(is.bottom, was.bottom, 0.02);
    double thin = strokeHeight(plain.gl, isGridGreen), now = strokeHeight(onScaled.gl, isGridGreen);
    ASSERT_GT(thin, 0) << "no grid unscaled";
    EXPECT_LT(now, thin * 1.15) << "the lines are " << now << " pixels thick, " << thin << " unscaled; see scaled.png";
    EXPECT_GT(now, 0) << "no grid on the scaled screen; see scaled.png";
}
INSTANTIATE_TEST_SUITE_P(All, ScaledScreenLines, ::testing::ValuesIn(scaledDesktops()),
                         [](const auto &info) { return scaledDesktopName(info.param); });

TEST_P(ScaledScreenPicks, HitPath_APressPicksTheCopyUnderThePointer)
{
    std::unique_ptr<VirtualDisplay> display = desktopFor(GetParam());
    Program program(*display, "hit-path", scaled(GetParam().scaling));
    Window window = program.window("Pick Actions & Paths");
    Picture picture = window.waitForPicture(
        [](const Picture &p) { return p.fraction(isRed) > 0.02 && p.fraction(isLitGrey) > 0.02; });
    std::optional<std::pair<int, int>> red = inside(picture, isRed), grey = inside(picture, isLitGrey);
    ASSERT_TRUE(red && grey) << "no clear spot on each copy";
    // The red copy is the second instance, after the material and the
    // translation: its written path holds both; the grey one's neither.
    window.click(red->first, red->second);
    ASSERT_TRUE(waitUntil([&] { return program.out().find("#Inventor") != std::string::npos; }, Seconds(10)))
        << "the press over the red copy picked nothing";
    std::string first = program.out();
    window.click(grey->first, grey->second);
    ASSERT_TRUE(waitUntil([&] { return program.out().size() > first.size(); }, Seconds(10)))
        << "the press over the grey copy picked nothing";
    std::string second = program.out().substr(first.size());
    EXPECT_NE(first.find("Translation"), std::string::npos) << "the red copy's press picked another:\n" << first;
    EXPECT_EQ(second.find("Translation"), std::string::npos) << "the grey copy's press picked another:\n" << second;
}
INSTANTIATE_TEST_SUITE_P(All, ScaledScreenPicks, ::testing::ValuesIn(scaledDesktops()),
                         [](const auto &info) { return scaledDesktopName(info.param); });

TEST_P(ScaledScreenInput, DraggerSize_TheDraggerFollowsThePointer)
{
    std::unique_ptr<VirtualDisplay> display = desktopFor(GetParam());
    Program program(*display, "dragger-size", scaled(GetParam()));
    Window window = program.window("Dragger Edits Cone Radius");
    window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    enterPickingMode(program, window);
    SceneDump start = program.dump();
    std::pair<int, int> from = pixelOf(start, SbVec3f(1, 0, 0), window), to = pixelOf(start, SbVec3f(2, 0, 0), window);
    ASSERT_TRUE(showsAt(window, from, notBlack)) << "the picture shows no dragger where the pointer goes";
    window.drag(from.first, from.second, to.first, to.second);
    SceneDump after = program.waitForScene([](const SceneDump &d) {
        SoTranslate1Dragger *dragger = d.find<SoTranslate1Dragger>();
        return dragger && std::fabs(dragger->translation.getValue()[0] - 2) < 0.05f;
    });
    SoCone *cone = after.find<SoCone>();
    ASSERT_TRUE(cone);
    EXPECT_NEAR(cone->bottomRadius.getValue(), 2, 0.05) << "the dragger did not follow the pointer to x = 2";
}

TEST_P(ScaledScreenInput, HandleSwap_AClickSelectsTheObjectUnderThePointer)
{
    std::unique_ptr<VirtualDisplay> display = desktopFor(GetParam());
    Program program(*display, "handle-swap", scaled(GetParam()));
    Window window = program.window("Attaching Manipulators");
    window.waitForPicture([](const Picture &p) { return p.fraction(isNeutral) > 0.05; });
    enterPickingMode(program, window);
    for (auto [where, tail] : {std::pair{SbVec3f(-4, 0, 0), "Cube"}, std::pair{SbVec3f(0, 0, 0), "Sphere"}}) {
        SCOPED_TRACE(tail);
        SceneDump now = program.dump();
        std::pair<int, int> at = pixelOf(now, where, window);
        ASSERT_TRUE(showsAt(window, at, isNeutral)) << "the picture shows no " << tail << " where the pointer goes";
        window.click(at.first, at.second);
        EXPECT_TRUE(waitUntil([&] {
            auto all = program.selections();
            return all.size() == 1 && all[0].size() == 1 && all[0][0].tailType() == tail;
        }, Seconds(10))) << "the click did not select the " << tail;
    }
}
TEST_P(ScaledScreenMenu, InspectShape_TheRightButtonsMenuOpensUnderThePointer)
{
    std::unique_ptr<VirtualDisplay> display = desktopFor(GetParam());
    Program program(*display, "inspect-shape", scaled(GetParam().scaling));
    Window window = program.window(manifestEntry("inspect-shape").title);
    window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    // Weston's window manager for X windows gives no focus on request
    // (_NET_ACTIVE_WINDOW); the press reaches the window under the pointer
    // all the same.
    if (!GetParam().wayland) window.focus();
    // Well away from the area's corner, where a menu placed at a multiple
    // of the pointer's distance from it would show.
    Rect gl = window.glArea(), frame = window.geometry();
    int x = gl.width * 2 / 3, y = gl.height * 2 / 3;
    window.click(x, y, 3);
    std::optional<Rect> menu;
    ASSERT_TRUE(waitUntil([&] { return (menu = display->openMenu()).has_value(); }, Seconds(15)))
        << "the right button opened no menu";
    // Qt opens a menu a pixel or two beside the pointer.
    EXPECT_NEAR(menu->x, frame.x + gl.x + x, 4);
    EXPECT_NEAR(menu->y, frame.y + gl.y + y, 4);
}
INSTANTIATE_TEST_SUITE_P(All, ScaledScreenInput, ::testing::ValuesIn(scalings),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(All, ScaledScreenMenu, ::testing::ValuesIn(scaledDesktops()),
                         [](const auto &info) { return scaledDesktopName(info.param); });

// Every windowed program on a screen at 200 %: its window twice its size in
// pixels, and its scene, at the start of the held clock, where the unscaled
// window has it, all over the OpenGL area. What is scene is every pixel
// unlike the background (the unscaled area's corner): its bounds, as shares
// of the area, must be about the unscaled ones, and so must the blocks of an
// 8 x 8 grid that hold any of it. A scene drawn into a corner, off the area
// or not at all fails both. The margins leave room for what is rightly
// unlike: the toolkit's screen-aligned text (SoText2) and its lines keep
// their size in device pixels, so labels come out half as large beside the
// scene, and a thin line on a block's edge falls on either side of it.
// (That the lines stay one device pixel thin is
// RawGlNode_TheGridsLinesAreAsThinAsUnscaled's.)
namespace {

class EveryProgramScaled : public ::testing::TestWithParam<ProgramEntry> {};

struct StillShown {
    Rect window, glArea;
    Picture gl;
};
StillShown stillShownBy(VirtualDisplay &display, const ProgramEntry &p, std::map<std::string, std::string> environment)
{
    Program program(display, p.name, {.arguments = p.arguments, .environment = environment, .holdClock = true});
    Window window = program.window(p.title);
    StillShown shown;
    shown.gl = window.waitForStillPicture(Seconds(15));
    shown.window = window.geometry();
    shown.glArea = window.glArea();
    window.close();
    EXPECT_EQ(program.wait(), 0) << program.err();
    return shown;
}

// The blocks of a grid over the picture that hold a pixel passing `test`,
// a row of '#' and '.' each.
std::string occupiedBlocks(const Picture &picture, const ColourTest &test, int blocks)
{
    std::string grid;
    for (int row = 0; row < blocks; ++row, grid += '\n')
        for (int column = 0; column < blocks; ++column) {
            int x0 = picture.width() * column / blocks, x1 = picture.width() * (column + 1) / blocks;
            int y0 = picture.height() * row / blocks, y1 = picture.height() * (row + 1) / blocks;
            grid += picture.fraction({x0, y0, x1 - x0, y1 - y0}, test) > 0 ? '#' : '.';
        }
    return grid;
}

} // namespace

TEST_P(EveryProgramScaled, AtTwoHundredPercent_TheWindowIsTwiceItsSize_AndTheSceneWhereItWas)
{
    const ProgramEntry &p = GetParam();
    VirtualDisplay display(1600, 1200);
    StillShown plain = stillShownBy(display, p, {});
    StillShown onScaled = stillShownBy(display, p, {{"QT_SCALE_FACTOR", "2"}});
    plain.gl.save(testOutputDir() + "/unscaled.png");
    onScaled.gl.save(testOutputDir() + "/scaled.png");
    EXPECT_NEAR(onScaled.window.width, plain.window.width * 2, 2) << "see scaled.png";
    EXPECT_NEAR(onScaled.window.height, plain.window.height * 2, 2);
    EXPECT_NEAR(onScaled.glArea.width, plain.glArea.width * 2, 2);
    EXPECT_NEAR(onScaled.glArea.height, plain.glArea.height * 2, 2);
    ASSERT_FALSE(plain.gl.empty());
    const Rgb background = plain.gl.at(0, 0);
    const ColourTest scene = [&](Rgb c) {
        return std::max({std::abs(c.r - background.r), std::abs(c.g - background.g), std::abs(c.b - background.b)}) > 24;
    };
    if (plain.gl.fraction(scene) == 0) GTEST_FAIL() << "the unscaled window shows no scene: see unscaled.png";
    Placement was = placement(plain.gl, scene), is = placement(onScaled.gl, scene);
    EXPECT_NEAR(is.left, was.left, 0.06) << "see unscaled.png and scaled.png";
    EXPECT_NEAR(is.top, was.top, 0.06);
    EXPECT_NEAR(is.right, was.right, 0.06);
    EXPECT_NEAR(is.bottom, was.bottom, 0.06);
    const std::string blocksWere = occupiedBlocks(plain.gl, scene, 8), blocksAre = occupiedBlocks(onScaled.gl, scene, 8);
    int unlike = 0;
    for (size_t i = 0; i < blocksWere.size(); ++i) unlike += blocksWere[i] != blocksAre[i];
    EXPECT_LE(unlike, 4) << "the blocks holding the scene, unscaled:\n" << blocksWere << "and at 200 %:\n" << blocksAre
                         << "see unscaled.png and scaled.png";
}
INSTANTIATE_TEST_SUITE_P(All, EveryProgramScaled, ::testing::ValuesIn(programsWhere(&ProgramEntry::windowed)),
                         programCaseName);
