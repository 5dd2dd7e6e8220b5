// The suite's own tools: the one reader of the manifest, which stops the
// configure step at a faulty line and names it, the check of the programs'
// opening comments, the writer of the README's table of programs, the
// gallery writer, which fails when its page leaves a program out or links
// to nothing, and the holding of a picture against a reference and its
// alternates.
//
// Each runs on a small scratch case of its own, so each fault is the only
// one: a manifest with two good programs and one broken line, a header
// comment with one thing wrong, a gallery of three programs with one piece
// taken away.

#include "harness.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <zlib.h>

#include <fstream>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include <sys/wait.h>

using namespace examples;
namespace fs = std::filesystem;

namespace {

struct CommandRun {
    int status;
    std::string output;  // standard output and error together
};

// Runs a shell command line; what it printed is kept in the test's folder.
CommandRun run(const std::string &command)
{
    static int count = 0;
    std::string log = testOutputDir() + "/command-" + std::to_string(++count) + ".txt";
    int raw = std::system((command + " >'" + log + "' 2>&1").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128, readText(log)};
}

const std::string topics = "# topic | heading\n"
                           "frame | Frame and first views\n"
                           "textures | Textures\n";

// A source tree with the manifest's reader, three program folders and one
// model; `broken`, if given, is the manifest's last line, line 7.
std::string manifestTree(const std::string &name, const std::string &broken = "")
{
    std::string top = testOutputDir() + "/" + name;
    fs::create_directories(top + "/examples");
    fs::copy_file(sourceDir() + "/examples/manifest.cmake", top + "/examples/manifest.cmake");
    writeText(top + "/examples/topics.txt", topics);
    for (const char *program : {"alpha", "beta", "gamma"})
        writeText(top + "/examples/" + program + "/" + program + ".cpp", "int main() { return 0; }\n");
    writeText(top + "/Data/models/thing.iv", "#Inventor V2.1 ascii\n# thing.iv - a cube\nCube {}\n");
    writeText(top + "/examples/programs.txt",
              "# The programs.\n"
              "#\n"
              "# name | component | title | data | arguments | teaches | topic\n"
              "alpha | render-area     | First Window |  thing.iv   | -     | Shows a thing; then more | frame\n"
              "\n"
              "beta  | console | - | thing.iv , thing.iv | 1 2 | Prints | textures\n" +
                  (broken.empty() ? "" : broken + "\n"));
    return top;
}

CommandRun readManifest(const std::string &top)
{
    return run("cmake -DEXAMPLES_SOURCE_DIR='" + top + "' -DEXAMPLES_OUTPUT_DIR='" + top + "/out' -P '" + top +
               "/examples/manifest.cmake'");
}

} // namespace

TEST(Manifest, AGoodOneIsWrittenTrimmedForTheLauncherAndTheTests)
{
    std::string top = manifestTree("good");
    CommandRun r = readManifest(top);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readText(top + "/out/programs.tsv"),
              "alpha\trender-area\tFirst Window\tthing.iv\t-\tShows a thing; then more\tframe\n"
              "beta\tconsole\t-\tthing.iv,thing.iv\t1 2\tPrints\ttextures\n");
    EXPECT_EQ(readText(top + "/out/topics.tsv"), "frame\tFrame and first views\ntextures\tTextures\n");
}

struct BrokenLine {
    const char *what, *line, *message;
};

void PrintTo(const BrokenLine &c, std::ostream *out) { *out << c.what; }

class ManifestFault : public ::testing::TestWithParam<BrokenLine> {};

// Each broken line stops the reader with the fault and the line's number,
// and leaves no table behind for the launcher or the tests to trust.
TEST_P(ManifestFault, StopsWithTheLineNumber)
{
    const BrokenLine &c = GetParam();
    std::string top = manifestTree("broken", c.line);
    CommandRun r = readManifest(top);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("programs.txt:7: ") + c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fileExists(top + "/out/programs.tsv"));
}

const BrokenLine brokenLines[] = {
    {"SixColumns", "gamma | console | - | - | - | Prints", "6 columns instead of 7"},
    {"EightColumns", "gamma | console | - | - | - | Prints | frame | more", "8 columns instead of 7"},
    {"AnEmptyColumn", "gamma | console |  | - | - | Prints | frame", "empty column (title)"},
    {"NoFolder", "delta | console | - | - | - | Prints | frame",
     "delta has no source: examples/delta/delta.cpp does not exist"},
    {"MissingData", "gamma | console | - | thing.iv, nothing.iv | - | Prints | frame",
     "gamma reads 'nothing.iv', which is not a file in Data/models"},
    {"DataThatIsAFolder", "gamma | console | - | . | - | Prints | frame", "gamma reads '.'"},
    {"UnknownComponent", "gamma | window | - | - | - | Prints | frame", "gamma has the unknown component 'window'"},
    {"UnknownTopic", "gamma | console | - | - | - | Prints | dragons", "gamma has the unknown topic 'dragons'"},
    {"ListedTwice", "alpha | console | - | - | - | Prints | frame", "alpha is listed twice"},
    {"ATopicsName", "textures | console | - | - | - | Prints | frame", "textures is also the name of a topic"},
};
INSTANTIATE_TEST_SUITE_P(Lines, ManifestFault, ::testing::ValuesIn(brokenLines),
                         [](const auto &info) { return std::string(info.param.what); });

