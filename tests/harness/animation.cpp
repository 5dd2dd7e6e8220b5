// animation.cpp - moving pictures: frames of a window shown in turn, kept
// as an animated PNG (APNG).
//
// An APNG is a PNG whose first frame is its ordinary image (what a viewer
// without animation shows), followed by more frames: an acTL chunk before
// the image says how many frames and how often to play them, each frame has
// an fcTL chunk (its region of the canvas and its time), and the frames
// after the first carry their pixels in fdAT chunks, numbered on from the
// fcTL chunks in one sequence. Each frame after the first holds only the
// rectangle that differs from the frame before and is drawn over it, so a
// figure sliding across a still background costs little more than the
// figure. The frames share one palette (see indexed below).
//
// Why a writer of its own, and not a maintained encoder: measured on
// 25 December 2026 with the gallery's fifteen moving pictures, their frames
// dumped as the test took them (Debian 12's apngasm 2.91 and img2webp 1.2.4):
// - from the same true-colour frames, lossless, both are larger: img2webp
//   1.1 to 2.5 times (jumping-figure 531 KB, twin-clocks 533 KB,
//   sliding-figure 659 KB, over the gallery's 400 KB bound), apngasm more;
// - from the frames after this palette step, as sharp as these, apngasm
//   comes out as small only with its 7-Zip deflate (turning-shape 322.7 KB
//   against 322.2 KB, 12 s where this takes well under one), 4.5 % larger
//   with zlib and 2.5 % smaller with zopfli at 63 s; img2webp -lossless
//   is 9 % smaller over the fifteen, but up to 31 % larger for some
//   (pond-duck 37.8 KB against 29.2, duck-pair, flower-path), and would
//   need the palette step all the same.
// None is both as small for every picture and as quick, so the gallery
// keeps this writer and its check (tests/tools/gallery.py reads every chunk).

#include "harness.h"
#include "internal.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace examples {

namespace {

void put32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}
void put16(std::string &out, uint16_t v)
{
    out += char(v >> 8);
    out += char(v & 0xff);
}

void chunk(std::string &out, const char *type, const std::string &data)
{
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

// The frames as indices into one palette of at most 256 colours, which
// a moving picture of a scene's shading takes at a third of the size or
// less: all the colours the frames hold if they are that few, else those
// that a median cut of the frames' colours (5 bits a channel) leaves,
// each the mean of the colours it stands for.
struct Indexed {
    std::vector<Rgb> palette;
    std::vector<std::vector<unsigned char>> frames;
    int width = 0, height = 0;
};

int key(Rgb c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); }

Indexed indexed(const std::vector<const Picture *> &pictures)
{
    Indexed out;
    out.width = pictures.front()->width(), out.height = pictures.front()->height();
    std::map<int, int> exact;  // colour (24 bits) to its index
    for (const Picture *p : pictures) {
        for (int y = 0; y < p->height() && exact.size() <= 256; ++y)
            for (int x = 0; x < p->width(); ++x) {
                Rgb c = p->at(x, y);
                exact.emplace(c.r << 16 | c.g << 8 | c.b, 0);
            }
        if (exact.size() > 256) break;
    }
    std::function<unsigned char(Rgb)> index;
    std::vector<int> ofKey;
    if (exact.size() <= 256) {
        for (auto &[colour, i] : exact) {
            i = int(out.palette.size());
            out.palette.push_back({colour >> 16, (colour >> 8) & 0xff, colour & 0xff});
        }
        index = [&](Rgb c) { return (unsigned char)exact[c.r << 16 | c.g << 8 | c.b]; };
    } else {
        struct Bin {
            long count = 0;
            double r = 0, g = 0, b = 0;
        };
        std::vector<Bin> bins(1 << 15);
        for (const Picture *p : pictures)
            for (int y = 0; y < p->height(); ++y)
                for (int x = 0; x < p->width(); ++x) {
                    Rgb c = p->at(x, y);
                    Bin &bin = bins[key(c)];
                    ++bin.count, bin.r += c.r, bin.g += c.g, bin.b += c.b;
                }
        std::vector<std::vector<int>> boxes(1);
        for (int k = 0; k < (1 << 15); ++k)
            if (bins[k].count) boxes[0].push_back(k);
        auto channel = [](int k, int ch) { return (k >> (10 - 5 * ch)) & 31; };
        while (boxes.size() < 256) {
            // The box with the most pixels that still spans more than one bin.
            int widest = -1;
            long most = 0;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (boxes[i].size() < 2) continue;
                long n = 0;
                for (int k : boxes[i]) n += bins[k].count;
                if (n > most) most = n, widest = int(i);
            }
            if (widest < 0) break;
            std::vector<int> &box = boxes[widest];
            int ch = 0, range = -1;
            for (int c = 0; c < 3; ++c) {
                int lo = 31, hi = 0;
                for (int k : box) lo = std::min(lo, channel(k, c)), hi = std::max(hi, channel(k, c));
                if (hi - lo > range) range = hi - lo, ch = c;
            }
            std::sort(box.begin(), box.end(), [&](int a, int b) { return channel(a, ch) < channel(b, ch); });
            long half = 0, seen = 0;
            for (int k : box) half += bins[k].count;
            half /= 2;
            size_t cut = 1;
            for (; cut < box.size(); ++cut) {
                seen += bins[box[cut - 1]].count;
                if (seen >= half) break;
            }
            cut = std::min(cut, box.size() - 1);
            std::vector<int> upper(box.begin() + cut, box.end());
            box.resize(cut);
            boxes.push_back(std::move(upper));
        }
        ofKey.assign(1 << 15, 0);
        for (const auto &box : boxes) {
            double n = 0, r = 0, g = 0, b = 0;
            for (int k : box) n += bins[k].count, r += bins[k].r, g += bins[k].g, b += bins[k].b;
            for (int k : box) ofKey[k] = int(out.palette.size());
            out.palette.push_back({int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n))});
        }
        index = [&](Rgb c) { return (unsigned char)ofKey[key(c)]; };
    }
    for (const Picture *p : pictures) {
        std::vector<unsigned char> f(size_t(out.width) * out.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) f[size_t(y) * out.width + x] = index(p->at(x, y));
        out.frames.push_back(std::move(f));
    }
    return out;
}

