// NURBS curves and surfaces over the plank floor: spline-path and
// even-spline-path draw a B-spline curve, patch-sheet and cut-patch-sheet a
// Bezier patch, whole and with a hole trimmed out of it; each lays a
// flattened instance of its shape on the floor as its shadow.
//
// The toolkit tessellates NURBS shapes only inside an OpenGL context, which
// the test process has not got; the tests evaluate the curves and patches
// from the control points and knots the program shows (de Boor's
// algorithm), and look for them in the picture where the program's camera
// puts them.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

using namespace examples;

namespace {

const char *const curvePrograms[] = {"spline-path", "even-spline-path"};
const char *const surfacePrograms[] = {"patch-sheet", "cut-patch-sheet"};

std::string describe(const SbVec3f &v)
{
    std::ostringstream text;
    text << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
    return text.str();
}

// The program's own root: the viewer's scene holds it below the viewer's nodes.
SoSeparator *userRoot(SoNode *scene)
{
    SoSeparator *holder = findNode<SoSeparator>(scene, "soqt->userscenegraphroot");
    return holder && holder->getNumChildren() > 0 ? static_cast<SoSeparator *>(holder->getChild(0)) : nullptr;
}

// The path from `scene` down to the first instance of `node`.
SoPath *pathTo(SoNode *scene, SoNode *node)
{
    SoSearchAction search;
    search.setNode(node);
    search.apply(scene);
    return search.getPath() ? search.getPath()->copy() : nullptr;
}

// The transformation from `path`'s tail node to the world.
SbMatrix toWorld(SoPath *path)
{
    SoGetMatrixAction action(SbViewportRegion(100, 100));
    action.apply(path);
    return action.getMatrix();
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
    return std::vector<SbVec3f>(coordinates->point.getValues(0),
                                coordinates->point.getValues(0) + coordinates->point.getNum());
}

std::vector<float> valuesOf(const SoMFFloat &field)
{
    return std::vector<float>(field.getValues(0), field.getValues(0) + field.getNum());
}

// The curve that a curve program shows, as the toolkit defines it from the
// program's control points and knots, in world coordinates.
struct Curve {
    std::vector<SbVec3f> points;
    std::vector<float> knots;
    int order;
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

Curve curveIn(SoNode *scene)
{
    SoNurbsCurve *curve = findNode<SoNurbsCurve>(scene);
    SoCoordinate3 *coordinates = findNode<SoCoordinate3>(userRoot(scene));
    EXPECT_TRUE(curve && coordinates);
    if (!curve || !coordinates) return {};
    Curve c{pointsOf(coordinates), valuesOf(curve->knotVector), 0, SbMatrix::identity()};
    EXPECT_EQ(int(c.points.size()), curve->numControlPoints.getValue());
    c.order = int(c.knots.size()) - int(c.points.size());
    SoPath *path = pathTo(userRoot(scene), curve);
    path->ref();
    c.world = toWorld(path);
    path->unref();
    return c;
}

// The patch that a surface program shows, in world coordinates, at the
// surface parameters (u, v), both 0 to 1.
struct Patch {
    std::vector<SbVec3f> points;  // u runs fastest
    std::vector<float> uKnots, vKnots;
    int uCount, vCount;
    SbMatrix world;
    SbVec3f at(float u, float v) const
    {
        std::vector<SbVec3f> column;
        for (int j = 0; j < vCount; ++j) {
            std::vector<SbVec3f> row(points.begin() + j * uCount, points.begin() + (j + 1) * uCount);
            column.push_back(bSpline(row, uKnots, int(uKnots.size()) - uCount, u));
        }
        return apply(world, bSpline(column, vKnots, int(vKnots.size()) - vCount, v));
    }
};

Patch patchIn(SoNode *scene)
{
    SoNurbsSurface *surface = findNode<SoNurbsSurface>(scene);
    SoCoordinate3 *coordinates = findNode<SoCoordinate3>(userRoot(scene));
    EXPECT_TRUE(surface && coordinates);
    if (!surface || !coordinates) return {};
    Patch p{pointsOf(coordinates), valuesOf(surface->uKnotVector), valuesOf(surface->vKnotVector),
            surface->numUControlPoints.getValue(), surface->numVControlPoints.getValue(), SbMatrix::identity()};
    SoPath *path = pathTo(userRoot(scene), surface);
    path->ref();
    p.world = toWorld(path);
    path->unref();
    return p;
}

// Where a world point shows in the GL area, by the camera the scene holds.
struct Projector {
    SbViewVolume volume;
    int width, height;
    SbVec2f operator()(const SbVec3f &world) const
    {
        SbVec3f screen;
        volume.projectToScreen(world, screen);
        return SbVec2f(screen[0] * width, (1 - screen[1]) * height);
    }
};

Projector projectorFor(SoNode *scene, const Picture &picture)
{
    SoCamera *camera = findNode<SoCamera>(scene);
    EXPECT_TRUE(camera);
    return {camera->getViewVolume(float(picture.width()) / picture.height()), picture.width(), picture.height()};
}

// The curves' own colour, (1, 0, 0.1) unlit.
bool isCurveRed(Rgb c) { return c.r >= 250 && c.g <= 6 && std::abs(c.b - 25) <= 6; }

bool near(const Picture &picture, SbVec2f at, int radius, const ColourTest &test)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int x = int(std::lround(at[0])) + dx, y = int(std::lround(at[1])) + dy;
            if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height() && test(picture.at(x, y))) return true;
        }
    return false;
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

