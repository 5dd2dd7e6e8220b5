// Nodes that animate themselves: a rotor that turns a windmill's vanes
// (windmill-vanes), and blinkers that flash parts of a neon sign taken out
// of a file by name (neon-sign).

#include "harness.h"

#include <Inventor/SbBox.h>
#include <Inventor/nodes/SoBlinker.h>
#include <Inventor/nodes/SoRotor.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace examples;

namespace {

// The rotor's angle about +z, whichever way its axis points.
double rotorAngle(SoRotor *rotor)
{
    SbVec3f axis;
    float angle;
    rotor->rotation.getValue().getValue(axis, angle);
    return axis[2] < 0 ? -angle : angle;
}

} // namespace

TEST(WindmillVanes, TheVanesTurnOnceEveryFiveSecondsAboutTheirHub_AndTheTowerStandsStill)
{
    VirtualDisplay display;
    Program program(display, "windmill-vanes");
    Window window = program.window("Windmill");

    // The rotor stands between the tower and the vanes, in the root.
    SceneDump first = program.dump();
    SoGroup *root = static_cast<SoGroup *>(first.user());
    ASSERT_TRUE(root);
    ASSERT_EQ(outline(root).rfind("Separator(Separator(", 0), 0u) << outline(root);
    ASSERT_EQ(root->getNumChildren(), 3);
    ASSERT_TRUE(root->getChild(1)->isOfType(SoRotor::getClassTypeId())) << "no rotor between tower and vanes";
    SoRotor *rotor = static_cast<SoRotor *>(root->getChild(1));
    EXPECT_FLOAT_EQ(rotor->speed.getValue(), 0.2f);
    EXPECT_TRUE(rotor->on.getValue());

    // A rotation about z through the root's origin turns the vanes about
    // their hub: they are centred on the z axis, flat, facing +z; the tower
    // stands below and behind them.
    SbBox3f vanes = worldBounds(root, root->getChild(2)), tower = worldBounds(root, root->getChild(0));
    ASSERT_FALSE(vanes.isEmpty() || tower.isEmpty());
    SbVec3f vanesSize = vanes.getMax() - vanes.getMin();
    EXPECT_NEAR(vanes.getCenter()[0], 0.0f, 0.05f * vanesSize[0]) << "the vanes are not centred on their hub";
    EXPECT_NEAR(vanes.getCenter()[1], 0.0f, 0.05f * vanesSize[1]) << "the vanes are not centred on their hub";
    EXPECT_LT(vanesSize[2], 0.1f * vanesSize[0]) << "the vanes do not lie in a plane facing +z";
    EXPECT_LT(tower.getCenter()[1], vanes.getCenter()[1] - 0.2f * vanesSize[1]) << "the tower is not below the vanes";
    EXPECT_LT(tower.getCenter()[2], vanes.getMin()[2]) << "the tower is not behind the vanes";

    // Sampled over two seconds of the toolkit's clock: the angle grows by a
    // fifth of a turn each second, one turn in five.
    std::vector<SceneDump> taken = program.samples(Seconds(2), Seconds(0.1));
    double turned = 0;
    SoRotor *previous = nullptr;
    for (const SceneDump &dump : taken) {
        SoRotor *now = dump.find<SoRotor>();
        ASSERT_TRUE(now);
        SbVec3f axis;
        float angle;
        now->rotation.getValue().getValue(axis, angle);
        if (angle > 1e-3f) {
            EXPECT_GT(std::fabs(axis[2]), 0.999f) << "the rotor turns about another axis";
        }
        if (previous) turned += std::remainder(rotorAngle(now) - rotorAngle(previous), 2 * M_PI);
        previous = now;
    }
    double span = taken.back().realTime() - taken.front().realTime();
    ASSERT_GT(span, 1.0);
    EXPECT_NEAR(std::fabs(turned) / span, 2 * M_PI / 5, 0.05 * 2 * M_PI / 5) << "over " << span << " s";

    // On the screen: a point of the tower below the vanes' reach keeps its
    // colour while a point near a vane's tip does not.
    SceneDump dump = program.dump();
    Rect gl = window.glArea();
    SbVec3f foot((tower.getMin()[0] + tower.getMax()[0]) / 2, tower.getMin()[1] + 0.1f * (tower.getMax()[1] - tower.getMin()[1]),
                 tower.getMax()[2]);
    std::optional<std::pair<int, int>> footPixel = screenPoint(dump.whole(), foot, {0, 0, gl.width, gl.height});
    ASSERT_TRUE(footPixel);
    Picture before = window.glShot();
    Picture changed = window.waitForPicture([&](const Picture &p) { return p.differences(before) > 500; }, Seconds(10));
    EXPECT_GT(changed.differences(before), 500) << "the vanes do not turn on the screen";
    Rect patch{footPixel->first - 3, footPixel->second - 3, 7, 7};
    EXPECT_EQ(before.crop(patch).differences(changed.crop(patch), 8), 0) << "the tower's foot changed";
    EXPECT_FALSE(isBlack(before.at(footPixel->first, footPixel->second))) << "no tower where its foot should be";
}

