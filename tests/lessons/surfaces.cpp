// The Bezier patch of patch-sheet and cut-patch-sheet, whole and with a hole
// trimmed out of it, and the shadow each lays on the floor.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNurbsProfile.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoProfileCoordinate2.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace examples;

namespace {

// The plain green of the test rug, lit more or less brightly.
bool isRugGreen(Rgb c) { return c.g >= 60 && c.g > 2 * c.r && c.g > 2 * c.b; }

// The lesson's own numbers, written out here, not read from the programs:
// a control point or knot moved a little changes the picture by less than
// a reference picture can tell. The two programs share one patch, its
// knots the same in both directions.
const std::vector<SbVec3f> patchPoints = {
    {-4.5f, -2, 8}, {-2, 1, 8},   {2, -3, 6},  {5, -1, 8},  {-3, 3, 4},       {0, -1, 4}, {1, -1, 4},  {3, 2, 4},
    {-5, -2, -2},   {-2, -4, -2}, {2, -1, -2}, {5, 0, -2},  {-4.5f, 2, -6}, {-2, -4, -5}, {2, 3, -5}, {4.5f, -2, -6}};
const std::vector<float> patchKnots = {0, 0, 0, 0, 1, 1, 1, 1};
const float patchComplexity = 0.7f;

// cut-patch-sheet's trim curves: the points in the parameter square, and
// each profile's indices into them, knots and linkage.
struct Trim {
    std::vector<int> index;
    std::vector<float> knots;
    SoNurbsProfile::Profile linkage;
};
const std::vector<SbVec2f> trimPoints = {{0, 0},     {1, 0},     {1, 1},     {0, 1},     {0.2f, 0.2f}, {0.2f, 0.7f},
                                         {0.9f, 0.7f}, {0.9f, 0.2f}, {0.7f, 0}, {0.4f, 0.8f}, {0, 0},       {0, 0}};
const Trim trims[] = {
    {{0, 1, 2, 3, 0}, {0, 0, 1, 2, 3, 4, 4}, SoNurbsProfile::START_FIRST},
    {{4, 5, 6, 7}, {0, 0, 1, 2, 3, 3}, SoNurbsProfile::START_NEW},
    {{7, 8, 9, 4}, {0, 0, 0, 0, 1, 1, 1, 1}, SoNurbsProfile::ADD_TO_CURRENT},
};

template <class T> std::vector<T> all(const T *values, int count) { return std::vector<T>(values, values + count); }

// A surface program with a plain green rug, so that the patch shows green
// wherever it is drawn, on the suite's oak floor.
RunOptions withGreenRug(const std::string &program)
{
    DataTree tree(program + "-green-rug");
    tree.writeImage("diamondRug.rgb", Picture(64, 64, [] {
                        std::vector<unsigned char> green;
                        for (int i = 0; i < 64 * 64; ++i) green.insert(green.end(), {0, 255, 0});
                        return green;
                    }()));
    tree.copyFromSuite("oak.rgb");
    return {.directory = tree.programDir(program)};
}

} // namespace

TEST(NurbsSurfaceTables, EachProgramDrawsTheLessonsControlPointsAndKnots)
{
    // The trimmed patch adds its trims to the whole one.
    for (const char *program : {"patch-sheet", "cut-patch-sheet"}) {
        SCOPED_TRACE(program);
        VirtualDisplay display;
        Program running(display, program);
        running.window(manifestEntry(program).title);
        SceneDump dump = running.dump();
        // The surface's group: its complexity and points come before it.
        SoNurbsSurface *surface = dump.find<SoNurbsSurface>();
        ASSERT_TRUE(surface);
        SoGroup *group = nurbsGroup(dump, surface, patchComplexity, patchPoints);
        ASSERT_TRUE(group);

        EXPECT_EQ(surface->numUControlPoints.getValue(), 4);
        EXPECT_EQ(surface->numVControlPoints.getValue(), 4);
        EXPECT_EQ(valuesOf(surface->uKnotVector), patchKnots);
        EXPECT_EQ(valuesOf(surface->vKnotVector), patchKnots);

        std::vector<SoNode *> profiles = findNodes(group, SoNurbsProfile::getClassTypeId());
        SoProfileCoordinate2 *trimmed = findNode<SoProfileCoordinate2>(group);
        if (std::string(program) == "patch-sheet") {
            EXPECT_TRUE(profiles.empty() && !trimmed) << "the whole patch is trimmed";
            continue;
        }
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(all(trimmed->point.getValues(0), trimmed->point.getNum()), trimPoints);
        ASSERT_EQ(profiles.size(), std::size(trims));
        for (size_t k = 0; k < std::size(trims); ++k) {
            SCOPED_TRACE("trim curve " + std::to_string(k));
            SoNurbsProfile *profile = static_cast<SoNurbsProfile *>(profiles[k]);
            EXPECT_EQ(all(profile->index.getValues(0), profile->index.getNum()), trims[k].index);
            EXPECT_EQ(valuesOf(profile->knotVector), trims[k].knots);
            EXPECT_EQ(profile->linkage.getValue(), int(trims[k].linkage));
        }
        // All of them before the surface, so that they trim it.
        EXPECT_LT(childIndex(group, profiles.back()), childIndex(group, surface));
    }
}