// A running program of the four, its first full picture and its scene.
struct Shown {
    VirtualDisplay display;
    Program program;
    Window window;
    Picture picture;
    SoNode *scene;
    Shown(const std::string &name, RunOptions options = {})
        : program(display, name, options), window(program.window(manifestEntry(name).title)),
          picture(window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.3; })),
          scene(program.scene())
    {
        std::string dir = options.directory.empty() ? "" : "-" + std::filesystem::path(options.directory).parent_path().parent_path().filename().string();
        picture.save(testOutputDir() + "/" + name + dir + ".png");
    }
    ~Shown() { scene->unref(); }
    SoSeparator *root() const { return userRoot(scene); }
};

} // namespace

// ---------------------------------------------------------------- all four

TEST(CurvesAndSurfaces, TheCameraStartsWhereTheProgramPutsIt)
{
    struct Case {
        const char *program;
        SbVec3f position, target;
    } cases[] = {
        {"spline-path", {-6, 8, 20}, {0, -2, -4}},
        {"even-spline-path", {-6, 8, 20}, {0, -2, -4}},
        {"patch-sheet", {-8.5, 13, 23}, {-2, -2, -4}},
        {"cut-patch-sheet", {-8.5, 13, 23}, {-2, -2, -4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        VirtualDisplay display;
        Program program(display, c.program);
        program.window(manifestEntry(c.program).title);
        SoNode *scene = program.scene();
        SoCamera *camera = findNode<SoCamera>(scene);
        ASSERT_TRUE(camera);
        EXPECT_TRUE(camera->position.getValue().equals(c.position, 1e-4f)) << describe(camera->position.getValue());
        // It looks straight at the target, upright: its x axis stays level.
        SbVec3f looking, sideways;
        camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), looking);
        camera->orientation.getValue().multVec(SbVec3f(1, 0, 0), sideways);
        SbVec3f towards = c.target - c.position;
        towards.normalize();
        EXPECT_GT(looking.dot(towards), 0.99999f) << "looking along " << describe(looking);
        EXPECT_NEAR(sideways[1], 0.0f, 1e-4f) << "the camera is tilted sideways";
        scene->unref();
    }
}

