// NURBS curves and surfaces over the plank floor: spline-path and
// even-spline-path draw a B-spline curve, patch-sheet and cut-patch-sheet a
// Bezier patch, whole and with a hole trimmed out of it; each lays a
// flattened instance of its shape on the floor as its shadow.
//
// The toolkit cuts NURBS shapes into lines and triangles only inside an
// OpenGL context, which the test process has not got. So the tests evaluate
// the curves and patches themselves, from the control points and knots of
// the scene the program shows (de Boor's algorithm), and look for them in
// the picture where the program's camera puts them.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoNurbsProfile.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoProfileCoordinate2.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <cmath>

using namespace examples;
namespace fs = std::filesystem;

namespace {

std::string describe(const SbVec3f &v)
{
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}

SbVec3f apply(const SbMatrix &m, const SbVec3f &p)
{
    SbVec3f out;
    m.multVecMatrix(p, out);
    return out;
}

// A point of the B-spline of `order` with control points `points` and knot
// vector `knots` at parameter t (de Boor's algorithm).
SbVec3f bSpline(const std::vector<SbVec3f> &points, const std::vector<float> &knots, int order, float t)
{
    int degree = order - 1, n = int(points.size());
    int span = degree;
    while (span < n - 1 && t >= knots[span + 1]) ++span;
    std::vector<SbVec3f> d(points.begin() + span - degree, points.begin() + span + 1);
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            float left = knots[j + span - degree], right = knots[j + 1 + span - r];
            float alpha = right > left ? (t - left) / (right - left) : 0.0f;
            d[j] = d[j - 1] * (1 - alpha) + d[j] * alpha;
        }
    return d[degree];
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

// The curve a curve program shows, as its control points and knots define
// it, in world coordinates.
struct Curve {
    std::vector<SbVec3f> points;
    std::vector<float> knots;
    int order = 0;
    SbMatrix world;
    float start() const { return knots[order - 1]; }
    float end() const { return knots[points.size()]; }
    SbVec3f at(float t) const { return apply(world, bSpline(points, knots, order, t)); }
    std::vector<SbVec3f> samples(int count) const
    {
        std::vector<SbVec3f> along;
        for (int i = 0; i <= count; ++i) along.push_back(at(start() + (end() - start()) * i / count));
        return along;
    }
};

Curve curveIn(const SceneDump &dump)
{
    SoNurbsCurve *curve = findNode<SoNurbsCurve>(dump.user());
    SoCoordinate3 *coordinates = findNode<SoCoordinate3>(dump.user());
    EXPECT_TRUE(curve && coordinates);
    if (!curve || !coordinates) return {};
    Curve c{pointsOf(coordinates), valuesOf(curve->knotVector), 0, localToWorld(dump.whole(), curve)};
    EXPECT_EQ(int(c.points.size()), curve->numControlPoints.getValue());
    // The order is not stated anywhere: it is the knots' count less the points'.
    c.order = int(c.knots.size()) - int(c.points.size());
    return c;
}

// The patch a surface program shows, in world coordinates, at the surface
// parameters (s, t), both 0 to 1; its control points run along s first.
struct Patch {
    std::vector<SbVec3f> points;
    std::vector<float> sKnots, tKnots;
    int sCount = 0, tCount = 0;
    SbMatrix world;
    SbVec3f at(float s, float t) const
    {
        std::vector<SbVec3f> across;
        for (int j = 0; j < tCount; ++j) {
            std::vector<SbVec3f> row(points.begin() + j * sCount, points.begin() + (j + 1) * sCount);
            across.push_back(bSpline(row, sKnots, int(sKnots.size()) - sCount, s));
        }
        return apply(world, bSpline(across, tKnots, int(tKnots.size()) - tCount, t));
    }
};

Patch patchIn(const SceneDump &dump)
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

int brightness(Rgb c) { return c.r + c.g + c.b; }

// The curves' own colour, (1, 0, 0.1), as it shows unlit.
bool isCurveRed(Rgb c) { return c.r >= 250 && c.g <= 6 && std::abs(c.b - 25) <= 6; }
// The plain green of the test rug, lit more or less brightly.
bool isRugGreen(Rgb c) { return c.g >= 60 && c.g > 2 * c.r && c.g > 2 * c.b; }
// Grey: what a white material shows untextured under white lights.
bool isPlain(Rgb c)
{
    int most = std::max({c.r, c.g, c.b});
    return most > 40 && most - std::min({c.r, c.g, c.b}) <= 4 + most / 16;
}

// A running program of the four, its first full picture and its scene.
struct Shown {
    VirtualDisplay display;
    Program program;
    Window window;
    Picture picture;
    SceneDump dump;
    Shown(const std::string &name, RunOptions options = {}, const std::string &label = "")
        : program(display, name, options), window(program.window(manifestEntry(name).title)),
          picture(window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.3; })),
          dump(program.dump())
    {
        picture.save(testOutputDir() + "/" + (label.empty() ? name : label) + ".png");
    }
    SoGroup *child(int i) const { return static_cast<SoGroup *>(static_cast<SoGroup *>(dump.user())->getChild(i)); }
    // Where a world point shows in the picture; off the picture if out of view.
    SbVec2f onScreen(const SbVec3f &world) const
    {
        auto at = screenPoint(dump.whole(), world, {0, 0, picture.width(), picture.height()});
        return at ? SbVec2f(float(at->first), float(at->second)) : SbVec2f(-100, -100);
    }
    Rgb at(const SbVec2f &p) const
    {
        return picture.at(std::clamp(int(p[0]), 0, picture.width() - 1), std::clamp(int(p[1]), 0, picture.height() - 1));
    }
    // Whether a pixel within `radius` of p passes `test`.
    bool near(const SbVec2f &p, int radius, const ColourTest &test) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                int x = int(p[0]) + dx, y = int(p[1]) + dy;
                if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height() && test(picture.at(x, y)))
                    return true;
            }
        return false;
    }
};

