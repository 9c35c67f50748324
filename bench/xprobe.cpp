// Measures a program's window from outside, as the X server sees it: XTest sends the input,
// XDamage reports every change of the window's pixels, and the program's CPU time and memory come
// from the kernel. It prints one line of "name value" pairs for the script that runs it.
//
//   xprobe startup SETTLE_MS -- PROGRAM [ARGS...]
//       starts PROGRAM and waits for the first damage of a window it maps: the first frame. Prints
//       the wall time from just before the fork to that frame, the CPU time the program had spent
//       by then, its peak resident memory over its whole run (which ends SETTLE_MS after the first
//       frame, by SIGTERM to its pid), and the number of damage reports up to then.
//   xprobe drag PID WID X Y STEPS DX PACE_MS SX SY SW SH
//       presses the pointer at X,Y of window WID and moves it DX pixels a step, STEPS/2 steps right
//       and as many back, a step every PACE_MS at most. For each step: the time from the motion to
//       the first damage that touches the sample rectangle SX,SY SWxSH, and whether the sample's
//       colour moved the way the thumb did. Then the damage that still came after the last step's
//       paint, the CPU time of process PID over the whole drag, and every step's latency.
//   xprobe paste PID WID CX CY AX AY SX SY SW SH R G B
//       clicks at CX,CY (into the sample box), gives WID the input focus, presses Ctrl+V and at
//       once clicks AX,AY (a slider's arrow), then waits until the sample rectangle shows the
//       colour R,G,B: the time until the window answered the slider again. PID is taken, as drag
//       takes it, but not used: the paste measures no CPU time.
//
// All positions are in the window's own pixels. Damage is asked for as raw rectangles, so every
// drawing request that changes the window is seen, and seen once.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int damageEvent = 0;

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU time of a process, all its threads, in seconds; -1 when it cannot be read.
double CpuOf(pid_t pid) {
    clockid_t clock{};
    if (clock_getcpuclockid(pid, &clock) != 0) return -1;
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A window may be gone before its damage is asked for; that is no error here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Waits for the next event until `deadline`; false when none came.
bool NextEvent(Display* dpy, XEvent* ev, double deadline) {
    while (!XPending(dpy)) {
        const double left = deadline - Now();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, std::max(1, int(left * 1000)));
    }
    XNextEvent(dpy, ev);
    return true;
}

struct Rect {
    int x, y, w, h;
    bool meets(const XRectangle& r) const {
        return r.x < x + w && x < r.x + r.width && r.y < y + h && y < r.y + r.height;
    }
    // A repaint of the box, not the blink of a text cursor in it: a quarter of its area or more.
    bool repainted(const XRectangle& r) const {
        const int iw = std::min(x + w, r.x + r.width) - std::max(x, int(r.x));
        const int ih = std::min(y + h, r.y + r.height) - std::max(y, int(r.y));
        return iw > 0 && ih > 0 && 4 * iw * ih >= w * h;
    }
};

const XDamageNotifyEvent* AsDamage(const XEvent& ev) {
    if (ev.type != damageEvent + XDamageNotify) return nullptr;
    return reinterpret_cast<const XDamageNotifyEvent*>(&ev);
}

// The number of pixels of the rectangle that show exactly the colour r,g,b.
long CountColour(Display* dpy, Window w, const Rect& rect, int r, int g, int b) {
    XImage* img =
        XGetImage(dpy, w, rect.x, rect.y, unsigned(rect.w), unsigned(rect.h), AllPlanes, ZPixmap);
    if (!img) return -1;
    long n = 0;
    const unsigned long want = (unsigned long)(r) << 16 | (unsigned long)(g) << 8 | (unsigned)(b);
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) == want;
    XDestroyImage(img);
    return n;
}

unsigned long PixelAt(Display* dpy, Window w, int x, int y) {
    XImage* img = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return ~0ul;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

// Drains the queue until nothing has come for `quiet` seconds; returns how many damage reports
// touched `rect`.
int Settle(Display* dpy, double quiet, const Rect* rect = nullptr) {
    int touched = 0;
    XEvent ev;
    while (NextEvent(dpy, &ev, Now() + quiet))
        if (const auto* d = AsDamage(ev)) touched += !rect || rect->repainted(d->area);
    return touched;
}

void ToRoot(Display* dpy, Window w, int x, int y, int* rx, int* ry) {
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, rx, ry, &child);
}

void Click(Display* dpy, Window w, int x, int y) {
    int rx, ry;
    ToRoot(dpy, w, x, y, &rx, &ry);
    XTestFakeMotionEvent(dpy, -1, rx, ry, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
}

int Startup(Display* dpy, int settleMs, char** argv) {
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);

    const double t0 = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    std::vector<Window> mapped;
    double first = 0, cpu = -1, end = t0 + 30;
    int damages = 0;
    XEvent ev;
    while (NextEvent(dpy, &ev, end)) {
        if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
            XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportRawRectangles);
            XFlush(dpy);
        } else if (ev.type == MapNotify) {
            mapped.push_back(ev.xmap.window);
        } else if (const auto* d = AsDamage(ev)) {
            if (std::find(mapped.begin(), mapped.end(), d->drawable) == mapped.end()) continue;
            ++damages;
            if (first == 0) {
                first = Now();
                cpu = CpuOf(pid);
                end = first + settleMs / 1000.0;
            }
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (first == 0) {
        std::fprintf(stderr, "xprobe: no frame from %s\n", argv[0]);
        return 1;
    }
    std::printf("wall_ms %.3f cpu_ms %.3f rss_kb %ld damages %d\n", (first - t0) * 1e3, cpu * 1e3,
                usage.ru_maxrss, damages);
    return 0;
}

