// The B-spline curves of spline-path and even-spline-path: where the knots
// put their ends, and how the curve and its shadow show over the floor.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoNurbsCurve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace examples;

namespace {

// The curves' own colour, (1, 0, 0.1), as it shows unlit.
bool isCurveRed(Rgb c) { return c.r >= 250 && c.g <= 6 && std::abs(c.b - 25) <= 6; }

// The lessons' own numbers, written out here, not read from the programs:
// a control point or knot moved a little changes the picture by less than
// a reference picture can tell.
struct Tables {
    const char *program;
    std::vector<SbVec3f> points;
    std::vector<float> knots;
    float complexity;
};
const Tables curveTables[] = {
    {"spline-path",
     {{4, -6, 6}, {-4, 1, 0}, {-1.5f, 5, -6}, {0, 2, -2}, {1.5f, 5, -6}, {4, 1, 0}, {-4, -6, 6}},
     {1, 2, 3, 4, 5, 5, 6, 7, 8, 9},
     0.8f},
    {"even-spline-path",
     {{6, 0, 6}, {-5.5f, 0.5f, 5.5f}, {-5, 1, -5}, {4.5f, 1.5f, -4.5f}, {4, 2, 4}, {-3.5f, 2.5f, 3.5f}, {-3, 3, -3},
      {2.5f, 3.5f, -2.5f}, {2, 4, 2}, {-1.5f, 4.5f, 1.5f}, {-1, 5, -1}, {0.5f, 5.5f, -0.5f}, {0, 6, 0}},
     {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10},
     0.8f},
};

const char *const curvePrograms[] = {"spline-path", "even-spline-path"};
std::string curveName(const ::testing::TestParamInfo<const char *> &info) { return caseName(info.param); }

class EveryCurve : public ::testing::TestWithParam<const char *> {};

} // namespace

TEST(NurbsCurveTables, EachProgramDrawsTheLessonsControlPointsAndKnots)
{
    for (const Tables &t : curveTables) {
        const char *program = t.program;
        SCOPED_TRACE(program);
        VirtualDisplay display;
        Program running(display, program);
        running.window(manifestEntry(program).title);
        SceneDump dump = running.dump();
        // The curve's group: its complexity, points and line width come before it.
        SoNurbsCurve *curve = dump.find<SoNurbsCurve>();
        ASSERT_TRUE(curve);
        SoGroup *group = nurbsGroup(dump, curve, t.complexity, t.points);
        ASSERT_TRUE(group);

        EXPECT_EQ(curve->numControlPoints.getValue(), int(t.points.size()));
        EXPECT_EQ(valuesOf(curve->knotVector), t.knots);
        SoDrawStyle *style = findNode<SoDrawStyle>(group);
        ASSERT_TRUE(style);
        EXPECT_FLOAT_EQ(style->lineWidth.getValue(), 4);
    }
}

TEST_P(EveryCurve, TheKnotsDecideWhetherItsEndsMeetItsEndControlPoints)
{
    const char *program = GetParam();
    bool clamped = std::string(program) == "even-spline-path";
    ShownProgram shown(program);
    SplineCurve curve = curveIn(shown.dump);
    ASSERT_EQ(curve.order, clamped ? 4 : 3);
    SbVec3f first = transformPoint(curve.world, curve.points.front()), last = transformPoint(curve.world, curve.points.back());
    SbVec3f start = curve.at(curve.start()), end = curve.at(curve.end());
    if (clamped) {
        EXPECT_TRUE(near(start, SbVec3f(6, 0, 6), 1e-5f));
        EXPECT_TRUE(near(end, SbVec3f(0, 6, 0), 1e-5f));
    } else {
        EXPECT_GT((start - first).length(), 1.0f) << "the curve starts at its first control point";
        EXPECT_GT((end - last).length(), 1.0f) << "the curve ends at its last control point";
    }

    // The picture shows the curve wherever it runs above the floor, and
    // both ends of the clamped one.
    int drawn = 0, above = 0;
    for (const SbVec3f &p : curve.samples(60)) {
        if (p[1] < -4.5f) continue;  // under the floor: hidden
        ++above;
        if (shown.near(shown.onScreen(p), 2, isCurveRed)) ++drawn;
    }
    EXPECT_GE(drawn, above * 9 / 10) << "only " << drawn << " of " << above << " points of the curve are drawn";
    if (clamped) {
        EXPECT_TRUE(shown.near(shown.onScreen(start), 2, isCurveRed)) << "no curve at its start";
        EXPECT_TRUE(shown.near(shown.onScreen(end), 2, isCurveRed)) << "no curve at its end";
    }
}

TEST_P(EveryCurve, IsRedUnlitAndFourPixelsWide_ItsShadowDarkOnTheFloor)
{
    ShownProgram shown(GetParam());
    SplineCurve curve = curveIn(shown.dump);

    // The visible group draws the curve in its base colour, unlit. The
    // picture cannot tell: lines without normals show the same red lit.
    SoLightModel *model = findNode<SoLightModel>(shown.child(0));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->model.getValue(), int(SoLightModel::BASE_COLOR));

    // Across the curve, where it is drawn, its red is one flat colour 4
    // pixels wide: measured on the screen perpendicular to the curve.
    std::vector<double> widths;
    std::vector<SbVec3f> along = curve.samples(80);
    int darker = 0, looked = 0;
    for (size_t i = 1; i + 1 < along.size(); ++i) {
        if (along[i][1] < -4.5f) continue;
        SbVec2f at = shown.onScreen(along[i]), tangent = shown.onScreen(along[i + 1]) - shown.onScreen(along[i - 1]);
        if (tangent.length() < 1) continue;
        tangent.normalize();
        SbVec2f across(-tangent[1], tangent[0]);
        if (isCurveRed(shown.at(at))) {
            double width = 0.1;
            for (int sign : {-1, 1})
                for (double d = 0.1; d < 10; d += 0.1) {
                    if (!isCurveRed(shown.at(at + across * float(sign * d)))) break;
                    width += 0.1;
                }
            widths.push_back(width);
        }

        // Its shadow: darker than the floor a few pixels to either side.
        auto flat = [&](size_t k) { return shown.onScreen(SbVec3f(along[k][0], -4.9f, along[k][2])); };
        SbVec2f shade = flat(i), shadeTangent = flat(i + 1) - flat(i - 1);
        if (shadeTangent.length() < 1) continue;
        shadeTangent.normalize();
        SbVec2f shadeAcross(-shadeTangent[1], shadeTangent[0]);
        Rgb on = shown.at(shade), left = shown.at(shade + shadeAcross * 7.0f), right = shown.at(shade - shadeAcross * 7.0f);
        if (isCurveRed(on) || isCurveRed(left) || isCurveRed(right)) continue;  // the curve in front
        ++looked;
        if (brightness(on) < 0.85 * brightness(left) && brightness(on) < 0.85 * brightness(right)) ++darker;
    }
    ASSERT_GE(widths.size(), 20u);
    std::sort(widths.begin(), widths.end());
    double median = widths[widths.size() / 2];
    EXPECT_GE(median, 3.0) << "the curve is too thin";
    EXPECT_LE(median, 5.0) << "the curve is too wide";
    ASSERT_GE(looked, 20);
    EXPECT_GE(darker, looked * 3 / 4) << "the shadow is dark at only " << darker << " of " << looked
                                      << " points below the curve";
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryCurve, ::testing::ValuesIn(curvePrograms), curveName);
