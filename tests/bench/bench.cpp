// bench.cpp - what each program of the suite costs, beside a bare one of its
// own kind.
//
//   bench [--rounds N] [NAME...]   (./suite bench ...; 7 rounds if none given)
//
// With names, only those programs are measured (each still beside its
// yardstick), so one lesson is judged in a minute; without, every program
// of the manifest, and the bare viewer beside the bare cone.
//
// Every windowed program is started as a user starts it, from its own
// folder, on one private X server, without the tests' inspector but with
// the frame counter preloaded (tests/preload/frame-counter.cpp), which logs
// the moment of every buffer swap. It is measured three ways:
//
//   first picture  from the start of the process to the buffer swap that
//                  put its first picture on the screen: the GL area shows
//                  more than 1% not black (the test every program's window
//                  passes), and the time is that of the last swap before the
//                  screen was read. Pixels on the screen before any swap
//                  (a GL area still showing an earlier layout of the
//                  window) do not count. The programs whose figure comes
//                  into the view only later (`late` below) are timed to
//                  their first swap instead, beside the yardstick's first
//                  swap: that is when their scene was first drawn, whatever
//                  its camera sees then;
//   peak memory    the largest resident size the process reached (VmHWM),
//                  read at the end of its run;
//   CPU            the processor time of all its threads, as a share of one
//                  core, over 1.5 seconds once it has settled, in the state
//                  that shows its work: `pond-duck` after a click has set
//                  its duck swimming, `twin-clocks` in its fast phase.
//
// Every console program is timed from its start to its end.
//
// Each program is paired with a yardstick of its own component, run right
// next to it in the same round: bare-cone (a render area with one cone) for
// render areas and bare X windows, bare-viewer (the cone in an examiner
// viewer) for examiner viewers, bare-database (a process that only readies
// the scene database) for console programs. Each round starts the list at
// another program, and every other round runs the yardstick second, so
// neither the place in the round nor a machine growing busier favours one
// side. The table gives each program's medians and the paired ratio's
// minimum, median and maximum over the rounds; every single measurement is
// kept in <build>/bench/raw.tsv.
//
// This is a measurement, not a test: it prints numbers and judges nothing.

#include "harness.h"
#include "internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <dirent.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace examples;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The yardsticks, built beside the programs (tests/bench/CMakeLists.txt).
ProgramEntry yardstick(const std::string &name, const std::string &component, const std::string &title)
{
    ProgramEntry entry;
    entry.name = name;
    entry.component = component;
    entry.title = title;
    return entry;
}
const ProgramEntry bareCone = yardstick("bare-cone", "render-area", "Bare Cone");
const ProgramEntry bareViewer = yardstick("bare-viewer", "examiner-viewer", "Bare Viewer");
const ProgramEntry bareDatabase = yardstick("bare-database", "console", "-");

const ProgramEntry &yardstickFor(const ProgramEntry &entry)
{
    if (entry.console()) return bareDatabase;
    if (entry.component == "examiner-viewer" && entry.name != bareViewer.name) return bareViewer;
    return bareCone;
}

// How a program is brought to the state that shows its work.
struct Working {
    bool late = false;      // its figure enters the view later: timed to the first swap
    bool click = false;     // a press in the window sets it going
    double cpuFrom = 0;     // seconds after its start before its CPU is read
};
Working workingOf(const std::string &name)
{
    // The figure starts left of the view and slides or hops into it
    // seconds later; the camera cycle shows little of the bench through one
    // of its three cameras, so its first picture depends on where the cycle
    // stands.
    if (name == "sliding-figure" || name == "jumping-figure" || name == "viewpoint-cycle") return {.late = true};
    // The gate starts closed: the duck swims only after a press.
    if (name == "pond-duck") return {.click = true};
    // Slow for its first 5 seconds (one step a second), then fast (ten).
    if (name == "twin-clocks") return {.cpuFrom = 5.6};
    return {};
}

const Seconds settle(0.5);        // after the first picture, before the CPU is read
const Seconds cpuSpan(1.5);       // how long the CPU is watched
const double pictureTimeout = 30; // seconds

double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }
double secondsOf(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Processor time of every thread of the process, in nanoseconds; the
// renderer's worker threads count too.
double cpuNanoseconds(pid_t pid)
{
    double total = 0;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir) return -1;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double running = 0;
        if (in >> running) total += running;
    }
    closedir(dir);
    return total;
}

