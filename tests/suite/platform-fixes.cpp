// What the platform pieces linked into every windowed program mend: a
// window manager slow to put a new window on the screen does not leave the
// OpenGL area at the wrong size, and the programs draw as often as their
// scenes change: an animated one at about a display's rate (60 frames a
// second) on any display, a still one not at all once its first pictures
// are up. The reading fix linked into every program: a scene nested deep
// in any way ends with its message on any stack, every program does its
// work on a small stack, and a fault that is not the scene's still ends as
// a crash. (Files that include themselves, and separators nested deep, are
// in the table of data faults, for every program that reads a scene.) A
// viewer's interleaved stereo, chosen in its menu, draws the two eyes into
// alternate rows or columns instead of freezing the program.

#include "harness.h"

#include "../../examples/platform/fixes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <dlfcn.h>
#include <signal.h>

using namespace examples;

namespace {

struct Pace {
    std::string program;
    double fewest, most;  // frames a second
};

void PrintTo(const Pace &pace, std::ostream *out) { *out << pace.program; }

// The frame counter's log: seconds and frames so far, one line each.
std::vector<std::pair<double, long>> frameLog(const std::string &path)
{
    std::vector<std::pair<double, long>> log;
    for (const std::string &line : lines(readText(path))) {
        std::istringstream in(line);
        double t;
        long frames;
        if (in >> t >> frames) log.emplace_back(t, frames);
    }
    return log;
}

// Pixels of the shape that differ from both neighbours along rows (or
// along columns), while those two agree: none in a convex shape drawn
// once, many where two eyes a little apart take alternate rows (columns).
int combed(const Picture &picture, const ColourTest &shape, bool rows)
{
    int n = 0;
    for (int y = 1; y + 1 < picture.height(); ++y)
        for (int x = 1; x + 1 < picture.width(); ++x) {
            bool before = shape(rows ? picture.at(x, y - 1) : picture.at(x - 1, y));
            bool after = shape(rows ? picture.at(x, y + 1) : picture.at(x + 1, y));
            n += before == after && shape(picture.at(x, y)) != before;
        }
    return n;
}

class FramePacing : public ::testing::TestWithParam<Pace> {};
class StalledWindowManager : public ::testing::TestWithParam<std::string> {};
class LostFirstPicture : public ::testing::TestWithParam<std::string> {};

// The window manager stopped for as long as it lives, as a busy desktop
// keeps a new window waiting.
struct Stalled {
    pid_t pid;
    explicit Stalled(pid_t p) : pid(p) { kill(pid, SIGSTOP); }
    ~Stalled() { kill(pid, SIGCONT); }
};

} // namespace

TEST_P(StalledWindowManager, TheSceneFillsTheWindowOnceItAppears)
{
    const ProgramEntry entry = manifestEntry(GetParam());
    VirtualDisplay display;
    // A window manager stopped in its own start-up never takes the window
    // on: it is stalled once it has shown that it manages windows.
    {
        Program first(display, "first-shape");
        first.window("Hello Cone");
    }
    Program program(display, entry.name);
    {
        Stalled stalled(display.windowManager());
        // Once the inspector answers, the program runs its main loop: its
        // window has been shown and waits for the window manager.
        program.info();
    }
    // The harness waits for a GL area laid out to more than 100 x 100.
    Window window = program.window(entry.title);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    picture.save(testOutputDir() + "/" + entry.name + ".png");
    expectWholeAndCentred(picture, isRed, "the red cone");
}
INSTANTIATE_TEST_SUITE_P(All, StalledWindowManager, ::testing::Values("first-shape", "inspect-shape"),
                         [](const auto &info) { return caseName(info.param); });

