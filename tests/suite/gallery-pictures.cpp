// The gallery's moving pictures and before-and-after pairs, beside the
// still of each program that every-program.cpp leaves.
//
// A program whose scene moves by itself is shown by a moving picture of
// its window (build/gallery/NAME.moving.png, an animated PNG) made from
// its own rendering at fixed moments of the held clock, over the lesson's
// whole rate and path; a program that answers input, by its picture before
// and after its main interaction (NAME.before.png, NAME.after.png) with a
// line saying what was done (NAME.did.txt), and what it printed for it if
// that is what it shows (NAME.printed.txt). The ponds move only after a
// press: their moving pictures hold the press, marked by a ring.
// tests/tools/gallery.py puts them on the page and checks them; it takes the
// list of what to expect from build/gallery/motion.tsv, written here.

#include "harness.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

using namespace examples;

namespace {

// A moving picture: the moments of the held clock it is taken at (from,
// from + every, ... up to `to`), how much faster than the held clock it
// plays, and what it shows, for the page. `pressAt`: a press of the left
// button over the pond at that moment.
struct Motion {
    std::string program;
    double from, to, every, speed;
    std::string shows;
    double pressAt = -1;
};

// The frames sit where the picture holds still between changes: a blinker
// or a timer's steps half a step after each change.
const std::vector<Motion> motions = {
    {"turning-shape", 0, 6.3, 1.0 / 15, 1, "A whole turn about x, a radian a second"},
    {"viewpoint-cycle", 1.0 / 24, 3, 1.0 / 12, 1,
     "The blinker's three cameras in turn, a third of a second each, three times round"},
    {"lamp-pair", 0, 2, 1.0 / 20, 1, "The green light carried to and fro once a second; the red one stays"},
    {"delayed-raise", 0.125, 18, 0.25, 4, "The alarm fires at 12 s and turns the cone a quarter turn; played 4 times "
                                          "faster"},
    {"twin-clocks", 0.05, 11, 0.1, 1,
     "2 degrees a step: a step a second for 5 s, ten a second for the next 5, then one a second again"},
    {"clock-text", 0.25, 6, 0.5, 1, "The time of day, second by second (the held clock starts at 12:00:00 UTC)"},
    {"sliding-figure", 0, 11, 0.1, 1, "A unit a second to the right, across the view and out of it"},
    {"jumping-figure", 0, 7.2, 1.0 / 30, 1,
     "Ten hops 0 to 4 high while stepping 0 to 40 right in 6.7 s, then back to the start"},
    {"pond-duck", 0, 7.3, 1.0 / 15, 1,
     "Still until the press (the ring) at 1 s opens the gate; then the duck round the pond a radian a second, "
     "starting where the clock says",
     1},
    {"duck-pair", 0, 12.6, 1.0 / 15, 1,
     "The duckling round the pond a radian a second; at the press (the ring) it stops and the duck goes round", 6.3},
    {"flower-path", 0, 13.4, 1.0 / 15, 1, "The flower hops along the rose, 4 degrees at a hop, once round in 13.3 s"},
    {"windmill-vanes", 0, 5, 1.0 / 15, 1, "The vanes turn once round in 5 s"},
    {"neon-sign", 1.0 / 32, 4.5, 1.0 / 16, 1,
     "\"ZORVA'S\" on and off twice a second, the frame once in two seconds; each shows nothing for its first step"},
    {"dancing-letters", 0, 3.15, 1.0 / 20, 1, "Both words once round the star in pi seconds, stretched and coloured "
                                             "by the time"},
};

// The bare X window draws by the time of day, out of the held clock's
// reach: its two frames, as they come.
const std::string rawWindowMotion = "glx-mixed-window";
const std::string rawWindowShows = "The red grid for 5 s, then the green one (shown 5 s here; the program shows it 10 s "
                                   "and ends)";

// The width at which the gallery's page shows a picture, in pixels.
const int pageWidth = 316;

void PrintTo(const Motion &m, std::ostream *out) { *out << m.program; }

std::string gallery() { return buildDir() + "/gallery/"; }

// What a run before this one left of a program in the gallery goes first,
// so that a run that fails leaves nothing for the page to show as today's.
void forgetLastRun(const std::string &program, const std::vector<std::string> &kinds)
{
    for (const std::string &kind : kinds) std::remove((gallery() + program + kind).c_str());
}

class MovingPictures : public ::testing::TestWithParam<Motion> {};

} // namespace