TEST(CurvesAndSurfaces, TheFloorTextReadsAsPanelsOfStripsOfOneBoard)
{
    Shown shown("spline-path");
    SoSeparator *floor = static_cast<SoSeparator *>(shown.root()->getChild(1));
    ASSERT_EQ(floor->getNumChildren(), 4);
    SoSeparator *text = static_cast<SoSeparator *>(floor->getChild(3));
    ASSERT_TRUE(text->isOfType(SoSeparator::getClassTypeId()));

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
    // boards end to end: every one of them an instance of one node.
    struct Level {
        const char *name;
        SoGroup *group;
        int children;
        const char *instanced;
        float step[3];  // the translation between two instances; NaN: not checked
    };
    SoGroup *panel = static_cast<SoGroup *>(text->getChild(6));
    ASSERT_EQ(std::string(panel->getName().getString()), "FloorPanel");
    SoGroup *strip = static_cast<SoGroup *>(panel->getChild(0));
    Level levels[] = {
        {"the floor", text, 11, "FloorPanel", {4.24f, 0, 0}},
        {"a panel", panel, 15, "FloorStrip", {0.53f, 0, NAN}},
        {"a strip", strip, 5, "FloorBoard", {0, 0, NAN}},
    };
    for (const auto &level : levels) {
        SCOPED_TRACE(level.name);
        ASSERT_EQ(level.group->getNumChildren(), level.children);
        int first = level.group == text ? 6 : 0;
        SoNode *instance = level.group->getChild(first);
        EXPECT_EQ(std::string(instance->getName().getString()), level.instanced);
        for (int i = first; i < level.children; i += 2) {
            EXPECT_EQ(level.group->getChild(i), instance) << "child " << i << " is not the same node";
            if (i + 1 >= level.children) break;
            SoTranslation *step = dynamic_cast<SoTranslation *>(level.group->getChild(i + 1));
            ASSERT_TRUE(step) << "child " << i + 1 << " is no translation";
            for (int axis = 0; axis < 3; ++axis)
                if (!std::isnan(level.step[axis]))
                    EXPECT_FLOAT_EQ(step->translation.getValue()[axis], level.step[axis]) << "axis " << axis;
        }
    }

    // 72 boards on the screen, one board node, one face set of ten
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
    SoCoordinate3 *outline = findNode<SoCoordinate3>(board);
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->point.getNum(), 10);
    SbBox3f extent;
    for (const SbVec3f &p : pointsOf(outline)) extent.extendBy(p);
    EXPECT_TRUE(extent.getMin().equals(SbVec3f(0, 0, -8), 1e-6f) && extent.getMax().equals(SbVec3f(0.5f, 0, 0), 1e-6f))
        << describe(extent.getMin()) << " to " << describe(extent.getMax());

    // The spot light, inside the text's separator so it lights only the
    // floor, hangs above it pointing straight down; the boards carry oak.
    SoSpotLight *light = static_cast<SoSpotLight *>(text->getChild(0));
    EXPECT_TRUE(light->location.getValue().equals(SbVec3f(6, 12, 2), 1e-6f));
    EXPECT_TRUE(light->direction.getValue().equals(SbVec3f(0, -1, 0), 1e-6f));
    EXPECT_FLOAT_EQ(light->cutOffAngle.getValue(), 0.9f);
    EXPECT_FLOAT_EQ(light->dropOffRate.getValue(), 0.2f);
    EXPECT_EQ(std::string(static_cast<SoTexture2 *>(text->getChild(3))->filename.getValue().getString()),
              "../../Data/models/oak.rgb");
}

TEST(CurvesAndSurfaces, TheFloorLiesAtYMinusFiveTurnedAndDoubled_InAllFour)
{
    // Wherever the quarter turn stands (in the floor group, or at the top
    // of the scene), the floor ends up in the same place: the text's
    // coordinates doubled along x and z, moved by (-12, -5, -5), turned a
    // quarter turn about y.
    SbRotation quarterTurn(SbVec3f(0, 1, 0), 1.5707964f);
    auto expected = [&](const SbVec3f &p) {
        SbVec3f placed(2 * p[0] - 12, p[1] - 5, 2 * p[2] - 5), turned;
        quarterTurn.multVec(placed, turned);
        return turned;
    };
    for (const char *name : {"spline-path", "even-spline-path", "patch-sheet", "cut-patch-sheet"}) {
        SCOPED_TRACE(name);
        VirtualDisplay display;
        Program program(display, name);
        program.window(manifestEntry(name).title);
        SoNode *scene = program.scene();
        SoSpotLight *light = findNode<SoSpotLight>(scene);
        ASSERT_TRUE(light);
        SoPath *path = pathTo(userRoot(scene), light);
        ASSERT_TRUE(path);
        path->ref();
        SbMatrix world = toWorld(path);
        for (SbVec3f p : {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0), SbVec3f(0, 0, 1), SbVec3f(12, 0, -8)})
            EXPECT_TRUE(apply(world, p).equals(expected(p), 1e-4f))
                << describe(p) << " of the floor text lies at " << describe(apply(world, p)) << ", not at "
                << describe(expected(p));
        path->unref();
        scene->unref();
    }
}