// The build reads the manifest through the same reader: a faulty line stops
// the configure step of a copy of the suite, before anything is built.
TEST(Manifest, AFaultyLineStopsTheConfigureStep)
{
    std::string top = testOutputDir() + "/suite";
    fs::create_directories(top + "/examples");
    fs::copy_file(sourceDir() + "/CMakeLists.txt", top + "/CMakeLists.txt");
    for (const char *file : {"CMakeLists.txt", "manifest.cmake", "topics.txt"})
        fs::copy_file(sourceDir() + "/examples/" + file, top + "/examples/" + file);
    for (const auto &entry : fs::directory_iterator(sourceDir() + "/examples"))
        if (entry.is_directory()) fs::create_directory_symlink(entry.path(), top + "/examples/" + entry.path().filename().string());
    fs::create_directory_symlink(sourceDir() + "/Data", top + "/Data");
    std::string manifest = readText(sourceDir() + "/examples/programs.txt");
    int number = int(lines(manifest).size()) + 1;
    writeText(top + "/examples/programs.txt", manifest + "first-shape | render-area | Hello Cone | - | - | Again\n");

    CommandRun r = run("cmake -S '" + top + "' -B '" + top + "/build' -DEXAMPLES_TESTS=OFF");
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("programs.txt:" + std::to_string(number) + ": 6 columns instead of 7"), std::string::npos)
        << r.output;
    EXPECT_FALSE(fileExists(top + "/build/Makefile")) << "the build was generated all the same";
}

// The README's table of programs is written from the manifest by
// tests/tools/readme-table.py (./suite readme); the README as committed
// holds what the manifest says today, so a program added, renamed or
// reworded without running it fails here.
TEST(ReadmeTable, IsWhatTheManifestSays)
{
    CommandRun r = run("python3 '" + sourceDir() + "/tests/tools/readme-table.py' --check --build '" + buildDir() +
                       "' --source '" + sourceDir() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
}

// On a scratch tree: a heading per topic in the topics' order (none for a
// topic without programs), a row per program with its source, lesson, kind
// of window and its reference picture itself; a console program without
// one. A table that no longer fits the manifest fails the check, naming the
// row, and writing it anew mends it.
TEST(ReadmeTable, ListsEveryProgramUnderItsTopicWithItsReferencePicture)
{
    std::string build = testOutputDir() + "/build", source = testOutputDir() + "/source";
    writeText(build + "/topics.tsv", "frame\tFrame and first views\ntextures\tTextures\nsensors\tSensors\n");
    writeText(build + "/programs.tsv",
              "alpha\trender-area\tFirst Window\t-\t-\tShows a thing\ttextures\n"
              "beta\tconsole\t-\t-\t-\tPrints lines\tframe\n"
              "gamma\texaminer-viewer\tLast\t-\t-\tShows more\tframe\n");
    for (const char *program : {"alpha", "gamma"})
        Picture(2, 2, std::vector<unsigned char>(12, 200)).save(source + "/tests/references/" + program + "/start.png");
    const std::string begin = "<!-- The table of programs: written by ./suite readme from examples/programs.txt. -->",
                      end = "<!-- End of the table of programs. -->";
    writeText(source + "/README.md", "# Title\n\n" + begin + "\n" + end + "\n\n## After\n");
    std::string tool = "python3 '" + sourceDir() + "/tests/tools/readme-table.py' --build '" + build + "' --source '" +
                       source + "'";

    EXPECT_NE(run(tool + " --check").status, 0) << "an empty table passed the check";
    CommandRun r = run(tool);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string readme = readText(source + "/README.md");
    // Each of these, in this order.
    size_t from = 0;
    for (const std::string &text :
         {"# Title\n\n" + begin, std::string("### Frame and first views"),
          std::string("| [beta](examples/beta/beta.cpp) | Prints lines | console, no window |  |"),
          std::string("| [gamma](examples/gamma/gamma.cpp) | Shows more | examiner viewer | "
                      "<img src=\"tests/references/gamma/start.png\" width=\"100\" alt=\"gamma\"> |"),
          std::string("### Textures"),
          std::string("| [alpha](examples/alpha/alpha.cpp) | Shows a thing | render area | "
                      "<img src=\"tests/references/alpha/start.png\""),
          end + "\n\n## After\n"}) {
        size_t at = readme.find(text, from);
        EXPECT_NE(at, std::string::npos) << "not found after what came before: " << text << "\nin:\n" << readme;
        if (at != std::string::npos) from = at + text.size();
    }
    EXPECT_EQ(readme.find("### Sensors"), std::string::npos) << readme;
    EXPECT_EQ(run(tool + " --check").status, 0);

    writeText(build + "/programs.tsv", readText(build + "/programs.tsv") + "delta\tconsole\t-\t-\t-\tNew\tsensors\n");
    r = run(tool + " --check");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("+| [delta](examples/delta/delta.cpp) | New |"), std::string::npos) << r.output;
    EXPECT_EQ(readText(source + "/README.md"), readme) << "the check wrote the README";
}

namespace {

// A header comment as the programs open with, for a windowed program titled
// "First Window", with one line changed by each case below.
const std::string goodHeader = "/*\n"
                               " * alpha: \"First Window\"\n"
                               " *\n"
                               " * Shows:    a thing, drawn\n"
                               " *           in a render area.\n"
                               " * Controls: none; close the window to quit.\n"
                               " * Data:     none.\n"
                               " */\n"
                               "int main() { return 0; }\n";

struct HeaderCase {
    const char *what, *component, *from, *to, *fault;  // "" for fault: none
};

void PrintTo(const HeaderCase &c, std::ostream *out) { *out << c.what; }

class HeaderCheck : public ::testing::TestWithParam<HeaderCase> {};

} // namespace

