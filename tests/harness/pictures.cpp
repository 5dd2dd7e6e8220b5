// pictures.cpp - pixels, and the colour questions tests ask of them.

#include "internal.h"

#include <Inventor/fields/SoSFImage.h>

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace examples {

// Turns pixels into facts a test can check. Small predicates judge one colour, and Picture keeps
// its pixels as tightly packed RGB rows, three bytes a pixel and top row first. The scans run a
// predicate over those pixels to get areas, bounds, stroke sizes, patches or a point to press.
// Pictures come from image files, from scene image fields or from a drawn four-colour pattern, and
// are brought to that one layout on the way in. The functions share no state, and a scan that
// finds nothing reports it by zero, -1 or an empty optional.
bool isRed(Rgb c) { return c.r >= 60 && c.r > 2.5 * c.g && c.r > 2.5 * c.b; }
bool isFullRed(Rgb c) { return c.r >= 245 && c.g <= 20 && c.b <= 20; }
bool isBlack(Rgb c) { return c.r + c.g + c.b < 30; }
bool notBlack(Rgb c) { return !isBlack(c); }
// Green may come closer to blue than red may: with blue at 120, red must stay below 80 and green
// below 100.
bool isBlueish(Rgb c) { return c.b >= 60 && c.b > 1.5 * c.r && c.b > 1.2 * c.g; }
bool isGrey(Rgb c, int level, int tolerance)
{
    return std::abs(c.r - level) <= tolerance && std::abs(c.g - level) <= tolerance &&
           std::abs(c.b - level) <= tolerance;
}

// Only neighbouring channels are compared, so red and blue may lie up to 14 apart: 100, 107, 114
// still passes.
bool isNeutral(Rgb c) { return notBlack(c) && std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8; }
// Brightness is asked of red alone; the other two follow from the differences, so neither can be
// below 67 when red is 91.
bool isWhitish(Rgb c)
{
    return c.r > 90 && std::abs(c.r - c.g) < 25 && std::abs(c.r - c.b) < 25 && std::abs(c.g - c.b) < 25;
}

// Compares proportions between channels, not levels, so a surface matches whether brightly or
// dimly lit. For the colour (1, 0.5, 0) and a tolerance of 0.1, the pixel 120, 66, 6 gives 1,
// 0.55, 0.05 and passes. The colour needs a channel above zero, because its channels are divided
// by the largest.
ColourTest shadeOf(const SbColor &colour, float tolerance)
{
    float top = std::max({colour[0], colour[1], colour[2]});
    // Captured by value, so the returned test stays usable after the caller's colour is gone.
    return [=](Rgb c) {
        int brightest = std::max({c.r, c.g, c.b});
        // In dark pixels a change of a few levels swings the ratios widely, so they match no
        // shade. This also keeps the division below away from zero.
        if (brightest < 60) return false;
        int channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            if (std::fabs(channels[i] / float(brightest) - colour[i] / top) > tolerance) return false;
        return true;
    };
}

Picture::Picture(int width, int height, std::vector<unsigned char> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb))
{
}

// Does not check its arguments: x and y must lie inside the picture, and callers clip first. In a
// picture 10 wide, (2, 3) is pixel 32 and starts at byte 96.
Rgb Picture::at(int x, int y) const
{
    const unsigned char *p = &rgb_[3 * (size_t(y) * width_ + x)];
    return {p[0], p[1], p[2]};
}

// Clips the rectangle to the picture, so the result can be smaller than asked: columns 8 to 12 of
// a picture 10 wide give 2 columns. Coordinates in the result start again at zero.
Picture Picture::crop(const Rect &r) const
{
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(width_, r.right()), y1 = std::min(height_, r.bottom());
    if (x1 <= x0 || y1 <= y0) return Picture();
    std::vector<unsigned char> out;
    out.reserve(size_t(x1 - x0) * (y1 - y0) * 3);
    for (int y = y0; y < y1; ++y)
        out.insert(out.end(), rgb_.begin() + 3 * (size_t(y) * width_ + x0), rgb_.begin() + 3 * (size_t(y) * width_ + x1));
    return Picture(x1 - x0, y1 - y0, std::move(out));
}

