// Every program's window held against its reviewed reference pictures
// (tests/references/NAME/): each windowed program at its start, with the
// toolkit's clock held there; each program that moves by itself also at
// moments of the held clock chosen so that a wrong rate, path or phase
// shows another picture; every other one once more, long after the start,
// where it must still look as it did. The bare X window of glx-mixed-window
// at its two frames. A program of the manifest without its references fails
// here. ./suite references NAME takes them anew, for review.

#include "harness.h"

#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include <signal.h>

using namespace examples;
namespace fs = std::filesystem;

namespace {

// The moments after the start (in seconds of the held clock) at which the
// programs that move by itself are held against a reference, each chosen
// clear of the instants where the picture changes, and so that a rate
// halved or doubled, or a phase or path changed, shows another picture.
const std::map<std::string, std::vector<double>> movingPrograms = {
    // A radian a second about x: tipped towards the viewer, then past upside down.
    {"turning-shape", {0.8, 2.5}},
    // Three cameras, a third of a second each: the first from the start,
    // then the second, the third, and the first again from 1 s on.
    {"viewpoint-cycle", {0.45, 0.8, 1.2}},
    // The shuttle once to and fro a second: a quarter and half way round.
    {"lamp-pair", {0.25, 0.5}},
    // The alarm at 12 s: not yet, and just after.
    {"delayed-raise", {11.9, 12.1}},
    // 2 degrees a step: once a second for 5 s, ten times a second for the
    // next 5, once a second again; each moment half a step from the steps
    // on either side (3 steps by 3.5 s, 28 by 7.45 s, 56 by 12.5 s). At 5 s
    // both timers are due at the same instant and the switch fires first,
    // so the step due then is not taken; the fast steps from 5.1 s add
    // 0.1 s at a time, and the fiftieth comes microseconds before the
    // switch at 10 s, so it is.
    {"twin-clocks", {3.5, 7.45, 12.5}},
    // The time of day, in seconds and in minutes.
    {"clock-text", {2.5, 75}},
    // A unit a second to the right, and out of the view's middle.
    {"sliding-figure", {1.5, 4}},
    // Hops 0-4 1.5 times a second, steps 0-40 over 6.7 s: early, late, wrapped.
    {"jumping-figure", {0.9, 3.3, 7.1}},
    // The duckling a radian a second round the pond; the duck still.
    {"duck-pair", {1.2, 4}},
    // The flower along the rose, 4 degrees at a step, a round in 13.3 s.
    {"flower-path", {2, 5.3}},
    // A fifth of a turn a second; four vanes look alike every quarter turn.
    {"windmill-vanes", {0.3, 0.9}},
    // "ZORVA'S" on and off twice a second, the frame once in two seconds;
    // each blinker shows nothing for its first step. Neither, "ZORVA'S"
    // alone, the frame alone, both.
    {"neon-sign", {0.375, 1.125, 1.375}},
    // The two words round their star, stretched and coloured by time.
    {"dancing-letters", {1, 2.5}},
};

// How long after the start a program that does not move by itself is held
// once more against its start picture.
const Seconds stillAfter = Seconds(30);

// The bare X window, which draws two frames by the time of day: the red
// grid for 5 seconds, then the green.
const std::map<std::string, std::vector<std::string>> rawWindowFrames = {
    {"glx-mixed-window", {"start", "second-frame"}},
};

// Programs whose other choices on the command line show other pictures:
// each choice held at its start under its own name, beside start.png with
// the manifest's arguments.
struct Choice {
    std::vector<std::string> arguments;
    std::string moment;
};
const std::map<std::string, std::vector<Choice>> otherChoices = {
    // The binding: the manifest's 1 blends the colours per vertex; 0 gives
    // each face its own colour, 2 the faces red and blue by an index list.
    {"star-solid-colours", {{{"0"}, "per-face"}, {{"2"}, "per-face-indexed"}}},
};

class ReferencePictures : public ::testing::TestWithParam<ProgramEntry> {};
class OtherChoices : public ::testing::TestWithParam<ProgramEntry> {};
class RawWindowReferencePictures : public ::testing::TestWithParam<ProgramEntry> {};

} // namespace

