// Strips and meshes from static tables: the pennant of two triangle strips
// and the bronze arch of a quad mesh.

#include "harness.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoCoordinate3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace examples;

// ---- pennant-flag ------------------------------------------------------------

TEST(PennantFlag, ALightBlueFlagOfThirtyTrianglesOnAGreyPoleOfSixLitOnBothSides)
{
    VirtualDisplay display;
    Program program(display, "pennant-flag");
    SteadyView shown = steadyView(program, "Triangle Strip Set: Pennant");
    SoNode *pennant = shown.dump.user();
    ASSERT_TRUE(pennant);

    // One colour per strip: 30 triangles of the flag's, 6 of the pole's.
    const SbColor lightBlue(0.5f, 0.5f, 1), grey(0.4f, 0.4f, 0.4f);
    std::map<std::tuple<float, float, float>, int> trianglesOfColour;
    for (const ShapeTriangle &t : trianglesOf(pennant)) {
        EXPECT_EQ(t[0].colour, t[1].colour);
        EXPECT_EQ(t[0].colour, t[2].colour);
        ++trianglesOfColour[{t[0].colour[0], t[0].colour[1], t[0].colour[2]}];
    }
    EXPECT_EQ(trianglesOfColour, (std::map<std::tuple<float, float, float>, int>{{{0.5f, 0.5f, 1.0f}, 30},
                                                                                    {{0.4f, 0.4f, 0.4f}, 6}}));
    // The pole stands from the ground to y = 15, the flag reaches out to x = 15.
    SbBox3f box = worldBounds(shown.dump.whole(), pennant);
    EXPECT_TRUE(near(box.getMin(), SbVec3f(-0.5f, 0, -2.5f), 1e-4f));
    EXPECT_TRUE(near(box.getMax(), SbVec3f(15, 15, 0.5f), 1e-4f));

    // On the screen, every pixel of the flag is light blue, those that show
    // its back as well as those that show its front (the flag folds over
    // once), and every pixel of the pole grey.
    Picture &p = shown.picture;
    p.save(testOutputDir() + "/pennant.png");
    ColourTest flagColour = shadeOf(lightBlue), poleColour = [](Rgb c) { return isNeutral(c) && c.g > 30; };
    int flag = 0, pole = 0, wrong = 0;
    for (const FaceSample &s : samplesInsideFaces(shown.dump.whole(), p, 2, 1)) {
        Rgb c = p.at(s.x, s.y);
        bool ok = s.hit.part == 0 ? flagColour(c) : poleColour(c);
        (s.hit.part == 0 ? flag : pole)++;
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << (s.hit.part == 0 ? "flag" : "pole") << " pixel " << s.x << "," << s.y << " is " << c.r
                          << " " << c.g << " " << c.b;
    }
    EXPECT_GT(flag, 100);
    EXPECT_GT(pole, 10);
    EXPECT_EQ(wrong, 0);

    // The pennant is in view, and the flag flies from the top of the pole:
    // it lies right of the pole, in the upper part of the picture.
    expectWholeAndCentred(p, notBlack, "the pennant");
    std::optional<Rect> flagArea = p.bounds(flagColour), poleArea = p.bounds(poleColour);
    ASSERT_TRUE(flagArea && poleArea);
    EXPECT_GT(poleArea->height, poleArea->width * 6) << "the pole is not a tall thin upright";
    EXPECT_GE(flagArea->x, poleArea->x);
    EXPECT_GT(flagArea->width, poleArea->width * 4);
    EXPECT_LT(flagArea->bottom(), poleArea->y + poleArea->height / 3);

    shown.window.close();
    EXPECT_EQ(program.wait(), 0);
}

// ---- arch-grid ---------------------------------------------------------------

