// bench.cpp - what each program of the suite costs, beside a bare one.
//
//   bench [ROUNDS]      (./suite bench [ROUNDS]; 3 rounds if none given)
//
// Every windowed program is started as a user starts it, from its own
// folder, on one private X server, without the tests' inspector, and
// measured three ways:
//
//   first picture  from the start of the process until its OpenGL area on
//                  the screen first shows a picture (more than 1% of it not
//                  black, the test every program's window passes);
//   peak memory    the largest resident size the process reached (VmHWM),
//                  read after it has run for a while;
//   CPU            the processor time of all its threads, as a share of one
//                  core, over 1.5 seconds once it has settled: what it costs
//                  while it sits still or animates.
//
// Every console program is timed from its start to its end. Each is set
// beside a yardstick built in the same tree: bare-cone (a render area with
// one cone) for the windowed programs, bare-database (a process that only
// readies the scene database) for the console ones. The rounds are
// interleaved: each round runs every program once, and the yardstick at its
// start and after every few programs, so a machine that grows busier in
// the middle weighs on both. The table gives medians and their ratios to
// the yardstick's; every single measurement is kept in <build>/bench/raw.tsv.
//
// This is a measurement, not a test: it prints numbers and judges nothing.

#include "harness.h"
#include "internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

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
const ProgramEntry bareDatabase = yardstick("bare-database", "console", "-");
constexpr int yardstickEvery = 8;  // programs between two runs of the yardstick

const Seconds settle(0.5);        // after the first picture, before the CPU is read
const Seconds cpuSpan(1.5);       // how long the CPU is watched
const Seconds pictureTimeout(30);

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

Measures measureWindowed(const VirtualDisplay &display, const ProgramEntry &entry)
{
    Measures m;
    Display *x = display.connection();
    Program program(display, entry.name, {.arguments = entry.arguments, .inspect = false});
    Clock::time_point start = Clock::now();
    bool drawn = false;
    while (!drawn && millisecondsSince(start) < pictureTimeout.count() * 1000 && program.running()) {
        if (unsigned long top = findTopLevel(display, program.pid(), entry)) {
            long area = 0;
            Picture picture = screenPixels(x, largestLeaf(x, top, &area));
            drawn = !picture.empty() && picture.fraction(notBlack) > 0.01;
        }
        if (!drawn) pause(Seconds(0.005));
    }
    if (!drawn) {
        std::fprintf(stderr, "  %s: no picture within %.0f s\n", entry.name.c_str(), pictureTimeout.count());
        return m;
    }
    m["picture_ms"] = millisecondsSince(start);

    pause(settle);
    double cpu0 = cpuNanoseconds(program.pid());
    Clock::time_point from = Clock::now();
    pause(cpuSpan);
    double cpu1 = cpuNanoseconds(program.pid());
    double wall = millisecondsSince(from) * 1e6;
    double peak = peakKiB(program.pid());
    if (cpu0 >= 0 && cpu1 >= cpu0 && program.running()) m["cpu_percent"] = 100 * (cpu1 - cpu0) / wall;
    if (peak > 0) m["peak_mib"] = peak / 1024;
    return m;  // the program is ended with its Program
}

Measures measureConsole(const ProgramEntry &entry)
{
    Measures m;
    Program program(entry.name, {.arguments = entry.arguments});
    Clock::time_point start = Clock::now();
    while (program.running() && millisecondsSince(start) < 60000) pause(Seconds(0.0005));
    double ms = millisecondsSince(start);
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

// All measurements: program -> measure -> values of every run.
using Results = std::map<std::string, std::map<std::string, std::vector<double>>>;

void record(Results &results, std::ofstream &raw, int round, const std::string &name, const Measures &m)
{
    for (const auto &[measure, value] : m) {
        results[name][measure].push_back(value);
        raw << round << '\t' << name << '\t' << measure << '\t' << value << '\n';
    }
    raw.flush();
}

std::string cell(double value, const char *format)
{
    if (std::isnan(value)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printTable(const Results &results, const std::vector<ProgramEntry> &programs, const ProgramEntry &yardstick,
                const std::vector<std::pair<std::string, std::string>> &columns, int rounds)
{
    auto med = [&](const std::string &name, const std::string &measure) {
        auto p = results.find(name);
        if (p == results.end()) return double(NAN);
        auto q = p->second.find(measure);
        return q == p->second.end() ? double(NAN) : median(q->second);
    };
    std::printf("\n%-22s", "program");
    for (const auto &[measure, heading] : columns) std::printf(" %14s %6s", heading.c_str(), "x");
    std::printf("\n");
    std::vector<ProgramEntry> rows = {yardstick};
    rows.insert(rows.end(), programs.begin(), programs.end());
    for (const auto &entry : rows) {
        std::printf("%-22s", entry.name.c_str());
        for (const auto &[measure, heading] : columns) {
            double value = med(entry.name, measure), base = med(yardstick.name, measure);
            std::printf(" %14s %6s", cell(value, "%.1f").c_str(), cell(value / base, "%.2f").c_str());
        }
        std::printf("\n");
    }
    std::printf("(medians of %d runs; x: beside %s)\n", rounds, yardstick.name.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: %s [ROUNDS]\n", argv[0]);
        return 2;
    }
    std::vector<ProgramEntry> windowed, console;
    for (const auto &entry : manifest()) (entry.console() ? console : windowed).push_back(entry);

    std::string out = buildDir() + "/bench";
    fs::create_directories(out);
    std::ofstream raw(out + "/raw.tsv");
    raw << "round\tprogram\tmeasure\tvalue\n";
    Results results;

    try {
        VirtualDisplay display;
        for (int round = 1; round <= rounds; ++round) {
            std::fprintf(stderr, "Round %d of %d: %zu windowed programs\n", round, rounds, windowed.size());
            for (size_t i = 0; i < windowed.size(); ++i) {
                if (i % yardstickEvery == 0) record(results, raw, round, bareCone.name, measureWindowed(display, bareCone));
                record(results, raw, round, windowed[i].name, measureWindowed(display, windowed[i]));
            }
        }
        // Console runs are short: more of them, for steadier medians.
        int consoleRounds = 5 * rounds;
        std::fprintf(stderr, "%d rounds of %zu console programs\n", consoleRounds, console.size());
        for (int round = 1; round <= consoleRounds; ++round) {
            record(results, raw, round, bareDatabase.name, measureConsole(bareDatabase));
            for (const auto &entry : console) record(results, raw, round, entry.name, measureConsole(entry));
        }
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench: %s\n", failure.what());
        return 1;
    }

    std::printf("Windowed programs: first picture, peak memory and CPU while running");
    printTable(results, windowed, bareCone,
               {{"picture_ms", "picture ms"}, {"peak_mib", "peak MiB"}, {"cpu_percent", "CPU %"}}, rounds);
    std::printf("\nConsole programs: run time");
    printTable(results, console, bareDatabase, {{"run_ms", "run ms"}}, 5 * rounds);
    std::printf("\nRaw numbers: %s/raw.tsv\n", out.c_str());
    return 0;
}
