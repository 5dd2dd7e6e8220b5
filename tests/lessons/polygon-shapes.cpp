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
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoFaceDetail.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

using namespace examples;

namespace {

const char *const starTitle = "Indexed Face Set: Stellated Dodecahedron";

// The star's twelve colours, face i (or, bound per vertex, point i) in
// colour i; each serves two faces.
const SbColor starColours[12] = {
    {1, 0, 0}, {0, 0, 1},       {0, 0.7f, 0.7f}, {0, 1, 0}, {0.7f, 0.7f, 0}, {0.7f, 0, 0.7f},
    {0, 0, 1}, {0.7f, 0, 0.7f}, {0.7f, 0.7f, 0}, {0, 1, 0}, {0, 0.7f, 0.7f}, {1, 0, 0},
};
const SbColor red(1, 0, 0), blue(0, 0, 1);

// Each of the star's faces is the pentagon of the five points around one
// of its twelve points, and faces that point squarely: face i lies around
// point pointInsideFace[i] (face 0 around the top point 0, face 11 around
// the bottom point 11).
const int pointInsideFace[12] = {0, 2, 3, 4, 5, 1, 10, 6, 7, 8, 9, 11};

// Bright enough to tell its colour: a face seen almost edge-on is too dark.
bool isLit(Rgb c) { return std::max({c.r, c.g, c.b}) >= 60; }

// What the viewer's camera sees at a pixel of a picture of the GL area (x
// to the right, y down), worked out in the test on the dumped scene, which
// is quick enough to ask of every pixel of a grid: the shape hit, which of
// its faces and parts, where, and the face's normal there.
struct Hit {
    const SoNode *shape;
    int face, part;
    SbVec3f point, normal;
};
std::optional<Hit> hitAt(SoNode *dump, const Picture &picture, int x, int y)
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
            std::optional<Hit> hit = hitAt(dump, picture, x, y);
            if (!hit) continue;
            bool inside = true;
            for (auto [dx, dy] : {std::pair{d, 0}, {-d, 0}, {0, d}, {0, -d}}) {
                std::optional<Hit> n = hitAt(dump, picture, x + dx, y + dy);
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

// A program's window with its picture drawn, and its scene as dumped then:
// the same picture before and after the dump, so that it shows the dumped
// camera's view and not one still being drawn.
struct Shown {
    Window window;
    Picture picture;
    SceneDump dump;
};
Shown show(Program &program, const std::string &title)
{
    Window window = program.window(title);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.05; });
    SceneDump dump;
    bool steady = waitUntil([&] {
        dump = program.dump();
        Picture after = window.glShot();
        bool same = after.differences(picture, 4) == 0;
        picture = after;
        return same;
    }, Seconds(20));
    EXPECT_TRUE(steady) << "the picture does not settle";
    return {window, picture, dump};
}

// Where a point of the scene lands in the picture of a view.
std::pair<int, int> pixelOf(const Shown &view, const SbVec3f &point)
{
    std::optional<std::pair<int, int>> at =
        screenPoint(view.dump.whole(), point, {0, 0, view.picture.width(), view.picture.height()});
    EXPECT_TRUE(at) << "(" << point[0] << ", " << point[1] << ", " << point[2] << ") is out of sight";
    return at.value_or(std::pair{0, 0});
}

} // namespace

// ---- obelisk-polygons ------------------------------------------------------

