// window.cpp - a program's top-level window: pictures, input, size, close.

#include "internal.h"

#include <algorithm>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace examples {

// Drives one X11 top-level window much as a person would: photographs it, moves the pointer,
// presses buttons and keys through XTest, resizes it and asks it to close. Pointer positions are
// relative to the GL area; geometry and glArea are asked afresh at each move to turn them into
// screen positions. Button and key events, wheel turns apart, are counted in the program's
// inputGiven_. X requests take effect later, so the methods sync, pause or poll with waitUntil
// before going on, and several throw HarnessFailure when the awaited state never comes. The last
// function looks for an open menu among the root's children.
Window::Window(const VirtualDisplay &display, Program &program, unsigned long id)
    : display_(display), program_(program), id_(id)
{
}

std::string Window::title() const { return display_.titleOf(id_); }

std::pair<std::string, std::string> Window::windowClass() const
{
    XClassHint hint{nullptr, nullptr};
    // A window without a class hint gives two empty strings.
    if (!XGetClassHint(display_.connection(), id_, &hint)) return {};
    std::pair<std::string, std::string> names{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    // Xlib allocated both strings, and either can be null; they are copied above before being
    // freed.
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return names;
}

Rect Window::geometry() const
{
    Display *x = display_.connection();
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, id_, &a)) throw HarnessFailure("the window is gone");
    int rx = 0, ry = 0;
    ::Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the corner is translated to root coordinates.
    XTranslateCoordinates(x, id_, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
    return {rx, ry, a.width, a.height};
}

Rect Window::glArea() const
{
    // Without the inspector there is no GL area to ask for, and the whole window stands for it.
    if (!program_.inspected()) {
        Rect g = geometry();
        return {0, 0, g.width, g.height};
    }
    // Four numbers, x, y, width and height within the window: "10 30 400 300" starts 10 to the
    // right and 30 down.
    std::vector<std::string> v = words(program_.info()["glarea"]);
    if (v.size() != 4) throw HarnessFailure("the program reports no GL area");
    return {std::stoi(v[0]), std::stoi(v[1]), std::stoi(v[2]), std::stoi(v[3])};
}

Picture Window::shot() const
{
    Display *x = display_.connection();
    Rect g = geometry();
    if (display_.rootless()) {
        // XWayland's root window holds no picture: the window's own pixels,
        // what the X server hands the compositor to show.
        XImage *image = XGetImage(x, id_, 0, 0, g.width, g.height, AllPlanes, ZPixmap);
        if (!image) throw HarnessFailure("cannot read the window");
        std::vector<unsigned char> rgb(size_t(g.width) * g.height * 3, 0);
        for (int y = 0; y < g.height; ++y)
            for (int xx = 0; xx < g.width; ++xx) {
                unsigned long p = XGetPixel(image, xx, y);
                unsigned char *o = &rgb[3 * (size_t(y) * g.width + xx)];
                // The mask's trailing zeros give the shift: with a red mask of 0xff0000 it is 16,
                // and pixel 0x336699 yields 0x33.
                o[0] = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
                o[1] = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
                o[2] = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
            }
        XDestroyImage(image);
        return Picture(g.width, g.height, std::move(rgb));
    }
    int sw = DisplayWidth(x, DefaultScreen(x)), sh = DisplayHeight(x, DefaultScreen(x));
    // Taken from the screen, as a person sees it; parts off the screen stay black.
    int x0 = std::max(0, g.x), y0 = std::max(0, g.y);
    // Clipped to the screen, because XGetImage fails on a rectangle reaching outside the root
    // window. A window 100 wide at x = -20 leaves x0 = 0 and x1 = 80.
    int x1 = std::min(sw, g.right()), y1 = std::min(sh, g.bottom());
    std::vector<unsigned char> rgb(size_t(g.width) * g.height * 3, 0);
    // A window wholly off the screen skips the read and comes out black.
    if (x1 > x0 && y1 > y0) {
        XImage *image = XGetImage(x, DefaultRootWindow(x), x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!image) throw HarnessFailure("cannot read the screen");
        for (int y = 0; y < y1 - y0; ++y)
            for (int xx = 0; xx < x1 - x0; ++xx) {
                unsigned long p = XGetPixel(image, xx, y);
                // Shifts from the clipped rectangle back to the window: with the window at x =
                // -20, the first column read lands in column 20.
                unsigned char *o = &rgb[3 * (size_t(y + y0 - g.y) * g.width + (xx + x0 - g.x))];
                o[0] = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
                o[1] = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
                o[2] = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
            }
        XDestroyImage(image);
    }
    return Picture(g.width, g.height, std::move(rgb));
}

Picture Window::glShot() const { return shot().crop(glArea()); }

