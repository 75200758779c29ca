// The 8 x 8 font: printable ASCII drawn as art below, and the code page 437 box drawing,
// shading, blocks and accented small letters built from pieces.
#include "fonts.h"

#include <array>

namespace pc {
namespace {

// One drawn glyph. The layout of rows is a contract with buildFont, which finds row r at character
// r * 9: eight pixels and one separator for each row before it. Row 7 therefore starts at
// character 63 and ends at 70, so the string needs 71 characters. Nothing checks the length, and
// one character too many or too few shifts each row after it.
struct Art {
    // Index into the 256 glyphs of the font. A code listed twice would keep the later drawing,
    // since buildFont assigns whole rows.
    unsigned char code;
    // Only a capital X sets a pixel; a dot is a convention for the eye, and another character
    // would count as clear too.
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
};

// Small letters of code page 437 that are a plain letter with a mark in its empty top row.
struct Accented {
    // Index of the finished glyph. The codes here all lie above 127, so they never replace a
    // letter of ASCII_ART that a later entry still copies.
    unsigned char code;
    // The letter whose finished glyph is copied. 'l' is a special case: it asks for i without its
    // dot, not for the letter l, so an accented l can't be described in this table.
    char base;
    // Eight characters in the form rowBits reads. They replace row 0 rather than add to it, so a
    // base must have nothing there worth keeping. The drawings of a, e, n, o, u and y leave rows 0
    // and 1 empty, which also keeps a blank row between mark and letter.
    const char* mark; // the top row
};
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
// clang-format on

constexpr uint8_t rowBits(const char* row) {
    // Packs eight characters into a byte with the leftmost pixel in the highest bit: "XX..XX.."
    // becomes 0xCC. Exactly eight characters are read, whatever follows them, which lets a row be
    // taken from the middle of a longer string.
    uint8_t bits = 0;
    // The shift happens before the new pixel is or-ed in, so after eight rounds the first
    // character has reached bit 7. The arithmetic is done in int, hence the cast back.
    for (int i = 0; i < 8; ++i) bits = static_cast<uint8_t>(bits << 1 | (row[i] == 'X'));
    return bits;
}

// Box drawing: each code names its arms (up, down, left, right) as 0 none, 1 single, 2 double.
struct Box {
    // The codes run from 0xB3 to 0xDA without a gap, and so meet neither the shades below them nor
    // the blocks above.
    unsigned char code;
    // Each arm has its own weight, so mixed joints need no drawing of their own: 0xB5 is 1,1,2,0,
    // a single upright with a double arm to the left.
    uint8_t up, down, left, right;
};
// clang-format off
constexpr Box BOXES[] = {
    {0xB3,1,1,0,0}, {0xB4,1,1,1,0}, {0xB5,1,1,2,0}, {0xB6,2,2,1,0}, {0xB7,0,2,1,0},
    {0xB8,0,1,2,0}, {0xB9,2,2,2,0}, {0xBA,2,2,0,0}, {0xBB,0,2,2,0}, {0xBC,2,0,2,0},
    {0xBD,2,0,1,0}, {0xBE,1,0,2,0}, {0xBF,0,1,1,0}, {0xC0,1,0,0,1}, {0xC1,1,0,1,1},
    {0xC2,0,1,1,1}, {0xC3,1,1,0,1}, {0xC4,0,0,1,1}, {0xC5,1,1,1,1}, {0xC6,1,1,0,2},
    {0xC7,2,2,0,1}, {0xC8,2,0,0,2}, {0xC9,0,2,0,2}, {0xCA,2,0,2,2}, {0xCB,0,2,2,2},
    {0xCC,2,2,0,2}, {0xCD,0,0,2,2}, {0xCE,2,2,2,2}, {0xCF,1,0,2,2}, {0xD0,2,0,1,1},
    {0xD1,0,1,2,2}, {0xD2,0,2,1,1}, {0xD3,2,0,0,1}, {0xD4,1,0,0,2}, {0xD5,0,1,0,2},
    {0xD6,0,2,0,1}, {0xD7,2,2,1,1}, {0xD8,1,1,2,2}, {0xD9,1,0,1,0}, {0xDA,0,1,0,1},
};
// clang-format on

// Single lines run through column 3 and row 3; double lines through columns 2 and 4 and
// rows 2 and 4. Arms of a joint meet at the centre, which is close enough on an 8 x 8 cell.
void drawBox(uint8_t* g, const Box& b) {
    // Sets one pixel, with column 0 in the highest bit as in rowBits. It only ever adds pixels, so
    // arms may overlap freely, but the glyph must be all zero before drawBox starts.
    auto set = [&](int r, int c) { g[r] |= static_cast<uint8_t>(0x80 >> c); };
    // Draws rows from to to, both included. Kind 0 matches neither test below and leaves the arm
    // out.
    auto vertical = [&](int kind, int from, int to) {
        for (int r = from; r <= to; ++r) {
            if (kind == 1) set(r, 3);
            // The comma keeps both calls under the one if; a semicolon there would draw the second
            // line for all kinds.
            if (kind == 2) set(r, 2), set(r, 4);
        }
    };
    // The same as vertical with rows and columns exchanged: the fixed lines are now rows and the
    // range runs over columns.
    auto horizontal = [&](int kind, int from, int to) {
        for (int c = from; c <= to; ++c) {
            if (kind == 1) set(3, c);
            if (kind == 2) set(2, c), set(4, c);
        }
    };
    // Opposite arms overlap in rows 2 to 4 (and columns 2 to 4 below), so each reaches both lines
    // of a double crossing it. They also run to the cell's edge, which joins neighbouring cells.
    // For 0xDA, down and right are 1: rows 2 and 4 to 7 become 0x10 and row 3 becomes 0x3F, a
    // corner.
    vertical(b.up, 0, 4);
    vertical(b.down, 2, 7);
    horizontal(b.left, 0, 4);
    horizontal(b.right, 2, 7);
}

// Fills the table in an order that matters: the drawn letters come first, because the accented
// ones are copies of them. The boxes, shades and blocks depend on no other glyph.
std::array<std::array<uint8_t, 8>, 256> buildFont() {
    // The braces zero each glyph. drawBox needs that, since it only adds pixels, and a code that
    // no step below fills stays blank.
    std::array<std::array<uint8_t, 8>, 256> font{};
    // The step of 9 is eight pixels and the space after them.
    for (const Art& a : ASCII_ART)
        for (int r = 0; r < 8; ++r) font[a.code][r] = rowBits(a.rows + r * 9);
    // Works on finished bytes, not on the art strings, so a change to a plain letter carries over
    // to its accented forms.
    for (const Accented& a : ACCENTED) {
        // The cast keeps the index from going negative where char is signed.
        font[a.code] = font[static_cast<unsigned char>(a.base)];
        if (a.base == 'l') { // a dotless i: the body of i without its dot
            font[a.code] = font['i'];
            font[a.code][1] = 0;
        }
        // Overwriting the whole row is also what takes the dot off i, which is drawn in row 0.
        font[a.code][0] = rowBits(a.mark);
    }
    // The drawing of c leaves row 7 empty, so the cedilla costs it nothing and hangs directly
    // under the curve in row 6.
    font[0x87] = font['c']; // c with a cedilla under it
    font[0x87][7] = rowBits("...XX...");
    for (const Box& b : BOXES) drawBox(font[b.code].data(), b);
    for (int r = 0; r < 8; ++r) {
        // Of every eight pixels these three patterns set two, four and six; dark is the exact
        // inverse of light. They repeat every two rows and four columns, so adjoining cells show
        // no seam.
        font[0xB0][r] = r % 2 ? 0x22 : 0x88; // light, medium and dark shade
        font[0xB1][r] = r % 2 ? 0x55 : 0xAA;
        font[0xB2][r] = r % 2 ? 0xDD : 0x77;
        font[0xDB][r] = 0xFF;                 // full block
        font[0xDC][r] = r >= 4 ? 0xFF : 0x00; // lower half
        // The high four bits are the left half, as bit 7 is the leftmost pixel.
        font[0xDD][r] = 0xF0;                 // left half
        font[0xDE][r] = 0x0F;                 // right half
        font[0xDF][r] = r < 4 ? 0xFF : 0x00;  // upper half
        // A square of four by four in the middle of the cell: rows 2 to 5, and 0x3C is columns 2
        // to 5.
        font[0xFE][r] = r >= 2 && r <= 5 ? 0x3C : 0x00;
    }
    font[0xF8] = {0x38, 0x6C, 0x38, 0, 0, 0, 0, 0}; // degree
    font[0xFA] = {0, 0, 0, 0x18, 0x18, 0, 0, 0};    // middle dot
    return font;
}

// Filled once as the program starts and never changed after. Another file's static initialiser
// can't count on it being ready.
const std::array<std::array<uint8_t, 8>, 256> FONT = buildFont();

} // namespace

// Returns eight bytes, top row first, that stay valid for the whole run and are not the caller's
// to free. An unsigned char can't exceed 255, so the index needs no check.
const uint8_t* font8x8(unsigned char c) {
    return FONT[c].data();
}

} // namespace pc
