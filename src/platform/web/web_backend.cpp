#include "web_backend.h"

#include "platform/draw/scaler.h"
#include "platform/seam/backend.h"
#include "platform/sound/squarewave.h"
#include "webkeys.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

namespace pc::web {
namespace {

// A sleep in the browser is never shorter than a few milliseconds; the game's clock does not
// count on them, and this long a wait still lets keys and redraws through.
constexpr int MAX_WAIT_MS = 50;
// A loop that never waits still yields this often, so the page never freezes.
constexpr int64_t YIELD_EVERY_US = 16000;
// The canvas's own pixels stop at this size; beyond it the browser's smooth scaling takes the
// last, small step.
constexpr int MAX_WIDTH = 2560, MAX_HEIGHT = 1920;
// The picture goes to the canvas this many rows at a time, so that the game's memory, which a
// page can never give back, stays the same whatever size the canvas has had.
constexpr int BAND_ROWS = 64;

class WebBackend final : public Backend {
  public:
    void open() override { resized = true; }
    void close() override { syncFiles(); }
    void pollInput() override {
        const int64_t now = micros();
        if (now - lastYieldUs < YIELD_EVERY_US) return;
        emscripten_sleep(0);
        lastYieldUs = micros();
    }
    void waitUntil(int64_t us) override {
        const int64_t left = us == WAIT_FOREVER ? MAX_WAIT_MS * 1000LL : us - micros();
        const int ms = static_cast<int>(std::clamp<int64_t>((left + 999) / 1000, 0, MAX_WAIT_MS));
        emscripten_sleep(static_cast<unsigned>(ms));
        lastYieldUs = micros();
    }
    void present(const Region& r) override;
    int64_t micros() override {
        return static_cast<int64_t>(emscripten_get_now() * 1000.0) - startUs;
    }
    int64_t calendarSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
    // The page's own work may hold the game up for a few hundred milliseconds.
    int64_t longestLagUs() const override { return 500000; }
    void speaker(uint32_t divisor, int64_t us) override;
    void fileSaved(const char* path) override;
    void watching(int speed, bool paused) override;

    int64_t startUs = static_cast<int64_t>(emscripten_get_now() * 1000.0);
    int64_t lastYieldUs = 0;
    SquareWave wave; // the sound when the page has no audio thread of its own
    bool worklet = false;
    Scaler scaler;
    std::vector<uint32_t> band = std::vector<uint32_t>(static_cast<size_t>(MAX_WIDTH) * BAND_ROWS);
    uint32_t palette[257] = {};
    Rgb colour = MONITORS[0].lit;
    int width = 640, height = 480;
    bool resized = true;
};

WebBackend instance;

// The page shows a replay's speed, or that it is paused.
EM_JS(void, tellWatching, (int speed, int paused), {
    if (Module.onWatching) Module.onWatching(speed, !!paused);
});
void WebBackend::watching(int speed, bool paused) {
    tellWatching(speed, paused ? 1 : 0);
}

// The canvas's pixels at (x, y), w x h of them from our memory.
EM_JS(void, putPixels, (uint32_t * pixels, int width, int height, int x, int y, int w, int h), {
    const canvas = Module.canvas;
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
    }
    const view = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
    canvas.getContext("2d").putImageData(new ImageData(view, w, h), x, y);
});
// The page hears of the first picture.
EM_JS(void, pictureShown, (), {
    if (Module.onPicture) Module.onPicture();
});

void WebBackend::present(const Region& dirty) {
    Region r = dirty;
    if (resized) {
        resized = false;
        scaler.resize(width, height);
        // Bytes red, green, blue, alpha in memory, as ImageData has them.
        buildPalette(colour, 0, 8, 16, 0xFF000000u, palette);
        r = {0, 0, 639, 199};
    }
    const Scaler::Rect done = scaler.prepare(framebuffer, r.x1, r.y1, r.x2, r.y2);
    for (int y = done.y; y < done.y + done.h; y += BAND_ROWS) {
        const int rows = std::min(BAND_ROWS, done.y + done.h - y);
        scaler.emit(band.data(), done.w, palette, done, y, y + rows - 1);
        putPixels(band.data(), width, height, done.x, y, done.w, rows);
    }
    pictureShown();
}

// To the speaker on the page's audio thread, which keeps the same square wave.
EM_JS(void, postChange, (double us, int divisor), {
    if (Module.speakerPort) Module.speakerPort.postMessage({us : us, divisor : divisor});
});

void WebBackend::speaker(uint32_t divisor, int64_t us) {
    if (worklet)
        postChange(static_cast<double>(us), static_cast<int>(divisor));
    else
        wave.change(us, divisor, micros());
}

// The page keeps a saved file at once in every store the browser lets it use, and tells its
// other tabs (index.html).
EM_JS(void, keepFile, (const char* path), {
    if (Module.onFileSaved) Module.onFileSaved(UTF8ToString(path));
});

void WebBackend::fileSaved(const char* path) {
    keepFile(path);
}

EM_JS(void, startSync, (), {
    Module.filesSynced = false;
    FS.syncfs(
        false, function(error) {
            if (error) console.error("fusewalk: the browser's storage: " + error);
            Module.filesSynced = true;
        });
});
EM_JS(int, syncDone, (), { return Module.filesSynced ? 1 : 0; });
constexpr int SYNC_PATIENCE_MS = 5000;

} // namespace

