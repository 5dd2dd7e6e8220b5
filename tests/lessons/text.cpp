// Text in scenes: a textured globe labelled with screen-aligned 2D text
// (globe-labels) and with solid 3D text (globe-solid-labels), and 3D
// lettering with a bevel profile (bevel-lettering).

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLinearProfile.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoProfileCoordinate2.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoText3.h>

#include <cstdio>
#include <set>
#include <tuple>

using namespace examples;

namespace {

// The colours the pictures are asked about.
// The 2D labels: the default material's grey, 0.8, drawn unlit.
bool isLabelGrey(Rgb c) { return isGrey(c, 204, 8); }
// A lit white front, and the dark grey sides of the 3D letters.
bool isWhite(Rgb c) { return isNeutral(c) && c.r >= 190; }
bool isDarkGrey(Rgb c) { return isNeutral(c) && c.r <= 70; }
bool isYellow(Rgb c) { return shadeOf(SbColor(1, 1, 0), 0.3f)(c) && c.b < 0.6 * std::min(c.r, c.g); }
// The map on the globe: blue seas, green or brown land.
bool isSea(Rgb c) { return c.b >= 60 && c.b > 1.4 * c.r && c.b > 1.2 * c.g; }
bool isLand(Rgb c)
{
    bool green = c.g >= 50 && c.g > 1.15 * c.r && c.g > 1.3 * c.b;
    bool brown = c.r >= 90 && c.r > 1.3 * c.b && c.g > c.b && c.r >= c.g;
    return green || brown;
}

// Where a point of the scene lies in the GL area (of the picture's size),
// seen through the camera the program shows it with.
struct ScreenPoint {
    int x, y;
};
ScreenPoint onScreen(Program &program, const Picture &picture, const SbVec3f &point)
{
    SoNode *scene = program.scene();
    std::optional<std::pair<int, int>> at = screenPoint(scene, point, picture.whole());
    scene->unref();
    EXPECT_TRUE(at) << "the point lies outside the view";
    return at ? ScreenPoint{at->first, at->second} : ScreenPoint{-1000, -1000};
}

// The part of `picture` inside `area`, clipped to the picture.
Rect clipped(const Picture &picture, Rect area)
{
    int x0 = std::max(0, area.x), y0 = std::max(0, area.y);
    int x1 = std::min(picture.width(), area.right()), y1 = std::min(picture.height(), area.bottom());
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The pixels of `area` that pass `test`, as offsets from the area's top
// left, and their bounds.
struct Mask {
    std::vector<std::pair<int, int>> pixels;
    std::optional<Rect> bounds;
};
Mask maskOf(const Picture &picture, const Rect &area, const ColourTest &test)
{
    Mask mask;
    Picture part = picture.crop(clipped(picture, area));
    mask.bounds = part.bounds(test);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (test(part.at(x, y))) mask.pixels.push_back({x, y});
    return mask;
}

// The box on the screen that the `which`th text of a type covers: its
// bounding box in the world, through the transforms above it, projected
// corner by corner, with a small margin. The box is taken with the
// picture's viewport, which sets the size of 2D text in the world.
Rect screenBox(Program &program, const Picture &picture, SoType (*type)(), int which)
{
    SoNode *scene = program.scene();
    std::vector<SoNode *> texts = findNodes(scene, type());
    EXPECT_GT(int(texts.size()), which) << "the label is not in the scene";
    Rect box{0, 0, 0, 0};
    if (int(texts.size()) > which) {
        SoSearchAction search;
        search.setNode(texts[which]);
        search.apply(scene);
        SoGetBoundingBoxAction bounding(SbViewportRegion(short(picture.width()), short(picture.height())));
        bounding.apply(search.getPath());
        SbVec3f lo = bounding.getBoundingBox().getMin(), hi = bounding.getBoundingBox().getMax();
        int x0 = picture.width(), y0 = picture.height(), x1 = 0, y1 = 0;
        for (int corner = 0; corner < 8; ++corner) {
            SbVec3f p(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]);
            std::optional<std::pair<int, int>> at = screenPoint(scene, p, picture.whole());
            EXPECT_TRUE(at) << "the label reaches out of the view";
            if (!at) continue;
            x0 = std::min(x0, at->first), x1 = std::max(x1, at->first);
            y0 = std::min(y0, at->second), y1 = std::max(y1, at->second);
        }
        box = {x0 - 3, y0 - 3, x1 - x0 + 7, y1 - y0 + 7};
    }
    scene->unref();
    return clipped(picture, box);
}

// Which child of `root` holds `node`, itself or below it; -1 if none.
int branchOf(SoNode *root, SoNode *node)
{
    SoGroup *group = static_cast<SoGroup *>(root);
    for (int i = 0; i < group->getNumChildren(); ++i) {
        SoSearchAction search;
        search.setNode(node);
        search.apply(group->getChild(i));
        if (search.getPath()) return i;
    }
    return -1;
}

// A left drag across the middle of the GL area, right to left: the examiner
// viewer turns the scene with it, bringing the globe's eastern side (Asia)
// to the front. Waits for the new picture.
Picture turnTheGlobe(const Window &window, const Picture &before)
{
    int w = before.width(), h = before.height();
    window.drag(w / 2 + w / 6, h / 2, w / 2 - w / 6, h / 2);
    Picture after = window.waitForPicture([&](const Picture &p) { return p.differences(before) > w * h / 50; },
                                          Seconds(10));
    EXPECT_GT(after.differences(before), w * h / 50) << "the drag did not turn the view";
    return after;
}

struct GlobeProgram {
    const char *name, *title;
    SoType (*labelType)();
    SbVec3f asia;  // where the ASIA label starts
};
void PrintTo(const GlobeProgram &p, std::ostream *out) { *out << p.name; }
const GlobeProgram globePrograms[] = {
    {"globe-labels", "2D Text", SoText2::getClassTypeId, SbVec3f(0.8, 0.8, 0)},
    {"globe-solid-labels", "3D Text", SoText3::getClassTypeId, SbVec3f(0.8, 0.6, 0.5)},
};
const SbVec3f africa(0.25, 0, 1.25);

std::string programName(const ::testing::TestParamInfo<GlobeProgram> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (c == '-') c = '_';
    return name;
}

// Runs a program with the fit recorder preloaded beside the inspector.
RunOptions recordingFits(const std::string &log, std::vector<std::string> arguments = {})
{
    return {.arguments = arguments,
            .environment = {{"LD_PRELOAD", std::string(EXAMPLES_INSPECTOR_LIBRARY) + ":" + EXAMPLES_FIT_RECORDER},
                            {"EXAMPLES_FIT_LOG", log}}};
}

// The camera positions before each fit, and the viewport each fit used.
struct Fit {
    SbVec3f before;
    int width, height;
};
std::vector<Fit> fits(const std::string &log)
{
    std::vector<Fit> found;
    if (!fileExists(log)) return found;
    for (const auto &line : lines(readText(log))) {
        Fit f;
        float x, y, z;
        if (std::sscanf(line.c_str(), "position %f %f %f viewport %d %d", &x, &y, &z, &f.width, &f.height) == 5) {
            f.before.setValue(x, y, z);
            found.push_back(f);
        }
    }
    return found;
}

// The viewer fitted the camera with the window's own viewport, that is
// after the window was shown.
void expectFittedToTheShownWindow(Program &program, const std::string &log)
{
    std::vector<Fit> made = fits(log);
    ASSERT_FALSE(made.empty()) << "the viewer never fitted the camera to the scene";
    int width = 0, height = 0;
    std::sscanf(program.info()["viewport"].c_str(), "%d %d", &width, &height);
    EXPECT_EQ(made.back().width, width) << "fitted before the window had its size";
    EXPECT_EQ(made.back().height, height) << "fitted before the window had its size";
}

// `box` lies wholly inside the picture, clear of its edges.
void expectInView(const Picture &picture, const std::optional<Rect> &box, const std::string &what)
{
    ASSERT_TRUE(box) << "no " << what << " in the picture";
    EXPECT_GT(box->x, 2) << what << " is cut off on the left";
    EXPECT_GT(box->y, 2) << what << " is cut off at the top";
    EXPECT_LT(box->right(), picture.width() - 2) << what << " is cut off on the right";
    EXPECT_LT(box->bottom(), picture.height() - 2) << what << " is cut off at the bottom";
}

class GlobeViews : public ::testing::TestWithParam<GlobeProgram> {};

} // namespace

