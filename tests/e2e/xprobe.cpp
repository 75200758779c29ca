// What the game's window shows, for the end-to-end test: how many of the 640 x 200 picture's
// pixels in a rectangle are lit, read back from the X server, or with X2 = "colour" the colour
// at (X1, Y1). With "wm", whether a window manager has taken charge of a probe window of ours.
//   xprobe WINDOW X1 Y1 X2 Y2
//   xprobe WINDOW X Y colour
//   xprobe wm SECONDS
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// A window manager that answers queries may still be starting; one that has reparented and
// mapped a window of ours will manage the game's too. A fresh window every few seconds, in
// case a map request went astray while the manager started.
int waitForWindowManager(Display* d, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Window root = DefaultRootWindow(d), w = 0;
    auto made = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (!w || now - made > std::chrono::seconds(5)) {
            if (w) XDestroyWindow(d, w);
            w = XCreateSimpleWindow(d, root, 0, 0, 64, 64, 0, 0, 0);
            XMapWindow(d, w);
            XFlush(d);
            made = now;
        }
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        XWindowAttributes a;
        if (XQueryTree(d, w, &r, &parent, &children, &n) && XGetWindowAttributes(d, w, &a) &&
            parent != root && a.map_state == IsViewable) {
            if (children) XFree(children);
            XDestroyWindow(d, w);
            XCloseDisplay(d);
            return 0;
        }
        if (children) XFree(children);
        if (now > end) {
            std::fprintf(stderr, "xprobe: no window manager took a window within %d s\n", seconds);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "wm")) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return 2;
        return waitForWindowManager(d, std::atoi(argv[2]));
    }
    const bool colour = argc == 5 && !std::strcmp(argv[4], "colour");
    if (argc != 6 && !colour) {
        std::fprintf(stderr, "usage: xprobe WINDOW X1 Y1 X2 Y2 | WINDOW X Y colour | wm SECONDS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window w = std::strtoul(argv[1], nullptr, 0);
    const int x1 = std::atoi(argv[2]), y1 = std::atoi(argv[3]);
    const int x2 = colour ? x1 : std::atoi(argv[4]), y2 = colour ? y1 : std::atoi(argv[5]);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 2;
    // The picture at 4:3, centred, as the game scales it.
    int dw = a.width, dh = a.width * 3 / 4;
    if (dh > a.height) {
        dh = a.height;
        dw = a.height * 4 / 3;
    }
    const int ox = (a.width - dw) / 2, oy = (a.height - dh) / 2;
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return 2;
    if (colour) {
        std::printf("#%06lx\n", XGetPixel(img, ox + static_cast<int>((x1 + 0.5) * dw / 640),
                                          oy + static_cast<int>((y1 + 0.5) * dh / 200)) &
                                    0xFFFFFF);
        XDestroyImage(img);
        XCloseDisplay(d);
        return 0;
    }
    int lit = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            int wx = ox + static_cast<int>((x + 0.5) * dw / 640);
            int wy = oy + static_cast<int>((y + 0.5) * dh / 200);
            lit += (XGetPixel(img, wx, wy) & 0x808080) != 0;
        }
    XDestroyImage(img);
    XCloseDisplay(d);
    std::printf("%d\n", lit);
    return 0;
}
