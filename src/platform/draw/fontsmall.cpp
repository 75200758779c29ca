// The small proportional font: nine rows, capitals on rows 0-6, small letters on rows 2-6,
// descenders on rows 7-8, so it sits inside the 9-pixel title bar and the function-key boxes.
#include "platform/draw/fonts.h"

#include <array>
#include <cstring>

namespace pc {
namespace {

// The first row sets the glyph's width for all nine, so each row of an entry must have that many
// characters. Blank rows above or within the shape have to be written out in dots, while those
// after the last listed row can be left off: '^' gives two rows and the other seven stay clear.
struct Art {
    unsigned char code;
    const char* rows; // up to nine rows of equal width separated by spaces; missing rows are blank
};

// clang-format off
constexpr Art SMALL_ART[] = {
    {' ', "..."},
    {'!', "X X X X X . X"},
    {'"', "X.X X.X"},
    {'#', ".X.X. .X.X. XXXXX .X.X. XXXXX .X.X. .X.X."},
    {'$', "..X.. .XXXX X.X.. .XXX. ..X.X XXXX. ..X.."},
    {'%', "XX..X XX..X ...X. ..X.. .X... X..XX X..XX"},
    {'&', ".X... X.X.. X.X.. .X... X.X.X X..X. .XX.X"},
    {'\'', "X X"},
    {'(', ".X X. X. X. X. X. .X"},
    {')', "X. .X .X .X .X .X X."},
    {'*', "..... X.X.X .XXX. XXXXX .XXX. X.X.X"},
    {'+', "..... ..X.. ..X.. XXXXX ..X.. ..X.."},
    {',', ".. .. .. .. .. .. .X X."},
    {'-', ".... .... .... XXXX"},
    {'.', ". . . . . . X"},
    {'/', "...X ..X. ..X. .X.. .X.. X... X..."},
    {'0', ".XX. X..X X.XX XX.X X..X X..X .XX."},
    {'1', ".X. XX. .X. .X. .X. .X. XXX"},
    {'2', ".XX. X..X ...X ..X. .X.. X... XXXX"},
    {'3', "XXX. ...X ...X .XX. ...X ...X XXX."},
    {'4', "..X. .XX. X.X. X.X. XXXX ..X. ..X."},
    {'5', "XXXX X... XXX. ...X ...X X..X .XX."},
    {'6', ".XX. X... X... XXX. X..X X..X .XX."},
    {'7', "XXXX ...X ..X. ..X. .X.. .X.. .X.."},
    {'8', ".XX. X..X X..X .XX. X..X X..X .XX."},
    {'9', ".XX. X..X X..X .XXX ...X ...X .XX."},
    {':', ". . . X . . X"},
    {';', ".. .. .. .X .. .. .X X."},
    {'<', "... ..X .X. X.. .X. ..X"},
    {'=', ".... .... XXXX .... XXXX"},
    {'>', "... X.. .X. ..X .X. X.."},
    {'?', ".XX. X..X ...X ..X. .X.. .... .X.."},
    {'@', ".XXX. X...X X.XXX X.X.X X.XXX X.... .XXX."},
    {'A', ".XX. X..X X..X XXXX X..X X..X X..X"},
    {'B', "XXX. X..X X..X XXX. X..X X..X XXX."},
    {'C', ".XX. X..X X... X... X... X..X .XX."},
    {'D', "XXX. X..X X..X X..X X..X X..X XXX."},
    {'E', "XXXX X... X... XXX. X... X... XXXX"},
    {'F', "XXXX X... X... XXX. X... X... X..."},
    {'G', ".XX. X..X X... X.XX X..X X..X .XXX"},
    {'H', "X..X X..X X..X XXXX X..X X..X X..X"},
    {'I', "XXX .X. .X. .X. .X. .X. XXX"},
    {'J', "..XX ...X ...X ...X ...X X..X .XX."},
    {'K', "X..X X..X X.X. XX.. X.X. X..X X..X"},
    {'L', "X... X... X... X... X... X... XXXX"},
    {'M', "X...X XX.XX X.X.X X.X.X X...X X...X X...X"},
    {'N', "X..X XX.X XX.X X.XX X.XX X..X X..X"},
    {'O', ".XX. X..X X..X X..X X..X X..X .XX."},
    {'P', "XXX. X..X X..X XXX. X... X... X..."},
    {'Q', ".XX. X..X X..X X..X X..X X.X. .X.X"},
    {'R', "XXX. X..X X..X XXX. X.X. X..X X..X"},
    {'S', ".XXX X... X... .XX. ...X ...X XXX."},
    {'T', "XXXXX ..X.. ..X.. ..X.. ..X.. ..X.. ..X.."},
    {'U', "X..X X..X X..X X..X X..X X..X .XX."},
    {'V', "X...X X...X X...X .X.X. .X.X. .X.X. ..X.."},
    {'W', "X...X X...X X...X X.X.X X.X.X XX.XX X...X"},
    {'X', "X...X .X.X. .X.X. ..X.. .X.X. .X.X. X...X"},
    {'Y', "X...X X...X .X.X. ..X.. ..X.. ..X.. ..X.."},
    {'Z', "XXXX ...X ..X. ..X. .X.. X... XXXX"},
    {'[', "XX X. X. X. X. X. XX"},
    {'\\', "X... .X.. .X.. ..X. ..X. ...X ...X"},
    {']', "XX .X .X .X .X .X XX"},
    {'^', ".X. X.X"},
    {'_', ".... .... .... .... .... .... .... XXXX"},
    {'`', "X. .X"},
    {'a', ".... .... .XX. ...X .XXX X..X .XXX"},
    {'b', "X... X... XXX. X..X X..X X..X XXX."},
    {'c', "... ... .XX X.. X.. X.. .XX"},
    {'d', "...X ...X .XXX X..X X..X X..X .XXX"},
    {'e', ".... .... .XX. X..X XXXX X... .XX."},
    {'f', ".XX X.. XXX X.. X.. X.. X.."},
    {'g', ".... .... .XXX X..X X..X X..X .XXX ...X .XX."},
    {'h', "X... X... XXX. X..X X..X X..X X..X"},
    {'i', "X . X X X X X"},
    {'j', ".X .. .X .X .X .X .X .X X."},
    {'k', "X... X... X..X X.X. XX.. X.X. X..X"},
    {'l', "X. X. X. X. X. X. .X"},
    {'m', "..... ..... XX.X. X.X.X X.X.X X.X.X X.X.X"},
    {'n', ".... .... XXX. X..X X..X X..X X..X"},
    {'o', ".... .... .XX. X..X X..X X..X .XX."},
    {'p', ".... .... XXX. X..X X..X X..X XXX. X... X..."},
    {'q', ".... .... .XXX X..X X..X X..X .XXX ...X ...X"},
    {'r', "... ... X.X XX. X.. X.. X.."},
    {'s', ".... .... .XXX X... .XX. ...X XXX."},
    {'t', ".X. .X. XXX .X. .X. .X. ..X"},
    {'u', ".... .... X..X X..X X..X X..X .XXX"},
    {'v', "..... ..... X...X X...X .X.X. .X.X. ..X.."},
    {'w', "..... ..... X...X X...X X.X.X X.X.X .X.X."},
    {'x', ".... .... X..X X..X .XX. X..X X..X"},
    {'y', ".... .... X..X X..X X..X X..X .XXX ...X .XX."},
    {'z', ".... .... XXXX ...X .XX. X... XXXX"},
    {'{', ".XX .X. .X. X.. .X. .X. .XX"},
    {'|', "X X X X X X X"},
    {'}', "XX. .X. .X. ..X .X. .X. XX."},
    {'~', ".... .... .X.X X.X."},
};
// clang-format on

std::array<SmallGlyph, 256> buildSmallFont() {
    // The braces zero the whole table, which the code below relies on twice: rows are built by
    // OR-ing bits in, and a width still 0 marks a byte that has no glyph.
    std::array<SmallGlyph, 256> font{};
    for (const Art& a : SMALL_ART) {
        SmallGlyph& g = font[a.code];
        const char* p = a.rows;
        // Counts the characters before the first space, or up to the end of the string when there
        // is just one row. The space character's "..." gives width 3 with no pixel lit, so it
        // draws nothing but still advances by 4.
        g.width = static_cast<uint8_t>(std::strcspn(p, " "));
        // Ends after nine rows or at the end of the string, whichever comes first, leaving the
        // remaining rows at zero.
        for (int r = 0; r < SMALL_FONT_ROWS && *p; ++r) {
            // Column b goes to bit 7 - b, so "X..X" becomes 0x80 | 0x10 = 0x90. A row is one byte,
            // so a glyph can be at most 8 columns wide; a ninth would be shifted out and lost.
            for (int b = 0; b < g.width; ++b)
                if (p[b] == 'X') g.rows[r] |= static_cast<uint8_t>(0x80 >> b);
            // Moves on by the width without looking for the separator. A row of another length
            // would put every later row of the glyph out of step.
            p += g.width;
            // The last row has no space after it, so p stays on the terminator and the loop ends.
            if (*p == ' ') ++p;
        }
    }
    return font;
}

// Filled by a function that runs as a static initializer, so static initializers of other source
// files should not count on finding it ready. graphics.h has an int constant of the same name in
// pc; including it here would make the name ambiguous in smallGlyph.
const std::array<SmallGlyph, 256> SMALL_FONT = buildSmallFont();

} // namespace

// An unsigned char cannot index outside the 256 entries. The pointer leads into the static table,
// so it stays valid and the caller has nothing to free.
const SmallGlyph* smallGlyph(unsigned char c) {
    return SMALL_FONT[c].width ? &SMALL_FONT[c] : nullptr;
}

} // namespace pc
