// sphere-namer.cpp - gives every sphere a program makes a name, for the tests.
//
// Preloaded (LD_PRELOAD) into a console program, it stands in for the
// SoSphere constructor the program calls: the toolkit's own constructor
// runs, then the new sphere is named after $EXAMPLES_SPHERE_NAME. So a test
// can see how a program reports a named sphere without the program
// carrying any test code.

#include <Inventor/nodes/SoSphere.h>

#include <dlfcn.h>

#include <cstdlib>

extern "C" void _ZN8SoSphereC1Ev(void *self)
{
    using Constructor = void (*)(void *);
    static Constructor toolkitConstructor = reinterpret_cast<Constructor>(dlsym(RTLD_NEXT, "_ZN8SoSphereC1Ev"));
    toolkitConstructor(self);
    const char *name = std::getenv("EXAMPLES_SPHERE_NAME");
    if (name && *name) static_cast<SoSphere *>(self)->setName(name);
}
