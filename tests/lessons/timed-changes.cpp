// Scenes that change by the clock: an alarm sensor that turns a cone once,
// two timer sensors that turn a scene at alternating rates, a text
// connected to the global real-time field, and time engines composed into
// a translation. The tests sample the scene a program shows while its clock
// runs; each dump carries the toolkit's own time, which is wall-clock time,
// so it is set against the moment the test started the program. Margins
// are wide enough for a loaded machine.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

using namespace examples;

namespace {

const double pi = 3.14159265358979;

// Wall-clock time in seconds, on the same scale as the toolkit's realTime.
double wallClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A program started by the test, with the wall-clock time just before its
// start: any clock the program sets going starts later than `startedAt`.
struct TimedRun {
    VirtualDisplay display;
    double startedAt = wallClock();
    Program program;
    TimedRun(const std::string &name, RunOptions options = {}) : program(display, name, std::move(options)) {}
    double now() const { return wallClock() - startedAt; }
    double at(const SceneDump &dump) const { return dump.realTime() - startedAt; }
};

// The angle of a rotation about +z, in (-pi, pi]; NaN if it turns about
// another axis.
double angleAboutZ(const SbRotation &rotation)
{
    SbVec3f axis;
    float angle;
    rotation.getValue(axis, angle);
    if (std::fabs(angle) < 1e-6) return 0;
    if (std::fabs(axis[0]) > 1e-4 || std::fabs(axis[1]) > 1e-4) return NAN;
    return std::remainder(axis[2] > 0 ? angle : -angle, 2 * pi);
}

} // namespace

// ------------------------------------------------------------ delayed-raise

TEST(DelayedRaise, TheConePointsUpUntilTwelveSecondsAndIsTurnedAQuarterAboutZAfter)
{
    TimedRun run("delayed-raise");
    Window window = run.program.window("Raise The Cone");
    double shown = run.now();
    ASSERT_LT(shown, 9.0) << "the window came too late to see the cone before the alarm";

    // A cone that points up is taller than wide on the screen; turned about
    // the viewing axis, it is wider than tall.
    auto upright = [](const Picture &p) {
        std::optional<Rect> b = p.bounds(notBlack);
        return b && b->height > 3 * b->width;
    };
    auto lying = [](const Picture &p) {
        std::optional<Rect> b = p.bounds(notBlack);
        return b && b->width > 3 * b->height;
    };
    auto turnedBy = [](const SceneDump &d) {
        SoTransform *flag = findNode<SoTransform>(d.user());
        return flag ? flag->rotation.getValue() : SbRotation(SbVec3f(1, 0, 0), 1);
    };
    const SbRotation quarter(SbVec3f(0, 0, 1), float(pi / 2));

    // Before the alarm: every look until nearly 12 s finds the transform
    // untouched. The alarm is set after the program started, so it cannot
    // fire before 12 s by the test's clock.
    Picture start = window.waitForPicture(upright, Seconds(10.0 - shown));
    EXPECT_TRUE(upright(start)) << "the cone does not point up at start";
    EXPECT_LT(run.now(), 11.5) << "the first picture came too late to tell";
    std::vector<SceneDump> before = run.program.samples(Seconds(std::max(11.0 - run.now(), 0.5)), Seconds(0.25));
    int looked = 0;
    for (const auto &d : before) {
        if (run.at(d) >= 11.8) continue;
        ++looked;
        EXPECT_TRUE(turnedBy(d).equals(SbRotation::identity(), 1e-6f)) << "turned already at " << run.at(d) << " s";
    }
    EXPECT_GT(looked, 5);

    // After it: the cone lies along x, turned by pi/2 about +z, and the
    // transform holds nothing else. The alarm was set before the window
    // showed: 12 s later, give or take a loaded machine's delay, it fired.
    SceneDump after = run.program.waitForScene(
        [&](const SceneDump &d) { return !turnedBy(d).equals(SbRotation::identity(), 1e-6f); }, Seconds(30));
    EXPECT_GE(run.at(after), 11.8);
    EXPECT_LT(run.at(after), shown + 12.0 + 5.0) << "the alarm came late";
    SoTransform *flag = findNode<SoTransform>(after.user());
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->rotation.getValue().equals(quarter, 1e-5f));
    EXPECT_EQ(flag->translation.getValue(), SbVec3f(0, 0, 0));
    EXPECT_EQ(flag->scaleFactor.getValue(), SbVec3f(1, 1, 1));
    Picture turned = window.waitForPicture(lying);
    EXPECT_TRUE(lying(turned)) << "the picture does not show the cone turned";

    // The alarm fires once: the cone stays as it was turned.
    for (const auto &d : run.program.samples(Seconds(3), Seconds(0.25)))
        EXPECT_TRUE(turnedBy(d).equals(quarter, 1e-5f)) << "turned again at " << run.at(d) << " s";

    window.close();
    EXPECT_EQ(run.program.wait(), 0);
}

