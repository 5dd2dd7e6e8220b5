// Textures: an image on a cube by the cube's own texture coordinates
// (brick-cube), on a square by explicit ones (brick-uv), and on three
// spheres by texture-coordinate planes (plane-projection).
//
// Each program is run against a test image of four coloured quadrants in
// place of its own. Where a point of a shape must show a given part of the
// image, the point is found on the screen through the viewer's camera and
// its colour read there: an image flipped, mirrored, turned, shifted or
// repeated puts the wrong colour under some of the points.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using namespace examples;

namespace {

// The quadrant of the upright test image at texture coordinates (s, t),
// repeated as a texture with the default wrap repeats it.
Quadrant quadrantAt(double s, double t)
{
    bool right = s - std::floor(s) >= 0.5, upper = t - std::floor(t) >= 0.5;
    return upper ? (right ? Quadrant::UpperRight : Quadrant::UpperLeft)
                 : (right ? Quadrant::LowerRight : Quadrant::LowerLeft);
}

std::string nameOf(std::optional<Quadrant> q)
{
    if (!q) return "no quadrant's colour";
    switch (*q) {
    case Quadrant::LowerLeft: return "lower left (red)";
    case Quadrant::LowerRight: return "lower right (green)";
    case Quadrant::UpperLeft: return "upper left (blue)";
    case Quadrant::UpperRight: return "upper right (yellow)";
    }
    return "?";
}

// The colour of the few pixels around (x, y), by majority, so that a point
// that falls a pixel from a quadrant's edge does not decide the test.
std::optional<Quadrant> quadrantAround(const Picture &p, int x, int y)
{
    std::map<int, int> votes;  // -1: no quadrant's colour
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            std::optional<Quadrant> q =
                quadrantOf(p.at(std::clamp(x + dx, 0, p.width() - 1), std::clamp(y + dy, 0, p.height() - 1)));
            ++votes[q ? int(*q) : -1];
        }
    auto most = std::max_element(votes.begin(), votes.end(), [](auto &a, auto &b) { return a.second < b.second; });
    if (most->first < 0) return std::nullopt;
    return Quadrant(most->first);
}

// A point of the scene and the part of the image it must show there
// (nullopt: none, the background).
struct Probe {
    SbVec3f point;
    std::optional<Quadrant> expected;
    std::string what;
};

std::string describe(const SbVec3f &v)
{
    std::ostringstream text;
    text << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
    return text.str();
}

// Looks at every probe in a picture of the GL area taken with the dumped
// scene's camera; every probe that shows the wrong part fails the test.
void expectProbes(const Picture &picture, const SceneDump &scene, const Rect &glArea, const std::vector<Probe> &probes)
{
    for (const Probe &probe : probes) {
        std::optional<std::pair<int, int>> at = screenPoint(scene.whole(), probe.point, glArea);
        if (!at) {
            ADD_FAILURE() << probe.what << " " << describe(probe.point) << " is not in view";
            continue;
        }
        std::optional<Quadrant> seen = quadrantAround(picture, at->first, at->second);
        EXPECT_EQ(nameOf(seen), nameOf(probe.expected))
            << probe.what << " " << describe(probe.point) << ", at pixel (" << at->first << ", " << at->second << ")";
    }
}

DataTree treeWithQuadrants(const std::string &image)
{
    DataTree tree("quadrants");
    tree.writeImage(image, quadrantImage(64));
    return tree;
}

// A program run in a tree of its own whose image is the quadrant pattern.
struct QuadrantRun {
    DataTree tree;
    VirtualDisplay display;
    Program program;
    Window window;
    QuadrantRun(const std::string &name, const std::string &image)
        : tree(treeWithQuadrants(image))
        , program(display, name, {.directory = tree.programDir(name)})
        , window(program.window(manifestEntry(name).title))
    {
    }
};

// A picture once the image shows, with the scene it shows; the camera is
// read again after the picture, so that both belong to the same view.
struct View {
    Picture picture;
    SceneDump scene;
};
View settledView(QuadrantRun &run)
{
    auto textured = [](const Picture &p) {
        return p.fraction([](Rgb c) { return quadrantOf(c) == Quadrant::LowerLeft; }) > 0.005;
    };
    View view;
    SbRotation before, after;
    for (int attempt = 0; attempt < 5; ++attempt) {
        view.scene = run.program.dump();
        before = view.scene.find<SoCamera>()->orientation.getValue();
        view.picture = run.window.waitForPicture(textured);
        after = run.program.dump().find<SoCamera>()->orientation.getValue();
        if (before.equals(after, 1e-5f)) break;
    }
    EXPECT_TRUE(before.equals(after, 1e-5f)) << "the view does not hold still";
    return view;
}

} // namespace