void install() {
    setBackend(&instance);
}

// A store that never answers does not keep the page from saying goodbye.
void syncFiles() {
    startSync();
    for (int waited = 0; !syncDone(); waited += 10) {
        if (waited >= SYNC_PATIENCE_MS) {
            emscripten_log(EM_LOG_CONSOLE | EM_LOG_ERROR,
                           "fusewalk: the browser's storage did not answer within %d s",
                           SYNC_PATIENCE_MS / 1000);
            return;
        }
        emscripten_sleep(10);
    }
}

} // namespace pc::web

// What the page calls.
extern "C" {

// Where the page writes a key's KeyboardEvent.code and .key, NUL-terminated, for web_key: the
// page calls the export directly, which answers at once even while the game is waiting.
static char keyText[2][32];
EMSCRIPTEN_KEEPALIVE char* web_key_text() {
    return &keyText[0][0];
}

// A key from the page: 1 when the game took it (the page then keeps it from the browser), 2 to
// switch full screen, 0 for a key the screen shown does not read, which stays the browser's.
EMSCRIPTEN_KEEPALIVE int web_key(int modifiers) {
    keyText[0][31] = keyText[1][31] = 0;
    const pc::web::WebKey k{keyText[0],           keyText[1],           (modifiers & 1) != 0,
                            (modifiers & 2) != 0, (modifiers & 4) != 0, (modifiers & 8) != 0};
    if (pc::web::isWebFullscreenKey(k)) return 2;
    std::optional<pc::Key> translated = pc::web::translateWebKey(k);
    if (!translated || !pc::keyInUse(*translated)) return 0;
    pc::pushKey(*translated);
    return 1;
}

// A button of the Gamepad API's standard layout pressed, or the left stick of pad moved
// (axis 0 across, 1 down; -32767 to 32767).
EMSCRIPTEN_KEEPALIVE void web_pad_button(int index) {
    if (auto key = pc::padButtonKey(pc::web::standardPadButton(index))) pc::pushKey(*key);
}
EMSCRIPTEN_KEEPALIVE void web_pad_axis(int pad, int axis, int value) {
    static pc::Stick sticks[4];
    if (pad < 0 || pad > 3) return;
    const auto a = axis == 0   ? pc::PadAxis::LEFT_X
                   : axis == 1 ? pc::PadAxis::LEFT_Y
                               : pc::PadAxis::OTHER;
    if (auto key =
            pc::stickKey(sticks[pad], a, static_cast<int16_t>(std::clamp(value, -32767, 32767))))
        pc::pushKey(*key);
}

// The tab was hidden (1) or shown again (0): a level pauses while nobody watches.
EMSCRIPTEN_KEEPALIVE void web_hidden(int hidden) {
    pc::requestPause(hidden != 0);
}

// The canvas's size in device pixels has changed; it is kept at 4:3 within the largest size.
EMSCRIPTEN_KEEPALIVE void web_resize(int width, int height) {
    using pc::web::MAX_HEIGHT, pc::web::MAX_WIDTH;
    if (width > MAX_WIDTH) {
        height = static_cast<int>(static_cast<int64_t>(height) * MAX_WIDTH / width);
        width = MAX_WIDTH;
    }
    if (height > MAX_HEIGHT) {
        width = static_cast<int>(static_cast<int64_t>(width) * MAX_HEIGHT / height);
        height = MAX_HEIGHT;
    }
    pc::web::instance.width = std::max(width, 64);
    pc::web::instance.height = std::max(height, 48);
    pc::web::instance.resized = true;
    pc::invalidateScreen();
}

// The colour of lit pixels: 0 white, 1 amber, 2 green.
EMSCRIPTEN_KEEPALIVE void web_palette(int which) {
    pc::web::instance.colour = pc::MONITORS[std::clamp(which, 0, pc::MONITOR_COUNT - 1)].lit;
    pc::web::instance.resized = true;
    pc::invalidateScreen();
}

// The device's clock, in microseconds, for the page's audio thread to keep beside its own.
EMSCRIPTEN_KEEPALIVE double web_micros() {
    return static_cast<double>(pc::web::instance.micros());
}

// Where the sound is made: 1 on the page's audio thread (an AudioWorklet, which the page feeds
// from the speaker's changes), 0 here, through web_mix.
EMSCRIPTEN_KEEPALIVE void web_audio(int worklet) {
    pc::web::instance.worklet = worklet != 0;
}

EMSCRIPTEN_KEEPALIVE void web_volume(int percent) {
    pc::web::instance.wave.setVolume(percent);
}

// The next samples for the sound card, as floats, asked for at the page's moment nowMs.
EMSCRIPTEN_KEEPALIVE float* web_mix(int samples, double nowMs) {
    static std::vector<int16_t> raw;
    static std::vector<float> out;
    raw.resize(static_cast<size_t>(samples));
    out.resize(static_cast<size_t>(samples));
    pc::web::instance.wave.mix(raw.data(), samples,
                               static_cast<int64_t>(nowMs * 1000.0) - pc::web::instance.startUs);
    for (int i = 0; i < samples; ++i)
        out[static_cast<size_t>(i)] = raw[static_cast<size_t>(i)] / 32768.0f;
    return out.data();
}

} // extern "C"
