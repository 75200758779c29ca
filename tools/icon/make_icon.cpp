// Writes the game's icon as a PNG of the size asked for: make_icon SIZE FILE
#include "platform/sdl/icon.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, so the lower bound of 8 turns that away too.
    if (argc != 3 || std::atoi(argv[1]) < 8) {
        std::fprintf(stderr, "usage: make_icon SIZE FILE\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    std::vector<uint8_t> rgba = pc::sdl::drawIcon(size);
    png_image image;
    // Zeroing also clears the opaque pointer, which libpng requires before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // The zeros mean no conversion to 8 bits and tightly packed rows.
    if (!png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[2], image.message);
        return 1;
    }
    return 0;
}