int Drag(Display* dpy, pid_t pid, Window w, int x, int y, int steps, int dx, double pace,
         Rect sample) {
    XDamageCreate(dpy, w, XDamageReportRawRectangles);
    XSync(dpy, False);
    int rx, ry;
    ToRoot(dpy, w, x, y, &rx, &ry);
    XTestFakeMotionEvent(dpy, -1, rx, ry, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XFlush(dpy);
    Settle(dpy, 0.3);

    const int px = sample.x + 6, py = sample.y + 6;  // inside the frame, above the text
    unsigned long colour = PixelAt(dpy, w, px, py);
    std::vector<double> latency;
    int missed = 0, unchanged = 0;
    const double cpu0 = CpuOf(pid);
    double sent = 0;
    for (int i = 0; i < steps; ++i) {
        // Paced like a pointer's reports; what still arrives for the last step is drained first,
        // so that no step is credited with an earlier step's paint.
        Settle(dpy, std::max(0.0, sent + pace - Now()));
        const bool forward = i < steps / 2;
        rx += forward ? dx : -dx;
        sent = Now();
        XTestFakeMotionEvent(dpy, -1, rx, ry, 0);
        XFlush(dpy);
        XEvent ev;
        bool seen = false;
        while (!seen && NextEvent(dpy, &ev, sent + 2.0))
            if (const auto* d = AsDamage(ev)) seen = sample.repainted(d->area);
        if (!seen) {
            ++missed;
            continue;
        }
        latency.push_back(Now() - sent);
        // The thumb moves the green channel: up on the way right, down on the way back.
        const unsigned long now = PixelAt(dpy, w, px, py);
        const long g0 = long((colour >> 8) & 0xFF), g1 = long((now >> 8) & 0xFF);
        if (forward ? g1 <= g0 : g1 >= g0) ++unchanged;
        colour = now;
    }
    // With the pointer still, nothing more may be painted: no backlog of steps.
    const int backlog = Settle(dpy, 0.3, &sample);
    const double cpu1 = CpuOf(pid);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    Settle(dpy, 0.1);

    std::printf("steps %d missed %d unchanged %d backlog %d cpu_ms %.3f lat_us ", steps, missed,
                unchanged, backlog, (cpu1 - cpu0) * 1e3);
    for (std::size_t i = 0; i < latency.size(); ++i)
        std::printf("%s%.1f", i ? "," : "", latency[i] * 1e6);
    std::printf("\n");
    return 0;
}

int Paste(Display* dpy, Window w, int cx, int cy, int ax, int ay, Rect sample, int r, int g,
          int b) {
    XDamageCreate(dpy, w, XDamageReportRawRectangles);
    XSync(dpy, False);
    Click(dpy, w, cx, cy);
    XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
    XFlush(dpy);
    Settle(dpy, 0.3);

    const KeyCode control = XKeysymToKeycode(dpy, XK_Control_L), v = XKeysymToKeycode(dpy, XK_v);
    const double t0 = Now();
    XTestFakeKeyEvent(dpy, control, True, 0);
    XTestFakeKeyEvent(dpy, v, True, 0);
    XTestFakeKeyEvent(dpy, v, False, 0);
    XTestFakeKeyEvent(dpy, control, False, 0);
    Click(dpy, w, ax, ay);
    double answered = 0;
    XEvent ev;
    while (answered == 0 && NextEvent(dpy, &ev, t0 + 30)) {
        const auto* d = AsDamage(ev);
        if (!d || !sample.meets(d->area)) continue;
        // The paste damages the sample too: only the slider's colour counts as the answer.
        if (CountColour(dpy, w, sample, r, g, b) > 50) answered = Now();
    }
    if (answered == 0) {
        std::fprintf(stderr, "xprobe: the window did not answer within 30 s\n");
        return 1;
    }
    std::printf("answer_ms %.3f\n", (answered - t0) * 1e3);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: xprobe startup SETTLE_MS -- PROGRAM [ARGS...]\n"
                 "       xprobe drag PID WID X Y STEPS DX PACE_MS SX SY SW SH\n"
                 "       xprobe paste PID WID CX CY AX AY SX SY SW SH R G B  (PID unused)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xprobe: no display\n");
        return 1;
    }
    int errorBase = 0, major = 0, minor = 0, eventBase = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &errorBase) ||
        !XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "xprobe: the X server lacks DAMAGE or XTEST\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::string mode = argv[1];
    auto num = [&](int i) { return std::atoi(argv[i]); };
    if (mode == "startup" && argc > 4 && std::strcmp(argv[3], "--") == 0)
        return Startup(dpy, num(2), argv + 4);
    if (mode == "drag" && argc == 13)
        return Drag(dpy, pid_t(num(2)), Window(std::strtoul(argv[3], nullptr, 0)), num(4), num(5),
                    num(6), num(7), num(8) / 1000.0, {num(9), num(10), num(11), num(12)});
    if (mode == "paste" && argc == 15)
        return Paste(dpy, Window(std::strtoul(argv[3], nullptr, 0)), num(4), num(5), num(6), num(7),
                     {num(8), num(9), num(10), num(11)}, num(12), num(13), num(14));
    return Usage();
}