// -------------------------------------------------------------- twin-clocks

namespace {

const std::string bird = "../../Data/models/bird.iv";

void expectRefusedWith(Program &program, const std::string &message)
{
    expectEndsWithoutWindow(program, "Two Timers");
    EXPECT_NE(program.err().find(message), std::string::npos) << program.err();
}

} // namespace

TEST(TwinClocks, RefusesWrongArgumentsAndAnEmptyFile)
{
    const std::string usage = "Usage: ./twin-clocks filename.iv\n";
    DataTree empty("empty-file");
    empty.write("bird.iv", "");
    std::string tooLong;
    for (int i = 0; i < 2100; ++i) tooLong += "./";
    tooLong += bird;
    struct Case {
        std::string what, directory;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"no argument", "", {}, usage},
        {"two arguments", "", {bird, bird}, usage},
        {"a file name that names nothing", "", {"nowhere.iv"}, "Could not open file nowhere.iv\n"},
        // The real file, by a name longer than the system takes (PATH_MAX).
        {"a path too long to open", "", {tooLong}, "Could not open file " + tooLong + "\n"},
        {"an empty file", empty.programDir("twin-clocks"), {bird}, "Could not read a scene from file " + bird + "\n"},
    };
    VirtualDisplay display;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Program program(display, "twin-clocks", {.arguments = c.arguments, .directory = c.directory});
        expectRefusedWith(program, c.message);
        if (c.message == usage) {
            EXPECT_EQ(program.err(), usage);
        }
    }
}

class TwinClocksBadData : public DataFaultTest {};

TEST_P(TwinClocksBadData, SaysWhatIsWrongAndEndsWithStatusOne)
{
    DataFault fault = makeDataFault(GetParam(), "twin-clocks", "bird.iv");
    VirtualDisplay display;
    Program program(display, "twin-clocks", {.arguments = {bird}, .directory = fault.directory});
    if (!fault.refusal.empty()) {
        expectEndsWithoutWindow(program, "Two Timers");
        EXPECT_EQ(program.err(), fault.refusal);
        return;
    }
    expectRefusedWith(program, (fault.fileOpens ? "Could not read a scene from file " : "Could not open file ") + bird + "\n");
}
INSTANTIATE_TEST_SUITE_P(DataFaults, TwinClocksBadData, dataFaults, dataFaultName);

