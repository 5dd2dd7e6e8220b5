// The order of transforms: one temple under the same rotation and scale,
// scaled then turned on the left, turned then scaled on the right
// (temple-sequence).

#include "harness.h"

#include <Inventor/SbBox.h>
#include <Inventor/SbLinear.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

using namespace examples;

namespace {

SbBox3f boxOf(SoNode *node)
{
    SoGetBoundingBoxAction action(SbViewportRegion(400, 400));
    action.apply(node);
    return action.getBoundingBox();
}

SbVec3f sizeOf(const SbBox3f &box) { return box.getMax() - box.getMin(); }

// The program's two sides, under the root it gave the viewer.
struct Sides {
    SoSeparator *left = nullptr, *right = nullptr;
};
Sides sidesOf(const SceneDump &dump)
{
    auto *root = static_cast<SoSeparator *>(dump.user());
    if (!root || root->getNumChildren() != 2) return {};
    return {static_cast<SoSeparator *>(root->getChild(0)), static_cast<SoSeparator *>(root->getChild(1))};
}

} // namespace

TEST(TempleSequence, TheOrderOfTheSameTwoTransformsDecidesTheShape)
{
    VirtualDisplay display;
    Program program(display, "temple-sequence");
    Window window = program.window("Transform Ordering");
    SceneDump dump = program.dump();
    Sides sides = sidesOf(dump);
    ASSERT_TRUE(sides.left && sides.right) << (dump.user() ? outline(dump.user()) : "no root");
    ASSERT_EQ(sides.left->getNumChildren(), 4);
    ASSERT_EQ(sides.right->getNumChildren(), 4);

    // One rotation, one scale and one model, under both sides; only the
    // translations are each side's own.
    EXPECT_EQ(sides.left->getChild(1), sides.right->getChild(2)) << "not one rotation";
    EXPECT_EQ(sides.left->getChild(2), sides.right->getChild(1)) << "not one scale";
    EXPECT_EQ(sides.left->getChild(3), sides.right->getChild(3)) << "not one model";
    EXPECT_NE(sides.left->getChild(0), sides.right->getChild(0));
    ASSERT_TRUE(sides.left->getChild(1)->isOfType(SoRotationXYZ::getClassTypeId()));
    ASSERT_TRUE(sides.left->getChild(2)->isOfType(SoScale::getClassTypeId()));
    auto *rotation = static_cast<SoRotationXYZ *>(sides.left->getChild(1));
    auto *scale = static_cast<SoScale *>(sides.left->getChild(2));
    EXPECT_EQ(rotation->axis.getValue(), int(SoRotationXYZ::X));
    EXPECT_FLOAT_EQ(rotation->angle.getValue(), 1.5707964f);
    EXPECT_TRUE(near(scale->scaleFactor.getValue(), SbVec3f(2, 1, 3), 0));

    // The model lies on its back: its height runs along -z. The quarter
    // turn about x stands it up, its height along +y and its depth along
    // +z. Scaled first (left), its height is stretched by 3; turned first
    // (right), the stretch falls on its depth.
    SbVec3f model = sizeOf(boxOf(sides.left->getChild(3)));
    SbBox3f left = boxOf(sides.left), right = boxOf(sides.right);
    EXPECT_TRUE(near(sizeOf(left), SbVec3f(2 * model[0], 3 * model[2], model[1]), 1e-4f)) << "the left temple";
    EXPECT_TRUE(near(sizeOf(right), SbVec3f(2 * model[0], model[2], 3 * model[1]), 1e-4f)) << "the right temple";
    EXPECT_NEAR(left.getCenter()[0], -1, 1e-4);
    EXPECT_NEAR(right.getCenter()[0], 1, 1e-4);
    EXPECT_LT(left.getMax()[0], right.getMin()[0]) << "the temples overlap";

    // In the picture the left temple stands about three times as tall as
    // the right one, on the same ground, and the two are as wide.
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.05; });
    picture.save(testOutputDir() + "/temples.png");
    int w = picture.width(), h = picture.height();
    std::optional<Rect> leftTemple = picture.crop({0, 0, w / 2, h}).bounds(notBlack);
    std::optional<Rect> rightTemple = picture.crop({w / 2, 0, w - w / 2, h}).bounds(notBlack);
    ASSERT_TRUE(leftTemple && rightTemple);
    EXPECT_GT(leftTemple->height, 1.6 * rightTemple->height) << "the left temple is not the tall one";
    EXPECT_GT(leftTemple->width, rightTemple->width * 0.6);
    EXPECT_LT(leftTemple->width, rightTemple->width * 1.4);
}

TEST(TempleSequence, TheOneScaleNodeActsOnBothTemples)
{
    VirtualDisplay display;
    Program program(display, "temple-sequence");
    program.window("Transform Ordering");
    SceneDump dump = program.dump();
    Sides sides = sidesOf(dump);
    ASSERT_TRUE(sides.left && sides.right);
    SoScale *scale = findNode<SoScale>(sides.left);
    ASSERT_TRUE(scale);

    // Change the scale of the scene as the program built it: both sides
    // change. Without a stretch the two orders agree, so both become the
    // same upright temple.
    SbVec3f leftBefore = sizeOf(boxOf(sides.left)), rightBefore = sizeOf(boxOf(sides.right));
    scale->scaleFactor.setValue(1, 1, 1);
    SbVec3f leftAfter = sizeOf(boxOf(sides.left)), rightAfter = sizeOf(boxOf(sides.right));
    EXPECT_FALSE(near(leftAfter, leftBefore, 1e-3f)) << "the left temple did not change";
    EXPECT_FALSE(near(rightAfter, rightBefore, 1e-3f)) << "the right temple did not change";
    EXPECT_TRUE(near(leftAfter, rightAfter, 1e-4f)) << "one turn alone gives different temples";
}
