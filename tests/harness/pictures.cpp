// pictures.cpp - pixels, and the colour questions tests ask of them.

#include "internal.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace examples {

bool isRed(Rgb c) { return c.r >= 60 && c.r > 2.5 * c.g && c.r > 2.5 * c.b; }
bool isBlack(Rgb c) { return c.r + c.g + c.b < 30; }
bool notBlack(Rgb c) { return !isBlack(c); }
bool isBlueish(Rgb c) { return c.b >= 60 && c.b > 1.5 * c.r && c.b > 1.2 * c.g; }
bool isGrey(Rgb c, int level, int tolerance)
{
    return std::abs(c.r - level) <= tolerance && std::abs(c.g - level) <= tolerance &&
           std::abs(c.b - level) <= tolerance;
}

Picture::Picture(int width, int height, std::vector<unsigned char> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb))
{
}

Rgb Picture::at(int x, int y) const
{
    const unsigned char *p = &rgb_[3 * (size_t(y) * width_ + x)];
    return {p[0], p[1], p[2]};
}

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
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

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
    for (int y = 0; y < height_; ++y) std::memcpy(image.scanLine(y), &rgb_[3 * size_t(y) * width_], 3 * size_t(width_));
    return image.save(QString::fromStdString(path), "PNG");
}

Picture Picture::load(const std::string &path)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return Picture();
    image = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> rgb;
    for (int y = 0; y < image.height(); ++y)
        rgb.insert(rgb.end(), image.constScanLine(y), image.constScanLine(y) + 3 * size_t(image.width()));
    return Picture(image.width(), image.height(), std::move(rgb));
}


} // namespace examples