// A still scene draws once as its window appears. Where that picture does
// not reach the screen (on a busy machine the toolkit can draw before the
// window manager has put the window up), nothing else asks for another, and
// the area stays black. The picture is lost here by painting over it from
// outside, which tells the program nothing: it must come back by itself.
TEST_P(LostFirstPicture, ComesBackWithinASecondOfTheWindowShowing)
{
    const ProgramEntry entry = manifestEntry(GetParam());
    VirtualDisplay display;
    Program program(display, entry.name);
    Window window = program.window(entry.title);
    auto cone = [](const Picture &p) { return p.fraction(isRed) > 0.05; };
    ASSERT_TRUE(cone(window.waitForPicture(cone))) << "the first picture never came";
    window.wipe();
    ASSERT_FALSE(cone(window.glShot())) << "the picture was not painted over";
    Picture back = window.waitForPicture(cone, Seconds(5));
    back.save(testOutputDir() + "/" + entry.name + ".png");
    EXPECT_TRUE(cone(back)) << "the area stayed black";
}
INSTANTIATE_TEST_SUITE_P(All, LostFirstPicture, ::testing::Values("first-shape", "inspect-shape"),
                         [](const auto &info) { return caseName(info.param); });

// A burst of window-system events larger than Qt's event reader buffers
// (a busy machine, a fast mouse) leaves standard error as it was. Qt's
// reader has a debugging line for each event it then holds on the heap;
// Qt keeps its own debugging categories quiet unless a logging
// configuration turns them on, as a user's qtlogging.ini does here for
// this one: even then the line stays off.
TEST(EventBurst, LeavesStandardErrorAsItWas)
{
    const std::string config = testOutputDir() + "/config";
    std::filesystem::create_directories(config + "/QtProject");
    writeText(config + "/QtProject/qtlogging.ini", "[Rules]\nqt.qpa.events.reader.debug=true\n");
    VirtualDisplay display;
    Program program(display, "first-shape", {.environment = {{"XDG_CONFIG_HOME", config}}});
    Window window = program.window("Hello Cone");
    window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    // Stopped, the program reads nothing: the burst waits for it whole.
    {
        Stalled stalled(program.pid());
        window.flood(2000);
    }
    program.info();  // it runs again, and has read the burst
    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.err().find("qt.qpa.events.reader"), std::string::npos) << program.err().substr(0, 500);
}

// The lines a program said on standard error that begin with its name and
// "platform fix".
std::vector<std::string> fixLines(const Program &program, const std::string &name)
{
    std::vector<std::string> said;
    for (const std::string &line : lines(program.err()))
        if (line.rfind(name + ": platform fix ", 0) == 0) said.push_back(line);
    return said;
}

// With EXAMPLES_PLATFORM_FIXES set, a run says which fixes are in force,
// each once: every fix linked into a windowed program, and the offscreen
// contexts once a program asks for them; and which were measured not to be
// needed on this version.
TEST(PlatformFixes, ARunListsTheFixesInForce)
{
    VirtualDisplay display;
    Program program(display, "offscreen-decal", {.environment = {{"EXAMPLES_PLATFORM_FIXES", "1"}}});
    program.window(manifestEntry("offscreen-decal").title);
    program.window(manifestEntry("offscreen-decal").title).close();
    EXPECT_EQ(program.wait(), 0);
    std::map<std::string, std::string> said;  // each fix, and what it said of itself
    for (const std::string &line : fixLines(program, "offscreen-decal")) {
        std::string fix = line.substr(line.find("platform fix ") + 13);
        const std::string decision = fix.substr(fix.find(' ') + 1, fix.find(": ") - fix.find(' ') - 1);
        fix = fix.substr(0, fix.find(' '));
        EXPECT_TRUE(said.emplace(fix, decision).second) << fix << " said twice";
    }
    std::map<std::string, std::string> expected;
    for (const char *fix : {"first-frame", "frame-pacing", "gl-area-size", "interactive-buffer", "postscript-font-names",
                            "postscript-print-size", "qt-offscreen-contexts", "quad-buffer-stereo", "quiet-event-reader",
                            "scene-reading-limits", "selection-highlight", "startup-failure", "x11-on-wayland"})
        expected[fix] = "in force";
    // Qt 6's OpenGL area is made without the stencil the toolkit asks for,
    // and keeps its size when the window manager is slow.
    if (EXAMPLES_QT_MAJOR == 6) {
        expected["gl-area-stencil"] = "in force";
        expected["gl-area-input"] = "in force";
        expected["gl-area-without-opengl"] = "in force";
        expected["gl-area-size"] = "not needed";
    }
    EXPECT_EQ(said, expected) << program.err();
}

