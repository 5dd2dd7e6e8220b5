// program.cpp - one program under test: started, watched, asked, ended.

#include "internal.h"

#include <Inventor/nodes/SoNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace examples {

// Runs one program and lets a test watch and question it. Starting it builds its environment and
// output files and spawns it; from then on running() is the one place that notices its end or its
// time limit, and the waits poll through it. status_ stays negative until the process has been
// reaped or killed. Questions go through ask(), which trades small files with the inspector loaded
// into the program, and dumps, picks, selections and clock moves are parsed from its text replies.
// Without the inspector only windows, output and status are available.
Program::Program(const VirtualDisplay &display, const std::string &name, RunOptions options) : display_(&display)
{
    start(&display, name, std::move(options));
}

// Without a display the inspector is turned off whatever the options say, so ask() and all that
// builds on it will throw.
Program::Program(const std::string &name, RunOptions options)
{
    options.inspect = false;
    start(nullptr, name, std::move(options));
}

// The order of the environment steps decides who wins: the inherited values come first, then the
// display's session, the inspector and the clock, and after them the test's own settings, which
// can override any of these. The test's removals come after its settings, so a name in both ends
// up unset.
void Program::start(const VirtualDisplay *display, const std::string &name, RunOptions options)
{
    std::string out = testOutputDir();
    int n = nextOutputNumber();
    // A first run has no number; later ones get one, such as "name-2", so a test that starts a
    // program twice keeps both outputs.
    std::string stem = out + "/" + name + (n > 1 ? "-" + std::to_string(n) : "");
    outPath_ = stem + ".stdout";
    errPath_ = stem + ".stderr";
    timeout_ = options.timeout;

    // The desktop the tests run on does not reach the programs: they get
    // the session of their display (VirtualDisplay::session), and neither a
    // Qt platform nor a screen scale factor unless a test gives one; nor
    // the list of platform fixes in force (EXAMPLES_PLATFORM_FIXES), which
    // would add to their standard error. A list of fixes to leave out
    // (EXAMPLES_PLATFORM_FIXES_OFF) does reach them, to see a test fail
    // without its fix.
    std::vector<std::string> env = currentEnvironment();
    for (const char *variable : {"DISPLAY", "LD_PRELOAD", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM",
                                 "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                 "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DEVICE_PIXEL_RATIO",
                                 "EXAMPLES_PLATFORM_FIXES"})
        unsetVariable(env, variable);
    std::string runtime = out + "/runtime";
    fs::create_directories(runtime);
    // The runtime directory is meant to be private to its user, and libraries may complain of or
    // refuse one that others can enter.
    chmod(runtime.c_str(), 0700);
    setVariable(env, "XDG_RUNTIME_DIR", runtime);
    if (display)
        for (const auto &[k, v] : display->session()) setVariable(env, k, v);
    if (options.inspect) {
        inspectDir_ = stem + ".inspect";
        fs::create_directories(inspectDir_);
        setVariable(env, "LD_PRELOAD", EXAMPLES_INSPECTOR);
        setVariable(env, "EXAMPLES_INSPECT", inspectDir_);
    }
    if (options.holdClock) {
        // The clock is moved by requests through ask(), which needs the inspector's directory.
        if (!options.inspect) throw HarnessFailure("a held clock needs the inspector");
        char start[32];
        std::snprintf(start, sizeof start, "%.0f", heldClockStart);
        setVariable(env, "EXAMPLES_HOLD_CLOCK", start);
        // A fixed zone and locale make displayed times and dates the same on every machine.
        setVariable(env, "TZ", "UTC");
        setVariable(env, "LC_TIME", "C");
    }
    for (const auto &[k, v] : options.environment) setVariable(env, k, v);
    for (const auto &k : options.unset) unsetVariable(env, k);
    sanitizeEnvironment(env);

    // Under CTest a test starts only the programs it is labelled with, so
    // that a run of one program's tests (ctest -L, ./suite test NAME) holds
    // every test that starts it, and builds every program they start.
    if (const char *labelled = getenv("EXAMPLES_TEST_PROGRAMS")) {
        std::vector<std::string> programs = split(labelled, ',');
        if (std::find(programs.begin(), programs.end(), name) == programs.end())
            throw HarnessFailure("this test starts " + name + ", which is not among the programs it is labelled with (" +
                                 labelled + "): mention it in the test's name, or list it with STARTS where " +
                                 "tests/CMakeLists.txt registers the test's file");
    }
    unsetVariable(env, "EXAMPLES_TEST_PROGRAMS");
    name_ = name;
    std::string path = programDir(name) + "/" + name;
    // Checked here because after the fork a missing program would show only as exit status 127.
    if (access(path.c_str(), X_OK) != 0) throw HarnessFailure("not built: " + path);
    std::string dir = options.directory.empty() ? programDir(name) : options.directory;
    // Invoked as a user in the program's folder types it.
    std::vector<std::string> argv = {options.directory.empty() ? "./" + name : path};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    started_ = std::chrono::steady_clock::now();
    pid_ = spawn(argv, path, dir, env, outPath_, errPath_, true, options.stackLimit);
}

