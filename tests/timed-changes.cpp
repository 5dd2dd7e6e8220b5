// Scenes that change by the clock: an alarm sensor that turns a cone once,
// two timer sensors that turn a scene at alternating rates, a text
// connected to the global real-time field, and time engines composed into
// a translation. Each test samples the scene the program shows while its
// clock runs and checks the values against the time that has passed, with
// margins wide enough for a loaded machine.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <regex>
#include <set>

using namespace examples;

namespace {

const double pi = 3.14159265358979;

// Seconds since the program was started, by the test's clock.
double since(const Program &program)
{
    return Seconds(std::chrono::steady_clock::now() - program.started()).count();
}

// One look at the scene: when the request went out and when the answer
// came, in seconds since the program was started, and the scene itself.
struct Sample {
    double asked, answered;
    SoNode *scene;
};

// Samples the scene again and again until `until` seconds have passed
// since the start. The scenes are the caller's to unref.
std::vector<Sample> sampleUntil(Program &program, double until)
{
    std::vector<Sample> samples;
    while (since(program) < until) {
        double asked = since(program);
        SoNode *scene = program.scene();
        samples.push_back({asked, since(program), scene});
    }
    return samples;
}

void release(std::vector<Sample> &samples)
{
    for (auto &s : samples) s.scene->unref();
    samples.clear();
}

// The angle of a rotation about +z, in (-pi, pi]; NaN if it turns about
// another axis.
double angleAboutZ(const SbRotation &rotation)
{
    SbVec3f axis;
    float angle;
    rotation.getValue(axis, angle);
    if (std::fabs(angle) < 1e-6) return 0;
    if (std::fabs(axis[0]) > 1e-4 || std::fabs(axis[1]) > 1e-4) return NAN;
    double a = axis[2] > 0 ? angle : -angle;
    return std::remainder(a, 2 * pi);
}

} // namespace

// ------------------------------------------------------------ delayed-raise

TEST(DelayedRaise, TheConePointsUpUntilTwelveSecondsAndIsTurnedAQuarterAboutZAfter)
{
    VirtualDisplay display;
    Program program(display, "delayed-raise");
    Window window = program.window("Raise The Cone");
    double shown = since(program);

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

    // Before the alarm: every look until 11 s finds the transform untouched.
    // The alarm is set after the program started, so it cannot fire before
    // 12 s by the test's clock.
    ASSERT_LT(since(program), 9.0) << "the window came too late to see the cone before the alarm";
    EXPECT_TRUE(upright(window.glShot())) << "the cone does not point up at start";
    std::vector<Sample> before = sampleUntil(program, 11.0);
    ASSERT_FALSE(before.empty());
    for (const auto &s : before) {
        if (s.answered >= 11.5) continue;  // a slow answer may come after the alarm
        SoTransform *flag = findNode<SoTransform>(s.scene);
        ASSERT_NE(flag, nullptr);
        EXPECT_TRUE(flag->rotation.getValue().equals(SbRotation::identity(), 1e-6f))
            << "turned already at " << s.asked << " s";
    }
    release(before);

    // After it: the cone lies along x, turned by pi/2 about +z.
    Picture turned = window.waitForPicture(lying, Seconds(30));
    EXPECT_TRUE(lying(turned)) << "the cone was not turned after the alarm";
    double turnedAt = since(program);
    EXPECT_GE(turnedAt, 12.0);
    // The alarm was set before the window showed: 12 s later, give or take
    // a loaded machine's delay, the cone has turned.
    EXPECT_LT(turnedAt, shown + 12.0 + 5.0) << "the alarm came late";
    SoNode *scene = program.scene();
    SoTransform *flag = findNode<SoTransform>(scene);
    ASSERT_NE(flag, nullptr);
    SbRotation quarter(SbVec3f(0, 0, 1), float(pi / 2));
    EXPECT_TRUE(flag->rotation.getValue().equals(quarter, 1e-5f));
    EXPECT_EQ(flag->translation.getValue(), SbVec3f(0, 0, 0));
    EXPECT_EQ(flag->scaleFactor.getValue(), SbVec3f(1, 1, 1));
    scene->unref();

    // Turning the view with the mouse afterwards does not fire it again.
    Rect gl = window.glArea();
    window.drag(gl.width / 2, gl.height / 2, gl.width / 2 + 60, gl.height / 2 + 20);
    scene = program.scene();
    flag = findNode<SoTransform>(scene);
    EXPECT_TRUE(flag->rotation.getValue().equals(quarter, 1e-5f));
    scene->unref();

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

// -------------------------------------------------------------- twin-clocks

TEST(TwinClocks, RefusesWrongArgumentsAndFilesWithoutAScene)
{
    const std::string usage = "Usage: ./twin-clocks filename.iv\n";
    const std::string bird = "../../Data/models/bird.iv";
    struct Case {
        std::string what, directory;
        std::vector<std::string> arguments;
        std::string message;
    };
    std::vector<Case> cases = {
        {"no argument", "", {}, usage},
        {"two arguments", "", {bird, bird}, usage},
        {"a missing file", "", {"nowhere.iv"}, "Could not open file nowhere.iv\n"},
    };
    for (const auto &fault : dataFaults("twin-clocks", "bird.iv"))
        if (fault.fileOpens)
            cases.push_back({fault.what, fault.directory, {bird}, "Could not read a scene from file " + bird + "\n"});
    DataTree empty("empty-file");
    empty.write("bird.iv", "");
    cases.push_back({"an empty file", empty.programDir("twin-clocks"), {bird},
                     "Could not read a scene from file " + bird + "\n"});

    VirtualDisplay display;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Program program(display, "twin-clocks", {.arguments = c.arguments, .directory = c.directory});
        expectEndsWithoutWindow(program, "Two Timers");
        EXPECT_NE(program.err().find(c.message), std::string::npos) << program.err();
        if (c.message == usage) EXPECT_EQ(program.err(), usage);
    }
}

