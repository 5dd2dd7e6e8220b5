// soqt-version.cpp - makes the SoQt library give another version, for the
// tests.
//
// Preloaded (LD_PRELOAD) into a program, it stands in for
// SoQt::getVersionString and answers EXAMPLES_SOQT_VERSION: the program's
// own code, its platform fixes included, then sees a SoQt of that version,
// as on a machine that has one. The library itself is unchanged.

#include <Inventor/Qt/SoQt.h>

#include <cstdlib>

const char *SoQt::getVersionString(void) { return std::getenv("EXAMPLES_SOQT_VERSION"); }