struct Shape {
    const char *program;
    bool curve;  // a curve program; otherwise a surface program
    SbVec3f cameraAt, cameraTarget;
};
const Shape shapes[] = {
    {"spline-path", true, {-6, 8, 20}, {0, -2, -4}},
    {"even-spline-path", true, {-6, 8, 20}, {0, -2, -4}},
    {"patch-sheet", false, {-8.5f, 13, 23}, {-2, -2, -4}},
    {"cut-patch-sheet", false, {-8.5f, 13, 23}, {-2, -2, -4}},
};

void PrintTo(const Shape &shape, std::ostream *out) { *out << shape.program; }
std::string shapeName(const ::testing::TestParamInfo<Shape> &info)
{
    std::string name = info.param.program;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class EveryShape : public ::testing::TestWithParam<Shape> {};
class EveryCurve : public ::testing::TestWithParam<Shape> {};

} // namespace

// ---------------------------------------------------------------- all four

TEST_P(EveryShape, StartsWithItsOwnCamera_AndTurnsTheViewAboutItsTarget)
{
    const Shape &shape = GetParam();
    Shown shown(shape.program);
    SoCamera *camera = shown.dump.find<SoCamera>();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(near(camera->position.getValue(), shape.cameraAt, 1e-4f));
    // It looks straight at the target, upright: its x axis stays level.
    SbVec3f looking, sideways;
    camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), looking);
    camera->orientation.getValue().multVec(SbVec3f(1, 0, 0), sideways);
    SbVec3f towards = shape.cameraTarget - shape.cameraAt;
    towards.normalize();
    EXPECT_GT(looking.dot(towards), 0.99999f) << "looking along " << describe(looking);
    EXPECT_NEAR(sideways[1], 0.0f, 1e-4f) << "the camera is tilted sideways";
    // Its focal point, about which the viewer turns the view, is the target.
    SbVec3f focalPoint = camera->position.getValue() + looking * camera->focalDistance.getValue();
    EXPECT_TRUE(near(focalPoint, shape.cameraTarget, 1e-3f)) << "the focal point";

    // So the target shows in the middle of the picture, and stays there
    // when a drag turns the view.
    auto middleOf = [&](const SceneDump &dump) {
        auto at = screenPoint(dump.whole(), shape.cameraTarget, {0, 0, shown.picture.width(), shown.picture.height()});
        return at ? SbVec2f(float(at->first), float(at->second)) : SbVec2f(-100, -100);
    };
    int w = shown.picture.width(), h = shown.picture.height();
    SbVec2f before = middleOf(shown.dump);
    EXPECT_NEAR(before[0], w / 2.0, 2);
    EXPECT_NEAR(before[1], h / 2.0, 2);
    SbRotation first = camera->orientation.getValue();
    shown.window.drag(w / 2, h / 2, w / 2 + w / 8, h / 2 - h / 16);
    SceneDump turned = shown.program.waitForScene([&](const SceneDump &d) {
        SoCamera *c = d.find<SoCamera>();
        return c && !c->orientation.getValue().equals(first, 1e-2f);
    });
    SbVec2f after = middleOf(turned);
    EXPECT_NEAR(after[0], w / 2.0, 3) << "the view turned about another point";
    EXPECT_NEAR(after[1], h / 2.0, 3) << "the view turned about another point";
}