TEST_P(MovingPictures, AtFixedMomentsOfTheHeldClock)
{
    const Motion &m = GetParam();
    const ProgramEntry p = manifestEntry(m.program);
    forgetLastRun(p.name, {".moving.png", ".moving.txt"});
    VirtualDisplay display;
    Program program(display, p.name, {.arguments = p.arguments, .holdClock = true});
    Window window = program.window(p.title);
    window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.001; }, Seconds(10));
    // The window made smaller, its GL area as wide as the page shows a
    // picture, its shape kept: a moving picture of many frames stays small.
    Rect gl = window.glArea(), outside = window.geometry();
    window.resize(outside.width - gl.width + pageWidth,
                  outside.height - gl.height + int(std::lround(double(pageWidth) * gl.height / gl.width)));
    gl = window.glArea();
    const int pressX = gl.width / 2, pressY = gl.height * 3 / 4;

    MovingPicture motion;
    Seconds shown(m.every / m.speed);
    bool pressed = m.pressAt < 0;
    int frames = int(std::floor((m.to - m.from) / m.every + 1e-6));
    for (int i = 0; i < frames; ++i) {
        double t = m.from + i * m.every;
        if (!pressed && t >= m.pressAt - 1e-9) {
            // The press, with the clock held at its moment: the frame
            // before it, then the press, which shows in the scene at once
            // (and the next drawAt moves the clock only once it is taken).
            program.drawAt(Seconds(m.pressAt));
            std::string before = program.sceneText();
            window.click(pressX, pressY);
            EXPECT_TRUE(waitUntil([&] { return program.sceneText() != before; }, Seconds(10)))
                << "the press changed nothing";
            pressed = true;
        }
        program.drawAt(Seconds(t));
        Picture frame = window.shot().crop(gl);
        if (m.pressAt >= 0 && t >= m.pressAt - 1e-9 && t < m.pressAt + 0.6) frame = withRing(frame, pressX, pressY);
        motion.add(frame, shown);
    }
    EXPECT_GT(motion.frames(), 1) << "the picture never changed";
    ASSERT_TRUE(motion.save(gallery() + p.name + ".moving.png"));
    char timing[160];
    std::snprintf(timing, sizeof timing, " (%d frames, %.3g s of the held clock)", motion.frames(), m.to - m.from);
    writeText(gallery() + p.name + ".moving.txt", m.shows + timing + "\n");
    window.close();
    EXPECT_EQ(program.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(All, MovingPictures, ::testing::ValuesIn(motions),
                         [](const auto &info) { return caseName(info.param.program); });

// A frame is the picture of its moment: taken at once after the request,
// it is the picture the window still shows a while later, not the one of
// the moment before.
TEST(MovingPictures, EachFrameIsThePictureOfItsMoment)
{
    VirtualDisplay display;
    Program program(display, "turning-shape", {.holdClock = true});
    Window window = program.window("Engine Spin");
    window.waitForPicture([](const Picture &shot) { return shot.fraction(isRed) > 0.02; });
    Rect gl = window.glArea();
    Picture last = window.shot().crop(gl);
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE("at " + std::to_string(0.5 * i) + " s");
        program.drawAt(Seconds(0.5 * i));
        Picture frame = window.shot().crop(gl);
        EXPECT_GT(frame.differences(last, 0), 100) << "the frame is the moment before's";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(window.shot().crop(gl).differences(frame, 0), 0) << "the window drew another picture later";
        last = frame;
    }
}

