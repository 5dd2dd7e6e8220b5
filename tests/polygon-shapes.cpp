// Polygon geometry from static tables: the grey obelisk of a face set with
// a normal per face, the star solid of an indexed face set with a colour
// per face, the pennant of two triangle strips, the bronze arch of a quad
// mesh, and the star solid's colours bound per face, per vertex or through
// a material index list as its command line chooses.

#include "harness.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoFaceDetail.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace examples;

namespace {

const char *const starTitle = "Indexed Face Set: Stellated Dodecahedron";

// The colour families the star's twelve colours fall into, as a picture
// shows them: lighting scales a colour, so only which channels are lit
// tells one from another.
enum Hue { DARK, RED, GREEN, BLUE, CYAN, YELLOW, MAGENTA, OTHER };
const char *hueName(Hue h)
{
    static const char *names[] = {"dark", "red", "green", "blue", "cyan", "yellow", "magenta", "other"};
    return names[h];
}
Hue hueOf(float r, float g, float b)
{
    float top = std::max({r, g, b});
    if (top < 40 / 255.0f) return DARK;
    bool R = r > top * 0.6f, G = g > top * 0.6f, B = b > top * 0.6f;
    bool r0 = r < top * 0.35f, g0 = g < top * 0.35f, b0 = b < top * 0.35f;
    if (R && g0 && b0) return RED;
    if (G && r0 && b0) return GREEN;
    if (B && r0 && g0) return BLUE;
    if (G && B && r0) return CYAN;
    if (R && G && b0) return YELLOW;
    if (R && B && g0) return MAGENTA;
    return OTHER;
}
Hue hueOf(Rgb c) { return hueOf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

// The star's colour of face (or, bound per vertex, of point) i.
Hue starHue(int i)
{
    static const Hue hues[12] = {RED, BLUE, CYAN, GREEN, YELLOW, MAGENTA, BLUE, MAGENTA, YELLOW, GREEN, CYAN, RED};
    return hues[i];
}

// Each of the star's faces is the pentagon of the five points around one
// of its twelve points, and faces that point squarely: face i lies around
// point pointInsideFace[i] (face 0 around the top point 0, face 11 around
// the bottom point 11).
const int pointInsideFace[12] = {0, 2, 3, 4, 5, 1, 10, 6, 7, 8, 9, 11};

// The program's own scene inside a viewer's dump: the one child of the
// viewer's user scene root.
SoNode *userScene(SoNode *dump)
{
    SoSeparator *top = findNode<SoSeparator>(dump, "soqt->userscenegraphroot");
    return top && top->getNumChildren() == 1 ? top->getChild(0) : nullptr;
}

// What the viewer's camera sees at a pixel of a picture of the GL area (x
// to the right, y down), worked out on the dumped scene: the shape hit,
// which of its faces and parts, and where.
struct Hit {
    const SoNode *shape;
    int face, part;
    SbVec3f point, normal;
};
std::optional<Hit> pickAt(SoNode *dump, const Picture &picture, int x, int y)
{
    SoRayPickAction pick(SbViewportRegion(picture.width(), picture.height()));
    pick.setPoint(SbVec2s(x, picture.height() - 1 - y));
    pick.setRadius(0.5f);
    pick.apply(dump);
    const SoPickedPoint *picked = pick.getPickedPoint();
    if (!picked) return std::nullopt;
    Hit hit{picked->getPath()->getTail(), -1, -1, picked->getPoint(), picked->getNormal()};
    if (const SoDetail *d = picked->getDetail(); d && d->isOfType(SoFaceDetail::getClassTypeId())) {
        hit.face = static_cast<const SoFaceDetail *>(d)->getFaceIndex();
        hit.part = static_cast<const SoFaceDetail *>(d)->getPartIndex();
    }
    return hit;
}

// Where a point of the scene lands in the picture.
std::pair<int, int> pixelOf(SoNode *dump, const Picture &picture, const SbVec3f &point)
{
    SoCamera *camera = findNode<SoCamera>(dump);
    SbViewVolume volume = camera->getViewVolume(float(picture.width()) / picture.height());
    SbVec3f screen;
    volume.projectToScreen(point, screen);
    return {int(std::lround(screen[0] * picture.width() - 0.5f)),
            int(std::lround((1 - screen[1]) * picture.height() - 0.5f))};
}

// Pixels of a grid over the picture whose neighbours `d` pixels away are
// the same face of the same shape: inside a face, clear of its edges.
struct Sample {
    int x, y;
    Hit hit;
};
std::vector<Sample> samplesInsideFaces(SoNode *dump, const Picture &picture, int step = 5, int d = 3)
{
    std::vector<Sample> samples;
    for (int y = d; y < picture.height() - d; y += step)
        for (int x = d; x < picture.width() - d; x += step) {
            std::optional<Hit> hit = pickAt(dump, picture, x, y);
            if (!hit) continue;
            bool inside = true;
            for (auto [dx, dy] : {std::pair{d, 0}, {-d, 0}, {0, d}, {0, -d}}) {
                std::optional<Hit> n = pickAt(dump, picture, x + dx, y + dy);
                inside = inside && n && n->shape == hit->shape && n->face == hit->face && n->part == hit->part;
            }
            if (inside) samples.push_back({x, y, *hit});
        }
    return samples;
}

// The triangles the toolkit makes of the shapes below `root`, with the
// normal and the diffuse colour at each corner.
struct Corner {
    SbVec3f point, normal;
    SbColor colour;
};
using Triangle = std::array<Corner, 3>;
std::vector<Triangle> trianglesOf(SoNode *root)
{
    std::vector<Triangle> triangles;
    SoCallbackAction action;
    action.addTriangleCallback(
        SoShape::getClassTypeId(),
        [](void *data, SoCallbackAction *a, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
           const SoPrimitiveVertex *v3) {
            Triangle t;
            const SoPrimitiveVertex *v[3] = {v1, v2, v3};
            for (int i = 0; i < 3; ++i) {
                // A binding that asks for more colours than the material
                // has gets (-1, -1, -1): no colour.
                SbColor ambient, diffuse(-1, -1, -1), specular, emission;
                float shininess, transparency;
                if (v[i]->getMaterialIndex() < SoLazyElement::getInstance(a->getState())->getNumDiffuse())
                    a->getMaterial(ambient, diffuse, specular, emission, shininess, transparency,
                                   v[i]->getMaterialIndex());
                t[i] = {v[i]->getPoint(), v[i]->getNormal(), diffuse};
            }
            static_cast<std::vector<Triangle> *>(data)->push_back(t);
        },
        &triangles);
    action.apply(root);
    return triangles;
}

SbBox3f boundsOf(SoNode *root)
{
    SoGetBoundingBoxAction action(SbViewportRegion(100, 100));
    action.apply(root);
    return action.getBoundingBox();
}

::testing::AssertionResult near(const SbVec3f &actual, const SbVec3f &expected, float tolerance)
{
    if ((actual - expected).length() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                         << ") is not (" << expected[0] << ", " << expected[1] << ", "
                                         << expected[2] << ")";
}

// A program's window with its picture drawn, and its scene as dumped then.
struct Shown {
    Window window;
    Picture picture;
    SoNode *dump;
    ~Shown() { dump->unref(); }
};
std::unique_ptr<Shown> show(Program &program, const std::string &title)
{
    Window window = program.window(title);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.05; });
    SoNode *dump = program.scene();
    return std::unique_ptr<Shown>(new Shown{window, picture, dump});
}

} // namespace

