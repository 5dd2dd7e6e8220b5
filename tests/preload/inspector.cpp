// inspector.cpp - a window into a running program, for the tests.
//
// The tests preload this library into the program under test
// (LD_PRELOAD), so that no program carries test code. It defines
// SoQt::mainLoop() itself: the program's call lands here, a poll timer is
// set up, and the toolkit's own main loop runs as usual.
//
// The test asks by writing a request line into $EXAMPLES_INSPECT/request;
// the answer appears as $EXAMPLES_INSPECT/reply. Requests:
//   scene      a line "realtime SECONDS" with the toolkit's own clock (the
//              global field realTime, which drives the engines), then, as
//              Inventor ASCII, a group of two: the whole graph that the
//              component renders (for a viewer: its own camera and headlight
//              above the program's root) and the program's root as it gave
//              it to setSceneGraph (written as a USE of the node inside the
//              first). It is a copy without field connections, so the values
//              that engines drive are frozen as they are at the request.
//   info       one "key value..." line each: component class, title, the
//              OpenGL area's place and size in the top-level window (in
//              the screen's pixels, also on a scaled screen), the size of
//              the viewport region, the screen's pixels per inch
//              as the offscreen renderer reckons them, and the class of the
//              render action that draws the scene; for a viewer, also
//              "viewing 1" or "viewing 0" (picking mode: events reach the scene),
//              "stereo off" (anaglyph, quad-buffer, interleaved-rows,
//              interleaved-columns), the kind its menu marks, and
//              "buffering double" (single, interactive).
//   pick X Y   what a pick ray through pixel (X, Y) of the GL area (from its
//              top left) hits in the live scene: "nothing", or "point X Y Z"
//              and one "node INDEX TYPE NAME" line for each node of the
//              picked path from the top (INDEX: its place in its parent).
//   selection  for each selection node of the live scene, "selection N" and
//              one "path ..." line per selected path, each entry
//              "INDEX:TYPE:NAME" from below the selection node down.
//   home H     for a viewer, what a user does to see the scene again as at
//              the start after trying out the viewer's controls: its Home
//              and View All (the camera turned back as it was when the scene
//              was first shown and fitted to the scene at the window's size
//              now), the headlight on if H is 1, off if 0, and the draw
//              style as is; "viewer", or "no viewer" for a plain render
//              area, whose camera is the program's own. A spinning
//              examiner viewer is stopped first.
//   clock T    with the clock held (below): moves the held time to T
//              seconds after the start, stopping at each timer sensor's
//              trigger time on the way to fire it, and sets realTime to it;
//              "clock SECONDS", the toolkit's time now. The clock does not
//              go back.
//   clock run  lets the held clock run on from where it stands, at the
//              rate of the real one; "clock SECONDS".
//   frame T    as "clock T", and then the component draws its picture at
//              once, not when the main loop next idles; the answer comes
//              when the X server holds the picture, so a shot taken after
//              it shows the moment T.
//   input      "input N": how many presses, releases and keys the
//              program's windows have taken from the window system so far
//              (a press that came as a double click counts once; keys held
//              down repeating count once; wheel turns and motion not at
//              all). Counted as each reaches its window, from where the
//              toolkit handles it before the event loop runs again, so once
//              the count has come to a press, what the press does is done.
//   restart    every elapsed-time engine and time counter that drives the
//              live scene (through other engines and field connections
//              too) starts its count again, as when the program started:
//              the scene goes back to its first moments however long the
//              program has run; "restarted N", N the engines restarted.
//
// The clock a test can hold. With EXAMPLES_HOLD_CLOCK=SECONDS in the
// environment, the toolkit's time of day stands still at SECONDS (since
// 1970) from the program's first call on, until a "clock" request moves it.
// Every clock of the toolkit is read through one C function,
// cc_time_gettimeofday (SbTime::getTimeOfDay and setToTimeOfDay call it
// through the library's procedure linkage table), and this library defines
// it: the realTime field that engines, blinkers, rotors and shuttles follow
// (set by the database's timer, by a scene manager after a redraw and by the
// suite's frame pacing, all to the time of day), the trigger times of timer
// and alarm sensors, and the start time an engine takes when it is made. So
// an animated program shows the same picture at the same held moment on
// every run, however long it took to start. Without the variable the
// function hands on the real time and nothing changes.