TEST_P(GlobeViews, OpenWithTheWholeSceneInView_AfricaOnAfrica)
{
    const GlobeProgram &p = GetParam();
    VirtualDisplay display;
    std::string log = testOutputDir() + "/fits.txt";
    Program program(display, p.name, recordingFits(log));
    Window window = program.window(p.title);
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(isSea) > 0.05; });
    picture.save(testOutputDir() + "/opened.png");
    expectFittedToTheShownWindow(program, log);

    // The globe wears the map: seas and continents, wholly in view.
    expectInView(picture, picture.bounds(notBlack), "the scene");
    std::optional<Rect> globe = picture.bounds(isSea);
    expectInView(picture, globe, "the globe");
    EXPECT_GT(picture.fraction(isSea), 0.05) << "little sea on the globe";
    EXPECT_GT(picture.fraction(isLand), 0.03) << "little land on the globe";

    // Both labels lie in view: first AFRICA, then ASIA.
    for (int which : {0, 1}) {
        Rect label = screenBox(program, picture, p.labelType, which);
        SCOPED_TRACE(which == 0 ? "AFRICA" : "ASIA");
        expectInView(picture, std::optional<Rect>(label), "the label");
        EXPECT_GT(picture.fraction(label, [](Rgb c) { return isLabelGrey(c) || isWhite(c) || isDarkGrey(c); }), 0.05)
            << "no letters where the label should be";
    }

    // Below the start of AFRICA, on the equator in front, the globe shows
    // Africa: the map's Greenwich meridian faces the viewer.
    ScreenPoint start = onScreen(program, picture, africa);
    Rect below = clipped(picture, {int(start.x), int(start.y) + 6, 12, 12});
    EXPECT_GT(picture.fraction(below, isLand), 0.6) << "AFRICA is not over Africa";
}

