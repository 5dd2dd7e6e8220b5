// Reports on standard output: the triangles generated for a sphere, the
// camera position printed by a field sensor as the view moves, and the
// changes an immediate node sensor hears of.

#include "harness.h"

#include <Inventor/nodes/SoCamera.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <thread>

using namespace examples;

namespace {

// A number as printf's %g writes it: no trailing zeros after the point,
// an exponent of at least two digits.
const std::string number = "(-?(?:(?:0|[1-9][0-9]*)(?:\\.[0-9]*[1-9])?|[1-9](?:\\.[0-9]*[1-9])?e[-+][0-9]{2,}))";

} // namespace

TEST(SensorsAndReports, BallTrianglesReportsEveryTriangleOfTheSphere)
{
    // The second case names the sphere from outside (a preloaded library
    // names every sphere the program makes), to show the header's name part.
    struct Case {
        const char *what;
        std::map<std::string, std::string> environment;
        std::string header;
    } cases[] = {
        {"the program's own unnamed sphere", {}, "^ Sphere at address 0x([0-9a-f]+)$"},
        {"a sphere named Ball",
         {{"LD_PRELOAD", EXAMPLES_SPHERE_NAMER}, {"EXAMPLES_SPHERE_NAME", "Ball"}},
         "^ Sphere named \"Ball\" at address 0x([0-9a-f]+)$"},
    };
    const std::regex vertex("^\t(Coords|Normal)     = \\(" + number + ", " + number + ", " + number + "\\)$");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Program program("ball-triangles", {.environment = c.environment});
        ASSERT_EQ(program.wait(), 0) << program.err();
        std::string out = program.out();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n');
        std::vector<std::string> report = lines(out);

        // An empty line, then the header: one sphere, nothing for the
        // camera, the light or the material. The address is printed whole:
        // on this 64-bit platform heap addresses need more than the eight
        // digits an unsigned int could carry.
        ASSERT_GE(report.size(), 2u);
        EXPECT_EQ(report[0], "");
        std::smatch address;
        ASSERT_TRUE(std::regex_match(report[1], address, std::regex(c.header))) << report[1];
        EXPECT_GT(address[1].length(), 8) << "the address was cut short: " << report[1];

        // Then blocks of seven lines: "Triangle:", and point and normal of
        // each of three vertices. On the unit sphere at the origin every
        // point lies at distance 1 and its normal is the point itself.
        size_t body = report.size() - 2;
        EXPECT_EQ(body % 7, 0u) << "a triangle block is not seven lines";
        EXPECT_GT(body / 7, 50u) << "too few triangles for a sphere";
        int bad = 0;
        for (size_t block = 2; block + 7 <= report.size() && bad < 5; block += 7) {
            if (report[block] != "Triangle:") {
                ADD_FAILURE() << "line " << block << ": " << report[block];
                ++bad;
                continue;
            }
            for (int v = 0; v < 3; ++v) {
                std::smatch point, normal;
                const std::string &pointLine = report[block + 1 + 2 * v], &normalLine = report[block + 2 + 2 * v];
                if (!std::regex_match(pointLine, point, vertex) || point[1] != "Coords" ||
                    !std::regex_match(normalLine, normal, vertex) || normal[1] != "Normal") {
                    ADD_FAILURE() << "not a vertex:\n" << pointLine << "\n" << normalLine;
                    ++bad;
                    continue;
                }
                double p[3], n[3];
                for (int i = 0; i < 3; ++i) {
                    p[i] = std::stod(point[2 + i]);
                    n[i] = std::stod(normal[2 + i]);
                }
                double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                double apart = std::hypot(p[0] - n[0], p[1] - n[1], p[2] - n[2]);
                if (std::fabs(length - 1) > 1e-5 || apart > 1e-5) {
                    ADD_FAILURE() << "not on the unit sphere with its normal:\n" << pointLine << "\n" << normalLine;
                    ++bad;
                }
            }
        }
    }
}

TEST(SensorsAndReports, ChangeWatchPrintsTheEightLines)
{
    Program program("change-watch");
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.out(),
              "The node named 'MyCube' changed\n"
              " (field width)\n"
              "The node named 'MyCube' changed\n"
              " (field height)\n"
              "The node named 'MySphere' changed\n"
              " (field radius)\n"
              "The node named 'Root' changed\n"
              " (no fields changed)\n");
    EXPECT_EQ(program.err(), "");
}

