// display.cpp - a private X server with a window manager, and the Xlib
// calls the other harness files share.

#include "internal.h"

#include <cstring>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace examples {

namespace {
int ignoreXErrors(Display *, XErrorEvent *) { return 0; }
} // namespace


unsigned long atom(Display *x, const char *name) { return XInternAtom(x, name, False); }

std::vector<unsigned long> windowList(Display *x, ::Window owner, const char *property)
{
    std::vector<unsigned long> list;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(x, owner, atom(x, property), 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && data) {
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i) list.push_back(reinterpret_cast<unsigned long *>(data)[i]);
        XFree(data);
    }
    return list;
}

long cardinal(Display *x, ::Window w, const char *property)
{
    std::vector<unsigned long> v = windowList(x, w, property);
    return v.empty() ? -1 : long(v.front());
}

void sendToWindowManager(Display *x, ::Window w, const char *message, long a, long b, long c)
{
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(x, message);
    e.xclient.format = 32;
    e.xclient.data.l[0] = a;
    e.xclient.data.l[1] = b;
    e.xclient.data.l[2] = c;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(x, False);
}



VirtualDisplay::VirtualDisplay(int width, int height) : VirtualDisplay(width, height, {}) {}

VirtualDisplay::VirtualDisplay(int width, int height, const std::vector<std::string> &serverOptions)
{
    std::string dir = testOutputDir();
    int ready[2];
    if (pipe(ready) != 0) throw HarnessFailure("pipe failed");
    std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd: the server picks a free display number and writes it to
    // the pipe once it accepts connections, so parallel tests never collide.
    std::vector<std::string> command = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", size,
                                        "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), serverOptions.begin(), serverOptions.end());
    server_ = spawn(command, findInPath("Xvfb"), "", currentEnvironment(), dir + "/xvfb.log", dir + "/xvfb.log");
    close(ready[1]);
    std::string number;
    pollfd waitFor = {ready[0], POLLIN, 0};
    char c;
    while (poll(&waitFor, 1, 20000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) throw HarnessFailure("Xvfb did not start: see " + dir + "/xvfb.log");
    name_ = ":" + number;
    x_ = XOpenDisplay(name_.c_str());
    if (!x_) throw HarnessFailure("cannot connect to Xvfb on " + name_);
    XSetErrorHandler(ignoreXErrors);

    // Without a window manager the toolkit's window is never laid out.
    std::vector<std::string> env = currentEnvironment();
    setVariable(env, "DISPLAY", name_);
    windowManager_ = spawn({"openbox", "--sm-disable"}, findInPath("openbox"), dir, env, dir + "/openbox.log",
                           dir + "/openbox.log");
    if (!waitUntil([&] { return cardinal(x_, DefaultRootWindow(x_), "_NET_SUPPORTING_WM_CHECK") > 0; }, Seconds(20)))
        throw HarnessFailure("the window manager did not start: see " + dir + "/openbox.log");
}

VirtualDisplay::~VirtualDisplay()
{
    stop(windowManager_, SIGTERM);
    if (x_) XCloseDisplay(x_);
    stop(server_, SIGTERM);
}

std::vector<unsigned long> VirtualDisplay::clientWindows() const
{
    return windowList(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST");
}

std::string VirtualDisplay::titleOf(unsigned long window) const
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(x_, window, atom(x_, "_NET_WM_NAME"), 0, 1024, False, atom(x_, "UTF8_STRING"), &type,
                           &format, &count, &after, &data) == Success && data) {
        title.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
        return title;
    }
    char *name = nullptr;
    if (XFetchName(x_, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}


} // namespace examples
