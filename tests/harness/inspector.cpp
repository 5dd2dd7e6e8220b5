// inspector.cpp - a window into a running program, for the tests.
//
// The tests preload this library into the program under test
// (LD_PRELOAD), so that no program carries test code. It defines
// SoQt::mainLoop() itself: the program's call lands here, a poll timer is
// set up, and the toolkit's own main loop runs as usual.
//
// The test asks by writing one word into $EXAMPLES_INSPECT/request; the
// answer appears as $EXAMPLES_INSPECT/reply. Requests:
//   scene  the whole graph that the component renders (for a viewer: its
//          own camera and headlight above the program's root), written as
//          Inventor ASCII. It is a copy without field connections, so the
//          values that engines drive are frozen as they are at the request.
//   info   one "key value..." line each: component class, title, the
//          OpenGL area's place and size in the top-level window, the
//          size of the viewport region, and the screen's pixels per inch
//          as the offscreen renderer reckons them.

#include <Inventor/Qt/SoQt.h>
#include <Inventor/Qt/SoQtRenderArea.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoNode.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

SoQtRenderArea *findRenderArea()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        SoQtComponent *component = SoQtComponent::getComponent(widget);
        if (component && component->isOfType(SoQtRenderArea::getClassTypeId()))
            return static_cast<SoQtRenderArea *>(component);
    }
    return nullptr;
}

std::string describe(SoQtRenderArea *area)
{
    std::ostringstream text;
    QWidget *gl = area->getGLWidget();
    QPoint at = gl->mapTo(gl->window(), QPoint(0, 0));
    SbVec2s viewport = area->getViewportRegion().getViewportSizePixels();
    text << "component " << area->getTypeId().getName().getString() << "\n"
         << "title " << (area->getTitle() ? area->getTitle() : "") << "\n"
         << "glarea " << at.x() << " " << at.y() << " " << gl->width() << " " << gl->height() << "\n"
         << "viewport " << viewport[0] << " " << viewport[1] << "\n"
         << "pixelsperinch " << std::setprecision(9) << SoOffscreenRenderer::getScreenPixelsPerInch() << "\n";
    return text.str();
}

bool writeScene(SoQtRenderArea *area, const std::string &path)
{
    SoNode *graph = area->getSceneManager()->getSceneGraph();
    if (!graph) return false;
    SoNode *frozen = graph->copy(FALSE);
    frozen->ref();
    SoWriteAction writer;
    bool opened = writer.getOutput()->openFile(path.c_str());
    if (opened) {
        writer.apply(frozen);
        writer.getOutput()->closeFile();
    }
    frozen->unref();
    return opened;
}

void answer(const std::string &dir)
{
    const std::string request = dir + "/request";
    std::ifstream in(request);
    if (!in) return;
    std::string word;
    in >> word;
    in.close();
    std::remove(request.c_str());

    const std::string draft = dir + "/reply.part";
    SoQtRenderArea *area = findRenderArea();
    bool done = false;
    if (!area) {
        std::ofstream(draft) << "error no render area\n";
        done = true;
    } else if (word == "scene") {
        done = writeScene(area, draft);
    } else if (word == "info") {
        std::ofstream(draft) << describe(area);
        done = true;
    } else {
        std::ofstream(draft) << "error unknown request " << word << "\n";
        done = true;
    }
    if (done) std::rename(draft.c_str(), (dir + "/reply").c_str());
}

} // namespace

void SoQt::mainLoop(void)
{
    using MainLoop = void (*)();
    static MainLoop toolkitMainLoop = reinterpret_cast<MainLoop>(dlsym(RTLD_NEXT, "_ZN4SoQt8mainLoopEv"));

    const char *dir = std::getenv("EXAMPLES_INSPECT");
    if (dir && *dir) {
        QTimer *poll = new QTimer(QApplication::instance());
        std::string where = dir;
        QObject::connect(poll, &QTimer::timeout, [where] { answer(where); });
        poll->start(50);
    }
    toolkitMainLoop();
}
