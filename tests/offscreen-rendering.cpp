// Rendering without a window: postscript-dump prints the viewer's scene to
// a PostScript file on each P press, offscreen-decal renders a figure into
// the texture of a cube once at start-up. Both run on a plain virtual X
// server, which allows no indirect GLX.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

using namespace examples;
namespace fs = std::filesystem;

namespace {

const char *const dish = "../../Data/models/dogDish.iv";

int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The image size a PostScript file from the toolkit declares, in pixels.
SbVec2s imageSize(const std::string &postScript)
{
    std::smatch w, h;
    if (!std::regex_search(postScript, w, std::regex("/image_wd (\\d+) def")) ||
        !std::regex_search(postScript, h, std::regex("/image_ht (\\d+) def")))
        return SbVec2s(-1, -1);
    return SbVec2s(short(std::stoi(w[1])), short(std::stoi(h[1])));
}

// Where a PostScript file from the toolkit lays its image out: its bounding
// box on the page, in points, and the pixels per inch it declares.
struct Layout {
    double left = -1, bottom = -1, right = -1, top = -1, pixelsPerInch = -1;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};
Layout layoutOf(const std::string &postScript)
{
    Layout l;
    std::smatch box, dpi;
    if (std::regex_search(postScript, box, std::regex("%%BoundingBox: (-?[\\d.]+) (-?[\\d.]+) (-?[\\d.]+) (-?[\\d.]+)"))) {
        l.left = std::stod(box[1]), l.bottom = std::stod(box[2]), l.right = std::stod(box[3]), l.top = std::stod(box[4]);
    }
    if (std::regex_search(postScript, dpi, std::regex("/image_dpi ([\\d.]+) def"))) l.pixelsPerInch = std::stod(dpi[1]);
    return l;
}

// The PostScript file drawn by Ghostscript, as a printer would draw it.
Picture drawPostScript(const std::string &path, float pixelsPerInch)
{
    std::string png = path + ".png";
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -dEPSCrop -r" +
                          std::to_string(pixelsPerInch) + " -sOutputFile='" + png + "' '" + path + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "Ghostscript could not draw " << path;
    return Picture::load(png);
}

// The window's GL area and the screen's pixels per inch, as the program sees them.
struct Screen {
    int width, height;
    float pixelsPerInch;
};
Screen screenOf(Program &program)
{
    std::map<std::string, std::string> info = program.info();
    std::istringstream gl(info["glarea"]), viewport(info["viewport"]);
    int x, y, w, h, vw, vh;
    gl >> x >> y >> w >> h;
    viewport >> vw >> vh;
    EXPECT_EQ(vw, w);
    EXPECT_EQ(vh, h);
    return {w, h, std::stof(info["pixelsperinch"])};
}

// The size of a print of that window at 75 pixels per inch, computed as
// the program must: in single precision, truncated.
SbVec2s printSize(const Screen &s)
{
    float inchesWide = float(s.width) / s.pixelsPerInch, inchesHigh = float(s.height) / s.pixelsPerInch;
    return SbVec2s(short(inchesWide * 75), short(inchesHigh * 75));
}

std::string describe(const SbVec2s &v) { return std::to_string(v[0]) + " x " + std::to_string(v[1]); }

// A started postscript-dump with its window up and the dish drawn.
struct Printer {
    VirtualDisplay display;
    std::string output;
    Program program;
    Window window;
    explicit Printer(const std::string &outputPath)
        : output(outputPath), program(display, "postscript-dump", {.arguments = {dish, outputPath}}),
          window(program.window("Print to PostScript"))
    {
        window.waitForPicture([](const Picture &p) { return p.fraction(isBlueish) > 0.05; });
        window.focus();
    }
    int prints() { return count(program.out(), "...done printing."); }
    // Presses P and waits until the print is reported.
    void print()
    {
        int before = prints();
        window.key("p");
        EXPECT_TRUE(waitUntil([&] { return prints() > before || !program.running(); }, Seconds(30)))
            << "no print was reported; stderr: " << program.err();
    }
};

} // namespace

// ---------------------------------------------------------------- postscript-dump