namespace {

class WindmillBadData : public DataFaultTest {};

} // namespace

TEST_P(WindmillBadData, SaysWhyAndEndsWithStatusOneWithoutAWindow)
{
    // Each file let down in turn, the other one in its place.
    for (const char *bad : {"windmillTower.iv", "windmillVanes.iv"}) {
        const char *good = std::string(bad) == "windmillTower.iv" ? "windmillVanes.iv" : "windmillTower.iv";
        SCOPED_TRACE(bad);
        DataFault fault = makeDataFault(GetParam(), "windmill-vanes", bad);
        bool goodInPlace = fault.putInPlace(good);
        VirtualDisplay display;
        Program program(display, "windmill-vanes", {.directory = fault.directory});
        expectEndsWithoutWindow(program, "Windmill");

        if (!fault.refusal.empty()) {
            EXPECT_EQ(program.err(), fault.refusal);
            continue;
        }
        // readFile's message, for the first file that lets it down: outside
        // its folder, that is always the tower.
        std::string first = goodInPlace ? bad : "windmillTower.iv";
        std::string expected = fault.fileOpens ? "Problem reading file" : "Cannot open file ../../Data/models/" + first;
        std::vector<std::string> err = lines(program.err());
        EXPECT_TRUE(std::find(err.begin(), err.end(), expected) != err.end())
            << "no line \"" << expected << "\" in:\n" << program.err();
    }
}

INSTANTIATE_TEST_SUITE_P(DataFaults, WindmillBadData, dataFaults, dataFaultName);

namespace {

// The parts of the sign where neon-sign puts them: "EatAt" in the root,
// "Zorvas" and "Frame" each the one child of a blinker.
struct Sign {
    SoSeparator *eatAt = nullptr;
    SoBlinker *fast = nullptr, *slow = nullptr;
};

Sign signIn(const SceneDump &dump)
{
    Sign sign;
    SoGroup *root = static_cast<SoGroup *>(dump.user());
    if (!root) return sign;
    for (int i = 0; i < root->getNumChildren(); ++i) {
        SoNode *child = root->getChild(i);
        if (child->getName() == "EatAt" && child->isOfType(SoSeparator::getClassTypeId()))
            sign.eatAt = static_cast<SoSeparator *>(child);
        if (child->isOfType(SoBlinker::getClassTypeId())) {
            SoBlinker *blinker = static_cast<SoBlinker *>(child);
            if (blinker->getNumChildren() != 1) continue;
            std::string part = blinker->getChild(0)->getName().getString();
            if (part == "Zorvas") sign.fast = blinker;
            if (part == "Frame") sign.slow = blinker;
        }
    }
    return sign;
}

// How well a blinker's samples fit blinking at `speed` cycles a second: the
// share of samples that disagree with the best phase, where "shown" is the
// first half of each cycle. A blinker at another speed fits no phase.
double misfit(const std::vector<std::pair<double, bool>> &shown, double speed)
{
    double best = 1;
    for (int k = 0; k < 200; ++k) {
        double phase = k / 200.0;
        int wrong = 0;
        for (const auto &[t, on] : shown) {
            double cycle = t * speed - phase;
            bool firstHalf = cycle - std::floor(cycle) < 0.5;
            if (firstHalf != on) ++wrong;
        }
        best = std::min(best, double(wrong) / shown.size());
    }
    return best;
}

} // namespace

TEST(NeonSign, EatAtStandsInTheRoot_AndZorvasAndTheFrameEachUnderABlinkerOfItsOwn)
{
    VirtualDisplay display;
    Program program(display, "neon-sign");
    program.window("Neon");
    SceneDump dump = program.dump();
    Sign sign = signIn(dump);
    ASSERT_TRUE(sign.eatAt) << "no EatAt part, unswitched, in the root: " << outline(dump.user());
    ASSERT_TRUE(sign.fast && sign.slow) << "the Zorvas and Frame parts are not each alone under a blinker: "
                                        << outline(dump.user());
    EXPECT_FLOAT_EQ(sign.fast->speed.getValue(), 2.0f);
    EXPECT_FLOAT_EQ(sign.slow->speed.getValue(), 0.5f);
    EXPECT_TRUE(sign.fast->on.getValue() && sign.slow->on.getValue());
    // The parts are the file's own separators, none inside another.
    EXPECT_TRUE(findNodes(sign.eatAt, SoBlinker::getClassTypeId()).empty());
    EXPECT_TRUE(findNodes(sign.fast->getChild(0), SoSeparator::getClassTypeId(), "Frame").empty());
    EXPECT_TRUE(findNodes(sign.slow->getChild(0), SoSeparator::getClassTypeId(), "Zorvas").empty());
}