TEST(ObeliskPolygons, AShaftOnTheGroundTaperingToAPyramidTipEachFaceLitByItsOwnOutwardNormal)
{
    VirtualDisplay display;
    Program program(display, "obelisk-polygons");
    Shown shown = show(program, "Face Set: Obelisk");
    SoNode *obelisk = shown.dump.user();
    ASSERT_TRUE(obelisk);

    // Base 8 by 8 on y = 0, tip at y = 30.
    SbBox3f box = worldBounds(shown.dump.whole(), obelisk);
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
            for (const SbVec3f &edge : {a, b})
                EXPECT_LT(std::fabs(c.normal.dot(edge) / edge.length()), 0.005)
                    << "the normal is not at right angles to the face";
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

// ---- star-solid and star-solid-colours --------------------------------------

namespace {

// The faces as they show on the screen, face by face: how many lit pixels
// were sampled inside it, how many of them show each of `colours`, and the
// points of the star that the face was seen to face (one, for a flat
// pentagon around a point; -1 where it faces none).
struct FaceSeen {
    int pixels = 0;
    std::map<int, int> ofColour;  // index into `colours`: pixels
    std::set<int> facing;
};
std::map<int, FaceSeen> facesSeen(const Shown &view, const std::vector<SbColor> &colours)
{
    SoCoordinate3 *coords = view.dump.find<SoCoordinate3>();
    std::map<int, FaceSeen> seen;
    if (!coords) return seen;
    for (const Sample &s : samplesInsideFaces(view.dump.whole(), view.picture)) {
        Rgb c = view.picture.at(s.x, s.y);
        if (!isLit(c)) continue;
        FaceSeen &face = seen[s.hit.face];
        ++face.pixels;
        for (size_t i = 0; i < colours.size(); ++i) face.ofColour[i] += shadeOf(colours[i])(c);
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
std::vector<Shown> starViews(Program &program, const std::string &title)
{
    std::vector<Shown> views;
    views.push_back(show(program, title));
    for (int across : {0, 1, 1, 1}) {
        const Shown &before = views.back();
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
        views[i].picture.save(testOutputDir() + "/view-" + std::to_string(i) + ".png");
    return views;
}

} // namespace

TEST(StarSolid, EachFaceShowsItsOwnColourInFaceOrder)
{
    VirtualDisplay display;
    Program program(display, "star-solid");
    // Every face that shows, in any view, is the pentagon around its own
    // point of the star and shows in the colour of its own row of the
    // table; all twelve show.
    std::vector<SbColor> colours(std::begin(starColours), std::end(starColours));
    std::vector<Shown> views = starViews(program, starTitle);
    expectWholeAndCentred(views.front().picture, notBlack, "the star");
    std::set<int> faces;
    for (const Shown &view : views)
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

TEST(StarSolidColours, ChoiceZeroLooksLikeTheStarSolid)
{
    Picture pictures[2];
    int i = 0;
    for (auto [name, title, arguments] : {std::tuple{"star-solid", starTitle, std::vector<std::string>{}},
                                          std::tuple{"star-solid-colours", "Material Bindings",
                                                     std::vector<std::string>{"0"}}}) {
        VirtualDisplay display;
        Program program(display, name, {.arguments = arguments});
        pictures[i] = show(program, title).picture;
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
    Shown shown = show(program, "Material Bindings");
    Picture &p = shown.picture;
    p.save(testOutputDir() + "/blended.png");
    SoCoordinate3 *coords = shown.dump.find<SoCoordinate3>();
    ASSERT_TRUE(coords);
    ASSERT_EQ(coords->point.getNum(), 12);

    // Near each of the star's points every face around it takes the
    // colour whose index is the point's coordinate index; away from the
    // points the colours blend into others than the table's.
    std::map<int, std::pair<int, int>> nearPoint;  // point: its colour's pixels, all pixels
    int lit = 0, blends = 0;
    for (const Sample &s : samplesInsideFaces(shown.dump.whole(), p, 3)) {
        Rgb c = p.at(s.x, s.y);
        if (!isLit(c)) continue;
        ++lit;
        blends += std::none_of(std::begin(starColours), std::end(starColours),
                               [&](const SbColor &colour) { return shadeOf(colour)(c); });
        for (int k = 0; k < 12; ++k)
            if ((s.hit.point - coords->point[k]).length() < 0.25f) {
                nearPoint[k].first += shadeOf(starColours[k], 0.3f)(c);
                ++nearPoint[k].second;
            }
    }
    int points = 0;
    for (auto &[k, counts] : nearPoint) {
        if (counts.second < 5) continue;  // a point seen from the side
        ++points;
        EXPECT_GE(counts.first, counts.second * 8 / 10)
            << "near point " << k << " the faces are not in colour " << k << " (" << counts.first << " of "
            << counts.second << ")";
    }
    EXPECT_GE(points, 4) << "too few of the star's points in sight";
    EXPECT_GT(blends, lit / 3) << "the colours do not blend";
}

TEST(StarSolidColours, ChoiceTwoShowsTheFirstSixFacesRedAndTheOtherSixBlue)
{
    VirtualDisplay display;
    Program program(display, "star-solid-colours", {.arguments = {"2"}});
    std::set<int> redFaces, blueFaces;
    for (const Shown &view : starViews(program, "Material Bindings")) {
        for (auto &[face, seen] : facesSeen(view, {red, blue})) {
            if (seen.pixels < 3) continue;
            EXPECT_GE(seen.ofColour[0] + seen.ofColour[1], seen.pixels * 9 / 10)
                << "face " << face << " is neither red nor blue";
            if (seen.ofColour[0] > seen.pixels / 2) redFaces.insert(face);
            if (seen.ofColour[1] > seen.pixels / 2) blueFaces.insert(face);
        }
        // Nothing but red and blue on the screen.
        const Picture &p = view.picture;
        EXPECT_GT(p.fraction([](Rgb c) { return shadeOf(red)(c) || shadeOf(blue)(c); }) / p.fraction(isLit), 0.97);
    }
    EXPECT_EQ(redFaces, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(blueFaces, (std::set<int>{6, 7, 8, 9, 10, 11}));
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
        SceneDump dump = program.dump();
        // The binding comes first among the star's nodes, the face set
        // fourth: the program finds them by those places.
        SoNode *star = dump.user();
        ASSERT_TRUE(star);
        EXPECT_EQ(outline(star), "Separator(MaterialBinding,Material,Coordinate3,IndexedFaceSet)");
        SoMaterialBinding *binding = findNode<SoMaterialBinding>(star);
        SoIndexedFaceSet *faceSet = findNode<SoIndexedFaceSet>(star);
        ASSERT_TRUE(binding && faceSet);
        EXPECT_EQ(binding->value.getValue(), c.binding);
        const SoMFInt32 &index = faceSet->materialIndex;
        if (c.materialIndex.empty()) {
            EXPECT_TRUE(index.isDefault()) << "material indices set";
        } else {
            EXPECT_EQ(std::vector<int32_t>(index.getValues(0), index.getValues(0) + index.getNum()), c.materialIndex);
        }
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

TEST(PennantFlag, ALightBlueFlagOfThirtyTrianglesOnAGreyPoleOfSixLitOnBothSides)
{
    VirtualDisplay display;
    Program program(display, "pennant-flag");
    Shown shown = show(program, "Triangle Strip Set: Pennant");
    SoNode *pennant = shown.dump.user();
    ASSERT_TRUE(pennant);

    // One colour per strip: 30 triangles of the flag's, 6 of the pole's.
    const SbColor lightBlue(0.5f, 0.5f, 1), grey(0.4f, 0.4f, 0.4f);
    std::map<std::tuple<float, float, float>, int> trianglesOfColour;
    for (const Triangle &t : trianglesOf(pennant)) {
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
    for (const Sample &s : samplesInsideFaces(shown.dump.whole(), p, 2, 1)) {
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
    Shown shown = show(program, "Quad Mesh: Arch");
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
    std::vector<Triangle> triangles = trianglesOf(arch);
    EXPECT_EQ(triangles.size(), 88u);
    using Key = std::tuple<long, long, long>;
    auto key = [](const SbVec3f &v) {
        return Key{std::lround(v[0] * 100), std::lround(v[1] * 100), std::lround(v[2] * 100)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (const Triangle &t : triangles) {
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