// ---------------------------------------------------------------- brick-uv

TEST(BrickUv, TheImageCoversTheSquareOnceUprightFromItsLowerLeftCorner)
{
    QuadrantRun run("brick-uv", "brick.1.rgb");
    View view = settledView(run);
    view.picture.save(testOutputDir() + "/square.png");

    std::vector<Probe> probes;
    // A 4 x 4 grid over the 6 x 6 square, a probe in the middle of each
    // sixteenth: the image once, upright, shows each quadrant's colour in
    // the 2 x 2 probes of its own quarter of the square.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = (i + 0.5) / 4, t = (j + 0.5) / 4;
            probes.push_back({SbVec3f(float(-3 + 6 * s), float(-3 + 6 * t), 0), quadrantAt(s, t), "grid point"});
        }
    // Close inside each corner, the image's own corner; close outside, the
    // background: the image's corners lie on the square's corners.
    struct Corner {
        float x, y;
        Quadrant q;
        const char *what;
    } corners[] = {{-3, -3, Quadrant::LowerLeft, "lower left corner (-3, -3)"},
                   {3, -3, Quadrant::LowerRight, "lower right corner (3, -3)"},
                   {-3, 3, Quadrant::UpperLeft, "upper left corner (-3, 3)"},
                   {3, 3, Quadrant::UpperRight, "upper right corner (3, 3)"}};
    for (const Corner &c : corners) {
        SbVec3f outward(c.x > 0 ? 1.f : -1.f, c.y > 0 ? 1.f : -1.f, 0);
        probes.push_back({SbVec3f(c.x, c.y, 0) - 0.15f * outward, c.q, std::string("just inside the ") + c.what});
        probes.push_back({SbVec3f(c.x, c.y, 0) + 0.25f * outward, std::nullopt, std::string("just outside the ") + c.what});
    }
    expectProbes(view.picture, view.scene, run.window.glArea(), probes);

    run.window.close();
    EXPECT_EQ(run.program.wait(), 0);
}

// ---------------------------------------------------------------- brick-cube

TEST(BrickCube, EveryFaceShowsTheWholeImageOnceUpright)
{
    // Each face of the default cube seen from outside: its centre, which is
    // also its normal, and the directions in which s and t grow across it
    // (the toolkit lays the image upright on the four sides, and on the top
    // and bottom with the image's lower edge towards the front and back).
    struct Face {
        const char *name;
        SbVec3f normal, sAxis, tAxis;
        bool checked;
    } faces[] = {
        {"front", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false},
        {"back", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, false},
        {"right", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, false},
        {"left", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, false},
        {"top", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, false},
        {"bottom", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, false},
    };

    QuadrantRun run("brick-cube", "brick.1.rgb");
    Rect gl = run.window.glArea();
    int w = gl.width, h = gl.height;
    // The opening view, then the same short drag again and again: each turns
    // the cube by some 45 degrees about one diagonal axis, so that the eye
    // goes round it once past every face.
    for (int turn = 0; turn <= 8; ++turn) {
        SCOPED_TRACE(turn == 0 ? "the opening view" : "after drag " + std::to_string(turn));
        if (turn > 0) run.window.drag(w / 2, h / 2, w / 2 - w / 5, h / 2 + h / 5);
        View view = settledView(run);
        view.picture.save(testOutputDir() + "/cube-" + std::to_string(turn) + ".png");
        SbVec3f eye = view.scene.find<SoCamera>()->position.getValue();
        for (Face &face : faces) {
            // Only a face turned well towards the camera: one seen at a
            // glancing angle has too few pixels for the probes.
            SbVec3f toEye = eye - face.normal;
            toEye.normalize();
            if (toEye.dot(face.normal) < 0.45f) continue;
            SCOPED_TRACE(face.name);
            std::vector<Probe> probes;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    float s = (i + 0.5f) / 4, t = (j + 0.5f) / 4;
                    SbVec3f point = face.normal + (2 * s - 1) * face.sAxis + (2 * t - 1) * face.tAxis;
                    probes.push_back({point, quadrantAt(s, t), std::string("the ") + face.name + " face"});
                }
            expectProbes(view.picture, view.scene, gl, probes);
            face.checked = true;
        }
        if (std::all_of(std::begin(faces), std::end(faces), [](const Face &f) { return f.checked; })) break;
    }
    for (const Face &face : faces) EXPECT_TRUE(face.checked) << "the " << face.name << " face never came into view";

    run.window.close();
    EXPECT_EQ(run.program.wait(), 0);
}

