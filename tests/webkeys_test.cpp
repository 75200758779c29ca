// The browser's keys give the bytes of the desktop table.
#include "platform/web/webkeys.h"

#include <gtest/gtest.h>

#include <string>

using namespace pc::web;

namespace {

// Gives "none" for an absent key and puts "0," before an extended one, so codes shared by the two
// kinds stay apart: F1 gives "0,59" while a typed ";" would give "59".
std::string bytes(const std::optional<pc::Key>& k) {
    if (!k) return "none";
    return (k->extended ? "0," : "") + std::to_string(k->code);
}

// Each letter in mods sets one flag, filled in the order s, c, a, g (Shift, Ctrl, Alt, AltGr); the
// order within the string doesn't matter. "cag" sets the last three and leaves Shift clear.
WebKey key(const char* code, const char* key, const char* mods = "") {
    const std::string m = mods;
    return {code,
            key,
            m.find('s') != std::string::npos,
            m.find('c') != std::string::npos,
            m.find('a') != std::string::npos,
            m.find('g') != std::string::npos};
}

} // namespace

// Function keys keep one run of ten codes per modifier: plain F1 is 59, Shift+F1 is 84, Ctrl+F10
// is 103 (94 + 9) and Alt+F5 is 108 (104 + 4). The rows marked "none" matter as much as the
// others, since they pin down what is left to the browser.
TEST(WebKeys, TranslationTable) {
    struct Case {
        WebKey key;
        std::string expected;
    } cases[] = {
        {key("Enter", "Enter"), "13"},
        {key("NumpadEnter", "Enter"), "13"},
        {key("Escape", "Escape"), "27"},
        {key("Backspace", "Backspace"), "8"},
        {key("Tab", "Tab"), "9"},
        {key("Tab", "Tab", "s"), "0,15"},
        // Ctrl or Alt with anything but a function key or Alt+letter: the browser's.
        {key("KeyA", "a", "c"), "none"},
        {key("KeyR", "r", "c"), "none"},
        {key("KeyL", "l", "c"), "none"},
        {key("Equal", "+", "cs"), "none"},
        {key("Minus", "-", "c"), "none"},
        {key("ArrowLeft", "ArrowLeft", "a"), "none"},
        {key("Tab", "Tab", "c"), "none"},
        {key("Enter", "Enter", "c"), "none"},
        {key("KeyQ", "@", "cag"), "64"}, // AltGr as Windows reports it
        {key("ArrowUp", "ArrowUp"), "0,72"},
        {key("ArrowDown", "ArrowDown"), "0,80"},
        {key("ArrowLeft", "ArrowLeft"), "0,75"},
        {key("ArrowRight", "ArrowRight"), "0,77"},
        {key("Home", "Home"), "0,71"},
        {key("End", "End"), "0,79"},
        {key("PageUp", "PageUp"), "0,73"},
        {key("PageDown", "PageDown"), "0,81"},
        {key("Insert", "Insert"), "0,82"},
        {key("Delete", "Delete"), "0,83"},
        {key("F1", "F1"), "0,59"},
        {key("F5", "F5"), "0,63"},
        {key("F10", "F10"), "0,68"},
        {key("F1", "F1", "s"), "0,84"},
        {key("F10", "F10", "c"), "0,103"},
        {key("F5", "F5", "a"), "0,108"},
        {key("F11", "F11"), "none"},
        {key("F12", "F12"), "none"},
        {key("KeyF", "f", "a"), "0,33"},
        {key("KeyQ", "@", "ag"), "64"},      // AltGr types through
        {key("Numpad8", "ArrowUp"), "0,72"}, // the keypad without Num Lock
        {key("Numpad8", "8"), "56"},
        {key("KeyA", "a"), "97"},
        {key("KeyA", "A", "s"), "65"},
        {key("Space", " "), "32"},
        {key("Digit1", "!", "s"), "33"},
        {key("Semicolon", "\xC3\xA9"), "130"}, // é in code page 437
        {key("KeyE", "\xE2\x82\xAC"), "none"}, // € is not in it
        {key("ShiftLeft", "Shift", "s"), "none"},
        {key("ControlLeft", "Control", "c"), "none"},
        {key("CapsLock", "CapsLock"), "none"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message
    // names the row by its code and key.
    for (const Case& c : cases)
        EXPECT_EQ(bytes(translateWebKey(c.key)), c.expected) << c.key.code << " " << c.key.key;
}

TEST(WebKeys, StandardGamepadButtonsAsTheDesktopsController) {
    // Two buttons may share a key, as 1 and 8 both give Esc; 2 and 16 stand for buttons without
    // one.
    const std::pair<int, std::string> cases[] = {
        {0, "32"},    {1, "27"},    {8, "27"},    {9, "13"},   {12, "0,72"},
        {13, "0,80"}, {14, "0,75"}, {15, "0,77"}, {2, "none"}, {16, "none"},
    };
    // The index passes through both mappings, browser index to pad button and pad button to key,
    // so a change in either shows here.
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(bytes(pc::padButtonKey(standardPadButton(index))), expected) << index;
}

TEST(WebKeys, FullscreenKeysNeverReachTheGame) {
    EXPECT_TRUE(isWebFullscreenKey(key("F11", "F11")));
    // Alt makes the difference: plain Enter must stay a game key, giving 13 in the table above.
    EXPECT_TRUE(isWebFullscreenKey(key("Enter", "Enter", "a")));
    EXPECT_FALSE(isWebFullscreenKey(key("Enter", "Enter")));
}
