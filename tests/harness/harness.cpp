// harness.cpp - see harness.h.

#include "harness.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoInteraction.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodekits/SoNodeKit.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoNode.h>

#include <QtGui/QImage>

// Before the X headers, whose macros (None, Bool) it would trip over.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs example programs against a private X server and lets a test drive them as a user would,
// with pointer, key and window manager events sent through one X connection. A VirtualDisplay
// starts the server and a window manager, a Program is started on it, and the Window it hands back
// turns positions in the GL area into screen positions. What a program shows is read from the
// screen, while its scene and layout come through request and reply files. Failures that stop a
// step are thrown as HarnessFailure. Output goes to a folder per test, which testOutputDir clears
// on first use.
extern char **environ;

namespace fs = std::filesystem;

namespace examples {

namespace {

// A harness step that cannot go on (no window, no answer): the test fails
// with this message, and the programs it started are ended.
struct HarnessFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void pause(Seconds s) { std::this_thread::sleep_for(s); }

std::string trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Parts are trimmed, and an empty part in the middle is kept, but one after a final separator is
// not: "a,,b" gives three parts, "a,b," gives two and "" gives none.
std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(trim(part));
    return parts;
}

std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Starts `argv` in `dir` with `env`, output to the two files; the child
// dies with the test process, so nothing outlives a killed test.
pid_t spawn(const std::vector<std::string> &argv, const std::string &path, const std::string &dir,
            const std::vector<std::string> &env, const std::string &outPath, const std::string &errPath)
{
    // The pointer arrays are built before the fork, so the child has little left to do but system
    // calls. They point into argv and env, which stay unchanged until execve has used them.
    std::vector<char *> args, envp;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const auto &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) throw HarnessFailure("fork failed");
    if (pid == 0) {
        // The child leads a process group of its own, so that stop can signal it together with
        // whatever it starts. Parent and child both make the call, as either may run first after
        // the fork.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test process died before prctl took effect, no death signal will come. The
        // changed parent id shows that, and the child leaves at once.
        if (getppid() != parent) _exit(127);
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // From here a failure can be told to the parent only by exit status 127, which statusOf
        // later reports like a status of the program's own.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        execve(path.c_str(), args.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);
    return pid;
}

std::string findInPath(const std::string &command)
{
    const char *path = std::getenv("PATH");
    for (const auto &dir : split(path ? path : "/usr/bin:/bin", ':')) {
        std::string candidate = dir + "/" + command;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw HarnessFailure(command + " is not installed (run the suite's set-up)");
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) env.push_back(*e);
    return env;
}

// The "=" is part of the comparison, so removing DISPLAY leaves an entry such as DISPLAY_NAME=x
// alone. Entries shorter than the name simply do not match.
void unsetVariable(std::vector<std::string> &env, const std::string &name)
{
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const std::string &e) { return e.compare(0, name.size() + 1, name + "=") == 0; }),
              env.end());
}

// The old entry goes first, so the name stands once in the list and the new program cannot pick up
// the earlier value.
void setVariable(std::vector<std::string> &env, const std::string &name, const std::string &value)
{
    unsetVariable(env, name);
    env.push_back(name + "=" + value);
}

// Folds both ways of ending into one number as shells do: exit(1) gives 1, and death by SIGKILL
// (9) gives 137.
int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// Signals the group and the process, then waits about two seconds (100 times 0.02 s) before it
// turns to SIGKILL. It also reaps the child, so a caller must not wait for the same pid afterwards
// and has to record a status itself.
void stop(pid_t pid, int signal)
{
    if (pid <= 0) return;
    kill(-pid, signal);
    kill(pid, signal);
    int raw;
    for (int i = 0; i < 100; ++i) {
        // Zero means the child still runs. Other answers end the wait: the child was reaped, or
        // there is none to wait for.
        if (waitpid(pid, &raw, WNOHANG) != 0) return;
        pause(Seconds(0.02));
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
}

// A window can vanish between being listed and being asked about. Xlib's default handler would end
// the test process on such an error; with this one the call merely reports failure to its caller.
int ignoreXErrors(Display *, XErrorEvent *) { return 0; }

Atom atom(Display *x, const char *name) { return XInternAtom(x, name, False); }

// Reads a property made of 32-bit items, such as window ids or cardinals. A property that is
// absent or has another format gives an empty list.
std::vector<unsigned long> windowList(Display *x, ::Window owner, const char *property)
{
    std::vector<unsigned long> list;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(x, owner, atom(x, property), 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && data) {
        // Xlib hands 32-bit items over as an array of long, even where long has 64 bits, so the
        // data is walked as unsigned long and not as a 32-bit type.
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i) list.push_back(reinterpret_cast<unsigned long *>(data)[i]);
        XFree(data);
    }
    return list;
}