TEST_P(EveryShape, TheFloorLiesAtYMinusFive_DoubledAndTurnedAQuarterTurn)
{
    // Wherever the quarter turn stands (in the floor group, or at the top
    // of the scene), the floor ends up in the same place: the text's
    // coordinates doubled along x and z, moved by (-12, -5, -5), turned a
    // quarter turn about y.
    const Shape &shape = GetParam();
    Shown shown(shape.program);
    SbRotation quarterTurn(SbVec3f(0, 1, 0), 1.5707964f);
    auto expected = [&](const SbVec3f &p) {
        SbVec3f turned;
        quarterTurn.multVec(SbVec3f(2 * p[0] - 12, p[1] - 5, 2 * p[2] - 5), turned);
        return turned;
    };
    SoSpotLight *light = findNode<SoSpotLight>(shown.dump.user());
    ASSERT_TRUE(light);
    SbMatrix world = localToWorld(shown.dump.whole(), light);
    for (SbVec3f p : {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0), SbVec3f(0, 0, 1), SbVec3f(12, 0, -8)})
        EXPECT_TRUE(near(apply(world, p), expected(p), 1e-4f)) << "the floor text's point " << describe(p);

    // Only the floor group holds the turn in the curve programs; in the
    // surface programs the root's first child does, for everything.
    SoGroup *floor = shown.child(shape.curve ? 1 : 2);
    SoNode *first = shape.curve ? floor->getChild(0) : static_cast<SoGroup *>(shown.dump.user())->getChild(0);
    EXPECT_EQ(std::string(first->getTypeId().getName().getString()), "Rotation");
    EXPECT_EQ(floor->getNumChildren(), shape.curve ? 4 : 3);
}

