// An input storm for every windowed program of examples/programs.txt: a
// program added there is tested here at once, each its own CTest test.
//
// A user pokes a window in every way at once: presses and drags with each
// button, the wheel, the keys the programs and their viewers take (arrows,
// Escape, P, Shift), and resizes down to a single pixel and up again. After
// a few seconds of it, seeded at random, the program must still draw its
// window, close with status 0, and have said nothing on standard error
// that a plain run does not say too. The programs that answer the mouse or
// the keyboard must still do their job afterwards: hit-path writes paths,
// key-scaling scales, postscript-dump prints.
//
// Every input stays inside the program's own window (its GL area): a press
// on the bare screen would open the window manager's menu, which can start
// programs. The seed is printed when the test starts, before anything can
// fail, and in every failure it reports; to run the same storm again:
// EXAMPLES_STORM_SEED=N ctest -R 'input-storm.*NAME' --output-on-failure.
// Each storm's seed and actions are kept in test-output/TEST/storm.txt, each
// action written before it is given.

#include "harness.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace examples;
namespace fs = std::filesystem;

namespace {

unsigned stormSeed()
{
    if (const char *given = std::getenv("EXAMPLES_STORM_SEED")) return unsigned(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::set<std::string> lineSet(const std::string &text)
{
    std::vector<std::string> all = lines(text);
    return {all.begin(), all.end()};
}

// Random input through the X server, as a user gives it, never outside the
// window's GL area as it lies on the screen at that moment.
class Storm {
public:
    Storm(const VirtualDisplay &display, examples::Window &window, unsigned seed)
        : display_(display), x_(display.connection()), window_(window), random_(seed),
          log_(testOutputDir() + "/storm.txt", std::ios::app)
    {
    }

    // One random action: a press, a drag, a wheel turn, a key or a resize.
    void act()
    {
        int kind = pick(100);
        if (kind < 20)
            click();
        else if (kind < 45)
            drag();
        else if (kind < 58)
            wheel();
        else if (kind < 85)
            key(keys_[pick(int(std::size(keys_)))]);
        else
            resize(1 + pick(largest.width), 1 + pick(largest.height));
    }

    // No resize of the storm is larger than this: a GL area reaching beyond
    // it shows the program has taken a resize made after the storm.
    static constexpr Rect largest = {0, 0, 800, 600};

    void key(const char *keysym)
    {
        log_ << "key " << keysym << std::endl;
        send(keysym, true);
        send(keysym, false);
    }

    bool menuOpen() { return display_.menuOpen(); }

    // Closes the menus the storm left open, one Escape for each level. Only
    // once the program has taken the whole storm: a menu that a last click
    // opens may show only after the click, on a busy machine.
    bool closeMenus()
    {
        for (int level = 0; level < 8 && menuOpen(); ++level) {
            key("Escape");
            waitUntil([&] { return !menuOpen(); }, Seconds(5));
        }
        return !menuOpen();
    }

    // Asks the window manager for a client size and waits until the window
    // has settled at whatever size it takes (a window has a smallest size
    // of its own). Not a failure if it does not settle: the storm goes on.
    void resize(int width, int height)
    {
        log_ << "resize " << width << " x " << height << std::endl;
        XResizeWindow(x_, window_.id(), unsigned(width), unsigned(height));
        XSync(x_, False);
        Rect last = window_.geometry();
        int still = 0;
        waitUntil([&] {
            Rect now = window_.geometry();
            still = now.width == last.width && now.height == last.height ? still + 1 : 0;
            last = now;
            return still >= 3;
        }, Seconds(5));
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // The GL area on the screen now; false if it has no pixel to press in.
    bool glArea(Rect &area)
    {
        Rect g = window_.geometry(), gl = window_.glArea();
        area = {g.x + gl.x, g.y + gl.y, std::min(gl.width, g.width - gl.x), std::min(gl.height, g.height - gl.y)};
        return area.width > 0 && area.height > 0;
    }
    std::pair<int, int> pointIn(const Rect &a) { return {a.x + pick(a.width), a.y + pick(a.height)}; }

    void move(std::pair<int, int> p)
    {
        XTestFakeMotionEvent(x_, DefaultScreen(x_), p.first, p.second, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void button(int b, bool down)
    {
        XTestFakeButtonEvent(x_, unsigned(b), down ? True : False, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void send(const char *keysym, bool down)
    {
        KeyCode code = XKeysymToKeycode(x_, XStringToKeysym(keysym));
        ASSERT_NE(code, 0) << "no key for " << keysym;
        XTestFakeKeyEvent(x_, code, down ? True : False, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // A press and release of one button, now and then with Shift held.
    void click()
    {
        Rect a;
        if (!glArea(a)) return;
        int b = 1 + pick(3);
        bool shift = pick(4) == 0;
        auto at = pointIn(a);
        log_ << "click " << b << (shift ? " with Shift" : "") << " at " << at.first - a.x << " " << at.second - a.y
             << std::endl;
        move(at);
        if (shift) send("Shift_L", true);
        button(b, true);
        button(b, false);
        if (shift) send("Shift_L", false);
    }

    // A drag with one button, or with the left and middle ones together,
    // from a point to another one, both inside the GL area.
    void drag()
    {
        Rect a;
        if (!glArea(a)) return;
        static const std::vector<int> buttons[] = {{1}, {2}, {3}, {1, 2}};
        const std::vector<int> &held = buttons[pick(4)];
        auto from = pointIn(a), to = pointIn(a);
        log_ << "drag " << held.front() << (held.size() > 1 ? "+2" : "") << " from " << from.first - a.x << " "
             << from.second - a.y << " to " << to.first - a.x << " " << to.second - a.y << std::endl;
        move(from);
        for (int b : held) button(b, true);
        int steps = 3 + pick(6);
        for (int i = 1; i <= steps; ++i)
            move({from.first + (to.first - from.first) * i / steps, from.second + (to.second - from.second) * i / steps});
        for (auto b = held.rbegin(); b != held.rend(); ++b) button(*b, false);
    }

    // A few notches of the wheel (buttons 4 and 5), one way.
    void wheel()
    {
        Rect a;
        if (!glArea(a)) return;
        int b = 4 + pick(2), notches = 1 + pick(3);
        log_ << "wheel " << b << " x " << notches << std::endl;
        move(pointIn(a));
        for (int i = 0; i < notches; ++i) {
            button(b, true);
            button(b, false);
        }
    }

    static constexpr const char *keys_[] = {"Up", "Down", "Left", "Right", "Escape", "p", "Shift_L"};
    const VirtualDisplay &display_;
    Display *x_;
    examples::Window &window_;
    std::mt19937 random_;
    std::ofstream log_;
};

// ----------------------------------------------------------------- what programs must still do

// A point of the GL area where a press hits a shape of the scene, found in
// the picture and confirmed by a pick.
std::optional<std::pair<int, int>> shapeUnderPixel(Program &program, const Picture &picture, const ColourTest &colour)
{
    std::optional<std::pair<int, int>> at = inside(picture, colour, 3);
    if (at && program.pickAt(at->first, at->second).hit) return at;
    return std::nullopt;
}

// hit-path: a press on a star writes one more path.
void stillWritesPaths(Program &program, examples::Window &window)
{
    // The storm may have left the viewer in viewing mode, where presses
    // and keys work the camera.
    enterPickingMode(program, window);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.002; });
    auto at = shapeUnderPixel(program, picture, notBlack);
    ASSERT_TRUE(at) << "no star left on the screen to press";
    int before = count(program.out(), "#Inventor V2.1 ascii");
    window.click(at->first, at->second);
    EXPECT_TRUE(waitUntil([&] { return count(program.out(), "#Inventor V2.1 ascii") == before + 1; }, Seconds(30)))
        << "a press on the star did not write one path";
}

// key-scaling: a click selects a shape alone, and Up scales it by 1.1.
void stillScales(Program &program, examples::Window &window)
{
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.002; });
    auto at = shapeUnderPixel(program, picture, notBlack);
    ASSERT_TRUE(at) << "no shape left on the screen to select";
    std::string shape = program.pickAt(at->first, at->second).tailType();
    window.click(at->first, at->second);
    ASSERT_TRUE(waitUntil([&] {
        auto lists = program.selections();
        return lists.size() == 1 && lists[0].size() == 1 && lists[0][0].tailType() == shape;
    }, Seconds(15))) << "a click on the " << shape << " did not select it alone";

    auto scaleOf = [&] {
        SceneDump dump = program.dump();
        // Each shape's transform is the first child of the separator that holds it.
        for (SoNode *node : findNodes(dump.whole(), SoSeparator::getClassTypeId())) {
            SoSeparator *part = static_cast<SoSeparator *>(node);
            if (part->getNumChildren() == 3 && part->getChild(2)->getTypeId().getName().getString() == shape &&
                part->getChild(0)->isOfType(SoTransform::getClassTypeId()))
                return static_cast<SoTransform *>(part->getChild(0))->scaleFactor.getValue()[0];
        }
        return -1.0f;
    };
    float before = scaleOf();
    ASSERT_GT(before, 0.0f) << "no transform for the " << shape;
    window.key("Up");
    float after = -1;
    EXPECT_TRUE(waitUntil([&] { return std::abs((after = scaleOf()) - before * 1.1f) < 1e-4f * before; }, Seconds(15)))
        << "Up scaled the " << shape << " from " << before << " to " << after << ", not by 1.1";
}

// postscript-dump: P prints a whole PostScript document again, and no
// temporary file of a print is left beside it.
void stillPrints(Program &program, examples::Window &window, const std::string &output)
{
    // The storm may have left the viewer in viewing mode, where presses
    // and keys work the camera.
    enterPickingMode(program, window);
    int before = count(program.out(), "...done printing.");
    window.key("p");
    ASSERT_TRUE(waitUntil([&] { return count(program.out(), "...done printing.") == before + 1; }, Seconds(30)))
        << "P did not print once; stderr: " << program.err();
    std::string ps = readText(output);
    EXPECT_EQ(count(ps, "%!PS-Adobe"), 1) << "not one whole PostScript document";
    EXPECT_EQ(count(ps, "%%EOF"), 1) << "not one whole PostScript document";
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(fs::path(output).parent_path()))
        if (entry.path().filename().string().rfind(fs::path(output).filename().string() + ".", 0) == 0)
            left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << "a print left " << left.size() << " temporary files, such as " << left.front();
}

// What one program needs beyond the common storm: its arguments, if not the
// manifest's; what it may say on standard error in a storm; its check.
struct Job {
    std::function<std::vector<std::string>(const ProgramEntry &)> arguments;
    std::vector<std::string> messages;
    std::function<void(Program &, examples::Window &)> check;
};

std::string printOutput() { return testOutputDir() + "/storm.ps"; }

const std::map<std::string, Job> &jobs()
{
    static const std::map<std::string, Job> table = {
        {"hit-path", {nullptr, {}, stillWritesPaths}},
        {"key-scaling", {nullptr, {}, stillScales}},
        // Printed into the test's folder, not the program's; a P press in
        // a window too small to print says so.
        {"postscript-dump",
         {[](const ProgramEntry &p) { return std::vector<std::string>{p.arguments.at(0), printOutput()}; },
          {"The window is too small to print"},
          [](Program &program, examples::Window &window) { stillPrints(program, window, printOutput()); }}},
    };
    return table;
}

std::vector<ProgramEntry> windowedPrograms()
{
    std::vector<ProgramEntry> chosen;
    for (const auto &e : manifest())
        if (e.windowed()) chosen.push_back(e);
    return chosen;
}

// What the program says on standard error anyway, without a storm.
std::set<std::string> messagesOfAPlainRun(const VirtualDisplay &display, const ProgramEntry &p,
                                          const std::vector<std::string> &arguments)
{
    Program plain(display, p.name, {.arguments = arguments});
    examples::Window window = plain.window(p.title);
    window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.01; });
    window.close();
    int status = plain.wait();
    EXPECT_EQ(status, 0) << "a plain run fails; stderr: " << plain.err();
    return lineSet(plain.err());
}

// Whether the program leaves a viewer's headlight on, to give it back
// after the storm: the viewer's menu (the right button) switches it.
bool headlightOn(Program &program)
{
    SceneDump firstDump = program.dump();  // holds the headlight while it is read
    SoDirectionalLight *headlight = firstDump.find<SoDirectionalLight>("soqt->headlight");
    return headlight && headlight->on.getValue();
}

// From a single pixel up, with the letters at that size first; then the
// storm proper. The program must live through it.
void rainOn(Program &program, Storm &storm)
{
    storm.resize(1, 1);
    storm.key("Escape");
    storm.key("p");
    storm.key("Up");
    for (int i = 0; i < 60 && program.running(); ++i) storm.act();
    ASSERT_TRUE(program.running()) << "the storm ended the program with status " << program.wait()
                                   << "; stderr: " << program.err();
}

// Larger than any size of the storm. The program takes its events in
// order, so once its GL area has grown beyond the storm's sizes, it has
// taken every press and key of the storm too.
void waitUntilTheStormIsTaken(Storm &storm, const examples::Window &window)
{
    storm.resize(Storm::largest.width + 40, Storm::largest.height + 40);
    Rect gl{};
    ASSERT_TRUE(waitUntil([&] {
        gl = window.glArea();
        return gl.right() > Storm::largest.width && gl.bottom() > Storm::largest.height;
    }, Seconds(60))) << "the program did not take the resize after the storm: GL area " << gl.width << " x " << gl.height;
}

// It draws its scene. A scene that moves by itself is seen at a moment
// that does not depend on how long the storm took: every elapsed-time
// engine and time counter behind it (a blinker's and a shuttle's own too)
// starts its count again, so a figure that slides out of the view some
// seconds after start stands in it again. What else moves by itself here
// (a rotor, timer and alarm sensors, a clock's text) keeps its scene in
// view at every moment.
void expectItStillDraws(Program &program, const examples::Window &window, bool headlight)
{
    program.restart();
    // The storm may have dollied a viewer's camera far away, turned it to
    // see a flat shape edge on, fitted it to the scene in a GL area one
    // pixel wide, or switched the headlight or draw style in the viewer's
    // menu: as a user would, the viewer's Home, View All and menu bring the
    // scene back into view as at the start.
    program.home(headlight);
    Picture after = window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.002; });
    after.save(testOutputDir() + "/after-storm.png");
    EXPECT_GT(after.fraction(notBlack), 0.002) << "after the storm the window stays empty";
}

class InputStorm : public ::testing::TestWithParam<ProgramEntry> {};

} // namespace