// A wrong argument count: the usage line names the program as it was
// invoked, comes before any hint, and no window opens.
struct UsageCase {
    const char *name;
    std::vector<std::string> arguments;
    bool fromElsewhere;  // invoked by its full path from another folder, not as ./postscript-dump
};
void PrintTo(const UsageCase &c, std::ostream *out) { *out << c.name; }

class PostscriptDumpUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(PostscriptDumpUsage, PrintsTheUsageWithTheInvokedName)
{
    const UsageCase &c = GetParam();
    DataTree elsewhere("elsewhere");
    VirtualDisplay display;
    Program program(display, "postscript-dump",
                    {.arguments = c.arguments, .directory = c.fromElsewhere ? elsewhere.programDir("somewhere") : ""});
    EXPECT_EQ(program.wait(), 1);
    std::string invoked = c.fromElsewhere ? programDir("postscript-dump") + "/postscript-dump" : "./postscript-dump";
    EXPECT_EQ(program.err(), "Usage: " + invoked + " infile.iv outfile.ps\n");
    EXPECT_EQ(program.out(), "") << "the hint was printed: the check came too late";
    EXPECT_FALSE(program.showedWindow("Print to PostScript", Seconds(0)));
}
INSTANTIATE_TEST_SUITE_P(PostscriptDump, PostscriptDumpUsage,
                         ::testing::Values(UsageCase{"NoArguments", {}, false}, UsageCase{"OnlyTheInput", {dish}, false},
                                           UsageCase{"OneTooMany", {dish, "out.ps", "extra"}, false},
                                           UsageCase{"ByItsFullPath", {dish}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

class PostscriptDumpBadData : public DataFaultTest {};

TEST_P(PostscriptDumpBadData, EndsWithStatusOneAndWritesNoFile_KeepingItsHint)
{
    DataFault fault = makeDataFault(GetParam(), "postscript-dump", "dogDish.iv");
    VirtualDisplay display;
    std::string output = testOutputDir() + "/never.ps";
    Program program(display, "postscript-dump", {.arguments = {dish, output}, .directory = fault.directory});
    EXPECT_FALSE(program.showedWindow("Print to PostScript")) << "a window was shown";
    EXPECT_EQ(program.wait(), 1);
    EXPECT_FALSE(fileExists(output));
    // The hint went out before the scene was read, into a buffer, since
    // standard output is no terminal here: it must not be lost.
    EXPECT_EQ(program.out(), "To print the scene: press the 'p' key while in picking mode\n");
    if (!fault.refusal.empty()) {
        EXPECT_EQ(program.err(), fault.refusal);
    }
}
INSTANTIATE_TEST_SUITE_P(DataFaults, PostscriptDumpBadData, dataFaults, dataFaultName);

TEST(PostscriptDump, EachPPressInPickingModePrintsTheWindowAt75PixelsPerInch)
{
    Printer printer(testOutputDir() + "/dish.ps");
    Window &window = printer.window;
    // The hint is there while the window waits for its first press, though
    // standard output is no terminal here.
    EXPECT_EQ(printer.program.out(), "To print the scene: press the 'p' key while in picking mode\n");
    window.key("Escape");  // from viewing to picking

    // The first print at the window's first size, the second after a resize.
    // Each print, drawn, is held against a reference picture too.
    struct Step {
        const char *what;
        int resizeTo[2];  // client size; 0: as it is
        const char *reference;
    } steps[] = {{"first size", {0, 0}, "printed"}, {"resized", {700, 420}, "printed-at-700x420"}};
    std::vector<SbVec2s> sizes;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.resizeTo[0]) window.resize(step.resizeTo[0], step.resizeTo[1]);
        Picture onScreen = window.waitForPicture([](const Picture &p) { return p.fraction(isBlueish) > 0.05; });
        Screen screen = screenOf(printer.program);
        printer.print();

        std::string ps = readText(printer.output);
        SbVec2s expected = printSize(screen);
        EXPECT_EQ(describe(imageSize(ps)), describe(expected))
            << "window " << screen.width << " x " << screen.height << " at " << screen.pixelsPerInch << " ppi";
        EXPECT_EQ(count(ps, "%!PS-Adobe"), 1) << "not one PostScript document";
        EXPECT_EQ(count(ps, "%%EOF"), 1) << "not one PostScript document";
        sizes.push_back(expected);

        // On the page, those pixels are laid out at 75 to the inch: the
        // image is as many inches as the window, 72 points to the inch.
        Layout page = layoutOf(ps);
        double inchesWide = screen.width / screen.pixelsPerInch, inchesHigh = screen.height / screen.pixelsPerInch;
        EXPECT_NEAR(page.pixelsPerInch, 75, 0.001) << "the resolution the file declares";
        EXPECT_NEAR(page.width(), inchesWide * 72, 1.0) << "the bounding box's width, in points";
        EXPECT_NEAR(page.height(), inchesHigh * 72, 1.0) << "the bounding box's height, in points";

        // Drawn by a PostScript interpreter at the screen's resolution, the
        // print is as large as the window and shows the dish where the
        // window shows it, lit as in the window.
        Picture print = drawPostScript(printer.output, screen.pixelsPerInch);
        print.save(testOutputDir() + "/print-" + std::to_string(sizes.size()) + ".png");
        onScreen.save(testOutputDir() + "/window-" + std::to_string(sizes.size()) + ".png");
        ASSERT_FALSE(print.empty());
        expectReference("postscript-dump", step.reference, print);
        EXPECT_NEAR(print.width(), screen.width, 2.0);
        EXPECT_NEAR(print.height(), screen.height, 2.0);
        EXPECT_GT(print.fraction(isBlueish), 0.05) << "the print does not show the lit blue dish";
        Placement inWindow = placement(onScreen, isBlueish), inPrint = placement(print, isBlueish);
        EXPECT_NEAR(inPrint.left, inWindow.left, 0.03);
        EXPECT_NEAR(inPrint.right, inWindow.right, 0.03);
        EXPECT_NEAR(inPrint.top, inWindow.top, 0.03);
        EXPECT_NEAR(inPrint.bottom, inWindow.bottom, 0.03);
    }
    EXPECT_NE(describe(sizes[0]), describe(sizes[1])) << "the resize did not change the print";

    // After the hint, both prints said so on a line of their own, and the
    // program goes on.
    EXPECT_EQ(printer.program.out(), "To print the scene: press the 'p' key while in picking mode\n"
                                     "Printing scene...   ...done printing.\n"
                                     "Printing scene...   ...done printing.\n");
    EXPECT_TRUE(printer.program.running());
    window.close();
    EXPECT_EQ(printer.program.wait(), 0);
    EXPECT_EQ(printer.program.err().find("Coin"), std::string::npos) << printer.program.err();
}

// The editor viewer, unlike the browser one, puts the camera it makes into
// the program's own scene, as its first child, so that the scene printed
// from the root is seen as the window shows it.
TEST(PostscriptDump, TheEditorViewerPutsItsCameraFirstIntoTheProgramsScene)
{
    Printer printer(testOutputDir() + "/dish.ps");
    SceneDump dump = printer.program.dump();
    ASSERT_TRUE(dump.user()) << "the viewer was given no scene";
    std::vector<SoNode *> cameras = findNodes(dump.whole(), SoCamera::getClassTypeId());
    ASSERT_EQ(cameras.size(), 1u) << "not one camera in the viewer's scene";
    EXPECT_EQ(childIndex(dump.user(), cameras[0]), 0) << "the camera is not the first child of the program's root";
    printer.window.close();
    EXPECT_EQ(printer.program.wait(), 0);
}

TEST(PostscriptDump, OnlyAPPressInPickingModePrints)
{
    Printer printer(testOutputDir() + "/dish.ps");
    Window &window = printer.window;

    // Each time the keys under test are followed by a P press in picking
    // mode, whose print is the sentinel: events arrive in order, so once it
    // is reported, any print of the keys before it would have been too.
    int printed = 0;
    auto thenSentinel = [&](const char *what) {
        printer.print();
        ++printed;
        EXPECT_EQ(printer.prints(), printed) << what << " printed";
    };

    // In viewing mode the viewer keeps the keys to itself.
    window.key("p");
    window.key("Escape");
    thenSentinel("P in viewing mode");
    EXPECT_TRUE(fileExists(printer.output));

    for (const char *other : {"o", "space", "Return", "1"}) window.key(other);
    thenSentinel("another key");

    // Held down, P prints once; letting it go prints nothing more.
    window.keyDown("p");
    ASSERT_TRUE(waitUntil([&] { return printer.prints() == printed + 1; }, Seconds(30)));
    ++printed;
    window.keyUp("p");
    thenSentinel("releasing P");
}

TEST(PostscriptDump, AnOutputThatCannotBeWrittenEndsWithStatusOneAtThePress)
{
    std::string folder = testOutputDir() + "/a-folder";
    fs::create_directories(folder);
    struct Case {
        const char *what;
        std::string output;
        std::string out, err;  // what follows the hint line; what goes to standard error
    } cases[] = {
        {"the output is a folder", folder, "", "Cannot open output file\n"},
        {"under a missing folder", testOutputDir() + "/missing/dish.ps", "", "Cannot open output file\n"},
        {"a full disk", "/dev/full", "Printing scene... ", "Cannot print image\n"},
        {"a file without write permission", testOutputDir() + "/read-only.ps", "", "Cannot open output file\n"},
    };
    writeText(testOutputDir() + "/read-only.ps", "the last print\n");
    fs::permissions(testOutputDir() + "/read-only.ps", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Printer printer(c.output);
        EXPECT_TRUE(printer.program.running()) << "it gave up before the press";
        printer.window.key("Escape");
        printer.window.key("p");
        EXPECT_EQ(printer.program.wait(), 1);
        EXPECT_EQ(printer.program.out(), "To print the scene: press the 'p' key while in picking mode\n" + c.out);
        EXPECT_EQ(printer.program.err(), c.err);
    }
    EXPECT_TRUE(readText(testOutputDir() + "/read-only.ps") == "the last print\n")
        << "a file without write permission was replaced";
}

// Squeezed until the viewer's side panels take all its room, the window
// leaves the GL area, and so the print, without a pixel in one direction.
// P then says so and prints nothing: the program goes on and the last print
// stays as it was, and the window grown again prints again.
TEST(PostscriptDump, APressInAWindowTooSmallToPrintKeepsTheLastPrint)
{
    fs::create_directories(testOutputDir() + "/prints");
    Printer printer(testOutputDir() + "/prints/dish.ps");
    Window &window = printer.window;
    window.key("Escape");  // from viewing to picking
    printer.print();
    const std::string lastPrint = readText(printer.output);
    ASSERT_EQ(count(lastPrint, "%%EOF"), 1) << "the first print is not whole";

    struct Case {
        const char *what;
        int width, height;  // client size asked for
    } cases[] = {{"too narrow", 40, 300}, {"too low", 400, 30}};
    int messages = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window.resize(c.width, c.height);
        Rect gl = window.glArea();
        ASSERT_TRUE(gl.width <= 1 || gl.height <= 1) << "the GL area is still " << gl.width << " x " << gl.height;
        window.key("p");
        ++messages;
        ASSERT_TRUE(waitUntil([&] { return count(printer.program.err(), "The window is too small to print\n") == messages ||
                                           !printer.program.running(); },
                              Seconds(30)))
            << "stderr: " << printer.program.err();
        EXPECT_TRUE(printer.program.running()) << "the press ended the program";
        std::string now = readText(printer.output);
        EXPECT_TRUE(now == lastPrint) << "the last print was changed: " << now.size() << " bytes now, "
                                      << lastPrint.size() << " before";
        EXPECT_EQ(printer.prints(), 1);
    }

    window.resize(700, 420);
    printer.print();
    std::string ps = readText(printer.output);
    EXPECT_TRUE(ps != lastPrint) << "the print after the window grew again was not written";
    EXPECT_EQ(count(ps, "%%EOF"), 1) << "the new print is not whole";
    EXPECT_EQ(printer.program.out(), "To print the scene: press the 'p' key while in picking mode\n"
                                     "Printing scene...   ...done printing.\n"
                                     "Printing scene...   ...done printing.\n");
    window.close();
    EXPECT_EQ(printer.program.wait(), 0);
}

