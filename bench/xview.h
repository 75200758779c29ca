// The game's window as an X client sees it, for the benchmarks: start the game, find its
// window, and read the 640 x 200 picture's pixels back from the server.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Waits for ready(), for a minute at most: then says what it waited for, and gives up.
template <class F> double waitFor(F ready, const char* what) {
    for (const double until = nowMs() + 60000; !ready();) {
        if (nowMs() > until) {
            std::fprintf(stderr, "waited a minute for %s; giving up\n", what);
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nowMs();
}

struct View {
    Display* d = nullptr;
    Window w = 0;
    pid_t pid = 0;
    int ox = 0, oy = 0, dw = 0, dh = 0;

    // Starts the game with extra environment (NAME=VALUE, or nullptr) and waits for its window.
    bool start(const char* game, const char* env1 = nullptr, const char* env2 = nullptr) {
        d = XOpenDisplay(nullptr);
        if (!d) return false;
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, False);
        pid = fork();
        if (pid == 0) {
            for (const char* e : {env1, env2})
                if (e) putenv(const_cast<char*>(e));
            std::freopen("/dev/null", "w", stdout);
            execl(game, game, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (XEvent e; !w;) {
            XNextEvent(d, &e);
            if (e.type == MapNotify) w = e.xmap.window;
        }
        XWindowAttributes a;
        XGetWindowAttributes(d, w, &a);
        dw = a.width;
        dh = a.width * 3 / 4;
        if (dh > a.height) {
            dh = a.height;
            dw = a.height * 4 / 3;
        }
        ox = (a.width - dw) / 2;
        oy = (a.height - dh) / 2;
        return true;
    }
    // The window pixel that shows framebuffer pixel (x, y).
    int wx(int x) const { return ox + static_cast<int>((x + 0.5) * dw / 640); }
    int wy(int y) const { return oy + static_cast<int>((y + 0.5) * dh / 200); }
    // The framebuffer rectangle's pixels as shown, one value each.
    std::vector<bool> area(int x1, int y1, int x2, int y2) const {
        std::vector<bool> v;
        XImage* img = XGetImage(d, w, wx(x1), wy(y1), static_cast<unsigned>(wx(x2) - wx(x1) + 1),
                                static_cast<unsigned>(wy(y2) - wy(y1) + 1), AllPlanes, ZPixmap);
        if (!img) return v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                v.push_back((XGetPixel(img, wx(x) - wx(x1), wy(y) - wy(y1)) & 0x808080) != 0);
        XDestroyImage(img);
        return v;
    }
    bool lit(int x, int y) const { return area(x, y, x, y) == std::vector<bool>{true}; }
    // A key pressed and let go, as XTest makes it.
    void tap(KeySym k) const {
        KeyCode code = XKeysymToKeycode(d, k);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XFlush(d);
    }
};