INSTANTIATE_TEST_SUITE_P(Text, GlobeViews, ::testing::ValuesIn(globePrograms), programName);

namespace {

// How much of mask `a` lies on mask `b`, both taken from their own bounds:
// 1 when the letters have the same shape, upright, at the same size.
double overlap(const Mask &a, const Mask &b)
{
    if (!a.bounds || !b.bounds || a.pixels.empty()) return 0;
    std::set<std::pair<int, int>> inB;
    for (auto [x, y] : b.pixels) inB.insert({x - b.bounds->x, y - b.bounds->y});
    int shared = 0;
    for (auto [x, y] : a.pixels) shared += inB.count({x - a.bounds->x, y - a.bounds->y});
    return double(shared) / a.pixels.size();
}

} // namespace

TEST(GlobeLabels, TurningTheGlobeLeavesTheLabelsUprightAndTheirSize_AtTheirPoints)
{
    VirtualDisplay display;
    Program program(display, "globe-labels");
    Window window = program.window("2D Text");
    const SbVec3f anchors[2] = {africa, globePrograms[0].asia};

    // Each label's box on the screen, its letters, and where its point lies.
    struct Seen {
        Rect box;
        Mask letters;
        ScreenPoint start;
    };
    auto look = [&](const Picture &picture, int which) {
        Rect box = screenBox(program, picture, SoText2::getClassTypeId, which);
        return Seen{box, maskOf(picture, box, isLabelGrey), onScreen(program, picture, anchors[which])};
    };
    Picture before = window.waitForPicture([](const Picture &shot) { return shot.fraction(isSea) > 0.05; });
    before.save(testOutputDir() + "/before.png");
    Seen was[2] = {look(before, 0), look(before, 1)};
    Picture after = turnTheGlobe(window, before);
    after.save(testOutputDir() + "/after.png");
    Seen is[2] = {look(after, 0), look(after, 1)};

    for (int which : {0, 1}) {
        SCOPED_TRACE(which == 0 ? "AFRICA" : "ASIA");
        const Mask &a = was[which].letters, &b = is[which].letters;
        ASSERT_TRUE(a.bounds && b.bounds) << "the label is not drawn";
        // 24 points to the em: capitals about 16 pixels high.
        EXPECT_NEAR(a.bounds->height, 16, 3) << "the label is not in 24-point letters";
        EXPECT_GT(a.bounds->width, 2 * a.bounds->height) << "the label does not run across the screen";

        // The same letters, pixel for pixel: neither turned nor scaled.
        EXPECT_NEAR(b.bounds->width, a.bounds->width, 1) << "the label changed its width";
        EXPECT_NEAR(b.bounds->height, a.bounds->height, 1) << "the label changed its height";
        EXPECT_GT(overlap(a, b), 0.85) << "the letters changed their shape";
        EXPECT_GT(overlap(b, a), 0.85) << "the letters changed their shape";

        // Each starts, at the left end of its baseline, where its point lies
        // on the screen, before the turn and after it.
        for (const Seen *seen : {&was[which], &is[which]}) {
            EXPECT_NEAR(seen->box.x + seen->letters.bounds->x, seen->start.x, 4) << "the label does not start at its point";
            EXPECT_NEAR(seen->box.y + seen->letters.bounds->bottom(), seen->start.y, 4)
                << "the label's baseline is not at its point";
        }
    }
    // The turn carried AFRICA's point, on the front of the globe, to the west.
    EXPECT_LT(is[0].start.x, was[0].start.x - 50) << "the turn did not move the labels";
}