// The share is taken of the pixels really looked at: an area half outside the picture is judged by
// its inner half alone. An area wholly outside gives 0.
double Picture::fraction(const Rect &area, const ColourTest &test) const
{
    long hits = 0, all = 0;
    for (int y = std::max(0, area.y); y < std::min(height_, area.bottom()); ++y)
        for (int x = std::max(0, area.x); x < std::min(width_, area.right()); ++x, ++all)
            if (test(at(x, y))) ++hits;
    return all ? double(hits) / all : 0.0;
}

std::optional<Rect> Picture::bounds(const ColourTest &test) const
{
    // The limits start inside out, so the first hit sets all four and x1 stays -1 if there is
    // none.
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (test(at(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    // x1 and y1 are the last hit column and row, hence the 1 added: hits in columns 3 to 7 give a
    // width of 5.
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Averages each channel over the clipped area, rounding down. An area with no pixel in the picture
// gives black, which a caller can't tell from a black area.
Rgb Picture::mean(const Rect &area) const
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = std::max(0, area.y); y < std::min(height_, area.bottom()); ++y)
        for (int x = std::max(0, area.x); x < std::min(width_, area.right()); ++x, ++n) {
            Rgb c = at(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    if (!n) return {0, 0, 0};
    return {int(r / n), int(g / n), int(b / n)};
}

// Counts a pixel once however many of its channels differ by more than the tolerance. Pictures of
// unequal size can't be paired pixel by pixel, so they count as wholly different, by the larger
// pixel count.
long Picture::differences(const Picture &other, int tolerance) const
{
    if (other.width_ != width_ || other.height_ != height_) return long(std::max(width_ * height_, other.width_ * other.height_));
    long n = 0;
    for (size_t i = 0; i + 2 < rgb_.size(); i += 3)
        if (std::abs(rgb_[i] - other.rgb_[i]) > tolerance || std::abs(rgb_[i + 1] - other.rgb_[i + 1]) > tolerance ||
            std::abs(rgb_[i + 2] - other.rgb_[i + 2]) > tolerance)
            ++n;
    return n;
}

bool Picture::save(const std::string &path) const
{
    if (empty()) return false;
    fs::create_directories(fs::path(path).parent_path());
    QImage image(width_, height_, QImage::Format_RGB888);
    // QImage pads each line to a multiple of four bytes, while rgb_ has no padding, so rows are
    // copied singly: a row 5 wide fills 15 bytes of a 16-byte line.
    for (int y = 0; y < height_; ++y) std::memcpy(image.scanLine(y), &rgb_[3 * size_t(y) * width_], 3 * size_t(width_));
    return image.save(QString::fromStdString(path), "PNG");
}

Picture Picture::load(const std::string &path)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return Picture();
    // Whatever the file's own format, the pixels must become three bytes each, as at() expects.
    // The loop below then leaves out the line padding.
    image = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> rgb;
    for (int y = 0; y < image.height(); ++y)
        rgb.insert(rgb.end(), image.constScanLine(y), image.constScanLine(y) + 3 * size_t(image.width()));
    return Picture(image.width(), image.height(), std::move(rgb));
}


// Gives the left, top, right and bottom edges as shares of the picture's size, so that pictures of
// different sizes can be compared. A shape in columns 50 to 149 of 200 gives 0.25 and 0.75. All
// zeros mean the colour is absent.
Placement placement(const Picture &p, const ColourTest &colour)
{
    std::optional<Rect> b = p.bounds(colour);
    if (!b) return {0, 0, 0, 0};
    return {double(b->x) / p.width(), double(b->y) / p.height(), double(b->right()) / p.width(),
            double(b->bottom()) / p.height()};
}

int runsInRow(const Picture &picture, int row, const ColourTest &test)
{
    int runs = 0;
    bool within = false;
    for (int x = 0; x < picture.width(); ++x) {
        bool hit = test(picture.at(x, row));
        // Only the step from a miss to a hit counts, so a row of miss, hit, hit, miss, hit has 2
        // runs.
        if (hit && !within) ++runs;
        within = hit;
    }
    return runs;
}

// The mean length of horizontal runs: ten rows that each cross two strokes 3 pixels wide give 60 /
// 20 = 3. A slanted stroke measures wider than it is across, since the cut is always level.
double strokeWidth(const Picture &p, const ColourTest &colour)
{
    long pixels = 0, runs = 0;
    for (int y = 0; y < p.height(); ++y) {
        runs += runsInRow(p, y, colour);
        for (int x = 0; x < p.width(); ++x) pixels += colour(p.at(x, y));
    }
    return runs ? double(pixels) / runs : 0;
}

double strokeHeight(const Picture &p, const ColourTest &colour)
{
    long pixels = 0, runs = 0;
    for (int x = 0; x < p.width(); ++x) {
        // Reset for each column, or a run touching the bottom would merge with one at the top of
        // the next column.
        bool within = false;
        for (int y = 0; y < p.height(); ++y) {
            bool hit = colour(p.at(x, y));
            runs += hit && !within;
            pixels += hit;
            within = hit;
        }
    }
    return runs ? double(pixels) / runs : 0;
}

// Counts connected areas of the colour by flood fill. Pixels join through their four sides only,
// so areas that touch just at a corner count separately. The explicit stack lets a large area be
// filled without deep recursion.
int patches(const Picture &p, const ColourTest &colour, long minimum)
{
    std::vector<char> seen(size_t(p.width()) * p.height(), 0);
    int found = 0;
    for (int y0 = 0; y0 < p.height(); ++y0)
        for (int x0 = 0; x0 < p.width(); ++x0) {
            if (seen[size_t(y0) * p.width() + x0] || !colour(p.at(x0, y0))) continue;
            long size = 0;
            std::vector<std::pair<int, int>> todo = {{x0, y0}};
            seen[size_t(y0) * p.width() + x0] = 1;
            while (!todo.empty()) {
                auto [x, y] = todo.back();
                todo.pop_back();
                ++size;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width() || ny >= p.height()) continue;
                    char &s = seen[size_t(ny) * p.width() + nx];
                    // Marked when queued, not when taken out: otherwise a pixel reached from two
                    // neighbours would be counted twice in size.
                    if (!s && colour(p.at(nx, ny))) s = 1, todo.push_back({nx, ny});
                }
            }
            // Smaller areas are filled too, so they aren't visited again, but specks below the
            // minimum don't count.
            if (size >= minimum) ++found;
        }
    return found;
}

// Rows count downwards from the top, so a larger result means lower in the picture. -1 means no
// pixel matched.
double meanRow(const Picture &p, const ColourTest &colour)
{
    double sum = 0;
    long n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (colour(p.at(x, y))) sum += y, ++n;
    return n ? sum / n : -1;
}

// Finds the point nearest the centre of the colour's bounds that has the colour all round it,
// within the margin. For a ring the centre itself is a hole, so the point lands on the band
// instead.
std::optional<std::pair<int, int>> inside(const Picture &picture, const ColourTest &colour, int margin)
{
    std::optional<Rect> area = picture.bounds(colour);
    if (!area) return std::nullopt;
    std::optional<std::pair<int, int>> best;
    long bestDistance = 0;
    // Keeping the margin from the bounds keeps the tested square inside the picture, where
    // fraction() would otherwise clip it and judge a smaller one.
    for (int y = area->y + margin; y < area->bottom() - margin; ++y)
        for (int x = area->x + margin; x < area->right() - margin; ++x) {
            long d = long(x - area->centreX()) * (x - area->centreX()) + long(y - area->centreY()) * (y - area->centreY());
            // The cheap distance check comes first, so the square is only scanned for points that
            // could improve on the best. Of equally near points the first in row order stays.
            if (best && d >= bestDistance) continue;
            if (picture.fraction({x - margin, y - margin, 2 * margin + 1, 2 * margin + 1}, colour) < 1.0) continue;
            best = {x, y};
            bestDistance = d;
        }
    return best;
}

void expectWholeAndCentred(const Picture &picture, const ColourTest &colour, const std::string &what)
{
    std::optional<Rect> shape = picture.bounds(colour);
    // ASSERT_TRUE returns from this function only; the caller's test goes on. The checks below
    // need a shape to look at.
    ASSERT_TRUE(shape) << "no " << what << " in the picture";
    EXPECT_GT(picture.fraction(colour), 0.05) << what << " is too small";
    EXPECT_GT(shape->x, 2) << what << " is cut off on the left";
    EXPECT_GT(shape->y, 2) << what << " is cut off at the top";
    EXPECT_LT(shape->right(), picture.width() - 2) << what << " is cut off on the right";
    EXPECT_LT(shape->bottom(), picture.height() - 2) << what << " is cut off at the bottom";
    // The centre may be off by a tenth of the picture's size: from 160 to 240 in a picture 400
    // wide.
    EXPECT_NEAR(shape->centreX(), picture.width() / 2, picture.width() * 0.1) << what << " is not centred";
    EXPECT_NEAR(shape->centreY(), picture.height() / 2, picture.height() * 0.1) << what << " is not centred";
}

Picture pictureOf(const SoSFImage &image)
{
    SbVec2s size;
    int components;
    const unsigned char *pixels = image.getValue(size, components);
    std::vector<unsigned char> rgb;
    if (components != 3) return Picture();
    // The field stores the bottom row first, so the rows are copied from last to first to put the
    // top row first.
    for (int y = size[1] - 1; y >= 0; --y)
        rgb.insert(rgb.end(), pixels + 3 * size_t(y) * size[0], pixels + 3 * size_t(y + 1) * size[0]);
    return Picture(size[0], size[1], std::move(rgb));
}

Rgb quadrantColour(Quadrant q)
{
    switch (q) {
    case Quadrant::LowerLeft: return {230, 30, 30};
    case Quadrant::LowerRight: return {30, 200, 30};
    case Quadrant::UpperLeft: return {40, 60, 230};
    case Quadrant::UpperRight: return {230, 220, 30};
    }
    return {0, 0, 0};
}

Picture quadrantImage(int size)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(size_t(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With an odd size the extra row and column go to the lower and right quadrants: of 5
            // rows, 0 and 1 are upper.
            bool upper = y < size / 2, left = x < size / 2;
            Rgb c = quadrantColour(upper ? (left ? Quadrant::UpperLeft : Quadrant::UpperRight)
                                         : (left ? Quadrant::LowerLeft : Quadrant::LowerRight));
            rgb.insert(rgb.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b});
        }
    return Picture(size, size, std::move(rgb));
}

