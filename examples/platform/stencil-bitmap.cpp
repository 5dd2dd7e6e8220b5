// stencil-bitmap.cpp - let a viewer's interleaved stereo draw its stencil.
//
// An examiner viewer's menu offers Stereo Viewing, and in it Interleaved
// Rows and Interleaved Columns. For those the toolkit lays a pattern of
// alternate rows or columns into the stencil buffer, as one bit a pixel:
// glDrawPixels with GL_STENCIL_INDEX and GL_BITMAP. Mesa 22.3 does not
// unpack that pair. It prints "Unsupported format/type:
// GL_STENCIL_INDEX/GL_BITMAP" on standard error, then the same line with a
// number in place of GL_BITMAP, about half a million times a second, and
// the call does not return: in a 440 x 360 area or a 40 x 70 one alike it
// had not returned after 60 s and some 31 million lines. The program stops
// drawing and answers nothing, its window is frozen until it is killed,
// and its standard error fills the disk.
//
// To see it without this file: move it out of examples/platform, rebuild,
// start inspect-shape, press the right button in its picture and choose
// Stereo Viewing, then Interleaved Rows; the window freezes and the
// terminal fills with the line above. tests/suite/platform-fixes.cpp
// (StencilBitmap) fails without it
// (EXAMPLES_PLATFORM_FIXES_OFF=stencil-bitmap leaves it out without a
// rebuild).
//
// Versions: needed with Mesa 22.3.6 (Debian 12) and Mesa 25.0.7 (Debian
// 13): on both the call loops and the test's program stops answering. It
// is in force on Mesa 22.3 and 25.0, decided at the first stencil bitmap
// from the version the OpenGL context gives; on another OpenGL it is left
// out, with one line on standard error. Before main it checks that the
// name glDrawPixels leads here (the toolkit, libSoQt and libCoin alike,
// calls it by name), and otherwise is left out too.
//
// This file is linked into every windowed program. It stands in for
// glDrawPixels: a stencil bitmap is unpacked here, bit by bit, as OpenGL
// unpacks one (the unpack alignment, row length, skipped rows and pixels,
// and bit order in force), into one byte a pixel holding 0 or 1, which
// Mesa draws as GL_UNSIGNED_BYTE with the unpack settings put back after.
// The stencil then holds what the toolkit asked for, and the viewer draws
// the two eyes into alternate rows or columns. Every other call, and a
// bitmap read from a pixel buffer object, goes to Mesa unchanged.

#include "fixes.h"

#include <GL/gl.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef GL_PIXEL_UNPACK_BUFFER_BINDING
#define GL_PIXEL_UNPACK_BUFFER_BINDING 0x88EF
#endif

namespace {

using DrawPixels = void (*)(GLsizei, GLsizei, GLenum, GLenum, const void *);

const char *const fix = "stencil-bitmap";

GLint unpack(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The Mesa versions measured to loop on a stencil bitmap.
const char *const measuredVersions = "22.3, 25.0";

// "4.5 (Compatibility Profile) Mesa 25.0.7-2+deb13u1": Mesa's version, or
// empty for another OpenGL.
std::string mesaVersion(const std::string &said)
{
    const std::string::size_type at = said.find("Mesa ");
    if (at == std::string::npos) return {};
    const std::string rest = said.substr(at + 5);
    return rest.substr(0, rest.find_first_not_of("0123456789."));
}

// The toolkit calls glDrawPixels by name, so the first definition of it,
// this one, takes its calls: unless something else comes first.
const bool reached = [] {
    if (!platform::fixWanted(fix)) return false;
    if (dlsym(RTLD_DEFAULT, "glDrawPixels") != reinterpret_cast<void *>(&glDrawPixels)) {
        platform::fixLeftOut(fix, "the toolkit's calls of glDrawPixels do not reach it");
        return false;
    }
    return true;
}();

// Decided at the first stencil bitmap, once a context can say which OpenGL
// it is.
bool mendsThisOpenGL()
{
    static const bool mends = [] {
        if (!reached) return false;
        const char *said = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        const std::string version = mesaVersion(said ? said : "");
        if (!platform::measuredOn(version, measuredVersions)) {
            platform::fixLeftOut(fix, std::string("OpenGL \"") + (said ? said : "") +
                                          "\" is not a Mesa it was measured on (" + measuredVersions + ")");
            return false;
        }
        platform::fixInForce(fix, "Mesa " + version + ", stencil bitmaps unpacked to a byte a pixel");
        return true;
    }();
    return mends;
}

} // namespace

extern "C" void glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels)
{
    static const DrawPixels mesa = reinterpret_cast<DrawPixels>(dlsym(RTLD_NEXT, "glDrawPixels"));
    if (!mesa) return;
    if (format != GL_STENCIL_INDEX || type != GL_BITMAP || !pixels || width <= 0 || height <= 0 ||
        !mendsThisOpenGL() || unpack(GL_PIXEL_UNPACK_BUFFER_BINDING) != 0) {
        mesa(width, height, format, type, pixels);
        return;
    }

    const GLint alignment = unpack(GL_UNPACK_ALIGNMENT), rowLength = unpack(GL_UNPACK_ROW_LENGTH),
                skipRows = unpack(GL_UNPACK_SKIP_ROWS), skipPixels = unpack(GL_UNPACK_SKIP_PIXELS),
                lsbFirst = unpack(GL_UNPACK_LSB_FIRST);
    // A bitmap row takes whole bytes, rounded up to the alignment.
    const long rowPixels = rowLength > 0 ? rowLength : width;
    const long rowBytes = ((rowPixels + 7) / 8 + alignment - 1) / alignment * alignment;
    const GLubyte *bits = static_cast<const GLubyte *>(pixels);
    std::vector<GLubyte> indices(size_t(width) * size_t(height));
    for (long y = 0; y < height; ++y) {
        const GLubyte *row = bits + (skipRows + y) * rowBytes;
        for (long x = 0; x < width; ++x) {
            const long bit = skipPixels + x;
            const int shift = lsbFirst ? int(bit % 8) : 7 - int(bit % 8);
            indices[size_t(y * width + x)] = GLubyte((row[bit / 8] >> shift) & 1);
        }
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    mesa(width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, indices.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
}
