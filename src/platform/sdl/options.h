// The desktop game's command line, in the usual GNU form. Options only change the window, the
// sound device and where the settings file lives, never how the game plays.
#pragma once
#include "platform/draw/scaler.h"

#include <string>

namespace pc::sdl {

struct Options {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    int scale = 0;                // times 640 x 480; 0 for the largest that fits the desktop
    Rgb colour = MONITORS[0].lit; // of lit pixels
    std::string dataDir;          // where fusewalk.dat is kept; empty for the current directory
    bool userDataDir = false;     // $XDG_DATA_HOME/fusewalk, or ~/.local/share/fusewalk
    bool mute = false;            // no sound device at all; the sound setting is untouched
    int volume = 100;             // percent of the game's own loudness
    std::string record;           // a replay file to write of this run
    bool recordLast = false;      // last.fwr in the data directory, the one before as last-1.fwr
    std::string replay;           // a replay file to show instead of playing
};

constexpr int MAX_SCALE = 8;

// Reads the arguments; false with a one-line reason in error for a wrong option or value.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);
// The text of --help.
const char* usageText();

// The window's size on a usable area of the display whose window manager frames a window with
// frameW x frameH more: the size asked for (scale, times 640 x 480), else the largest whole
// multiple of 640 x 480 whose frame fits, else (or where that would leave a third of the room
// unused) the largest 4:3 that fits, 320 x 240 at least.
struct Size {
    int w, h;
};
Size fitWindow(int scale, int usableW, int usableH, int frameW, int frameH);

// The user's data directory for the game, from the environment ("" when there is no home).
std::string userDataDir(const char* xdgDataHome, const char* home);
// On Windows, where the game keeps them when no directory is given: beside the game, as a DOS
// game kept them, where that folder may be written; else (and for --user-data-dir, given no
// folder) the user's application data ("" when even that is not known).
std::string windowsDataDir(const std::string& gameDir, bool gameDirWritable, const char* appData);

} // namespace pc::sdl
