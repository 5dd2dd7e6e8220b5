/*
 * glx-mixed-window: no title (a bare X window)
 *
 * Shows:    the toolkit rendering into an OpenGL window that the program
 *           opened itself, with Xlib and GLX, without the toolkit's window
 *           components or event loop. The projection and the view are set
 *           with plain OpenGL, a line grid is drawn with OpenGL, and a GL
 *           render action draws the red cube and blue sphere into the same
 *           picture, sharing its depth buffer with the grid. Two frames are
 *           drawn: a red grid, shown for 5 seconds, then a green grid, shown
 *           for 10 seconds; then the program ends by itself.
 * Controls: none; nothing is redrawn between the frames.
 * Data:     none. It needs an X display with GLX; when the display, a
 *           visual or a context cannot be had, it says which on standard
 *           error and ends with status 1.
 */

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLLazyElement.h>
#include <Inventor/nodes/SoSeparator.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "../common/gl-grid-scene.h"

// What the window's visual must offer: true colour, some red, green and
// blue, a depth buffer (the grid and the shapes hide each other), and a
// back buffer to draw each frame in before it is shown.
static const int attributeList[] = {
    GLX_RGBA,
    GLX_RED_SIZE, 1,
    GLX_GREEN_SIZE, 1,
    GLX_BLUE_SIZE, 1,
    GLX_DEPTH_SIZE, 1,
    GLX_DOUBLEBUFFER,
    None,
};

// Ends the program when the window system does not give what it needs;
// Xlib and GLX would otherwise hand back null and crash later.
static void fail(const char *what)
{
    fprintf(stderr, "glx-mixed-window: %s\n", what);
    exit(1);
}

// The predicate for XIfEvent: true for the map notification of our window.
// `arg` carries the window.
Bool waitForNotify(Display *, XEvent *e, char *arg)
{
    return e->type == MapNotify && e->xmap.window == (Window)arg;
}

// Opens the display named by DISPLAY, makes a 400 x 400 window with a
// visual that suits OpenGL, waits until it is on the screen and makes a new
// OpenGL context current on it.
void openWindow(Display *&display, Window &window)
{
    display = XOpenDisplay(NULL);
    if (display == NULL) {
        const char *name = XDisplayName(NULL);  // what DISPLAY names, "" if unset
        if (*name == '\0') fail("cannot open the X display: DISPLAY is not set");
        fprintf(stderr, "glx-mixed-window: cannot open the X display \"%s\"\n", name);
        exit(1);
    }

    XVisualInfo *vi = glXChooseVisual(display, DefaultScreen(display), (int *)attributeList);
    if (vi == NULL) fail("no GLX visual with RGB colour, a depth buffer and double buffering");

    // NULL: no display lists shared with another context; True: draw
    // straight to the hardware where the server allows it.
    GLXContext cx = glXCreateContext(display, vi, NULL, True);
    if (cx == NULL) fail("cannot create a GLX context");

    // A window whose visual is not the screen's default one needs a
    // colormap of that visual. Its only events are the structure ones,
    // among them the map notification waited for below.
    Colormap cmap = XCreateColormap(display, RootWindow(display, vi->screen), vi->visual, AllocNone);
    XSetWindowAttributes swa;
    swa.colormap = cmap;
    swa.border_pixel = 0;
    swa.event_mask = StructureNotifyMask;
    window = XCreateWindow(display, RootWindow(display, vi->screen), 100, 100, 400, 400, 0, vi->depth,
                           InputOutput, vi->visual, CWBorderPixel | CWColormap | CWEventMask, &swa);
    XFree(vi);  // the window and the context keep what they need of the visual
    XMapWindow(display, window);

    // Drawing into a window that is not mapped yet would be lost.
    XEvent event;
    XIfEvent(display, &event, waitForNotify, (char *)window);

    if (!glXMakeCurrent(display, window, cx)) fail("cannot make the GLX context current");
}

int main(int, char **)
{
    // Only the scene database: no toolkit window, so no SoQt::init.
    SoDB::init();

    // No camera in the scene: the render action uses the projection and
    // view that OpenGL holds when it is applied.
    SoSeparator *root = new SoSeparator;
    root->ref();
    buildScene(root);

    buildFloor();

    Display *display;
    Window window;
    openWindow(display, window);

    glEnable(GL_DEPTH_TEST);
    glClearColor(0.8, 0.8, 0.8, 1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The same view as a camera at (0, 0, 5) with a 90-degree height angle,
    // near plane 2 and far plane 12, looking down -z.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 2.0, 12.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0, 0.0, -5.0);

    // First frame: a red grid 3 units below the origin, drawn unlit.
    glPushMatrix();
    glTranslatef(0.0, -3.0, 0.0);
    glColor3f(0.7, 0.0, 0.0);
    glLineWidth(2.0);
    glDisable(GL_LIGHTING);
    drawFloor();
    glEnable(GL_LIGHTING);
    glPopMatrix();

    // The toolkit draws its shapes into the same frame, over the grid and
    // depth-tested against it.
    SbViewportRegion myViewport(400, 400);
    SoGLRenderAction myRenderAction(myViewport);
    myRenderAction.apply(root);
    glXSwapBuffers(display, window);

    // The next grid changes the colour and lighting behind the toolkit's
    // back: make it forget what it believes OpenGL holds for the light
    // model and the diffuse colour, so it sends both again next time.
    SoState *state = myRenderAction.getState();
    SoGLLazyElement *lazyElt = (SoGLLazyElement *)SoLazyElement::getInstance(state);
    lazyElt->reset(state, SoLazyElement::LIGHT_MODEL_MASK | SoLazyElement::DIFFUSE_MASK);

    sleep(5);

    // Second frame: the same view, a green grid, the same shapes.
    glClearColor(0.8, 0.8, 0.8, 1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glTranslatef(0.0, -3.0, 0.0);
    glColor3f(0.0, 0.7, 0.0);
    glLineWidth(2.0);
    glDisable(GL_LIGHTING);
    drawFloor();
    glEnable(GL_LIGHTING);
    glPopMatrix();

    myRenderAction.apply(root);
    glXSwapBuffers(display, window);

    sleep(10);

    // The window, the context and the display go with the process.
    root->unref();
    return 0;
}