TEST_P(ReferencePictures, AtStartAndAtFixedMomentsOfTheHeldClock)
{
    const ProgramEntry &p = GetParam();
    VirtualDisplay display;
    Program program(display, p.name, {.arguments = p.arguments, .holdClock = true});
    Window window = program.window(p.title);
    expectReference(window, "start");
    auto moving = movingPrograms.find(p.name);
    if (moving != movingPrograms.end()) {
        for (double t : moving->second) {
            SCOPED_TRACE(momentName(Seconds(t)) + " after the start");
            program.holdClock(Seconds(t));
            expectReference(window, momentName(Seconds(t)));
        }
    } else {
        SCOPED_TRACE("long after the start: a program that does not move by itself looks as it did at its start");
        program.holdClock(stillAfter);
        expectReference(window, "start");
    }
    window.close();
    EXPECT_EQ(program.wait(), 0);
}

TEST_P(OtherChoices, EachAtItsStart)
{
    const ProgramEntry &p = GetParam();
    VirtualDisplay display;
    for (const Choice &choice : otherChoices.at(p.name)) {
        SCOPED_TRACE(choice.moment);
        Program program(display, p.name, {.arguments = choice.arguments, .holdClock = true});
        Window window = program.window(p.title);
        expectReference(window, choice.moment);
        window.close();
        EXPECT_EQ(program.wait(), 0);
    }
}

TEST_P(RawWindowReferencePictures, AtEachFrame)
{
    const ProgramEntry &p = GetParam();
    VirtualDisplay display;
    Program program(display, p.name, {.arguments = p.arguments, .inspect = false});
    Window window = program.rawWindow();
    auto frames = rawWindowFrames.find(p.name);
    std::vector<std::string> moments = frames != rawWindowFrames.end() ? frames->second
                                                                       : std::vector<std::string>{"start"};
    for (size_t i = 0; i < moments.size(); ++i) {
        if (i > 0) {
            // The next frame comes by the program's own time: once the
            // picture is no longer the last frame's.
            Picture last = window.shot();
            EXPECT_TRUE(waitUntil([&] { return !compareWithReference(last, window.shot()).alike(); }, Seconds(15)))
                << "no frame after " << moments[i - 1];
        }
        // Within the first frame's 5 seconds.
        expectReference(window, moments[i], Seconds(4));
    }
    EXPECT_EQ(program.wait(Seconds(120)), 0);
}

// Every folder of references belongs to a program of the manifest and holds
// pictures, each perhaps with its note (MOMENT.why, why it was taken) beside
// it; every alternate (MOMENT_N.png) stands beside the first picture of its
// moment, which the tests hold, and has its note saying what differs; and
// every program in the tables of moments is one that has a window.
TEST(References, BelongToProgramsOfTheManifest)
{
    std::set<std::string> windowed;
    for (const auto &e : manifest())
        if (!e.console()) windowed.insert(e.name);
    fs::path folder = fs::path(referencePath("x", "y")).parent_path().parent_path();
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto &entry : fs::directory_iterator(folder)) {
        EXPECT_TRUE(windowed.count(entry.path().filename().string()))
            << entry.path() << " holds references of no windowed program of the manifest";
        if (!entry.is_directory()) continue;
        for (const auto &file : fs::directory_iterator(entry.path())) {
            fs::path path = file.path();
            if (path.extension() == ".why")
                EXPECT_TRUE(fs::is_regular_file(fs::path(path).replace_extension(".png")))
                    << path << " is a note beside no picture";
            else
                EXPECT_EQ(path.extension(), ".png") << path << " is neither a picture nor a picture's note";
            std::smatch alternate;
            const std::string stem = path.stem().string();
            if (path.extension() == ".png" && std::regex_match(stem, alternate, std::regex("(.+)_[0-9]+"))) {
                EXPECT_TRUE(fs::is_regular_file(entry.path() / (alternate[1].str() + ".png")))
                    << path << " is an alternate of a moment no test holds";
                EXPECT_TRUE(fs::is_regular_file(fs::path(path).replace_extension(".why")))
                    << path << " is an alternate without its note";
            }
        }
    }
    for (const auto &[name, moments] : movingPrograms) EXPECT_TRUE(windowed.count(name)) << name;
    for (const auto &[name, moments] : rawWindowFrames) EXPECT_TRUE(windowed.count(name)) << name;
    for (const auto &[name, choices] : otherChoices) EXPECT_TRUE(windowed.count(name)) << name;
}

