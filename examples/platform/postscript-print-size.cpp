// postscript-print-size.cpp - lay a PostScript print out at its own resolution.
//
// An offscreen renderer renders into as many pixels as its viewport region
// has, and the region says how many of them make an inch
// (SbViewportRegion::setPixelsPerInch): a print at a printer's 75 pixels
// per inch of a window 4.4 inches wide is 329 pixels wide. Coin 4.0.0's
// writeToPostScript does not read that resolution. Measured: a 329 x 269
// image rendered with a viewport of 75 pixels per inch, on a screen of
// 100.037, is laid out at the screen's resolution (SoOffscreenRenderer::
// getScreenPixelsPerInch, "/image_dpi 100.037" in the file), 237 x 194
// points (%%BoundingBox: 0 598 237 792), 3.29 x 2.69 inches instead of
// 4.39 x 3.59: three quarters of the size. writeToPostScript(file) writes
// a US Letter page by calling writeToPostScript(file, SbVec2f(8.5, 11)),
// and the size given there is the page's, not the image's: at 4 x 3 the
// image stays 237 x 194 points, at the page's top left.
//
// To see it without this file: move it out of examples/platform, rebuild,
// start postscript-dump, press Escape and then P, and draw dogDish.ps with
// Ghostscript at the screen's resolution: the page is three quarters of the
// window's size. The test
// PostscriptDump.EachPPressInPickingModePrintsTheWindowAt75PixelsPerInch,
// in tests/offscreen-rendering.cpp, fails (EXAMPLES_PLATFORM_FIXES_OFF=
// postscript-print-size leaves it out without a rebuild).
//
// Versions: needed with Coin 4.0.0 (Debian 12) and Coin 4.0.3 (Debian 13):
// on both, without it, the print is 237 x 194 points at "/image_dpi
// 100.037". It is in force only on those versions, and on any other left
// out, with one line on standard error.
//
// It works only while the toolkit's calls reach it: the renderer's other
// PostScript writers call writeToPostScript(FILE *, const SbVec2f &), and
// it calls getScreenPixelsPerInch, from inside the Coin library, plain
// function calls that the dynamic linker sends to the program's
// definitions only when the library makes them through its PLT, by name.
// A Coin linked with -Bsymbolic-functions binds them inside itself. So
// before main this file looks for both names among the loaded Coin's
// dynamic relocations (platform::coinCallsThroughRelocation); where either
// is missing, the fix is left out with one line. Measured with Coin 4.0.3
// built from Debian's source with -Wl,-Bsymbolic-functions: its
// relocations name neither, postscript-dump says "platform fix
// postscript-print-size left out: the toolkit's calls of ... do not reach
// it", and prints at the screen's resolution, as the toolkit does; Debian's
// own builds of 4.0.0 and 4.0.3 call both through their PLT.
//
// This file is linked into every windowed program. It stands in for
// writeToPostScript(FILE *, const SbVec2f &), through which every one of
// the renderer's PostScript writers goes, and for getScreenPixelsPerInch:
// while the toolkit writes a renderer's PostScript, the resolution it asks
// for is that renderer's viewport's, so the image is as many inches wide as
// its pixels make at that resolution. Everywhere else, the program's own
// calls included, getScreenPixelsPerInch answers the screen's.

#include "fixes.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>

#include <dlfcn.h>

#include <string>

namespace {

const char *const fix = "postscript-print-size";

// The Coin versions on which a print was measured to be laid out at the
// screen's pixels per inch.
const char *const measuredVersions = "4.0.0, 4.0.3";

const char *const getSymbol = "_ZN19SoOffscreenRenderer22getScreenPixelsPerInchEv";
const char *const writeSymbol = "_ZNK19SoOffscreenRenderer17writeToPostScriptEP8_IO_FILERK7SbVec2f";

using Get = float (*)();
using Write = SbBool (*)(const SoOffscreenRenderer *, FILE *, const SbVec2f &);

// The toolkit's own two functions, and whether this file's stand in for
// them in this run; decided once, before main.
struct Decision {
    Get get = nullptr;
    Write write = nullptr;
    bool inForce = false;
};

const Decision &decision()
{
    static const Decision d = [] {
        Decision d;
        d.get = reinterpret_cast<Get>(dlsym(RTLD_NEXT, getSymbol));
        d.write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, writeSymbol));
        if (!platform::fixWanted(fix)) return d;
        const std::string version = platform::coinVersion();
        if (!platform::measuredOn(version, measuredVersions)) {
            platform::fixLeftOut(fix, "Coin " + version + " is not a version it was measured on (" + measuredVersions + ")");
            return d;
        }
        for (const char *symbol : {writeSymbol, getSymbol}) {
            if (!(symbol == writeSymbol ? reinterpret_cast<void *>(d.write) : reinterpret_cast<void *>(d.get))) {
                platform::fixLeftOut(fix, std::string("the toolkit's own ") + symbol + " is not found");
                return d;
            }
            // The toolkit's writers of PostScript call the one, and it the
            // other, from inside the library.
            if (!platform::coinCallsThroughRelocation(symbol)) {
                platform::fixLeftOut(fix, std::string("the toolkit's calls of ") + symbol +
                                              " do not reach it (a Coin linked with -Bsymbolic-functions makes them "
                                              "inside itself)");
                return d;
            }
        }
        d.inForce = true;
        platform::fixInForce(fix, "Coin " + version + ", the toolkit calls " + writeSymbol + " and " + getSymbol +
                                      " through its relocations");
        return d;
    }();
    return d;
}

[[maybe_unused]] const bool decided = (decision(), true);

// The resolution of the print being written on this thread; 0 while none is.
thread_local float printPixelsPerInch = 0;

} // namespace

float SoOffscreenRenderer::getScreenPixelsPerInch(void)
{
    if (printPixelsPerInch > 0) return printPixelsPerInch;
    const Get toolkit = decision().get;
    return toolkit ? toolkit() : 72.0f;
}

SbBool SoOffscreenRenderer::writeToPostScript(FILE *fp, const SbVec2f &printsize) const
{
    const Decision &d = decision();
    if (!d.write) return FALSE;
    if (!d.inForce) return d.write(this, fp, printsize);
    const float before = printPixelsPerInch;
    printPixelsPerInch = getViewportRegion().getPixelsPerInch();
    const SbBool written = d.write(this, fp, printsize);
    printPixelsPerInch = before;
    return written;
}
