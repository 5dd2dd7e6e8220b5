// Draggers driving fields through engines: dragger-size's cone radius, and
// translator-box's three sliders moving a text, with its styled variant.

#include "harness.h"

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/nodekits/SoShapeKit.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace examples;

namespace {

using Pixel = std::pair<int, int>;

// Dumps until a value has come to rest (the same in two dumps in a row,
// so the drag's last motion has been taken) and passes `done`.
SceneDump settledScene(Program &program, const std::function<float(const SceneDump &)> &value,
                       const std::function<bool(float)> &done)
{
    std::optional<float> last;
    return program.waitForScene([&](const SceneDump &d) {
        float v = value(d);
        bool still = last && *last == v;
        last = v;
        return still && done(v);
    });
}

SoTranslate1Dragger *dragger(const SceneDump &dump, int n)
{
    std::vector<SoNode *> all = findNodes(dump.user(), SoTranslate1Dragger::getClassTypeId());
    return n < int(all.size()) ? static_cast<SoTranslate1Dragger *>(all[n]) : nullptr;
}

const SbColor white(1, 1, 1), yellow(1, 1, 0);

} // namespace

// ---------------------------------------------------------------- dragger-size

TEST(DraggerSize, TheConeRadiusIsTheDraggersDistanceAlongX_AndThePictureFollows)
{
    VirtualDisplay display;
    Program program(display, "dragger-size");
    Window window = program.window("Dragger Edits Cone Radius");
    Picture before = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    enterPickingMode(program, window);

    // The cone's width in the picture: its pixels above the dragger.
    auto coneWidth = [&](const Picture &picture, const SceneDump &dump) {
        int below = pixelOf(dump, SbVec3f(0, 1.5, 0), window).second;
        std::optional<Rect> cone = picture.crop({0, 0, picture.width(), below}).bounds(notBlack);
        return cone ? cone->width : 0;
    };
    SceneDump start = program.dump();
    ASSERT_TRUE(start.find<SoCone>());
    EXPECT_FLOAT_EQ(start.find<SoCone>()->bottomRadius.getValue(), 1.0f);
    int widthBefore = coneWidth(before, start);

    // Each drag starts where the dragger is and ends over a point; the
    // dragger follows the mouse along its axis only.
    // Some drags end in a reference picture of the window.
    struct Case {
        const char *what;
        SbVec3f to;
        float radius, tolerance;
        const char *reference;
    } cases[] = {
        {"to x = 2", {2, 0, 0}, 2, 0.05f, "dragged-to-x-2"},
        {"back to x = 1", {1, 0, 0}, 1, 0.05f, nullptr},
        {"up and to the left, off the axis: only x counts", {0.5, 1.2, 0}, 0.5, 0.15f, nullptr},
        {"to x = 0: no radius at all", {0, 0, 0}, 0, 0.05f, "dragged-to-x-0"},
        {"further left: a negative radius, passed on as it is", {-0.6, 0, 0}, -0.6f, 0.05f, "dragged-to-x-minus-0.6"},
    };
    float at = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SceneDump dump = program.dump();
        Pixel from = pixelOf(dump, SbVec3f(at, 0, 0), window), to = pixelOf(dump, c.to, window);
        ASSERT_TRUE(pressHits(program, from, "Translate1Dragger")) << "the press misses the dragger";
        window.drag(from.first, from.second, to.first, to.second);

        SceneDump after = settledScene(program, [](const SceneDump &d) {
            SoTranslate1Dragger *moved = d.find<SoTranslate1Dragger>();
            return moved ? moved->translation.getValue()[0] : NAN;
        }, [&](float x) { return std::fabs(x - at) > 0.01f; });
        SoTranslate1Dragger *moved = after.find<SoTranslate1Dragger>();
        SoCone *cone = after.find<SoCone>();
        ASSERT_TRUE(moved && cone);
        SbVec3f t = moved->translation.getValue();
        EXPECT_NEAR(t[0], c.radius, c.tolerance) << "the dragger did not follow the mouse";
        EXPECT_EQ(t[1], 0.0f) << "the dragger left its axis";
        EXPECT_EQ(t[2], 0.0f) << "the dragger left its axis";
        EXPECT_FLOAT_EQ(cone->bottomRadius.getValue(), t[0]) << "the radius is not the dragger's x";
        at = t[0];
        if (c.reference) expectReference(window, c.reference);

        if (c.radius == 2) {
            // Twice the radius, twice as wide on the screen.
            Picture wider = window.waitForPicture([&](const Picture &p) {
                return coneWidth(p, after) > 1.6 * widthBefore;
            }, Seconds(10));
            wider.save(testOutputDir() + "/radius-2.png");
            EXPECT_NEAR(double(coneWidth(wider, after)) / widthBefore, 2.0, 0.3) << "the picture did not follow";
        }
    }
}

