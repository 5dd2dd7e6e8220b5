// The examiner viewer's right-button menu, as a user works it: every
// choice leaves the viewer alive, drawing and turning under a drag; quad
// buffer stereo, which this display cannot give, is refused with one line
// and leaves the viewer as it was; and with interactive buffering every
// drag turns the view as it does with single and double buffering.

#include "harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace examples;

namespace {

// What a user reads on standard error after choosing quad buffer stereo
// on a display without it.
const std::string stereoRefusal = "Quad buffer stereo is not available: this display offers no OpenGL visual "
                                  "with stereo buffers.\n";

// The places of the entries in the viewer's menu.
const std::vector<int> quadBuffer = {2, 2};  // Stereo Viewing, Quad buffer
std::vector<int> renderBuffer(int kind) { return {1, 3, kind}; }  // Draw Styles, Render Buffer Type, single...

// Freed memory filled and not kept for the next allocation: a read of a
// freed OpenGL area then faults every time, not only when the allocator
// has happened to reuse it.
const std::map<std::string, std::string> freedMemoryPoisoned = {
    {"MALLOC_PERTURB_", "165"}, {"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0"}};

// The drag of the viewer tests: a sixth of the area to the right and an
// eighth up, from left of the middle.
//
// With `oncePressed` it moves on only once the program has taken its
// press. With interactive buffering the press brings the other OpenGL
// area forward; on two cores busy with 15 other tests, Qt 6 with SoQt
// 1.6.3, the drag sent at once turned the cone a little differently (1196
// pixels beyond the reference rule, in every such run), and with this wait
// it did not.
void dragAcross(const Window &window, bool oncePressed = false)
{
    Rect gl = window.glArea();
    int w = gl.width, h = gl.height;
    if (oncePressed)
        window.dragOncePressed(w / 2 - w / 6, h / 2, w / 2 + w / 6, h / 2 - h / 8);
    else
        window.drag(w / 2 - w / 6, h / 2, w / 2 + w / 6, h / 2 - h / 8);
}

// The picture changes within a few seconds of `before`, by more than the
// reference rule lets pass as the same picture.
bool turnsFrom(const Window &window, const Picture &before)
{
    Picture after = window.waitForPicture(
        [&](const Picture &p) { return p.differences(before, referenceRule.colourDistance) > 2 * referenceRule.pixels; },
        Seconds(5));
    return after.differences(before, referenceRule.colourDistance) > 2 * referenceRule.pixels;
}

// What Coin itself says on standard error for the transparency types that
// sort triangles (it tries a context of its own for them), and for sorted
// layers, which needs an alpha channel the viewer's area has not got.
const std::string noSoftwareContext = "Coin warning in glxglue_context_create_software(): Couldn't create GLX context.\n";
const std::string noSortedLayers =
    "Coin warning in renderSingle(): Sorted layers blend cannot be enabled if ALPHA size != 8 (currently 0) or "
    "DEPTH size < 24 (currently 24). Rendering using SORTED_OBJECTS_BLEND instead.\n";

struct Choice {
    std::string name;
    std::vector<int> path;
    bool turns = true;  // a drag then turns the view
    std::string says = "";  // on standard error, the whole run
};

void PrintTo(const Choice &choice, std::ostream *out) { *out << choice.name; }

class EveryMenuChoice : public ::testing::TestWithParam<Choice> {};

} // namespace

// Quad buffer stereo, on Xvfb with llvmpipe, which has no stereo visual:
// chosen twice, it is refused once on standard error and the menu's mark
// stays on Off; the viewer goes on turning under drags and closes cleanly.
TEST(ViewerMenus, InspectShapeRefusesQuadBufferStereoWithoutAStereoDisplay)
{
    VirtualDisplay display;
    Program program(display, "inspect-shape", {.environment = freedMemoryPoisoned});
    Window window = program.window("Examiner Viewer");
    Picture shown = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("quad buffer chosen " + std::to_string(attempt) + " time(s)");
        window.chooseFromMenu(quadBuffer);
        program.waitUntilInputTaken();
        ASSERT_TRUE(program.running()) << "the viewer ended after the choice: " << program.err();
        EXPECT_EQ(program.info()["stereo"], "off");
        dragAcross(window);
        EXPECT_TRUE(turnsFrom(window, shown)) << "the view did not turn after the choice";
        shown = window.waitForStillPicture();
        EXPECT_GT(shown.fraction(isRed), 0.05) << "the cone is gone";
    }
    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.err(), stereoRefusal);
}

// On a display whose list offers stereo, the choice goes through the
// toolkit: it builds the OpenGL area anew for stereo (twice, once for the
// submenu and once for the menu), not while the press that opened the menu
// is still being handled, and falls back to no stereo when the area gets
// none. The viewer stays alive and says nothing.
TEST(ViewerMenus, InspectShapeRebuildsForQuadBufferStereoOnlyOnceThePressIsHandled)
{
    VirtualDisplay display;
    RunOptions options{.environment = freedMemoryPoisoned};
    options.environment["LD_PRELOAD"] = std::string(EXAMPLES_INSPECTOR_LIBRARY) + " " + EXAMPLES_STEREO_OFFERED;
    Program program(display, "inspect-shape", options);
    Window window = program.window("Examiner Viewer");
    Picture shown = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    window.chooseFromMenu(quadBuffer);
    program.waitUntilInputTaken();
    ASSERT_TRUE(program.running()) << "the viewer ended after the choice: " << program.err();
    EXPECT_EQ(program.info()["stereo"], "off");
    dragAcross(window);
    EXPECT_TRUE(turnsFrom(window, shown)) << "the view did not turn after the choice";
    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.err(), "");
}