TEST(CurvesAndSurfaces, TheShadowIsTheShapeItself_FlattenedToJustAboveTheFloor)
{
    struct Case {
        const char *program;
        int shapeGroup;  // the root's child that shows the shape in full
        float transparency;
    } cases[] = {
        {"spline-path", 0, 0.5f},
        {"even-spline-path", 0, 0.5f},
        {"patch-sheet", 1, 0.3f},
        {"cut-patch-sheet", 1, 0.3f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        VirtualDisplay display;
        Program program(display, c.program);
        program.window(manifestEntry(c.program).title);
        SoNode *scene = program.scene();
        SoSeparator *root = userRoot(scene);
        ASSERT_TRUE(root);
        SoGroup *full = static_cast<SoGroup *>(root->getChild(c.shapeGroup));
        SoGroup *shadow = static_cast<SoGroup *>(root->getChild(root->getNumChildren() - 1));
        SoNode *shape = full->getChild(full->getNumChildren() - 1);
        ASSERT_EQ(childIndex(shadow, shape), shadow->getNumChildren() - 1) << "the shadow does not share the shape";

        SoLightModel *model = findNode<SoLightModel>(shadow);
        SoBaseColor *colour = findNode<SoBaseColor>(shadow);
        SoMaterial *material = findNode<SoMaterial>(shadow);
        ASSERT_TRUE(model && colour && material);
        EXPECT_EQ(model->model.getValue(), int(SoLightModel::BASE_COLOR));
        EXPECT_TRUE(colour->rgb[0].equals(SbColor(0.21f, 0.15f, 0.09f), 1e-6f));
        EXPECT_FLOAT_EQ(material->transparency[0], c.transparency);

        // Through the shadow group every point of the shape, high or low,
        // lands at y = -4.9 straight below where it is drawn in full.
        SoSearchAction search;
        search.setNode(shape);
        search.setInterest(SoSearchAction::ALL);
        search.apply(root);
        ASSERT_EQ(search.getPaths().getLength(), 2);
        SbMatrix inFull = toWorld(search.getPaths()[0]), inShadow = toWorld(search.getPaths()[1]);
        for (SbVec3f p : {SbVec3f(0, 0, 0), SbVec3f(4, -6, 6), SbVec3f(-2, 6, 1), SbVec3f(5, 3, -6)}) {
            SbVec3f drawn = apply(inFull, p), flat = apply(inShadow, p);
            EXPECT_TRUE(flat.equals(SbVec3f(drawn[0], -4.9f, drawn[2]), 1e-4f))
                << describe(drawn) << " casts its shadow at " << describe(flat);
        }
        scene->unref();
    }
}

// ---------------------------------------------------------------- curves

TEST(SplineCurves, TheKnotsDecideWhetherTheEndsMeetTheEndControlPoints)
{
    struct Case {
        const char *program;
        int order;
        bool clamped;  // the curve starts at its first and ends at its last control point
    } cases[] = {
        {"spline-path", 3, false},
        {"even-spline-path", 4, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        Shown shown(c.program);
        Curve curve = curveIn(shown.scene);
        ASSERT_EQ(curve.order, c.order);
        SbVec3f first = apply(curve.world, curve.points.front()), last = apply(curve.world, curve.points.back());
        SbVec3f start = curve.at(curve.start()), end = curve.at(curve.end());
        if (c.clamped) {
            EXPECT_TRUE(start.equals(SbVec3f(6, 0, 6), 1e-5f)) << describe(start);
            EXPECT_TRUE(end.equals(SbVec3f(0, 6, 0), 1e-5f)) << describe(end);
        } else {
            EXPECT_GT((start - first).length(), 1.0f) << "the curve starts at its first control point";
            EXPECT_GT((end - last).length(), 1.0f) << "the curve ends at its last control point";
        }

        // The picture shows the curve where it runs above the floor, and
        // both ends of the clamped one.
        Projector project = projectorFor(shown.scene, shown.picture);
        int shown_ = 0, above = 0;
        for (const SbVec3f &p : curve.samples(60)) {
            if (p[1] < -4.5f) continue;  // under the floor: hidden
            ++above;
            if (near(shown.picture, project(p), 2, isCurveRed)) ++shown_;
        }
        EXPECT_GE(shown_, above * 9 / 10) << "only " << shown_ << " of " << above << " points of the curve are drawn";
        if (c.clamped) {
            EXPECT_TRUE(near(shown.picture, project(start), 2, isCurveRed)) << "no curve at its start";
            EXPECT_TRUE(near(shown.picture, project(end), 2, isCurveRed)) << "no curve at its end";
        }
    }
}

TEST(SplineCurves, TheCurveIsRedUnlitAndFourPixelsWide_ItsShadowDarkOnTheFloor)
{
    for (const char *name : curvePrograms) {
        SCOPED_TRACE(name);
        Shown shown(name);
        Curve curve = curveIn(shown.scene);
        Projector project = projectorFor(shown.scene, shown.picture);

        // The visible group draws the curve in its base colour, unlit.
        SoGroup *visible = static_cast<SoGroup *>(shown.root()->getChild(0));
        SoLightModel *model = findNode<SoLightModel>(visible);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->model.getValue(), int(SoLightModel::BASE_COLOR));

        // Across the curve, at points where it is drawn, its red is one
        // flat colour 4 pixels wide: measured perpendicular to the curve on
        // the screen, from one edge of the red to the other.
        std::vector<double> widths;
        std::vector<SbVec3f> along = curve.samples(80);
        int darker = 0, looked = 0;
        for (size_t i = 1; i + 1 < along.size(); ++i) {
            if (along[i][1] < -4.5f) continue;
            SbVec2f at = project(along[i]), tangent = project(along[i + 1]) - project(along[i - 1]);
            if (tangent.length() < 1) continue;
            tangent.normalize();
            SbVec2f across(-tangent[1], tangent[0]);
            if (near(shown.picture, at, 0, isCurveRed)) {
                // Steps of a tenth of a pixel: red from -w1 to +w2.
                double width = 0;
                for (int sign : {-1, 1})
                    for (double d = 0.1; d < 10; d += 0.1) {
                        SbVec2f p = at + across * float(sign * d);
                        if (!near(shown.picture, p, 0, isCurveRed)) break;
                        width += 0.1;
                    }
                widths.push_back(width);
            }

            // Its shadow: darker than the floor a few pixels to either side.
            SbVec2f shade = project(SbVec3f(along[i][0], -4.9f, along[i][2]));
            SbVec2f shadeAcross = project(SbVec3f(along[i + 1][0], -4.9f, along[i + 1][2])) -
                                  project(SbVec3f(along[i - 1][0], -4.9f, along[i - 1][2]));
            if (shadeAcross.length() < 1) continue;
            shadeAcross.normalize();
            shadeAcross = SbVec2f(-shadeAcross[1], shadeAcross[0]);
            auto pixel = [&](SbVec2f p) {
                return shown.picture.at(std::clamp(int(std::lround(p[0])), 0, shown.picture.width() - 1),
                                        std::clamp(int(std::lround(p[1])), 0, shown.picture.height() - 1));
            };
            Rgb on = pixel(shade), left = pixel(shade + shadeAcross * 7.0f), right = pixel(shade - shadeAcross * 7.0f);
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
}

// ---------------------------------------------------------------- surfaces

namespace {

// A plain SGI RGB image of one colour, 8 bits per channel.
std::string plainImage(int size, Rgb colour)
{
    std::string bytes(512, '\0');
    auto put16 = [&](size_t at, int v) { bytes[at] = char(v >> 8), bytes[at + 1] = char(v & 255); };
    put16(0, 474);
    bytes[3] = 1;
    put16(4, 3);
    put16(6, size);
    put16(8, size);
    put16(10, 3);
    bytes[19] = char(255);
    for (int channel : {colour.r, colour.g, colour.b}) bytes += std::string(size * size, char(channel));
    return bytes;
}

bool isRugGreen(Rgb c) { return c.g >= 60 && c.g > 2 * c.r && c.g > 2 * c.b; }

// A surface program with a plain green rug, so that the patch shows green
// wherever it is drawn, and the suite's oak floor.
struct GreenRug {
    DataTree tree;
    explicit GreenRug(const std::string &program) : tree(program + "-green-rug")
    {
        tree.write("diamondRug.rgb", plainImage(64, {0, 255, 0}));
        tree.copyFromSuite("oak.rgb");
    }
};

} // namespace

TEST(NurbsSurfaces, TheTrimmedPatchHasAHoleAndSoHasItsShadow_TheWholeOneNone)
{
    // Points of the parameter square, inside the hole or not. The hole's
    // straight sides run along s = 0.2, t = 0.7 and s = 0.9; its fourth
    // side is a curve that dips below t = 0.2 near s = 0.8 and rises to
    // about t = 0.4 near s = 0.35, so (0.3, 0.3) stays on the patch.
    // From the programs' camera some points face away, or hide their
    // shadow behind the patch: those are only checked where they show.
    struct Point {
        float s, t;
        bool inHole;
        bool patchInView, shadowInView;
    } points[] = {
        {0.55f, 0.55f, true, true, true},   {0.3f, 0.62f, true, true, true},    {0.75f, 0.3f, true, true, false},
        {0.85f, 0.65f, true, true, false},  {0.3f, 0.3f, false, true, true},    {0.5f, 0.85f, false, true, true},
        {0.1f, 0.5f, false, false, true},   {0.95f, 0.5f, false, true, false},  {0.5f, 0.1f, false, true, false},
        {0.55f, 0.78f, false, true, false},
    };
    GreenRug wholeRug("patch-sheet"), cutRug("cut-patch-sheet");
    Shown whole("patch-sheet", {.directory = wholeRug.tree.programDir("patch-sheet")});
    Shown cut("cut-patch-sheet", {.directory = cutRug.tree.programDir("cut-patch-sheet")});
    Patch patch = patchIn(whole.scene);
    Projector project = projectorFor(whole.scene, whole.picture);
    ASSERT_EQ(whole.picture.width(), cut.picture.width());
    ASSERT_EQ(whole.picture.height(), cut.picture.height());

    for (const auto &p : points) {
        SCOPED_TRACE("(" + std::to_string(p.s) + ", " + std::to_string(p.t) + ")");
        SbVec3f onPatch = patch.at(p.s, p.t);
        SbVec2f at = project(onPatch);
        if (p.patchInView) {
            EXPECT_TRUE(near(whole.picture, at, 1, isRugGreen)) << "the whole patch is not drawn there";
            if (p.inHole)
                EXPECT_FALSE(near(cut.picture, at, 2, isRugGreen)) << "the trimmed patch has no hole there";
            else
                EXPECT_TRUE(near(cut.picture, at, 1, isRugGreen)) << "the trimmed patch lost a part it keeps";
        }

        // Below it on the floor: the whole patch's shadow darkens the
        // floor, the trimmed one's lets it through the hole. The two
        // programs draw the same floor under the same camera.
        SbVec2f below = project(SbVec3f(onPatch[0], -4.9f, onPatch[2]));
        if (!p.shadowInView) continue;
        // A few pixels square, as the gaps between the boards are dark.
        Rect area{int(below[0]) - 2, int(below[1]) - 2, 5, 5};
        Rgb underWhole = whole.picture.mean(area), underCut = cut.picture.mean(area);
        ASSERT_FALSE(isRugGreen(underWhole) || isRugGreen(underCut)) << "the patch hides its own shadow here";
        if (p.inHole)
            EXPECT_GT(brightness(underCut), 1.3 * brightness(underWhole)) << "the shadow has no hole there";
        else
            EXPECT_NEAR(brightness(underCut), brightness(underWhole), 24) << "the shadows differ there";
    }
}

// ---------------------------------------------------------------- images

namespace {

// Grey: what a white material shows untextured under white lights.
bool isPlain(Rgb c)
{
    int most = std::max({c.r, c.g, c.b});
    return most - std::min({c.r, c.g, c.b}) <= 4 + most / 16;
}

// Of the points that show something lit (not the dark side of the patch,
// nor a gap between boards), the share that show it plain.
double plainShare(const Picture &picture, const std::vector<SbVec2f> &points)
{
    int plain = 0, lit = 0;
    for (const SbVec2f &p : points) {
        int x = int(p[0]), y = int(p[1]);
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) continue;
        Rgb c = picture.at(x, y);
        if (std::max({c.r, c.g, c.b}) <= 40) continue;
        ++lit;
        if (isPlain(c)) ++plain;
    }
    EXPECT_GT(lit, 10) << "too few points in view";
    return lit ? double(plain) / lit : 0;
}

// Points of the floor in view, clear of the shapes and their shadows: the
// near end of the floor, towards the camera.
std::vector<SbVec2f> floorPoints(const Picture &picture)
{
    std::vector<SbVec2f> points;
    for (int y = picture.height() * 17 / 20; y < picture.height() - 2; y += 3)
        for (int x = 2; x < picture.width() - 2; x += 5) points.push_back(SbVec2f(x, y));
    return points;
}

// Points of the patch, as (s, t), that face the programs' camera and lie
// clear of the hole.
const float rugInView[][2] = {{0.3f, 0.3f}, {0.5f, 0.85f}, {0.95f, 0.5f}, {0.5f, 0.1f}, {0.55f, 0.78f}};

// Each line on standard error is the toolkit's own.
bool onlyToolkitLines(const std::string &err)
{
    for (const auto &line : lines(err))
        if (!line.empty() && line.rfind("Coin ", 0) != 0 && line[0] != '\t') return false;
    return true;
}

} // namespace

TEST(CurvesAndSurfaces, AMissingImageLeavesItsShapeDrawnUntextured_AndTheProgramSaysNothing)
{
    struct Case {
        const char *program;
        const char *missing;
    } cases[] = {
        {"spline-path", "oak.rgb"},
        {"even-spline-path", "oak.rgb"},
        {"patch-sheet", "oak.rgb"},
        {"patch-sheet", "diamondRug.rgb"},
        {"cut-patch-sheet", "diamondRug.rgb"},
    };
    for (const auto &c : cases) {
        std::string label = std::string(c.program) + " without " + c.missing;
        SCOPED_TRACE(label);
        DataTree tree(std::string(c.program) + "-no-" + c.missing);
        for (const std::string &file : manifestEntry(c.program).data)
            if (file != c.missing) tree.copyFromSuite(file);
        Shown shown(c.program, {.directory = tree.programDir(c.program)});
        bool noOak = std::string(c.missing) == "oak.rgb";

        double floorPlain = plainShare(shown.picture, floorPoints(shown.picture));
        if (noOak)
            EXPECT_GT(floorPlain, 0.9) << "the floor is not drawn plain";
        else
            EXPECT_LT(floorPlain, 0.1) << "the floor lost its oak";
        if (!noOak) {
            Patch patch = patchIn(shown.scene);
            Projector project = projectorFor(shown.scene, shown.picture);
            for (const auto &p : rugInView) {
                SbVec2f at = project(patch.at(p[0], p[1]));
                Rgb c = shown.picture.at(int(at[0]), int(at[1]));
                EXPECT_TRUE(isPlain(c) && std::max({c.r, c.g, c.b}) > 60)
                    << "the patch is not drawn plain at (" << p[0] << ", " << p[1] << "): " << c.r << " " << c.g
                    << " " << c.b;
            }
        }
        shown.window.close();
        EXPECT_EQ(shown.program.wait(), 0);
        EXPECT_EQ(shown.program.out(), "");
        EXPECT_TRUE(onlyToolkitLines(shown.program.err())) << shown.program.err();
    }
}
