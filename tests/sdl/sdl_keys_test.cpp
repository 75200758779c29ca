/*
 * Checks how SDL's keyboard, text and gamepad input turns into the key codes the game reads, and
 * how evenly the scaler spreads the 200-row picture over a window. A key press takes one of two
 * ways: translateKey answers for keys that type nothing, and gives no key for printing ones, whose
 * characters arrive as text and go through textToBytes. Gamepad buttons and the stick produce the
 * same codes as the keyboard. The stick alone carries state from one event to the next, so its
 * steps depend on their order.
 */
#include "keys.h"
#include "platform/draw/scaler.h"
#include "platform/input/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace pc;
using namespace pc::sdl;

namespace {

// Most keys are told apart by scancode alone, so the symbol and modifiers have defaults; Ctrl with
// a letter and Alt or Shift cases need them given.
SDL_Keysym key(SDL_Scancode sc, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.scancode = sc;
    k.sym = sym;
    k.mod = mod;
    return k;
}

// Writes a key as the bytes a DOS program would read: "13" for Enter, "0,72" for Up, whose
// extended code follows a zero, and "none" when there is no key.
std::string bytes(const std::optional<pc::Key>& k) {
    if (!k) return "none";
    return (k->extended ? "0," : "") + std::to_string(k->code);
}

} // namespace

TEST(SdlKeys, TranslationTable) {
    // Ctrl with a letter goes by the symbol and not by the key's place: the key at W that types z
    // gives 26, z's position in the alphabet. A modifier moves the function keys to another range:
    // F1 is 59 and 84 with Shift, F10 is 68 and 103 with Ctrl. The keypad moves like the arrows
    // unless Num Lock is on.
    struct Case {
        SDL_Keysym key;
        std::string expected;
    } cases[] = {
        {key(SDL_SCANCODE_RETURN), "13"},
        {key(SDL_SCANCODE_KP_ENTER), "13"},
        {key(SDL_SCANCODE_ESCAPE), "27"},
        {key(SDL_SCANCODE_BACKSPACE), "8"},
        {key(SDL_SCANCODE_TAB), "9"},
        {key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), "0,15"},
        {key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), "1"},
        {key(SDL_SCANCODE_W, SDLK_z, KMOD_RCTRL), "26"}, // a layout with Z where W is
        {key(SDL_SCANCODE_UP), "0,72"},
        {key(SDL_SCANCODE_DOWN), "0,80"},
        {key(SDL_SCANCODE_LEFT), "0,75"},
        {key(SDL_SCANCODE_RIGHT), "0,77"},
        {key(SDL_SCANCODE_HOME), "0,71"},
        {key(SDL_SCANCODE_END), "0,79"},
        {key(SDL_SCANCODE_PAGEUP), "0,73"},
        {key(SDL_SCANCODE_PAGEDOWN), "0,81"},
        {key(SDL_SCANCODE_INSERT), "0,82"},
        {key(SDL_SCANCODE_DELETE), "0,83"},
        {key(SDL_SCANCODE_F1), "0,59"},
        {key(SDL_SCANCODE_F10), "0,68"},
        {key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT), "0,84"},
        {key(SDL_SCANCODE_F10, SDLK_F10, KMOD_RCTRL), "0,103"},
        {key(SDL_SCANCODE_F5, SDLK_F5, KMOD_LALT), "0,108"},
        {key(SDL_SCANCODE_F, SDLK_f, KMOD_LALT), "0,33"},
        {key(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT), "0,16"},
        {key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), "none"}, // AltGr types through text
        {key(SDL_SCANCODE_KP_8), "0,72"},
        {key(SDL_SCANCODE_KP_3), "0,81"},
        {key(SDL_SCANCODE_KP_PERIOD), "0,83"},
        {key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), "none"}, // the digit comes as text
        {key(SDL_SCANCODE_A, SDLK_a), "none"},
        {key(SDL_SCANCODE_SPACE, SDLK_SPACE), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes(translateKey(c.key)), c.expected) << SDL_GetScancodeName(c.key.scancode);
}

// Either Alt works with either Enter key. Enter without Alt must not be claimed, because the game
// reads it as 13.
TEST(SdlKeys, FullscreenKeysNeverReachTheGame) {
    EXPECT_TRUE(isFullscreenKey(key(SDL_SCANCODE_F11)));
    EXPECT_TRUE(isFullscreenKey(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)));
    EXPECT_TRUE(isFullscreenKey(key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT)));
    EXPECT_FALSE(isFullscreenKey(key(SDL_SCANCODE_RETURN)));
}