TEST_P(HeaderCheck, FindsTheOneFault)
{
    const HeaderCase &c = GetParam();
    std::string source = goodHeader;
    size_t at = source.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    source.replace(at, std::string(c.from).size(), c.to);
    ProgramEntry entry{.name = "alpha", .component = c.component,
                       .title = std::string(c.component) == "render-area" ? "First Window" : ""};
    std::vector<std::string> faults = headerFaults(entry, readHeader(source));
    std::string said;
    for (const auto &f : faults) said += f + "\n";
    if (*c.fault == 0) {
        EXPECT_TRUE(faults.empty()) << said;
        return;
    }
    ASSERT_EQ(faults.size(), 1u) << said;
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << said;
}

const HeaderCase headerCases[] = {
    {"AsWritten", "render-area", "", "", ""},
    {"AConsoleProgram", "console", "\"First Window\"", "no window", ""},
    {"ABareWindow", "raw-window", "\"First Window\"", "no title (a bare X window)", ""},
    {"AnotherTitle", "render-area", "First Window", "First Windows", "the window's title is \"First Window\""},
    {"TheTitleUnquoted", "render-area", "\"First Window\"", "First Window", "in double quotes"},
    {"ATitleForAConsoleProgram", "console", "", "", "a console program's says 'no window'"},
    {"ATitleForABareWindow", "raw-window", "", "", "its line begins 'no title'"},
    {"AnotherName", "render-area", "alpha:", "beta:", "names 'beta', not alpha"},
    {"NoShows", "render-area", "Shows:   ", "Showing:", "no Shows: paragraph"},
    {"AnEmptyControls", "render-area", "none; close the window to quit.", "", "Controls: says nothing"},
    {"NoData", "render-area", " * Data:     none.\n", "", "no Data: paragraph"},
};
INSTANTIATE_TEST_SUITE_P(Headers, HeaderCheck, ::testing::ValuesIn(headerCases),
                         [](const auto &info) { return std::string(info.param.what); });

namespace {

// A copy of the suite's entry point and manifest in a scratch tree, without
// a build: what ./suite does there before it builds anything.
std::string launcherTree()
{
    std::string top = testOutputDir() + "/launcher";
    fs::create_directories(top + "/examples");
    fs::create_directories(top + "/setup");
    for (const char *file : {"suite", "CMakeLists.txt", "examples/CMakeLists.txt", "examples/manifest.cmake",
                             "examples/programs.txt", "examples/topics.txt"})
        fs::copy_file(sourceDir() + "/" + file, top + "/" + file);
    for (const auto &list : fs::directory_iterator(sourceDir() + "/setup"))
        fs::copy_file(list.path(), top + "/setup/" + list.path().filename().string());
    for (const auto &entry : fs::directory_iterator(sourceDir() + "/examples")) {
        std::string copy = top + "/examples/" + entry.path().filename().string();
        if (!fs::exists(copy)) fs::create_symlink(entry.path(), copy);
    }
    fs::create_directory_symlink(sourceDir() + "/Data", top + "/Data");
    fs::create_directory_symlink(sourceDir() + "/tests", top + "/tests");
    return top;
}

} // namespace

// ./suite run NAME on a tree without a build builds that program alone, with
// what it links, and starts it: here without a display, so it ends at once
// with status 1 (every-program.cpp holds that against a window's run).
TEST(Launcher, RunBuildsTheOneProgramAndStartsIt)
{
    std::string top = launcherTree();
    CommandRun r = run("cd '" + top + "' && env -u DISPLAY -u WAYLAND_DISPLAY ./suite run first-shape");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Starting first-shape"), std::string::npos) << r.output;
    EXPECT_TRUE(fileExists(top + "/build/examples/first-shape/first-shape")) << r.output;
    for (const auto &p : manifest()) {
        if (p.name == "first-shape") continue;
        EXPECT_FALSE(fileExists(top + "/build/examples/" + p.name + "/" + p.name)) << p.name << " was built too";
    }
    EXPECT_FALSE(fileExists(top + "/build/tests/every-program-test")) << "the tests were built too";
}

// A name that is no program's is refused with the names to choose from and
// status 2, before a build is even configured.
TEST(Launcher, RefusesAnUnknownProgramWithTheNamesBeforeBuildingAnything)
{
    std::string top = launcherTree();
    for (const char *command : {"test first-shape no-such-program", "run no-such-program", "references no-such-program"}) {
        SCOPED_TRACE(command);
        CommandRun r = run("cd '" + top + "' && ./suite " + command);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("No program named 'no-such-program'"), std::string::npos) << r.output;
        for (const auto &p : manifest()) EXPECT_NE(r.output.find(p.name), std::string::npos) << p.name;
        EXPECT_FALSE(fileExists(top + "/build/CMakeCache.txt")) << "a build was configured";
    }
}

// Under CTest a test may start only the programs it is labelled with, so a
// run of one program's tests leaves none of them out.
TEST(Launcher, ATestStartsNoProgramItIsNotLabelledWith)
{
    setenv("EXAMPLES_TEST_PROGRAMS", "first-shape,inspect-shape", 1);
    try {
        Program program("labelled-nodes");
        ADD_FAILURE() << "labelled-nodes was started";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("starts labelled-nodes, which is not among the programs it is labelled with"),
                  std::string::npos)
            << e.what();
    }
}