#include <Inventor/Qt/SoQt.h>
#include <Inventor/Qt/SoQtRenderArea.h>
#include <Inventor/Qt/viewers/SoQtExaminerViewer.h>
#include <Inventor/Qt/viewers/SoQtViewer.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/C/base/time.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/engines/SoElapsedTime.h>
#include <Inventor/engines/SoEngineOutput.h>
#include <Inventor/engines/SoTimeCounter.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/nodes/SoSelection.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <GL/gl.h>
#include <GL/glx.h>
#include <xcb/xcb.h>
#include <dlfcn.h>
// Xlib's event-type macros would hide Qt's event types of the same names.
#undef KeyPress
#undef KeyRelease

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A viewer's seek mode, which the toolkit keeps to its viewers and their
// subclasses: ended as a user's second press of the seek button ends it,
// a seek under way included.
struct SeekMode : SoQtViewer {
    static void end(SoQtViewer *viewer)
    {
        if ((viewer->*&SeekMode::isSeekMode)()) (viewer->*&SeekMode::setSeekMode)(FALSE);
    }
};

// The held clock: the time it stands at, or the offset from the real one
// while it runs again after a hold.
struct HeldClock {
    bool held = false, everHeld = false;
    double start = 0, now = 0, offset = 0;
} heldClock;

cc_time realTimeOfDay()
{
    using Clock = cc_time (*)();
    static Clock real = reinterpret_cast<Clock>(dlsym(RTLD_NEXT, "cc_time_gettimeofday"));
    return real();
}

__attribute__((constructor)) void holdClockFromTheStart()
{
    const char *at = std::getenv("EXAMPLES_HOLD_CLOCK");
    if (!at || !*at) return;
    heldClock.held = heldClock.everHeld = true;
    heldClock.start = heldClock.now = std::strtod(at, nullptr);
}

} // namespace

extern "C" cc_time cc_time_gettimeofday(void)
{
    if (heldClock.held) return heldClock.now;
    return realTimeOfDay() + heldClock.offset;
}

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

// The OpenGL area's place in its top-level window and its size, in the
// window system's pixels: on a scaled screen Qt's units are larger.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};
Rect deviceGeometry(QWidget *gl)
{
    if (!gl->internalWinId()) {
        // Qt 6's area is a container widget without a window of its own;
        // asking for its window id would make it one, and then the OpenGL
        // window inside it no longer gets the mouse. Qt's units times the
        // ratio, as Qt lays out the window it holds.
        const qreal ratio = gl->devicePixelRatioF();
        const QPoint at = gl->mapTo(gl->window(), QPoint(0, 0));
        return {qRound(at.x() * ratio), qRound(at.y() * ratio), qRound(gl->width() * ratio),
                qRound(gl->height() * ratio)};
    }
    static Display *x = XOpenDisplay(nullptr);
    XWindowAttributes a;
    ::Window child;
    Rect r;
    if (!x || !XGetWindowAttributes(x, gl->winId(), &a) ||
        !XTranslateCoordinates(x, gl->winId(), gl->window()->winId(), 0, 0, &r.x, &r.y, &child))
        return {};
    r.width = a.width;
    r.height = a.height;
    return r;
}

// The title is the one the window shows, as Qt holds it: SoQt 1.6's
// getTitle() frees the string it returns before the caller can read it.
std::string describe(SoQtRenderArea *area)
{
    std::ostringstream text;
    QWidget *gl = area->getGLWidget();
    Rect at = deviceGeometry(gl);
    SbVec2s viewport = area->getViewportRegion().getViewportSizePixels();
    text << "component " << area->getTypeId().getName().getString() << "\n"
         << "title " << gl->window()->windowTitle().toStdString() << "\n"
         << "glarea " << at.x << " " << at.y << " " << at.width << " " << at.height << "\n"
         << "viewport " << viewport[0] << " " << viewport[1] << "\n"
         << "pixelsperinch " << std::setprecision(9) << SoOffscreenRenderer::getScreenPixelsPerInch() << "\n"
         << "renderaction " << area->getGLRenderAction()->getTypeId().getName().getString() << "\n";
    if (area->isOfType(SoQtViewer::getClassTypeId())) {
        SoQtViewer *viewer = static_cast<SoQtViewer *>(area);
        static const char *const stereo[] = {"off", "anaglyph", "quad-buffer", "interleaved-rows", "interleaved-columns"};
        static const char *const buffering[] = {"single", "double", "interactive"};
        text << "viewing " << (viewer->isViewing() ? 1 : 0) << "\n"
             << "stereo " << stereo[viewer->getStereoType() % 5] << "\n"
             << "buffering " << buffering[viewer->getBufferingType() % 3] << "\n";
    }
    return text.str();
}