// On a Coin whose internals they were not measured on, the fixes that lean
// on them stay out, each saying so in one line, and the program runs on the
// toolkit's own behaviour: a viewer shows its scene and closes cleanly, a
// console program reads and writes as before, the offscreen renderer says
// it could not make the texture instead of failing otherwise.
TEST(PlatformFixes, OnAnotherCoinThoseThatLeanOnItsInternalsAreLeftOutEachWithOneLine)
{
    const std::string measured = " is not a version it was measured on (4.0.0, 4.0.3)";
    VirtualDisplay display;
    struct Case {
        std::string name;
        std::vector<std::string> leftOut;
    };
    const std::vector<std::string> windowed = {"scene-reading-limits", "postscript-font-names", "postscript-print-size",
                                               "selection-highlight"};
    std::vector<std::string> offscreen = windowed;
    offscreen.push_back("qt-offscreen-contexts");
    for (const Case &c : {Case{"key-scaling", windowed}, Case{"node-finder", {"scene-reading-limits"}},
                          Case{"offscreen-decal", offscreen}}) {
        SCOPED_TRACE(c.name);
        const ProgramEntry entry = manifestEntry(c.name);
        RunOptions options{.arguments = entry.arguments,
                           .environment = {{"LD_PRELOAD", EXAMPLES_COIN_VERSION}, {"EXAMPLES_COIN_VERSION", "4.0.2"}},
                           .inspect = false};
        std::unique_ptr<Program> program =
            entry.console() ? std::make_unique<Program>(c.name, options) : std::make_unique<Program>(display, c.name, options);
        if (!entry.console()) {
            Window window = program->window(entry.title);
            Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isBlack) < 0.9; });
            EXPECT_LT(picture.fraction(isBlack), 0.9) << "nothing drawn";
            window.close();
        }
        EXPECT_EQ(program->wait(), 0) << program->err();
        std::vector<std::string> expected;
        for (const std::string &fix : c.leftOut) {
            std::string line = c.name + ": platform fix " + fix + " left out: ";
            if (fix == "qt-offscreen-contexts") line += "written for Coin 4.0.0's offscreen context record, and ";
            expected.push_back(line + "Coin 4.0.2" + measured);
        }
        EXPECT_EQ(fixLines(*program, c.name), expected);
        if (c.name == "offscreen-decal") {
            EXPECT_EQ(program->out(), "Could not generate texture map\n");
        }
    }
}

// On a SoQt whose internals they were not measured on, the fixes that lean
// on them stay out, each saying so in one line, and the viewer shows its
// scene and closes cleanly on the toolkit's own behaviour.
TEST(PlatformFixes, OnAnotherSoQtThoseThatLeanOnItsInternalsAreLeftOutEachWithOneLine)
{
    VirtualDisplay display;
    const std::string name = "inspect-shape";
    Program program(display, name,
                    {.environment = {{"LD_PRELOAD", EXAMPLES_SOQT_VERSION}, {"EXAMPLES_SOQT_VERSION", "1.6.2"}},
                     .inspect = false});
    Window window = program.window(manifestEntry(name).title);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    EXPECT_GT(picture.fraction(isRed), 0.05) << "the cone is not drawn";
    window.close();
    EXPECT_EQ(program.wait(), 0) << program.err();
    // The lines as said, but for the version of Qt this runs on.
    std::vector<std::string> said, expected;
    for (const std::string &line : fixLines(program, name))
        said.push_back(std::regex_replace(line, std::regex(" on Qt [0-9.]+ "), " on Qt Q "));
    for (const char *fix : {"quad-buffer-stereo", "interactive-buffer"})
        expected.push_back(name + ": platform fix " + fix +
                           " left out: SoQt 1.6.2 on Qt Q is not a version it was measured on (SoQt 1.6.0 with Qt 5.15, "
                           "SoQt 1.6.3 with Qt 5.15 and 6.8)");
    EXPECT_EQ(said, expected);
}