// ------------------------------------------------------ translator-box, styled

class TranslatorBox : public ::testing::TestWithParam<std::string> {};

TEST_P(TranslatorBox, EachDraggerMovesTheTextAlongItsOwnWorldAxisOnly)
{
    VirtualDisplay display;
    Program program(display, GetParam());
    Window window = program.window(manifestEntry(GetParam()).title);
    window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    enterPickingMode(program, window);

    // Where each dragger lies, which way it slides and how far it is taken:
    // the y dragger out past the top of the box, which does not hold it.
    // After each drag the window is held against a reference: the text
    // moved along x, then along y too, then along all three axes.
    struct Case {
        const char *what;
        SbVec3f origin, axis;
        float distance;
        const char *reference;
    } cases[] = {
        {"the dragger on the bottom front edge", {0, -4, 8}, {1, 0, 0}, 3, "dragged-x"},
        {"the dragger on the front left edge", {-8, 0, 8}, {0, 1, 0}, 5.5, "dragged-x-y"},
        {"the dragger on the bottom left edge", {-8, -4, 0}, {0, 0, 1}, 3, "dragged-x-y-z"},
    };
    SbVec3f text(0, 0, 0);
    float moved[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.what);
        SceneDump dump = program.dump();
        Pixel from = pixelOf(dump, c.origin, window);
        Pixel to = pixelOf(dump, c.origin + c.axis * c.distance, window);
        ASSERT_TRUE(pressHits(program, from, "Translate1Dragger")) << "the press misses the dragger";
        window.drag(from.first, from.second, to.first, to.second);

        SceneDump after = settledScene(program, [&](const SceneDump &d) {
            SoTranslate1Dragger *it = dragger(d, k);
            return it ? it->translation.getValue()[0] : NAN;
        }, [](float x) { return std::fabs(x) > 0.5f; });
        ASSERT_TRUE(dragger(after, 2));
        // The dragger on the bottom left edge is seen almost end on, so the
        // mouse moves it less precisely than the other two.
        moved[k] = dragger(after, k)->translation.getValue()[0];
        EXPECT_NEAR(moved[k], c.distance, 0.6f) << "the dragger did not follow the mouse";
        for (int other = 0; other < 3; ++other)
            EXPECT_FLOAT_EQ(dragger(after, other)->translation.getValue()[0], moved[other])
                << "dragger " << other << " moved too";

        text += c.axis * moved[k];
        SoShapeKit *kit = findNode<SoShapeKit>(after.user());
        ASSERT_TRUE(kit);
        SoTransform *textXf = static_cast<SoTransform *>(kit->getPart("transform", FALSE));
        ASSERT_TRUE(textXf) << "the text has no transform";
        EXPECT_TRUE(near(textXf->translation.getValue(), text, 1e-4f)) << "the text did not move with the dragger alone";
        expectReference(window, c.reference);
    }
}

TEST_P(TranslatorBox, TheBoxsLinesPickNothing)
{
    VirtualDisplay display;
    Program program(display, GetParam());
    Window window = program.window(manifestEntry(GetParam()).title);
    window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    SceneDump dump = program.dump();

    // Points on the box's edges, away from the draggers and the text; on
    // the bottom front edge, the dragger lying along it.
    for (SbVec3f edge : {SbVec3f(4, 4, 8), SbVec3f(8, 0, 8), SbVec3f(8, -4, 0), SbVec3f(-4, 4, -8)}) {
        Pixel at = pixelOf(dump, edge, window);
        Pick pick = program.pickAt(at.first, at.second);
        EXPECT_FALSE(pick.hit) << "a press on the box at " << edge[0] << " " << edge[1] << " " << edge[2]
                               << " hits " << pick.describe();
    }
    Pixel onEdge = pixelOf(dump, SbVec3f(0.5, -4, 8), window);
    Pick pick = program.pickAt(onEdge.first, onEdge.second);
    EXPECT_NE(pick.tailType(), "Cube") << "the box hides the dragger on its edge";
    EXPECT_TRUE(pressHits(program, onEdge, "Translate1Dragger")) << pick.describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, TranslatorBox, ::testing::Values("translator-box", "translator-box-styled"),
                         [](const auto &info) { return caseName(info.param); });