TEST(GlobeSolidLabels, LabelsTurnWithTheGlobe_WhiteInFrontDarkOnTheSides)
{
    VirtualDisplay display;
    Program program(display, "globe-solid-labels");
    Window window = program.window("3D Text");
    Picture before = window.waitForPicture([](const Picture &shot) { return shot.fraction(isSea) > 0.05; });
    before.save(testOutputDir() + "/before.png");
    Rect africaBefore = screenBox(program, before, SoText3::getClassTypeId, 0);
    Rect asiaBefore = screenBox(program, before, SoText3::getClassTypeId, 1);

    // One material of two colours bound per part, ahead of the globe and
    // both labels, and labels with all their parts: white fronts, dark
    // grey sides. (The sides face away from the headlight and are drawn
    // dark in any colour, so the picture cannot tell this.)
    {
        SceneDump dump = program.dump();
        SoNode *root = dump.user();
        ASSERT_TRUE(root);
        SoMaterial *material = findNode<SoMaterial>(root);
        SoMaterialBinding *binding = findNode<SoMaterialBinding>(root);
        SoSphere *sphere = findNode<SoSphere>(root);
        std::vector<SoNode *> texts = findNodes(root, SoText3::getClassTypeId());
        ASSERT_TRUE(material && binding && sphere && texts.size() == 2);
        ASSERT_EQ(material->diffuseColor.getNum(), 2);
        EXPECT_TRUE(material->diffuseColor[0].equals(SbColor(1, 1, 1), 1e-6f)) << "the fronts are not white";
        EXPECT_TRUE(material->diffuseColor[1].equals(SbColor(0.1f, 0.1f, 0.1f), 1e-6f)) << "the sides are not dark";
        EXPECT_EQ(binding->value.getValue(), int(SoMaterialBinding::PER_PART));
        int materialAt = childIndex(root, material), bindingAt = childIndex(root, binding);
        EXPECT_GE(materialAt, 0) << "the material does not stand in the root";
        EXPECT_GT(bindingAt, materialAt);
        for (SoNode *shape : {static_cast<SoNode *>(sphere), texts[0], texts[1]})
            EXPECT_GT(branchOf(root, shape), bindingAt) << shape->getTypeId().getName().getString() << " comes first";
        for (SoNode *text : texts) EXPECT_EQ(static_cast<SoText3 *>(text)->parts.getValue(), int(SoText3::ALL));
    }

    // AFRICA, turned a little to the east, shows its white front and,
    // on its western end, its sides.
    Mask africaFront = maskOf(before, africaBefore, isWhite);
    ASSERT_TRUE(africaFront.bounds) << "AFRICA shows no white front";
    EXPECT_GT(before.fraction(africaBefore, isWhite), 0.05) << "AFRICA's front is not white";
    EXPECT_GT(before.fraction(africaBefore, isDarkGrey), 0.1) << "AFRICA's sides do not show";
    // ASIA, turned a quarter of a turn, faces east: from the front it is
    // seen edge on, its dark sides and hardly any of its front.
    EXPECT_GT(before.fraction(asiaBefore, isDarkGrey), 0.05) << "ASIA's sides do not show";
    int asiaWhiteBefore = maskOf(before, asiaBefore, isWhite).pixels.size();
    EXPECT_LT(asiaWhiteBefore, africaFront.pixels.size() / 4) << "ASIA faces the viewer: it is not turned";

    // Turned with the globe, Asia comes to the front, and ASIA's white
    // face with it.
    Picture after = turnTheGlobe(window, before);
    after.save(testOutputDir() + "/after.png");
    Rect asiaAfter = screenBox(program, after, SoText3::getClassTypeId, 1);
    Mask asiaFront = maskOf(after, asiaAfter, isWhite);
    EXPECT_GT(asiaFront.pixels.size(), std::max(3 * asiaWhiteBefore, 60)) << "ASIA did not turn with the globe";
    EXPECT_GT(after.fraction(asiaAfter, isDarkGrey), 0.05) << "ASIA's sides do not show";
}

