// The suite's own tools: the one reader of the manifest, which stops the
// configure step at a faulty line and names it, the gallery writer, which
// fails when its page leaves a program out or links to nothing, and the
// holding of a picture against a reference and its alternates.
//
// Both run on small scratch trees of their own, so each fault is the only
// one: a manifest with two good programs and one broken line, a gallery of
// three programs with one piece taken away.

#include "harness.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <zlib.h>

#include <fstream>

#include <cstdlib>
#include <filesystem>
#include <functional>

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
                  " * Data:     none.\n */\nint main() { return 0; }\n");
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
    std::string page = readText(t.build + "/gallery/index.html");
    auto at = [&](const std::string &text) { return page.find(text); };
    // Under their topics, in the topics' order; a topic without programs has no heading.
    ASSERT_NE(at("id=\"frame\""), std::string::npos);
    ASSERT_NE(at("id=\"textures\""), std::string::npos);
    EXPECT_EQ(at("id=\"sensors\""), std::string::npos);
    EXPECT_LT(at("id=\"frame\""), at("id=\"alpha\""));
    EXPECT_LT(at("id=\"gamma\""), at("id=\"textures\""));
    EXPECT_LT(at("id=\"textures\""), at("id=\"beta\""));
    // Title, lesson and controls, escaped; the controls' lines joined.
    EXPECT_NE(at("&ldquo;Third &amp; Last&rdquo;"), std::string::npos);
    EXPECT_NE(at("Prints &lt;lines&gt;"), std::string::npos);
    EXPECT_NE(at("drag the gamma with the left button."), std::string::npos);
    EXPECT_NE(at("<img src=\"alpha.png\""), std::string::npos);
    EXPECT_NE(at("href=\"../../source/examples/beta/beta.cpp\""), std::string::npos);
    // The console program by the first lines it printed, not a picture.
    EXPECT_EQ(at("beta.png"), std::string::npos);
    EXPECT_NE(at("line 1 &lt;&amp;&gt;\nline 2"), std::string::npos);
    EXPECT_NE(at("line 12\n"), std::string::npos);
    EXPECT_EQ(at("line 13"), std::string::npos);
}

// A program that moves shows its moving picture, with the still for a
// browser that plays no animated PNG, and what it shows; one that answers
// input its pictures before and after, what was done and what it printed.
TEST(Gallery, ShowsTheMovingPictureWithItsStill_AndBeforeAndAfterWithWhatWasDone)
{
    GalleryTree t = galleryTree();
    CommandRun r = writeGallery(t);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string page = readText(t.build + "/gallery/index.html");
    auto at = [&](const std::string &text) { return page.find(text); };
    EXPECT_NE(at("<picture><source srcset=\"alpha.moving.png\" type=\"image/apng\"><img src=\"alpha.png\""),
              std::string::npos);
    EXPECT_NE(at("A pixel &lt;along&gt; the diagonal"), std::string::npos);
    EXPECT_EQ(at("gamma.moving.png"), std::string::npos);
    EXPECT_LT(at("id=\"gamma\""), at("<img src=\"gamma.before.png\""));
    EXPECT_LT(at("<img src=\"gamma.before.png\""), at("<img src=\"gamma.after.png\""));
    EXPECT_NE(at("Clicked it &amp; it changed"), std::string::npos);
    EXPECT_NE(at("path &lt;here&gt;"), std::string::npos);
    EXPECT_EQ(at("alpha.before.png"), std::string::npos);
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
        folder = testOutputDir() + "/references";
        fs::create_directories(folder + "/fixture");
        grey(100).save(folder + "/fixture/start.png");
        grey(150).save(folder + "/fixture/start_1.png");
        grey(200).save(folder + "/fixture/start_2.png");
        setenv("EXAMPLES_REFERENCE_DIR", folder.c_str(), 1);
        unsetenv("EXAMPLES_REFERENCES");  // held, not taken, unless a case says so
    }
    void TearDown() override
    {
        unsetenv("EXAMPLES_REFERENCE_DIR");
        unsetenv("EXAMPLES_REFERENCES");
        fs::remove_all(buildDir() + "/gallery/review/fixture");
    }
    static Picture grey(unsigned char shade) { return Picture(20, 10, std::vector<unsigned char>(600, shade)); }
    std::string folder;
};

TEST_P(ReferenceAlternates, APicturePassesWhenItMatchesAnyOfThem)
{
    const AlternatesCase &c = GetParam();
    if (c.passes) {
        EXPECT_TRUE(expectReference("fixture", "start", grey(c.shade)));
        return;
    }
    std::string message;
    {
        ::testing::TestPartResultArray failures;
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_FALSE(expectReference("fixture", "start", grey(c.shade)));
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
    EXPECT_TRUE(expectReference("fixture", "start", grey(150)));
    EXPECT_FALSE(fs::exists(folder + "/fixture/start_3.png")) << "a picture that matches was added again";
    EXPECT_TRUE(expectReference("fixture", "start", grey(30)));
    EXPECT_EQ(Picture::load(folder + "/fixture/start_3.png").differences(grey(30), 0), 0);
    EXPECT_EQ(Picture::load(folder + "/fixture/start.png").differences(grey(100), 0), 0) << "the first was replaced";
    EXPECT_EQ(referenceAlternates("fixture", "start").size(), 4u);

    // Taken anew on the first platform, it replaces the first.
    setenv("EXAMPLES_REFERENCES", "write", 1);
    EXPECT_TRUE(expectReference("fixture", "start", grey(70)));
    EXPECT_EQ(Picture::load(folder + "/fixture/start.png").differences(grey(70), 0), 0);
}

} // namespace