TEST(NurbsSurfaces, TheTrimmedPatchHasAHoleAndSoHasItsShadow_TheWholeOneHasNone)
{
    // Points of the parameter square, inside the hole or not. The hole's
    // straight sides run along s = 0.2, t = 0.7 and s = 0.9; its fourth
    // side is a curve that dips below t = 0.2 near s = 0.8 and rises to
    // about t = 0.4 near s = 0.35, so (0.3, 0.3) stays on the patch. From
    // the programs' camera some points face away, or hide their shadow
    // behind the patch: those are checked only where they show.
    struct Point {
        float s, t;
        bool inHole;
        bool patchInView, shadowInView;
    } points[] = {
        {0.55f, 0.55f, true, true, true},  {0.3f, 0.62f, true, true, true},   {0.75f, 0.3f, true, true, false},
        {0.85f, 0.65f, true, true, false}, {0.3f, 0.3f, false, true, true},   {0.5f, 0.85f, false, true, true},
        {0.1f, 0.5f, false, false, true},  {0.95f, 0.5f, false, true, false}, {0.5f, 0.1f, false, true, false},
        {0.55f, 0.78f, false, true, false},
    };
    ShownProgram whole("patch-sheet", withGreenRug("patch-sheet"));
    ShownProgram cut("cut-patch-sheet", withGreenRug("cut-patch-sheet"));
    SplinePatch patch = patchIn(whole.dump);
    // A Bezier patch runs through its four corner control points.
    for (int corner : {0, 3, 12, 15})
        EXPECT_TRUE(near(patch.at(float(corner % 4 / 3), float(corner / 12)), transformPoint(patch.world, patch.points[corner]), 1e-4f))
            << "corner " << corner;
    ASSERT_EQ(whole.picture.width(), cut.picture.width());
    ASSERT_EQ(whole.picture.height(), cut.picture.height());

    for (const auto &p : points) {
        SCOPED_TRACE("(s, t) = (" + std::to_string(p.s) + ", " + std::to_string(p.t) + ")");
        SbVec3f onPatch = patch.at(p.s, p.t);
        SbVec2f at = whole.onScreen(onPatch);
        if (p.patchInView) {
            EXPECT_TRUE(whole.near(at, 1, isRugGreen)) << "the whole patch is not drawn there";
            if (p.inHole)
                EXPECT_FALSE(cut.near(at, 2, isRugGreen)) << "the trimmed patch has no hole there";
            else
                EXPECT_TRUE(cut.near(at, 1, isRugGreen)) << "the trimmed patch lost a part it keeps";
        }
        if (!p.shadowInView) continue;

        // Below it on the floor the whole patch's shadow darkens the floor;
        // the trimmed one's lets the floor show through its hole. The two
        // programs draw the same floor under the same camera. (A few pixels
        // square, as the gaps between the boards are dark.)
        SbVec2f below = whole.onScreen(SbVec3f(onPatch[0], -4.9f, onPatch[2]));
        Rect area{int(below[0]) - 2, int(below[1]) - 2, 5, 5};
        Rgb underWhole = whole.picture.mean(area), underCut = cut.picture.mean(area);
        ASSERT_FALSE(isRugGreen(underWhole) || isRugGreen(underCut)) << "the patch hides its shadow here";
        if (p.inHole)
            EXPECT_GT(brightness(underCut), 1.3 * brightness(underWhole)) << "the shadow has no hole there";
        else
            EXPECT_NEAR(brightness(underCut), brightness(underWhole), 24) << "the shadows differ there";
    }
}
