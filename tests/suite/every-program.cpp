// What every program of the suite must do, checked for each line of
// examples/programs.txt: a program added there is tested here at once.
//
// Windowed programs open their window with the listed title from their own
// folder, in the component listed and under their application name, draw a
// picture (kept as the gallery's picture of the program), report no toolkit
// warnings, end with status 0 when the window is closed, and end with
// status 1, not a crash, when there is no display to open.
// Programs with a bare X window of their own (no toolkit, no title) show
// a picture and end by themselves with status 0, and without a display end
// with a message and status 1, as their headers say. Console programs run to
// the end with status 0; what they print is kept for the gallery.
//
// Every program's opening comment, which the gallery and the lessons show,
// names its window's title and says what it shows, how to work it and what
// it reads.

#include "harness.h"

#include <gtest/gtest.h>

#include <map>

using namespace examples;

namespace {

// What the toolkit prints when a scene or a file is not as it should be.
bool hasToolkitComplaint(const std::string &err)
{
    return err.find("Coin warning") != std::string::npos || err.find("Coin error") != std::string::npos ||
           err.find("Coin read error") != std::string::npos || err.find("Inventor read error") != std::string::npos;
}

// The application name a program gives the toolkit is the name it was
// invoked by, unless its lesson names another.
const std::map<std::string, std::string> applicationNames = {
    {"raw-gl-node", "Example 17.1"},
};

// The two ways a display is not there: none named, or none on the name.
struct NoDisplay {
    const char *what;
    RunOptions options;
};
std::vector<NoDisplay> withoutADisplay(const ProgramEntry &p)
{
    return {
        {"DISPLAY unset", {.arguments = p.arguments, .unset = {"DISPLAY"}}},
        {"no server on DISPLAY", {.arguments = p.arguments, .environment = {{"DISPLAY", ":9999"}}}},
    };
}

class WindowedProgram : public ::testing::TestWithParam<ProgramEntry> {};
class RawWindowProgram : public ::testing::TestWithParam<ProgramEntry> {};
class ConsoleProgram : public ::testing::TestWithParam<ProgramEntry> {};
class HeaderComment : public ::testing::TestWithParam<ProgramEntry> {};

} // namespace

TEST_P(WindowedProgram, OpensDrawsAndClosesCleanly)
{
    const ProgramEntry &p = GetParam();
    VirtualDisplay display;
    Program program(display, p.name, {.arguments = p.arguments});
    Window window = program.window(p.title);

    // The component its manifest line names, and the application name it
    // gave the toolkit, which the desktop shows and groups its windows by.
    EXPECT_EQ(program.info()["component"], p.component == "render-area" ? "SoQtRenderArea" : "SoQtExaminerViewer");
    auto named = applicationNames.find(p.name);
    std::string application = named != applicationNames.end() ? named->second : p.name;
    EXPECT_EQ(window.windowClass(), std::make_pair(application, application));

    // Something other than the empty background fills part of the GL area:
    // at least 1%, which one line of thin text across the square window of
    // a render area (clock-text) fills, and an empty window does not.
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.01; });
    EXPECT_GT(picture.fraction(notBlack), 0.01) << "the window stays empty";
    // The gallery's picture: a finished frame, not one the renderer is still
    // drawing; an animated program's after a few seconds of its animation.
    window.waitForStillPicture().save(buildDir() + "/gallery/" + p.name + ".png");

    window.close();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_FALSE(hasToolkitComplaint(program.err())) << program.err();
}

TEST_P(WindowedProgram, EndsWithStatusOneWithoutADisplay)
{
    const ProgramEntry &p = GetParam();
    for (auto &c : withoutADisplay(p)) {
        Program program(p.name, c.options);
        EXPECT_EQ(program.wait(), 1) << c.what << "; stderr: " << program.err();
    }
}

TEST_P(RawWindowProgram, DrawsAndEndsByItself)
{
    const ProgramEntry &p = GetParam();
    VirtualDisplay display;
    Program program(display, p.name, {.arguments = p.arguments, .inspect = false});
    Window window = program.rawWindow();
    Picture picture = window.waitForPicture([](const Picture &shot) { return shot.fraction(notBlack) > 0.02; });
    EXPECT_GT(picture.fraction(notBlack), 0.02) << "the window stays empty";
    picture.save(buildDir() + "/gallery/" + p.name + ".png");
    EXPECT_EQ(program.wait(Seconds(120)), 0) << program.err();
    EXPECT_FALSE(hasToolkitComplaint(program.err())) << program.err();
}

TEST_P(RawWindowProgram, SaysSoAndFailsWithoutADisplay)
{
    const ProgramEntry &p = GetParam();
    for (auto &c : withoutADisplay(p)) {
        Program program(p.name, c.options);
        EXPECT_EQ(program.wait(), 1) << c.what << "; stderr: " << program.err();
        EXPECT_NE(program.err(), "") << c.what << ": no message";
    }
    expectHeaderSays(p.name, "status 1");
}

TEST_P(ConsoleProgram, RunsToTheEnd)
{
    const ProgramEntry &p = GetParam();
    Program program(p.name, {.arguments = p.arguments});
    EXPECT_EQ(program.wait(), 0) << program.err();
    EXPECT_FALSE(hasToolkitComplaint(program.err())) << program.err();
    // The gallery shows a console program by what it printed.
    writeText(buildDir() + "/gallery/" + p.name + ".txt", program.out());
}

TEST_P(HeaderComment, NamesTheWindowTitle_AndSaysWhatItShowsHowToWorkItAndWhatItReads)
{
    const ProgramEntry &p = GetParam();
    for (const std::string &fault : headerFaults(p, programHeader(p.name)))
        ADD_FAILURE() << "examples/" << p.name << "/" << p.name << ".cpp: " << fault;
}

INSTANTIATE_TEST_SUITE_P(All, HeaderComment, ::testing::ValuesIn(manifest()), programCaseName);
INSTANTIATE_TEST_SUITE_P(All, WindowedProgram, ::testing::ValuesIn(programsWhere(&ProgramEntry::windowed)), programCaseName);
INSTANTIATE_TEST_SUITE_P(All, RawWindowProgram, ::testing::ValuesIn(programsWhere(&ProgramEntry::rawWindow)), programCaseName);
INSTANTIATE_TEST_SUITE_P(All, ConsoleProgram, ::testing::ValuesIn(programsWhere(&ProgramEntry::console)), programCaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RawWindowProgram);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConsoleProgram);
