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

namespace fs = std::filesystem;

namespace examples {

const ReferenceRule referenceRule = {16, 100};

namespace {

bool writing()
{
    const char *mode = std::getenv("EXAMPLES_REFERENCES");
    return mode && std::string(mode) == "write";
}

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

bool expectReference(const Window &window, const std::string &moment, Seconds timeout)
{
    const std::string program = window.program().name();
    const std::string path = referencePath(program, moment);
    const std::string stem = testOutputDir() + "/" + program + "." + moment;
    const std::string review = reviewDir(program) + "/" + moment;
    // What an earlier run left on the review page for this picture goes,
    // the first time this test process holds it (a test may hold a picture
    // twice: the second time must not take away what the first found).
    static std::set<std::string> held;
    if (held.insert(review).second)
        for (const char *kind : {".reference.png", ".new.png", ".difference.png"}) fs::remove(review + kind);
    Picture reference = Picture::load(path);

    if (writing()) {
        Picture taken = stillPicture(window, Seconds(30));
        writeText(stem + ".comparison.txt", histogram(reference, taken));
        if (!reference.empty() && compareWithReference(reference, taken).alike()) return true;
        if (!reference.empty()) reference.save(review + ".reference.png");
        taken.save(review + ".new.png");
        if (!reference.empty()) differencePicture(reference, taken).save(review + ".difference.png");
        if (!taken.save(path)) ADD_FAILURE() << "cannot write the reference " << path;
        return true;
    }

    if (reference.empty()) {
        window.shot().save(stem + ".taken.png");
        ADD_FAILURE() << "no reference picture " << path << " (the picture taken is " << stem
                      << ".taken.png); ./suite references " << program << " takes it, to be looked at and committed";
        return false;
    }
    Picture taken;
    PictureComparison last;
    // Alike twice, a moment apart: a picture that only passes by the
    // reference on its way (an animation the clock does not hold) fails.
    bool matched = waitUntil([&] {
        taken = window.shot();
        last = compareWithReference(reference, taken);
        if (!last.alike()) return false;
        pause(Seconds(0.3));
        taken = window.shot();
        last = compareWithReference(reference, taken);
        return last.alike();
    }, timeout);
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
    ADD_FAILURE() << program << " does not look like its reference " << path << " (" << moment << "): " << why.str()
                  << ".\n  Taken: " << stem << ".taken.png\n  Difference (red: beyond the rule): " << stem
                  << ".difference.png\n  If the change is meant: ./suite references " << program
                  << ", look at build/gallery/review.html, and commit.";
    return false;
}

bool expectReference(const std::string &program, const std::string &moment, const Picture &taken)
{
    const std::string path = referencePath(program, moment);
    const std::string stem = testOutputDir() + "/" + program + "." + moment;
    const std::string review = reviewDir(program) + "/" + moment;
    for (const char *kind : {".reference.png", ".new.png", ".difference.png"}) fs::remove(review + kind);
    Picture reference = Picture::load(path);
    writeText(stem + ".comparison.txt", histogram(reference, taken));
    PictureComparison c = compareWithReference(reference, taken);
    if (writing()) {
        if (!reference.empty() && c.alike()) return true;
        if (!reference.empty()) reference.save(review + ".reference.png");
        taken.save(review + ".new.png");
        if (!reference.empty()) differencePicture(reference, taken).save(review + ".difference.png");
        if (!taken.save(path)) ADD_FAILURE() << "cannot write the reference " << path;
        return true;
    }
    taken.save(stem + ".taken.png");
    if (reference.empty()) {
        ADD_FAILURE() << "no reference picture " << path << " (the picture taken is " << stem
                      << ".taken.png); ./suite references " << program << " takes it, to be looked at and committed";
        return false;
    }
    if (c.alike()) return true;
    differencePicture(reference, taken).save(stem + ".difference.png");
    reference.save(review + ".reference.png");
    taken.save(review + ".new.png");
    differencePicture(reference, taken).save(review + ".difference.png");
    ADD_FAILURE() << program << "'s picture does not look like its reference " << path << " (" << moment << "): "
                  << (c.sameSize ? std::to_string(c.differing) + " pixels differ by more than " +
                                       std::to_string(referenceRule.colourDistance) + " in a colour channel (at most " +
                                       std::to_string(referenceRule.pixels) + " may)"
                                 : "its size is " + std::to_string(taken.width()) + " x " +
                                       std::to_string(taken.height()) + ", the reference's " +
                                       std::to_string(reference.width()) + " x " + std::to_string(reference.height()))
                  << ".\n  Taken: " << stem << ".taken.png\n  Difference (red: beyond the rule): " << stem
                  << ".difference.png\n  If the change is meant: ./suite references " << program
                  << ", look at build/gallery/review.html, and commit.";
    return false;
}

} // namespace examples