// ---- obelisk-polygons ------------------------------------------------------

TEST(ObeliskPolygons, AShaftOnTheGroundTaperingToAPyramidTipEachFaceLitByItsOwnOutwardNormal)
{
    VirtualDisplay display;
    Program program(display, "obelisk-polygons");
    auto shown = show(program, "Face Set: Obelisk");
    SoNode *obelisk = userScene(shown->dump);
    ASSERT_TRUE(obelisk);

    // Base 8 by 8 on y = 0, tip at y = 30.
    SbBox3f box = boundsOf(obelisk);
    EXPECT_TRUE(near(box.getMin(), SbVec3f(-4, 0, -4), 1e-4f));
    EXPECT_TRUE(near(box.getMax(), SbVec3f(4, 30, 4), 1e-4f));

    // Four triangles and four quadrilaterals (two triangles each). Every
    // corner carries its face's one normal: at right angles to the face and
    // pointing away from the obelisk's axis.
    std::vector<Triangle> triangles = trianglesOf(obelisk);
    ASSERT_EQ(triangles.size(), 12u);
    int tipFaces = 0;
    for (const Triangle &t : triangles) {
        SbVec3f a = t[1].point - t[0].point, b = t[2].point - t[0].point;
        SbVec3f centre = (t[0].point + t[1].point + t[2].point) / 3;
        for (const Corner &c : t) {
            SCOPED_TRACE(::testing::Message() << "face at " << centre[0] << " " << centre[1] << " " << centre[2]);
            EXPECT_TRUE(near(c.normal, t[0].normal, 1e-6f)) << "the normal varies across a face";
            EXPECT_NEAR(c.normal.length(), 1, 0.01);
            EXPECT_LT(std::fabs(c.normal.dot(a) / a.length()), 0.005) << "the normal is not at right angles to the face";
            EXPECT_LT(std::fabs(c.normal.dot(b) / b.length()), 0.005) << "the normal is not at right angles to the face";
            EXPECT_GT(c.normal.dot(SbVec3f(centre[0], 0, centre[2])), 0) << "the normal points inwards";
            EXPECT_TRUE(near(SbVec3f(c.colour.getValue()), SbVec3f(0.4f, 0.4f, 0.4f), 1e-4f)) << "not grey";
        }
        // The tip's four triangles meet at (0, 30, 0) and end at y = 27,
        // where the shaft is 4 by 4.
        for (const Corner &c : t)
            if (near(c.point, SbVec3f(0, 30, 0), 1e-4f)) {
                ++tipFaces;
                for (const Corner &o : t)
                    if (&o != &c) {
                        EXPECT_FLOAT_EQ(o.point[1], 27);
                        EXPECT_FLOAT_EQ(std::fabs(o.point[0]), 2);
                        EXPECT_FLOAT_EQ(std::fabs(o.point[2]), 2);
                    }
            }
    }
    EXPECT_EQ(tipFaces, 4);

    // On the screen: the front of the pyramid and the front of the shaft
    // each in one even grey, the steeper pyramid face in another shade.
    Picture &p = shown->picture;
    p.save(testOutputDir() + "/obelisk.png");
    auto patch = [&](const SbVec3f &point) {
        auto [x, y] = pixelOf(shown->dump, p, point);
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

    shown->window.close();
    EXPECT_EQ(program.wait(), 0);
}

// ---- star-solid and star-solid-colours --------------------------------------

// The faces as they show on the screen, face by face: the colours of the
// pixels sampled inside it, and the points of the star that the face was
// seen to face (one, for a flat pentagon around a point; -1 where it faces
// none). Faces seen almost edge-on are too dark to tell their colour.
struct FaceSeen {
    std::map<Hue, int> hues;
    int pixels = 0;
    std::set<int> facing;
};
std::map<int, FaceSeen> facesSeen(const Shown &shown)
{
    SoCoordinate3 *coords = findNode<SoCoordinate3>(shown.dump);
    std::map<int, FaceSeen> seen;
    for (const Sample &s : samplesInsideFaces(shown.dump, shown.picture)) {
        Hue hue = hueOf(shown.picture.at(s.x, s.y));
        if (hue == DARK) continue;
        FaceSeen &face = seen[s.hit.face];
        ++face.hues[hue];
        ++face.pixels;
        int faced = -1;
        for (int k = 0; k < coords->point.getNum(); ++k) {
            SbVec3f towards = coords->point[k];
            towards.normalize();
            if (s.hit.normal.dot(towards) > 0.998f) faced = k;
        }
        face.facing.insert(faced);
    }
    return seen;
}

// The star from several sides, turned as a user turns it: dragged down
// over half the window, which shows it from above, then across, three
// times, which walks the view round to its back. Each view shows the
// faces that look its way; together they show all twelve.
std::vector<std::unique_ptr<Shown>> starViews(Program &program, const std::string &title)
{
    std::vector<std::unique_ptr<Shown>> views;
    views.push_back(show(program, title));
    for (int across : {0, 1, 1, 1}) {
        Shown &before = *views.back();
        const Picture &p = before.picture;
        int w = p.width(), h = p.height();
        if (across)
            before.window.drag(w / 4, h / 2, w * 3 / 4, h / 2);
        else
            before.window.drag(w / 2, h / 4, w / 2, h * 3 / 4);
        before.window.waitForPicture([&](const Picture &now) { return now.differences(p) > w * h / 20; }, Seconds(5));
        views.push_back(show(program, title));
    }
    for (size_t i = 0; i < views.size(); ++i)
        views[i]->picture.save(testOutputDir() + "/view-" + std::to_string(i) + ".png");
    return views;
}

TEST(StarSolid, EachFaceShowsItsOwnColourInFaceOrder)
{
    VirtualDisplay display;
    Program program(display, "star-solid");
    // Every face that shows, in any view, is the pentagon around its own
    // point of the star and shows in the colour of its own row of the
    // table; all twelve show.
    std::set<int> faces;
    for (auto &view : starViews(program, starTitle))
        for (auto &[face, seen] : facesSeen(*view)) {
            if (seen.pixels < 3) continue;  // a sliver, too thin to judge
            faces.insert(face);
            EXPECT_EQ(seen.facing, std::set<int>{pointInsideFace[face]}) << "face " << face << " is out of place";
            EXPECT_GE(seen.hues[starHue(face)], seen.pixels * 9 / 10)
                << "face " << face << " is not " << hueName(starHue(face)) << " (" << seen.hues[starHue(face)]
                << " of " << seen.pixels << " pixels)";
        }
    EXPECT_EQ(faces.size(), 12u);
    // Faces 0 and 11, the top's and the bottom's, are both red.
    EXPECT_TRUE(faces.count(0) && faces.count(11));
}

TEST(StarSolidColours, ChoiceZeroLooksLikeTheStarSolid)
{
    Picture pictures[2];
    int i = 0;
    for (auto [name, title, arguments] : {std::tuple{"star-solid", starTitle, std::vector<std::string>{}},
                                          std::tuple{"star-solid-colours", "Material Bindings",
                                                     std::vector<std::string>{"0"}}}) {
        VirtualDisplay display;
        Program program(display, name, {.arguments = arguments});
        pictures[i] = show(program, title)->picture;
        pictures[i].save(testOutputDir() + "/" + name + ".png");
        ++i;
    }
    ASSERT_EQ(pictures[0].width(), pictures[1].width());
    EXPECT_LT(pictures[0].differences(pictures[1], 8), 20);
}

TEST(StarSolidColours, ChoiceOneBlendsTheColourOfEachPointAcrossTheFaces)
{
    VirtualDisplay display;
    Program program(display, "star-solid-colours", {.arguments = {"1"}});
    auto shown = show(program, "Material Bindings");
    Picture &p = shown->picture;
    p.save(testOutputDir() + "/blended.png");

    SoCoordinate3 *coords = findNode<SoCoordinate3>(shown->dump);
    ASSERT_TRUE(coords);
    ASSERT_EQ(coords->point.getNum(), 12);

    // Near each of the star's points every face around it takes the
    // colour whose index is the point's coordinate index.
    std::map<int, std::map<Hue, int>> nearPoint;
    std::map<int, std::set<Hue>> huesOfFace;
    for (const Sample &s : samplesInsideFaces(shown->dump, p, 3)) {
        Hue hue = hueOf(p.at(s.x, s.y));
        huesOfFace[s.hit.face].insert(hue);
        for (int k = 0; k < 12; ++k)
            if ((s.hit.point - coords->point[k]).length() < 0.25f) ++nearPoint[k][hue];
    }
    int points = 0;
    for (auto &[k, hues] : nearPoint) {
        int all = 0;
        for (auto &[hue, n] : hues) all += n;
        if (all < 2) continue;
        ++points;
        EXPECT_GE(hues[starHue(k)], all * 8 / 10) << "near point " << k << " the faces are not " << hueName(starHue(k));
    }
    EXPECT_GE(points, 5) << "too few of the star's points in sight";

    // And across a face the colours blend: faces show more than one hue.
    int blended = 0;
    for (auto &[face, hues] : huesOfFace) blended += hues.size() >= 3;
    EXPECT_GE(blended, 4);
}

TEST(StarSolidColours, ChoiceTwoShowsTheFirstSixFacesRedAndTheOtherSixBlue)
{
    VirtualDisplay display;
    Program program(display, "star-solid-colours", {.arguments = {"2"}});
    std::map<Hue, std::set<int>> facesOf;
    for (auto &view : starViews(program, "Material Bindings")) {
        for (auto &[face, seen] : facesSeen(*view))
            for (auto &[hue, n] : seen.hues) facesOf[hue].insert(face);
        // Nothing but red and blue on the screen.
        EXPECT_GT(view->picture.fraction([](Rgb c) { return hueOf(c) == RED || hueOf(c) == BLUE; }) /
                      view->picture.fraction([](Rgb c) { return hueOf(c) != DARK; }),
                  0.97);
    }
    EXPECT_EQ(facesOf[RED], (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(facesOf[BLUE], (std::set<int>{6, 7, 8, 9, 10, 11}));
    facesOf.erase(RED);
    facesOf.erase(BLUE);
    for (auto &[hue, faces] : facesOf) ADD_FAILURE() << faces.size() << " faces show " << hueName(hue);
}

// How the command line chooses: the binding as the dumped scene holds it,
// and the material indices given to the face set.
TEST(StarSolidColours, TheFirstArgumentChoosesTheBinding)
{
    const std::vector<int32_t> halves = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    struct Case {
        std::vector<std::string> arguments;
        int binding;
        std::vector<int32_t> materialIndex;  // empty: left at the default
    } cases[] = {
        {{"0"}, SoMaterialBinding::PER_FACE, {}},
        {{"1"}, SoMaterialBinding::PER_VERTEX_INDEXED, {}},
        {{"2"}, SoMaterialBinding::PER_FACE_INDEXED, halves},
        {{"red"}, SoMaterialBinding::PER_FACE, {}},  // a word reads as 0
        {{"1", "9"}, SoMaterialBinding::PER_VERTEX_INDEXED, {}},
    };
    VirtualDisplay display;
    for (const Case &c : cases) {
        std::string shown;
        for (const std::string &a : c.arguments) shown += " " + a;
        SCOPED_TRACE("arguments:" + shown);
        Program program(display, "star-solid-colours", {.arguments = c.arguments});
        Window window = program.window("Material Bindings");
        SoNode *dump = program.scene();
        SoNode *star = userScene(dump);
        ASSERT_TRUE(star && star->isOfType(SoSeparator::getClassTypeId()));
        SoSeparator *root = static_cast<SoSeparator *>(star);
        ASSERT_EQ(root->getNumChildren(), 4);
        ASSERT_TRUE(root->getChild(0)->isOfType(SoMaterialBinding::getClassTypeId()));
        ASSERT_TRUE(root->getChild(3)->isOfType(SoIndexedFaceSet::getClassTypeId()));
        EXPECT_EQ(static_cast<SoMaterialBinding *>(root->getChild(0))->value.getValue(), c.binding);
        const SoMFInt32 &index = static_cast<SoIndexedFaceSet *>(root->getChild(3))->materialIndex;
        if (c.materialIndex.empty()) {
            EXPECT_TRUE(index.isDefault()) << "material indices set";
        } else {
            EXPECT_EQ(std::vector<int32_t>(index.getValues(0), index.getValues(0) + index.getNum()), c.materialIndex);
        }
        dump->unref();
        window.close();
        EXPECT_EQ(program.wait(), 0);
    }
}

TEST(StarSolidColours, WithoutAChoiceOfZeroToTwoItListsTheChoicesAndEnds)
{
    const std::string usage = "Argument must be 0, 1, or 2\n"
                              "\t0 = PER_FACE\n"
                              "\t1 = PER_VERTEX_INDEXED\n"
                              "\t2 = PER_FACE_INDEXED\n";
    VirtualDisplay display;
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{}, {"3"}, {"-1"}, {"12"}, {"-1", "1"}}) {
        SCOPED_TRACE(arguments.empty() ? "no argument" : "first argument " + arguments[0]);
        Program program(display, "star-solid-colours", {.arguments = arguments});
        expectEndsWithoutWindow(program, "Material Bindings");
        EXPECT_EQ(program.err(), usage);
    }
}

// ---- pennant-flag ------------------------------------------------------------

bool isLightBlue(Rgb c)
{
    return c.b > 90 && c.r > c.b * 0.35 && c.r < c.b * 0.75 && std::abs(c.r - c.g) < 12;
}

TEST(PennantFlag, ALightBlueFlagOfThirtyTrianglesOnAGreyPoleOfSixLitOnBothSides)
{
    VirtualDisplay display;
    Program program(display, "pennant-flag");
    auto shown = show(program, "Triangle Strip Set: Pennant");
    SoNode *pennant = userScene(shown->dump);
    ASSERT_TRUE(pennant);

    // One colour per strip: 30 triangles of the flag's, 6 of the pole's.
    std::map<std::tuple<float, float, float>, int> trianglesOfColour;
    for (const Triangle &t : trianglesOf(pennant)) {
        EXPECT_EQ(t[0].colour, t[1].colour);
        EXPECT_EQ(t[0].colour, t[2].colour);
        ++trianglesOfColour[{t[0].colour[0], t[0].colour[1], t[0].colour[2]}];
    }
    EXPECT_EQ(trianglesOfColour, (std::map<std::tuple<float, float, float>, int>{{{0.5f, 0.5f, 1.0f}, 30},
                                                                                    {{0.4f, 0.4f, 0.4f}, 6}}));
    // The pole stands from the ground to y = 15, the flag reaches out to x = 15.
    SbBox3f box = boundsOf(pennant);
    EXPECT_TRUE(near(box.getMin(), SbVec3f(-0.5f, 0, -2.5f), 1e-4f));
    EXPECT_TRUE(near(box.getMax(), SbVec3f(15, 15, 0.5f), 1e-4f));

    // On the screen, every pixel of the flag is light blue, those that show
    // its back as well as its front (the flag folds over once), and every
    // pixel of the pole grey.
    Picture &p = shown->picture;
    p.save(testOutputDir() + "/pennant.png");
    int flag = 0, pole = 0, wrong = 0;
    for (const Sample &s : samplesInsideFaces(shown->dump, p, 2, 1)) {
        Rgb c = p.at(s.x, s.y);
        bool ok = s.hit.part == 0 ? isLightBlue(c) : isGrey(c, c.g, 8) && c.g > 30;
        (s.hit.part == 0 ? flag : pole)++;
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << (s.hit.part == 0 ? "flag" : "pole") << " pixel " << s.x << "," << s.y << " is " << c.r
                          << " " << c.g << " " << c.b;
    }
    EXPECT_GT(flag, 100);
    EXPECT_GT(pole, 10);
    EXPECT_EQ(wrong, 0);

    // The flag flies from the top of the pole: it lies right of the pole,
    // in the upper part of the picture.
    std::optional<Rect> blue = p.bounds(isLightBlue);
    std::optional<Rect> grey = p.bounds([](Rgb c) { return isGrey(c, c.g, 8) && c.g > 30; });
    ASSERT_TRUE(blue && grey);
    EXPECT_GT(grey->height, grey->width * 6) << "the pole is not a tall thin upright";
    EXPECT_GE(blue->x, grey->x);
    EXPECT_GT(blue->width, grey->width * 4);
    EXPECT_LT(blue->bottom(), grey->y + grey->height / 3);

    shown->window.close();
    EXPECT_EQ(program.wait(), 0);
}

// ---- arch-grid ---------------------------------------------------------------

bool isBronze(Rgb c)
{
    return c.r > 60 && c.g > c.r * 0.55 && c.g < c.r * 0.9 && c.b < c.r * 0.35;
}

TEST(ArchGrid, AClosedBronzeArchFromTheGroundToItsCrown)
{
    VirtualDisplay display;
    Program program(display, "arch-grid");
    auto shown = show(program, "Quad Mesh: Arch");
    SoNode *arch = userScene(shown->dump);
    ASSERT_TRUE(arch);

    // 60 points; the feet stand on y = 0 from x = -13 to 13, the crown
    // reaches y = 28.8, thicker at the feet than at the crown.
    SoCoordinate3 *coords = findNode<SoCoordinate3>(arch);
    ASSERT_TRUE(coords);
    EXPECT_EQ(coords->point.getNum(), 60);
    // The arch is the same left and right, front and back: every point
    // has its mirror images across x = 0 and across z = 0.
    for (int i = 0; i < coords->point.getNum(); ++i) {
        SbVec3f v = coords->point[i];
        for (SbVec3f mirror : {SbVec3f(-v[0], v[1], v[2]), SbVec3f(v[0], v[1], -v[2])}) {
            bool found = false;
            for (int j = 0; j < coords->point.getNum(); ++j) found = found || near(coords->point[j], mirror, 1e-4f);
            EXPECT_TRUE(found) << "point " << i << " (" << v[0] << ", " << v[1] << ", " << v[2] << ") has no mirror image";
        }
    }
    SbBox3f box = boundsOf(arch);
    EXPECT_TRUE(near(box.getMin(), SbVec3f(-13, 0, -1.5f), 1e-4f));
    EXPECT_TRUE(near(box.getMax(), SbVec3f(13, 28.8f, 1.5f), 1e-4f));

    // 4 by 11 quadrilaterals, two triangles each, all bronze. The mesh is
    // closed around its cross-section: every edge is shared by two
    // triangles, except those across the two feet, where the arch meets
    // the ground.
    std::vector<Triangle> triangles = trianglesOf(arch);
    EXPECT_EQ(triangles.size(), 88u);
    auto key = [](const SbVec3f &v) {
        return std::tuple{std::lround(v[0] * 100), std::lround(v[1] * 100), std::lround(v[2] * 100)};
    };
    std::map<std::pair<decltype(key(SbVec3f())), decltype(key(SbVec3f()))>, int> edges;
    for (const Triangle &t : triangles) {
        EXPECT_TRUE(near(SbVec3f(t[0].colour.getValue()), SbVec3f(0.78f, 0.57f, 0.11f), 1e-4f));
        for (int i = 0; i < 3; ++i) {
            auto a = key(t[i].point), b = key(t[(i + 1) % 3].point);
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    int open = 0;
    for (auto &[edge, n] : edges) {
        bool acrossAFoot = std::get<1>(edge.first) == 0 && std::get<1>(edge.second) == 0;
        if (acrossAFoot) continue;
        if (n != 2 && ++open <= 5)
            ADD_FAILURE() << "edge from (" << std::get<0>(edge.first) / 100.0 << ", " << std::get<1>(edge.first) / 100.0
                          << ", " << std::get<2>(edge.first) / 100.0 << ") to (" << std::get<0>(edge.second) / 100.0
                          << ", " << std::get<1>(edge.second) / 100.0 << ", " << std::get<2>(edge.second) / 100.0
                          << ") borders " << n << " triangles";
    }
    EXPECT_EQ(open, 0);

    // On the screen: bronze, the whole arch in view, both feet on the
    // ground and the open space under the crown between them.
    Picture &p = shown->picture;
    p.save(testOutputDir() + "/arch.png");
    std::optional<Rect> bronze = p.bounds(isBronze);
    ASSERT_TRUE(bronze);
    EXPECT_GT(bronze->x, 2);
    EXPECT_GT(bronze->y, 2);
    EXPECT_LT(bronze->right(), p.width() - 2);
    EXPECT_LT(bronze->bottom(), p.height() - 2);
    EXPECT_GT(p.fraction(isBronze) / p.fraction(notBlack), 0.9) << "the arch is not bronze";
    auto [crownX, crownY] = pixelOf(shown->dump, p, SbVec3f(0, 28.2f, 0));
    auto [leftX, footY] = pixelOf(shown->dump, p, SbVec3f(-11.5f, 0.3f, 1.5f));
    auto [rightX, footY2] = pixelOf(shown->dump, p, SbVec3f(11.5f, 0.3f, 1.5f));
    auto [middleX, middleY] = pixelOf(shown->dump, p, SbVec3f(0, 10, 0));
    EXPECT_TRUE(isBronze(p.at(crownX, crownY)));
    EXPECT_TRUE(isBronze(p.at(leftX, footY - 1)));
    EXPECT_TRUE(isBronze(p.at(rightX, footY2 - 1)));
    EXPECT_TRUE(isBlack(p.at(middleX, middleY))) << "the space under the arch is filled";

    shown->window.close();
    EXPECT_EQ(program.wait(), 0);
}