TEST(SdlKeys, TextBecomesAsciiOrCodePage437) {
    unsigned char out[16];
    // The returned count gives the length of the result, so the string is built from it and not
    // from a terminating zero.
    int n = textToBytes("a Z~", out, 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), "a Z~");
    // Four characters give three bytes, since the euro sign has no place in code page 437 and is
    // dropped.
    n = textToBytes("\xC3\xA9\xC3\x9F\xE2\x96\x91\xE2\x82\xAC", out, 16); // é ß ░ €
    EXPECT_EQ(std::vector<int>(out, out + n), (std::vector<int>{0x82, 0xE1, 0xB0}));
}

TEST(SdlScaler, RowsAndColumnsComeOutEven) {
    // A one-pixel checkerboard of rows: every source row must weigh the same in the output.
    static uint8_t source[200][640];
    // Even rows are 0 and odd rows 1, so half the 200 source rows are lit.
    for (int y = 0; y < 200; ++y) std::memset(source[y], y % 2, 640);
    // Each entry holds its own index, so an output pixel is its brightness itself, from 0 for dark
    // to 256 for fully lit, and can be added up directly.
    uint32_t palette[257];
    for (int i = 0; i <= 256; ++i) palette[i] = static_cast<uint32_t>(i);
    for (auto [w, h] : {std::pair{640, 480}, {1280, 960}, {1024, 768}, {800, 600}, {320, 240}}) {
        Scaler s;
        s.resize(w, h);
        std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
        s.scale(source, out.data(), w, palette);
        // Only column 0 is summed; the comparison along each row below shows that the other
        // columns agree with it. For 480 rows the sum should be 256 * 480 / 2 = 61440, give or
        // take 480, which allows one unit of rounding per row.
        long total = 0;
        for (int y = 0; y < h; ++y) total += out[static_cast<size_t>(y) * static_cast<size_t>(w)];
        EXPECT_NEAR(total, 256L * h / 2, h) << w << "x" << h << ": lit rows take half the height";
        // Horizontal: 640 columns into w, all lit or all dark in a row: no seams.
        for (int y = 0; y < h; ++y) {
            uint32_t first = out[static_cast<size_t>(y) * static_cast<size_t>(w)];
            // A fatal check, so an uneven row stops the test at its first wrong pixel instead of
            // reporting hundreds of them.
            for (int x = 1; x < w; ++x)
                ASSERT_EQ(
                    out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)],
                    first);
        }
    }
}

TEST(SdlKeys, GamepadButtonsGiveTheKeyboardsKeys) {
    // The codes are those the keyboard gives: A is Space, B and Back are Esc, Start is Enter.
    // Buttons without a use give no key.
    struct Case {
        SDL_GameControllerButton button;
        std::string expected;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "0,72"},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "0,80"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "0,75"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "0,77"},
        {SDL_CONTROLLER_BUTTON_A, "32"},           {SDL_CONTROLLER_BUTTON_B, "27"},
        {SDL_CONTROLLER_BUTTON_BACK, "27"},        {SDL_CONTROLLER_BUTTON_START, "13"},
        {SDL_CONTROLLER_BUTTON_X, "none"},         {SDL_CONTROLLER_BUTTON_GUIDE, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes(translateButton(c.button)), c.expected)
            << SDL_GameControllerGetStringForButton(c.button);
}

// The left stick: a move when it passes the dead zone, none while it is held or wobbles, the
// next only after it is let go or turned the other way.
TEST(SdlKeys, TheStickMovesOncePerPush) {
    const auto X = SDL_CONTROLLER_AXIS_LEFTX, Y = SDL_CONTROLLER_AXIS_LEFTY;
    // A push counts from 16000, not 15999. After it, falling to 12000 is still held and 20000
    // gives nothing new; 7000 lets go, so the next 20000 moves again. Swinging straight to -32768
    // moves left without a stop in the middle. Negative Y is up, and the right stick and triggers
    // are ignored.
    struct Step {
        SDL_GameControllerAxis axis;
        int16_t value;
        std::string expected;
    } steps[] = {
        {X, 3000, "none"},
        {X, 15999, "none"},
        {X, 16000, "0,77"},
        {X, 32767, "none"},
        {X, 12000, "none"},
        {X, 20000, "none"},
        {X, 7000, "none"},
        {X, 20000, "0,77"},
        {X, -32768, "0,75"},
        {X, 0, "none"},
        {Y, -20000, "0,72"},
        {Y, -20000, "none"},
        {Y, 25000, "0,80"},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, "none"},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, "none"},
    };
    // One Stick serves all the steps, because each expected result depends on what the steps
    // before it left held.
    Stick stick;
    int i = 0;
    for (const Step& s : steps)
        EXPECT_EQ(bytes(translateStick(stick, s.axis, s.value)), s.expected) << "step " << i++;
}
