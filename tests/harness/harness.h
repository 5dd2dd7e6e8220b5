// harness.h - what the tests use to run the suite's programs as a user would,
// in the order a test uses it:
//
//   VirtualDisplay  a private X server (Xvfb) with a window manager on it,
//                   or a Wayland session: weston with XWayland
//   Program         one program started from its folder (RunOptions: its
//                   arguments, folder, environment, held clock), its
//                   output captured, its run time bounded; through the
//                   inspector preloaded into it (tests/preload/), typed
//                   requests: dump, pickAt, selections, info, home, restart,
//                   holdClock, drawAt, waitUntilInputTaken
//   Window          its top-level window: pictures, mouse and keys, resize,
//                   close through the window manager; enterPickingMode
//   Picture         pixels, with the colour questions tests ask of them,
//                   and the marks drawn over the gallery's pictures
//   expectReference a window held against its reviewed reference picture
//   SceneDump       the scene a running program shows, frozen at a moment
//                   of the toolkit's own clock; samples of it over time
//   Scene           Inventor files read back with the toolkit itself; where
//                   a point of a scene lies on the screen (screenPoint,
//                   pixelOf)
//   DataTree        a scratch copy of the suite's folder layout, for runs
//                   with missing, broken or home-made data files and images
//   DataFault       the table of ways a data file lets a program down, and
//                   the whole run of a program that cannot do without it
//   manifest        the programs as the build lists them; their headers
//   SplineCurve     NURBS curves and patches worked out from a scene's
//   SplinePatch     numbers; ShownProgram, a program with its first picture
//   trianglesOf     polygon shapes as triangles and as the picture shows
//   facesSeen       them, face by face, from a SteadyView
//
// One file per concern: files.cpp (paths, text, waiting), process.cpp,
// display.cpp, program.cpp, window.cpp, pictures.cpp, animation.cpp (moving
// pictures), references.cpp (reference pictures), scenes.cpp, data.cpp,
// manifest.cpp, headers.cpp (a program's opening comment), nurbs.cpp,
// faces.cpp, sanitizers.cpp;
// main.cpp is every test program's main. What is loaded into the programs
// under test is not here but in tests/preload/, built apart.
//
// Everything a test leaves behind (output, pictures, scene dumps) is kept
// in <build>/test-output/<Suite.Test>/ for a person to look at.
#ifndef EXAMPLES_TEST_HARNESS_H
#define EXAMPLES_TEST_HARNESS_H

#include <chrono>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <Inventor/SbColor.h>
#include <Inventor/SbLinear.h>

#include <gtest/gtest.h>

class SoCoordinate3;
class SoGroup;
class SoMFFloat;
class SoNode;
class SoSFImage;
class SoType;
typedef struct _XDisplay Display;