TEST_P(EveryShape, TheShadowIsTheShapeItself_FlattenedToJustAboveTheFloor)
{
    const Shape &shape = GetParam();
    Shown shown(shape.program);
    SoGroup *root = static_cast<SoGroup *>(shown.dump.user());
    SoGroup *full = shown.child(shape.curve ? 0 : 1);
    SoGroup *shadow = shown.child(root->getNumChildren() - 1);
    SoNode *shapeGroup = full->getChild(full->getNumChildren() - 1);
    ASSERT_EQ(childIndex(shadow, shapeGroup), shadow->getNumChildren() - 1) << "the shadow does not share the shape";

    // Unlit, dark brown, see-through: half in the curve programs, less in
    // the surface programs.
    SoLightModel *model = findNode<SoLightModel>(shadow);
    SoBaseColor *colour = findNode<SoBaseColor>(shadow);
    SoMaterial *material = findNode<SoMaterial>(shadow);
    ASSERT_TRUE(model && colour && material);
    EXPECT_EQ(model->model.getValue(), int(SoLightModel::BASE_COLOR));
    EXPECT_TRUE(colour->rgb[0].equals(SbColor(0.21f, 0.15f, 0.09f), 1e-6f));
    EXPECT_FLOAT_EQ(material->transparency[0], shape.curve ? 0.5f : 0.3f);

    // Through the shadow group every point of the shape, high or low,
    // lands at y = -4.9, straight below where it is drawn in full.
    SoSearchAction search;
    search.setNode(shapeGroup);
    search.setInterest(SoSearchAction::ALL);
    search.apply(root);
    ASSERT_EQ(search.getPaths().getLength(), 2);
    SbMatrix inFull = localToWorld(full, shapeGroup), inShadow = localToWorld(shadow, shapeGroup);
    SbMatrix above = localToWorld(shown.dump.whole(), full);  // the root's turn, if any
    for (SbVec3f p : {SbVec3f(0, 0, 0), SbVec3f(4, -6, 6), SbVec3f(-2, 6, 1), SbVec3f(5, 3, -6)}) {
        SbVec3f drawn = apply(above, apply(inFull, p)), flat = apply(above, apply(inShadow, p));
        EXPECT_TRUE(near(flat, SbVec3f(drawn[0], -4.9f, drawn[2]), 1e-4f)) << "the shadow of " << describe(drawn);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryShape, ::testing::ValuesIn(shapes), shapeName);

TEST(PlankFloor, TheTextReadsAsPanelsOfStripsOfOneBoard)
{
    Shown shown("spline-path");
    SoGroup *floor = shown.child(1);
    ASSERT_EQ(floor->getNumChildren(), 4);
    SoGroup *text = static_cast<SoGroup *>(floor->getChild(3));

    auto typesOf = [](SoGroup *group) {
        std::vector<std::string> names;
        for (int i = 0; i < group->getNumChildren(); ++i)
            names.push_back(group->getChild(i)->getTypeId().getName().getString());
        return names;
    };
    EXPECT_EQ(typesOf(text), (std::vector<std::string>{"SpotLight", "ShapeHints", "Texture2Transform", "Texture2",
                                                      "NormalBinding", "Material", "Separator", "Translation",
                                                      "Separator", "Translation", "Separator"}));

    // Three panels 4.24 apart, each of eight strips 0.53 apart, each of three
    // boards end to end: at each level every one is an instance of one node.
    SoGroup *panel = static_cast<SoGroup *>(text->getChild(6));
    SoGroup *strip = static_cast<SoGroup *>(panel->getChild(0));
    struct Level {
        const char *name;
        SoGroup *group;
        int firstInstance, children;
        const char *instanced;
        float stepX;  // along x between two instances
    } levels[] = {
        {"the floor", text, 6, 11, "FloorPanel", 4.24f},
        {"a panel", panel, 0, 15, "FloorStrip", 0.53f},
        {"a strip", strip, 0, 5, "FloorBoard", 0.0f},
    };
    for (const auto &level : levels) {
        SCOPED_TRACE(level.name);
        ASSERT_EQ(level.group->getNumChildren(), level.children);
        SoNode *instance = level.group->getChild(level.firstInstance);
        EXPECT_EQ(std::string(instance->getName().getString()), level.instanced);
        for (int i = level.firstInstance; i < level.children; i += 2) {
            EXPECT_EQ(level.group->getChild(i), instance) << "child " << i << " is not the same node";
            if (i + 1 == level.children) break;
            SoTranslation *step = dynamic_cast<SoTranslation *>(level.group->getChild(i + 1));
            ASSERT_TRUE(step) << "child " << i + 1 << " is no translation";
            EXPECT_FLOAT_EQ(step->translation.getValue()[0], level.stepX) << "child " << i + 1;
        }
    }

    // 72 boards on the screen from one board node: one face set of ten
    // vertices in the plane y = 0, 0.5 wide and 8 long, with four nail heads.
    SoSearchAction search;
    search.setType(SoFaceSet::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.setSearchingAll(TRUE);
    search.apply(text);
    ASSERT_EQ(search.getPaths().getLength(), 72);
    for (int i = 0; i < 72; ++i) EXPECT_EQ(search.getPaths()[i]->getTail(), search.getPaths()[0]->getTail());
    SoGroup *board = static_cast<SoGroup *>(strip->getChild(0));
    EXPECT_EQ(findNodes(board, SoCylinder::getClassTypeId()).size(), 4u);
    SoCoordinate3 *outlinePoints = findNode<SoCoordinate3>(board);
    ASSERT_TRUE(outlinePoints);
    ASSERT_EQ(outlinePoints->point.getNum(), 10);
    SbBox3f extent;
    for (const SbVec3f &p : pointsOf(outlinePoints)) extent.extendBy(p);
    EXPECT_TRUE(near(extent.getMin(), SbVec3f(0, 0, -8), 1e-6f));
    EXPECT_TRUE(near(extent.getMax(), SbVec3f(0.5f, 0, 0), 1e-6f));

    // The spot light, inside the text's separator so that it lights only
    // the floor, hangs above it pointing straight down; the boards are oak.
    SoSpotLight *light = static_cast<SoSpotLight *>(text->getChild(0));
    EXPECT_TRUE(near(light->location.getValue(), SbVec3f(6, 12, 2), 1e-6f));
    EXPECT_TRUE(near(light->direction.getValue(), SbVec3f(0, -1, 0), 1e-6f));
    EXPECT_FLOAT_EQ(light->cutOffAngle.getValue(), 0.9f);
    EXPECT_FLOAT_EQ(light->dropOffRate.getValue(), 0.2f);
    EXPECT_EQ(std::string(static_cast<SoTexture2 *>(text->getChild(3))->filename.getValue().getString()),
              "../../Data/models/oak.rgb");
}

// ---------------------------------------------------------------- the tables

namespace {

// The lessons' own numbers, written out here, not read from the programs:
// a control point or knot moved a little changes the picture by less than
// a reference picture can tell.
struct Tables {
    const char *program;
    std::vector<SbVec3f> points;
    std::vector<float> knots;  // the curve's, or the patch's in both directions
    float complexity;
};
const Tables lessonTables[] = {
    {"spline-path",
     {{4, -6, 6}, {-4, 1, 0}, {-1.5f, 5, -6}, {0, 2, -2}, {1.5f, 5, -6}, {4, 1, 0}, {-4, -6, 6}},
     {1, 2, 3, 4, 5, 5, 6, 7, 8, 9},
     0.8f},
    {"even-spline-path",
     {{6, 0, 6}, {-5.5f, 0.5f, 5.5f}, {-5, 1, -5}, {4.5f, 1.5f, -4.5f}, {4, 2, 4}, {-3.5f, 2.5f, 3.5f}, {-3, 3, -3},
      {2.5f, 3.5f, -2.5f}, {2, 4, 2}, {-1.5f, 4.5f, 1.5f}, {-1, 5, -1}, {0.5f, 5.5f, -0.5f}, {0, 6, 0}},
     {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10},
     0.8f},
    {"patch-sheet",
     {{-4.5f, -2, 8}, {-2, 1, 8}, {2, -3, 6}, {5, -1, 8}, {-3, 3, 4}, {0, -1, 4}, {1, -1, 4}, {3, 2, 4},
      {-5, -2, -2}, {-2, -4, -2}, {2, -1, -2}, {5, 0, -2}, {-4.5f, 2, -6}, {-2, -4, -5}, {2, 3, -5}, {4.5f, -2, -6}},
     {0, 0, 0, 0, 1, 1, 1, 1},
     0.7f},
};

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

void expectPoints(const std::vector<SbVec3f> &actual, const std::vector<SbVec3f> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(actual[i] == expected[i]) << "control point " << i << " is " << describe(actual[i]) << ", not "
                                              << describe(expected[i]);
}

} // namespace

TEST(NurbsTables, EachProgramDrawsTheLessonsControlPointsAndKnots)
{
    // The surface programs share one patch; the trimmed one adds its trims.
    for (const char *program : {"spline-path", "even-spline-path", "patch-sheet", "cut-patch-sheet"}) {
        SCOPED_TRACE(program);
        const Tables &t = std::string(program) == "cut-patch-sheet" ? lessonTables[2]
                          : *std::find_if(std::begin(lessonTables), std::end(lessonTables),
                                          [&](const Tables &x) { return std::string(x.program) == program; });
        VirtualDisplay display;
        Program running(display, program);
        running.window(manifestEntry(program).title);
        SceneDump dump = running.dump();
        // The shape's group: its complexity and points come before it.
        SoNode *shape = std::string(program).find("spline") != std::string::npos
                            ? static_cast<SoNode *>(dump.find<SoNurbsCurve>())
                            : static_cast<SoNode *>(dump.find<SoNurbsSurface>());
        ASSERT_TRUE(shape);
        SoSearchAction search;
        search.setNode(shape);
        search.apply(dump.user());
        ASSERT_TRUE(search.getPath());
        SoGroup *group = static_cast<SoGroup *>(search.getPath()->getNodeFromTail(1));
        SoComplexity *complexity = findNode<SoComplexity>(group);
        SoCoordinate3 *points = findNode<SoCoordinate3>(group);
        ASSERT_TRUE(complexity && points);
        EXPECT_FLOAT_EQ(complexity->value.getValue(), t.complexity);
        expectPoints(pointsOf(points), t.points);

        if (SoNurbsCurve *curve = dynamic_cast<SoNurbsCurve *>(shape)) {
            EXPECT_EQ(curve->numControlPoints.getValue(), int(t.points.size()));
            EXPECT_EQ(valuesOf(curve->knotVector), t.knots);
            SoDrawStyle *style = findNode<SoDrawStyle>(group);
            ASSERT_TRUE(style);
            EXPECT_FLOAT_EQ(style->lineWidth.getValue(), 4);
            continue;
        }
        SoNurbsSurface *surface = static_cast<SoNurbsSurface *>(shape);
        EXPECT_EQ(surface->numUControlPoints.getValue(), 4);
        EXPECT_EQ(surface->numVControlPoints.getValue(), 4);
        EXPECT_EQ(valuesOf(surface->uKnotVector), t.knots);
        EXPECT_EQ(valuesOf(surface->vKnotVector), t.knots);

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

// ---------------------------------------------------------------- curves

TEST_P(EveryCurve, TheKnotsDecideWhetherItsEndsMeetItsEndControlPoints)
{
    const Shape &shape = GetParam();
    bool clamped = std::string(shape.program) == "even-spline-path";
    Shown shown(shape.program);
    Curve curve = curveIn(shown.dump);
    ASSERT_EQ(curve.order, clamped ? 4 : 3);
    SbVec3f first = apply(curve.world, curve.points.front()), last = apply(curve.world, curve.points.back());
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
    Shown shown(GetParam().program);
    Curve curve = curveIn(shown.dump);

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

INSTANTIATE_TEST_SUITE_P(Programs, EveryCurve, ::testing::Values(shapes[0], shapes[1]), shapeName);

// ---------------------------------------------------------------- surfaces

namespace {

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
    Shown whole("patch-sheet", withGreenRug("patch-sheet"));
    Shown cut("cut-patch-sheet", withGreenRug("cut-patch-sheet"));
    Patch patch = patchIn(whole.dump);
    // A Bezier patch runs through its four corner control points.
    for (int corner : {0, 3, 12, 15})
        EXPECT_TRUE(near(patch.at(float(corner % 4 / 3), float(corner / 12)), apply(patch.world, patch.points[corner]), 1e-4f))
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

// ---------------------------------------------------------------- images

namespace {

// Each image of each program, let down in each of the ways of the table.
struct MissingImage {
    const char *program, *missing;
};
const MissingImage missingImages[] = {
    {"spline-path", "oak.rgb"},
    {"even-spline-path", "oak.rgb"},
    {"patch-sheet", "oak.rgb"},
    {"patch-sheet", "diamondRug.rgb"},
    {"cut-patch-sheet", "oak.rgb"},
    {"cut-patch-sheet", "diamondRug.rgb"},
};
class MissingImageTest : public ::testing::TestWithParam<std::tuple<MissingImage, DataFaultKind>> {};
std::string missingName(const ::testing::TestParamInfo<MissingImageTest::ParamType> &info)
{
    const MissingImage &c = std::get<0>(info.param);
    std::string name = std::string(c.program) + "_" + c.missing + "_" + dataFaultName({std::get<1>(info.param), 0});
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Of the points of the floor nearest the camera (clear of the shapes and
// their shadows) that show something lit, not a gap between boards, the
// share that show it plain.
double plainFloor(const Picture &picture)
{
    int plain = 0, lit = 0;
    for (int y = picture.height() * 17 / 20; y < picture.height() - 2; y += 3)
        for (int x = 2; x < picture.width() - 2; x += 5) {
            Rgb c = picture.at(x, y);
            if (std::max({c.r, c.g, c.b}) <= 40) continue;
            ++lit;
            if (isPlain(c)) ++plain;
        }
    EXPECT_GT(lit, 100) << "too little of the floor in view";
    return lit ? double(plain) / lit : 0;
}

// Points of the patch, as (s, t), that face the programs' camera and lie
// clear of the hole.
const float rugInView[][2] = {{0.3f, 0.3f}, {0.5f, 0.85f}, {0.95f, 0.5f}, {0.5f, 0.1f}, {0.55f, 0.78f}};

} // namespace

TEST_P(MissingImageTest, LeavesItsShapeDrawnUntextured_AndTheProgramSaysNothing)
{
    const MissingImage &c = std::get<0>(GetParam());
    DataFault fault = makeDataFault(std::get<1>(GetParam()), c.program, c.missing);
    SCOPED_TRACE(fault.what);
    // The program's other image in its place; started outside its folder,
    // it finds neither.
    bool othersInPlace = true;
    const std::vector<std::string> data = manifestEntry(c.program).data;
    for (const std::string &file : data)
        if (file != c.missing) othersInPlace = fault.putInPlace(file) && othersInPlace;
    Shown shown(c.program, {.directory = fault.directory});

    bool noOak = std::string(c.missing) == "oak.rgb" || !othersInPlace;
    if (noOak)
        EXPECT_GT(plainFloor(shown.picture), 0.9) << "the floor is not drawn plain";
    else
        EXPECT_LT(plainFloor(shown.picture), 0.1) << "the floor lost its oak";
    bool hasRug = std::find(data.begin(), data.end(), "diamondRug.rgb") != data.end();
    if (hasRug && (std::string(c.missing) == "diamondRug.rgb" || !othersInPlace)) {
        Patch patch = patchIn(shown.dump);
        for (const auto &p : rugInView) {
            Rgb colour = shown.at(shown.onScreen(patch.at(p[0], p[1])));
            EXPECT_TRUE(isPlain(colour) && std::max({colour.r, colour.g, colour.b}) > 60)
                << "the patch is not drawn plain at (" << p[0] << ", " << p[1] << "): " << colour.r << " "
                << colour.g << " " << colour.b;
        }
    }

    // The toolkit says that it could not read the image; the program adds
    // nothing of its own, and goes on to the end.
    shown.window.close();
    EXPECT_EQ(shown.program.wait(), 0);
    EXPECT_EQ(shown.program.out(), "");
    for (const auto &line : lines(shown.program.err()))
        EXPECT_TRUE(line.empty() || line.rfind("Coin ", 0) == 0 || line[0] == '\t') << "not the toolkit's: " << line;
    EXPECT_NE(shown.program.err().find(c.missing), std::string::npos) << "the toolkit did not miss the image";
}

INSTANTIATE_TEST_SUITE_P(Programs, MissingImageTest, ::testing::Combine(::testing::ValuesIn(missingImages), imageFaults),
                         missingName);
