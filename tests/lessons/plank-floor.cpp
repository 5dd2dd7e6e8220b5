// The scene that the four NURBS programs share: spline-path and
// even-spline-path draw a B-spline curve, patch-sheet and cut-patch-sheet a
// Bezier patch, whole and with a hole trimmed out of it; each stands over a
// floor of oak planks under the program's own camera, lays a flattened
// instance of its shape on the floor as its shadow, and draws on when an
// image is missing.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace examples;

namespace {

// Grey: what a white material shows untextured under white lights.
bool isPlain(Rgb c)
{
    int most = std::max({c.r, c.g, c.b});
    return most > 40 && most - std::min({c.r, c.g, c.b}) <= 4 + most / 16;
}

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
std::string shapeName(const ::testing::TestParamInfo<Shape> &info) { return caseName(info.param.program); }

class EveryShape : public ::testing::TestWithParam<Shape> {};

} // namespace

TEST_P(EveryShape, StartsWithItsOwnCamera_AndTurnsTheViewAboutItsTarget)
{
    const Shape &shape = GetParam();
    ShownProgram shown(shape.program);
    SoCamera *camera = shown.dump.find<SoCamera>();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(near(camera->position.getValue(), shape.cameraAt, 1e-4f));
    // It looks straight at the target, upright: its x axis stays level.
    SbVec3f looking, sideways;
    camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), looking);
    camera->orientation.getValue().multVec(SbVec3f(1, 0, 0), sideways);
    SbVec3f towards = shape.cameraTarget - shape.cameraAt;
    towards.normalize();
    EXPECT_GT(looking.dot(towards), 0.99999f) << "looking along " << pointText(looking);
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
    ShownProgram shown(shape.program);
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
        EXPECT_TRUE(near(transformPoint(world, p), expected(p), 1e-4f)) << "the floor text's point " << pointText(p);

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
    ShownProgram shown(shape.program);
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
        SbVec3f drawn = transformPoint(above, transformPoint(inFull, p)), flat = transformPoint(above, transformPoint(inShadow, p));
        EXPECT_TRUE(near(flat, SbVec3f(drawn[0], -4.9f, drawn[2]), 1e-4f)) << "the shadow of " << pointText(drawn);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryShape, ::testing::ValuesIn(shapes), shapeName);

TEST(PlankFloor, TheTextReadsAsPanelsOfStripsOfOneBoard)
{
    ShownProgram shown("spline-path");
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
    ShownProgram shown(c.program, {.directory = fault.directory});

    bool noOak = std::string(c.missing) == "oak.rgb" || !othersInPlace;
    if (noOak)
        EXPECT_GT(plainFloor(shown.picture), 0.9) << "the floor is not drawn plain";
    else
        EXPECT_LT(plainFloor(shown.picture), 0.1) << "the floor lost its oak";
    bool hasRug = std::find(data.begin(), data.end(), "diamondRug.rgb") != data.end();
    if (hasRug && (std::string(c.missing) == "diamondRug.rgb" || !othersInPlace)) {
        SplinePatch patch = patchIn(shown.dump);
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