// The rectangle's rows of indices, unfiltered (as suits a palette), as one
// zlib stream.
std::string compressedRows(const Indexed &image, const std::vector<unsigned char> &frame, const Rect &r)
{
    std::string raw;
    raw.reserve(size_t(r.height) * (r.width + 1));
    for (int y = 0; y < r.height; ++y) {
        raw += char(0);
        const unsigned char *row = &frame[size_t(r.y + y) * image.width + r.x];
        raw.append(reinterpret_cast<const char *>(row), r.width);
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.data()),
                  uLong(raw.size()), 9) != Z_OK)
        throw HarnessFailure("cannot compress a frame");
    out.resize(size);
    return out;
}

// The smallest rectangle outside which two frames are alike; empty (0 x 0)
// if they are alike everywhere.
template <class Same> Rect changedArea(int width, int height, Same same)
{
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!same(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Rect changedArea(const Picture &before, const Picture &after)
{
    return changedArea(after.width(), after.height(), [&](int x, int y) {
        Rgb a = before.at(x, y), b = after.at(x, y);
        return a.r == b.r && a.g == b.g && a.b == b.b;
    });
}

} // namespace

void MovingPicture::add(const Picture &picture, Seconds shown)
{
    if (picture.empty()) throw HarnessFailure("an empty frame");
    if (!frames_.empty()) {
        const Picture &last = frames_.back().picture;
        if (last.width() != picture.width() || last.height() != picture.height())
            throw HarnessFailure("a frame of another size than the first");
        if (changedArea(last, picture).width == 0) {
            frames_.back().shown += shown;
            return;
        }
    }
    frames_.push_back({picture, shown});
}

Seconds MovingPicture::length() const
{
    Seconds total(0);
    for (const auto &f : frames_) total += f.shown;
    return total;
}

bool MovingPicture::save(const std::string &path) const
{
    if (frames_.empty()) return false;
    std::vector<const Picture *> pictures;
    for (const auto &f : frames_) pictures.push_back(&f.picture);
    Indexed image = indexed(pictures);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, image.width);
    put32(header, image.height);
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits a pixel, a palette, no interlace
    chunk(png, "IHDR", header);
    std::string palette;
    for (Rgb c : image.palette) palette += {char(c.r), char(c.g), char(c.b)};
    chunk(png, "PLTE", palette);
    std::string control;
    put32(control, uint32_t(frames_.size()));
    put32(control, 0);  // plays without end
    chunk(png, "acTL", control);

    uint32_t sequence = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        const std::vector<unsigned char> &now = image.frames[i];
        Rect r = {0, 0, image.width, image.height};
        if (i > 0) {
            const std::vector<unsigned char> &last = image.frames[i - 1];
            r = changedArea(image.width, image.height,
                            [&](int x, int y) { return now[size_t(y) * image.width + x] == last[size_t(y) * image.width + x]; });
            // Alike once reduced to the palette: one pixel drawn again.
            if (r.width == 0) r = {0, 0, 1, 1};
        }
        std::string frame;
        put32(frame, sequence++);
        put32(frame, r.width);
        put32(frame, r.height);
        put32(frame, r.x);
        put32(frame, r.y);
        // Its time in milliseconds, at least one.
        put16(frame, uint16_t(std::clamp(std::lround(frames_[i].shown.count() * 1000), 1L, 65535L)));
        put16(frame, 1000);
        frame += char(0);  // dispose: leave it as it is for the next frame
        frame += char(0);  // blend: its pixels replace those below
        chunk(png, "fcTL", frame);
        std::string pixels = compressedRows(image, now, r);
        if (i == 0) {
            chunk(png, "IDAT", pixels);
        } else {
            std::string data;
            put32(data, sequence++);
            chunk(png, "fdAT", data + pixels);
        }
    }
    chunk(png, "IEND", "");
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << png;
    return bool(out);
}

} // namespace examples