TEST(TwinClocks, TurnsTwoDegreesAStepOnceASecondForFiveSecondsThenTenTimesASecond)
{
    VirtualDisplay display;
    Program program(display, "twin-clocks", {.arguments = {"../../Data/models/bird.iv"}});
    Window window = program.window("Two Timers");
    double shown = since(program);
    ASSERT_LT(shown, 3.5) << "the window came too late to see the slow turning";

    std::vector<Sample> samples = sampleUntil(program, 16.0);
    ASSERT_GT(samples.size(), 20u);

    // Every look: the file's scene below a rotation about +z by a whole
    // number of 2-degree steps.
    struct Step {
        double asked, answered;
        long steps;
    };
    std::vector<Step> steps;
    for (const auto &s : samples) {
        SoRotation *rotation = findNode<SoRotation>(s.scene);
        ASSERT_NE(rotation, nullptr);
        double angle = angleAboutZ(rotation->rotation.getValue());
        ASSERT_FALSE(std::isnan(angle)) << "the scene turns about another axis than z";
        double n = angle / (pi / 90);
        EXPECT_NEAR(n, std::round(n), 0.01) << "not a whole number of 2-degree steps at " << s.asked << " s";
        steps.push_back({s.asked, s.answered, std::lround(n)});
    }
    release(samples);

    // The angle wraps at 180 degrees (90 steps): unwrap it into a count.
    for (size_t i = 1; i < steps.size(); ++i)
        while (steps[i].steps < steps[i - 1].steps) steps[i].steps += 180;

    // Steps counted between two moments, by the samples on either side.
    auto stepsBetween = [&](double from, double to) {
        long first = -1, last = -1;
        for (const auto &s : steps) {
            if (s.answered <= from) first = s.steps;
            if (s.asked <= to) last = s.steps;
        }
        return last - first;
    };
    // The timers start between the program's start and its window; so 0 to
    // 5 s after the window is slow by any reckoning, as are 10.5 to 15 s,
    // and 5.5 to 10 s after the start is fast.
    double slowFrom = shown, slowTo = 4.8;
    long slow = stepsBetween(slowFrom, slowTo);
    EXPECT_GE(slow, std::floor(slowTo - slowFrom) - 1) << "too few steps in the slow phase";
    EXPECT_LE(slow, std::ceil(slowTo - slowFrom) + 1) << "too many steps in the slow phase";

    double fastFrom = shown + 5.5, fastTo = 9.8;
    long fast = stepsBetween(fastFrom, fastTo);
    EXPECT_GE(fast, 5 * (fastTo - fastFrom)) << "too few steps in the fast phase";
    EXPECT_LE(fast, 10 * (fastTo - fastFrom) + 3) << "too many steps in the fast phase";

    double againFrom = shown + 10.5, againTo = 14.8;
    long again = stepsBetween(againFrom, againTo);
    EXPECT_LE(again, std::ceil(againTo - againFrom) + 1) << "not slow again after ten seconds";
    EXPECT_GE(again, 1) << "stopped after ten seconds";

    window.close();
    EXPECT_EQ(program.wait(), 0);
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

std::string textOf(SoNode *scene)
{
    SoText3 *text = findNode<SoText3>(scene);
    if (!text || text->string.getNum() != 1) return "";
    return text->string[0].getString();
}

} // namespace