void Window::wipe() const
{
    Display *x = display_.connection();
    Rect gl = glArea();
    XGCValues values;
    values.foreground = BlackPixel(x, DefaultScreen(x));
    values.subwindow_mode = IncludeInferiors;  // over the GL area's own X window
    values.graphics_exposures = False;
    // Only the fields named in the mask are taken from values, so a field added above needs its
    // bit here.
    GC gc = XCreateGC(x, id_, GCForeground | GCSubwindowMode | GCGraphicsExposures, &values);
    XFillRectangle(x, id_, gc, gl.x, gl.y, unsigned(gl.width), unsigned(gl.height));
    XFreeGC(x, gc);
    // Filling sends the program no Expose event, so the area stays black until the program draws
    // by itself. The sync makes sure the fill has been done on return.
    XSync(x, False);
}

void Window::flood(int times) const
{
    Display *x = display_.connection();
    Atom flood = XInternAtom(x, "EXAMPLES_FLOOD", False);
    // Each round replaces the same property, so it does not grow, yet a client that selects
    // property changes is sent an event for every one.
    for (int i = 0; i < times; ++i)
        XChangeProperty(x, id_, flood, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&i), 1);
    XSync(x, False);
}

Picture Window::waitForPicture(const std::function<bool(const Picture &)> &test, Seconds timeout) const
{
    Picture last;
    bool passed = waitUntil([&] {
        last = glShot();
        return test(last);
    }, timeout);
    // A timeout does not fail the test here: the last picture is returned either way, and the
    // caller has to check it.
    if (!passed) {
        // Kept for a person to see what the test saw.
        static int missed = 0;
        // The counter runs through the whole process, so a second miss writes unexpected-2 and
        // leaves the first one's pictures alone.
        std::string stem = testOutputDir() + "/unexpected-" + std::to_string(++missed);
        last.save(stem + "-gl.png");
        shot().save(stem + "-window.png");
    }
    return last;
}

Picture Window::waitForStillPicture(Seconds timeout) const
{
    Picture last = glShot();
    waitUntil([&] {
        pause(Seconds(0.25));
        Picture now = glShot();
        // Still means that fewer than one pixel in a thousand differs: in a 400 by 300 area the
        // limit is 120, so 119 pass and 120 do not.
        bool still = now.differences(last, 8) < long(now.width()) * now.height() / 1000;
        // Each picture is held against the one just before it, not the first. If the timeout runs
        // out, the latest is returned without a failure.
        last = now;
        return still;
    }, timeout);
    return last;
}

void Window::moveTo(int px, int py) const
{
    Display *x = display_.connection();
    Rect g = geometry(), gl = glArea();
    // XTest wants screen coordinates: a window at (100, 50) with its GL area at (10, 30) puts the
    // point (5, 5) at (115, 85).
    XTestFakeMotionEvent(x, DefaultScreen(x), g.x + gl.x + px, g.y + gl.y + py, CurrentTime);
    XSync(x, False);
    pause(Seconds(0.01));
}

// Buttons 4 to 7 turn the wheel: the toolkit takes them as wheel turns,
// not as presses and releases.
static bool isWheel(int button) { return button >= 4 && button <= 7; }

void Window::press(int button) const
{
    // Press and release add one each, so a click with button 1 counts two and a wheel turn none.
    if (!isWheel(button)) ++program_.inputGiven_;
    XTestFakeButtonEvent(display_.connection(), button, True, CurrentTime);
    XSync(display_.connection(), False);
    pause(Seconds(0.02));
}

void Window::release(int button) const
{
    if (!isWheel(button)) ++program_.inputGiven_;
    XTestFakeButtonEvent(display_.connection(), button, False, CurrentTime);
    XSync(display_.connection(), False);
    pause(Seconds(0.02));
}

void Window::click(int px, int py, int button) const
{
    // A button event carries no position of its own and happens where the pointer is, so the move
    // comes first.
    moveTo(px, py);
    press(button);
    release(button);
}

void Window::drag(int fromX, int fromY, int toX, int toY, int button, int steps) const
{
    drag(fromX, fromY, toX, toY, std::vector<int>{button}, steps);
}

void Window::drag(int fromX, int fromY, int toX, int toY, const std::vector<int> &buttons, int steps) const
{
    dragWith(fromX, fromY, toX, toY, buttons, steps, false);
}

void Window::dragOncePressed(int fromX, int fromY, int toX, int toY, int button, int steps) const
{
    dragWith(fromX, fromY, toX, toY, std::vector<int>{button}, steps, true);
}

void Window::dragWith(int fromX, int fromY, int toX, int toY, const std::vector<int> &buttons, int steps,
                      bool oncePressed) const
{
    moveTo(fromX, fromY);
    for (int button : buttons) press(button);
    // Holds the motion back until the program has taken the presses, so that it cannot handle the
    // two together.
    if (oncePressed) program_.waitUntilInputTaken();
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: 0 to 100 in
        // 4 steps visits 25, 50, 75 and 100.
        moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        pause(Seconds(0.02));
    }
    // Held still before the release, so that a viewer takes it as a drag
    // that ended, not a flick that sets the view spinning.
    pause(Seconds(0.2));
    // Released in reverse: buttons 1 and 2 go down as 1, 2 and come up as 2, 1.
    for (auto b = buttons.rbegin(); b != buttons.rend(); ++b) release(*b);
}