// ---------------------------------------------------------------- plane-projection

TEST(PlaneProjection, TheSpheresShowTheImageFourTimesTwiceAndOnceAcross)
{
    QuadrantRun run("plane-projection", "sillyFace.rgb");
    View view = settledView(run);
    view.picture.save(testOutputDir() + "/spheres.png");

    // Each sphere's texture coordinates come from its plane, in the
    // sphere's own space, shifted by half the image: s = length * x + 0.5,
    // t = length * y + 0.5. The probes lie on the front of each sphere
    // where s and t fall in the middle of a quadrant of some repeat of the
    // image, well clear of the outline.
    struct Sphere {
        const char *what;
        float centreX, length;
    } spheres[] = {{"the first sphere, 4 x 4 times", 0, 2},
                   {"the second sphere, 2 x 2 times", 2.5f, 1},
                   {"the third sphere, once", 5, 0.5f}};
    std::vector<Probe> probes;
    for (const Sphere &sphere : spheres) {
        std::vector<float> across;  // x (and y) of the quadrants' middles
        for (int n = -8; n <= 8; ++n) {
            float s = n / 2.0f + 0.25f, x = (s - 0.5f) / sphere.length;
            if (std::fabs(x) < 0.95f) across.push_back(x);
        }
        for (float x : across)
            for (float y : across) {
                if (x * x + y * y > 0.7f) continue;
                SbVec3f point(sphere.centreX + x, y, std::sqrt(1 - x * x - y * y));
                probes.push_back({point, quadrantAt(sphere.length * x + 0.5, sphere.length * y + 0.5), sphere.what});
            }
    }
    expectProbes(view.picture, view.scene, run.window.glArea(), probes);

    // The second and third spheres are moved by one shared translation:
    // the node before the third sphere's plane is the very node before the
    // second's, so changing it moves both.
    std::vector<SoNode *> translations = findNodes(view.scene.user(), SoTranslation::getClassTypeId());
    ASSERT_EQ(translations.size(), 2u) << "not two uses of a translation";
    EXPECT_EQ(translations[0], translations[1]) << "two translation nodes, not one shared";

    run.window.close();
    EXPECT_EQ(run.program.wait(), 0);
}

// ---------------------------------------------------------------- a missing image

// An image that cannot be read stops none of the programs: the shapes are
// drawn untextured, in the plain grey or white of their material, and the
// program says nothing itself (the toolkit's own warnings on standard
// error aside).
class UnreadableImage : public ::testing::TestWithParam<std::tuple<std::string, DataFaultKind>> {};

TEST_P(UnreadableImage, TheShapesAreDrawnUntexturedAndTheProgramSaysNothing)
{
    const std::string &name = std::get<0>(GetParam());
    ProgramEntry entry = manifestEntry(name);
    ASSERT_EQ(entry.data.size(), 1u);
    DataFault fault = makeDataFault(std::get<1>(GetParam()), name, entry.data[0]);

    VirtualDisplay display;
    Program program(display, name, {.directory = fault.directory});
    Window window = program.window(entry.title);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isNeutral) > 0.05; });
    picture.save(testOutputDir() + "/untextured.png");
    EXPECT_GT(picture.fraction(isNeutral), 0.05) << "no plain grey shape";
    EXPECT_LT(picture.fraction([](Rgb c) { return notBlack(c) && !isNeutral(c); }), 0.002)
        << "coloured pixels: something was textured";

    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.out(), "");
    for (const std::string &line : lines(program.err()))
        EXPECT_EQ(line.rfind("Coin ", 0), 0u) << "a message not from the toolkit: " << line;
}

INSTANTIATE_TEST_SUITE_P(TexturedPrograms, UnreadableImage,
                         ::testing::Combine(::testing::Values("brick-cube", "brick-uv", "plane-projection"), imageFaults),
                         [](const ::testing::TestParamInfo<UnreadableImage::ParamType> &info) {
                             std::string name = std::get<0>(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_" + dataFaultName({std::get<1>(info.param), info.index});
                         });