// The fixes that stand in for a function the toolkit calls from inside
// itself go in only where those calls go through the library's dynamic
// relocations. The same library, calling its own function, read as linked
// as usual and as linked with -Bsymbolic-functions; and the toolkit's own
// calls of the functions the fixes stand in for, in the Coin this runs on.
TEST(CallsThroughRelocation, TellsACallThatCanBeTakenFromOneBoundInsideTheLibrary)
{
    for (const char *path : {EXAMPLES_CALLS_IMPORTED, EXAMPLES_CALLS_BOUND}) {
        ASSERT_NE(dlopen(path, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
    }
    const std::string imported = std::filesystem::path(EXAMPLES_CALLS_IMPORTED).filename();
    const std::string bound = std::filesystem::path(EXAMPLES_CALLS_BOUND).filename();
    EXPECT_TRUE(platform::callsThroughRelocation(imported.c_str(), "examplesFixtureCallee"));
    EXPECT_FALSE(platform::callsThroughRelocation(bound.c_str(), "examplesFixtureCallee"));
    // A function the library defines but never calls; no library by the name.
    EXPECT_FALSE(platform::callsThroughRelocation(imported.c_str(), "examplesFixtureCaller"));
    EXPECT_FALSE(platform::callsThroughRelocation("libNoSuchLibrary.so", "examplesFixtureCallee"));
    for (const char *symbol : {"_ZN17SoFontNameElement3setEP7SoStateP6SoNode6SbName",
                               "_ZNK19SoOffscreenRenderer17writeToPostScriptEP8_IO_FILERK7SbVec2f",
                               "_ZN19SoOffscreenRenderer22getScreenPixelsPerInchEv"}) {
        EXPECT_TRUE(platform::coinCallsThroughRelocation(symbol)) << symbol;
    }
}

TEST_P(FramePacing, DrawsAsOftenAsItsSceneChanges)
{
    const Pace &pace = GetParam();
    const ProgramEntry entry = manifestEntry(pace.program);
    VirtualDisplay display;
    std::string log = testOutputDir() + "/frames.log";
    Program program(display, entry.name,
                    {.arguments = entry.arguments,
                     .environment = {{"LD_PRELOAD", EXAMPLES_FRAME_COUNTER}, {"EXAMPLES_FRAME_LOG", log}},
                     .inspect = false});
    program.window(entry.title);

    // Counted from 1.5 s after the first picture, once the start-up's own
    // redraws are over, for 2 s. The log's clock is the steady clock.
    const double from = 1.5, span = 2;
    ASSERT_TRUE(waitUntil([&] { return !frameLog(log).empty(); }, Seconds(20))) << "nothing was drawn";
    double start = frameLog(log).front().first + from;
    auto now = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    std::this_thread::sleep_for(Seconds(std::max(0.0, start + span - now())));
    auto l = frameLog(log);
    // The count when the span began: the last entry before it.
    auto before = std::find_if(l.rbegin(), l.rend(), [&](const auto &e) { return e.first <= start; });
    ASSERT_NE(before, l.rend());
    long frames = l.back().second - before->second;
    double rate = frames ? frames / (l.back().first - before->first) : 0;
    EXPECT_GE(rate, pace.fewest) << frames << " frames";
    EXPECT_LE(rate, pace.most) << frames << " frames";
}

// Animated by an engine in a render area, by a self-animating node in a
// viewer, by the global clock field itself; and two still scenes.
INSTANTIATE_TEST_SUITE_P(All, FramePacing,
                         ::testing::Values(Pace{"turning-shape", 20, 90}, Pace{"windmill-vanes", 20, 90},
                                           Pace{"clock-text", 20, 90}, Pace{"first-shape", 0, 0},
                                           Pace{"inspect-shape", 0, 0}),
                         [](const auto &info) { return caseName(info.param.program); });

// The reading fix answers a scene that includes itself or is nested too
// deep; any other fault met while a scene is read, a store where nothing is
// mapped or the stack run out by something other than the scene's nesting,
// still ends the program with SIGSEGV, windowed or console, and is not
// passed off as a bad file. (ASan is told to leave the signal alone, as the
// unsanitized programs do.)
TEST(SceneReadingLimits, AFaultThatIsNotTheScenesStillEndsInACrash)
{
    DataTree tree("a-cube");
    for (const char *file : {"dogDish.iv", "bird.iv"})
        tree.write(file, "#Inventor V2.1 ascii\n\n# a cube\n\nSeparator { Cube {} }\n");
    VirtualDisplay display;
    for (const char *name : {"inspect-model", "node-finder"})
        for (const char *fault : {"store", "recursion"}) {
            SCOPED_TRACE(std::string(name) + ", " + fault);
            RunOptions options{.directory = tree.programDir(name),
                               .environment = {{"LD_PRELOAD", EXAMPLES_FAULTY_CUBE},
                                               {"EXAMPLES_CUBE_FAULT", fault},
                                               {"ASAN_OPTIONS", "handle_segv=0"}},
                               .inspect = false};
            std::unique_ptr<Program> program = manifestEntry(name).console()
                                                   ? std::make_unique<Program>(name, options)
                                                   : std::make_unique<Program>(display, name, options);
            EXPECT_EQ(program->wait(), 128 + SIGSEGV) << program->err();
            EXPECT_EQ(program->err().find("Cannot read"), std::string::npos) << program->err();
        }
}

// A scene nested 20 000 levels deep ends the program with the refusal and
// status 1, however its levels are held (see Nesting), on the usual stack
// and on small ones: in a console program, and in a viewer, which has the
// toolkit's node kits, draggers and selection nodes started.
namespace {

struct DeepScene {
    std::string program;
    Nesting nesting;
    size_t stack;  // bytes
};

void PrintTo(const DeepScene &c, std::ostream *out)
{
    *out << c.program << ", " << nestingName(c.nesting) << ", " << c.stack / 1024 << " KB stack";
}

class SceneReadingLimitsDeep : public ::testing::TestWithParam<DeepScene> {};

std::vector<DeepScene> deepScenes()
{
    std::vector<DeepScene> cases;
    for (const char *program : {"node-finder", "inspect-model"})
        for (Nesting nesting : {Nesting::Separators, Nesting::ShadowGroups, Nesting::Selections,
                                Nesting::UnknownNodesChildrenField, Nesting::UnknownNodesChildren,
                                Nesting::VertexProperties, Nesting::InAnIncludedFile})
            for (size_t stack : {8192 * 1024, 1024 * 1024, 256 * 1024})
                if (nesting != Nesting::Selections || !manifestEntry(program).console())
                    cases.push_back({program, nesting, stack});
    return cases;
}

} // namespace

TEST_P(SceneReadingLimitsDeep, EndsWithTheRefusal)
{
    const DeepScene &c = GetParam();
    const ProgramEntry entry = manifestEntry(c.program);
    const std::string file = entry.data.front();
    const std::string refusal = "Cannot read file ../../Data/models/" + file + ": its scene is nested too deep\n";
    DataTree tree("deep");
    writeNestedScene(tree, file, c.nesting, 20000);
    RunOptions options{.directory = tree.programDir(c.program), .stackLimit = c.stack};
    if (entry.console()) {
        Program program(c.program, options);
        EXPECT_EQ(program.wait(), 1);
        EXPECT_EQ(program.out(), "");
        EXPECT_EQ(program.err(), refusal);
    } else {
        VirtualDisplay display;
        Program program(display, c.program, options);
        expectEndsWithoutWindow(program, entry.title);
        EXPECT_EQ(program.err(), refusal);
    }
}
INSTANTIATE_TEST_SUITE_P(Nestings, SceneReadingLimitsDeep, ::testing::ValuesIn(deepScenes()), [](const auto &info) {
    return caseName(info.param.program) + "_" + nestingName(info.param.nesting) + "_" +
           std::to_string(info.param.stack / 1024) + "KB";
});

// On a stack of 256 KB, a 32nd of the usual, every program still reads its
// own models, and a viewer its own scene, and does what it does on the
// usual stack: a window shows its reviewed start picture and closes with
// status 0, a console program prints what it prints on the usual stack.
namespace {
class SceneReadingLimitsSmallStack : public ::testing::TestWithParam<ProgramEntry> {};
} // namespace

TEST_P(SceneReadingLimitsSmallStack, EveryProgramDoesItsWork)
{
    const ProgramEntry &p = GetParam();
    const size_t small = 256 * 1024;
    if (p.console()) {
        Program usual(p.name, {.arguments = p.arguments});
        Program program(p.name, {.arguments = p.arguments, .stackLimit = small});
        EXPECT_EQ(program.wait(), 0) << program.err();
        EXPECT_EQ(usual.wait(), 0);
        // The same, but for the addresses of nodes, which it may print.
        auto unplaced = [](const std::string &text) {
            return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "0x...");
        };
        EXPECT_EQ(unplaced(program.out()), unplaced(usual.out()));
        EXPECT_EQ(program.err(), usual.err());
        return;
    }
    VirtualDisplay display;
    if (p.rawWindow()) {
        Program program(display, p.name, {.arguments = p.arguments, .inspect = false, .stackLimit = small});
        expectReference(program.rawWindow(), "start", Seconds(4));
        EXPECT_EQ(program.wait(Seconds(120)), 0) << program.err();
        return;
    }
    Program program(display, p.name, {.arguments = p.arguments, .holdClock = true, .stackLimit = small});
    Window window = program.window(p.title);
    expectReference(window, "start");
    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.err().find("Cannot read"), std::string::npos) << program.err();
}
INSTANTIATE_TEST_SUITE_P(All, SceneReadingLimitsSmallStack, ::testing::ValuesIn(manifest()), programCaseName);