// A program still running is killed outright. Its standard error is read only after that, so that
// the sanitizer check sees all it wrote.
Program::~Program()
{
    if (status_ < 0) stop(pid_, SIGKILL);
    if (pid_ > 0) expectNoSanitizerReport(name_, err());
}

// Also reaps the process when it has ended, which can be done only once; later calls answer from
// status_. It throws when the time limit has passed, so any wait that polls it can throw too. The
// limit is noticed only when something calls this.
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
        // stop() discards the raw status, so the one a killed process would have is filled in: 128
        // + 9 = 137.
        status_ = 128 + SIGKILL;
        throw HarnessFailure("the program ran past its time limit and was killed");
    }
    return true;
}

// Running out of time here is a recorded test failure, not an exception: the program is killed,
// the test goes on, and the result is 137.
int Program::wait(Seconds timeout)
{
    if (!waitUntil([&] { return !running(); }, timeout)) {
        stop(pid_, SIGKILL);
        status_ = 128 + SIGKILL;
        ADD_FAILURE() << "the program did not end within " << timeout.count() << " s; killed it";
    }
    return status_;
}

// Returns the first viewable window with exactly this title, or 0. A window that names another
// process as its owner is passed over; one that names none is judged by its title alone.
static unsigned long findWindow(const VirtualDisplay &display, pid_t pid, const std::string &title)
{
    Display *x = display.connection();
    for (unsigned long w : display.clientWindows()) {
        long owner = cardinal(x, w, "_NET_WM_PID");
        if (owner > 0 && owner != pid) continue;
        if (display.titleOf(w) != title) continue;
        XWindowAttributes a;
        if (XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable) return w;
    }
    return 0;
}

Window Program::window(const std::string &title, Seconds timeout)
{
    if (!display_) throw HarnessFailure("the program was started without a display");
    unsigned long id = 0;
    bool ended = false;
    waitUntil([&] {
        ended = !running();
        // An ended program stops the wait early and leaves id at 0, so the message below can give
        // its status instead of a timeout.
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
            // The reply must have four numbers with the last two above 100: "0 0 640 480" passes,
            // "0 0 1 1" means wait on. Without the inspector this check is skipped and the window
            // is returned as soon as it is viewable.
            std::vector<std::string> v = words(info()["glarea"]);
            return v.size() == 4 && std::stoi(v[2]) > 100 && std::stoi(v[3]) > 100;
        }, Seconds(60)))
        throw HarnessFailure("the window's GL area was never laid out");
    return found;
}

Window Program::rawWindow(Seconds timeout)
{
    if (!display_) throw HarnessFailure("the program was started without a display");
    Display *x = display_->connection();
    unsigned long id = 0;
    bool ended = false;
    // A bare Xlib window may not say whose it is; with one program on the
    // display, the one viewable client window is its.
    waitUntil([&] {
        ended = !running();
        for (unsigned long w : display_->clientWindows()) {
            long owner = cardinal(x, w, "_NET_WM_PID");
            XWindowAttributes a;
            // The loop doesn't stop at a match, so of several fitting windows the last in the list
            // is taken.
            if ((owner <= 0 || owner == pid_) && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable) id = w;
        }
        return ended || id != 0;
    }, timeout);
    if (!id)
        throw HarnessFailure(std::string("no window of the program came: ") +
                             (ended ? "it ended (status " + std::to_string(status_) + ")" : "none in time") +
                             "; stderr: " + err());
    return Window(*display_, *this, id);
}

// Answers whether the window was seen and records no failure, so it suits tests that expect none.
// Each round looks for the window before asking whether the program still runs, so one that is up
// at that moment counts even if the program is just ending.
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