TEST(MovingPictures, OfTheBareWindowAsItsFramesCome)
{
    const ProgramEntry p = manifestEntry(rawWindowMotion);
    forgetLastRun(p.name, {".moving.png", ".moving.txt"});
    VirtualDisplay display;
    Program program(display, p.name, {.arguments = p.arguments, .inspect = false});
    Window window = program.rawWindow();
    Picture first = window.waitForStillPicture();
    Picture second;
    ASSERT_TRUE(waitUntil([&] {
        second = window.glShot();
        return second.differences(first) > first.width() * first.height() / 100;
    }, Seconds(15))) << "no second frame";
    second = window.waitForStillPicture();
    MovingPicture motion;
    motion.add(first, Seconds(5));
    motion.add(second, Seconds(5));
    EXPECT_EQ(motion.frames(), 2);
    ASSERT_TRUE(motion.save(gallery() + p.name + ".moving.png"));
    writeText(gallery() + p.name + ".moving.txt", rawWindowShows + "\n");
    EXPECT_EQ(program.wait(Seconds(60)), 0);
}

// ------------------------------------------------------------ before and after

namespace {

using Pixel = std::pair<int, int>;

// A program running, its first picture drawn: what an interaction works on.
struct Session {
    Program &program;
    const Window &window;
    Picture before;      // as it stands before the interaction
    Picture marked;      // the same, with where the mouse went marked
    std::string printed; // what it printed for the interaction, if the page shows it
};

// Waits for the picture to change from `before` and stand still.
Picture changedPicture(const Session &s, Seconds timeout = Seconds(10))
{
    const Picture &b = s.before;
    EXPECT_TRUE(waitUntil([&] { return s.window.glShot().differences(b) > b.width() * b.height() / 500; }, timeout))
        << "the picture did not change";
    return s.window.waitForStillPicture();
}

// A drag that ends at rest, so that an examiner viewer does not go on
// spinning after it.
void restingDrag(const Session &s, Pixel from, Pixel to, int button = 1)
{
    s.window.moveTo(from.first, from.second);
    s.window.press(button);
    for (int i = 1; i <= 20; ++i)
        s.window.moveTo(from.first + (to.first - from.first) * i / 20, from.second + (to.second - from.second) * i / 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    s.window.release(button);
}

// The middle of the shape of a colour, in the picture.
Pixel middleOf(const Picture &picture, const ColourTest &colour)
{
    std::optional<Pixel> at = inside(picture, colour, 3);
    EXPECT_TRUE(at) << "no such shape in the picture";
    return at.value_or(Pixel{0, 0});
}

void markDrag(Session &s, Pixel from, Pixel to) { s.marked = withDrag(s.before, from.first, from.second, to.first, to.second); }

// The new lines of standard output since `before`.
std::string printedSince(Program &program, const std::string &before)
{
    std::string text;
    EXPECT_TRUE(waitUntil([&] {
        std::string now = program.out();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        text = program.out();
        return text == now && text.size() > before.size();
    }, Seconds(15))) << "it printed nothing";
    return text.substr(before.size());
}

struct Interaction {
    std::string program;
    std::string did;  // the line the page shows between the pictures
    std::function<Picture(Session &)> act;  // works the program; returns the picture after
};
void PrintTo(const Interaction &i, std::ostream *out) { *out << i.program; }

const std::vector<Interaction> interactions = {
    {"grip-shape", "Dragged the mouse with the left button up across the cone: the trackball turns the cone about x; "
                   "the view stays.",
     [](Session &s) {
         int w = s.before.width(), h = s.before.height();
         Pixel from{w / 2, h / 2 + h / 8}, to{w / 2, h / 2 - h / 8};
         markDrag(s, from, to);
         restingDrag(s, from, to);
         return changedPicture(s);
     }},
    {"inspect-shape", "Dragged the mouse with the left button to the right across the window: the examiner viewer turns "
                      "its camera round the cone.",
     [](Session &s) {
         int w = s.before.width(), h = s.before.height();
         Pixel from{w / 2 - w / 6, h / 2}, to{w / 2 + w / 6, h / 2 - h / 8};
         markDrag(s, from, to);
         restingDrag(s, from, to);
         return changedPicture(s);
     }},
    {"key-scaling", "Clicked the sphere (the ring) to select it, then pressed the Up Arrow key five times: the selected "
                    "sphere grows by a tenth at each press; the other shapes keep their size.",
     [](Session &s) {
         // The sphere's middle: its transform's translation, the first
         // child of the separator that holds it.
         SceneDump dump = s.program.dump();
         SbVec3f centre(0, 0, 0);
         for (SoNode *node : findNodes(dump.whole(), SoSeparator::getClassTypeId())) {
             SoSeparator *part = static_cast<SoSeparator *>(node);
             if (part->getNumChildren() == 3 && part->getChild(2)->isOfType(SoSphere::getClassTypeId()) &&
                 part->getChild(0)->isOfType(SoTransform::getClassTypeId()))
                 centre = static_cast<SoTransform *>(part->getChild(0))->translation.getValue();
         }
         Pixel at = screenPoint(dump.whole(), centre, s.window.glArea()).value_or(Pixel{0, 0});
         EXPECT_EQ(s.program.pickAt(at.first, at.second).tailType(), "Sphere") << "the click would miss the sphere";
         s.marked = withRing(s.before, at.first, at.second);
         s.window.focus();
         s.window.click(at.first, at.second);
         EXPECT_TRUE(waitUntil([&] {
             auto lists = s.program.selections();
             return lists.size() == 1 && lists[0].size() == 1 && lists[0][0].tailType() == "Sphere";
         }, Seconds(10))) << "the sphere was not selected";
         for (int i = 0; i < 5; ++i) s.window.key("Up");
         return changedPicture(s);
     }},
    {"hit-path", "Pressed the left button over the red star (the ring): the picture stays as it was, and the program "
                 "printed the path to the star it hit, below.",
     [](Session &s) {
         Pixel at = middleOf(s.before, isRed);
         s.marked = withRing(s.before, at.first, at.second);
         std::string before = s.program.out();
         s.window.click(at.first, at.second);
         s.printed = printedSince(s.program, before);
         return s.window.waitForStillPicture();
     }},
    {"postscript-dump", "Pressed Escape (picking mode), then P: on the right, the PostScript page it printed, as "
                        "Ghostscript draws it.",
     [](Session &s) {
         enterPickingMode(s.program, s.window);
         std::string ps = programDir("postscript-dump") + "/dogDish.ps";
         std::remove(ps.c_str());
         std::string before = s.program.out();
         s.window.key("p");
         EXPECT_TRUE(waitUntil([&] { return s.program.out().find("done printing", before.size()) != std::string::npos; },
                               Seconds(30)))
             << "no print";
         std::string png = testOutputDir() + "/printed.png";
         std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -dEPSCrop -r" +
                               s.program.info()["pixelsperinch"] + " -sOutputFile='" + png + "' '" + ps + "' 2>&1";
         EXPECT_EQ(std::system(command.c_str()), 0) << "Ghostscript could not draw " << ps;
         return Picture::load(png);
     }},
    {"camera-watch", "Dragged the mouse with the left button to the right: the viewer's camera turns, and the sensor "
                     "on it printed each position it took; the last lines are below.",
     [](Session &s) {
         int w = s.before.width(), h = s.before.height();
         Pixel from{w / 2 - w / 6, h / 2}, to{w / 2 + w / 6, h / 2 - h / 8};
         markDrag(s, from, to);
         std::string before = s.program.out();
         restingDrag(s, from, to);
         std::vector<std::string> all = lines(printedSince(s.program, before));
         size_t keep = std::min<size_t>(all.size(), 4);
         for (size_t i = all.size() - keep; i < all.size(); ++i) s.printed += all[i] + "\n";
         if (all.size() > keep) s.printed = "... " + std::to_string(all.size() - keep) + " lines before\n" + s.printed;
         return changedPicture(s);
     }},
    {"scale-beam", "Pressed the Right Arrow key three times: the beam tips right a tenth of a radian at each press, the "
                   "strings hang straight and the trays stay level.",
     [](Session &s) {
         s.window.focus();
         for (int i = 0; i < 3; ++i) s.window.key("Right");
         return changedPicture(s);
     }},
    {"dragger-size", "Pressed Escape (picking mode), then dragged the dragger from x = 1 to x = 2: the cone's base "
                     "radius follows it, twice as wide.",
     [](Session &s) {
         enterPickingMode(s.program, s.window);
         SceneDump shown = s.program.dump();
         Pixel from = pixelOf(shown, {1, 0, 0}, s.window), to = pixelOf(shown, {2, 0, 0}, s.window);
         markDrag(s, from, to);
         restingDrag(s, from, to);
         return changedPicture(s);
     }},
    {"translator-box", "Pressed Escape (picking mode), then dragged the dragger on the box's bottom front edge 3 units "
                       "to the right: the text moves along x with it.",
     [](Session &s) {
         enterPickingMode(s.program, s.window);
         SceneDump shown = s.program.dump();
         Pixel from = pixelOf(shown, {0, -4, 8}, s.window), to = pixelOf(shown, {3, -4, 8}, s.window);
         markDrag(s, from, to);
         restingDrag(s, from, to);
         return changedPicture(s);
     }},
    {"translator-box-styled", "Pressed Escape (picking mode), then took hold of the dragger on the front left edge and "
                              "moved it 4 units up: the picture while the button is still held, the dragger's bar "
                              "yellow, the text moved up with it.",
     [](Session &s) {
         enterPickingMode(s.program, s.window);
         SceneDump shown = s.program.dump();
         Pixel from = pixelOf(shown, {-8, 0, 8}, s.window), to = pixelOf(shown, {-8, 4, 8}, s.window);
         markDrag(s, from, to);
         s.window.moveTo(from.first, from.second);
         s.window.press();
         for (int i = 1; i <= 20; ++i)
             s.window.moveTo(from.first + (to.first - from.first) * i / 20, from.second + (to.second - from.second) * i / 20);
         Picture held = changedPicture(s);
         s.window.release();
         return held;
     }},
    {"handle-swap", "Pressed Escape (picking mode), then clicked the cube (the ring): a trackball manipulator takes the "
                    "place of its transform.",
     [](Session &s) {
         enterPickingMode(s.program, s.window);
         Pixel at = pixelOf(s.program.dump(), {-4, 0, 0}, s.window);
         s.marked = withRing(s.before, at.first, at.second);
         s.window.click(at.first, at.second);
         return changedPicture(s);
     }},
};

class BeforeAndAfter : public ::testing::TestWithParam<Interaction> {};

} // namespace

TEST_P(BeforeAndAfter, ItsMainInteraction)
{
    const Interaction &i = GetParam();
    const ProgramEntry p = manifestEntry(i.program);
    forgetLastRun(p.name, {".before.png", ".after.png", ".did.txt", ".printed.txt"});
    VirtualDisplay display;
    Program program(display, p.name, {.arguments = p.arguments});
    Window window = program.window(p.title);
    window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.01; });
    Session s{program, window, window.waitForStillPicture(), {}, {}};
    s.marked = s.before;
    Picture after = i.act(s);
    ASSERT_FALSE(after.empty());
    ASSERT_TRUE(s.marked.save(gallery() + p.name + ".before.png"));
    ASSERT_TRUE(after.save(gallery() + p.name + ".after.png"));
    writeText(gallery() + p.name + ".did.txt", i.did + "\n");
    if (!s.printed.empty()) writeText(gallery() + p.name + ".printed.txt", s.printed);
    window.close();
    EXPECT_EQ(program.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(All, BeforeAndAfter, ::testing::ValuesIn(interactions),
                         [](const auto &info) { return caseName(info.param.program); });

// What the gallery is to show beyond the stills, for the gallery writer to
// check: every program of the tables is one with a window, named once.
TEST(GalleryPictures, ListedForTheGalleryWriter)
{
    std::set<std::string> windowed, seen;
    for (const auto &e : manifest())
        if (!e.console()) windowed.insert(e.name);
    std::string list;
    auto add = [&](const std::string &kind, const std::string &name) {
        EXPECT_TRUE(windowed.count(name)) << name << " is no program with a window";
        EXPECT_TRUE(seen.insert(kind + name).second) << name << " twice";
        list += kind + "\t" + name + "\n";
    };
    for (const auto &m : motions) add("moving", m.program);
    add("moving", rawWindowMotion);
    for (const auto &i : interactions) add("before-after", i.program);
    writeText(gallery() + "motion.tsv", list);
}
