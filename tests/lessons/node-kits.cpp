// Node kits: two words in shape kits that calculator engines move, stretch
// and colour (dancing-letters), and a balance scale built of shape kits that
// the arrow keys tip (scale-beam).

#include "harness.h"

#include <Inventor/nodekits/SoBaseKit.h>
#include <Inventor/nodekits/SoSceneKit.h>
#include <Inventor/nodekits/SoShapeKit.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace examples;

namespace {

// A word's kit as dumped: where the calculator put it, how it stretched
// it and what colour it gave it.
struct Word {
    SbVec3f translation, scale;
    SbColor colour;
};

std::optional<Word> word(const SceneDump &dump, const std::string &text)
{
    for (SoNode *node : findNodes(dump.whole(), SoShapeKit::getClassTypeId())) {
        SoShapeKit *kit = static_cast<SoShapeKit *>(node);
        SoText3 *shape = static_cast<SoText3 *>(kit->getPart("shape", FALSE));
        if (!shape || !shape->isOfType(SoText3::getClassTypeId()) || shape->string.getNum() != 1 ||
            shape->string[0] != text.c_str())
            continue;
        SoTransform *xf = static_cast<SoTransform *>(kit->getPart("transform", FALSE));
        SoMaterial *material = static_cast<SoMaterial *>(kit->getPart("material", FALSE));
        if (!xf || !material || material->diffuseColor.getNum() != 1) return std::nullopt;
        return Word{xf->translation.getValue(), xf->scaleFactor.getValue(), material->diffuseColor[0]};
    }
    return std::nullopt;
}

// What the word's calculator gives at angle theta.
Word expectedAt(double theta)
{
    double ta = std::cos(theta), tb = std::sin(theta);
    return {SbVec3f(3 * std::pow(ta, 3), 3 * std::pow(tb, 3), 1),
            SbVec3f(std::fabs(ta) + .1, std::fabs(.5 * std::fabs(tb)) + .1, 1),
            SbColor(std::fabs(ta), std::fabs(tb), .5)};
}

// The angle on the four-cusped star that a translation stands at.
double angleOf(const SbVec3f &t) { return std::atan2(std::cbrt(t[1] / 3.0), std::cbrt(t[0] / 3.0)); }

// The difference of two angles, brought into -pi to pi.
double turn(double a, double b) { return std::remainder(a - b, 2 * M_PI); }

void expectWord(const Word &actual, const Word &expected, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_TRUE(near(actual.translation, expected.translation, 2e-3f)) << "translation";
    EXPECT_TRUE(near(actual.scale, expected.scale, 2e-3f)) << "scale";
    EXPECT_TRUE(near(SbVec3f(actual.colour.getValue()), SbVec3f(expected.colour.getValue()), 2e-3f)) << "colour";
}

} // namespace

// Every moment, both words stand where their calculators put them for the
// timer's time: on the star, stretched and coloured by the same angle, NICE
// two radians ahead of HAPPY; the angle grows at two radians a second of
// the toolkit's clock.
TEST(DancingLetters, BothWordsFollowTheirCalculatorsTwoRadiansApart)
{
    VirtualDisplay display;
    Program program(display, "dancing-letters");
    Window window = program.window("Frolicking Words");
    window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.005; });

    std::vector<SceneDump> samples = program.samples(Seconds(1.6), Seconds(0.1));
    ASSERT_GE(samples.size(), 5u);
    double firstTheta = 0, firstTime = 0;
    float smallest = 10;
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        std::optional<Word> happy = word(samples[i], "HAPPY"), nice = word(samples[i], "NICE");
        ASSERT_TRUE(happy && nice) << "the two words' kits are not in the scene";
        double theta = angleOf(happy->translation);
        expectWord(*happy, expectedAt(theta), "HAPPY");
        expectWord(*nice, expectedAt(theta + 2), "NICE");
        if (i == 0) {
            firstTheta = theta;
            firstTime = samples[i].realTime();
        } else {
            EXPECT_NEAR(turn(theta, firstTheta), turn(2 * (samples[i].realTime() - firstTime), 0), 5e-3)
                << "the angle does not grow at 2 radians a second";
        }
        smallest = std::min({smallest, happy->scale[0], happy->scale[1], nice->scale[0], nice->scale[1]});
    }
    EXPECT_GE(smallest, 0.0999f) << "a word shrank to nothing";
    // Both words move and change colour: over the samples, more than half
    // a lap, each strays far from where it was first and from its first
    // colour.
    for (const char *text : {"HAPPY", "NICE"}) {
        SCOPED_TRACE(text);
        Word start = *word(samples.front(), text);
        float moved = 0, recoloured = 0;
        for (const SceneDump &s : samples) {
            Word w = *word(s, text);
            moved = std::max(moved, (w.translation - start.translation).length());
            recoloured = std::max(recoloured, (SbVec3f(w.colour.getValue()) - SbVec3f(start.colour.getValue())).length());
        }
        EXPECT_GT(moved, 1.0f);
        EXPECT_GT(recoloured, 0.3f);
    }

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