// Each print is written beside the output file and takes its place only
// once whole: a reader that opened the last print still reads it whole
// after a new one, no temporary file is left, and an output reached by a
// link stays a link, to the new print.
TEST(PostscriptDump, EachPrintReplacesTheLastOneWhole)
{
    const std::string folder = testOutputDir() + "/prints";
    fs::create_directories(folder);
    writeText(folder + "/dish.ps", "");
    fs::create_symlink("dish.ps", folder + "/link.ps");
    Printer printer(folder + "/link.ps");
    printer.window.key("Escape");
    printer.print();
    const std::string first = readText(folder + "/dish.ps");
    ASSERT_EQ(count(first, "%%EOF"), 1) << "the print did not reach the file the link leads to";

    std::ifstream held(folder + "/dish.ps", std::ios::binary);
    printer.window.resize(500, 400);
    printer.print();
    std::string heldText((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(heldText == first) << "the new print was written over the last one: a reader of it read "
                                   << heldText.size() << " bytes of " << first.size();
    EXPECT_EQ(count(readText(folder + "/dish.ps"), "%%EOF"), 1);
    EXPECT_TRUE(readText(folder + "/dish.ps") != first) << "the new print did not replace the last one";

    EXPECT_TRUE(fs::is_symlink(folder + "/link.ps")) << "the link was replaced by a file";
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dish.ps", "link.ps"})) << "a temporary file was left";
    printer.window.close();
    EXPECT_EQ(printer.program.wait(), 0);
}

// A folder that takes no new file, holding an output file that may be
// written: the print is written into that file in place.
TEST(PostscriptDump, AFileInAFolderThatTakesNoNewFileIsPrintedInPlace)
{
    const std::string folder = testOutputDir() + "/closed";
    fs::create_directories(folder);
    writeText(folder + "/dish.ps", "");
    fs::permissions(folder + "/dish.ps", fs::perms::all, fs::perm_options::add);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    Printer printer(folder + "/dish.ps");
    printer.window.key("Escape");
    printer.print();
    EXPECT_EQ(count(readText(folder + "/dish.ps"), "%%EOF"), 1) << "stderr: " << printer.program.err();
    printer.window.close();
    EXPECT_EQ(printer.program.wait(), 0);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

// ---------------------------------------------------------------- offscreen-decal

namespace {

// The texture's ground: the renderer's background (0.3, 0.3, 0.3) is 76 or 77.
bool isGround(Rgb c) { return isGrey(c, 77, 2); }
bool isTrousers(Rgb c) { return c.b >= 50 && c.b > 2 * c.r && c.b > 1.5 * c.g; }

} // namespace

TEST(OffscreenDecal, TheCubeShowsTheFigureOnTheGreyGroundOnItsFaces)
{
    VirtualDisplay display;
    Program program(display, "offscreen-decal");
    Window window = program.window("Offscreen Rendered Texture");
    waitUntil([&] { return !program.out().empty(); }, Seconds(10));
    EXPECT_EQ(program.out(), "Successfully generated texture map\n");

    // Seen from the front: one face, mostly the grey ground, with the
    // figure upright in its middle (shirt above trousers).
    Picture front = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.01; });
    front.save(testOutputDir() + "/front.png");
    std::optional<Rect> face = front.bounds(notBlack);
    ASSERT_TRUE(face);
    Picture onFace = front.crop(*face);
    EXPECT_GT(onFace.fraction(isNeutral), 0.6) << "the face is not mostly the grey ground";
    EXPECT_GT(onFace.fraction(isRed), 0.03) << "no red shirt on the face";
    EXPECT_GT(onFace.fraction(isTrousers), 0.02) << "no blue trousers on the face";
    EXPECT_LT(meanRow(onFace, isRed), meanRow(onFace, isTrousers)) << "the figure is not upright";
    std::optional<Rect> shirt = onFace.bounds(isRed);
    ASSERT_TRUE(shirt);
    EXPECT_NEAR(shirt->centreX(), onFace.width() / 2, onFace.width() * 0.1) << "the figure is not in the middle";

    // Turned, the cube shows the figure on more than one face.
    int w = front.width(), h = front.height();
    window.drag(w / 2 - w / 8, h / 2 - h / 8, w / 2 + w / 16, h / 2 + h / 16);
    Picture turned = window.waitForPicture(
        [&](const Picture &p) { return p.differences(front) > w * h / 20 && patches(p, isRed, 30) >= 2; },
        Seconds(10));
    turned.save(testOutputDir() + "/turned.png");
    EXPECT_GE(patches(turned, isRed, 30), 2) << "the figure is not on two faces";
}

TEST(OffscreenDecal, TheTextureIsA64By64RgbImageThatOutlivesTheOffscreenScene)
{
    VirtualDisplay display;
    Program program(display, "offscreen-decal");
    program.window("Offscreen Rendered Texture");
    SoNode *scene = program.scene();

    // What the viewer shows is the program's root with its two children;
    // the offscreen scene is gone, and the texture kept the picture.
    SoTexture2 *texture = findNode<SoTexture2>(scene);
    SoCube *cube = findNode<SoCube>(scene);
    ASSERT_TRUE(texture && cube);
    bool rootFound = false;
    for (SoNode *group : findNodes(scene, SoSeparator::getClassTypeId()))
        if (childIndex(group, texture) == 0 && childIndex(group, cube) == 1)
            rootFound = static_cast<SoSeparator *>(group)->getNumChildren() == 2;
    EXPECT_TRUE(rootFound) << "the root does not hold just the texture and the cube";
    EXPECT_TRUE(findNodes(scene, SoRotationXYZ::getClassTypeId()).empty()) << "the offscreen scene is still there";
    EXPECT_EQ(findNodes(scene, SoCamera::getClassTypeId()).size(), 1u) << "a camera besides the viewer's";
    EXPECT_EQ(texture->filename.getValue(), SbString(""));

    SbVec2s size;
    int components;
    texture->image.getValue(size, components);
    EXPECT_EQ(describe(size), "64 x 64");
    EXPECT_EQ(components, 3);

    Picture image = pictureOf(texture->image);
    ASSERT_FALSE(image.empty());
    image.save(testOutputDir() + "/texture.png");
    // The frame of the image is the renderer's grey ground, untouched.
    for (const Rect &edge : {Rect{0, 0, 64, 2}, Rect{0, 62, 64, 2}, Rect{0, 0, 2, 64}, Rect{62, 0, 2, 64}})
        EXPECT_EQ(image.fraction(edge, isGround), 1.0) << "the figure runs into the image's edge";
    // The figure fills the image well: tall, in the middle, upright.
    auto figure = [](Rgb c) { return !isGround(c); };
    std::optional<Rect> bounds = image.bounds(figure);
    ASSERT_TRUE(bounds);
    EXPECT_GT(image.fraction(figure), 0.1);
    EXPECT_GE(bounds->height, 40) << "the figure is small in its frame";
    EXPECT_NEAR(bounds->centreX(), 32, 4);
    EXPECT_NEAR(bounds->centreY(), 32, 4);
    EXPECT_GT(image.fraction(isRed), 0.03);
    EXPECT_GT(image.fraction(isTrousers), 0.03);
    EXPECT_LT(meanRow(image, isRed), meanRow(image, isTrousers)) << "the figure is not upright";
    scene->unref();
}

TEST(OffscreenDecal, WithoutOpenGLItSaysTheTextureCouldNotBeMadeAndDoesNotCrash)
{
    // Qt without its OpenGL support can make no offscreen context at all.
    VirtualDisplay display;
    Program program(display, "offscreen-decal", {.environment = {{"QT_XCB_GL_INTEGRATION", "none"}}});
    EXPECT_TRUE(waitUntil([&] { return !program.out().empty() || !program.running(); }, Seconds(30)));
    EXPECT_EQ(program.out(), "Could not generate texture map\n");
    // The viewer then finds no OpenGL either and says so in a window of the
    // toolkit's; the program is still there.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(program.running()) << "it ended; stderr: " << program.err();
}

class OffscreenDecalBadData : public DataFaultTest {};

TEST_P(OffscreenDecalBadData, EndsWithStatusOneWithoutAWindow)
{
    expectEndsWithoutWindowWhenDataFails(GetParam(), "offscreen-decal", "jumpyMan.iv");
}
INSTANTIATE_TEST_SUITE_P(DataFaults, OffscreenDecalBadData, dataFaults, dataFaultName);

TEST(OffscreenDecal, AModelWithoutANodeEndsWithStatusOneWithoutAWindow)
{
    DataTree nothing("no-node");
    nothing.write("jumpyMan.iv", "#Inventor V2.1 ascii\n\n# no node at all\n");
    VirtualDisplay display;
    Program program(display, "offscreen-decal", {.directory = nothing.programDir("offscreen-decal")});
    expectEndsWithoutWindow(program, "Offscreen Rendered Texture");
}