// Gives the first item, or -1 when the property is absent, so that callers can tell a missing
// value from a stored 0.
long cardinal(Display *x, ::Window w, const char *property)
{
    std::vector<unsigned long> v = windowList(x, w, property);
    return v.empty() ? -1 : long(v.front());
}

// The message is about window w but is sent to the root window with the substructure masks, which
// is where a window manager listens for such requests. XSync pushes it out to the server; it does
// not wait for the window manager to act.
void sendToWindowManager(Display *x, ::Window w, const char *message, long a, long b, long c = 0)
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

// Numbers the program starts within one test's folder, so that a second run does not overwrite the
// output of the first. testOutputDir sets it back to 0 when the test changes.
int outputCounter = 0;

} // namespace

// ---------------------------------------------------------------- paths

std::string buildDir() { return EXAMPLES_BUILD_DIR; }
std::string sourceDir() { return EXAMPLES_SOURCE_DIR; }
std::string programDir(const std::string &name) { return buildDir() + "/examples/" + name; }

// The first call in a test empties and remakes its folder; later calls in that test find the name
// in `made` and leave the files alone. Parameterised tests have slashes in their names, which
// become dots to keep the folder one level deep: "A/B.c/0" becomes "A.B.c.0".
std::string testOutputDir()
{
    static std::string made;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    std::replace(name.begin(), name.end(), '/', '.');
    std::string dir = buildDir() + "/test-output/" + name;
    if (made != dir) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        made = dir;
        outputCounter = 0;
    }
    return dir;
}

// A file that cannot be opened reads as empty text, so a caller that must tell the two apart has
// to check with fileExists.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string &path, const std::string &text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

bool fileExists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// The condition is tested before the clock, so it runs at least once even with a zero timeout, and
// a success that comes late still counts. Exceptions from `done` pass through, which is how a
// program's overall time limit ends a wait.
bool waitUntil(const std::function<bool()> &done, Seconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        pause(Seconds(0.05));
    }
}

// ---------------------------------------------------------------- manifest

std::vector<ProgramEntry> manifest()
{
    std::vector<ProgramEntry> entries;
    for (const auto &line : lines(readText(sourceDir() + "/examples/programs.txt"))) {
        // Entries are the lines that begin with a lower-case letter; blank lines, comments and
        // headings are passed over.
        if (line.empty() || line[0] < 'a' || line[0] > 'z') continue;
        std::vector<std::string> f = split(line, '|');
        // An empty last field after the final "|" is dropped by split, so such a line has five
        // fields and is refused here.
        if (f.size() != 6) throw HarnessFailure("programs.txt: malformed line: " + line);
        ProgramEntry e;
        e.name = f[0];
        e.component = f[1];
        // A lone "-" stands for nothing in the title, data and arguments fields. With "- | x.iv,
        // y.iv | -n 3" in those places the title is empty, data holds x.iv and y.iv, and the
        // arguments are "-n" and "3". Arguments are cut at white space without regard to quotes.
        e.title = f[2] == "-" ? "" : f[2];
        if (f[3] != "-")
            for (const auto &d : split(f[3], ',')) e.data.push_back(d);
        if (f[4] != "-") e.arguments = words(f[4]);
        e.teaches = f[5];
        entries.push_back(e);
    }
    return entries;
}

// GoogleTest finds this function by its name and uses it to show an entry in messages, in place of
// a dump of the object's bytes.
void PrintTo(const ProgramEntry &entry, std::ostream *out) { *out << entry.name; }

ProgramEntry manifestEntry(const std::string &name)
{
    for (const auto &e : manifest())
        if (e.name == name) return e;
    throw HarnessFailure("programs.txt has no program " + name);
}

// ---------------------------------------------------------------- colours and pictures

bool isRed(Rgb c) { return c.r >= 60 && c.r > 2.5 * c.g && c.r > 2.5 * c.b; }
// The three channels together must stay below 30: (10, 10, 9) is black, (10, 10, 10) is not.
bool isBlack(Rgb c) { return c.r + c.g + c.b < 30; }
bool notBlack(Rgb c) { return !isBlack(c); }
// Blue has to lead red by more than green, which lets lighter, slightly cyan blues pass: (50, 60,
// 90) does, as 90 is above both 75 and 72.
bool isBlueish(Rgb c) { return c.b >= 60 && c.b > 1.5 * c.r && c.b > 1.2 * c.g; }
// Tests closeness to one given level, not merely that the channels are equal: (200, 200, 200) is
// not grey at level 100 with tolerance 10.
bool isGrey(Rgb c, int level, int tolerance)
{
    return std::abs(c.r - level) <= tolerance && std::abs(c.g - level) <= tolerance &&
           std::abs(c.b - level) <= tolerance;
}

// The bytes are rows from the top, three per pixel in the order red, green, blue, with no padding
// between rows. The other methods index on that basis, so rgb must hold width * height * 3 bytes.
Picture::Picture(int width, int height, std::vector<unsigned char> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb))
{
}