namespace {

// A build folder as a test run leaves it, for three programs: two windowed
// ones with their pictures and a console one with what it printed.
struct GalleryTree {
    std::string build, source;
};

GalleryTree galleryTree()
{
    GalleryTree t{testOutputDir() + "/build", testOutputDir() + "/source"};
    writeText(t.build + "/topics.tsv", "frame\tFrame and first views\ntextures\tTextures\nsensors\tSensors\n");
    writeText(t.build + "/programs.tsv",
              "alpha\trender-area\tFirst Window\t-\t-\tShows a thing\tframe\n"
              "beta\tconsole\t-\tthing.iv\t-\tPrints <lines>\ttextures\n"
              "gamma\texaminer-viewer\tThird & Last\t-\t-\tShows more\tframe\n");
    for (const char *program : {"alpha", "beta", "gamma"})
        writeText(t.source + "/examples/" + program + "/" + program + ".cpp",
                  std::string("/*\n * ") + program + ": a program\n *\n * Shows:    a thing.\n"
                  " * Controls: drag the " + program + "\n *           with the left button.\n"
                  " * Data:     none.\n */\n#include <Inventor/nodes/SoCone.h>\n\nint main()\n{\n"
                  "    startTheFrame();\n    SoCone *" + program + "Cone = new SoCone;\n    return 0;\n}\n");
    writeText(t.source + "/tests/lessons.cpp", "// The alpha thing shows. It shows well.\nTEST(Alpha, ShowsItsThing)\n{\n}\n\n"
                                               "TEST(Gamma, AnswersAClick_AndSaysSo)\n{\n}\n");
    for (const char *program : {"alpha", "gamma"}) {
        Picture(2, 2, std::vector<unsigned char>(12, 200)).save(t.build + "/gallery/" + program + ".png");
        Picture(2, 2, std::vector<unsigned char>(12, 200)).save(t.source + "/tests/references/" + program + "/start.png");
    }
    std::string printed;
    for (int i = 1; i <= 20; ++i) printed += "line " + std::to_string(i) + (i == 1 ? " <&>" : "") + "\n";
    writeText(t.build + "/gallery/beta.txt", printed);
    // alpha moves by itself: three frames; gamma answers a click.
    writeText(t.build + "/gallery/motion.tsv", "moving\talpha\nbefore-after\tgamma\n");
    MovingPicture motion;
    for (int k = 0; k < 3; ++k) {
        std::vector<unsigned char> rgb(4 * 4 * 3, 20);
        rgb[3 * (5 * k)] = 250;  // a red pixel moving along the diagonal
        motion.add(Picture(4, 4, rgb), Seconds(0.1));
    }
    motion.save(t.build + "/gallery/alpha.moving.png");
    writeText(t.build + "/gallery/alpha.moving.txt", "A pixel <along> the diagonal\n");
    for (const char *part : {"before", "after"})
        Picture(2, 2, std::vector<unsigned char>(12, 90)).save(t.build + "/gallery/gamma." + part + ".png");
    writeText(t.build + "/gallery/gamma.did.txt", "Clicked it & it changed\n");
    writeText(t.build + "/gallery/gamma.printed.txt", "path <here>\n");
    return t;
}

// A moving picture with its `nth` chunk of a type changed by `change` (the
// CRC made right again unless `keepCrc`).
void editChunk(const std::string &path, const std::string &type, const std::function<void(std::string &)> &change,
               bool keepCrc = false, int nth = 0)
{
    std::string png = readText(path);
    size_t at = png.find(type);
    for (int i = 0; i < nth && at != std::string::npos; ++i) at = png.find(type, at + 4);
    ASSERT_NE(at, std::string::npos) << "no " << type << " chunk";
    size_t start = at - 4;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | (unsigned char)png[start + i];
    std::string body = png.substr(at + 4, length);
    change(body);
    ASSERT_EQ(body.size(), length);
    png.replace(at + 4, length, body);
    if (!keepCrc) {
        std::string typed = png.substr(at, 4 + length);
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size())));
        for (int i = 0; i < 4; ++i) png[at + 4 + length + i] = char(crc >> (24 - 8 * i));
    }
    std::ofstream(path, std::ios::binary) << png;
}

CommandRun writeGallery(const GalleryTree &t)
{
    return run("python3 '" + sourceDir() + "/tests/gallery.py' --build '" + t.build + "' --source '" + t.source + "'");
}

} // namespace