// ---------------------------------------------------------------- scale-beam

namespace {

// The balance as dumped, its kits found through their parts as the
// program's callback finds them; the dump must outlive it.
struct Balance {
    SoShapeKit *support = nullptr, *beam = nullptr, *strings[2] = {}, *trays[2] = {}, *label = nullptr;
    explicit Balance(const SceneDump &dump)
    {
        SoBaseKit::setSearchingChildren(TRUE);  // so that paths reach into the kits
        SoSceneKit *scene = dump.find<SoSceneKit>();
        if (!scene) return;
        support = static_cast<SoShapeKit *>(scene->getPart("childList[0]", FALSE));
        label = static_cast<SoShapeKit *>(scene->getPart("childList[1]", FALSE));
        if (!support) return;
        beam = static_cast<SoShapeKit *>(support->getPart("childList[0]", FALSE));
        if (!beam) return;
        for (int i = 0; i < 2; ++i) {
            strings[i] = static_cast<SoShapeKit *>(beam->getPart(SbName(("childList[" + std::to_string(i) + "]").c_str()), FALSE));
            if (strings[i]) trays[i] = static_cast<SoShapeKit *>(strings[i]->getPart("childList[0]", FALSE));
        }
    }
    bool whole() const { return support && beam && strings[0] && strings[1] && trays[0] && trays[1] && label; }
};

// The signed angle about +z of a kit's transform part.
double angleAboutZ(SoShapeKit *kit)
{
    SoTransform *xf = static_cast<SoTransform *>(kit->getPart("transform", FALSE));
    if (!xf) return 0;
    SbVec3f axis;
    float angle;
    xf->rotation.getValue().getValue(axis, angle);
    return angle * axis[2];
}

double beamAngle(Program &program)
{
    SceneDump dump = program.dump();
    Balance b(dump);
    return b.beam ? angleAboutZ(b.beam) : NAN;
}

// Where a point of a kit's shape lies in the world, and which way its y
// axis points there.
SbVec3f worldPoint(const SceneDump &dump, SoShapeKit *kit, const SbVec3f &local)
{
    SbVec3f world;
    localToWorld(dump.whole(), kit->getPart("shape", FALSE)).multVecMatrix(local, world);
    return world;
}
SbVec3f worldUp(const SceneDump &dump, SoShapeKit *kit)
{
    SbVec3f up;
    localToWorld(dump.whole(), kit->getPart("shape", FALSE)).multDirMatrix(SbVec3f(0, 1, 0), up);
    up.normalize();
    return up;
}

// What must hold however far the beam is tipped: the beam turned by the
// angle about its centre on the stand's apex, the strings hanging straight
// down from its ends, the trays level below them, the label where it was.
void expectBalanced(const SceneDump &dump, double angle)
{
    Balance b(dump);
    ASSERT_TRUE(b.whole()) << "the balance's kits are not all there";
    EXPECT_NEAR(angleAboutZ(b.beam), angle, 1e-4) << "the beam";
    SbVec3f centre = worldPoint(dump, b.beam, SbVec3f(0, 0, 0));
    EXPECT_TRUE(near(centre, SbVec3f(0, 1.5f, 0), 1e-4f)) << "the beam left the stand's apex";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "left" : "right");
        float side = i == 0 ? -1.5f : 1.5f;
        SbVec3f end(1.5f + side * std::cos(angle) - 1.5f, 1.5f + side * std::sin(angle), 0);
        EXPECT_TRUE(near(worldPoint(dump, b.strings[i], SbVec3f(0, 1, 0)), end, 1e-3f)) << "the string's top is off the beam's end";
        EXPECT_TRUE(near(worldUp(dump, b.strings[i]), SbVec3f(0, 1, 0), 1e-3f)) << "the string is not vertical";
        EXPECT_TRUE(near(worldUp(dump, b.trays[i]), SbVec3f(0, 1, 0), 1e-3f)) << "the tray is not level";
        EXPECT_TRUE(near(worldPoint(dump, b.trays[i], SbVec3f(0, 0, 0)), end - SbVec3f(0, 2, 0), 1e-3f))
            << "the tray is not at the string's bottom";
    }
    EXPECT_TRUE(near(worldPoint(dump, b.label, SbVec3f(0, 0, 0)), SbVec3f(0, -2, 0), 1e-4f)) << "the label moved";
}

struct ScaleBeam {
    VirtualDisplay display;
    Program program;
    Window window;
    ScaleBeam() : program(display, "scale-beam"), window(program.window("Balance Scale Made of Nodekits"))
    {
        window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
        window.focus();
    }
    // Presses the key and waits for the beam to reach the angle.
    bool pressAndWaitFor(const std::string &key, double angle)
    {
        window.key(key);
        return waitUntil([&] { return std::fabs(beamAngle(program) - angle) < 1e-4; }, Seconds(10));
    }
};

} // namespace

