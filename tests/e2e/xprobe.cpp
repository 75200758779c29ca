// What the game's window shows, for the end-to-end test: how many of the 640 x 200 picture's
// pixels in a rectangle are lit, read back from the X server, or with X2 = "colour" the colour
// at (X1, Y1).
//   xprobe WINDOW X1 Y1 X2 Y2
//   xprobe WINDOW X Y colour
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool colour = argc == 5 && !std::strcmp(argv[4], "colour");
    if (argc != 6 && !colour) {
        std::fprintf(stderr, "usage: xprobe WINDOW X1 Y1 X2 Y2\n");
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