// The caller keeps x and y inside the picture. In a picture 4 wide, pixel (1, 2) starts at byte 3
// * (2 * 4 + 1) = 27.
Rgb Picture::at(int x, int y) const
{
    const unsigned char *p = &rgb_[3 * (size_t(y) * width_ + x)];
    return {p[0], p[1], p[2]};
}

// The rectangle is cut to the picture first, so the result can be smaller than asked for, and its
// (0, 0) is the corner of the cut rectangle. No overlap gives an empty picture.
Picture Picture::crop(const Rect &r) const
{
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(width_, r.right()), y1 = std::min(height_, r.bottom());
    if (x1 <= x0 || y1 <= y0) return Picture();
    std::vector<unsigned char> out;
    out.reserve(size_t(x1 - x0) * (y1 - y0) * 3);
    for (int y = y0; y < y1; ++y)
        out.insert(out.end(), rgb_.begin() + 3 * (size_t(y) * width_ + x0), rgb_.begin() + 3 * (size_t(y) * width_ + x1));
    return Picture(x1 - x0, y1 - y0, std::move(out));
}

// The share is taken of the pixels that lie inside the picture, so an area hanging over the edge
// is not diluted by what is missing. An area wholly outside gives 0.
double Picture::fraction(const Rect &area, const ColourTest &test) const
{
    long hits = 0, all = 0;
    for (int y = std::max(0, area.y); y < std::min(height_, area.bottom()); ++y)
        for (int x = std::max(0, area.x); x < std::min(width_, area.right()); ++x, ++all)
            if (test(at(x, y))) ++hits;
    return all ? double(hits) / all : 0.0;
}