TEST(ClockText, ShowsTheDateAndTimeAndKeepsUpByItself)
{
    std::time_t before = std::time(nullptr);
    VirtualDisplay display;
    Program program(display, "clock-text");
    Window window = program.window("Date & Time");
    Picture first = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.005; });

    // Red text across the window, and nothing else.
    std::optional<Rect> text = first.bounds(notBlack);
    ASSERT_TRUE(text.has_value());
    EXPECT_GT(text->width, first.width() * 0.8) << "the camera does not frame the text";
    EXPECT_GT(first.fraction(*text, isRed), 0.8 * first.fraction(*text, notBlack));

    // The text names the time it is now, to the second.
    SoNode *scene = program.scene();
    std::string shown = textOf(scene);
    scene->unref();
    std::time_t when = readDate(shown);
    ASSERT_NE(when, -1) << "not a date and time: \"" << shown << "\"";
    EXPECT_GE(when, before - 2) << shown;
    EXPECT_LE(when, std::time(nullptr) + 2) << shown;

    // Without any input, the text changes, on the screen and in the scene,
    // to a later time.
    Picture later = window.waitForPicture([&](const Picture &p) { return p.differences(first) > 20; }, Seconds(10));
    EXPECT_GT(later.differences(first), 20) << "the picture stays the same";
    std::string next;
    EXPECT_TRUE(waitUntil([&] {
        SoNode *now = program.scene();
        next = textOf(now);
        now->unref();
        return next != shown;
    }, Seconds(10))) << "the text stays \"" << shown << "\"";
    EXPECT_GT(readDate(next), when) << next;
    EXPECT_LE(readDate(next), std::time(nullptr) + 2) << next;

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

// ------------------------------------------- sliding-figure, jumping-figure

namespace {

// The animated translation: the first SoTranslation of the program's scene.
SbVec3f displacement(SoNode *scene)
{
    SoTranslation *move = findNode<SoTranslation>(scene);
    EXPECT_NE(move, nullptr) << "no translation in the scene";
    return move ? move->translation.getValue() : SbVec3f(NAN, NAN, NAN);
}

} // namespace

