// Face sets from static tables: the grey obelisk of a face set with a
// normal per face, and the star solid of an indexed face set with a colour
// per face.

#include "harness.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoCoordinate3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace examples;

TEST(ObeliskPolygons, AShaftOnTheGroundTaperingToAPyramidTipEachFaceLitByItsOwnOutwardNormal)
{
    VirtualDisplay display;
    Program program(display, "obelisk-polygons");
    SteadyView shown = steadyView(program, "Face Set: Obelisk");
    SoNode *obelisk = shown.dump.user();
    ASSERT_TRUE(obelisk);

    // Base 8 by 8 on y = 0, tip at y = 30.
    SbBox3f box = worldBounds(shown.dump.whole(), obelisk);
    EXPECT_TRUE(near(box.getMin(), SbVec3f(-4, 0, -4), 1e-4f));
    EXPECT_TRUE(near(box.getMax(), SbVec3f(4, 30, 4), 1e-4f));

    // Four triangles and four quadrilaterals (two triangles each). Every
    // corner carries its face's one normal: at right angles to the face and
    // pointing away from the obelisk's axis.
    std::vector<ShapeTriangle> triangles = trianglesOf(obelisk);
    ASSERT_EQ(triangles.size(), 12u);
    int tipFaces = 0;
    for (const ShapeTriangle &t : triangles) {
        SbVec3f a = t[1].point - t[0].point, b = t[2].point - t[0].point;
        SbVec3f centre = (t[0].point + t[1].point + t[2].point) / 3;
        for (const TriangleCorner &c : t) {
            SCOPED_TRACE(::testing::Message() << "face at " << centre[0] << " " << centre[1] << " " << centre[2]);
            EXPECT_TRUE(near(c.normal, t[0].normal, 1e-6f)) << "the normal varies across a face";
            EXPECT_NEAR(c.normal.length(), 1, 0.01);
            for (const SbVec3f &edge : {a, b})
                EXPECT_LT(std::fabs(c.normal.dot(edge) / edge.length()), 0.005)
                    << "the normal is not at right angles to the face";
            EXPECT_GT(c.normal.dot(SbVec3f(centre[0], 0, centre[2])), 0) << "the normal points inwards";
            EXPECT_TRUE(near(SbVec3f(c.colour.getValue()), SbVec3f(0.4f, 0.4f, 0.4f), 1e-4f)) << "not grey";
        }
        // The tip's four triangles meet at (0, 30, 0) and end at y = 27,
        // where the shaft is 4 by 4.
        for (const TriangleCorner &c : t)
            if (near(c.point, SbVec3f(0, 30, 0), 1e-4f)) {
                ++tipFaces;
                for (const TriangleCorner &o : t)
                    if (&o != &c) {
                        EXPECT_FLOAT_EQ(o.point[1], 27);
                        EXPECT_FLOAT_EQ(std::fabs(o.point[0]), 2);
                        EXPECT_FLOAT_EQ(std::fabs(o.point[2]), 2);
                    }
            }
    }
    EXPECT_EQ(tipFaces, 4);

    // On the screen: a grey upright from the tip, near the top of the
    // window, down to the base; the front of the pyramid and the front of
    // the shaft each in one even grey, the steeper pyramid face in another.
    Picture &p = shown.picture;
    p.save(testOutputDir() + "/obelisk.png");
    std::optional<Rect> grey = p.bounds(isNeutral);
    ASSERT_TRUE(grey);
    EXPECT_GT(p.fraction(isNeutral) / p.fraction(notBlack), 0.98) << "the obelisk is not grey";
    auto [tipX, tipY] = pixelOf(shown, SbVec3f(0, 30, 0));
    EXPECT_NEAR(grey->y, tipY, 2) << "the tip is not the top of the obelisk";
    EXPECT_GT(grey->y, 2) << "the tip is cut off";
    EXPECT_GT(grey->height, grey->width * 2.5) << "not a tall, narrow shape";
    EXPECT_LE(runsInRow(p, tipY + 3, isNeutral), 1);
    auto patch = [&](const SbVec3f &point) {
        auto [x, y] = pixelOf(shown, point);
        return Rect{x - 2, y - 2, 5, 5};
    };
    Rect tip = patch(SbVec3f(0, 28, 0.7f)), shaft = patch(SbVec3f(0, 14, 3));
    for (const Rect &r : {tip, shaft}) {
        SCOPED_TRACE(::testing::Message() << "patch at " << r.x << "," << r.y);
        Rgb m = p.mean(r);
        EXPECT_TRUE(isGrey(m, m.g, 6)) << m.r << " " << m.g << " " << m.b;
        EXPECT_GT(m.g, 40);
        EXPECT_GT(p.fraction(r, [&](Rgb c) { return isGrey(c, m.g, 3); }), 0.99) << "the face is not evenly lit";
    }
    EXPECT_GT(std::abs(p.mean(tip).g - p.mean(shaft).g), 8) << "the pyramid and the shaft look alike";

    shown.window.close();
    EXPECT_EQ(program.wait(), 0);
}

// ---- star-solid --------------------------------------------------------------

namespace {

// Each of the star's faces is the pentagon of the five points around one
// of its twelve points, and faces that point squarely: face i lies around
// point pointInsideFace[i] (face 0 around the top point 0, face 11 around
// the bottom point 11).
const int pointInsideFace[12] = {0, 2, 3, 4, 5, 1, 10, 6, 7, 8, 9, 11};

} // namespace

TEST(StarSolid, EachFaceShowsItsOwnColourInFaceOrder)
{
    VirtualDisplay display;
    Program program(display, "star-solid");
    // Every face that shows, in any view, is the pentagon around its own
    // point of the star and shows in the colour of its own row of the
    // table; all twelve show.
    std::vector<SbColor> colours(std::begin(starColours), std::end(starColours));
    std::vector<SteadyView> views = viewsAllRound(program, starTitle);
    expectWholeAndCentred(views.front().picture, notBlack, "the star");
    std::set<int> faces;
    for (const SteadyView &view : views)
        for (auto &[face, seen] : facesSeen(view, colours)) {
            if (seen.pixels < 3) continue;  // a sliver, too thin to judge
            faces.insert(face);
            EXPECT_EQ(seen.facing, std::set<int>{pointInsideFace[face]}) << "face " << face << " is out of place";
            EXPECT_GE(seen.ofColour[face], seen.pixels * 9 / 10)
                << "face " << face << " is not in colour " << face << " (" << seen.ofColour[face] << " of "
                << seen.pixels << " pixels)";
        }
    EXPECT_EQ(faces.size(), 12u);
    // Faces 0 and 11, the top's and the bottom's, are both red.
    EXPECT_TRUE(faces.count(0) && faces.count(11));
}