std::optional<Rect> Picture::bounds(const ColourTest &test) const
{
    // The box starts inside out, so the first matching pixel sets all four sides; x1 still at -1
    // afterwards means that nothing matched.
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (test(at(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    // The sides found are inclusive, hence the + 1: a single match at (7, 3) gives a box of width
    // and height 1.
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Averages are cut down to whole numbers, so reds of 10 and 11 give 10. An area without pixels
// gives black, which looks the same as a truly black one.
Rgb Picture::mean(const Rect &area) const
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = std::max(0, area.y); y < std::min(height_, area.bottom()); ++y)
        for (int x = std::max(0, area.x); x < std::min(width_, area.right()); ++x, ++n) {
            Rgb c = at(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    if (!n) return {0, 0, 0};
    return {int(r / n), int(g / n), int(b / n)};
}

// Counts pixels, not channels: one that differs in all three counts once, and a difference equal
// to the tolerance does not count. Pictures of unequal size count as wholly different, with the
// larger pixel count as the answer: 4x4 against 2x10 gives 20.
long Picture::differences(const Picture &other, int tolerance) const
{
    if (other.width_ != width_ || other.height_ != height_) return long(std::max(width_ * height_, other.width_ * other.height_));
    long n = 0;
    for (size_t i = 0; i + 2 < rgb_.size(); i += 3)
        if (std::abs(rgb_[i] - other.rgb_[i]) > tolerance || std::abs(rgb_[i + 1] - other.rgb_[i + 1]) > tolerance ||
            std::abs(rgb_[i + 2] - other.rgb_[i + 2]) > tolerance)
            ++n;
    return n;
}

bool Picture::save(const std::string &path) const
{
    if (empty()) return false;
    fs::create_directories(fs::path(path).parent_path());
    QImage image(width_, height_, QImage::Format_RGB888);
    // Copied row by row because QImage pads its rows to a multiple of four bytes: at width 5 a row
    // has 15 bytes of pixels but takes up 16.
    for (int y = 0; y < height_; ++y) std::memcpy(image.scanLine(y), &rgb_[3 * size_t(y) * width_], 3 * size_t(width_));
    return image.save(QString::fromStdString(path), "PNG");
}

Picture Picture::load(const std::string &path)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return Picture();
    image = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> rgb;
    // Leaves out the padding at the end of each QImage row, giving back the tight layout that at
    // and crop rely on.
    for (int y = 0; y < image.height(); ++y)
        rgb.insert(rgb.end(), image.constScanLine(y), image.constScanLine(y) + 3 * size_t(image.width()));
    return Picture(image.width(), image.height(), std::move(rgb));
}

// ---------------------------------------------------------------- the virtual display

VirtualDisplay::VirtualDisplay(int width, int height)
{
    std::string dir = testOutputDir();
    int ready[2];
    if (pipe(ready) != 0) throw HarnessFailure("pipe failed");
    std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd: the server picks a free display number and writes it to
    // the pipe once it accepts connections, so parallel tests never collide.
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", size, "-nolisten", "tcp",
                     "-noreset"},
                    findInPath("Xvfb"), "", currentEnvironment(), dir + "/xvfb.log", dir + "/xvfb.log");
    // The parent gives up its copy of the writing end, so that if the server dies the read below
    // sees the end of the pipe instead of waiting for the timeout.
    close(ready[1]);
    std::string number;
    // Digits are read until the newline. The limit of 20 seconds applies to each wait for a byte,
    // not to the whole number.
    pollfd waitFor = {ready[0], POLLIN, 0};
    char c;
    while (poll(&waitFor, 1, 20000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) throw HarnessFailure("Xvfb did not start: see " + dir + "/xvfb.log");
    name_ = ":" + number;
    x_ = XOpenDisplay(name_.c_str());
    if (!x_) throw HarnessFailure("cannot connect to Xvfb on " + name_);
    // Set before the first queries on windows that may disappear. The handler holds for the whole
    // process, not just for this connection.
    XSetErrorHandler(ignoreXErrors);

    // Without a window manager the toolkit's window is never laid out.
    std::vector<std::string> env = currentEnvironment();
    setVariable(env, "DISPLAY", name_);
    windowManager_ = spawn({"openbox", "--sm-disable"}, findInPath("openbox"), dir, env, dir + "/openbox.log",
                           dir + "/openbox.log");
    // The window manager puts this property on the root window once it has taken charge; until
    // then cardinal gives -1. A program started earlier could map its window with nobody to manage
    // it.
    if (!waitUntil([&] { return cardinal(x_, DefaultRootWindow(x_), "_NET_SUPPORTING_WM_CHECK") > 0; }, Seconds(20)))
        throw HarnessFailure("the window manager did not start: see " + dir + "/openbox.log");
}

VirtualDisplay::~VirtualDisplay()
{
    // The connection is closed while the server still runs, because Xlib ends the whole process
    // when it finds its connection broken. The server therefore goes last.
    stop(windowManager_, SIGTERM);
    if (x_) XCloseDisplay(x_);
    stop(server_, SIGTERM);
}

// The window manager keeps this list on the root window. It names the managed top-level windows,
// so their inner child windows do not turn up here.
std::vector<unsigned long> VirtualDisplay::clientWindows() const
{
    return windowList(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST");
}

// Prefers the UTF-8 title and falls back to the older WM_NAME property for windows without one.
// With neither, the title is empty, which is also the answer for a window that has gone.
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

// ---------------------------------------------------------------- windows

Window::Window(const VirtualDisplay &display, Program &program, unsigned long id)
    : display_(display), program_(program), id_(id)
{
}

std::string Window::title() const { return display_.titleOf(id_); }

// Gives the position on the screen and the size without the title bar and borders.
Rect Window::geometry() const
{
    Display *x = display_.connection();
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, id_, &a)) throw HarnessFailure("the window is gone");
    int rx = 0, ry = 0;
    ::Window child;
    // The attributes give a position relative to the parent, which is usually the window manager's
    // frame. Translating the window's own (0, 0) to the root gives its true place on the screen.
    XTranslateCoordinates(x, id_, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
    return {rx, ry, a.width, a.height};
}

// The position is relative to the window, not the screen. Each call asks the running program
// afresh, so it follows a resize but needs a program started with the inspector.
Rect Window::glArea() const
{
    std::vector<std::string> v = words(program_.info()["glarea"]);
    if (v.size() != 4) throw HarnessFailure("the program reports no GL area");
    return {std::stoi(v[0]), std::stoi(v[1]), std::stoi(v[2]), std::stoi(v[3])};
}

// Whatever covers the window appears in the picture too. The result has the window's full size
// even where part of it lies off the screen, so positions in it match those in the window.
Picture Window::shot() const
{
    Display *x = display_.connection();
    Rect g = geometry();
    int sw = DisplayWidth(x, DefaultScreen(x)), sh = DisplayHeight(x, DefaultScreen(x));
    // Taken from the screen, as a person sees it; parts off the screen stay black.
    int x0 = std::max(0, g.x), y0 = std::max(0, g.y);
    // XGetImage fails for a rectangle that reaches beyond the root window, so the part to read is
    // cut to the screen first.
    int x1 = std::min(sw, g.right()), y1 = std::min(sh, g.bottom());
    std::vector<unsigned char> rgb(size_t(g.width) * g.height * 3, 0);
    if (x1 > x0 && y1 > y0) {
        XImage *image = XGetImage(x, DefaultRootWindow(x), x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!image) throw HarnessFailure("cannot read the screen");
        for (int y = 0; y < y1 - y0; ++y)
            for (int xx = 0; xx < x1 - x0; ++xx) {
                unsigned long p = XGetPixel(image, xx, y);
                // Shifts screen positions back to window positions: with the window at x = -10,
                // reading starts at screen column 0, which lands in column 10 of the picture.
                unsigned char *o = &rgb[3 * (size_t(y + y0 - g.y) * g.width + (xx + x0 - g.x))];
                // The count of trailing zero bits in the mask is the channel's shift. With a red
                // mask of 0xff0000 the shift is 16, so pixel 0x1a2b3c gives red 0x1a.
                o[0] = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
                o[1] = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
                o[2] = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
            }
        XDestroyImage(image);
    }
    return Picture(g.width, g.height, std::move(rgb));
}

Picture Window::glShot() const { return shot().crop(glArea()); }

// Gives back the last picture whether or not it passed, so the caller still has to assert on it.
// On a miss the tested picture is saved together with a fresh shot of the whole window, which may
// show a slightly later moment.
Picture Window::waitForPicture(const std::function<bool(const Picture &)> &test, Seconds timeout) const
{
    Picture last;
    bool passed = waitUntil([&] {
        last = glShot();
        return test(last);
    }, timeout);
    if (!passed) {
        // Kept for a person to see what the test saw.
        static int missed = 0;
        std::string stem = testOutputDir() + "/unexpected-" + std::to_string(++missed);
        last.save(stem + "-gl.png");
        shot().save(stem + "-window.png");
    }
    return last;
}

// Takes a position in the GL area, counted from its top left corner as in glShot, and adds the
// offsets of area and window: 50 in an area at 4 in a window at 100 is screen column 154.
void Window::moveTo(int px, int py) const
{
    Display *x = display_.connection();
    Rect g = geometry(), gl = glArea();
    XTestFakeMotionEvent(x, DefaultScreen(x), g.x + gl.x + px, g.y + gl.y + py, CurrentTime);
    XSync(x, False);
    pause(Seconds(0.01));
}

// The button goes down wherever the pointer is, so moveTo has to come first.
void Window::press(int button) const
{
    XTestFakeButtonEvent(display_.connection(), button, True, CurrentTime);
    XSync(display_.connection(), False);
    pause(Seconds(0.02));
}

void Window::release(int button) const
{
    XTestFakeButtonEvent(display_.connection(), button, False, CurrentTime);
    XSync(display_.connection(), False);
    pause(Seconds(0.02));
}

void Window::click(int px, int py, int button) const
{
    moveTo(px, py);
    press(button);
    release(button);
}

void Window::drag(int fromX, int fromY, int toX, int toY, int button, int steps) const
{
    moveTo(fromX, fromY);
    press(button);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the steps even and ends exactly on the target: from 10
        // to 20 in four steps gives 12, 15, 17 and 20.
        moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        pause(Seconds(0.02));
    }
    // Held still before the release, so that a viewer takes it as a drag
    // that ended, not a flick that sets the view spinning.
    pause(Seconds(0.2));
    release(button);
}

// Sends the physical key that carries the keysym, without modifiers: "A" presses the same key as
// "a", and Shift has to be held down separately. The event goes to the window with the keyboard
// focus, so focus should be called before.
static void sendKey(Display *x, const std::string &keysym, bool down)
{
    KeySym sym = XStringToKeysym(keysym.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
    if (!code) throw HarnessFailure("no key for keysym " + keysym);
    XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
    XSync(x, False);
    pause(Seconds(0.03));
}

void Window::keyDown(const std::string &keysym) const { sendKey(display_.connection(), keysym, true); }
void Window::keyUp(const std::string &keysym) const { sendKey(display_.connection(), keysym, false); }

void Window::focus() const
{
    Display *x = display_.connection();
    // Walks up from the focused window until it meets this one or runs out of parents. The limit
    // of 32 levels keeps the walk finite.
    auto focused = [&] {
        ::Window f;
        int revert;
        XGetInputFocus(x, &f, &revert);
        // The toolkit may give the focus to a child window of its own.
        for (int depth = 0; f && f != PointerRoot && depth < 32; ++depth) {
            if (f == id_) return true;
            ::Window root, parent, *children = nullptr;
            unsigned int n;
            if (!XQueryTree(x, f, &root, &parent, &children, &n)) return false;
            if (children) XFree(children);
            f = parent;
        }
        return false;
    };
    // The 2 marks the request as coming from a pager, that is from the user, since a window
    // manager may refuse focus to an application that asks for itself.
    sendToWindowManager(x, id_, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    if (!waitUntil(focused, Seconds(10))) throw HarnessFailure("the window did not take the keyboard focus");
}

// Done when the window has exactly the size asked for and its GL area differs from before. A call
// must therefore really change the size: asking for the present one leaves the GL area as it was
// and fails after ten seconds.
void Window::resize(int width, int height) const
{
    Display *x = display_.connection();
    Rect before = glArea();
    XResizeWindow(x, id_, width, height);
    XSync(x, False);
    bool done = waitUntil([&] {
        Rect g = geometry();
        Rect gl = glArea();
        return g.width == width && g.height == height && (gl.width != before.width || gl.height != before.height);
    }, Seconds(10));
    if (!done) throw HarnessFailure("the window did not take its new size");
    pause(Seconds(0.3));  // let the toolkit redraw at the new size
}

// Returns without waiting for an answer. Program::wait tells whether the program ended.
void Window::close() const
{
    // What a click on the title bar's close button does: the window
    // manager is asked, and it asks the program.
    sendToWindowManager(display_.connection(), id_, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

// ---------------------------------------------------------------- programs

Program::Program(const VirtualDisplay &display, const std::string &name, RunOptions options) : display_(&display)
{
    start(display.name(), name, std::move(options));
}

Program::Program(const std::string &name, RunOptions options)
{
    // The inspector is switched off whatever the options say. Without a display, window throws at
    // once and ask refuses to send.
    options.inspect = false;
    start("", name, std::move(options));
}

void Program::start(const std::string &display, const std::string &name, RunOptions options)
{
    // Has to come before the counter is raised, as the first call in a test sets it to 0. The
    // first run writes NAME.stdout, the second NAME-2.stdout.
    std::string out = testOutputDir();
    int n = ++outputCounter;
    std::string stem = out + "/" + name + (n > 1 ? "-" + std::to_string(n) : "");
    outPath_ = stem + ".stdout";
    errPath_ = stem + ".stderr";
    timeout_ = options.timeout;

    std::vector<std::string> env = currentEnvironment();
    // Takes away the display of whoever runs the tests, so that a program started without a
    // virtual one cannot open a window on their desktop.
    unsetVariable(env, "DISPLAY");
    unsetVariable(env, "LD_PRELOAD");
    if (!display.empty()) setVariable(env, "DISPLAY", display);
    std::string runtime = out + "/runtime";
    fs::create_directories(runtime);
    // Qt expects this folder to be closed to other users and warns on stderr otherwise; the mode
    // is set here because create_directories follows the umask.
    chmod(runtime.c_str(), 0700);
    setVariable(env, "XDG_RUNTIME_DIR", runtime);
    setVariable(env, "QT_QPA_PLATFORM", "xcb");
    if (options.inspect) {
        inspectDir_ = stem + ".inspect";
        fs::create_directories(inspectDir_);
        setVariable(env, "LD_PRELOAD", EXAMPLES_INSPECTOR);
        setVariable(env, "EXAMPLES_INSPECT", inspectDir_);
    }
    // The caller's own settings come last and so override those above, and a name in `unset` is
    // removed even if `environment` sets it.
    for (const auto &[k, v] : options.environment) setVariable(env, k, v);
    for (const auto &k : options.unset) unsetVariable(env, k);

    std::string path = programDir(name) + "/" + name;
    // Checked before the fork, so that a program not built gives this message instead of an
    // unexplained exit status 127.
    if (access(path.c_str(), X_OK) != 0) throw HarnessFailure("not built: " + path);
    std::string dir = options.directory.empty() ? programDir(name) : options.directory;
    // Invoked as a user in the program's folder types it.
    std::vector<std::string> argv = {options.directory.empty() ? "./" + name : path};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    started_ = std::chrono::steady_clock::now();
    pid_ = spawn(argv, path, dir, env, outPath_, errPath_);
}

Program::~Program()
{
    // A negative status_ means the program has not been reaped yet. Once it has, its pid may
    // belong to another process and must not be signalled.
    if (status_ < 0) stop(pid_, SIGKILL);
}

// More than a query: it reaps an ended program and stores its status, and it kills one that is
// past timeout_, counted from its start, and throws. Waits that poll it take on that limit as well
// as their own.
bool Program::running()
{
    if (status_ >= 0) return false;
    int raw;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = statusOf(raw);
        return false;
    }
    if (std::chrono::steady_clock::now() - started_ > timeout_) {
        stop(pid_, SIGKILL);
        // stop has already reaped the child, so the status is filled in by hand: 128 + 9 = 137.
        // Without it the destructor would signal the old pid.
        status_ = 128 + SIGKILL;
        throw HarnessFailure("the program ran past its time limit and was killed");
    }
    return true;
}

// Running out of the time given here records a test failure and returns 137, so the test goes on;
// running past the program's overall limit throws from running instead.
int Program::wait(Seconds timeout)
{
    if (!waitUntil([&] { return !running(); }, timeout)) {
        stop(pid_, SIGKILL);
        status_ = 128 + SIGKILL;
        ADD_FAILURE() << "the program did not end within " << timeout.count() << " s; killed it";
    }
    return status_;
}

static unsigned long findWindow(const VirtualDisplay &display, pid_t pid, const std::string &title)
{
    Display *x = display.connection();
    for (unsigned long w : display.clientWindows()) {
        long owner = cardinal(x, w, "_NET_WM_PID");
        // A window that names another process is skipped, while one that names none gives -1 and
        // is judged by its title alone.
        if (owner > 0 && owner != pid) continue;
        if (display.titleOf(w) != title) continue;
        XWindowAttributes a;
        // Viewable means that the window and its ancestors are mapped. A window that is listed but
        // not shown yet is left for the next poll.
        if (XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable) return w;
    }
    return 0;
}

// Waits for a viewable window with exactly this title and gives up early if the program ends. With
// the inspector on, it then waits for a GL area more than 100 pixels each way, so that the first
// pictures and clicks find it laid out.
Window Program::window(const std::string &title, Seconds timeout)
{
    if (!display_) throw HarnessFailure("the program was started without a display");
    unsigned long id = 0;
    bool ended = false;
    waitUntil([&] {
        ended = !running();
        return ended || (id = findWindow(*display_, pid_, title)) != 0;
    }, timeout);
    if (!id) {
        std::string why = ended ? "the program ended (status " + std::to_string(status_) + ")"
                                : "none came within " + std::to_string(int(timeout.count())) + " s";
        throw HarnessFailure("no window titled \"" + title + "\": " + why + "; stderr: " + err());
    }
    Window found(*display_, *this, id);
    // Ready once the toolkit has laid out its GL area inside the window.
    if (!inspectDir_.empty() && !waitUntil([&] {
            std::vector<std::string> v = words(info()["glarea"]);
            return v.size() == 4 && std::stoi(v[2]) > 100 && std::stoi(v[3]) > 100;
        }, Seconds(20)))
        throw HarnessFailure("the window's GL area was never laid out");
    return found;
}

// Ends early when the window is seen or the program has ended; otherwise false comes only after
// the whole timeout.
bool Program::showedWindow(const std::string &title, Seconds timeout)
{
    bool seen = false;
    waitUntil([&] {
        if (display_ && findWindow(*display_, pid_, title)) seen = true;
        return seen || !running();
    }, timeout);
    return seen;
}

std::string Program::out() const { return readText(outPath_); }
std::string Program::err() const { return readText(errPath_); }

// One request at a time: the request goes out as a file and the answer is awaited as another. A
// missing answer and one that begins with "error " both throw.
std::string Program::ask(const std::string &request, Seconds timeout)
{
    if (inspectDir_.empty()) throw HarnessFailure("the program runs without the inspector");
    std::string reply = inspectDir_ + "/reply";
    // An answer left from an earlier request would be taken for this one's.
    std::remove(reply.c_str());
    writeText(inspectDir_ + "/request.part", request + "\n");
    // Renaming puts the finished file in place in one step, so the program cannot read a request
    // that is half written.
    fs::rename(inspectDir_ + "/request.part", inspectDir_ + "/request");
    // The second look accepts an answer that was written just before the program ended or the time
    // ran out.
    if (!waitUntil([&] { return fileExists(reply) || !running(); }, timeout) || !fileExists(reply))
        throw HarnessFailure("the program did not answer \"" + request + "\"");
    std::string text = readText(reply);
    std::remove(reply.c_str());
    if (text.rfind("error ", 0) == 0) throw HarnessFailure("inspector: " + text);
    return text;
}

std::string Program::sceneText()
{
    std::string text = ask("scene");
    // Dumps are kept as scene-1.iv, scene-2.iv and so on, so that the scene behind a failed test
    // can be opened afterwards.
    writeText(inspectDir_ + "/scene-" + std::to_string(++dumps_) + ".iv", text);
    return text;
}

// Builds a separate copy of the program's scene in the test process, so changes to it do not reach
// the program. The root carries a reference that the caller has to release with unref.
SoNode *Program::scene()
{
    std::string messages;
    SoNode *root = readSceneText(sceneText(), &messages);
    if (!root) throw HarnessFailure("the scene dump does not read back: " + messages);
    return root;
}

std::map<std::string, std::string> Program::info()
{
    std::map<std::string, std::string> values;
    for (const auto &line : lines(ask("info"))) {
        // The first space parts name from value, so values may hold spaces: "glarea 0 20 500 400"
        // is stored under "glarea" as "0 20 500 400". Lines without a space are skipped.
        size_t space = line.find(' ');
        if (space != std::string::npos) values[line.substr(0, space)] = line.substr(space + 1);
    }
    return values;
}

// ---------------------------------------------------------------- scenes

namespace {

void collect(const SoError *error, void *data)
{
    *static_cast<std::string *>(data) += error->getDebugString().getString() + std::string("\n");
}

// Gathers what the toolkit reports while reading, so a test can check the messages instead of
// finding them on stderr. Messages can come with a successful read too.
SoNode *readFrom(SoInput &in, std::string *messages)
{
    std::string reported;
    SoReadError::setHandlerCallback(collect, &reported);
    SoDebugError::setHandlerCallback(collect, &reported);
    SoError::setHandlerCallback(collect, &reported);
    SoSeparator *root = SoDB::readAll(&in);
    // The handlers hold a pointer to the local string, so they have to be taken out before the
    // function returns.
    SoReadError::setHandlerCallback(nullptr, nullptr);
    SoDebugError::setHandlerCallback(nullptr, nullptr);
    SoError::setHandlerCallback(nullptr, nullptr);
    if (messages) *messages = reported;
    // readAll returns a node without a reference, and the first ref and unref pair elsewhere would
    // delete it. The reference taken here belongs to the caller.
    if (root) root->ref();
    return root;
}

// The readers and the writer call this before they create an input or an action, since the toolkit
// has to register its node types first.
void initToolkit()
{
    SoDB::init();
    SoNodeKit::init();
    SoInteraction::init();
}

} // namespace

SoNode *readScene(const std::string &path, std::string *messages)
{
    initToolkit();
    SoInput in;
    // TRUE keeps the toolkit from reporting a missing file itself; the message is set here
    // instead.
    if (!in.openFile(path.c_str(), TRUE)) {
        if (messages) *messages = "cannot open " + path;
        return nullptr;
    }
    return readFrom(in, messages);
}

SoNode *readSceneText(const std::string &text, std::string *messages)
{
    initToolkit();
    SoInput in;
    in.setBuffer(text.data(), text.size());
    return readFrom(in, messages);
}

std::string writeSceneText(SoNode *node)
{
    initToolkit();
    SoWriteAction writer;
    // The buffer starts at 1024 bytes and grows through realloc, which may move it. The pointer
    // must therefore be fetched with getBuffer after writing, and that one is freed.
    writer.getOutput()->setBuffer(std::malloc(1024), 1024, std::realloc);
    writer.apply(node);
    void *buffer;
    size_t size;
    writer.getOutput()->getBuffer(buffer, size);
    std::string text(static_cast<const char *>(buffer), size);
    std::free(buffer);
    return text;
}

// TRUE lets derived types match as well, and a name narrows the search further. Searching all
// includes children that a switch currently hides. A node used in several places is listed once
// for each path to it. The pointers carry no reference and hold only while the scene under root
// lives.
std::vector<SoNode *> findNodes(SoNode *root, const SoType &type, const std::string &name)
{
    SoSearchAction search;
    search.setType(type, TRUE);
    if (!name.empty()) search.setName(SbName(name.c_str()));
    search.setInterest(SoSearchAction::ALL);
    search.setSearchingAll(TRUE);
    search.apply(root);
    std::vector<SoNode *> found;
    const SoPathList &paths = search.getPaths();
    for (int i = 0; i < paths.getLength(); ++i) found.push_back(paths[i]->getTail());
    return found;
}

// Gives -1 for a null parent, for one that is not a group, and for a node that is not among its
// direct children.
int childIndex(SoNode *parent, SoNode *child)
{
    if (!parent || !parent->isOfType(SoGroup::getClassTypeId())) return -1;
    return static_cast<SoGroup *>(parent)->findChild(child);
}

// ---------------------------------------------------------------- data trees

DataTree::DataTree(const std::string &name) : root_(testOutputDir() + "/" + name)
{
    fs::create_directories(root_ + "/Data/models");
}

// Makes the folder on request, so a program can be started there with RunOptions::directory though
// nothing has been put in it.
std::string DataTree::programDir(const std::string &program) const
{
    std::string dir = root_ + "/examples/" + program;
    fs::create_directories(dir);
    return dir;
}

std::string DataTree::modelPath(const std::string &file) const { return root_ + "/Data/models/" + file; }

void DataTree::write(const std::string &file, const std::string &text) const { writeText(modelPath(file), text); }

void DataTree::copyFromSuite(const std::string &file) const
{
    fs::copy_file(sourceDir() + "/Data/models/" + file, modelPath(file), fs::copy_options::overwrite_existing);
}

// Prepares one tree per kind of fault and returns a folder to start the program in for each. The
// last field is false for the two cases where the file is not there and true for the two where it
// is there but cannot be read as a scene.
std::vector<DataFault> dataFaults(const std::string &program, const std::string &file)
{
    DataTree empty("no-" + file);
    DataTree broken("broken-" + file);
    // The header is valid, so the file is taken for Inventor text and the reading fails later, at
    // the radius without a value and the separator left open.
    broken.write(file, "#Inventor V2.1 ascii\n\nSeparator { Cube { width 2 } Sphere { radius }\n");
    DataTree notInventor("not-inventor-" + file);
    notInventor.write(file, "this is not a scene file\n");
    return {
        {"started outside its folder", empty.programDir("somewhere/else"), false},
        {"no " + file, empty.programDir(program), false},
        {"a syntax error in " + file, broken.programDir(program), true},
        {file + " not an Inventor file", notInventor.programDir(program), true},
    };
}

// The window check comes first and returns as soon as the program ends; wait then gives the stored
// status, which has to be 1. Nothing may appear on standard output, while standard error is left
// to the caller to check.
void expectEndsWithoutWindow(Program &program, const std::string &title)
{
    EXPECT_FALSE(program.showedWindow(title)) << "a window was shown";
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.out(), "");
}

} // namespace examples