TEST(SlidingFigure, SlidesRightAtOneUnitASecondWithoutEnd)
{
    VirtualDisplay display;
    Program program(display, "sliding-figure");
    Window window = program.window("Sliding Man");
    std::vector<Sample> samples = sampleUntil(program, since(program) + 6.0);
    ASSERT_GT(samples.size(), 10u);

    // The engine started between the program's start and the first look,
    // so x at each look lies between (time since the first look's answer)
    // and (time since the start), give or take the clock's tick.
    double x0 = displacement(samples.front().scene)[0];
    EXPECT_GE(x0, 0.0);
    EXPECT_LE(x0, samples.front().answered + 0.2);
    double last = x0;
    for (const auto &s : samples) {
        SbVec3f d = displacement(s.scene);
        EXPECT_EQ(d[1], 0.0f);
        EXPECT_EQ(d[2], 0.0f);
        EXPECT_GE(d[0], last) << "x went back at " << s.asked << " s";
        last = d[0];
    }
    // Over the six seconds the growth matches the time that passed, at one
    // unit a second: the looks' own timings bound it.
    const Sample &a = samples.front(), &b = samples.back();
    double grown = displacement(b.scene)[0] - x0;
    EXPECT_GE(grown, b.asked - a.answered - 0.3);
    EXPECT_LE(grown, b.answered - a.asked + 0.3);
    release(samples);

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

TEST(JumpingFigure, HopsZeroToFourUpWhileSteppingZeroToFortyRightThenStartsAgain)
{
    VirtualDisplay display;
    Program program(display, "jumping-figure");
    Window window = program.window("Jumping Man");
    // A little over one sweep to the right (about 6.7 s), sampled often
    // enough to catch each height of the hops.
    std::vector<Sample> samples = sampleUntil(program, since(program) + 9.0);
    ASSERT_GT(samples.size(), 40u);

    std::set<int> heights, widths;
    int hops = 0, sweeps = 0;  // each cycle ends with a drop to a lower value
    SbVec3f previous = displacement(samples.front().scene);
    for (const auto &s : samples) {
        SbVec3f d = displacement(s.scene);
        EXPECT_EQ(d[0], std::round(d[0])) << "x is not a whole number";
        EXPECT_EQ(d[1], std::round(d[1])) << "y is not a whole number";
        EXPECT_EQ(d[2], 0.0f);
        EXPECT_GE(d[0], 0);
        EXPECT_LE(d[0], 40);
        EXPECT_GE(d[1], 0);
        EXPECT_LE(d[1], 4);
        widths.insert(int(d[0]));
        heights.insert(int(d[1]));
        if (d[0] < previous[0]) ++sweeps;
        if (d[1] < previous[1]) ++hops;
        previous = d;
    }
    // Between the first and the last look: 1.5 hops and 0.15 sweeps a
    // second. A look at least every 0.6 s sees every drop of the height.
    double lasted = samples.back().answered - samples.front().asked;
    double longestGap = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        longestGap = std::max(longestGap, samples[i].answered - samples[i - 1].asked);
    release(samples);
    if (longestGap < 0.6) EXPECT_GE(hops, std::floor(1.5 * lasted) - 1) << "too few hops";
    EXPECT_LE(hops, std::ceil(1.5 * lasted) + 1) << "too many hops";
    EXPECT_GE(sweeps, 1) << "x does not jump back to the start";
    EXPECT_LE(sweeps, std::ceil(0.15 * lasted) + 1) << "x sweeps too often";
    EXPECT_EQ(heights, (std::set<int>{0, 1, 2, 3, 4})) << "the hops do not pass every height";
    EXPECT_GT(widths.size(), 15u) << "x does not step across the range";
    EXPECT_GE(*widths.rbegin(), 36) << "x does not reach the right end";

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

TEST(FigurePrograms, AMissingOrUnreadableFigureEndsWithStatusOne)
{
    for (const std::string program : {"sliding-figure", "jumping-figure"}) {
        std::vector<DataFault> cases = dataFaults(program, "jumpyMan.iv");
        DataTree empty("empty-" + program);
        empty.write("jumpyMan.iv", "");
        cases.push_back({"an empty jumpyMan.iv", empty.programDir(program), true});
        for (const auto &c : cases) {
            SCOPED_TRACE(program + ": " + c.what);
            VirtualDisplay display;
            Program run(display, program, {.directory = c.directory});
            expectEndsWithoutWindow(run, manifestEntry(program).title);
        }
    }
}