namespace {

struct BevelRun {
    const char *what;
    std::vector<std::string> arguments;
    float cameraY;  // where the program puts its camera before the fit
};
void PrintTo(const BevelRun &r, std::ostream *out) { *out << r.what; }
class BevelLettering : public ::testing::TestWithParam<BevelRun> {};

} // namespace

TEST_P(BevelLettering, ShowsBeveledTextCentred_WhiteFrontsYellowBevels)
{
    const BevelRun &run = GetParam();
    VirtualDisplay display;
    std::string log = testOutputDir() + "/fits.txt";
    Program program(display, "bevel-lettering", recordingFits(log, run.arguments));
    Window window = program.window("Complex 3D Text");
    Picture front = window.waitForPicture([](const Picture &shot) { return shot.fraction(isWhite) > 0.01; });
    front.save(testOutputDir() + "/front.png");

    // The program's own camera, placed by the argument count, is the one
    // the viewer fits to the text once the window is shown.
    std::vector<Fit> made = fits(log);
    ASSERT_FALSE(made.empty()) << "the viewer never fitted the camera";
    EXPECT_TRUE(made.front().before.equals(SbVec3f(0, run.cameraY, 10), 1e-4f))
        << "the camera stood at " << made.front().before[0] << " " << made.front().before[1] << " "
        << made.front().before[2];
    expectFittedToTheShownWindow(program, log);

    SceneDump dump = program.dump();
    SoNode *root = dump.user();
    ASSERT_TRUE(root);
    std::vector<SoNode *> cameras = findNodes(dump.whole(), SoCamera::getClassTypeId());
    ASSERT_EQ(cameras.size(), 1u) << "the viewer did not take over the scene's camera";
    EXPECT_EQ(childIndex(root, cameras[0]), 0) << "the camera is not the scene's own";
    SoText3 *text = findNode<SoText3>(root);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->string.getNum(), 1);
    EXPECT_EQ(std::string(text->string[0].getString()), "Beveled Text");

    // The bevel, ahead of the text: out by 0.25 over the first 0.25 of
    // depth, level to 1.25, back in at 1.5.
    SoProfileCoordinate2 *coords = findNode<SoProfileCoordinate2>(root);
    SoLinearProfile *profile = findNode<SoLinearProfile>(root);
    ASSERT_TRUE(coords && profile);
    const SbVec2f bevel[4] = {SbVec2f(0, 0), SbVec2f(0.25, 0.25), SbVec2f(1.25, 0.25), SbVec2f(1.5, 0)};
    ASSERT_EQ(coords->point.getNum(), 4);
    ASSERT_EQ(profile->index.getNum(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(coords->point[i].equals(bevel[i], 1e-6f)) << "profile point " << i;
        EXPECT_EQ(profile->index[i], i);
    }
    EXPECT_LT(childIndex(root, profile), childIndex(root, text)) << "the profile comes after the text";

    // Fitted, the camera looks at the middle of the text; centred text has
    // its middle on the origin.
    EXPECT_NEAR(static_cast<SoCamera *>(cameras[0])->position.getValue()[0], 0, 0.2) << "the text is not centred";

    // Seen from the front: white letters in the middle of the window; the
    // bevels slope away from the viewer and hardly show.
    std::optional<Rect> letters = front.bounds(isWhite);
    expectInView(front, letters, "the text");
    EXPECT_NEAR(letters->centreX(), front.width() / 2, front.width() * 0.03) << "the text is not in the middle";
    EXPECT_NEAR(letters->centreY(), front.height() / 2, front.height() * 0.1) << "the text is not in the middle";
    EXPECT_GT(letters->width, front.width() / 2) << "the text is not fitted to the window";
    EXPECT_GT(front.fraction(isWhite), 5 * front.fraction(isYellow)) << "the fronts are not white";

    // Turned to look along the letters, the yellow bevels show beside the
    // white fronts.
    int w = front.width(), h = front.height();
    window.drag(w / 2 + w / 12, h / 2 + h / 12, w / 2 - w / 12, h / 2 - h / 12);
    Picture turned = window.waitForPicture([&](const Picture &p) { return p.differences(front) > w * h / 50; },
                                           Seconds(10));
    turned.save(testOutputDir() + "/turned.png");
    EXPECT_GT(turned.fraction(isYellow), 0.002) << "no yellow bevels";
    EXPECT_GT(turned.fraction(isWhite), 0.004) << "no white fronts";
    // Whatever height the camera had, the fit and the drag give one view.
    expectReference(window, "turned");

    // Turned on round to look at it from behind and aslant: the mirrored
    // yellow backs, and the bevels catching the light along the letters.
    window.drag(w * 8 / 10, h * 11 / 20, w * 2 / 10, h * 9 / 20);
    window.waitForPicture([&](const Picture &p) { return p.differences(turned) > w * h / 50; }, Seconds(10));
    expectReference(window, "from-behind");
}