// The largest resident size the process has had, in KiB.
double peakKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6);
    return -1;
}

// The frame counter's log: the moment (steady clock, seconds) of each swap.
std::vector<double> swapTimes(const std::string &path)
{
    std::vector<double> times;
    std::ifstream in(path);
    double t;
    long frames;
    while (in >> t >> frames) times.push_back(t);
    return times;
}

// The program's top-level window on the screen: for a toolkit program the
// one with its title, for a bare X window the program's one viewable
// client window.
unsigned long findTopLevel(const VirtualDisplay &display, pid_t pid, const ProgramEntry &entry)
{
    Display *x = display.connection();
    for (unsigned long w : display.clientWindows()) {
        long owner = cardinal(x, w, "_NET_WM_PID");
        if (owner > 0 && owner != pid) continue;
        if (owner <= 0 && !entry.rawWindow()) continue;
        if (!entry.rawWindow() && display.titleOf(w) != entry.title) continue;
        XWindowAttributes a;
        if (XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable) return w;
    }
    return 0;
}

// The OpenGL area: the largest viewable window without children inside the
// top-level one (a viewer's side panels are smaller leaves beside it).
unsigned long largestLeaf(Display *x, unsigned long w, long *area)
{
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &count)) return 0;
    unsigned long best = 0;
    long bestArea = -1;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable) continue;
        long childArea = 0;
        unsigned long leaf = largestLeaf(x, children[i], &childArea);
        if (leaf && childArea > bestArea) best = leaf, bestArea = childArea;
    }
    if (children) XFree(children);
    if (!best) {  // w is a leaf itself
        XWindowAttributes a;
        if (!XGetWindowAttributes(x, w, &a)) return 0;
        *area = long(a.width) * a.height;
        return w;
    }
    *area = bestArea;
    return best;
}

// The screen's pixels where the window lies: what a user sees of it.
Picture screenPixels(Display *x, unsigned long w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, w, &a) || a.width < 2 || a.height < 2) return {};
    int rx = 0, ry = 0;
    ::Window child;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
    int sw = DisplayWidth(x, DefaultScreen(x)), sh = DisplayHeight(x, DefaultScreen(x));
    int x0 = std::max(0, rx), y0 = std::max(0, ry);
    int x1 = std::min(sw, rx + a.width), y1 = std::min(sh, ry + a.height);
    if (x1 <= x0 || y1 <= y0) return {};
    XImage *image = XGetImage(x, DefaultRootWindow(x), x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned char> rgb(size_t(x1 - x0) * (y1 - y0) * 3);
    for (int y = 0; y < y1 - y0; ++y)
        for (int xx = 0; xx < x1 - x0; ++xx) {
            unsigned long p = XGetPixel(image, xx, y);
            unsigned char *o = &rgb[3 * (size_t(y) * (x1 - x0) + xx)];
            o[0] = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
            o[1] = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
            o[2] = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
        }
    XDestroyImage(image);
    return Picture(x1 - x0, y1 - y0, std::move(rgb));
}

using Measures = std::map<std::string, double>;  // measure name -> value; missing if it failed

Measures measureWindowed(const VirtualDisplay &display, const ProgramEntry &entry, const std::string &frameLog)
{
    Measures m;
    Working working = workingOf(entry.name);
    Display *x = display.connection();
    fs::remove(frameLog);
    Program program(display, entry.name,
                    {.arguments = entry.arguments,
                     .environment = {{"LD_PRELOAD", EXAMPLES_FRAME_COUNTER},
                                     {"EXAMPLES_FRAME_LOG", frameLog},
                                     {"EXAMPLES_FRAME_LOG_EVERY", "1"}},
                     .inspect = false});
    double start = secondsOf(program.started());
    double picture = -1;
    std::vector<double> swaps;
    while (picture < 0 && now() - start < pictureTimeout && program.running()) {
        swaps = swapTimes(frameLog);  // read before the screen: each swap happened before it was read
        if (working.late) {
            if (!swaps.empty()) picture = swaps.front();
        } else if (!swaps.empty()) {
            if (unsigned long top = findTopLevel(display, program.pid(), entry)) {
                long area = 0;
                Picture shown = screenPixels(x, largestLeaf(x, top, &area));
                if (!shown.empty() && shown.fraction(notBlack) > 0.01) picture = swaps.back();
            }
        }
        if (picture < 0) pause(Seconds(0.005));
    }
    if (picture < 0) {
        std::fprintf(stderr, "  %s: no picture within %.0f s\n", entry.name.c_str(), pictureTimeout);
        return m;
    }
    m["picture_ms"] = 1000 * (picture - start);
    m["swap_ms"] = 1000 * (swaps.front() - start);

    if (working.click) {
        examples::Window window = program.window(entry.title, Seconds(10));
        Rect g = window.glArea();
        window.click(g.centreX(), g.centreY());
    }
    pause(settle);
    if (now() - start < working.cpuFrom) pause(Seconds(working.cpuFrom - (now() - start)));
    double cpu0 = cpuNanoseconds(program.pid());
    double from = now();
    pause(cpuSpan);
    double cpu1 = cpuNanoseconds(program.pid());
    double wall = (now() - from) * 1e9;
    double peak = peakKiB(program.pid());
    if (cpu0 >= 0 && cpu1 >= cpu0 && program.running()) m["cpu_percent"] = 100 * (cpu1 - cpu0) / wall;
    if (peak > 0) m["peak_mib"] = peak / 1024;
    return m;  // the program is ended with its Program
}

