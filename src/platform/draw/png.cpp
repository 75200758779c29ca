/*
 * Encodes the framebuffer as a palette PNG of one bit a pixel, into a file that the caller has
 * opened and that is left open.
 */
#include "platform/draw/png.h"

#include "platform/seam/screen.h"

#include <png.h>

namespace pc {

bool writePng(std::FILE* f, Rgb lit) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failure in a later libpng call also frees
    // both structs and returns false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, 640, 200, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[2] = {{0, 0, 0}, {lit.r, lit.g, lit.b}};
    png_set_PLTE(png, info, colours, 2);
    png_write_info(png, info);
    // One bit a pixel, set for colour 1, leftmost pixel in the high bit.
    png_byte row[80];
    for (int y = 0; y < 200; ++y) {
        for (int i = 0; i < 80; ++i) row[i] = 0;
        for (int x = 0; x < 640; ++x)
            if (framebuffer[y][x]) row[x / 8] = static_cast<png_byte>(row[x / 8] | 0x80 >> (x % 8));
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing brings out write errors that buffering would otherwise hide until the file is
    // closed.
    return std::fflush(f) == 0 && !std::ferror(f);
}

} // namespace pc