namespace examples {

using Seconds = std::chrono::duration<double>;

// Paths of the build and source trees, and of this test's own output folder.
std::string buildDir();
std::string sourceDir();
std::string programDir(const std::string &name);  // <build>/examples/NAME
std::string testOutputDir();                      // made fresh for each test

std::string readText(const std::string &path);
void writeText(const std::string &path, const std::string &text);
std::vector<std::string> lines(const std::string &text);
bool fileExists(const std::string &path);

// Waits until `done` holds, checking every 50 ms; false if time ran out.
bool waitUntil(const std::function<bool()> &done, Seconds timeout);

// One line of examples/programs.txt, as the build read it.
struct ProgramEntry {
    std::string name, topic, component, title;
    std::vector<std::string> data, arguments;
    std::string teaches;
    // A toolkit window (with the inspector), a bare X window of the
    // program's own (no toolkit, no title; it ends by itself), or none.
    bool windowed() const { return component == "render-area" || component == "examiner-viewer"; }
    bool rawWindow() const { return component == "raw-window"; }
    bool console() const { return component == "console"; }
};
std::vector<ProgramEntry> manifest();
void PrintTo(const ProgramEntry &entry, std::ostream *out);  // how test names show it
ProgramEntry manifestEntry(const std::string &name);
// A program's name as a test case's name: "-" is not allowed there.
std::string caseName(const std::string &program);
// The programs of the manifest of one kind, for a table of tests:
//   INSTANTIATE_TEST_SUITE_P(All, T, ValuesIn(programsWhere(&ProgramEntry::windowed)), programCaseName);
std::vector<ProgramEntry> programsWhere(bool (ProgramEntry::*kind)() const);
std::string programCaseName(const ::testing::TestParamInfo<ProgramEntry> &info);

// A program's opening comment: "NAME: TITLE LINE", then the paragraphs
// "Shows:", "Controls:" and "Data:" (each joined into one line), as the
// gallery shows them. `title` is the double-quoted title the title line
// begins with, if it does.
struct ProgramHeader {
    std::string name, titleLine, title;
    std::map<std::string, std::string> parts;
};
ProgramHeader readHeader(const std::string &source);    // from a source file's text
ProgramHeader programHeader(const std::string &program);  // examples/NAME/NAME.cpp
// What is wrong with a header against its manifest line, one line a fault:
// a windowed program's title line begins with its window title in double
// quotes, a console program's says "no window", a bare window's begins "no
// title"; Shows, Controls and Data each say something.
std::vector<std::string> headerFaults(const ProgramEntry &entry, const ProgramHeader &header);
// Fails the test unless the program's header comment says `words` (in its
// title line or one of its paragraphs): a test that sees a program end with
// status 1 holds that against the header that tells the reader so.
void expectHeaderSays(const std::string &program, const std::string &words);

struct Rgb {
    int r, g, b;
};
struct Rect {
    int x, y, width, height;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};
using ColourTest = std::function<bool(Rgb)>;

// The colour tests: the one vocabulary of the questions pictures answer.
bool isRed(Rgb c);        // clearly red: a lit or shaded red surface
bool isFullRed(Rgb c);    // red at full strength, unlit: the toolkit's highlight lines
bool isBlack(Rgb c);      // the empty background of a render area
bool notBlack(Rgb c);
bool isBlueish(Rgb c);    // blue dominates
bool isGrey(Rgb c, int level, int tolerance = 12);  // grey of about that level
bool isNeutral(Rgb c);    // grey of any brightness, not black
bool isWhitish(Rgb c);    // light and without a hue
// A surface of `colour` lit more or less brightly: the pixel's channels
// stand in the colour's proportions.
ColourTest shadeOf(const SbColor &colour, float tolerance = 0.2f);

class Picture {
public:
    Picture() = default;
    Picture(int width, int height, std::vector<unsigned char> rgb);
    int width() const { return width_; }
    int height() const { return height_; }
    Rect whole() const { return {0, 0, width_, height_}; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    Rgb at(int x, int y) const;
    Picture crop(const Rect &r) const;
    // Share of pixels of `area` that pass `test`, 0 to 1.
    double fraction(const Rect &area, const ColourTest &test) const;
    double fraction(const ColourTest &test) const { return fraction(whole(), test); }
    // The smallest rectangle holding every pixel that passes `test`.
    std::optional<Rect> bounds(const ColourTest &test) const;
    Rgb mean(const Rect &area) const;
    // Pixels whose colour differs from `other`'s by more than `tolerance`
    // in any channel; pictures of different sizes differ everywhere.
    long differences(const Picture &other, int tolerance = 24) const;
    bool save(const std::string &path) const;  // as PNG
    static Picture load(const std::string &path);  // a PNG; empty if it does not load
private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> rgb_;
};

// Reviewed reference pictures: tests/references/PROGRAM/MOMENT.png, the
// whole client area of a program's window as a user sees it, viewer
// controls included. A test holds a window against one in one line:
//
//   Program program(display, "turning-shape", {.holdClock = true});
//   Window window = program.window("Engine Spin");
//   expectReference(window, "start");
//   program.holdClock(Seconds(2.5));
//   expectReference(window, momentName(Seconds(2.5)));   // "t02.5s"
//
// The picture must come to match within `timeout` and still match a moment
// later. One rule for all (referenceRule): a pixel differs when one of its
// channels differs by more than `colourDistance`; the pictures differ when
// more than `pixels` pixels differ, or their sizes do. A mismatch fails the
// test, keeps the picture taken and a difference picture in the test's
// output folder and names them; build/gallery/review/ gets them too, for
// the review page. With EXAMPLES_REFERENCES=write in the environment
// (./suite references) the picture, once it stands still, is written as the
// new reference instead, if it differs from the old by the rule; the old,
// the new and their difference go to the review page.
//
// A moment may have reviewed alternates beside its reference, MOMENT_1.png,
// MOMENT_2.png, ..., where another platform draws what is not the lesson
// otherwise (a viewer's decoration, the rasterizing of text): a picture
// passes when it matches any of them. EXAMPLES_REFERENCES=alternate
// (./suite references --on PLATFORM) adds a picture that matches none as
// the next alternate, where =write would put it in place of MOMENT.png.
class Window;
struct ReferenceRule {
    int colourDistance;
    long pixels;
};
extern const ReferenceRule referenceRule;
std::string referencePath(const std::string &program, const std::string &moment);
// The reference's path and its alternates' that exist, the reference first.
std::vector<std::string> referenceAlternates(const std::string &program, const std::string &moment);
// "start" for 0, else "t02.5s", "t00.45s", "t12.0s": the held clock's time
// since the start.
std::string momentName(Seconds sinceStart);
// True if it matched (or was written).
bool expectReference(const Window &window, const std::string &moment, Seconds timeout = Seconds(15));
// The same for a picture a program made otherwise (a print, drawn as a
// printer would), held under the program's name.
bool expectReference(const std::string &program, const std::string &moment, const Picture &taken);
// How two pictures compare under the rule.
struct PictureComparison {
    bool sameSize = false;
    long differing = 0;      // pixels beyond the colour distance
    int largest = 0;         // the largest channel difference anywhere
    bool alike() const { return sameSize && differing <= referenceRule.pixels; }
};
PictureComparison compareWithReference(const Picture &reference, const Picture &taken);
// The reference dimmed to grey, the pixels that differ by the rule in red,
// those that differ by less in yellow.
Picture differencePicture(const Picture &reference, const Picture &taken);

// Where a shape lies in a picture, as fractions of the picture's size.
struct Placement {
    double left, top, right, bottom;
};
Placement placement(const Picture &picture, const ColourTest &colour);
// Runs of consecutive pixels of `row` that pass `test`.
int runsInRow(const Picture &picture, int row, const ColourTest &test);
// How wide the strokes of a colour are: the mean length of its runs along
// the rows, in pixels (0 without any). A bold face's letters measure wider
// than the regular face's at the same size.
double strokeWidth(const Picture &picture, const ColourTest &colour);
// The same down the columns: how thick lines across the picture are. A line
// one pixel wide measures as much at any resolution (a slanted one, as much
// as its slope); drawn at a lower resolution and enlarged, it grows with it.
double strokeHeight(const Picture &picture, const ColourTest &colour);
// Separate patches of a colour at least `minimum` pixels large.
int patches(const Picture &picture, const ColourTest &colour, long minimum);
// The mean row, from the top, of the pixels of a colour; -1 if there are none.
double meanRow(const Picture &picture, const ColourTest &colour);
// A point well inside the pixels of one colour: the one nearest the middle
// of their bounds whose whole neighbourhood (margin pixels) has that colour.
std::optional<std::pair<int, int>> inside(const Picture &picture, const ColourTest &colour, int margin = 6);
// The share of the pixels around a point (a square of 2 * r + 1) that pass
// a test.
double fractionAround(const Picture &picture, std::pair<int, int> at, int r, const ColourTest &test);
// The shape's pixels lie wholly inside the picture, clear of its edges, with
// their middle near its middle.
void expectWholeAndCentred(const Picture &picture, const ColourTest &colour, const std::string &what);
// The image of a texture node's field, top row first (the field holds it
// bottom row first, as OpenGL does); empty unless it has 3 components.
Picture pictureOf(const SoSFImage &image);
// Marks drawn over a picture of a program to show what the user did there
// (no part of its rendering): a ring of radius r round a press, white with
// a dark edge; a drag, a ring where it starts and a line to where it ends.
Picture withRing(const Picture &picture, int cx, int cy, int r = 12);
Picture withDrag(const Picture &picture, int x0, int y0, int x1, int y1);

// Test images with an asymmetric pattern, so that a picture tells which way
// up, which way round and how often an image was mapped: four quadrants of
// four colours, as the image is seen upright.
enum class Quadrant { LowerLeft, LowerRight, UpperLeft, UpperRight };
Rgb quadrantColour(Quadrant q);  // red, green, blue, yellow in that order
Picture quadrantImage(int size);  // size x size pixels
// Which quadrant's colour a pixel shows, lit more or less brightly.
std::optional<Quadrant> quadrantOf(Rgb c);
// Writes a picture as an SGI RGB image file, 8 bits per channel, as the
// toolkit's texture nodes read them.
void writeSgiImage(const std::string &path, const Picture &picture);

// A moving picture: pictures of one size shown in turn, each for its time,
// without end; saved as an animated PNG, whose first frame is the still a
// viewer without animation shows. A picture exactly like the one before
// lengthens that one's time instead of making a frame:
//
//   MovingPicture motion;
//   for (int i = 0; i < 60; ++i) {
//       program.drawAt(Seconds(i * 0.1));
//       motion.add(window.glShot(), Seconds(0.1));
//   }
//   motion.save(buildDir() + "/gallery/turning-shape.moving.png");
class MovingPicture {
public:
    void add(const Picture &picture, Seconds shown);
    int frames() const { return int(frames_.size()); }
    Seconds length() const;  // of one round
    bool save(const std::string &path) const;
private:
    struct Frame {
        Picture picture;
        Seconds shown;
    };
    std::vector<Frame> frames_;
};

// A Wayland desktop instead of a bare X server: weston's headless backend
// as the compositor (drawing with its software renderer, so that it has a
// picture of its screen) with XWayland beside it as the X server, or with
// no X server at all.
struct WaylandSession {
    bool xwayland = true;
    int width = 1024, height = 768;
};

class VirtualDisplay {
public:
    VirtualDisplay(int width = 1024, int height = 768);
    // With more options for Xvfb, e.g. {"-extension", "GLX"}: a server without GLX.
    VirtualDisplay(int width, int height, const std::vector<std::string> &serverOptions);
    explicit VirtualDisplay(const WaylandSession &session);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
    const std::string &name() const { return name_; }  // ":N"; empty without an X server
    Display *connection() const { return x_; }
    pid_t windowManager() const { return windowManager_; }  // to stall it, as a busy desktop does
    // What a desktop's session sets for the programs started in it: DISPLAY
    // and XDG_SESSION_TYPE=x11 on an X server; on a Wayland session
    // XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY, XDG_RUNTIME_DIR (where its
    // socket lies) and DISPLAY of XWayland. No Qt platform: the programs
    // choose their own.
    const std::map<std::string, std::string> &session() const { return session_; }
    // XWayland runs rootless: its root window holds no picture, and each
    // window is read by itself.
    bool rootless() const { return rootless_; }
    // Loads X resources onto the screen as a desktop does for the programs
    // it starts (xrdb: the root window's RESOURCE_MANAGER), replacing any:
    // "Xft.dpi:\t192\n" is the density a desktop tells programs its screen
    // has. Programs started afterwards read them.
    void setResources(const std::string &resources) const;
    // Top-level client windows the window manager knows of.
    std::vector<unsigned long> clientWindows() const;
    std::string titleOf(unsigned long window) const;
    // Whether a popup menu is open: a viewer's menu (the right button) is a
    // window of its own on the screen, which the window manager does not
    // manage.
    bool menuOpen() const { return openMenu().has_value(); }
    // Where the open menu lies on the screen.
    std::optional<Rect> openMenu() const;
    // The compositor's own picture of its whole screen, what a user of the
    // Wayland session sees (weston's screenshooter); empty on an X server.
    Picture compositorShot() const;
private:
    pid_t server_ = -1, windowManager_ = -1;
    std::string name_;
    Display *x_ = nullptr;
    std::map<std::string, std::string> session_;
    bool rootless_ = false;
    std::string runtime_;  // a Wayland session's runtime folder
};

struct RunOptions {
    std::vector<std::string> arguments;
    std::string directory;  // empty: the program's own folder
    std::map<std::string, std::string> environment;  // added or replaced
    std::vector<std::string> unset;  // variables taken out of the environment
    bool inspect = true;  // preload the inspector (windowed programs)
    Seconds timeout = Seconds(90);  // the program is killed after that
    // The toolkit's clock held still from the start (with the inspector):
    // engines, self-animating nodes and timer sensors stand at the start
    // until Program::holdClock moves them on. Times of day are then shown
    // in UTC. See heldClockStart.
    bool holdClock = false;
    // The program's stack limit (ulimit -s), in bytes; 0: the tests' own.
    // The limit is the main thread's stack, and the size of a thread's
    // that a library starts without asking for one.
    size_t stackLimit = 0;
};

// The moment a held clock stands at when the program starts, in seconds
// since 1970: 2026-01-01 12:00:00 UTC, whatever the day the test runs.
constexpr double heldClockStart = 1767268800.0;

class Program;

class Window {
public:
    Window(const VirtualDisplay &display, Program &program, unsigned long id);
    unsigned long id() const { return id_; }
    std::string title() const;
    // The names the desktop knows the window's program by (WM_CLASS:
    // instance and class); under Qt both are the application name the
    // program gave the toolkit, without its folder. Empty if it set none.
    std::pair<std::string, std::string> windowClass() const;
    Rect geometry() const;  // client area, on the screen
    // The OpenGL area inside the window, as the toolkit lays it out, in
    // the screen's pixels (on a scaled screen too); the whole window for a
    // program's own raw window.
    Rect glArea() const;
    // The picture on the screen: the whole client area, or the GL area.
    Picture shot() const;
    Picture glShot() const;
    // Waits until the GL area's picture passes `test`; returns the last picture.
    Picture waitForPicture(const std::function<bool(const Picture &)> &test, Seconds timeout = Seconds(20)) const;
    // Waits until the picture stands still (two shots a moment apart are
    // alike): a frame the renderer has finished. An animation never stands
    // still; then the last shot when time runs out.
    Picture waitForStillPicture(Seconds timeout = Seconds(5)) const;
    // Paints the GL area black from outside the program, as a picture lost
    // on its way to the screen: the program is told nothing (no expose).
    void wipe() const;
    // Changes a property of the window `times` times in one burst, each
    // change an event for the program, as a busy desktop floods one.
    void flood(int times) const;