// The viewer's menu, Stereo Viewing, then Interleaved Rows or Interleaved
// Columns (the fourth and fifth of its choices), by the keys a user may use
// in a menu: the program goes on answering and drawing its cone, each eye
// in every other row or column, and says nothing on standard error.
TEST(StencilBitmap, InterleavedStereoDrawsBothEyesInTurn)
{
    VirtualDisplay display;
    for (bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "interleaved rows" : "interleaved columns");
        Program program(display, "inspect-shape");
        examples::Window window = program.window(manifestEntry("inspect-shape").title);
        Picture plain = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
        EXPECT_EQ(combed(plain, isRed, rows), 0) << "the cone is combed before stereo is chosen";
        window.chooseFromMenu({2, rows ? 3 : 4});  // Stereo Viewing, Interleaved Rows (Columns)

        Picture stereo = window.waitForPicture(
            [&](const Picture &p) { return p.fraction(isRed) > 0.05 && combed(p, isRed, rows) > 20; }, Seconds(30));
        stereo.save(testOutputDir() + (rows ? "/rows.png" : "/columns.png"));
        EXPECT_GT(stereo.fraction(isRed), 0.05) << "the cone is gone";
        EXPECT_GT(combed(stereo, isRed, rows), 20) << "the two eyes do not take alternate lines";
        window.close();
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.err().find("Unsupported"), std::string::npos) << program.err().substr(0, 2000);
    }
}