TEST(TwinClocks, TurnsTwoDegreesAStepOnceASecondForFiveSecondsThenTenTimesASecond)
{
    TimedRun run("twin-clocks", {.arguments = {bird}});
    Window window = run.program.window("Two Timers");
    double shown = run.now();
    ASSERT_LT(shown, 4.0) << "the window came too late to see the slow turning";
    std::vector<SceneDump> samples = run.program.samples(Seconds(16.0 - shown), Seconds(0.1));

    // The root holds the rotation and, after it, the file's scene.
    SoNode *file = readScene(sourceDir() + "/Data/models/bird.iv");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(samples.front().user(), nullptr);
    EXPECT_EQ(outline(samples.front().user()), "Separator(Rotation," + outline(file) + ")");
    file->unref();

    // Every look: a rotation about +z by a whole number of 2-degree steps.
    struct Look {
        double at;
        long steps;
    };
    std::vector<Look> looks;
    for (const auto &d : samples) {
        SoRotation *rotation = findNode<SoRotation>(d.user());
        ASSERT_NE(rotation, nullptr);
        double angle = angleAboutZ(rotation->rotation.getValue());
        ASSERT_FALSE(std::isnan(angle)) << "the scene turns about another axis than z";
        double n = angle / (pi / 90);
        EXPECT_NEAR(n, std::round(n), 0.01) << "not a whole number of 2-degree steps at " << run.at(d) << " s";
        looks.push_back({run.at(d), std::lround(n)});
    }
    // The angle wraps at 180 degrees (90 steps): unwrap it into a count.
    for (size_t i = 1; i < looks.size(); ++i)
        while (looks[i].steps < looks[i - 1].steps) looks[i].steps += 180;

    // Steps taken between two moments, from the last looks before each.
    auto stepsBetween = [&](double from, double to) {
        long first = looks.front().steps, last = looks.front().steps;
        for (const auto &l : looks) {
            if (l.at <= from) first = l.steps;
            if (l.at <= to) last = l.steps;
        }
        return last - first;
    };
    // The timers start at some moment T between the program's start and its
    // window; the rate switches at T + 5 and T + 10 s. So, whatever T is,
    // the turning is slow from the window to 4.8 s, fast from 5.5 s after
    // the window to 9.8 s, and slow again from 10.5 s after it to 14.8 s.
    struct Phase {
        const char *what;
        double from, to, leastPerSecond, mostPerSecond;
    } phases[] = {
        {"slow at start", shown, 4.8, 1, 1},
        {"fast after 5 s", shown + 5.5, 9.8, 7, 10},
        {"slow again after 10 s", shown + 10.5, 14.8, 1, 1},
    };
    for (const auto &p : phases) {
        SCOPED_TRACE(p.what);
        double span = p.to - p.from;
        long steps = stepsBetween(p.from, p.to);
        EXPECT_GE(steps, std::floor(p.leastPerSecond * span) - 1) << "too few steps from " << p.from << " s to " << p.to << " s";
        EXPECT_LE(steps, std::ceil(p.mostPerSecond * span) + 1) << "too many steps from " << p.from << " s to " << p.to << " s";
    }

    window.close();
    EXPECT_EQ(run.program.wait(), 0);
}

// --------------------------------------------------------------- clock-text

namespace {

// The time a text of the form "Tuesday, 12/22/26 04:33:10 AM" names, in
// the local time zone; -1 if it does not read as one.
std::time_t readDate(const std::string &text)
{
    std::tm when = {};
    when.tm_isdst = -1;
    const char *end = strptime(text.c_str(), "%A, %m/%d/%y %I:%M:%S %p", &when);
    if (!end || *end != '\0') return -1;
    return std::mktime(&when);
}

std::string textOf(const SceneDump &dump)
{
    SoText3 *text = dump.find<SoText3>();
    if (!text || text->string.getNum() != 1) return "";
    return text->string[0].getString();
}

} // namespace

TEST(ClockText, ShowsTheDateAndTimeAndKeepsUpByItself)
{
    TimedRun run("clock-text");
    Window window = run.program.window("Date & Time");
    Picture first = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.005; });

    // Red text across the window, and nothing else.
    std::optional<Rect> text = first.bounds(notBlack);
    ASSERT_TRUE(text.has_value());
    EXPECT_GT(text->width, first.width() * 0.8) << "the camera does not frame the text";
    EXPECT_GT(first.fraction(*text, isRed), 0.8 * first.fraction(*text, notBlack));

    // The text names the toolkit's time of the moment, to the second.
    SceneDump now = run.program.dump();
    std::string shown = textOf(now);
    std::time_t when = readDate(shown);
    ASSERT_NE(when, -1) << "not a date and time: \"" << shown << "\"";
    EXPECT_EQ(when, std::time_t(std::floor(now.realTime()))) << shown;
    EXPECT_GE(when, std::time_t(run.startedAt) - 1) << shown;

    // Without any input, the text changes, in the scene and on the screen,
    // to the later time.
    SceneDump later = run.program.waitForScene([&](const SceneDump &d) { return textOf(d) != shown; }, Seconds(10));
    EXPECT_EQ(readDate(textOf(later)), std::time_t(std::floor(later.realTime()))) << textOf(later);
    EXPECT_GT(readDate(textOf(later)), when);
    Picture changed = window.waitForPicture([&](const Picture &p) { return p.differences(first) > 20; }, Seconds(10));
    EXPECT_GT(changed.differences(first), 20) << "the picture stays the same";

    window.close();
    EXPECT_EQ(run.program.wait(), 0);
}