TEST(NeonSign, EatAtIsAlwaysLit_ZorvasBlinksTwiceASecond_AndTheFrameOnceInTwo)
{
    // A copy of a blinker, as a scene dump holds it, restarts its own
    // counter when it is read: whether a part is lit is told by the
    // pictures, each drawn at its moment of the held clock.
    VirtualDisplay display;
    Program program(display, "neon-sign", {.holdClock = true});
    Window window = program.window("Neon");

    // The colours of the three parts: pink, blue and yellow tubes.
    ColourTest pink = [](Rgb c) { return c.r > 150 && c.g < 0.8 * c.r && c.b > 0.3 * c.r && c.b < 0.95 * c.r; };
    ColourTest blue = [](Rgb c) { return c.b > 150 && c.r < 0.7 * c.b && c.g > 0.5 * c.b; };
    ColourTest yellow = [](Rgb c) { return c.r > 150 && c.g > 0.55 * c.r && c.b < 0.7 * c.g; };

    // Five seconds in steps of a twentieth, each halfway between two flips
    // of the fast blinker's: ten cycles of it, two and a half of the slow
    // one.
    Rect gl = window.glArea();
    window.waitForPicture([&](const Picture &p) { return p.fraction(pink) > 0.002; });
    std::vector<std::pair<double, bool>> zorvas, frame;
    std::optional<Rect> frameBounds;
    for (int step = 0; step < 100; ++step) {
        double at = 0.025 + step * 0.05;
        program.drawAt(Seconds(at));
        Picture p = window.glShot();
        EXPECT_GT(p.fraction(pink), 0.002) << "EAT AT is not lit at " << at << " s";
        zorvas.push_back({at, p.fraction(blue) > 0.002});
        bool framed = p.fraction(yellow) > 0.002;
        frame.push_back({at, framed});
        if (framed && !frameBounds) {
            frameBounds = p.bounds(yellow);
            p.save(testOutputDir() + "/with-frame.png");
        }
    }

    // Every picture fits the right speed; a wrong one misfits about half.
    EXPECT_EQ(misfit(zorvas, 2.0), 0) << "Zorvas does not blink at 2 cycles a second";
    EXPECT_EQ(misfit(frame, 0.5), 0) << "the frame does not blink at 0.5 cycles a second";
    EXPECT_GT(misfit(zorvas, 1.0), 0.35) << "the pictures cannot tell 2 cycles a second from 1";
    EXPECT_GT(misfit(frame, 1.0), 0.35) << "the pictures cannot tell 0.5 cycles a second from 1";

    // The camera was fitted to the whole sign, frame included, though the
    // blinkers showed neither blinking part then.
    ASSERT_TRUE(frameBounds) << "the frame was never lit";
    EXPECT_GT(frameBounds->x, 2);
    EXPECT_GT(frameBounds->y, 2);
    EXPECT_LT(frameBounds->right(), gl.width - 2);
    EXPECT_LT(frameBounds->bottom(), gl.height - 2);
    EXPECT_GT(frameBounds->width, gl.width / 2) << "the sign is small in its window";
}

TEST(NeonSign, EndsWithStatusOne_NamingAPartTheSignLacks)
{
    // The suite's sign with one part renamed, or made a group of another
    // kind: the program names what it could not find and shows nothing.
    std::string sign = readText(sourceDir() + "/Data/models/eatAtZorvas.iv");
    struct Case {
        const char *what, *from, *to, *named;
    } cases[] = {
        {"no EatAt", "DEF EatAt Separator", "DEF EatAtJoes Separator", "EatAt"},
        {"no Zorvas", "DEF Zorvas Separator", "DEF Zorva Separator", "Zorvas"},
        {"no Frame", "DEF Frame Separator", "Separator", "Frame"},
        {"a Frame that is no separator", "DEF Frame Separator", "DEF Frame Group", "Frame"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        size_t at = sign.find(c.from);
        ASSERT_NE(at, std::string::npos);
        std::string text = sign;
        text.replace(at, std::string(c.from).size(), c.to);
        DataTree tree("sign");
        tree.write("eatAtZorvas.iv", text);
        VirtualDisplay display;
        Program program(display, "neon-sign", {.directory = tree.programDir("neon-sign")});
        expectEndsWithoutWindow(program, "Neon");
        EXPECT_NE(program.err().find(c.named), std::string::npos) << "the message does not name the part:\n"
                                                                  << program.err();
        // The header quotes the message for a sign without Zorvas, as it is printed.
        if (std::string(c.named) == "Zorvas") expectHeaderSays("neon-sign", "\"" + lines(program.err()).front() + "\"");
    }
}
