// references.cpp - holding a window's picture against its reviewed
// reference, and taking references anew (./suite references).
//
// The rule and how it was chosen: tests/README.md, "Reference pictures".

#include "internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace examples {

const ReferenceRule referenceRule = {16, 100};

namespace {

std::string referenceMode()
{
    const char *mode = std::getenv("EXAMPLES_REFERENCES");
    return mode ? mode : "";
}

// EXAMPLES_REFERENCES=write puts a picture that matches none of the
// references in place of the first; =alternate adds it as the next
// alternate, for a platform that draws what is not the lesson otherwise.
bool writing() { return referenceMode() == "write" || referenceMode() == "alternate"; }

std::string referenceDir()
{
    const char *dir = std::getenv("EXAMPLES_REFERENCE_DIR");
    return dir && *dir ? dir : sourceDir() + "/tests/references";
}

std::string reviewDir(const std::string &program) { return buildDir() + "/gallery/review/" + program; }

// How many pixels differ by more than each of these channel differences:
// kept beside every comparison, so the rule's margins can be read off the
// test output of runs on other machines.
const int histogramSteps[] = {0, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128};

std::string histogram(const Picture &reference, const Picture &taken)
{
    std::ostringstream text;
    if (reference.width() != taken.width() || reference.height() != taken.height()) {
        text << "sizes " << reference.width() << "x" << reference.height() << " " << taken.width() << "x"
             << taken.height() << "\n";
        return text.str();
    }
    long over[std::size(histogramSteps)] = {};
    for (int y = 0; y < taken.height(); ++y)
        for (int x = 0; x < taken.width(); ++x) {
            Rgb a = reference.at(x, y), b = taken.at(x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            for (size_t i = 0; i < std::size(histogramSteps); ++i)
                if (d > histogramSteps[i]) ++over[i];
        }
    text << "pixels " << long(taken.width()) * taken.height() << "\n";
    for (size_t i = 0; i < std::size(histogramSteps); ++i)
        text << "over " << histogramSteps[i] << " " << over[i] << "\n";
    return text.str();
}

// A picture that stands still: three shots in a row alike to the last
// pixel, taken after the platform's redraws of a newly shown window
// (first-frame.cpp, up to a second after it shows) are done.
Picture stillPicture(const Window &window, Seconds timeout)
{
    while (std::chrono::steady_clock::now() - window.program().started() < Seconds(3)) pause(Seconds(0.1));
    Picture last = window.shot();
    int alike = 0;
    waitUntil([&] {
        pause(Seconds(0.4));
        Picture now = window.shot();
        alike = !now.empty() && now.differences(last, 0) == 0 ? alike + 1 : 0;
        last = now;
        return alike >= 2;
    }, timeout);
    if (alike < 2) ADD_FAILURE() << "the picture never stood still to be taken as a reference";
    return last;
}

} // namespace

std::string referencePath(const std::string &program, const std::string &moment)
{
    return referenceDir() + "/" + program + "/" + moment + ".png";
}

std::string momentName(Seconds sinceStart)
{
    double t = sinceStart.count();
    if (t == 0) return "start";
    char text[32];
    // As many decimals as the moment has, one at least, three at most.
    int decimals = 1;
    while (decimals < 3 && std::fabs(t * std::pow(10, decimals) - std::round(t * std::pow(10, decimals))) > 1e-6)
        ++decimals;
    std::snprintf(text, sizeof text, "t%0*.*fs", decimals + 3, decimals, t);
    return text;
}

std::vector<std::string> referenceAlternates(const std::string &program, const std::string &moment)
{
    std::vector<std::string> paths = {referencePath(program, moment)};
    for (int n = 1;; ++n) {
        std::string alternate = referenceDir() + "/" + program + "/" + moment + "_" + std::to_string(n) + ".png";
        if (!fs::exists(alternate)) break;
        paths.push_back(alternate);
    }
    return paths;
}

PictureComparison compareWithReference(const Picture &reference, const Picture &taken)
{
    PictureComparison c;
    c.sameSize = !reference.empty() && reference.width() == taken.width() && reference.height() == taken.height();
    if (!c.sameSize) {
        c.differing = std::max(long(reference.width()) * reference.height(), long(taken.width()) * taken.height());
        return c;
    }
    for (int y = 0; y < taken.height(); ++y)
        for (int x = 0; x < taken.width(); ++x) {
            Rgb a = reference.at(x, y), b = taken.at(x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            c.largest = std::max(c.largest, d);
            if (d > referenceRule.colourDistance) ++c.differing;
        }
    return c;
}

Picture differencePicture(const Picture &reference, const Picture &taken)
{
    if (reference.width() != taken.width() || reference.height() != taken.height()) return taken;
    std::vector<unsigned char> rgb;
    rgb.reserve(size_t(taken.width()) * taken.height() * 3);
    for (int y = 0; y < taken.height(); ++y)
        for (int x = 0; x < taken.width(); ++x) {
            Rgb a = reference.at(x, y), b = taken.at(x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            unsigned char grey = (unsigned char)((a.r + a.g + a.b) / 9);
            if (d > referenceRule.colourDistance)
                rgb.insert(rgb.end(), {255, 0, 0});
            else if (d > 0)
                rgb.insert(rgb.end(), {200, 200, 0});
            else
                rgb.insert(rgb.end(), {grey, grey, grey});
        }
    return Picture(taken.width(), taken.height(), std::move(rgb));
}

namespace {

// A moment's reference and its alternates, loaded; the one a picture comes
// closest to stands for them all in what a mismatch keeps and says.
struct References {
    std::vector<std::string> paths;
    std::vector<Picture> pictures;

    References(const std::string &program, const std::string &moment)
        : paths(referenceAlternates(program, moment))
    {
        for (const std::string &path : paths) pictures.push_back(Picture::load(path));
    }
    bool empty() const { return pictures.front().empty(); }
    // The index of the closest, and how close it is.
    std::pair<size_t, PictureComparison> closest(const Picture &taken) const
    {
        size_t best = 0;
        PictureComparison bestComparison;
        for (size_t i = 0; i < pictures.size(); ++i) {
            PictureComparison c = compareWithReference(pictures[i], taken);
            // Fewer pixels beyond the rule, then a smaller largest difference.
            if (i == 0 || std::make_pair(c.differing, c.largest) <
                              std::make_pair(bestComparison.differing, bestComparison.largest))
                best = i, bestComparison = c;
            if (c.alike()) return {i, c};
        }
        return {best, bestComparison};
    }
    // Where a picture that matches none is written.
    std::string writePath() const
    {
        if (referenceMode() != "alternate" || empty()) return paths.front();
        std::string first = paths.front();
        return first.substr(0, first.size() - 4) + "_" + std::to_string(paths.size()) + ".png";
    }
    // The first, and its alternates if it has any, for a message.
    std::string names() const
    {
        std::string text = paths.front();
        for (size_t i = 1; i < paths.size(); ++i)
            text += (i == 1 ? " (or " : ", ") + fs::path(paths[i]).filename().string() + (i + 1 == paths.size() ? ")" : "");
        return text;
    }
};

} // namespace

bool expectReference(const Window &window, const std::string &moment, Seconds timeout)
{
    const std::string program = window.program().name();
    const References references(program, moment);
    const std::string stem = testOutputDir() + "/" + program + "." + moment;
    const std::string review = reviewDir(program) + "/" + moment;
    // What an earlier run left on the review page for this picture goes,
    // the first time this test process holds it (a test may hold a picture
    // twice: the second time must not take away what the first found).
    static std::set<std::string> held;
    if (held.insert(review).second)
        for (const char *kind : {".reference.png", ".new.png", ".difference.png"}) fs::remove(review + kind);

    if (writing()) {
        Picture taken = stillPicture(window, Seconds(30));
        auto [index, comparison] = references.closest(taken);
        const Picture &reference = references.pictures[index];
        writeText(stem + ".comparison.txt", histogram(reference, taken));
        if (!references.empty() && comparison.alike()) return true;
        if (!reference.empty()) reference.save(review + ".reference.png");
        taken.save(review + ".new.png");
        if (!reference.empty()) differencePicture(reference, taken).save(review + ".difference.png");
        if (!taken.save(references.writePath())) ADD_FAILURE() << "cannot write the reference " << references.writePath();
        return true;
    }

    if (references.empty()) {
        window.shot().save(stem + ".taken.png");
        ADD_FAILURE() << "no reference picture " << references.paths.front() << " (the picture taken is " << stem
                      << ".taken.png); ./suite references " << program << " takes it, to be looked at and committed";
        return false;
    }
    Picture taken;
    size_t closest = 0;
    PictureComparison last;
    auto compare = [&] {
        taken = window.shot();
        std::tie(closest, last) = references.closest(taken);
        return last.alike();
    };
    // Alike twice, a moment apart: a picture that only passes by the
    // reference on its way (an animation the clock does not hold) fails.
    bool matched = waitUntil([&] {
        if (!compare()) return false;
        pause(Seconds(0.3));
        return compare();
    }, timeout);
    const Picture &reference = references.pictures[closest];
    writeText(stem + ".comparison.txt", histogram(reference, taken));
    if (matched) return true;
    taken.save(stem + ".taken.png");
    differencePicture(reference, taken).save(stem + ".difference.png");
    reference.save(review + ".reference.png");
    taken.save(review + ".new.png");
    differencePicture(reference, taken).save(review + ".difference.png");
    std::ostringstream why;
    if (!last.sameSize)
        why << "its size is " << taken.width() << " x " << taken.height() << ", the reference's "
            << reference.width() << " x " << reference.height();
    else
        why << last.differing << " pixels differ by more than " << referenceRule.colourDistance
            << " in a colour channel (at most " << referenceRule.pixels << " may; the largest difference is "
            << last.largest << ")";
    if (references.paths.size() > 1) why << " from the closest, " << fs::path(references.paths[closest]).filename().string();
    ADD_FAILURE() << program << " does not look like its reference " << references.names() << " (" << moment
                  << "): " << why.str() << ".\n  Taken: " << stem << ".taken.png\n  Difference (red: beyond the rule): "
                  << stem << ".difference.png\n  If the change is meant: ./suite references " << program
                  << ", look at build/gallery/review.html, and commit.";
    return false;
}

bool expectReference(const std::string &program, const std::string &moment, const Picture &taken)
{
    const References references(program, moment);
    const std::string stem = testOutputDir() + "/" + program + "." + moment;
    const std::string review = reviewDir(program) + "/" + moment;
    for (const char *kind : {".reference.png", ".new.png", ".difference.png"}) fs::remove(review + kind);
    auto [closest, c] = references.closest(taken);
    const Picture &reference = references.pictures[closest];
    writeText(stem + ".comparison.txt", histogram(reference, taken));
    if (writing()) {
        if (!references.empty() && c.alike()) return true;
        if (!reference.empty()) reference.save(review + ".reference.png");
        taken.save(review + ".new.png");
        if (!reference.empty()) differencePicture(reference, taken).save(review + ".difference.png");
        if (!taken.save(references.writePath())) ADD_FAILURE() << "cannot write the reference " << references.writePath();
        return true;
    }
    taken.save(stem + ".taken.png");
    if (references.empty()) {
        ADD_FAILURE() << "no reference picture " << references.paths.front() << " (the picture taken is " << stem
                      << ".taken.png); ./suite references " << program << " takes it, to be looked at and committed";
        return false;
    }
    if (c.alike()) return true;
    differencePicture(reference, taken).save(stem + ".difference.png");
    reference.save(review + ".reference.png");
    taken.save(review + ".new.png");
    differencePicture(reference, taken).save(review + ".difference.png");
    ADD_FAILURE() << program << "'s picture does not look like its reference " << references.names() << " ("
                  << moment << "): "
                  << (c.sameSize ? std::to_string(c.differing) + " pixels differ by more than " +
                                       std::to_string(referenceRule.colourDistance) + " in a colour channel (at most " +
                                       std::to_string(referenceRule.pixels) + " may)"
                                 : "its size is " + std::to_string(taken.width()) + " x " +
                                       std::to_string(taken.height()) + ", the reference's " +
                                       std::to_string(reference.width()) + " x " + std::to_string(reference.height()))
                  << (references.paths.size() > 1 ? " from the closest, " + fs::path(references.paths[closest]).filename().string() : "")
                  << ".\n  Taken: " << stem << ".taken.png\n  Difference (red: beyond the rule): " << stem
                  << ".difference.png\n  If the change is meant: ./suite references " << program
                  << ", look at build/gallery/review.html, and commit.";
    return false;
}

} // namespace examples
