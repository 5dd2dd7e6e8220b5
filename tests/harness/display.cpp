// display.cpp - a private X server with a window manager, or a Wayland
// compositor with XWayland, and the Xlib calls the other harness files share.

#include "internal.h"

#include <cstring>
#include <filesystem>
#include <regex>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    session_ = {{"DISPLAY", name_}, {"XDG_SESSION_TYPE", "x11"}};
}

VirtualDisplay::VirtualDisplay(const WaylandSession &session)
{
    // The compositor's socket lies in the session's runtime folder, which
    // only its user may enter; a short path, as a socket's must be.
    std::string dir = testOutputDir(), log = dir + "/weston.log";
    char runtimeTemplate[] = "/tmp/examples-wayland-XXXXXX";
    if (!mkdtemp(runtimeTemplate)) throw HarnessFailure("cannot make a runtime folder for weston");
    std::string runtime = runtime_ = runtimeTemplate;
    std::vector<std::string> env = currentEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) unsetVariable(env, variable);
    setVariable(env, "XDG_RUNTIME_DIR", runtime);
    // The software renderer gives the headless screen a picture; --debug
    // lets the screenshooter take it.
    std::vector<std::string> command = {"weston", "--backend=headless-backend.so", "--use-pixman",
                                        "--width=" + std::to_string(session.width),
                                        "--height=" + std::to_string(session.height), "--socket=wayland-0",
                                        "--no-config", "--idle-time=0", "--debug", "--log=" + log};
    if (session.xwayland) command.push_back("--xwayland");
    server_ = spawn(command, findInPath("weston"), dir, env, dir + "/weston.out", dir + "/weston.out");
    // Weston says in its log which X display XWayland will answer on; it
    // starts XWayland when the first X client connects.
    std::regex listening("xserver listening on display (:[0-9]+)");
    std::string xDisplay;
    bool up = waitUntil([&] {
        std::string text = fileExists(log) ? readText(log) : "";
        std::smatch found;  // points into `text`: the name is copied out at once
        if (session.xwayland) {
            if (!std::regex_search(text, found, listening)) return false;
            xDisplay = found[1];
        }
        return text.find("launching '") != std::string::npos && fileExists(runtime + "/wayland-0");
    }, Seconds(20));
    if (!up) {
        // Weston binds XWayland's abstract socket first, so a file it cannot
        // bind where the abstract one was free is one a killed X server left.
        std::smatch stale;
        std::string text = fileExists(log) ? readText(log) : "";
        if (std::regex_search(text, stale, std::regex("failed to bind to (/tmp/\\.X11-unix/X[0-9]+)")))
            throw HarnessFailure("weston did not start: " + stale[1].str() + " is a stale X socket that a killed X "
                                 "server left behind; remove it (see " + log + ")");
        throw HarnessFailure("weston did not start: see " + log);
    }
    session_ = {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", runtime}};
    if (!session.xwayland) return;
    name_ = xDisplay;
    session_["DISPLAY"] = name_;
    rootless_ = true;
    waitUntil([&] { return (x_ = XOpenDisplay(name_.c_str())) != nullptr; }, Seconds(20));
    if (!x_) throw HarnessFailure("cannot connect to XWayland on " + name_ + ": see " + log);
    XSetErrorHandler(ignoreXErrors);
    // Weston's own window manager for X windows.
    if (!waitUntil([&] { return cardinal(x_, DefaultRootWindow(x_), "_NET_SUPPORTING_WM_CHECK") > 0; }, Seconds(20)))
        throw HarnessFailure("weston's X window manager did not start: see " + log);
}

VirtualDisplay::~VirtualDisplay()
{
    stop(windowManager_, SIGTERM);
    if (x_) XCloseDisplay(x_);
    stop(server_, SIGTERM);
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
}

void VirtualDisplay::setResources(const std::string &resources) const
{
    if (!x_) throw HarnessFailure("no X server to load resources onto");
    XChangeProperty(x_, DefaultRootWindow(x_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(resources.data()), int(resources.size()));
    XSync(x_, False);
}

// The windows below `parent` that a window manager manages: those it has
// given an ICCCM state.
static void managedWindows(Display *x, ::Window parent, std::vector<unsigned long> &found)
{
    ::Window root, up, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x, parent, &root, &up, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) {
        if (!windowList(x, children[i], "WM_STATE").empty())
            found.push_back(children[i]);
        else
            managedWindows(x, children[i], found);
    }
    if (children) XFree(children);
}

std::vector<unsigned long> VirtualDisplay::clientWindows() const
{
    if (!x_) return {};
    // Weston's window manager keeps no list of its clients.
    if (rootless_) {
        std::vector<unsigned long> found;
        managedWindows(x_, DefaultRootWindow(x_), found);
        return found;
    }
    return windowList(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST");
}

Picture VirtualDisplay::compositorShot() const
{
    auto runtime = session_.find("XDG_RUNTIME_DIR");
    if (session_.count("WAYLAND_DISPLAY") == 0 || runtime == session_.end()) return Picture();
    // The screenshooter writes its picture into the folder it runs in.
    std::string dir = testOutputDir() + "/compositor-" + std::to_string(nextOutputNumber());
    std::filesystem::create_directories(dir);
    std::vector<std::string> env = currentEnvironment();
    for (const auto &[k, v] : session_) setVariable(env, k, v);
    pid_t shooter = spawn({"weston-screenshooter"}, findInPath("weston-screenshooter"), dir, env,
                          dir + "/screenshooter.log", dir + "/screenshooter.log");
    int raw = 0;
    bool ended = waitUntil([&] { return waitpid(shooter, &raw, WNOHANG) == shooter; }, Seconds(20));
    if (!ended) stop(shooter, SIGKILL);
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".png") return Picture::load(entry.path().string());
    throw HarnessFailure("the compositor gave no picture: see " + dir + "/screenshooter.log");
}

std::string VirtualDisplay::titleOf(unsigned long window) const
{
    if (!x_) return "";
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