Measures measureConsole(const ProgramEntry &entry)
{
    Measures m;
    Program program(entry.name, {.arguments = entry.arguments});
    double start = secondsOf(program.started());
    while (program.running() && now() - start < 60) pause(Seconds(0.0005));
    double ms = 1000 * (now() - start);
    if (program.running() || program.wait() != 0)
        std::fprintf(stderr, "  %s: did not end with status 0\n", entry.name.c_str());
    else
        m["run_ms"] = ms;
    return m;
}

double median(std::vector<double> v)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One program's runs, each beside its yardstick's run of the same round.
struct Pairs {
    ProgramEntry entry;
    std::vector<Measures> own, yard;
    std::vector<double> values(const std::string &measure, bool ofYardstick = false) const
    {
        std::vector<double> v;
        for (const Measures &m : ofYardstick ? yard : own)
            if (auto p = m.find(measure); p != m.end()) v.push_back(p->second);
        return v;
    }
    // The program's value over its yardstick's, round by round.
    std::vector<double> ratios(const std::string &measure) const
    {
        std::vector<double> v;
        for (size_t i = 0; i < own.size(); ++i) {
            auto a = own[i].find(measure), b = yard[i].find(measure);
            if (a != own[i].end() && b != yard[i].end() && b->second > 0) v.push_back(a->second / b->second);
        }
        return v;
    }
};