// One request at a time: the question is put in a file named request, and the answer awaited in
// one named reply. It throws if the program ends or stays silent, or if the answer begins with
// "error ".
std::string Program::ask(const std::string &request, Seconds timeout)
{
    if (inspectDir_.empty()) throw HarnessFailure("the program runs without the inspector");
    std::string reply = inspectDir_ + "/reply";
    // A reply left over from a request that timed out would otherwise be taken for the answer to
    // this one.
    std::remove(reply.c_str());
    writeText(inspectDir_ + "/request.part", request + "\n");
    // The rename makes the request appear whole, so the reader can't catch it half written.
    fs::rename(inspectDir_ + "/request.part", inspectDir_ + "/request");
    // The file is looked for once more after the wait, so a reply written just before the program
    // ended still counts.
    if (!waitUntil([&] { return fileExists(reply) || !running(); }, timeout) || !fileExists(reply)) {
        if (status_ >= 0)
            throw HarnessFailure("the program ended with status " + std::to_string(status_) + " before it answered \"" +
                                 request + "\"");
        throw HarnessFailure("the program did not answer \"" + request + "\"");
    }
    std::string text = readText(reply);
    std::remove(reply.c_str());
    if (text.rfind("error ", 0) == 0) throw HarnessFailure("inspector: " + text);
    return text;
}

// The reply is a line "realtime T" followed by the scene as text. T goes into the dump as its
// time, and the rest is read back into nodes.
SceneDump Program::dump()
{
    std::string text = ask("scene");
    // Saved before it is parsed, so a dump that does not read back can still be looked at.
    writeText(inspectDir_ + "/scene-" + std::to_string(++dumps_) + ".iv", text);
    size_t firstLineEnd = text.find('\n');
    std::vector<std::string> stamp = words(text.substr(0, firstLineEnd));
    if (firstLineEnd == std::string::npos || stamp.size() != 2 || stamp[0] != "realtime")
        throw HarnessFailure("the scene dump has no time stamp");
    std::string messages;
    SoNode *wrapper = readSceneText(text.substr(firstLineEnd + 1), &messages);
    if (!wrapper) throw HarnessFailure("the scene dump does not read back: " + messages);
    SceneDump dumped(wrapper, std::stod(stamp[1]));
    // Gives up the reference held here; the nodes live on through the one that the SceneDump
    // holds.
    wrapper->unref();
    return dumped;
}

// The extra reference keeps the scene alive when the dump goes out of scope here. The caller owns
// it and must unref it.
SoNode *Program::scene()
{
    SceneDump dumped = dump();
    SoNode *whole = dumped.whole();
    whole->ref();
    return whole;
}

// Takes at least one dump, even for a span of zero. The pace is counted from the start of each
// dump, not its end: one second at every 0.25 s gives about 4. A dump slower than the interval is
// followed at once by the next, with no catching up.
std::vector<SceneDump> Program::samples(Seconds span, Seconds every)
{
    std::vector<SceneDump> taken;
    auto end = std::chrono::steady_clock::now() + span;
    do {
        auto next = std::chrono::steady_clock::now() + every;
        taken.push_back(dump());
        std::this_thread::sleep_until(next);
    } while (std::chrono::steady_clock::now() < end);
    return taken;
}

// Returns the last dump even when the test never passed, with a failure recorded, so callers must
// be ready for a scene in the wrong state. Every try is a full dump with its own numbered file.
SceneDump Program::waitForScene(const std::function<bool(const SceneDump &)> &test, Seconds timeout)
{
    SceneDump last;
    bool passed = waitUntil([&] {
        last = dump();
        return test(last);
    }, timeout);
    if (!passed) ADD_FAILURE() << "the scene never came to the state waited for (last dump: scene-" << dumps_ << ".iv)";
    return last;
}

// Reads one "point x y z" line and a "node" line for each step of the path, kept in the order
// given. A name of "-" stands for none: "node 2 SoCone -" becomes index 2, type SoCone and an
// empty name. Lines of another shape are ignored.
Pick Program::pickAt(int x, int y)
{
    Pick pick;
    for (const auto &line : lines(ask("pick " + std::to_string(x) + " " + std::to_string(y)))) {
        std::vector<std::string> w = words(line);
        if (w.size() == 4 && w[0] == "point") {
            pick.hit = true;
            pick.point.setValue(std::stof(w[1]), std::stof(w[2]), std::stof(w[3]));
        } else if (w.size() == 4 && w[0] == "node") {
            pick.path.push_back({std::stoi(w[1]), w[2], w[3] == "-" ? "" : w[3]});
        }
    }
    return pick;
}