// Each render buffer kind, then the drag that turns inspect-shape's view
// with the viewer as it starts (double buffered): the same picture, held
// against the same reference; and a second drag turns it on again.
TEST(ViewerMenus, InspectShapeShowsEveryDragWithEachRenderBuffer)
{
    VirtualDisplay display;
    const std::vector<std::string> kinds = {"single", "double", "interactive"};
    for (int kind = 0; kind < int(kinds.size()); ++kind) {
        SCOPED_TRACE(kinds[kind] + " buffering");
        Program program(display, "inspect-shape");
        Window window = program.window("Examiner Viewer");
        window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
        window.chooseFromMenu(renderBuffer(kind));
        program.waitUntilInputTaken();
        EXPECT_EQ(program.info()["buffering"], kinds[kind]);

        Picture before = window.waitForStillPicture();
        dragAcross(window, /*oncePressed=*/true);
        EXPECT_TRUE(turnsFrom(window, before)) << "the first drag did not show";
        expectReference(window, "dragged-right-and-up");

        Picture first = window.waitForStillPicture();
        dragAcross(window);
        EXPECT_TRUE(turnsFrom(window, first)) << "the second drag did not show";
        window.close();
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.err(), "");
    }
}

// Every choice of the menu, each in a fresh run of a viewer whose scene
// brings a light of its own (so that it shows with the headlight off too):
// afterwards the viewer runs, draws its scene, turns under a drag (but for
// Viewing, which the choice turns off: then the drag reaches the scene, and
// the picture stays), and closes with status 0, having said nothing on
// standard error but what the table says.
TEST_P(EveryMenuChoice, SplinePathStillDrawsAndTurnsAfterIt)
{
    const Choice &choice = GetParam();
    VirtualDisplay display;
    Program program(display, "spline-path");
    Window window = program.window(manifestEntry("spline-path").title);
    window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.2; });
    window.chooseFromMenu(choice.path);
    program.waitUntilInputTaken();
    ASSERT_TRUE(program.running()) << "the viewer ended after the choice: " << program.err();

    Picture before = window.waitForStillPicture();
    before.save(testOutputDir() + "/chosen.png");
    EXPECT_GT(before.fraction(notBlack), 0.002) << "nothing is drawn after the choice";
    dragAcross(window);
    program.waitUntilInputTaken();
    ASSERT_TRUE(program.running()) << "the viewer ended after the drag: " << program.err();
    if (choice.turns) {
        EXPECT_TRUE(turnsFrom(window, before)) << "the view did not turn";
    } else {
        Picture after = window.waitForStillPicture();
        EXPECT_LE(after.differences(before, referenceRule.colourDistance), referenceRule.pixels)
            << "the drag turned the view with viewing off";
    }
    window.glShot().save(testOutputDir() + "/dragged.png");
    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.err(), choice.says);
}

INSTANTIATE_TEST_SUITE_P(
    All, EveryMenuChoice,
    ::testing::Values(
        Choice{"Home", {0, 0}}, Choice{"SetHome", {0, 1}}, Choice{"ViewAll", {0, 2}}, Choice{"Seek", {0, 3}},
        Choice{"StillAsIs", {1, 0, 0}}, Choice{"StillHiddenLine", {1, 0, 1}},
        Choice{"StillWireframeOverlay", {1, 0, 2}}, Choice{"StillNoTexture", {1, 0, 3}},
        Choice{"StillLowResolution", {1, 0, 4}}, Choice{"StillWireframe", {1, 0, 5}},
        Choice{"StillPoints", {1, 0, 6}}, Choice{"StillBoundingBox", {1, 0, 7}},
        Choice{"AnimatingSameAsStill", {1, 1, 0}}, Choice{"AnimatingNoTexture", {1, 1, 1}},
        Choice{"AnimatingLowResolution", {1, 1, 2}}, Choice{"AnimatingWireframe", {1, 1, 3}},
        Choice{"AnimatingLowResWireframe", {1, 1, 4}}, Choice{"AnimatingPoints", {1, 1, 5}},
        Choice{"AnimatingLowResPoints", {1, 1, 6}}, Choice{"AnimatingBoundingBox", {1, 1, 7}},
        Choice{"TransparencyNone", {1, 2, 0}}, Choice{"TransparencyScreenDoor", {1, 2, 1}},
        Choice{"TransparencyAdd", {1, 2, 2}}, Choice{"TransparencyDelayedAdd", {1, 2, 3}},
        Choice{"TransparencySortedObjectAdd", {1, 2, 4}}, Choice{"TransparencyBlend", {1, 2, 5}},
        Choice{"TransparencyDelayedBlend", {1, 2, 6}}, Choice{"TransparencySortedObjectBlend", {1, 2, 7}},
        Choice{"TransparencySortedTriangleAdd", {1, 2, 8}, true, noSoftwareContext}, Choice{"TransparencySortedTriangleBlend", {1, 2, 9}, true, noSoftwareContext},
        Choice{"TransparencySortedLayersBlend", {1, 2, 10}, true, noSortedLayers}, Choice{"BufferSingle", {1, 3, 0}},
        Choice{"BufferDouble", {1, 3, 1}}, Choice{"BufferInteractive", {1, 3, 2}}, Choice{"StereoOff", {2, 0}},
        Choice{"StereoAnaglyph", {2, 1}}, Choice{"StereoQuadBuffer", quadBuffer, true, stereoRefusal},
        Choice{"StereoInterleavedRows", {2, 3}}, Choice{"StereoInterleavedColumns", {2, 4}},
        Choice{"Viewing", {3}, false}, Choice{"Decorations", {4}}, Choice{"Headlight", {5}},
        Choice{"Fullscreen", {6}}),
    [](const auto &info) { return info.param.name; });