std::string cell(double value, const char *format)
{
    if (std::isnan(value)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "1.21 (1.10-1.35)": the paired ratio's median, minimum and maximum.
std::string ratioCell(const std::vector<double> &ratios)
{
    if (ratios.empty()) return "-";
    auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    char text[48];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median(ratios), *lo, *hi);
    return text;
}

void printWindowed(const std::vector<Pairs> &table)
{
    std::printf("Windowed programs: time to the first picture, peak memory, CPU while working\n\n");
    std::printf("%-22s %-12s %8s %-20s %7s %-20s %6s %6s\n", "program", "beside", "pic ms", "x (min-max)",
                "MiB", "x (min-max)", "CPU %", "yard %");
    for (const Pairs &p : table) {
        Working working = workingOf(p.entry.name);
        std::string startMeasure = working.late ? "swap_ms" : "picture_ms";
        std::string name = p.entry.name + (working.late ? " *" : working.click ? " +" : working.cpuFrom > 0 ? " ^" : "");
        std::printf("%-22s %-12s %8s %-20s %7s %-20s %6s %6s\n", name.c_str(), yardstickFor(p.entry).name.c_str(),
                    cell(median(p.values(startMeasure)), "%.0f").c_str(), ratioCell(p.ratios(startMeasure)).c_str(),
                    cell(median(p.values("peak_mib")), "%.1f").c_str(), ratioCell(p.ratios("peak_mib")).c_str(),
                    cell(median(p.values("cpu_percent")), "%.1f").c_str(),
                    cell(median(p.values("cpu_percent", true)), "%.1f").c_str());
    }
    std::printf("\n(pic ms, MiB, CPU %%: the program's medians; x: its value over its yardstick's in the same\n"
                "round, median (minimum-maximum) over the rounds; yard %%: the yardstick's CPU beside it.\n"
                " * timed to its first buffer swap, beside the yardstick's: its figure comes into view later.\n"
                " + CPU read after a click has set it going.  ^ CPU read in its fast phase, 5.6-7.1 s after start.)\n");
}

void printConsole(const std::vector<Pairs> &table)
{
    std::printf("\nConsole programs: run time\n\n");
    std::printf("%-22s %-14s %8s %-20s\n", "program", "beside", "run ms", "x (min-max)");
    for (const Pairs &p : table)
        std::printf("%-22s %-14s %8s %-20s\n", p.entry.name.c_str(), yardstickFor(p.entry).name.c_str(),
                    cell(median(p.values("run_ms")), "%.1f").c_str(), ratioCell(p.ratios("run_ms")).c_str());
}

int usage(const char *self)
{
    std::fprintf(stderr, "usage: %s [--rounds N] [NAME...]\n", self);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 7;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a.rfind("--rounds=", 0) == 0) rounds = std::atoi(a.c_str() + 9);
        else if (a.rfind("-", 0) == 0) return usage(argv[0]);
        else names.push_back(a);
    }
    if (rounds < 1) return usage(argv[0]);

    // What is measured: the named programs, or all of them and the bare
    // viewer, whose ratio to the bare cone is the examiner viewer's own cost.
    std::vector<ProgramEntry> all = manifest(), chosen;
    all.insert(all.begin(), bareViewer);
    for (const std::string &name : names) {
        auto found = std::find_if(all.begin(), all.end(), [&](const ProgramEntry &e) { return e.name == name; });
        if (found == all.end()) {
            std::fprintf(stderr, "bench: no program named '%s'; ./suite list shows them\n", name.c_str());
            return 2;
        }
        chosen.push_back(*found);
    }
    if (names.empty()) chosen = all;
    std::vector<Pairs> windowed, console;
    for (const auto &entry : chosen) (entry.console() ? console : windowed).push_back({entry, {}, {}});

    std::string out = buildDir() + "/bench";
    fs::create_directories(out);
    std::ofstream raw(out + "/raw.tsv");
    raw << "round\tprogram\tbeside\tmeasure\tvalue\n";
    auto record = [&](int round, const std::string &name, const std::string &beside, const Measures &m) {
        for (const auto &[measure, value] : m) raw << round << '\t' << name << '\t' << beside << '\t' << measure << '\t' << value << '\n';
        raw.flush();
    };
    // One round: every program once beside its yardstick, the list started
    // at another place each round, the yardstick first in odd rounds.
    auto runRounds = [&](std::vector<Pairs> &table, int count, const auto &measure) {
        size_t n = table.size();
        for (int round = 1; round <= count && n > 0; ++round) {
            size_t offset = (size_t(round - 1) * std::max<size_t>(1, n / count + 1)) % n;
            for (size_t k = 0; k < n; ++k) {
                Pairs &p = table[(offset + k) % n];
                const ProgramEntry &yard = yardstickFor(p.entry);
                Measures own, theirs;
                if (round % 2) theirs = measure(yard), own = measure(p.entry);
                else own = measure(p.entry), theirs = measure(yard);
                p.own.push_back(own);
                p.yard.push_back(theirs);
                record(round, p.entry.name, "", own);
                record(round, yard.name, p.entry.name, theirs);
            }
        }
    };

    int consoleRounds = 5 * rounds;  // console runs are short: more of them
    try {
        if (!windowed.empty()) {
            VirtualDisplay display;
            std::string frameLog = out + "/frames.log";
            std::fprintf(stderr, "%d rounds of %zu windowed programs, each beside its yardstick\n", rounds,
                         windowed.size());
            runRounds(windowed, rounds, [&](const ProgramEntry &e) { return measureWindowed(display, e, frameLog); });
        }
        if (!console.empty()) {
            std::fprintf(stderr, "%d rounds of %zu console programs\n", consoleRounds, console.size());
            runRounds(console, consoleRounds, [&](const ProgramEntry &e) { return measureConsole(e); });
        }
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench: %s\n", failure.what());
        return 1;
    }

    std::printf("%d rounds; %ld cores online\n\n", rounds, sysconf(_SC_NPROCESSORS_ONLN));
    if (!windowed.empty()) printWindowed(windowed);
    if (!console.empty()) printConsole(console);
    std::printf("\nRaw numbers: %s/raw.tsv\n", out.c_str());
    return 0;
}