double realTime()
{
    SoSFTime *clock = static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"));
    return clock ? clock->getValue().getValue() : -1.0;
}

// Moves the held clock on to `target`, as a machine that never falls
// behind would live through it: each timer or alarm sensor due on the way
// fires at its own trigger time, in order, the database's realTime timer
// among them; then realTime is set to the target itself.
std::string moveClock(const std::string &to)
{
    if (!heldClock.everHeld) return "error the clock was not held from the start\n";
    SoSensorManager *sensors = SoDB::getSensorManager();
    if (to == "run") {
        heldClock.offset = heldClock.now - realTimeOfDay();
        heldClock.held = false;
    } else {
        char *end = nullptr;
        double target = heldClock.start + std::strtod(to.c_str(), &end);
        if (end == to.c_str() || *end) return "error no time: " + to + "\n";
        if (!heldClock.held) return "error the clock runs\n";
        if (target < heldClock.now - 1e-9) return "error the clock does not go back\n";
        SbTime next;
        for (int fired = 0; sensors->isTimerSensorPending(next) && next.getValue() <= target; ++fired) {
            if (fired > 1000000) return "error a timer sensor keeps firing at the same moment\n";
            heldClock.now = std::max(heldClock.now, next.getValue());
            sensors->processTimerQueue();
        }
        heldClock.now = target;
        static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"))->setValue(SbTime(target));
    }
    char reply[64];
    std::snprintf(reply, sizeof reply, "clock %.6f\n", realTime());
    return reply;
}

// The picture of the moment, drawn now and on the screen: the render area
// draws and swaps its buffers, and a round trip to the X server on the
// connection that drew makes sure the server has taken the picture.
void drawNow(SoQtRenderArea *area)
{
    area->render();
    if (Display *x = glXGetCurrentDisplay()) {
        glFinish();
        XSync(x, False);
    }
}

// The input the program has taken. Only what comes from the window system
// (spontaneous) and reaches a window (the window hands it on to its widget
// at once, and the toolkit takes it from there): one event for each press,
// release or key a user gives.
//
// But a key the X server gave to a window that has closed since, such as
// the release of the Return that chose from a menu, while the menu still
// held the keyboard: Qt reads it and hands it to no window. On two busy
// cores it was the one event of a menu choice never counted (Qt 6.8 with
// SoQt 1.6.3; the menu tests of tests/lessons/viewer-menus.cpp failed
// with "took 25 of the 26"). Such a key is counted as Qt reads it, and
// passed over if Qt hands it on after all.
class InputCounter : public QObject, public QAbstractNativeEventFilter {
public:
    using QObject::QObject;
    long taken = 0;

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
#else
    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
#endif
    {
        if (type != "xcb_generic_event_t") return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        int kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        for (QWindow *window : QGuiApplication::allWindows())
            if (window->handle() && window->winId() == key->event && window->isVisible()) return false;
        ++taken;
        countedUnseen_.push_back({kind == XCB_KEY_PRESS, key->detail, key->time});
        if (countedUnseen_.size() > 16) countedUnseen_.erase(countedUnseen_.begin());
        return false;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!event->spontaneous() || !receiver->isWindowType()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            ++taken;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(event);
            Key seen{event->type() == QEvent::KeyPress, key->nativeScanCode(), quint32(key->timestamp())};
            auto counted = std::find(countedUnseen_.begin(), countedUnseen_.end(), seen);
            if (counted != countedUnseen_.end())
                countedUnseen_.erase(counted);
            else if (!key->isAutoRepeat())
                ++taken;
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Key {
        bool press;
        quint32 code, time;
        bool operator==(const Key &) const = default;
    };
    std::vector<Key> countedUnseen_;  // counted as read, not yet handed on
};
InputCounter *inputCounter = nullptr;

bool writeScene(SoQtRenderArea *area, const std::string &path)
{
    SoNode *graph = area->getSceneManager()->getSceneGraph();
    if (!graph) return false;
    // Copied together, the program's root stays one node with its place in
    // the whole graph, and the writer gives it a DEF there and a USE here.
    SoGroup *both = new SoGroup;
    both->ref();
    both->addChild(graph);
    if (area->getSceneGraph()) both->addChild(area->getSceneGraph());
    SoNode *frozen = both->copy(FALSE);
    frozen->ref();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "realtime %.6f\n", realTime());
    SoWriteAction writer;
    bool opened = writer.getOutput()->openFile(path.c_str());
    if (opened) {
        std::fputs(stamp, static_cast<FILE *>(writer.getOutput()->getFilePointer()));
        writer.apply(frozen);
        writer.getOutput()->closeFile();
    }
    frozen->unref();
    both->unref();
    return opened;
}