static void sendKey(Display *x, const std::string &keysym, bool down)
{
    KeySym sym = XStringToKeysym(keysym.c_str());
    // An unknown name and a symbol missing from the keyboard map both end as code 0. No modifier
    // is added: "A" presses the same key as "a", and Shift has to be held separately.
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
    if (!code) throw HarnessFailure("no key for keysym " + keysym);
    XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
    XSync(x, False);
    pause(Seconds(0.03));
}

// The key goes to whichever window has the keyboard focus, so focus() belongs before it, and keyUp
// must follow to let the key go.
void Window::keyDown(const std::string &keysym) const
{
    ++program_.inputGiven_;
    sendKey(display_.connection(), keysym, true);
}

void Window::keyUp(const std::string &keysym) const
{
    ++program_.inputGiven_;
    sendKey(display_.connection(), keysym, false);
}

void Window::focus() const
{
    Display *x = display_.connection();
    auto focused = [&] {
        ::Window f;
        int revert;
        XGetInputFocus(x, &f, &revert);
        // The toolkit may give the focus to a child window of its own.
        for (int depth = 0; f && f != PointerRoot && depth < 32; ++depth) {
            // Climbs from the focused window through its parents until it meets this one. The root
            // has no parent, which ends the climb with false.
            if (f == id_) return true;
            ::Window root, parent, *children = nullptr;
            unsigned int n;
            if (!XQueryTree(x, f, &root, &parent, &children, &n)) return false;
            // Xlib allocates the list of children even though only the parent is wanted.
            if (children) XFree(children);
            f = parent;
        }
        return false;
    };
    sendToWindowManager(x, id_, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    // The window manager acts on the request in its own time, so the focus is polled for.
    if (!waitUntil(focused, Seconds(10))) throw HarnessFailure("the window did not take the keyboard focus");
}

void Window::chooseFromMenu(const std::vector<int> &path) const
{
    if (path.empty()) throw HarnessFailure("no menu entry to choose");
    focus();
    Rect gl = glArea();
    click(gl.width / 2, gl.height / 2, 3);
    if (!waitUntil([&] { return display_.menuOpen(); }, Seconds(15)))
        throw HarnessFailure("the right button opened no menu");
    // In the top menu no entry is marked yet; a submenu opens on its first.
    for (int i = 0; i <= path[0]; ++i) key("Down");
    // Entries count from 0. The path {2, 1} sends Down three times, then Right, Down once and
    // Return.
    for (size_t level = 1; level < path.size(); ++level) {
        key("Right");
        for (int i = 0; i < path[level]; ++i) key("Down");
    }
    key("Return");
    // Keys or clicks sent while the menu is still up would go to the menu and not to the window.
    if (!waitUntil([&] { return !display_.menuOpen(); }, Seconds(15))) throw HarnessFailure("the menu did not close");
}

void Window::resize(int width, int height) const
{
    Display *x = display_.connection();
    Rect before = glArea();
    XResizeWindow(x, id_, width, height);
    XSync(x, False);
    // The X server resizes the window before the toolkit lays out its contents, so the GL area
    // must have changed too. The size asked for therefore has to differ from the present one.
    bool done = waitUntil([&] {
        Rect g = geometry();
        Rect gl = glArea();
        return g.width == width && g.height == height && (gl.width != before.width || gl.height != before.height);
    }, Seconds(10));
    if (!done) throw HarnessFailure("the window did not take its new size");
    pause(Seconds(0.3));  // let the toolkit redraw at the new size
}

void Window::close() const
{
    // What a click on the title bar's close button does: the window
    // manager is asked, and it asks the program.
    if (!display_.rootless()) {
        // This message carries the time before the source, the other way round from
        // _NET_ACTIVE_WINDOW in focus().
        sendToWindowManager(display_.connection(), id_, "_NET_CLOSE_WINDOW", CurrentTime, 2);
        return;
    }
    // Weston's window manager takes no such request; its close button asks
    // the program itself, as this does.
    Display *x = display_.connection();
    XEvent e;
    // Clears the parts of the event union that are not set below.
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = id_;
    e.xclient.message_type = atom(x, "WM_PROTOCOLS");
    e.xclient.format = 32;
    // The protocol only asks: the program decides what to do, and close() does not wait for it to
    // exit.
    e.xclient.data.l[0] = long(atom(x, "WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    XSendEvent(x, id_, False, NoEventMask, &e);
    XSync(x, False);
}

std::optional<Rect> VirtualDisplay::openMenu() const
{
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    // A failed query counts as no open menu.
    if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n)) return std::nullopt;
    std::optional<Rect> menu;
    for (unsigned int i = 0; i < n && !menu; ++i) {
        XWindowAttributes a;
        // Toolkits keep windows of their own off the screen; a menu is on it.
        if (XGetWindowAttributes(x_, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
            a.x + a.width > 0 && a.y + a.height > 0)
            menu = Rect{a.x, a.y, a.width, a.height};
    }
    // The list belongs to the caller and is freed whether or not a menu was found.
    if (children) XFree(children);
    return menu;
}

} // namespace examples