TEST(TranslatorBox, TextIsCentredOnThreeLines_AndTheStyledOneNamesCubes)
{
    struct Case {
        const char *program, *firstLine;
    } cases[] = {{"translator-box", "Slide Arrows"}, {"translator-box-styled", "Slide Cubes"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        VirtualDisplay display;
        Program program(display, c.program);
        program.window(manifestEntry(c.program).title);
        SceneDump dump = program.dump();
        SoShapeKit *kit = findNode<SoShapeKit>(dump.user());
        ASSERT_TRUE(kit);
        SoText3 *text = dynamic_cast<SoText3 *>(kit->getPart("shape", FALSE));
        ASSERT_TRUE(text);
        ASSERT_EQ(text->string.getNum(), 3);
        EXPECT_EQ(std::string(text->string[0].getString()), c.firstLine);
        EXPECT_EQ(std::string(text->string[1].getString()), "To");
        EXPECT_EQ(std::string(text->string[2].getString()), "Move Me");
        EXPECT_EQ(text->justification.getValue(), int(SoText3::CENTER));
    }
}

TEST(TranslatorBoxStyled, EveryDraggerDrawsTheWhiteBar_AndTheYellowOneOnlyWhileDragged)
{
    VirtualDisplay display;
    Program program(display, "translator-box-styled");
    Window window = program.window("Customized Sliders");
    Picture idle = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });
    SceneDump dump = program.dump();

    // The parts, from the scene: one bar, white when idle, yellow when active.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("dragger " + std::to_string(k));
        SoTranslate1Dragger *d = dragger(dump, k);
        ASSERT_TRUE(d);
        for (auto [part, colour] : {std::pair{"translator", white}, std::pair{"translatorActive", yellow}}) {
            SoSeparator *look = dynamic_cast<SoSeparator *>(d->getPart(part, FALSE));
            ASSERT_TRUE(look) << part << " is not a separator of the program's own";
            SoMaterial *m = findNode<SoMaterial>(look);
            SoCube *bar = findNode<SoCube>(look);
            ASSERT_TRUE(m && bar) << part;
            EXPECT_TRUE(m->diffuseColor[0] == colour) << part;
            EXPECT_EQ(bar->width.getValue(), 3.0f);
            EXPECT_FLOAT_EQ(bar->height.getValue(), 0.4f);
            EXPECT_FLOAT_EQ(bar->depth.getValue(), 0.4f);
        }
    }

    // On the screen: three white bars; while the front left one is held,
    // it alone is yellow, and white again once it is let go. The bar on the
    // bottom left edge points at the viewer: its near end shows.
    SbVec3f centres[3] = {{0, -4, 8}, {-8, 0, 8}, {-8, -4, 1.45f}};
    Pixel bars[3];
    for (int k = 0; k < 3; ++k) {
        bars[k] = pixelOf(dump, centres[k], window);
        EXPECT_GT(fractionAround(idle, bars[k], 1, isWhitish), 0.6) << "bar " << k << " is not white";
    }
    enterPickingMode(program, window);
    ASSERT_TRUE(pressHits(program, bars[1], "Translate1Dragger"));
    Pixel held = pixelOf(dump, SbVec3f(-8, 2, 8), window);
    window.moveTo(bars[1].first, bars[1].second);
    window.press();
    for (int i = 1; i <= 10; ++i)
        window.moveTo(bars[1].first + (held.first - bars[1].first) * i / 10,
                      bars[1].second + (held.second - bars[1].second) * i / 10);
    Picture dragged = window.waitForPicture([&](const Picture &p) {
        return fractionAround(p, held, 1, shadeOf(yellow)) > 0.6;
    }, Seconds(10));
    dragged.save(testOutputDir() + "/dragged.png");
    expectReference(window, "front-left-bar-held");
    window.release();
    EXPECT_GT(fractionAround(dragged, held, 1, shadeOf(yellow)), 0.6) << "the held bar is not yellow";
    EXPECT_GT(fractionAround(dragged, bars[0], 1, isWhitish), 0.6) << "another bar turned yellow";
    EXPECT_GT(fractionAround(dragged, bars[2], 1, isWhitish), 0.6) << "another bar turned yellow";

    Picture released = window.waitForPicture([&](const Picture &p) { return fractionAround(p, held, 1, isWhitish) > 0.6; },
                                             Seconds(10));
    EXPECT_GT(fractionAround(released, held, 1, isWhitish), 0.6) << "the bar stayed yellow after the drag";
}