std::string describeNode(SoNode *node)
{
    std::string name = node->getName().getString();
    return std::string(node->getTypeId().getName().getString()) + " " + (name.empty() ? "-" : name);
}

std::string pick(SoQtRenderArea *area, int x, int y)
{
    const SbViewportRegion &region = area->getViewportRegion();
    SoRayPickAction picker(region);
    picker.setPoint(SbVec2s(short(x), short(region.getViewportSizePixels()[1] - 1 - y)));
    picker.apply(area->getSceneManager()->getSceneGraph());
    SoPickedPoint *picked = picker.getPickedPoint();
    if (!picked) return "nothing\n";
    std::ostringstream text;
    SbVec3f at = picked->getPoint();
    text << std::setprecision(9) << "point " << at[0] << " " << at[1] << " " << at[2] << "\n";
    SoPath *path = picked->getPath();
    for (int i = 0; i < path->getLength(); ++i)
        text << "node " << (i ? path->getIndex(i) : 0) << " " << describeNode(path->getNode(i)) << "\n";
    return text.str();
}

std::string selections(SoQtRenderArea *area)
{
    SoSearchAction search;
    search.setType(SoSelection::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.setSearchingAll(TRUE);
    search.apply(area->getSceneManager()->getSceneGraph());
    std::ostringstream text;
    const SoPathList &found = search.getPaths();
    for (int s = 0; s < found.getLength(); ++s) {
        SoSelection *selection = static_cast<SoSelection *>(found[s]->getTail());
        text << "selection " << selection->getNumSelected() << "\n";
        for (int p = 0; p < selection->getNumSelected(); ++p) {
            SoPath *path = selection->getPath(p);
            int from = path->findNode(selection);
            text << "path";
            for (int i = from + 1; i < path->getLength(); ++i) {
                std::string name = path->getNode(i)->getName().getString();
                text << " " << path->getIndex(i) << ":" << path->getNode(i)->getTypeId().getName().getString() << ":"
                     << (name.empty() ? "-" : name);
            }
            text << "\n";
        }
    }
    return text.str();
}

// The field containers that drive `field`, however far back: the engine
// whose output it is connected from, the container of the field it is
// connected from, and so on through their own inputs.
void collectDrivers(SoField *field, std::set<SoFieldContainer *> &seen, std::vector<SoEngine *> &engines)
{
    SoFieldContainer *source = nullptr;
    SoEngineOutput *output = nullptr;
    SoField *master = nullptr;
    if (field->getConnectedEngine(output)) source = output->getFieldContainer();
    else if (field->getConnectedField(master)) source = master->getContainer();
    if (!source || !seen.insert(source).second) return;
    if (source->isOfType(SoEngine::getClassTypeId())) engines.push_back(static_cast<SoEngine *>(source));
    SoFieldList inputs;
    source->getFields(inputs);
    for (int i = 0; i < inputs.getLength(); ++i) collectDrivers(inputs[i], seen, engines);
}

// Every node below `node`, a node kit's parts and a switch's hidden
// children included, and every engine behind any of their fields.
void collectEngines(SoNode *node, std::set<SoFieldContainer *> &seen, std::vector<SoEngine *> &engines)
{
    if (!seen.insert(node).second) return;
    SoFieldList fields;
    node->getFields(fields);
    for (int i = 0; i < fields.getLength(); ++i) collectDrivers(fields[i], seen, engines);
    if (SoChildList *children = node->getChildren())
        for (int i = 0; i < children->getLength(); ++i) collectEngines((*children)[i], seen, engines);
}

int restartEngines(SoQtRenderArea *area)
{
    std::set<SoFieldContainer *> seen;
    std::vector<SoEngine *> engines;
    collectEngines(area->getSceneManager()->getSceneGraph(), seen, engines);
    int restarted = 0;
    for (SoEngine *engine : engines) {
        if (engine->isOfType(SoElapsedTime::getClassTypeId())) {
            static_cast<SoElapsedTime *>(engine)->reset.touch();
            ++restarted;
        } else if (engine->isOfType(SoTimeCounter::getClassTypeId())) {
            static_cast<SoTimeCounter *>(engine)->syncIn.touch();
            ++restarted;
        }
    }
    return restarted;
}

void answer(const std::string &dir)
{
    const std::string request = dir + "/request";
    std::ifstream in(request);
    if (!in) return;
    std::string word;
    in >> word;
    int x = 0, y = 0;
    if (word == "pick") in >> x >> y;
    if (word == "home") in >> x;
    std::string when;
    if (word == "clock" || word == "frame") in >> when;
    in.close();
    std::remove(request.c_str());

    const std::string draft = dir + "/reply.part";
    SoQtRenderArea *area = findRenderArea();
    bool done = false;
    if (!area) {
        std::ofstream(draft) << "error no render area\n";
        done = true;
    } else if (word == "clock") {
        std::ofstream(draft) << moveClock(when);
        done = true;
    } else if (word == "frame") {
        std::string moved = moveClock(when);
        if (moved.rfind("clock ", 0) == 0) drawNow(area);
        std::ofstream(draft) << moved;
        done = true;
    } else if (word == "scene") {
        done = writeScene(area, draft);
    } else if (word == "input") {
        std::ofstream(draft) << "input " << (inputCounter ? inputCounter->taken : 0) << "\n";
        done = true;
    } else if (word == "info") {
        std::ofstream(draft) << describe(area);
        done = true;
    } else if (word == "pick") {
        std::ofstream(draft) << pick(area, x, y);
        done = true;
    } else if (word == "selection") {
        std::ofstream(draft) << selections(area);
        done = true;
    } else if (word == "home") {
        bool viewer = area->isOfType(SoQtViewer::getClassTypeId());
        if (viewer) {
            SoQtViewer *v = static_cast<SoQtViewer *>(area);
            // A drag that ended as a flick leaves an examiner viewer
            // spinning, which Home does not stop; a user stops it with a
            // click, this with the animation switched off and on again.
            if (v->isOfType(SoQtExaminerViewer::getClassTypeId())) {
                SoQtExaminerViewer *examiner = static_cast<SoQtExaminerViewer *>(v);
                bool animation = examiner->isAnimationEnabled();
                examiner->setAnimationEnabled(FALSE);
                examiner->setAnimationEnabled(animation);
            }
            // A click in seek mode sets the camera flying to the point for
            // a second or two, and it would fly on after Home and View All;
            // a user waits for it to land, this ends the seek.
            SeekMode::end(v);
            v->resetToHomePosition();
            v->viewAll();
            v->setHeadlight(x != 0);
            v->setDrawStyle(SoQtViewer::STILL, SoQtViewer::VIEW_AS_IS);
            v->setDrawStyle(SoQtViewer::INTERACTIVE, SoQtViewer::VIEW_SAME_AS_STILL);
        }
        std::ofstream(draft) << (viewer ? "viewer\n" : "no viewer\n");
        done = true;
    } else if (word == "restart") {
        std::ofstream(draft) << "restarted " << restartEngines(area) << "\n";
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

    // The first tick of the held clock, at the start, as the database's
    // timer gives it once the loop runs: a blinker shows its first child
    // only once realTime has moved after it was made.
    if (heldClock.held) static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"))->setValue(SbTime(heldClock.now));
    const char *dir = std::getenv("EXAMPLES_INSPECT");
    if (dir && *dir) {
        inputCounter = new InputCounter(QApplication::instance());
        QApplication::instance()->installEventFilter(inputCounter);
        QApplication::instance()->installNativeEventFilter(inputCounter);
        QTimer *poll = new QTimer(QApplication::instance());
        std::string where = dir;
        QObject::connect(poll, &QTimer::timeout, [where] { answer(where); });
        poll->start(50);
    }
    toolkitMainLoop();
}