INSTANTIATE_TEST_SUITE_P(Text, BevelLettering,
                         ::testing::Values(BevelRun{"one_argument", {"one"}, 0},
                                           BevelRun{"three_arguments", {"one", "two", "three"}, -1}),
                         [](const auto &info) { return std::string(info.param.what); });

namespace {

// Each program with each of the ways its image can let it down.
class WithoutTheMap : public ::testing::TestWithParam<std::tuple<GlobeProgram, DataFaultKind>> {};
std::string faultName(const ::testing::TestParamInfo<std::tuple<GlobeProgram, DataFaultKind>> &info)
{
    return programName({std::get<0>(info.param), info.index}) + "_" +
           dataFaultName({std::get<1>(info.param), info.index});
}

} // namespace

TEST_P(WithoutTheMap, TheGlobeIsDrawnPlain_AndTheProgramSaysNothing)
{
    const GlobeProgram &p = std::get<0>(GetParam());
    DataFault fault = makeDataFault(std::get<1>(GetParam()), p.name, "globe.rgb");
    SCOPED_TRACE(fault.what);
    VirtualDisplay display;
    Program program(display, p.name, {.directory = fault.directory});
    Window window = program.window(p.title);

    // A lit grey ball with no map on it, and the labels as ever.
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(isWhitish) > 0.1; });
    picture.save(testOutputDir() + "/plain.png");
    EXPECT_GT(picture.fraction(isWhitish), 0.1) << "no plain globe";
    EXPECT_LT(picture.fraction(isSea), 0.001) << "the globe is textured";
    EXPECT_LT(picture.fraction(isLand), 0.001) << "the globe is textured";
    Rect africaLabel = screenBox(program, picture, p.labelType, 0);
    EXPECT_GT(picture.fraction(africaLabel, [](Rgb c) { return isLabelGrey(c) || isWhite(c); }), 0.1)
        << "no label";

    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.out(), "");
    // Only the toolkit may say that it could not read the image.
    for (const auto &line : lines(program.err()))
        EXPECT_EQ(line.rfind("Coin ", 0), 0u) << "the program printed: " << line;
}

INSTANTIATE_TEST_SUITE_P(Text, WithoutTheMap,
                         ::testing::Combine(::testing::ValuesIn(globePrograms), imageFaults), faultName);