TEST(Gallery, ShowsEachProgramUnderItsTopicWithItsLessonControlsSourceAndPictureOrOutput)
{
    GalleryTree t = galleryTree();
    CommandRun r = writeGallery(t);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string index = readText(t.build + "/gallery/index.html");
    auto at = [&](const std::string &text) { return index.find(text); };
    // Under their topics, in the topics' order; a topic without programs has no heading.
    ASSERT_NE(at("id=\"frame\""), std::string::npos);
    ASSERT_NE(at("id=\"textures\""), std::string::npos);
    EXPECT_EQ(at("id=\"sensors\""), std::string::npos);
    ASSERT_NE(at("id=\"alpha\""), std::string::npos);
    ASSERT_NE(at("id=\"beta\""), std::string::npos);
    EXPECT_LT(at("id=\"frame\""), at("id=\"alpha\""));
    EXPECT_LT(at("id=\"gamma\""), at("id=\"textures\""));
    EXPECT_LT(at("id=\"textures\""), at("id=\"beta\""));
    // Each card: its reviewed reference, its title and lesson, escaped, and its page.
    EXPECT_NE(at("<a href=\"alpha.html\"><img src=\"../../source/tests/references/alpha/start.png\""), std::string::npos);
    EXPECT_NE(at("&ldquo;Third &amp; Last&rdquo;"), std::string::npos);
    EXPECT_NE(at("Prints &lt;lines&gt;"), std::string::npos);
    // The console program by the first lines it printed, not a picture.
    EXPECT_EQ(at("beta.png"), std::string::npos);
    EXPECT_EQ(at("references/beta"), std::string::npos);
    EXPECT_NE(at("line 1 &lt;&amp;&gt;\nline 2"), std::string::npos);
    EXPECT_NE(at("line 10\n"), std::string::npos);
    EXPECT_EQ(at("line 11"), std::string::npos);

    // Each page: controls from the header, the lines joined; its source
    // linked; the picture of its last test run; a console program's whole output.
    std::string gamma = readText(t.build + "/gallery/gamma.html"), beta = readText(t.build + "/gallery/beta.html");
    EXPECT_NE(gamma.find("drag the gamma with the left button."), std::string::npos) << gamma;
    EXPECT_NE(gamma.find("&ldquo;Third &amp; Last&rdquo;"), std::string::npos);
    EXPECT_NE(gamma.find("<img src=\"gamma.png\""), std::string::npos);
    EXPECT_NE(gamma.find("<img src=\"../../source/tests/references/gamma/start.png\""), std::string::npos);
    EXPECT_NE(beta.find("href=\"../../source/examples/beta/beta.cpp\""), std::string::npos);
    EXPECT_NE(beta.find("line 1 &lt;&amp;&gt;\nline 2"), std::string::npos);
    EXPECT_NE(beta.find("line 20"), std::string::npos);
    EXPECT_EQ(beta.find("beta.png"), std::string::npos);
}

// A page per program, walked in the manifest's order (previous and next,
// round from the last to the first) beside its topic's other programs; its
// source coloured, with the lines that are its own marked and the shared
// frame and header not; and the tests that name it, each with the first
// sentence of its comment or, without one, its name in words.
TEST(Gallery, GivesEachProgramAPageWithItsSourcesOwnLinesMarkedAndItsTests)
{
    GalleryTree t = galleryTree();
    CommandRun r = writeGallery(t);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string alpha = readText(t.build + "/gallery/alpha.html"), gamma = readText(t.build + "/gallery/gamma.html");
    EXPECT_NE(alpha.find("href=\"gamma.html\" rel=\"prev\""), std::string::npos) << alpha;
    EXPECT_NE(alpha.find("href=\"beta.html\" rel=\"next\""), std::string::npos);
    EXPECT_NE(gamma.find("href=\"alpha.html\" rel=\"next\""), std::string::npos) << gamma;
    EXPECT_NE(alpha.find("href=\"gamma.html\" class=\"sibling\""), std::string::npos);
    EXPECT_EQ(alpha.find("href=\"beta.html\" class=\"sibling\""), std::string::npos);

    // The marked lines: each a span of class hll in the coloured source.
    std::vector<std::string> marked;
    for (size_t at = alpha.find("<span class=\"hll\">"); at != std::string::npos;
         at = alpha.find("<span class=\"hll\">", at + 1)) {
        std::string line = alpha.substr(at, alpha.find('\n', at) - at);
        marked.push_back(std::regex_replace(line, std::regex("<[^>]*>"), ""));
    }
    ASSERT_EQ(marked.size(), 1u) << alpha;
    EXPECT_NE(marked[0].find("SoCone *alphaCone = new SoCone;"), std::string::npos) << marked[0];
    EXPECT_NE(alpha.find("<span class=\"n\">startTheFrame</span>"), std::string::npos) << "the source is not coloured";

    EXPECT_NE(alpha.find("<code>lessons.Alpha.ShowsItsThing</code>: The alpha thing shows.</li>"), std::string::npos)
        << alpha;
    EXPECT_NE(gamma.find("<code>lessons.Gamma.AnswersAClick_AndSaysSo</code>: Answers a click, and says so.</li>"),
              std::string::npos) << gamma;
    EXPECT_EQ(gamma.find("ShowsItsThing"), std::string::npos);
}

