// The star solid's colours bound per face, per vertex or through a material
// index list, as star-solid-colours' command line chooses.

#include "harness.h"

#include <Inventor/SbColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace examples;

namespace {

const SbColor red(1, 0, 0), blue(0, 0, 1);

} // namespace

TEST(StarSolidColours, ChoiceZeroLooksLikeTheStarSolid)
{
    Picture pictures[2];
    int i = 0;
    for (auto [name, title, arguments] : {std::tuple{"star-solid", starTitle, std::vector<std::string>{}},
                                          std::tuple{"star-solid-colours", "Material Bindings",
                                                     std::vector<std::string>{"0"}}}) {
        VirtualDisplay display;
        Program program(display, name, {.arguments = arguments});
        pictures[i] = steadyView(program, title).picture;
        pictures[i].save(testOutputDir() + "/" + name + ".png");
        ++i;
    }
    ASSERT_EQ(pictures[0].width(), pictures[1].width());
    EXPECT_LT(pictures[0].differences(pictures[1], 8), 20);
}

TEST(StarSolidColours, ChoiceOneBlendsTheColourOfEachPointAcrossTheFaces)
{
    VirtualDisplay display;
    Program program(display, "star-solid-colours", {.arguments = {"1"}});
    SteadyView shown = steadyView(program, "Material Bindings");
    Picture &p = shown.picture;
    p.save(testOutputDir() + "/blended.png");
    SoCoordinate3 *coords = shown.dump.find<SoCoordinate3>();
    ASSERT_TRUE(coords);
    ASSERT_EQ(coords->point.getNum(), 12);

    // Near each of the star's points every face around it takes the
    // colour whose index is the point's coordinate index; away from the
    // points the colours blend into others than the table's.
    std::map<int, std::pair<int, int>> nearPoint;  // point: its colour's pixels, all pixels
    int lit = 0, blends = 0;
    for (const FaceSample &s : samplesInsideFaces(shown.dump.whole(), p, 3)) {
        Rgb c = p.at(s.x, s.y);
        if (!isLit(c)) continue;
        ++lit;
        blends += std::none_of(std::begin(starColours), std::end(starColours),
                               [&](const SbColor &colour) { return shadeOf(colour)(c); });
        for (int k = 0; k < 12; ++k)
            if ((s.hit.point - coords->point[k]).length() < 0.25f) {
                nearPoint[k].first += shadeOf(starColours[k], 0.3f)(c);
                ++nearPoint[k].second;
            }
    }
    int points = 0;
    for (auto &[k, counts] : nearPoint) {
        if (counts.second < 5) continue;  // a point seen from the side
        ++points;
        EXPECT_GE(counts.first, counts.second * 8 / 10)
            << "near point " << k << " the faces are not in colour " << k << " (" << counts.first << " of "
            << counts.second << ")";
    }
    EXPECT_GE(points, 4) << "too few of the star's points in sight";
    EXPECT_GT(blends, lit / 3) << "the colours do not blend";
}

TEST(StarSolidColours, ChoiceTwoShowsTheFirstSixFacesRedAndTheOtherSixBlue)
{
    VirtualDisplay display;
    Program program(display, "star-solid-colours", {.arguments = {"2"}});
    std::set<int> redFaces, blueFaces;
    for (const SteadyView &view : viewsAllRound(program, "Material Bindings")) {
        for (auto &[face, seen] : facesSeen(view, {red, blue})) {
            if (seen.pixels < 3) continue;
            EXPECT_GE(seen.ofColour[0] + seen.ofColour[1], seen.pixels * 9 / 10)
                << "face " << face << " is neither red nor blue";
            if (seen.ofColour[0] > seen.pixels / 2) redFaces.insert(face);
            if (seen.ofColour[1] > seen.pixels / 2) blueFaces.insert(face);
        }
        // Nothing but red and blue on the screen.
        const Picture &p = view.picture;
        EXPECT_GT(p.fraction([](Rgb c) { return shadeOf(red)(c) || shadeOf(blue)(c); }) / p.fraction(isLit), 0.97);
    }
    EXPECT_EQ(redFaces, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(blueFaces, (std::set<int>{6, 7, 8, 9, 10, 11}));
}

// How the command line chooses: the binding as the dumped scene holds it,
// and the material indices given to the face set.
TEST(StarSolidColours, TheFirstArgumentChoosesTheBinding)
{
    const std::vector<int32_t> halves = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    struct Case {
        std::vector<std::string> arguments;
        int binding;
        std::vector<int32_t> materialIndex;  // empty: left at the default
    } cases[] = {
        {{"0"}, SoMaterialBinding::PER_FACE, {}},
        {{"1"}, SoMaterialBinding::PER_VERTEX_INDEXED, {}},
        {{"2"}, SoMaterialBinding::PER_FACE_INDEXED, halves},
        {{"red"}, SoMaterialBinding::PER_FACE, {}},  // a word reads as 0
        {{"1", "9"}, SoMaterialBinding::PER_VERTEX_INDEXED, {}},
    };
    VirtualDisplay display;
    for (const Case &c : cases) {
        std::string shown;
        for (const std::string &a : c.arguments) shown += " " + a;
        SCOPED_TRACE("arguments:" + shown);
        Program program(display, "star-solid-colours", {.arguments = c.arguments});
        Window window = program.window("Material Bindings");
        SceneDump dump = program.dump();
        // The binding comes first among the star's nodes, the face set
        // fourth: the program finds them by those places.
        SoNode *star = dump.user();
        ASSERT_TRUE(star);
        EXPECT_EQ(outline(star), "Separator(MaterialBinding,Material,Coordinate3,IndexedFaceSet)");
        SoMaterialBinding *binding = findNode<SoMaterialBinding>(star);
        SoIndexedFaceSet *faceSet = findNode<SoIndexedFaceSet>(star);
        ASSERT_TRUE(binding && faceSet);
        EXPECT_EQ(binding->value.getValue(), c.binding);
        const SoMFInt32 &index = faceSet->materialIndex;
        if (c.materialIndex.empty()) {
            EXPECT_TRUE(index.isDefault()) << "material indices set";
        } else {
            EXPECT_EQ(std::vector<int32_t>(index.getValues(0), index.getValues(0) + index.getNum()), c.materialIndex);
        }
        window.close();
        EXPECT_EQ(program.wait(), 0);
    }
}

TEST(StarSolidColours, WithoutAChoiceOfZeroToTwoItListsTheChoicesAndEnds)
{
    const std::string usage = "Argument must be 0, 1, or 2\n"
                              "\t0 = PER_FACE\n"
                              "\t1 = PER_VERTEX_INDEXED\n"
                              "\t2 = PER_FACE_INDEXED\n";
    VirtualDisplay display;
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{}, {"3"}, {"-1"}, {"12"}, {"-1", "1"}}) {
        SCOPED_TRACE(arguments.empty() ? "no argument" : "first argument " + arguments[0]);
        Program program(display, "star-solid-colours", {.arguments = arguments});
        expectEndsWithoutWindow(program, "Material Bindings");
        EXPECT_EQ(program.err(), usage);
    }
}