TEST(SensorsAndReports, CameraWatchRefusesWrongArgumentsAndFilesWithoutAScene)
{
    DataTree tree("files");
    tree.write("notInventor.iv", "this is not a scene file\n");
    tree.write("broken.iv", "#Inventor V2.1 ascii\n\nSeparator { Cube { width 2 } Sphere { radius }\n");
    tree.write("empty.iv", "");
    const std::string usage = "Usage: ./camera-watch filename.iv\n";
    const std::string own = "", scratch = tree.programDir("camera-watch");
    std::string tooLong;
    for (int i = 0; i < 2100; ++i) tooLong += "./";
    tooLong += "../../Data/models/dogDish.iv";

    struct Case {
        const char *what;
        std::string directory;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"no argument", own, {}, usage},
        {"two arguments", own, {"../../Data/models/dogDish.iv", "../../Data/models/dogDish.iv"}, usage},
        {"a missing file", own, {"nowhere.iv"}, "Could not open file nowhere.iv\n"},
        // The real file, by a name longer than the system takes (PATH_MAX).
        {"a path too long to open", own, {tooLong}, "Could not open file " + tooLong + "\n"},
        {"not an Inventor file", scratch, {"../../Data/models/notInventor.iv"},
         "Could not read a scene from file ../../Data/models/notInventor.iv\n"},
        {"a syntax error", scratch, {"../../Data/models/broken.iv"},
         "Could not read a scene from file ../../Data/models/broken.iv\n"},
        {"an empty file", scratch, {"../../Data/models/empty.iv"},
         "Could not read a scene from file ../../Data/models/empty.iv\n"},
    };
    VirtualDisplay display;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Program program(display, "camera-watch", {.arguments = c.arguments, .directory = c.directory});
        EXPECT_FALSE(program.showedWindow("Camera Sensor")) << "a window was shown";
        EXPECT_EQ(program.wait(), 1);
        EXPECT_NE(program.err().find(c.message), std::string::npos) << program.err();
        if (c.message == usage) {
            EXPECT_EQ(program.err(), usage);
        }
        EXPECT_EQ(program.out(), "");
    }
}

class CameraWatchBadData : public DataFaultTest {};

TEST_P(CameraWatchBadData, SaysWhatIsWrongAndEndsWithStatusOneWithoutAWindow)
{
    const std::string dish = "../../Data/models/dogDish.iv";
    DataFault fault = makeDataFault(GetParam(), "camera-watch", "dogDish.iv");
    VirtualDisplay display;
    Program program(display, "camera-watch", {.arguments = {dish}, .directory = fault.directory});
    expectEndsWithoutWindow(program, "Camera Sensor");
    if (!fault.refusal.empty()) {
        EXPECT_EQ(program.err(), fault.refusal);
        return;
    }
    // Its own line, after whatever the toolkit said.
    std::string message = (fault.fileOpens ? "Could not read a scene from file " : "Could not open file ") + dish;
    std::vector<std::string> err = lines(program.err());
    EXPECT_NE(std::find(err.begin(), err.end(), message), err.end()) << program.err();
}
INSTANTIATE_TEST_SUITE_P(DataFaults, CameraWatchBadData, dataFaults, dataFaultName);

// The examiner viewer's three kinds of drag. A turn moves the camera
// round the scene and turns it; a pan and a dolly move it without turning
// it. Whatever the kind, a new position is printed.
struct CameraDrag {
    const char *name;
    std::vector<int> buttons;
    bool turns;
    const char *reference;  // the picture after the drag
};
void PrintTo(const CameraDrag &drag, std::ostream *out) { *out << drag.name; }

class CameraWatch : public ::testing::TestWithParam<CameraDrag> {};

TEST_P(CameraWatch, PrintsThePositionWhenTheCameraMoves)
{
    const CameraDrag &drag = GetParam();
    VirtualDisplay display;
    Program program(display, "camera-watch", {.arguments = manifestEntry("camera-watch").arguments});
    Window window = program.window("Camera Sensor");
    Picture before = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.02; });

    // A camera standing still prints nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(program.out(), "") << "printed with no move";
    // The camera lives in the dump: keep the dump while the camera is read.
    SceneDump still = program.dump();
    SoCamera *camera = still.find<SoCamera>();
    ASSERT_TRUE(camera);
    const SbVec3f startPosition = camera->position.getValue();
    const SbRotation startOrientation = camera->orientation.getValue();

    int w = before.width(), h = before.height();
    window.drag(w / 2 - w / 6, h / 2, w / 2 + w / 6, h / 2 - h / 8, drag.buttons);
    ASSERT_TRUE(waitUntil([&] { return !program.out().empty(); }, Seconds(10))) << "nothing printed for the drag";

    // Once the drag is over, the output stands still too.
    std::string settled;
    waitUntil([&] {
        std::string now = program.out();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        settled = program.out();
        return settled == now;
    }, Seconds(20));
    std::vector<std::string> printed = lines(settled);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(settled.back(), '\n');
    const std::regex form("^Camera position: \\(" + number + "," + number + "," + number + "\\)$");
    for (const std::string &line : printed) EXPECT_TRUE(std::regex_match(line, form)) << line;

    // The last line is where the viewer's camera now stands; the drag did
    // what its kind does.
    SceneDump moved = program.dump();
    camera = moved.find<SoCamera>();
    ASSERT_TRUE(camera);
    SbVec3f position = camera->position.getValue();
    char expected[200];
    snprintf(expected, sizeof expected, "Camera position: (%g,%g,%g)", position[0], position[1], position[2]);
    EXPECT_EQ(printed.back(), expected);
    EXPECT_FALSE(position.equals(startPosition, 1e-3f)) << "the camera did not move";
    EXPECT_EQ(!camera->orientation.getValue().equals(startOrientation, 1e-4f), drag.turns)
        << (drag.turns ? "the camera did not turn" : "the camera turned");
    expectReference(window, drag.reference);

    window.close();
    EXPECT_EQ(program.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drags, CameraWatch,
                         ::testing::Values(CameraDrag{"Turn", {1}, true, "turned"},
                                           CameraDrag{"Pan", {2}, false, "panned"},
                                           CameraDrag{"Dolly", {1, 2}, false, "dollied"}),
                         [](const auto &info) { return std::string(info.param.name); });