// ------------------------------------------- sliding-figure, jumping-figure

namespace {

// The animated translation: the first SoTranslation of the program's scene.
SbVec3f displacement(const SceneDump &dump)
{
    SoTranslation *move = findNode<SoTranslation>(dump.user());
    EXPECT_NE(move, nullptr) << "no translation in the scene";
    return move ? move->translation.getValue() : SbVec3f(NAN, NAN, NAN);
}

} // namespace

TEST(SlidingFigure, SlidesRightAtOneUnitASecondWithoutEnd)
{
    TimedRun run("sliding-figure");
    Window window = run.program.window("Sliding Man");
    double shown = run.now();
    std::vector<SceneDump> samples = run.program.samples(Seconds(6.0), Seconds(0.2));
    ASSERT_GT(samples.size(), 10u);

    // x is the toolkit's time since the engine was made: so the time of a
    // look less its x is the same at every look, the moment the engine was
    // made, between the program's start and its window.
    for (const auto &d : samples) {
        SbVec3f moved = displacement(d);
        double madeAt = run.at(d) - moved[0];
        EXPECT_GE(madeAt, -0.1) << "x runs ahead of the clock at " << run.at(d) << " s: " << moved[0];
        EXPECT_LE(madeAt, shown + 0.1) << "x runs behind the clock at " << run.at(d) << " s: " << moved[0];
        EXPECT_NEAR(madeAt, run.at(samples.front()) - displacement(samples.front())[0], 0.01)
            << "x does not grow at one unit a second";
        EXPECT_EQ(moved[1], 0.0f);
        EXPECT_EQ(moved[2], 0.0f);
    }

    window.close();
    EXPECT_EQ(run.program.wait(), 0);
}

TEST(JumpingFigure, HopsZeroToFourUpWhileSteppingZeroToFortyRightThenStartsAgain)
{
    TimedRun run("jumping-figure");
    Window window = run.program.window("Jumping Man");
    // A little over one sweep to the right (about 6.7 s), looked at often
    // enough to catch each height of the hops.
    std::vector<SceneDump> samples = run.program.samples(Seconds(9.0), Seconds(0.05));
    ASSERT_GT(samples.size(), 40u);

    std::set<int> heights, widths;
    int hops = 0, sweeps = 0;  // each cycle ends with a drop to a lower value
    double longestGap = 0;
    SbVec3f previous = displacement(samples.front());
    for (size_t i = 0; i < samples.size(); ++i) {
        SbVec3f d = displacement(samples[i]);
        EXPECT_EQ(d[0], std::round(d[0])) << "x is not a whole number";
        EXPECT_EQ(d[1], std::round(d[1])) << "y is not a whole number";
        EXPECT_EQ(d[2], 0.0f);
        EXPECT_TRUE(d[0] >= 0 && d[0] <= 40) << "x = " << d[0];
        EXPECT_TRUE(d[1] >= 0 && d[1] <= 4) << "y = " << d[1];
        widths.insert(int(d[0]));
        heights.insert(int(d[1]));
        if (d[0] < previous[0]) ++sweeps;
        if (d[1] < previous[1]) ++hops;
        previous = d;
        if (i > 0) longestGap = std::max(longestGap, run.at(samples[i]) - run.at(samples[i - 1]));
    }
    EXPECT_EQ(heights, (std::set<int>{0, 1, 2, 3, 4})) << "the hops do not pass every height";
    EXPECT_GT(widths.size(), 15u) << "x does not step across the range";
    EXPECT_GE(*widths.rbegin(), 36) << "x does not reach the right end";

    // Between the first and the last look: 1.5 hops and 0.15 sweeps a
    // second. Looks less than 0.6 s apart see every drop of the height.
    double lasted = run.at(samples.back()) - run.at(samples.front());
    if (longestGap < 0.6) {
        EXPECT_GE(hops, std::floor(1.5 * lasted) - 1) << "too few hops";
    }
    EXPECT_LE(hops, std::ceil(1.5 * lasted) + 1) << "too many hops";
    EXPECT_GE(sweeps, 1) << "x does not jump back to the start";
    EXPECT_LE(sweeps, std::ceil(0.15 * lasted) + 1) << "x sweeps too often";

    window.close();
    EXPECT_EQ(run.program.wait(), 0);
}
