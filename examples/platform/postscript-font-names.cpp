// postscript-font-names.cpp - let a PostScript font name choose its face.
//
// Inventor scenes name their fonts as PostScript does, family and face in
// one word: "Helvetica-Bold", "Times-Italic". Coin 4.0.0 hands the name of
// a font node, as it stands, to fontconfig (FcNameParse), and in
// fontconfig's own syntax (2.14.1 here) a dash ends the family and begins a
// list of point sizes: "Helvetica-Bold" reads as the family Helvetica and
// a size that is no number, which is dropped. So every face of a family
// comes out as its regular one. Measured with the fonts of fonts-urw-base35
// (the base 35 PostScript faces), through the toolkit's own font loading:
// Helvetica-Bold, Helvetica-Oblique and Helvetica-BoldOblique all load
// Nimbus Sans Regular; Times-Bold, Times-Italic and Times-BoldItalic load
// Nimbus Roman Regular; the Courier faces Nimbus Mono PS Regular. Only
// Times-Roman comes out right, the regular face being what is left. A
// fontconfig rule cannot mend it: what "-Bold" said is gone before any rule
// sees the pattern. Written fontconfig's way, "Helvetica:bold" loads Nimbus
// Sans Bold, and so does every face above written so.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and start scale-beam: its label "Press Left or Right Arrow Key" is drawn
// in the regular face, not the bold one its font part names; the letters
// REX on the dish of inspect-model are regular too. The test
// ScaleBeam.TheLabelIsDrawnInTheBoldFaceItsFontNames, in
// tests/lessons/node-kits.cpp, fails (EXAMPLES_PLATFORM_FIXES_OFF=
// postscript-font-names leaves it out without a rebuild).
//
// Versions: needed with Coin 4.0.0 (Debian 12, fontconfig 2.14.1) and Coin
// 4.0.3 (Debian 13, fontconfig 2.15.0, with Qt 5 and with Qt 6): on both,
// without it, scale-beam's label is drawn with the strokes of Nimbus Sans
// Regular (2.0 pixels wide where the bold face's are 3.4, as the test
// measures them). On 4.0.3 as on 4.0.0, a console program that only sizes
// a Text3 under a Font node opens NimbusSans-Regular.otf for "Helvetica"
// and "Helvetica-Bold" alike, and NimbusSans-Bold.otf for "Helvetica:bold";
// Times-Bold and Times-Italic open NimbusRoman-Regular.otf, Courier-Oblique
// NimbusMonoPS-Regular.otf. It is in force only on those versions, and on
// any other left out, with one line on standard error.
//
// It works only while the toolkit's calls reach it: the font nodes call
// SoFontNameElement::set from inside the Coin library, a plain function
// call that the dynamic linker sends to the program's definition only when
// the library makes it through its PLT, by name. A Coin linked with
// -Bsymbolic-functions binds it inside itself. So before main this file
// looks for the function's name among the loaded Coin's dynamic
// relocations (platform::coinCallsThroughRelocation); where none names it,
// the fix is left out with one line. Measured with Coin 4.0.3 built from
// Debian's source with -Wl,-Bsymbolic-functions: its relocations do not
// name the function, scale-beam says "platform fix postscript-font-names
// left out: the toolkit's calls of ... do not reach it", and draws its
// label regular, as the toolkit does; Debian's own builds of 4.0.0 and
// 4.0.3 call it through their PLT.
//
// This file is linked into every windowed program. It stands in for the
// toolkit's SoFontNameElement::set, through which a font node hands its
// name on to the text drawn below it, and there writes a PostScript face
// name in fontconfig's syntax: a family, a dash and a face made of the
// words Roman, Bold, Italic and Oblique (the faces of the PostScript
// standard fonts) become the family with those words as fontconfig
// constants: "Helvetica-BoldOblique" becomes "Helvetica:bold:oblique",
// "Times-Roman" "Times:roman". Any other name, and the font node's own
// field, stays as it is: a scene written out still names "Helvetica-Bold".

#include "fixes.h"

#include <Inventor/SbName.h>
#include <Inventor/elements/SoFontNameElement.h>

#include <dlfcn.h>

#include <cctype>
#include <string>

namespace {

const char *const fix = "postscript-font-names";

// The Coin versions on which a PostScript face name was measured to load
// the family's regular face.
const char *const measuredVersions = "4.0.0, 4.0.3";

const char *const symbol = "_ZN17SoFontNameElement3setEP7SoStateP6SoNode6SbName";

// The fontconfig constant of a PostScript face word, or nullptr.
const char *fontconfigConstant(const std::string &word)
{
    static const char *const words[][2] = {
        {"Roman", "roman"}, {"Bold", "bold"}, {"Italic", "italic"}, {"Oblique", "oblique"}};
    for (const auto &w : words)
        if (word == w[0]) return w[1];
    return nullptr;
}

// "Family-BoldItalic" as "Family:bold:italic"; any other name unchanged.
std::string inFontconfigSyntax(const std::string &name)
{
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size()) return name;
    std::string result = name.substr(0, dash);
    const std::string face = name.substr(dash + 1);
    for (size_t at = 0; at < face.size();) {
        size_t end = at + 1;
        while (end < face.size() && std::islower(static_cast<unsigned char>(face[end]))) ++end;
        const char *constant = fontconfigConstant(face.substr(at, end - at));
        if (!constant) return name;
        result += ':';
        result += constant;
        at = end;
    }
    return result;
}

using Set = void (*)(SoState *, SoNode *, SbName);

// The toolkit's own SoFontNameElement::set, and whether this file's stands
// in for it in this run; decided once, before main.
struct Decision {
    Set toolkit = nullptr;
    bool inForce = false;
};

const Decision &decision()
{
    static const Decision d = [] {
        Decision d;
        d.toolkit = reinterpret_cast<Set>(dlsym(RTLD_NEXT, symbol));
        if (!platform::fixWanted(fix)) return d;
        const std::string version = platform::coinVersion();
        if (!platform::measuredOn(version, measuredVersions))
            platform::fixLeftOut(fix, "Coin " + version + " is not a version it was measured on (" + measuredVersions + ")");
        else if (!d.toolkit)
            platform::fixLeftOut(fix, std::string("the toolkit's own ") + symbol + " is not found");
        else if (!platform::coinCallsThroughRelocation(symbol))
            platform::fixLeftOut(fix, std::string("the toolkit's calls of ") + symbol +
                                          " do not reach it (a Coin linked with -Bsymbolic-functions makes them inside itself)");
        else {
            d.inForce = true;
            platform::fixInForce(fix, "Coin " + version + ", the toolkit calls " + symbol + " through its relocations");
        }
        return d;
    }();
    return d;
}

[[maybe_unused]] const bool decided = (decision(), true);

} // namespace

void SoFontNameElement::set(SoState *const state, SoNode *const node, const SbName name)
{
    const Decision &d = decision();
    if (!d.toolkit) return;
    d.toolkit(state, node, d.inForce ? SbName(inFontconfigSyntax(name.getString()).c_str()) : name);
}
