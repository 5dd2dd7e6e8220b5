// fixes.h - what the platform fixes in this folder share: one register of
// which of them are in force in this run, and the one line each says.
//
// Every fix decides once, as it starts, whether it goes in: only on the
// versions of the toolkit (or of Qt, or of Mesa) it was measured to be
// needed on, and only where it can see that it sits in the path it mends.
// It tells this register with fixInForce, fixLeftOut or fixNotNeeded:
//
// - a fix left out says so in one line on standard error, once per run,
//   naming itself and why: "NAME: platform fix FIX left out: WHY". The
//   toolkit's own behaviour is then what the program gets;
// - a fix measured to be needless on this version (the toolkit there does
//   not have the fault it mends) stays out without a word, but for a line
//   "NAME: platform fix FIX not needed: WHY" when fixes are listed;
// - with EXAMPLES_PLATFORM_FIXES set (to anything but empty or 0), a fix in
//   force says so too, in one line, "NAME: platform fix FIX in force: HOW",
//   so a run shows which fixes are active. Most fixes decide before main,
//   the Qt ones as the application starts, and some at their first use
//   (qt-offscreen-contexts when a program calls it, stencil-bitmap at the
//   first stencil bitmap, once Mesa's version can be read, scaled-gl-area
//   at the first size of an OpenGL area on a scaled screen, gl-area-size
//   and interactive-buffer when the first OpenGL area is shown);
// - EXAMPLES_PLATFORM_FIXES_OFF=FIX,FIX,... leaves the named fixes out, as
//   if their files were moved out of examples/platform, to see the
//   toolkit's own behaviour without a rebuild.
//
// A new fix joins by calling fixWanted(FIX) where it would take effect (its
// installation, or its first use), checking that it can mend what it mends
// here, and then fixInForce, fixLeftOut or fixNotNeeded with the reason,
// before it changes anything.
#ifndef EXAMPLES_PLATFORM_FIXES_H
#define EXAMPLES_PLATFORM_FIXES_H

#include <string>

namespace platform {

// FALSE when EXAMPLES_PLATFORM_FIXES_OFF names the fix (said once, when
// fixes are listed); the fix then changes nothing.
bool fixWanted(const char *fix);

// The fix takes effect; HOW says what it found (a version, a check).
void fixInForce(const char *fix, const std::string &how);

// The fix stays out and the toolkit's own behaviour stands; said once.
void fixLeftOut(const char *fix, const std::string &why);

// The fix stays out because this version was measured not to have the
// fault it mends; WHY says what was measured. Said only when listing.
void fixNotNeeded(const char *fix, const std::string &why);

// Whether fix was put in force in this run (so far).
bool fixIsInForce(const char *fix);

// The running Coin library's own version ("4.0.0"), not its headers'.
std::string coinVersion();

// Whether VERSION is one of MEASURED, a list such as "4.0.0, 4.0.3" or
// "5.15": an entry stands for itself and for every version below it
// ("5.15" for 5.15.8 and 5.15.15, not for 5.150).
bool measuredOn(const std::string &version, const std::string &measured);

// Whether the loaded Coin library calls SYMBOL (a function's linker name,
// "_ZN4SoDB4initEv") through one of its dynamic relocations (a PLT or GOT
// entry, or a pointer in a virtual table), so that a definition of the
// same name in the program takes those calls. A Coin linked with -Bsymbolic-functions binds the calls of
// its own functions inside itself, and has no relocation that names them:
// a fix that stands in for a non-virtual function the toolkit calls would
// do nothing there. FALSE too when no loaded library is Coin's.
bool coinCallsThroughRelocation(const char *symbol);

// The same for the first loaded library whose file name begins with
// LIBRARY ("libCoin.so").
bool callsThroughRelocation(const char *library, const char *symbol);

} // namespace platform

#endif // EXAMPLES_PLATFORM_FIXES_H