// The clock the pictures are held at. Held from the start, it stands
// still with the frame pacing at work, whatever the time of day does; it
// moves when asked, and only forwards; timer and alarm sensors fire at their
// own trigger times on the way; released, it runs on from there.
TEST(HeldClock, StandsStillMovesWhenAskedAndFiresSensorsOnTheWay)
{
    VirtualDisplay display;
    {
        Program program(display, "turning-shape", {.holdClock = true});
        program.window("Engine Spin");
        auto angle = [](const SceneDump &d) { return d.find<SoRotationXYZ>()->angle.getValue(); };
        SceneDump first = program.dump();
        std::this_thread::sleep_for(Seconds(1));
        SceneDump second = program.dump();
        EXPECT_DOUBLE_EQ(first.realTime(), heldClockStart);
        EXPECT_DOUBLE_EQ(second.realTime(), heldClockStart) << "the held clock moved by itself";
        EXPECT_FLOAT_EQ(angle(second), 0.0f) << "the engine did not start at the held start";
        EXPECT_DOUBLE_EQ(program.holdClock(Seconds(2.5)), heldClockStart + 2.5);
        EXPECT_FLOAT_EQ(angle(program.dump()), 2.5f) << "a radian a second, from the held start";
        EXPECT_ANY_THROW(program.holdClock(Seconds(1))) << "the clock went back";
        program.releaseClock();
        std::this_thread::sleep_for(Seconds(0.5));
        SceneDump running = program.dump();
        EXPECT_GT(running.realTime(), heldClockStart + 2.8) << "the released clock does not run";
        EXPECT_LT(running.realTime(), heldClockStart + 4.0) << "the released clock did not go on from where it stood";
    }
    {
        // The alarm 12 s after the start, to the held clock's moment.
        Program program(display, "delayed-raise", {.holdClock = true});
        program.window("Raise The Cone");
        auto turned = [&] {
            SbVec3f axis;
            float angle;
            program.dump().find<SoTransform>()->rotation.getValue().getValue(axis, angle);
            return angle;
        };
        program.holdClock(Seconds(11.999));
        EXPECT_FLOAT_EQ(turned(), 0.0f) << "the alarm went off early";
        program.holdClock(Seconds(12));
        EXPECT_NEAR(turned(), M_PI / 2, 1e-5) << "the alarm did not go off at its time";
    }
}

// A press given at a held moment is taken at that moment: the clock moves
// on only once the program has taken it, however long the way. Here the
// window manager is stopped when the press comes, as a busy desktop is:
// it holds every press on a window back until it has seen it, and the
// press reaches pond-duck only after it is let go, half a second later.
// The press closes the gate open since 1 s, at 2 s; at 4 s the duck must
// still stand at 2 radians, where the clock stood when the press was given.
TEST(HeldClock, MovesOnOnlyOnceThePressGivenBeforeIsTaken)
{
    VirtualDisplay display;
    Program program(display, "pond-duck", {.holdClock = true});
    Window window = program.window("Duck Pond");
    Rect gl = window.glArea();
    // The duck's turn about the vertical axis (the scene's tilt is about x).
    auto duckAngle = [&] {
        SceneDump dump = program.dump();
        for (SoNode *node : findNodes(dump.user(), SoRotationXYZ::getClassTypeId()))
            if (static_cast<SoRotationXYZ *>(node)->axis.getValue() == SoRotationXYZ::Y)
                return static_cast<SoRotationXYZ *>(node)->angle.getValue();
        ADD_FAILURE() << "no duck turning about the vertical axis";
        return -1.0f;
    };
    program.holdClock(Seconds(1));
    window.click(gl.width / 2, gl.height * 3 / 4);
    program.holdClock(Seconds(2));
    ASSERT_NEAR(duckAngle(), 2.0f, 1e-4f) << "the press at 1 s did not open the gate";
    {
        pid_t manager = display.windowManager();
        kill(manager, SIGSTOP);
        auto letGo = std::async(std::launch::async, [manager] {
            std::this_thread::sleep_for(Seconds(0.5));
            kill(manager, SIGCONT);
        });
        window.click(gl.width / 2, gl.height * 3 / 4);
        program.holdClock(Seconds(4));
    }
    EXPECT_NEAR(duckAngle(), 2.0f, 1e-4f) << "the clock moved on before the press closed the gate";
}

INSTANTIATE_TEST_SUITE_P(All, ReferencePictures, ::testing::ValuesIn(programsWhere(&ProgramEntry::windowed)), programCaseName);
INSTANTIATE_TEST_SUITE_P(All, OtherChoices, ::testing::ValuesIn([] {
                             std::vector<ProgramEntry> programs;
                             for (const ProgramEntry &e : manifest())
                                 if (otherChoices.count(e.name)) programs.push_back(e);
                             return programs;
                         }()),
                         programCaseName);
INSTANTIATE_TEST_SUITE_P(All, RawWindowReferencePictures, ::testing::ValuesIn(programsWhere(&ProgramEntry::rawWindow)),
                         programCaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RawWindowReferencePictures);