// Without a test run (./suite gallery on a fresh clone) the pages are
// written from the repository alone: each says what a test run would add
// instead of linking to a picture that is not there, and nothing is missing.
TEST(Gallery, WithoutATestRunSaysWhatIsMissingInsteadOfShowingBrokenPictures)
{
    GalleryTree t = galleryTree();
    for (const char *made : {"alpha.png", "gamma.png", "beta.txt", "motion.tsv", "alpha.moving.png",
                             "gamma.before.png", "gamma.after.png"})
        fs::remove(t.build + "/gallery/" + made);
    CommandRun r = run("python3 '" + sourceDir() + "/tests/gallery.py' --without-tests --build '" + t.build +
                       "' --source '" + t.source + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string alpha = readText(t.build + "/gallery/alpha.html"), beta = readText(t.build + "/gallery/beta.html");
    EXPECT_EQ(alpha.find("alpha.png"), std::string::npos) << alpha;
    EXPECT_EQ(alpha.find("alpha.moving.png"), std::string::npos);
    EXPECT_NE(alpha.find("this build has no test run: its window as a test run sees it; its moving picture"),
              std::string::npos) << alpha;
    EXPECT_NE(alpha.find("<img src=\"../../source/tests/references/alpha/start.png\""), std::string::npos);
    EXPECT_NE(beta.find("What it prints is kept by <code>./suite test</code>"), std::string::npos) << beta;
    EXPECT_EQ(writeGallery(t).status, 1) << "after a test run, the same gaps pass";
}

// A program that moves shows its moving picture, with the still for a
// browser that plays no animated PNG, and what it shows; one that answers
// input its pictures before and after, what was done and what it printed.
TEST(Gallery, ShowsTheMovingPictureWithItsStill_AndBeforeAndAfterWithWhatWasDone)
{
    GalleryTree t = galleryTree();
    CommandRun r = writeGallery(t);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string alpha = readText(t.build + "/gallery/alpha.html"), gamma = readText(t.build + "/gallery/gamma.html");
    EXPECT_NE(alpha.find("<picture><source srcset=\"alpha.moving.png\" type=\"image/apng\"><img src=\"alpha.png\""),
              std::string::npos) << alpha;
    EXPECT_NE(alpha.find("A pixel &lt;along&gt; the diagonal"), std::string::npos);
    EXPECT_EQ(gamma.find("gamma.moving.png"), std::string::npos);
    ASSERT_NE(gamma.find("<img src=\"gamma.before.png\""), std::string::npos) << gamma;
    EXPECT_LT(gamma.find("<img src=\"gamma.before.png\""), gamma.find("<img src=\"gamma.after.png\""));
    EXPECT_NE(gamma.find("Clicked it &amp; it changed"), std::string::npos);
    EXPECT_NE(gamma.find("path &lt;here&gt;"), std::string::npos);
    EXPECT_EQ(alpha.find("alpha.before.png"), std::string::npos);
}

struct GalleryGap {
    const char *what;
    std::function<void(const GalleryTree &)> take;
    const char *message;
};

void PrintTo(const GalleryGap &c, std::ostream *out) { *out << c.what; }

class GalleryFault : public ::testing::TestWithParam<GalleryGap> {};

TEST_P(GalleryFault, FailsNamingWhatIsMissing)
{
    const GalleryGap &c = GetParam();
    GalleryTree t = galleryTree();
    c.take(t);
    CommandRun r = writeGallery(t);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
}

const GalleryGap galleryGaps[] = {
    {"APicture", [](const GalleryTree &t) { fs::remove(t.build + "/gallery/gamma.png"); }, "gamma.png does not resolve"},
    {"AConsoleOutput", [](const GalleryTree &t) { fs::remove(t.build + "/gallery/beta.txt"); },
     "beta.txt, what beta prints, is missing"},
    {"ASource", [](const GalleryTree &t) { fs::remove(t.source + "/examples/alpha/alpha.cpp"); },
     "../../source/examples/alpha/alpha.cpp does not resolve"},
    {"ATopicsHeading", [](const GalleryTree &t) { writeText(t.build + "/topics.tsv", "frame\tFrame and first views\n"); },
     "no entry for beta"},
    {"AReference", [](const GalleryTree &t) { fs::remove_all(t.source + "/tests/references/gamma"); },
     "gamma has no reference pictures (tests/references/gamma/start.png)"},
    {"TheListOfMovingPictures", [](const GalleryTree &t) { fs::remove(t.build + "/gallery/motion.tsv"); },
     "motion.tsv, the list of moving pictures and before-and-after pairs, is missing"},
    {"AMovingPicture", [](const GalleryTree &t) { fs::remove(t.build + "/gallery/alpha.moving.png"); },
     "no moving picture for alpha"},
    {"AnAfterPicture", [](const GalleryTree &t) { fs::remove(t.build + "/gallery/gamma.after.png"); },
     "gamma.after.png does not resolve"},
    {"ABeforePicture", [](const GalleryTree &t) { fs::remove(t.build + "/gallery/gamma.before.png"); },
     "no before picture for gamma"},
    {"WhatWasDone", [](const GalleryTree &t) { fs::remove(t.build + "/gallery/gamma.did.txt"); },
     "nothing says what was done to gamma"},
    {"MotionInAMovingPictureOfOneFrame",
     [](const GalleryTree &t) {
         MovingPicture one;
         one.add(Picture(4, 4, std::vector<unsigned char>(48, 20)), Seconds(0.1));
         one.add(Picture(4, 4, std::vector<unsigned char>(48, 20)), Seconds(0.1));  // alike: the same frame longer
         one.save(t.build + "/gallery/alpha.moving.png");
     },
     "alpha.moving.png has 1 frame: nothing moves"},
    {"AnimationInAStillPng",
     [](const GalleryTree &t) {
         Picture(4, 4, std::vector<unsigned char>(48, 20)).save(t.build + "/gallery/alpha.moving.png");
     },
     "alpha.moving.png is a still PNG: no acTL chunk"},
    {"ARightCrc",
     [](const GalleryTree &t) {
         editChunk(t.build + "/gallery/alpha.moving.png", "fdAT", [](std::string &b) { b[b.size() - 1] ^= 1; }, true);
     },
     "the CRC of its fdAT chunk"},
    {"TheFramesSequence",
     [](const GalleryTree &t) {
         editChunk(t.build + "/gallery/alpha.moving.png", "fdAT", [](std::string &b) { b[3] = char(b[3] + 1); });
     },
     "fdAT number 3 where 2 was due"},
    {"AFramesCount",
     [](const GalleryTree &t) {
         editChunk(t.build + "/gallery/alpha.moving.png", "acTL", [](std::string &b) { b[3] = 5; });
     },
     "acTL says 5 frames, there are 3"},
    {"AFrameInsideThePicture",
     [](const GalleryTree &t) {
         // The second frame's x offset (bytes 12-15 of its fcTL) pushed off the canvas.
         editChunk(t.build + "/gallery/alpha.moving.png", "fcTL", [](std::string &b) { b[15] = 9; }, false, 1);
     },
     "frame 1 lies outside the picture"},
    {"WholeFramePixels",
     [](const GalleryTree &t) {
         editChunk(t.build + "/gallery/alpha.moving.png", "IDAT", [](std::string &b) { b[2] ^= 0x55; });
     },
     "the pixels of frame 0"},
};
INSTANTIATE_TEST_SUITE_P(Missing, GalleryFault, ::testing::ValuesIn(galleryGaps),
                         [](const auto &info) { return std::string(info.param.what); });

// The review page shows each picture that changed as the reference tests
// left it: reference, new picture and difference side by side, or the new
// one alone where there was no reference; with nothing changed it says so.
TEST(Gallery, ReviewPageShowsEachChangedPictureBesideItsReferenceAndDifference)
{
    GalleryTree t = galleryTree();
    std::string review = t.build + "/gallery/review";
    ASSERT_EQ(writeGallery(t).status, 0);
    EXPECT_NE(readText(t.build + "/gallery/review.html").find("No picture differs"), std::string::npos);

    Picture grey(2, 2, std::vector<unsigned char>(12, 200));
    for (const char *kind : {"reference", "new", "difference"}) grey.save(review + "/alpha/t02.5s." + kind + ".png");
    grey.save(review + "/gamma/start.new.png");
    CommandRun r = writeGallery(t);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string page = readText(t.build + "/gallery/review.html");
    size_t alpha = page.find("id=\"alpha-t02.5s\""), gamma = page.find("id=\"gamma-start\"");
    ASSERT_NE(alpha, std::string::npos) << page;
    ASSERT_NE(gamma, std::string::npos) << page;
    size_t reference = page.find("review/alpha/t02.5s.reference.png"), taken = page.find("review/alpha/t02.5s.new.png"),
           difference = page.find("review/alpha/t02.5s.difference.png");
    EXPECT_LT(reference, taken);
    EXPECT_LT(taken, difference);
    EXPECT_LT(difference, gamma);
    EXPECT_NE(page.find("No reference before", gamma), std::string::npos);
    EXPECT_EQ(page.find("review/gamma/start.reference.png"), std::string::npos);
}

namespace {

// A program's start picture taken anew, in a source tree under git whose
// first commit holds the old picture and the note that said why it was
// taken; each case leaves the new picture and its note as a developer may.
struct NoteCase {
    const char *what;
    std::function<void(const GalleryTree &)> leave;
    const char *shown;   // what the picture's entry on the review page says, of the three below
    const char *detail;  // and more it says, if anything
};

const char *const noteShown = "Now &lt;seen&gt; from the side &amp; lit", *const noReason = "no reason given",
                  *const failed = "failed its test";

void PrintTo(const NoteCase &c, std::ostream *out) { *out << c.what; }

const Picture oldStart(2, 2, std::vector<unsigned char>(12, 200)), newStart(2, 2, std::vector<unsigned char>(12, 90));

std::string referenceOf(const GalleryTree &t, const std::string &file)
{
    return t.source + "/tests/references/alpha/" + file;
}

void commit(const GalleryTree &t)
{
    CommandRun r = run("git -C '" + t.source + "' add -A && git -C '" + t.source +
                       "' -c user.name=Reviewer -c user.email=reviewer@example.invalid commit -q -m step");
    ASSERT_EQ(r.status, 0) << r.output;
}

// As ./suite references leaves a picture it took anew: in the reference's
// place, and on the review page beside the old one.
void takeAnew(const GalleryTree &t)
{
    newStart.save(referenceOf(t, "start.png"));
    newStart.save(t.build + "/gallery/review/alpha/start.new.png");
    oldStart.save(t.build + "/gallery/review/alpha/start.reference.png");
}

void writeNote(const GalleryTree &t) { writeText(referenceOf(t, "start.why"), "Now <seen> from the side & lit\n"); }

class ReviewNote : public ::testing::TestWithParam<NoteCase> {};

} // namespace

TEST_P(ReviewNote, SaysWhyThePictureWasTakenAnewOrThatNoReasonIsGiven)
{
    GalleryTree t = galleryTree();
    oldStart.save(referenceOf(t, "start.png"));
    writeText(referenceOf(t, "start.why"), "The first picture of alpha\n");
    ASSERT_EQ(run("git -C '" + t.source + "' init -q").status, 0);
    commit(t);
    GetParam().leave(t);
    CommandRun r = writeGallery(t);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string page = readText(t.build + "/gallery/review.html");
    size_t at = page.find("id=\"alpha-start\"");
    ASSERT_NE(at, std::string::npos) << page;
    std::string entry = page.substr(at, page.find("</div>", at) - at);
    for (const char *said : {noteShown, noReason, failed})
        EXPECT_EQ(entry.find(said) != std::string::npos, said == GetParam().shown) << said << "\n" << entry;
    EXPECT_NE(entry.find(GetParam().detail), std::string::npos) << entry;
    EXPECT_EQ(entry.find("The first picture of alpha"), std::string::npos) << "the old picture's note shown";
}

const NoteCase noteCases[] = {
    {"NoteWrittenNotYetCommitted", [](const GalleryTree &t) { takeAnew(t), writeNote(t); }, noteShown, ""},
    {"NoteCommittedWithThePicture", [](const GalleryTree &t) { takeAnew(t), writeNote(t), commit(t); }, noteShown, ""},
    {"NoteCommittedAfterThePicture", [](const GalleryTree &t) { takeAnew(t), commit(t), writeNote(t), commit(t); },
     noteShown, ""},
    {"NoNote", [](const GalleryTree &t) { takeAnew(t), fs::remove(referenceOf(t, "start.why")); }, noReason,
     "no note tests/references/alpha/start.why"},
    {"OldNoteLeftAsItWas", [](const GalleryTree &t) { takeAnew(t); }, noReason,
     "tests/references/alpha/start.why is older than the picture"},
    {"OldNoteLeftAsItWasThePictureCommitted", [](const GalleryTree &t) { takeAnew(t), commit(t); }, noReason,
     "tests/references/alpha/start.why is older than the picture"},
    // A picture that failed its test, as ./suite test leaves it: the
    // reference stays, and there is nothing to explain.
    {"NotTakenAnew",
     [](const GalleryTree &t) {
         newStart.save(t.build + "/gallery/review/alpha/start.new.png");
         oldStart.save(t.build + "/gallery/review/alpha/start.reference.png");
     },
     failed, ""},
};
INSTANTIATE_TEST_SUITE_P(Gallery, ReviewNote, ::testing::ValuesIn(noteCases),
                         [](const auto &info) { return std::string(info.param.what); });

// A moment's reviewed alternates: a picture passes when it matches any of
// them; one that matches none fails, named against the closest; taken anew
// for another platform it is added as the next alternate, the first staying
// as it was. Small pictures in a scratch folder of references.
namespace {

struct AlternatesCase {
    const char *name;
    unsigned char shade;       // the picture held: every pixel this grey
    bool passes;
    const char *closest;       // named in the failure
};
void PrintTo(const AlternatesCase &c, std::ostream *out) { *out << c.name; }

class ReferenceAlternates : public ::testing::TestWithParam<AlternatesCase> {
protected:
    void SetUp() override
    {
        // A program name of this test's own: a picture that fails leaves its
        // review in build/gallery/review/NAME, which cases running side by
        // side must not share.
        fixture = "fixture-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fixture = std::regex_replace(fixture, std::regex("[^A-Za-z0-9-]"), "-");
        folder = testOutputDir() + "/references";
        fs::create_directories(folder + "/" + fixture);
        grey(100).save(folder + "/" + fixture + "/start.png");
        grey(150).save(folder + "/" + fixture + "/start_1.png");
        grey(200).save(folder + "/" + fixture + "/start_2.png");
        setenv("EXAMPLES_REFERENCE_DIR", folder.c_str(), 1);
        unsetenv("EXAMPLES_REFERENCES");  // held, not taken, unless a case says so
    }
    void TearDown() override
    {
        unsetenv("EXAMPLES_REFERENCE_DIR");
        unsetenv("EXAMPLES_REFERENCES");
        fs::remove_all(buildDir() + "/gallery/review/" + fixture);
    }
    static Picture grey(unsigned char shade) { return Picture(20, 10, std::vector<unsigned char>(600, shade)); }
    std::string folder, fixture;
};

TEST_P(ReferenceAlternates, APicturePassesWhenItMatchesAnyOfThem)
{
    const AlternatesCase &c = GetParam();
    if (c.passes) {
        EXPECT_TRUE(expectReference(fixture, "start", grey(c.shade)));
        return;
    }
    std::string message;
    {
        ::testing::TestPartResultArray failures;
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_FALSE(expectReference(fixture, "start", grey(c.shade)));
        ASSERT_EQ(failures.size(), 1);
        message = failures.GetTestPartResult(0).message();
    }
    EXPECT_NE(message.find("from the closest, " + std::string(c.closest)), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceAlternates,
                         ::testing::Values(AlternatesCase{"TheFirst", 100, true, ""},
                                           AlternatesCase{"TheFirstAlternate", 150, true, ""},
                                           AlternatesCase{"TheLastAlternate", 200, true, ""},
                                           AlternatesCase{"NoneNearTheFirst", 60, false, "start.png"},
                                           AlternatesCase{"NoneNearTheLast", 240, false, "start_2.png"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReferenceAlternates, TakenForAnotherPlatformANewPictureIsAddedAsTheNextAlternate)
{
    setenv("EXAMPLES_REFERENCES", "alternate", 1);
    EXPECT_TRUE(expectReference(fixture, "start", grey(150)));
    EXPECT_FALSE(fs::exists(folder + "/" + fixture + "/start_3.png")) << "a picture that matches was added again";
    EXPECT_TRUE(expectReference(fixture, "start", grey(30)));
    EXPECT_EQ(Picture::load(folder + "/" + fixture + "/start_3.png").differences(grey(30), 0), 0);
    EXPECT_EQ(Picture::load(folder + "/" + fixture + "/start.png").differences(grey(100), 0), 0) << "the first was replaced";
    EXPECT_EQ(referenceAlternates(fixture, "start").size(), 4u);

    // Taken anew on the first platform, it replaces the first.
    setenv("EXAMPLES_REFERENCES", "write", 1);
    EXPECT_TRUE(expectReference(fixture, "start", grey(70)));
    EXPECT_EQ(Picture::load(folder + "/" + fixture + "/start.png").differences(grey(70), 0), 0);
}

} // namespace
