// The 8 x 8 font: printable ASCII drawn as art below, and the code page 437 box drawing,
// shading, blocks and accented small letters built from pieces.
#include "platform/draw/fonts.h"

#include <array>

namespace pc {
namespace {

// One glyph as text. The code gives its place in the font, so the order of the table does not
// matter. Each row must be exactly eight characters with one separator after it, because the rows
// are found by position and not by looking for the spaces.
struct Art {
    unsigned char code;
    const char* rows; // eight rows of eight, separated by spaces; X is a set pixel
};

// clang-format off
constexpr Art ASCII_ART[] = {
    {' ', "........ ........ ........ ........ ........ ........ ........ ........"},
    {'!', "..XX.... .XXXX... .XXXX... ..XX.... ..XX.... ........ ..XX.... ........"},
    {'"', ".XX.XX.. .XX.XX.. ..X..X.. ........ ........ ........ ........ ........"},
    {'#', ".XX.XX.. .XX.XX.. XXXXXXX. .XX.XX.. XXXXXXX. .XX.XX.. .XX.XX.. ........"},
    {'$', "..XX.... .XXXXX.. XX...... .XXXX... .....XX. XXXXX... ..XX.... ........"},
    {'%', "........ XX...XX. XX..XX.. ...XX... ..XX.... .XX..XX. XX...XX. ........"},
    {'&', "..XXX... .XX.XX.. ..XXX... .XXX.XX. XX.XXX.. XX..XX.. .XXX.XX. ........"},
    {'\'', "..XX.... ..XX.... .XX..... ........ ........ ........ ........ ........"},
    {'(', "...XX... ..XX.... .XX..... .XX..... .XX..... ..XX.... ...XX... ........"},
    {')', ".XX..... ..XX.... ...XX... ...XX... ...XX... ..XX.... .XX..... ........"},
    {'*', "........ .XX..XX. ..XXXX.. XXXXXXXX ..XXXX.. .XX..XX. ........ ........"},
    {'+', "........ ..XX.... ..XX.... XXXXXX.. ..XX.... ..XX.... ........ ........"},
    {',', "........ ........ ........ ........ ........ ..XX.... ..XX.... .XX....."},
    {'-', "........ ........ ........ XXXXXX.. ........ ........ ........ ........"},
    {'.', "........ ........ ........ ........ ........ ..XX.... ..XX.... ........"},
    {'/', ".....XX. ....XX.. ...XX... ..XX.... .XX..... XX...... X....... ........"},
    {'0', ".XXXXX.. XX...XX. XX..XXX. XX.XXXX. XXXX.XX. XXX..XX. .XXXXX.. ........"},
    {'1', "..XX.... .XXX.... ..XX.... ..XX.... ..XX.... ..XX.... XXXXXX.. ........"},
    {'2', ".XXXX... XX..XX.. ....XX.. ..XXX... .XX..... XX..XX.. XXXXXX.. ........"},
    {'3', ".XXXX... XX..XX.. ....XX.. ..XXX... ....XX.. XX..XX.. .XXXX... ........"},
    {'4', "...XXX.. ..XXXX.. .XX.XX.. XX..XX.. XXXXXXX. ....XX.. ...XXXX. ........"},
    {'5', "XXXXXX.. XX...... XXXXX... ....XX.. ....XX.. XX..XX.. .XXXX... ........"},
    {'6', "..XXX... .XX..... XX...... XXXXX... XX..XX.. XX..XX.. .XXXX... ........"},
    {'7', "XXXXXX.. XX..XX.. ....XX.. ...XX... ..XX.... ..XX.... ..XX.... ........"},
    {'8', ".XXXX... XX..XX.. XX..XX.. .XXXX... XX..XX.. XX..XX.. .XXXX... ........"},
    {'9', ".XXXX... XX..XX.. XX..XX.. .XXXXX.. ....XX.. ...XX... .XXX.... ........"},
    {':', "........ ..XX.... ..XX.... ........ ........ ..XX.... ..XX.... ........"},
    {';', "........ ..XX.... ..XX.... ........ ........ ..XX.... ..XX.... .XX....."},
    {'<', "...XX... ..XX.... .XX..... XX...... .XX..... ..XX.... ...XX... ........"},
    {'=', "........ ........ XXXXXX.. ........ ........ XXXXXX.. ........ ........"},
    {'>', ".XX..... ..XX.... ...XX... ....XX.. ...XX... ..XX.... .XX..... ........"},
    {'?', ".XXXX... XX..XX.. ....XX.. ...XX... ..XX.... ........ ..XX.... ........"},
    {'@', ".XXXXX.. XX...XX. XX.XXXX. XX.XXXX. XX.XXXX. XX...... .XXXX... ........"},
    {'A', "..XX.... .XXXX... XX..XX.. XX..XX.. XXXXXX.. XX..XX.. XX..XX.. ........"},
    {'B', "XXXXXX.. .XX..XX. .XX..XX. .XXXXX.. .XX..XX. .XX..XX. XXXXXX.. ........"},
    {'C', "..XXXX.. .XX..XX. XX...... XX...... XX...... .XX..XX. ..XXXX.. ........"},
    {'D', "XXXXX... .XX.XX.. .XX..XX. .XX..XX. .XX..XX. .XX.XX.. XXXXX... ........"},
    {'E', "XXXXXXX. .XX...X. .XX.X... .XXXX... .XX.X... .XX...X. XXXXXXX. ........"},
    {'F', "XXXXXXX. .XX...X. .XX.X... .XXXX... .XX.X... .XX..... XXXX.... ........"},
    {'G', "..XXXX.. .XX..XX. XX...... XX...... XX..XXX. .XX..XX. ..XXX.X. ........"},
    {'H', "XX..XX.. XX..XX.. XX..XX.. XXXXXX.. XX..XX.. XX..XX.. XX..XX.. ........"},
    {'I', ".XXXX... ..XX.... ..XX.... ..XX.... ..XX.... ..XX.... .XXXX... ........"},
    {'J', "...XXXX. ....XX.. ....XX.. ....XX.. XX..XX.. XX..XX.. .XXXX... ........"},
    {'K', "XXX..XX. .XX..XX. .XX.XX.. .XXXX... .XX.XX.. .XX..XX. XXX..XX. ........"},
    {'L', "XXXX.... .XX..... .XX..... .XX..... .XX...X. .XX..XX. XXXXXXX. ........"},
    {'M', "XX...XX. XXX.XXX. XXXXXXX. XXXXXXX. XX.X.XX. XX...XX. XX...XX. ........"},
    {'N', "XX...XX. XXX..XX. XXXX.XX. XX.XXXX. XX..XXX. XX...XX. XX...XX. ........"},
    {'O', "..XXX... .XX.XX.. XX...XX. XX...XX. XX...XX. .XX.XX.. ..XXX... ........"},
    {'P', "XXXXXX.. .XX..XX. .XX..XX. .XXXXX.. .XX..... .XX..... XXXX.... ........"},
    {'Q', ".XXXX... XX..XX.. XX..XX.. XX..XX.. XX.XXX.. .XXXX... ...XXX.. ........"},
    {'R', "XXXXXX.. .XX..XX. .XX..XX. .XXXXX.. .XX.XX.. .XX..XX. XXX..XX. ........"},
    {'S', ".XXXX... XX..XX.. XXX..... .XXX.... ...XXX.. XX..XX.. .XXXX... ........"},
    {'T', "XXXXXX.. X.XX.X.. ..XX.... ..XX.... ..XX.... ..XX.... .XXXX... ........"},
    {'U', "XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX..XX.. XXXXXX.. ........"},
    {'V', "XX..XX.. XX..XX.. XX..XX.. XX..XX.. XX..XX.. .XXXX... ..XX.... ........"},
    {'W', "XX...XX. XX...XX. XX...XX. XX.X.XX. XXXXXXX. XXX.XXX. XX...XX. ........"},
    {'X', "XX...XX. XX...XX. .XX.XX.. ..XXX... .XX.XX.. XX...XX. XX...XX. ........"},
    {'Y', "XX..XX.. XX..XX.. XX..XX.. .XXXX... ..XX.... ..XX.... .XXXX... ........"},
    {'Z', "XXXXXXX. XX...XX. X...XX.. ...XX... ..XX..X. .XX..XX. XXXXXXX. ........"},
    {'[', ".XXXX... .XX..... .XX..... .XX..... .XX..... .XX..... .XXXX... ........"},
    {'\\', "XX...... .XX..... ..XX.... ...XX... ....XX.. .....XX. ......X. ........"},
    {']', ".XXXX... ...XX... ...XX... ...XX... ...XX... ...XX... .XXXX... ........"},
    {'^', "...X.... ..XXX... .XX.XX.. XX...XX. ........ ........ ........ ........"},
    {'_', "........ ........ ........ ........ ........ ........ ........ XXXXXXXX"},
    {'`', "..XX.... ..XX.... ...XX... ........ ........ ........ ........ ........"},
    {'a', "........ ........ .XXXX... ....XX.. .XXXXX.. XX..XX.. .XXX.XX. ........"},
    {'b', "XXX..... .XX..... .XX..... .XXXXX.. .XX..XX. .XX..XX. XX.XXX.. ........"},
    {'c', "........ ........ .XXXX... XX..XX.. XX...... XX..XX.. .XXXX... ........"},
    {'d', "...XXX.. ....XX.. ....XX.. .XXXXX.. XX..XX.. XX..XX.. .XXX.XX. ........"},
    {'e', "........ ........ .XXXX... XX..XX.. XXXXXX.. XX...... .XXXX... ........"},
    {'f', "..XXX... .XX.XX.. .XX..... XXXX.... .XX..... .XX..... XXXX.... ........"},
    {'g', "........ ........ .XXX.XX. XX..XX.. XX..XX.. .XXXXX.. ....XX.. XXXXX..."},
    {'h', "XXX..... .XX..... .XX.XX.. .XXX.XX. .XX..XX. .XX..XX. XXX..XX. ........"},
    {'i', "..XX.... ........ .XXX.... ..XX.... ..XX.... ..XX.... .XXXX... ........"},
    {'j', "....XX.. ........ ....XX.. ....XX.. ....XX.. XX..XX.. XX..XX.. .XXXX..."},
    {'k', "XXX..... .XX..... .XX..XX. .XX.XX.. .XXXX... .XX.XX.. XXX..XX. ........"},
    {'l', ".XXX.... ..XX.... ..XX.... ..XX.... ..XX.... ..XX.... .XXXX... ........"},
    {'m', "........ ........ XX..XX.. XXXXXXX. XXXXXXX. XX.X.XX. XX...XX. ........"},
    {'n', "........ ........ XXXXX... XX..XX.. XX..XX.. XX..XX.. XX..XX.. ........"},
    {'o', "........ ........ .XXXX... XX..XX.. XX..XX.. XX..XX.. .XXXX... ........"},
    {'p', "........ ........ XX.XXX.. .XX..XX. .XX..XX. .XXXXX.. .XX..... XXXX...."},
    {'q', "........ ........ .XXX.XX. XX..XX.. XX..XX.. .XXXXX.. ....XX.. ...XXXX."},
    {'r', "........ ........ XX.XXX.. .XXX.XX. .XX..XX. .XX..... XXXX.... ........"},
    {'s', "........ ........ .XXXXX.. XX...... .XXXX... .....XX. XXXXX... ........"},
    {'t', "...X.... ..XX.... .XXXXX.. ..XX.... ..XX.... ..XX.X.. ...XX... ........"},
    {'u', "........ ........ XX..XX.. XX..XX.. XX..XX.. XX..XX.. .XXX.XX. ........"},
    {'v', "........ ........ XX..XX.. XX..XX.. XX..XX.. .XXXX... ..XX.... ........"},
    {'w', "........ ........ XX...XX. XX.X.XX. XXXXXXX. XXXXXXX. .XX.XX.. ........"},
    {'x', "........ ........ XX...XX. .XX.XX.. ..XXX... .XX.XX.. XX...XX. ........"},
    {'y', "........ ........ XX..XX.. XX..XX.. XX..XX.. .XXXXX.. ....XX.. XXXXX..."},
    {'z', "........ ........ XXXXXX.. X..XX... ..XX.... .XX..X.. XXXXXX.. ........"},
    {'{', "...XXX.. ..XX.... ..XX.... XXX..... ..XX.... ..XX.... ...XXX.. ........"},
    {'|', "...XX... ...XX... ...XX... ...XX... ...XX... ...XX... ...XX... ........"},
    {'}', "XXX..... ..XX.... ..XX.... ...XXX.. ..XX.... ..XX.... XXX..... ........"},
    {'~', ".XXX.XX. XX.XXX.. ........ ........ ........ ........ ........ ........"},
    {127, "...X.... ..XXX... .XX.XX.. XX...XX. XX...XX. XXXXXXX. ........ ........"},
    // Code page 437 symbols that are not a letter with a mark.
    {0x9B, "..XX.... ..XX.... .XXXXX.. XX...... XX...... .XXXXX.. ..XX.... ..XX...."},
    {0x9C, "..XXX... .XX.XX.. .XX..X.. XXXX.... .XX..... XXX..XX. XX.XXX.. ........"},
    {0x9D, "XX..XX.. XX..XX.. .XXXX... XXXXXX.. ..XX.... XXXXXX.. ..XX.... ..XX...."},
    {0xA8, "..XX.... ........ ..XX.... .XX..... XX...... XX..XX.. .XXXX... ........"},
    {0xAD, "..XX.... ........ ..XX.... ..XX.... .XXXX... .XXXX... ..XX.... ........"},
    {0xAE, "........ ..XX..XX .XX..XX. XX..XX.. .XX..XX. ..XX..XX ........ ........"},
    {0xAF, "........ XX..XX.. .XX..XX. ..XX..XX .XX..XX. XX..XX.. ........ ........"},
    {0xE1, ".XXXX... XX..XX.. XX..XX.. XX.XX... XX..XX.. XX..XX.. XX.XX... XX......"},
    {0xE6, "........ ........ .XX..XX. .XX..XX. .XX..XX. .XXXXX.. .XX..... XX......"},
    {0xF1, "..XX.... ..XX.... XXXXXX.. ..XX.... ..XX.... ........ XXXXXX.. ........"},
    {0xF6, "..XX.... ..XX.... ........ XXXXXX.. ........ ..XX.... ..XX.... ........"},
    {0xFD, ".XXX.... ...XX... ..XX.... .XXXX... ........ ........ ........ ........"},
};

// Small letters of code page 437 that are a plain letter with a mark in its empty top row.
struct Accented {
    // The code being defined; its glyph is derived from that of base, so base must already be in
    // the font.
    unsigned char code;
    // In the small letters, 'l' is a special case: it selects the body of i and not the letter l.
    char base;
    // Eight characters in the same notation as a row of Art. The mark replaces the row it is
    // written to and is not merged with it.
    const char* mark; // the top row
};
// Apart from 'l', the base letters used here have a blank top row in their art, so the mark covers
// no part of them. A new entry needs a base of the same kind.
constexpr Accented ACCENTED[] = {
    {0x81, 'u', "XX..XX.."}, {0x82, 'e', "...XX..."}, {0x83, 'a', ".XXXX..."},
    {0x84, 'a', "XX..XX.."}, {0x85, 'a', ".XX....."}, {0x86, 'a', "..XX...."},
    {0x88, 'e', ".XXXX..."}, {0x89, 'e', "XX..XX.."}, {0x8A, 'e', ".XX....."},
    {0x8B, 'l', "XX..XX.."}, {0x8C, 'l', ".XXXX..."}, {0x8D, 'l', ".XX....."},
    {0x93, 'o', ".XXXX..."}, {0x94, 'o', "XX..XX.."}, {0x95, 'o', ".XX....."},
    {0x96, 'u', ".XXXX..."}, {0x97, 'u', ".XX....."}, {0x98, 'y', "XX..XX.."},
    {0xA0, 'a', "...XX..."}, {0xA1, 'l', "...XX..."}, {0xA2, 'o', "...XX..."},
    {0xA3, 'u', "...XX..."}, {0xA4, 'n', ".XX.XX.."},
};
// Capitals with a mark: the letter moves down a row, into the row descenders use.
constexpr Accented ACCENTED_CAPITALS[] = {
    {0x8E, 'A', "XX..XX.."}, {0x8F, 'A', "..XX...."}, {0x90, 'E', "...XX..."},
    {0x99, 'O', "XX..XX.."}, {0x9A, 'U', "XX..XX.."}, {0xA5, 'N', ".XX.XX.."},
};
// clang-format on

constexpr uint8_t rowBits(const char* row) {
    // Turns eight characters into one byte with the leftmost pixel in the highest bit: "..XX...."
    // becomes 0x30. Anything but a capital X counts as clear, and exactly eight characters are
    // read, so row must have at least that many.
    uint8_t bits = 0;
    // Each step moves the earlier pixels up one place and adds the new one at the bottom. For
    // "...XX..." bits is 0 up to the third character, then runs 1, 3, 6, 12, 24, which is 0x18.
    for (int i = 0; i < 8; ++i) bits = static_cast<uint8_t>(bits << 1 | (row[i] == 'X'));
    return bits;
}

// Box drawing with single lines, and the two straight double lines: each code names its arms
// (up, down, left, right). Lines run through column 3 and row 3; double ones through columns or
// rows 2 and 4. The corners and joints of double lines are left out.
struct Box {
    // The code page 437 position the drawn glyph is stored at.
    unsigned char code;
    // An arm runs from the middle of the cell to its edge, so that lines in neighbouring cells
    // meet without a gap.
    bool up, down, left, right;
};
// The numbers after the code are the arms in the order of the struct. 0xDA has 0, 1, 0, 1, so it
// goes down and right, which makes a top left corner.
constexpr Box BOXES[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1},
    {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1},
    {0xC5, 1, 1, 1, 1}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// Sets pixels on top of what g holds and clears none, so the glyph must be blank beforehand. g
// points to the eight rows of one glyph.
void drawBox(uint8_t* g, const Box& b) {
    // i serves twice: as the row for the vertical arms and as the column for the horizontal ones.
    for (int i = 0; i < 8; ++i) {
        // 0x10 is column 3. Up takes rows 0 to 3 and down rows 3 to 7; both include row 3, so an
        // arm always reaches the joint with the horizontal line.
        if ((b.up && i <= 3) || (b.down && i >= 3)) g[i] |= 0x10;
        // Shifting 0x80 right by i picks column i. For 0xDA the right arm sets columns 3 to 7 of
        // row 3, giving 0x1F, while rows 4 to 7 hold only the 0x10 of the down arm.
        if ((b.left && i <= 3) || (b.right && i >= 3)) g[3] |= static_cast<uint8_t>(0x80 >> i);
    }
}

// Fills the table in an order that matters: the plain letters come first, since the accented ones
// and the cedillas are copied from them. The boxes, shades and blocks depend on no other glyph.
std::array<std::array<uint8_t, 8>, 256> buildFont() {
    // The braces zero the whole table. Codes that nothing below fills in, such as those under 32,
    // stay blank, and drawBox and the double horizontal line rely on the rows they leave alone
    // being zero.
    std::array<std::array<uint8_t, 8>, 256> font{};
    // Rows start nine characters apart, eight pixels and a space, so row 7 begins at character 63
    // of the 71 in a string.
    for (const Art& a : ASCII_ART)
        for (int r = 0; r < 8; ++r) font[a.code][r] = rowBits(a.rows + r * 9);
    for (const Accented& a : ACCENTED) {
        // Copies all eight rows; the top one is then replaced by the mark. 0x82 is thus an e whose
        // row 0 is 0x18.
        font[a.code] = font[static_cast<unsigned char>(a.base)];
        if (a.base == 'l') { // a dotless i: the body of i without its dot
            font[a.code] = font['i'];
            // Keeps row 1 blank between the mark and the stem. The dot of the i art lies in row 0,
            // which the mark overwrites below.
            font[a.code][1] = 0;
        }
        font[a.code][0] = rowBits(a.mark);
    }
    for (const Accented& a : ACCENTED_CAPITALS) {
        // A reference into the same table. It stays valid because the array never moves, and the
        // copy below does not disturb it because the accented code differs from that of its base
        // letter.
        const auto& base = font[static_cast<unsigned char>(a.base)];
        // Row r takes the letter's row r - 1, so the letter's row 7 is dropped. That row is blank
        // in the capitals used here; a base with something in it would lose its bottom.
        for (int r = 7; r > 0; --r) font[a.code][r] = base[r - 1];
        font[a.code][0] = rowBits(a.mark);
        // Row 1 now holds the letter's old top row, which is given up if it shares a column with
        // the mark. For 0x8E, 0x30 and 0xCC have no common bit and the row stays; for 0x8F the
        // mark is 0x30 as well, so the row is cleared. The other four capitals also lose it.
        if (base[0] & font[a.code][0]) font[a.code][1] = 0; // keep the mark apart from the letter
    }
    font[0x87] = font['c']; // c and C with a cedilla under them
    // Row 7 is blank in the art of both c and C, so the mark takes nothing away from the letter.
    font[0x87][7] = rowBits("...XX...");
    font[0x80] = font['C'];
    font[0x80][7] = rowBits("...XX...");
    // The codes in BOXES are filled by no earlier step, so drawBox finds the blank glyphs it
    // needs.
    for (const Box& b : BOXES) drawBox(font[b.code].data(), b);
    for (int i = 0; i < 8; ++i) {
        // 0x28 sets columns 2 and 4, one on each side of the column a single line uses.
        font[0xBA][i] = 0x28;                 // double vertical
        // Does not depend on i: every pass stores the same two full rows, and the rest of the
        // glyph stays blank.
        font[0xCD][2] = font[0xCD][4] = 0xFF; // double horizontal
    }
    for (int r = 0; r < 8; ++r) {
        // Two pixels in eight are set, and odd rows are shifted by two columns. The pattern
        // repeats every four columns and two rows, so adjoining cells show no seam.
        font[0xB0][r] = r % 2 ? 0x22 : 0x88; // light, medium and dark shade
        // Half the pixels, as a checkerboard.
        font[0xB1][r] = r % 2 ? 0x55 : 0xAA;
        // The exact inverse of the light shade, 0x77 against 0x88 and 0xDD against 0x22, so six
        // pixels in eight are set.
        font[0xB2][r] = r % 2 ? 0xDD : 0x77;
        font[0xDB][r] = 0xFF;                 // full block
        // The halves split the cell between rows 3 and 4, or columns 3 and 4, so each pair
        // together covers the full block without overlapping.
        font[0xDC][r] = r >= 4 ? 0xFF : 0x00; // lower half
        font[0xDD][r] = 0xF0;                 // left half
        font[0xDE][r] = 0x0F;                 // right half
        font[0xDF][r] = r < 4 ? 0xFF : 0x00;  // upper half
        // A square of four by four pixels, in rows 2 to 5 and columns 2 to 5.
        font[0xFE][r] = r >= 2 && r <= 5 ? 0x3C : 0x00;
    }
    // Assigns all eight rows at once, top row first, in the same bit order as rowBits.
    font[0xF8] = {0x38, 0x6C, 0x38, 0, 0, 0, 0, 0}; // degree
    font[0xFA] = {0, 0, 0, 0x18, 0x18, 0, 0, 0};    // middle dot
    return font;
}

// Built once at program start and constant from then on. A static initialiser in another source
// file cannot count on it being filled already, so glyphs should be fetched only once main is
// running.
const std::array<std::array<uint8_t, 8>, 256> FONT = buildFont();

} // namespace

// Returns the eight rows of a glyph, top row first, with the leftmost pixel in the highest bit.
// The pointer refers to the table itself, so it stays valid while the program runs and must not be
// freed.
const uint8_t* font8x8(unsigned char c) {
    // An unsigned char cannot exceed 255, so no range check is needed; a plain char of -126
    // arrives as 0x82. A code without a glyph gives eight zero rows, not a null pointer.
    return FONT[c].data();
}

} // namespace pc
