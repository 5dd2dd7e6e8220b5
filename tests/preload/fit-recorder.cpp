// fit-recorder.cpp - tells where a viewer's camera stood before the viewer
// fitted it to the scene, for the tests.
//
// Preloaded (LD_PRELOAD) into a windowed program, it stands in for
// SoQtViewer::viewAll: it appends the line "position X Y Z" with the
// camera's position at the call to the file $EXAMPLES_FIT_LOG, and then
// the toolkit's own viewAll fits the camera as usual. A program's camera
// as it built it is seen so, though the fit moves it before the first
// picture and before any scene dump.

#include <Inventor/Qt/viewers/SoQtViewer.h>
#include <Inventor/nodes/SoCamera.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

void SoQtViewer::viewAll(void)
{
    using ViewAll = void (*)(SoQtViewer *);
    static ViewAll toolkitViewAll = reinterpret_cast<ViewAll>(dlsym(RTLD_NEXT, "_ZN10SoQtViewer7viewAllEv"));

    const char *log = std::getenv("EXAMPLES_FIT_LOG");
    SoCamera *camera = this->getCamera();
    if (log && *log && camera) {
        if (FILE *file = std::fopen(log, "a")) {
            SbVec3f p = camera->position.getValue();
            SbVec2s size = this->getViewportRegion().getViewportSizePixels();
            std::fprintf(file, "position %.9g %.9g %.9g viewport %d %d\n", p[0], p[1], p[2], size[0], size[1]);
            std::fclose(file);
        }
    }
    toolkitViewAll(this);
}
