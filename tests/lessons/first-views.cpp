// The first five programs: a red cone in a render area, turning under an
// engine, under a trackball, in an examiner viewer, and a model read from
// a file.

#include "harness.h"

#include <Inventor/SbLinear.h>
#include <Inventor/manips/SoTrackballManip.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace examples;

namespace {

SbRotation cameraOrientation(Program &program)
{
    SoNode *scene = program.scene();
    SoCamera *camera = findNode<SoCamera>(scene);
    SbRotation orientation = camera ? camera->orientation.getValue() : SbRotation();
    scene->unref();
    return orientation;
}

} // namespace

class ConeProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(ConeProgram, ShowsTheConeWholeAndCentred)
{
    const std::string name = GetParam();
    VirtualDisplay display;
    Program program(display, name);
    Window window = program.window(manifestEntry(name).title);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    picture.save(testOutputDir() + "/" + name + ".png");
    expectWholeAndCentred(picture, isRed, "the red cone");
    EXPECT_GT(picture.fraction({0, 0, picture.width(), picture.height() / 10}, isBlack), 0.9)
        << "the background is not black";
}
INSTANTIATE_TEST_SUITE_P(FirstViews, ConeProgram,
                         ::testing::Values("first-shape", "turning-shape", "grip-shape", "inspect-shape"),
                         [](const auto &info) { return caseName(info.param); });

TEST(InspectModel, ShowsTheDogDish_AndFromAboveWhenDraggedDown)
{
    VirtualDisplay display;
    Program program(display, "inspect-model");
    Window window = program.window("Examiner Viewer");
    EXPECT_EQ(program.info()["title"], "Examiner Viewer") << "the viewer's own default title";
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(isBlueish) > 0.05; });
    picture.save(testOutputDir() + "/dogDish.png");
    expectWholeAndCentred(picture, isBlueish, "the blue dish");

    // Dragged down, the view tips over the dish: seen from above, the
    // kibble lies inside it.
    int w = picture.width(), h = picture.height();
    window.drag(w / 2, h * 7 / 20, w / 2, h * 13 / 20);
    window.waitForPicture([&](const Picture &p) { return p.differences(picture) > w * h / 50; }, Seconds(5));
    expectReference(window, "dragged-down");
    window.close();
    EXPECT_EQ(program.wait(), 0);
}

TEST(FirstViews, TurningShapeTurnsAboutXAtOneRadianPerSecond)
{
    VirtualDisplay display;
    Program program(display, "turning-shape");
    Window window = program.window("Engine Spin");
    auto windowSeen = std::chrono::steady_clock::now();

    // Reads the angle, and the light's place and direction, from the scene
    // the render area draws; returns the time of the reading.
    struct Reading {
        float angle;
        SbVec3f lightDirection;
        bool lightBeforeRotation;
        std::chrono::steady_clock::time_point at;
    };
    auto read = [&] {
        SoNode *scene = program.scene();
        auto at = std::chrono::steady_clock::now();
        SoRotationXYZ *rotation = findNode<SoRotationXYZ>(scene);
        SoDirectionalLight *light = findNode<SoDirectionalLight>(scene);
        EXPECT_TRUE(rotation && light);
        Reading r{rotation ? rotation->angle.getValue() : 0.0f, light ? light->direction.getValue() : SbVec3f(),
                  childIndex(scene, light) >= 0 && childIndex(scene, light) < childIndex(scene, rotation), at};
        EXPECT_EQ(rotation ? rotation->axis.getValue() : -1, int(SoRotationXYZ::X));
        scene->unref();
        return r;
    };

    Picture before = window.glShot();
    Reading first = read();
    std::this_thread::sleep_for(std::chrono::milliseconds(1570));
    Reading second = read();
    Picture after = window.glShot();

    // The engine counts from its creation, after start-up and before the
    // window shows: the angle lies between the time since the window came
    // and the time since the program started.
    double sinceStart = Seconds(first.at - program.started()).count();
    double sinceWindow = Seconds(first.at - windowSeen).count();
    EXPECT_LE(first.angle, sinceStart + 0.1);
    EXPECT_GE(first.angle, sinceWindow - 0.1);

    // A quarter turn in 1.57 s, and the angle keeps growing without wrapping.
    double elapsed = Seconds(second.at - first.at).count();
    EXPECT_NEAR((second.angle - first.angle) / elapsed, 1.0, 0.1);
    EXPECT_NEAR(second.angle - first.angle, M_PI / 2, 0.25);
    EXPECT_GT(before.differences(after), before.width() * before.height() / 100) << "the picture did not change";

    // The light stands before the rotation and keeps its direction.
    EXPECT_TRUE(first.lightBeforeRotation && second.lightBeforeRotation);
    EXPECT_TRUE(first.lightDirection.equals(second.lightDirection, 1e-6f));
    EXPECT_TRUE(second.lightDirection.equals(SbVec3f(0, 0, -1), 1e-6f));
}

TEST(GripShape, DragTurnsTheConeButNotTheView)
{
    VirtualDisplay display;
    Program program(display, "grip-shape");
    Window window = program.window("Trackball");
    Picture before = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    SbRotation cameraBefore = cameraOrientation(program);

    // A drag upwards over the cone tips it about the x axis, its base
    // towards the viewer.
    int w = before.width(), h = before.height();
    window.drag(w / 2, h / 2 + h / 8, w / 2, h / 2 - h / 8);
    Picture after = window.waitForPicture([&](const Picture &p) { return p.differences(before) > w * h / 50; },
                                          Seconds(5));
    after.save(testOutputDir() + "/after-drag.png");
    EXPECT_GT(after.differences(before), w * h / 50) << "the picture did not change";
    expectReference(window, "dragged-up");

    SoNode *scene = program.scene();
    SoTrackballManip *manip = findNode<SoTrackballManip>(scene);
    ASSERT_TRUE(manip);
    SbVec3f axis;
    float angle;
    manip->rotation.getValue().getValue(axis, angle);
    EXPECT_GT(angle, 0.3f) << "the trackball did not turn";
    EXPECT_GT(std::fabs(axis[0]), 0.9f) << "it did not turn about the x axis";
    scene->unref();
    EXPECT_TRUE(cameraOrientation(program).equals(cameraBefore, 1e-6f)) << "the camera moved";
}

TEST(InspectShape, DragTurnsTheView)
{
    VirtualDisplay display;
    Program program(display, "inspect-shape");
    Window window = program.window("Examiner Viewer");
    Picture before = window.waitForPicture([](const Picture &p) { return p.fraction(isRed) > 0.05; });
    SbRotation cameraBefore = cameraOrientation(program);

    int w = before.width(), h = before.height();
    window.drag(w / 2 - w / 6, h / 2, w / 2 + w / 6, h / 2 - h / 8);
    Picture after = window.waitForPicture([&](const Picture &p) { return p.differences(before) > w * h / 50; },
                                          Seconds(5));
    EXPECT_GT(after.differences(before), w * h / 50) << "the view did not turn";
    EXPECT_FALSE(cameraOrientation(program).equals(cameraBefore, 1e-3f)) << "the camera did not move";
    expectReference(window, "dragged-right-and-up");
}