    // Input as a user gives it, through the X server. Points are in pixels
    // within the GL area. The program counts each press, release and key
    // as given (Program::waitUntilInputTaken).
    void moveTo(int x, int y) const;
    void press(int button = 1) const;
    void release(int button = 1) const;
    void click(int x, int y, int button = 1) const;
    void drag(int fromX, int fromY, int toX, int toY, int button = 1, int steps = 20) const;
    // The same with several buttons held together (pressed in the order
    // given, released the other way round).
    void drag(int fromX, int fromY, int toX, int toY, const std::vector<int> &buttons, int steps = 20) const;
    // The same drag, moving on only once the program has taken its press
    // (with the inspector): for a press that changes what the drag's motion
    // reaches, as interactive buffering's does.
    void dragOncePressed(int fromX, int fromY, int toX, int toY, int button = 1, int steps = 20) const;
    void keyDown(const std::string &keysym) const;  // an X keysym name: "p", "Up", "Escape"
    void keyUp(const std::string &keysym) const;
    void key(const std::string &keysym) const { keyDown(keysym); keyUp(keysym); }
    void focus() const;  // makes it the active window and waits for the keyboard focus
    // Chooses an entry of a viewer's right-button menu as a user may, by
    // the keys: the menu opened in the middle of the GL area, the entry's
    // place at each level counted from 0, from the top menu down ({2, 2}:
    // Stereo Viewing, then its third entry, Quad buffer). Returns once the
    // menu has opened and closed again.
    void chooseFromMenu(const std::vector<int> &path) const;
    // Asks the window manager for a new client size; waits until the GL
    // area has been laid out again.
    void resize(int width, int height) const;
    // Closes it as a user does, through the window manager.
    void close() const;
    Program &program() const { return program_; }
private:
    void dragWith(int fromX, int fromY, int toX, int toY, const std::vector<int> &buttons, int steps,
                  bool oncePressed) const;
    const VirtualDisplay &display_;
    Program &program_;
    unsigned long id_;
};

// A program runs with a user's access to files even when the tests run as
// root: it opens only what the files' permission bits let it.
class Program {
public:
    Program(const VirtualDisplay &display, const std::string &name, RunOptions options = {});
    // A console program, or a run that needs no display.
    Program(const std::string &name, RunOptions options = {});
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the end; the exit status, 128 + signal if killed by one.
    // Fails the test (and kills the program) if it runs past the timeout.
    int wait(Seconds timeout = Seconds(60));
    // Waits for a top-level window with this title. Fails the test if none
    // comes, or the program ends first.
    Window window(const std::string &title, Seconds timeout = Seconds(30));
    // Waits for the bare X window a program opens without the toolkit (no
    // title, no inspector): the first one of the program on the screen.
    Window rawWindow(Seconds timeout = Seconds(30));
    // Whether a window with that title shows up before the program ends.
    bool showedWindow(const std::string &title, Seconds timeout = Seconds(30));
    std::string out() const;  // what it wrote so far
    std::string err() const;
    // The scene as the component holds it now, frozen, stamped with the
    // toolkit's clock; also kept in the test's folder as scene-N.iv.
    class SceneDump dump();
    // The whole graph the component renders, read back with the toolkit;
    // referenced, owned by the caller.
    SoNode *scene();
    // Dumps taken every `every` for `span`; each carries its own time.
    std::vector<class SceneDump> samples(Seconds span, Seconds every);
    // Dumps until one passes `test`; the last one taken. Fails the test if
    // none does in time.
    class SceneDump waitForScene(const std::function<bool(const class SceneDump &)> &test,
                                 Seconds timeout = Seconds(20));
    // What the user's press at pixel (x, y) of the GL area would hit.
    struct Pick pickAt(int x, int y);
    // The paths each selection node of the scene holds, one list per node.
    std::vector<std::vector<struct SelectedPath>> selections();
    std::map<std::string, std::string> info();
    // A viewer put back as a user puts it back: its Home and View All, the
    // headlight on or off, the draw style as is. False, and nothing done,
    // for a render area that is no viewer.
    bool home(bool headlight);
    // Every elapsed-time engine and time counter behind the live scene
    // starts its count again, so a scene that moves by itself is back at
    // its first moments however long the program ran. The number restarted.
    int restart();
    // The scene as the inspector writes it, without its time stamp: text to
    // compare, what a press changed in it shown even with the clock held.
    std::string sceneText();
    // With RunOptions::holdClock: moves the held clock on to `sinceStart`
    // after the start, firing on the way each timer and alarm sensor due,
    // at its own trigger time, as a machine that never falls behind would;
    // realTime then stands there, and the picture with it. Returns realTime.
    // The clock does not go back.
    double holdClock(Seconds sinceStart);
    // The same, and then the component draws at once: when it returns, the
    // picture of that moment is on the screen, for a shot.
    double drawAt(Seconds sinceStart);
    // Lets the held clock run on from where it stands, at the real rate.
    void releaseClock();
    // Waits until the program has taken every press, release and key given
    // it through its windows (wheel turns and motion are not counted): what
    // they did is done then, and a request asked next (a held clock moved,
    // a dump, a pick) comes after them. Input goes through the X server and
    // the window manager, which may hold a press back; requests go through
    // the inspector; nothing else orders the two. holdClock and drawAt
    // wait so themselves: a press given at a held moment is taken at that
    // moment. Fails the test if the program does not take them in time.
    void waitUntilInputTaken(Seconds timeout = Seconds(20));
    const std::string &name() const { return name_; }
    const std::chrono::steady_clock::time_point &started() const { return started_; }
    bool inspected() const { return !inspectDir_.empty(); }  // runs with the inspector
private:
    void start(const VirtualDisplay *display, const std::string &name, RunOptions options);
    // One request to the inspector, in its own words (preload/inspector.cpp);
    // the typed calls above are the only ones that make them.
    std::string ask(const std::string &request, Seconds timeout = Seconds(15));
    double moveHeldClock(const char *request, Seconds sinceStart);
    pid_t pid_ = -1;
    int status_ = -1;
    std::string name_, outPath_, errPath_, inspectDir_;
    int dumps_ = 0;
    long inputGiven_ = 0, inputTaken_ = 0;  // presses, releases and keys
    friend class Window;  // counts what it gives
    std::chrono::steady_clock::time_point started_;
    Seconds timeout_;
    const VirtualDisplay *display_ = nullptr;
};

// A program's scene at one moment. The graph is a frozen copy: engines and
// sensors no longer act on it, and field values are those of the moment.
// Except a blinker's whichChild: Coin copies a blinker with the counter that
// flips it, and a blinker read back starts counting anew; tell from the
// pictures which child a blinker shows.
// An examiner viewer starts in viewing mode, where the mouse turns the
// camera; Escape switches it to picking mode, where the mouse reaches the
// draggers and selections of the scene. A viewer already in picking mode is
// left so. Fails the test if the component is no viewer, or does not switch.
void enterPickingMode(Program &program, const Window &window);

class SceneDump {
public:
    SceneDump() = default;
    SceneDump(SoNode *wrapper, double realTime);  // as the inspector writes it
    double realTime() const { return realTime_; }  // the toolkit's clock, in seconds
    SoNode *whole() const;  // the graph the component renders: viewer nodes too
    SoNode *user() const;   // the program's own root, inside whole(); null if none
    template <class T> T *find(const std::string &name = "") const;
private:
    std::shared_ptr<SoNode> wrapper_;
    double realTime_ = -1;
};

// A pick at a pixel: the point hit and the path to the shape, from the top.
struct PickedNode {
    int index;  // its place among its parent's children
    std::string type, name;
};
struct Pick {
    bool hit = false;
    SbVec3f point;
    std::vector<PickedNode> path;
    std::string tailType() const { return path.empty() ? "" : path.back().type; }
    std::string describe() const;  // "nothing", or the path's types
};
// Whether a press at the pixel of the GL area would land on a node of the
// type (a dragger's geometry lies below the dragger in the picked path).
bool pressHits(Program &program, std::pair<int, int> at, const std::string &type);
// A selected path, from below its selection node down.
struct SelectedPath {
    std::vector<PickedNode> nodes;
    std::string tailType() const { return nodes.empty() ? "" : nodes.back().type; }
    std::string tailName() const { return nodes.empty() ? "" : nodes.back().name; }
};

// Scenes read with the toolkit.
// Readies Coin (with node kits and draggers) in the test process itself;
// the functions below call it, a test that uses the toolkit directly too.
void initToolkit();
// Reads an Inventor file or text; null if it does not read. What the
// toolkit reported while reading (errors and warnings) goes to `messages`.
SoNode *readScene(const std::string &path, std::string *messages = nullptr);
SoNode *readSceneText(const std::string &text, std::string *messages = nullptr);
// What SoWriteAction writes for the node, header included: the text a
// program that writes a scene on standard output gives for it.
std::string writeSceneText(SoNode *node);
// Nodes of a type (and, if given, a name) in traversal order.
std::vector<SoNode *> findNodes(SoNode *root, const SoType &type, const std::string &name = "");
template <class T> T *findNode(SoNode *root, const std::string &name = "")
{
    std::vector<SoNode *> found = findNodes(root, T::getClassTypeId(), name);
    return found.empty() ? nullptr : static_cast<T *>(found.front());
}
template <class T> T *SceneDump::find(const std::string &name) const { return findNode<T>(whole(), name); }

// Index of `child` among `parent`'s children, -1 if it is not one.
int childIndex(SoNode *parent, SoNode *child);
// The graph's outline: class names, children in brackets.
std::string outline(SoNode *node);
// Two points within `tolerance` of each other, with both in the message if not.
::testing::AssertionResult near(const SbVec3f &actual, const SbVec3f &expected, float tolerance);
// The matrix from `node`'s local space to world space, along the first path
// from `root` to it (following switches as a render does); identity if
// there is none.
SbMatrix localToWorld(SoNode *root, SoNode *node);
// The world bounding box of the node, along the same path.
SbBox3f worldBounds(SoNode *root, SoNode *node);
// Where a world point lies in the GL area of a window that shows `scene`
// (a whole graph, with the camera that renders it), in pixels from the top
// left; nullopt if it lies outside the camera's view.
std::optional<std::pair<int, int>> screenPoint(SoNode *scene, const SbVec3f &world, const Rect &glArea);
// The same for a dumped scene in the window that shows it: the pixel of the
// window's GL area, to press on. Fails the test, and gives (0, 0), if the
// point is out of view.
std::pair<int, int> pixelOf(const SceneDump &dump, const SbVec3f &world, const Window &window);

// A scratch tree laid out like the suite: <root>/examples/NAME for the
// program to start in, and <root>/Data/models for the files it reads.
class DataTree {
public:
    explicit DataTree(const std::string &name);  // empty, under the test's output folder
    std::string programDir(const std::string &program) const;  // made on demand
    std::string modelPath(const std::string &file) const;
    void write(const std::string &file, const std::string &text) const;  // into Data/models
    void copyFromSuite(const std::string &file) const;
    void writeImage(const std::string &file, const Picture &picture) const;  // an SGI image into Data/models
private:
    std::string root_;
};

// The ways a program's data file can let it down: started outside its own
// folder, the file missing, a file with a syntax error, a file that is not
// an Inventor file at all, an empty file, a folder where the file should be,
// random bytes, the program's own file cut off halfway, its own file
// without read permission, and three scenes the toolkit's reader cannot
// follow to their end: a file that includes itself (a File node naming it),
// one that includes another that includes it back (partner-of-FILE), and a
// scene nested 100 000 separators deep. A table of them, for parameterised
// tests:
//
//   class CameraWatchBadData : public DataFaultTest {};
//   TEST_P(CameraWatchBadData, SaysWhatIsWrong)
//   {
//       DataFault fault = makeDataFault(GetParam(), "camera-watch", "dogDish.iv");
//       ... start the program in fault.directory ...
//   }
//   INSTANTIATE_TEST_SUITE_P(DataFaults, CameraWatchBadData, dataFaults, dataFaultName);
//
// A program that needs its one scene and meets every fault alike (no
// window, status 1) is a row of the table in tests/suite/data-faults.cpp.
//
// The programs run with a user's file permissions even when the tests run
// as root (see Program), so a file without read permission is one they
// cannot open.
enum class DataFaultKind {
    OutsideItsFolder, Missing, SyntaxError, NotInventor, Empty, Folder, RandomBytes, Truncated, Unreadable,
    IncludesItself, IncludesEachOther, NestedTooDeep
};
struct DataFault {
    std::string what;
    std::string directory;  // the folder to start the program in
    bool fileOpens;  // the file is there and opens, and only reading it fails
    // For the three scenes the reader cannot follow, all that any program
    // that reads the file, by its path ../../Data/models/FILE, writes on
    // standard error before it ends with status 1: the line that names the
    // file and says why (examples/platform/scene-reading-limits.cpp). Empty
    // for the other faults, which each program meets in its own way.
    std::string refusal;
    // Puts the suite's own copy of another file the program reads in the
    // place it reads it from, beside the fault. False, and nothing put, for
    // a program started outside its folder, which finds no file at all.
    bool putInPlace(const std::string &file) const;
};
DataFault makeDataFault(DataFaultKind kind, const std::string &program, const std::string &file);
using DataFaultTest = ::testing::TestWithParam<DataFaultKind>;
extern const ::testing::internal::ParamGenerator<DataFaultKind> dataFaults;
// The same table without the three scenes the reader cannot follow, for
// the images a program reads: an image holding a scene is one more file
// that is not an image, as NotInventor and RandomBytes are already.
extern const ::testing::internal::ParamGenerator<DataFaultKind> imageFaults;
std::string dataFaultName(const ::testing::TestParamInfo<DataFaultKind> &info);
void PrintTo(DataFaultKind kind, std::ostream *out);  // how test names show it
// The ways a scene file holds one node inside another, each its own way
// through the toolkit's reader: separators; a group type from the
// toolkit's annex (ShadowGroup); selection nodes, whose type the toolkit
// makes known only when a program starts its window binding (console
// programs do not know it); nodes of a type the toolkit does not
// know, holding the next in the MFNode children field their file declares
// or in children written after their fields; a shape's vertexProperty, a
// known node's node field; and separators in a file that a File node of
// the file read includes. For the limits of reading, in tables:
//
//   DataTree tree("deep");
//   writeNestedScene(tree, "dogDish.iv", Nesting::ShadowGroups, 20000);
enum class Nesting {
    Separators, ShadowGroups, Selections, UnknownNodesChildrenField, UnknownNodesChildren, VertexProperties,
    InAnIncludedFile
};
// Writes `file` into the tree's models: a cube `depth` levels down, held as
// `how` says (for InAnIncludedFile, with the levels in nested-FILE beside it).
void writeNestedScene(const DataTree &tree, const std::string &file, Nesting how, int depth);
std::string nestingName(Nesting how);  // for test names: "ShadowGroups"
// What a program that cannot do without its data does: it shows no window
// titled `title`, ends with status 1 and writes nothing on standard output;
// and its header comment tells the reader of that status 1, unless
// `inItsHeader` is false: a scene the reader cannot follow ends every
// program so, which the header of none repeats.
void expectEndsWithoutWindow(Program &program, const std::string &title, bool inItsHeader = true);
// The same for the program started with `file` let down as `kind` says, on a
// display of its own: the whole of a bad-data test for a program that cannot
// do without its data. Its window's title comes from the manifest; for a
// scene the reader cannot follow, standard error holds the refusal alone.
void expectEndsWithoutWindowWhenDataFails(DataFaultKind kind, const std::string &program, const std::string &file);

// nurbs.cpp - NURBS curves and patches worked out from the control points
// and knots of a dumped scene (the toolkit cuts them into lines and
// triangles only in an OpenGL context, which a test has not got).
std::string pointText(const SbVec3f &v);  // "(x, y, z)"
SbVec3f transformPoint(const SbMatrix &m, const SbVec3f &p);
std::vector<SbVec3f> pointsOf(const SoCoordinate3 *coordinates);
std::vector<float> valuesOf(const SoMFFloat &field);
// The group that holds `shape` in the program's own scene, its complexity
// and control points (which come before the shape) held to the lesson's;
// nullptr, with a failure, if there is none or it lacks them.
SoGroup *nurbsGroup(const SceneDump &dump, SoNode *shape, float complexity, const std::vector<SbVec3f> &points);
int brightness(Rgb c);  // r + g + b
// A point of the B-spline of `order` with control points `points` and knot
// vector `knots` at parameter t (de Boor's algorithm).
SbVec3f bSpline(const std::vector<SbVec3f> &points, const std::vector<float> &knots, int order, float t);
// The curve a program shows, as its control points and knots define it, in
// world coordinates.
struct SplineCurve {
    std::vector<SbVec3f> points;
    std::vector<float> knots;
    int order = 0;
    SbMatrix world;
    float start() const { return knots[order - 1]; }
    float end() const { return knots[points.size()]; }
    SbVec3f at(float t) const;
    std::vector<SbVec3f> samples(int count) const;  // count + 1, start to end
};
SplineCurve curveIn(const SceneDump &dump);  // the first curve of the program's scene
// The patch a program shows, in world coordinates, at the surface
// parameters (s, t), both 0 to 1; its control points run along s first.
struct SplinePatch {
    std::vector<SbVec3f> points;
    std::vector<float> sKnots, tKnots;
    int sCount = 0, tCount = 0;
    SbMatrix world;
    SbVec3f at(float s, float t) const;
};
SplinePatch patchIn(const SceneDump &dump);  // the first surface of the program's scene
// A running program on a display of its own, its first full picture (saved
// as LABEL.png, or NAME.png) and its scene as dumped then.
struct ShownProgram {
    VirtualDisplay display;
    Program program;
    Window window;
    Picture picture;
    SceneDump dump;
    ShownProgram(const std::string &name, RunOptions options = {}, const std::string &label = "");
    SoGroup *child(int i) const;  // of the program's own root
    // Where a world point shows in the picture; off the picture if out of view.
    SbVec2f onScreen(const SbVec3f &world) const;
    Rgb at(const SbVec2f &p) const;  // clamped to the picture
    // Whether a pixel within `radius` of p passes `test`.
    bool near(const SbVec2f &p, int radius, const ColourTest &test) const;
};

// faces.cpp - polygon shapes as the toolkit cuts them into triangles, and
// as a viewer's picture shows them, face by face.
// Bright enough to tell its colour: a face seen almost edge-on is too dark.
bool isLit(Rgb c);
// What the viewer's camera sees at a pixel of a picture of the GL area (x
// to the right, y down), worked out in the test on the dumped scene, which
// is quick enough to ask of every pixel of a grid: the shape hit, which of
// its faces and parts, where, and the face's normal there.
struct FaceHit {
    const SoNode *shape;
    int face, part;
    SbVec3f point, normal;
};
std::optional<FaceHit> hitAt(SoNode *dump, const Picture &picture, int x, int y);
// Pixels of a grid over the picture whose neighbours `d` pixels away are
// the same face of the same shape: inside a face, clear of its edges.
struct FaceSample {
    int x, y;
    FaceHit hit;
};
std::vector<FaceSample> samplesInsideFaces(SoNode *dump, const Picture &picture, int step = 5, int d = 3);
// The triangles the toolkit makes of the shapes below `root`, with the
// normal and the diffuse colour at each corner; (-1, -1, -1) where a
// binding asks for more colours than the material has.
struct TriangleCorner {
    SbVec3f point, normal;
    SbColor colour;
};
using ShapeTriangle = std::array<TriangleCorner, 3>;
std::vector<ShapeTriangle> trianglesOf(SoNode *root);
// A program's window with its picture drawn, and its scene as dumped then:
// the same picture before and after the dump, so that it shows the dumped
// camera's view and not one still being drawn.
struct SteadyView {
    Window window;
    Picture picture;
    SceneDump dump;
};
SteadyView steadyView(Program &program, const std::string &title);
// Where a point of the scene lands in the picture of a view; fails the test
// if it is out of sight.
std::pair<int, int> pixelOf(const SteadyView &view, const SbVec3f &point);
// The faces as they show on the screen, face by face: how many lit pixels
// were sampled inside it, how many of them show each of `colours`, and the
// points of the shape's coordinates that the face was seen to face (one,
// for a flat face around a point; -1 where it faces none).
struct FaceSeen {
    int pixels = 0;
    std::map<int, int> ofColour;  // index into `colours`: pixels
    std::set<int> facing;
};
std::map<int, FaceSeen> facesSeen(const SteadyView &view, const std::vector<SbColor> &colours);
// A shape from several sides, turned as a user turns it: dragged down over
// half the window, which shows it from above, then across, three times,
// which walks the view round to its back. Each view shows the faces that
// look its way; together they show all of a star solid's (saved as
// view-N.png).
std::vector<SteadyView> viewsAllRound(Program &program, const std::string &title);
// The star solid of star-solid and star-solid-colours: its window's title,
// and its twelve colours, face i (or, bound per vertex, point i) in colour
// i; each serves two faces.
extern const char *const starTitle;
extern const SbColor starColours[12];

} // namespace examples

#endif // EXAMPLES_TEST_HARNESS_H
