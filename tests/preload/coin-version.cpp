// coin-version.cpp - makes the Coin library give another version, for the
// tests.
//
// Preloaded (LD_PRELOAD) into a program, it stands in for SoDB::getVersion
// and answers "SIM Coin V", V taken from EXAMPLES_COIN_VERSION: the
// program's own code, its platform fixes included, then sees a Coin of that
// version, as on a machine that has one. The library itself is unchanged.

#include <Inventor/SoDB.h>

#include <cstdlib>
#include <string>

const char *SoDB::getVersion(void)
{
    static const std::string said = std::string("SIM Coin ") + std::getenv("EXAMPLES_COIN_VERSION");
    return said.c_str();
}