TEST_P(InputStorm, LeavesTheProgramDrawingAndDoingItsJob)
{
    const ProgramEntry &p = GetParam();
    auto job = jobs().find(p.name);
    std::vector<std::string> arguments =
        job != jobs().end() && job->second.arguments ? job->second.arguments(p) : p.arguments;
    unsigned seed = stormSeed();
    // Said and kept before anything can fail, a thrown failure too, which
    // leaves no trace of the seed in its own message.
    const std::string replay = "storm seed " + std::to_string(seed) + " (EXAMPLES_STORM_SEED=" + std::to_string(seed) +
                               " runs it again)";
    std::cout << replay << std::endl;
    writeText(testOutputDir() + "/storm.txt", replay + "\n");
    SCOPED_TRACE(replay);
    VirtualDisplay display;

    std::set<std::string> plainMessages = messagesOfAPlainRun(display, p, arguments);
    ASSERT_FALSE(HasFailure());
    if (job != jobs().end())
        for (const auto &m : job->second.messages) plainMessages.insert(m);
    // What a viewer answers a choice of its right-button menu that the
    // storm's clicks may make: quad-buffer stereo, refused on a display
    // without stereo buffers.
    plainMessages.insert("Quad buffer stereo is not available: this display offers no OpenGL visual with stereo buffers.");

    Program program(display, p.name, {.arguments = arguments, .timeout = Seconds(240)});
    examples::Window window = program.window(p.title);
    window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.01; });
    bool headlight = headlightOn(program);
    window.focus();

    Storm storm(display, window, seed);
    ASSERT_NO_FATAL_FAILURE(rainOn(program, storm));
    ASSERT_NO_FATAL_FAILURE(waitUntilTheStormIsTaken(storm, window));
    // No menu the storm opened may be left open, to take the keys and
    // presses that follow.
    ASSERT_TRUE(storm.closeMenus()) << "a menu the storm opened does not close";
    expectItStillDraws(program, window, headlight);
    if (job != jobs().end() && job->second.check) {
        window.focus();
        job->second.check(program, window);
    }

    window.close();
    EXPECT_EQ(program.wait(), 0) << program.err();
    for (const auto &line : lines(program.err()))
        EXPECT_TRUE(plainMessages.count(line)) << "said in the storm only: " << line;
}

INSTANTIATE_TEST_SUITE_P(All, InputStorm, ::testing::ValuesIn(windowedPrograms()),
                         [](const auto &info) { return caseName(info.param.name); });