// A "selection" line opens a new list, and the "path" lines after it belong to that list, so a
// selection with nothing selected still appears, as an empty list. Each step of a path is
// index:type:name, such as "2:SoCone:-", where "-" again means no name.
std::vector<std::vector<SelectedPath>> Program::selections()
{
    std::vector<std::vector<SelectedPath>> all;
    for (const auto &line : lines(ask("selection"))) {
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (w[0] == "selection") {
            all.emplace_back();
        } else if (w[0] == "path" && !all.empty()) {
            SelectedPath path;
            for (size_t i = 1; i < w.size(); ++i) {
                std::vector<std::string> f = split(w[i], ':');
                if (f.size() == 3) path.nodes.push_back({std::stoi(f[0]), f[1], f[2] == "-" ? "" : f[2]});
            }
            all.back().push_back(path);
        }
    }
    return all;
}

void Program::waitUntilInputTaken(Seconds timeout)
{
    // With no input outstanding there is nothing to ask, so this also works without the inspector.
    if (inputTaken_ >= inputGiven_) return;
    if (inspectDir_.empty()) throw HarnessFailure("the program runs without the inspector");
    bool taken = waitUntil([&] {
        std::vector<std::string> reply = words(ask("input"));
        if (reply.size() != 2 || reply[0] != "input") throw HarnessFailure("the program does not count its input");
        // The reply is a running total, compared with the total the test has given, not the number
        // since the last call.
        inputTaken_ = std::stol(reply[1]);
        return inputTaken_ >= inputGiven_;
    }, timeout);
    if (!taken)
        throw HarnessFailure("the program took " + std::to_string(inputTaken_) + " of the " +
                             std::to_string(inputGiven_) + " presses, releases and keys given it");
}

// Asks for "clock T" or "frame T" and returns the toolkit's time it reports.
double Program::moveHeldClock(const char *request, Seconds sinceStart)
{
    // Input travels by another way than the requests, so without this wait the clock could move
    // before an earlier press was handled, and the press would get the new time.
    waitUntilInputTaken();
    char line[64];
    std::snprintf(line, sizeof line, "%s %.6f", request, sinceStart.count());
    std::vector<std::string> reply = words(ask(line));
    // Both requests are answered by "clock T", so one check serves for both.
    if (reply.size() != 2 || reply[0] != "clock") throw HarnessFailure("the clock did not move");
    return std::stod(reply[1]);
}

double Program::holdClock(Seconds sinceStart) { return moveHeldClock("clock", sinceStart); }

double Program::drawAt(Seconds sinceStart) { return moveHeldClock("frame", sinceStart); }

void Program::releaseClock() { ask("clock run"); }

// Splits each line at its first space, so values may contain spaces themselves. A key that was not
// reported reads as an empty string through operator[], which callers use to tell that it is
// absent.
std::map<std::string, std::string> Program::info()
{
    std::map<std::string, std::string> values;
    for (const auto &line : lines(ask("info"))) {
        size_t space = line.find(' ');
        if (space != std::string::npos) values[line.substr(0, space)] = line.substr(space + 1);
    }
    return values;
}


// The result says whether the program has a viewer to send home. The replies are compared with
// their newline, and anything else throws.
bool Program::home(bool headlight)
{
    std::string reply = ask(headlight ? "home 1" : "home 0");
    if (reply != "viewer\n" && reply != "no viewer\n") throw HarnessFailure("home: " + reply);
    return reply == "viewer\n";
}

int Program::restart()
{
    std::vector<std::string> reply = words(ask("restart"));
    if (reply.size() != 2 || reply[0] != "restarted") throw HarnessFailure("the engines did not restart");
    return std::stoi(reply[1]);
}

// Drops the time stamp line and returns the rest unparsed. Unlike dump(), it saves no file.
std::string Program::sceneText()
{
    std::string text = ask("scene");
    return text.substr(text.find('\n') + 1);
}

void enterPickingMode(Program &program, const Window &window)
{
    std::string viewing = program.info()["viewing"];
    // Already picking: Escape is sent only while viewing, as it could otherwise change the mode
    // again.
    if (viewing == "0") return;
    if (viewing != "1") throw HarnessFailure("picking mode: " + program.name() + " shows no viewer");
    window.focus();
    window.key("Escape");
    // The key is handled some time after it is sent, so the mode is polled until it has really
    // changed.
    if (!waitUntil([&] { return program.info()["viewing"] == "0"; }, Seconds(15)))
        throw HarnessFailure("Escape did not switch the viewer to picking mode");
}

// True if a node of this type lies anywhere on the picked path, not only at its end, so a group or
// manipulator above the shape counts. The type name must match exactly, and a pick that hits
// nothing gives false.
bool pressHits(Program &program, std::pair<int, int> at, const std::string &type)
{
    Pick pick = program.pickAt(at.first, at.second);
    for (const auto &node : pick.path)
        if (node.type == type) return true;
    return false;
}

} // namespace examples