TEST(ArchGrid, AClosedBronzeArchFromTheGroundToItsCrown)
{
    VirtualDisplay display;
    Program program(display, "arch-grid");
    SteadyView shown = steadyView(program, "Quad Mesh: Arch");
    SoNode *arch = shown.dump.user();
    ASSERT_TRUE(arch);
    const SbColor bronze(0.78f, 0.57f, 0.11f);

    // 60 points; the feet stand on y = 0 from x = -13 to 13, the crown
    // reaches y = 28.8, thicker at the feet than at the crown.
    SoCoordinate3 *coords = shown.dump.find<SoCoordinate3>();
    ASSERT_TRUE(coords);
    EXPECT_EQ(coords->point.getNum(), 60);
    SbBox3f box = worldBounds(shown.dump.whole(), arch);
    EXPECT_TRUE(near(box.getMin(), SbVec3f(-13, 0, -1.5f), 1e-4f));
    EXPECT_TRUE(near(box.getMax(), SbVec3f(13, 28.8f, 1.5f), 1e-4f));
    // The arch is the same left and right, front and back: every point
    // has its mirror images across x = 0 and across z = 0.
    for (int i = 0; i < coords->point.getNum(); ++i) {
        SbVec3f v = coords->point[i];
        for (SbVec3f mirror : {SbVec3f(-v[0], v[1], v[2]), SbVec3f(v[0], v[1], -v[2])}) {
            bool found = false;
            for (int j = 0; j < coords->point.getNum(); ++j) found = found || near(coords->point[j], mirror, 1e-4f);
            EXPECT_TRUE(found) << "point " << i << " (" << v[0] << ", " << v[1] << ", " << v[2]
                               << ") has no mirror image";
        }
    }

    // 4 by 11 quadrilaterals, two triangles each, all bronze. The mesh is
    // closed around its cross-section: every edge is shared by two
    // triangles, except those across the two feet, where the arch meets
    // the ground.
    std::vector<ShapeTriangle> triangles = trianglesOf(arch);
    EXPECT_EQ(triangles.size(), 88u);
    using Key = std::tuple<long, long, long>;
    auto key = [](const SbVec3f &v) {
        return Key{std::lround(v[0] * 100), std::lround(v[1] * 100), std::lround(v[2] * 100)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (const ShapeTriangle &t : triangles) {
        EXPECT_TRUE(near(SbVec3f(t[0].colour.getValue()), SbVec3f(bronze.getValue()), 1e-4f));
        for (int i = 0; i < 3; ++i) {
            Key a = key(t[i].point), b = key(t[(i + 1) % 3].point);
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    int open = 0;
    for (auto &[edge, n] : edges) {
        bool acrossAFoot = std::get<1>(edge.first) == 0 && std::get<1>(edge.second) == 0;
        if (acrossAFoot || n == 2) continue;
        if (++open <= 5)
            ADD_FAILURE() << "edge from (" << std::get<0>(edge.first) / 100.0 << ", " << std::get<1>(edge.first) / 100.0
                          << ", " << std::get<2>(edge.first) / 100.0 << ") to (" << std::get<0>(edge.second) / 100.0
                          << ", " << std::get<1>(edge.second) / 100.0 << ", " << std::get<2>(edge.second) / 100.0
                          << ") borders " << n << " triangles";
    }
    EXPECT_EQ(open, 0);

    // On the screen: bronze, the whole arch in view, both feet on the
    // ground and the open space under the crown between them.
    Picture &p = shown.picture;
    p.save(testOutputDir() + "/arch.png");
    ColourTest isBronze = shadeOf(bronze);
    EXPECT_GT(p.fraction(isBronze) / p.fraction(notBlack), 0.9) << "the arch is not bronze";
    expectWholeAndCentred(p, notBlack, "the arch");
    auto [crownX, crownY] = pixelOf(shown, SbVec3f(0, 28.2f, 0));
    auto [leftX, leftY] = pixelOf(shown, SbVec3f(-11.5f, 0.3f, 1.5f));
    auto [rightX, rightY] = pixelOf(shown, SbVec3f(11.5f, 0.3f, 1.5f));
    auto [middleX, middleY] = pixelOf(shown, SbVec3f(0, 10, 0));
    EXPECT_TRUE(isBronze(p.at(crownX, crownY))) << "no crown";
    EXPECT_TRUE(isBronze(p.at(leftX, leftY - 1))) << "no left foot";
    EXPECT_TRUE(isBronze(p.at(rightX, rightY - 1))) << "no right foot";
    EXPECT_TRUE(isBlack(p.at(middleX, middleY))) << "the space under the arch is filled";

    shown.window.close();
    EXPECT_EQ(program.wait(), 0);
}
