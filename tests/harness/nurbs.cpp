// nurbs.cpp - NURBS curves and patches worked out from a scene's numbers, and
// a running program held with its first full picture and its scene.
//
// The toolkit cuts NURBS shapes into lines and triangles only inside an
// OpenGL context, which the test process has not got. So the tests evaluate
// the curves and patches themselves, from the control points and knots of
// the scene the program shows (de Boor's algorithm), and look for them in
// the picture where the program's camera puts them.

#include "internal.h"

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoNurbsSurface.h>

#include <algorithm>

namespace examples {

// Computes where points of NURBS curves and patches lie and samples a program's picture there.
// Control points and knots are copied out of the dumped scene by curveIn and patchIn, evaluated by
// bSpline in the shape's own space, and only then moved to world space by the stored matrix.
// ShownProgram holds the running program, its picture and its scene together, so a world point can
// go through onScreen to a pixel and be tested with at or near.
std::string pointText(const SbVec3f &v)
{
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}

SbVec3f transformPoint(const SbMatrix &m, const SbVec3f &p)
{
    SbVec3f out;
    m.multVecMatrix(p, out);
    return out;
}

std::vector<SbVec3f> pointsOf(const SoCoordinate3 *coordinates)
{
    const SbVec3f *first = coordinates->point.getValues(0);
    return std::vector<SbVec3f>(first, first + coordinates->point.getNum());
}

std::vector<float> valuesOf(const SoMFFloat &field)
{
    return std::vector<float>(field.getValues(0), field.getValues(0) + field.getNum());
}

namespace {

// Each control point as given, naming each that differs.
void expectPoints(const std::vector<SbVec3f> &actual, const std::vector<SbVec3f> &expected)
{
    // ASSERT leaves only this helper, before any index could run past the shorter list; nurbsGroup
    // carries on and still returns the group.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(actual[i] == expected[i]) << "control point " << i << " is " << pointText(actual[i]) << ", not "
                                              << pointText(expected[i]);
}

} // namespace

SoGroup *nurbsGroup(const SceneDump &dump, SoNode *shape, float complexity, const std::vector<SbVec3f> &points)
{
    SoSearchAction search;
    search.setNode(shape);
    search.apply(dump.user());
    if (!search.getPath()) {
        ADD_FAILURE() << "the shape is not in the program's scene";
        return nullptr;
    }
    // The path ends at the shape itself, so one step up from the tail is its parent group, which
    // belongs to the dump's scene.
    SoGroup *group = static_cast<SoGroup *>(search.getPath()->getNodeFromTail(1));
    SoComplexity *complexityNode = findNode<SoComplexity>(group);
    SoCoordinate3 *pointsNode = findNode<SoCoordinate3>(group);
    if (!complexityNode || !pointsNode) {
        ADD_FAILURE() << "the shape's group has no complexity or no control points";
        return nullptr;
    }
    EXPECT_FLOAT_EQ(complexityNode->value.getValue(), complexity);
    expectPoints(pointsOf(pointsNode), points);
    return group;
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

// Needs at least as many points as the order, and as many knots as points plus order, in ascending
// order; nothing here checks this.
SbVec3f bSpline(const std::vector<SbVec3f> &points, const std::vector<float> &knots, int order, float t)
{
    int degree = order - 1, n = int(points.size());
    // Finds the knot interval holding t, stopping at the last one so that the curve's end still
    // has a span. With 5 points, order 4 and knots 0 0 0 0 1 2 2 2 2, both t = 1 and t = 2 give
    // span 4, and points 1 to 4 take part.
    int span = degree;
    while (span < n - 1 && t >= knots[span + 1]) ++span;
    std::vector<SbVec3f> d(points.begin() + span - degree, points.begin() + span + 1);
    // Each round blends neighbours in place. Running j downwards keeps d[j - 1] at its value from
    // the previous round until it has been used.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            float left = knots[j + span - degree], right = knots[j + 1 + span - r];
            // Repeated knots can make the interval empty; the test avoids dividing by zero. With
            // the knots above, t = 1.5, r = 1 and j = 3, left is 1, right is 2 and alpha is 0.5.
            float alpha = right > left ? (t - left) / (right - left) : 0.0f;
            d[j] = d[j - 1] * (1 - alpha) + d[j] * alpha;
        }
    return d[degree];
}

SbVec3f SplineCurve::at(float t) const { return transformPoint(world, bSpline(points, knots, order, t)); }

std::vector<SbVec3f> SplineCurve::samples(int count) const
{
    std::vector<SbVec3f> along;
    // Both ends are included, so a count of 4 gives 5 points; count must be above zero.
    for (int i = 0; i <= count; ++i) along.push_back(at(start() + (end() - start()) * i / count));
    return along;
}

SplineCurve curveIn(const SceneDump &dump)
{
    SoNurbsCurve *curve = findNode<SoNurbsCurve>(dump.user());
    SoCoordinate3 *coordinates = findNode<SoCoordinate3>(dump.user());
    EXPECT_TRUE(curve && coordinates);
    // EXPECT_TRUE records the failure but does not return, so this check keeps the null pointers
    // from being used.
    if (!curve || !coordinates) return {};
    SplineCurve c{pointsOf(coordinates), valuesOf(curve->knotVector), 0, localToWorld(dump.whole(), curve)};
    EXPECT_EQ(int(c.points.size()), curve->numControlPoints.getValue());
    // The order is not stated anywhere: it is the knots' count less the points'.
    c.order = int(c.knots.size()) - int(c.points.size());
    return c;
}

SbVec3f SplinePatch::at(float s, float t) const
{
    std::vector<SbVec3f> across;
    for (int j = 0; j < tCount; ++j) {
        // The s index runs fastest in the point list: with sCount 4, row 2 is points 8 to 11. Each
        // row is reduced to one point at s, and those points then form the control points of a
        // curve in t.
        std::vector<SbVec3f> row(points.begin() + j * sCount, points.begin() + (j + 1) * sCount);
        across.push_back(bSpline(row, sKnots, int(sKnots.size()) - sCount, s));
    }
    return transformPoint(world, bSpline(across, tKnots, int(tKnots.size()) - tCount, t));
}

SplinePatch patchIn(const SceneDump &dump)
{
    SoNurbsSurface *surface = findNode<SoNurbsSurface>(dump.user());
    SoCoordinate3 *coordinates = findNode<SoCoordinate3>(dump.user());
    EXPECT_TRUE(surface && coordinates);
    if (!surface || !coordinates) return {};
    return {pointsOf(coordinates),
            valuesOf(surface->uKnotVector),
            valuesOf(surface->vKnotVector),
            surface->numUControlPoints.getValue(),
            surface->numVControlPoints.getValue(),
            localToWorld(dump.whole(), surface)};
}

// Members are initialised in the order the class declares them, and each step here uses an earlier
// one: the window needs the program, the picture needs the window. Waiting for the picture first
// means the scene is dumped after something has been drawn.
ShownProgram::ShownProgram(const std::string &name, RunOptions options, const std::string &label)
    : program(display, name, options), window(program.window(manifestEntry(name).title)),
      picture(window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.3; })),
      dump(program.dump())
{
    picture.save(testOutputDir() + "/" + (label.empty() ? name : label) + ".png");
}

SoGroup *ShownProgram::child(int i) const
{
    return static_cast<SoGroup *>(static_cast<SoGroup *>(dump.user())->getChild(i));
}

SbVec2f ShownProgram::onScreen(const SbVec3f &world) const
{
    auto at = screenPoint(dump.whole(), world, {0, 0, picture.width(), picture.height()});
    // The point (-100, -100) stands for no place on screen: near finds nothing around it for a
    // radius under 100, but at clamps it to the corner pixel (0, 0).
    return at ? SbVec2f(float(at->first), float(at->second)) : SbVec2f(-100, -100);
}

Rgb ShownProgram::at(const SbVec2f &p) const
{
    return picture.at(std::clamp(int(p[0]), 0, picture.width() - 1), std::clamp(int(p[1]), 0, picture.height() - 1));
}

bool ShownProgram::near(const SbVec2f &p, int radius, const ColourTest &test) const
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // Scans a square, so radius 1 covers 9 pixels; those outside the picture are skipped,
            // not clamped.
            int x = int(p[0]) + dx, y = int(p[1]) + dy;
            if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height() && test(picture.at(x, y)))
                return true;
        }
    return false;
}

} // namespace examples