// Matches by proportion, so a shaded texture is still recognised: 115, 15, 15 is the lower left
// colour at half brightness. The four colours lie far enough apart that at this tolerance no pixel
// fits two. Pixels too dark for shadeOf() give nothing.
std::optional<Quadrant> quadrantOf(Rgb c)
{
    for (Quadrant q : {Quadrant::LowerLeft, Quadrant::LowerRight, Quadrant::UpperLeft, Quadrant::UpperRight}) {
        Rgb k = quadrantColour(q);
        if (shadeOf(SbColor(k.r / 255.0f, k.g / 255.0f, k.b / 255.0f), 0.25f)(c)) return q;
    }
    return std::nullopt;
}

void writeSgiImage(const std::string &path, const Picture &picture)
{
    // The 512-byte header, then each channel's rows, bottom row first.
    std::string bytes(512, '\0');
    // Big-endian, high byte first: 474 is written as 1 and 218. Width and height must therefore
    // fit in 16 bits.
    auto put16 = [&](size_t at, unsigned v) { bytes[at] = char(v >> 8), bytes[at + 1] = char(v & 0xff); };
    put16(0, 474);   // magic
    bytes[2] = 0;    // stored verbatim
    bytes[3] = 1;    // one byte per channel
    put16(4, 3);     // dimensions: x, y and channels
    put16(6, unsigned(picture.width()));
    put16(8, unsigned(picture.height()));
    put16(10, 3);
    bytes[19] = char(255);  // largest pixel value
    for (int channel = 0; channel < 3; ++channel)
        for (int y = picture.height() - 1; y >= 0; --y)
            for (int x = 0; x < picture.width(); ++x) {
                Rgb c = picture.at(x, y);
                bytes += char(channel == 0 ? c.r : channel == 1 ? c.g : c.b);
            }
    writeText(path, bytes);
}

} // namespace examples
