// The suite's data files: every model reads without a word from the
// toolkit and says what it is in a comment; every image is an SGI RGB file
// with 8 bits per channel that the toolkit reads; every generated file is what its generator
// makes today.

#include "harness.h"

#include <gtest/gtest.h>

#include <Inventor/SbImage.h>
#include <Inventor/nodes/SoNode.h>

#include <cstdio>
#include <filesystem>

using namespace examples;
namespace fs = std::filesystem;

namespace {

// Looks only at the folder itself, not at folders within it, and compares the extension with its
// dot, as in ".iv". A folder that doesn't exist makes the iterator throw.
std::vector<fs::path> filesIn(const std::string &dir, const std::string &extension)
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(dir))
        if (entry.path().extension() == extension) files.push_back(entry.path());
    // The directory iterator gives entries in no set order; sorting keeps the order of files and
    // test cases the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string models() { return sourceDir() + "/Data/models"; }

// Goes through the shell and captures standard output alone. A command that ends with a status
// other than 0 fails the calling test, but what it wrote is still returned.
std::string run(const std::string &command)
{
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // pclose waits for the command to end, so it comes after the loop has emptied the pipe: a
    // command blocked on a full pipe would never end.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

} // namespace

TEST(DataFiles, EveryModelReadsCleanlyAndSaysWhatItIs)
{
    std::vector<fs::path> files = filesIn(models(), ".iv");
    ASSERT_FALSE(files.empty());
    for (const auto &file : files) {
        SCOPED_TRACE(file.filename().string());
        std::string messages;
        SoNode *scene = readScene(file.string(), &messages);
        ASSERT_TRUE(scene) << messages;
        EXPECT_EQ(messages, "") << "the toolkit complained while reading";
        scene->unref();

        std::vector<std::string> text = lines(readText(file.string()));
        ASSERT_FALSE(text.empty());
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the text.
        EXPECT_EQ(text[0].rfind("#Inventor V2.", 0), 0u) << "no Inventor header";
        bool described = false;
        // Covers the second to the tenth line; the first is the header checked above.
        for (size_t i = 1; i < text.size() && i < 10; ++i)
            if (text[i].rfind("# " + file.filename().string(), 0) == 0) described = true;
        EXPECT_TRUE(described) << "no comment near the top that names the file and says what it is";
        EXPECT_LT(fs::file_size(file), 200u * 1024) << "too large for a lesson's model";
    }
}

// Each image of Data/models is a case of its own, read as a texture node
// reads it: through the toolkit's image loader.
std::vector<std::string> images()
{
    // Bare names, since each becomes a test parameter and part of a case's name; the test puts the
    // folder back in front. GoogleTest calls this while registering the cases, before any test
    // runs.
    std::vector<std::string> names;
    for (const auto &file : filesIn(models(), ".rgb")) names.push_back(file.filename().string());
    return names;
}

class DataImage : public ::testing::TestWithParam<std::string> {};

TEST_P(DataImage, IsAnSgiImageWithEightBitsPerChannelThatTheToolkitReads)
{
    const std::string path = models() + "/" + GetParam();
    std::string bytes = readText(path);
    // Must stay fatal: the header bytes read below, up to offset 11, rely on this length.
    ASSERT_GE(bytes.size(), 512u) << "shorter than the header";
    // The header's numbers are big-endian: bytes 1 and 218 give 1 * 256 + 218 = 474. The casts
    // keep bytes above 127 from turning negative where char is signed.
    auto u16 = [&](size_t at) { return (unsigned(uint8_t(bytes[at])) << 8) | uint8_t(bytes[at + 1]); };
    ASSERT_EQ(u16(0), 474u) << "not an SGI image";
    EXPECT_EQ(uint8_t(bytes[3]), 1u) << "not 8 bits per channel";
    const int width = int(u16(6)), height = int(u16(8)), channels = int(u16(10));

    initToolkit();
    SbImage image;
    ASSERT_TRUE(image.readFile(SbString(path.c_str()))) << "the toolkit cannot read it";
    SbVec2s size;
    int components = 0;
    ASSERT_TRUE(image.getValue(size, components)) << "the toolkit read no pixels";
    EXPECT_EQ(size[0], width);
    EXPECT_EQ(size[1], height);
    EXPECT_EQ(components, channels);
    EXPECT_TRUE(components == 3 || components == 4) << "not a colour image";
    // n & (n - 1) clears the lowest set bit, so only a power of two leaves 0: 64 & 63 is 0, but 96
    // & 95 is 64.
    auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    EXPECT_TRUE(powerOfTwo(width) && powerOfTwo(height)) << width << " x " << height << " is not a texture size";
}
INSTANTIATE_TEST_SUITE_P(DataFiles, DataImage, ::testing::ValuesIn(images()),
                         [](const auto &info) {
                             // GoogleTest takes only letters, digits and underscores in a case's
                             // name, so "a-b.rgb" becomes "a_b_rgb".
                             std::string n = info.param;
                             for (char &c : n)
                                 if (!isalnum(uint8_t(c))) c = '_';
                             return n;
                         });
// Until the suite has an image, there is no such case.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DataImage);

TEST(DataFiles, EveryGeneratedFileIsWhatItsGeneratorMakes)
{
    std::vector<fs::path> generators = filesIn(sourceDir() + "/Data/generators", ".py");
    ASSERT_FALSE(generators.empty());
    for (const auto &generator : generators) {
        // Data/generators/NAME.py writes Data/models/NAME.* on standard output;
        // _NAME.py holds what several generators share.
        if (generator.filename().string()[0] == '_') continue;
        SCOPED_TRACE(generator.filename().string());
        std::vector<fs::path> made;
        for (const auto &entry : fs::directory_iterator(models()))
            if (entry.path().stem() == generator.stem()) made.push_back(entry.path());
        // Fatal, as made[0] is used below: neither no match nor two files with the same stem will
        // do.
        ASSERT_EQ(made.size(), 1u) << "no single file in Data/models for this generator";
        // The variable keeps Python from leaving __pycache__ in the source tree when generators
        // import shared code. Comparing inside EXPECT_TRUE keeps a mismatch from printing both
        // files whole.
        EXPECT_TRUE(run("PYTHONDONTWRITEBYTECODE=1 python3 '" + generator.string() + "'") == readText(made[0].string()))
            << made[0].filename() << " differs from what its generator makes now";
    }
}