TEST(ScaleBeam, EachArrowPressTipsTheBeamWhileTheStringsHangStraight)
{
    ScaleBeam s;
    expectBalanced(s.program.dump(), 0);
    Picture level = s.window.glShot();

    // Right lowers the right end, Left the left end, 0.1 rad a press. Some
    // steps end in a reference picture of the window.
    struct Step {
        const char *key;
        double angle;
        const char *reference;
    } steps[] = {{"Right", -0.1, "tipped-right-once"}, {"Right", -0.2, "tipped-right-twice"}, {"Left", -0.1, nullptr},
                 {"Left", 0, nullptr},  {"Left", 0.1, "tipped-left-once"}, {"Right", 0, "start"}};
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + std::to_string(step.angle));
        ASSERT_TRUE(s.pressAndWaitFor(step.key, step.angle)) << "the beam did not turn";
        SceneDump dump = s.program.dump();
        expectBalanced(dump, step.angle);
        if (step.reference) expectReference(s.window, step.reference);
        if (step.angle != 0) {
            Balance b(dump);
            float left = worldPoint(dump, b.beam, SbVec3f(-1.5, 0, 0))[1], right = worldPoint(dump, b.beam, SbVec3f(1.5, 0, 0))[1];
            EXPECT_EQ(right < left, step.angle < 0) << "the wrong end went down";
        }
    }
    // Back where it started, the picture is the first one again.
    Picture back = s.window.waitForPicture([&](const Picture &p) { return p.differences(level) < 20; });
    EXPECT_LT(back.differences(level), 20) << "the scale does not look as it did";

    s.window.close();
    EXPECT_EQ(s.program.wait(), 0);
}

// The label's font part names "Helvetica-Bold": its letters must be drawn
// with the bold face's strokes. What those measure is taken from the same
// words at the same size in a scene of fonts named the way fontconfig
// reads them, the regular face above the bold one, shown by a program that
// shows any scene file.
TEST(ScaleBeam, TheLabelIsDrawnInTheBoldFaceItsFontNames)
{
    Picture label;
    {
        ScaleBeam s;
        Picture shot = s.window.glShot();
        label = shot.crop({0, shot.height() * 4 / 5, shot.width(), shot.height() / 5});  // below the trays and stand
    }

    DataTree data("faces");
    data.write("faces.iv", "#Inventor V2.1 ascii\n"
                           "Separator {\n"
                           "  OrthographicCamera { position 0 0 5 height 10 }\n"
                           "  Font { name \"Helvetica\" size 16 }\n"
                           "  Translation { translation 0 2 0 }\n"
                           "  Text2 { string \"Press Left or Right Arrow Key\" justification CENTER }\n"
                           "  Font { name \"Helvetica:bold\" size 16 }\n"
                           "  Translation { translation 0 -4 0 }\n"
                           "  Text2 { string \"Press Left or Right Arrow Key\" justification CENTER }\n"
                           "}\n");
    VirtualDisplay display;
    Program viewer(display, "camera-watch", {.arguments = {data.modelPath("faces.iv")}, .directory = data.programDir("camera-watch")});
    Picture faces = viewer.window("Camera Sensor").waitForPicture([](const Picture &p) { return p.fraction(isWhitish) > 0.005; });
    Picture regular = faces.crop({0, 0, faces.width(), faces.height() / 2});
    Picture bold = faces.crop({0, faces.height() / 2, faces.width(), faces.height() - faces.height() / 2});
    label.save(testOutputDir() + "/label.png");
    faces.save(testOutputDir() + "/faces.png");

    double labelStroke = strokeWidth(label, isWhitish), regularStroke = strokeWidth(regular, isWhitish),
           boldStroke = strokeWidth(bold, isWhitish);
    ASSERT_GT(boldStroke, regularStroke * 1.2) << "the two faces cannot be told apart by their strokes";
    EXPECT_NEAR(labelStroke, boldStroke, boldStroke * 0.05)
        << "the label's strokes are " << labelStroke << " pixels wide, the regular face's " << regularStroke
        << ", the bold face's " << boldStroke;
}

TEST(ScaleBeam, ReleasesAndOtherKeysChangeNothing)
{
    ScaleBeam s;
    s.window.keyDown("Right");
    ASSERT_TRUE(waitUntil([&] { return std::fabs(beamAngle(s.program) + 0.1) < 1e-4; }, Seconds(10)));
    s.window.keyUp("Right");
    for (const char *other : {"Up", "Down", "a", "space", "Return", "Escape"}) s.window.key(other);
    // The sentinel: one more Right. Had anything before it acted, the beam
    // would not stand at exactly two steps now.
    ASSERT_TRUE(s.pressAndWaitFor("Right", -0.2)) << "the beam is not at two steps";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    expectBalanced(s.program.dump(), -0.2);
}
