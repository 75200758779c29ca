// Whether a screenshot the game saved shows the same pixels as the sim's picture of the same
// screen: lit wherever the PBM is white, black wherever it is black. Prints the lit colour.
//   imgcmp SCREENSHOT.png SIM.pbm
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgcmp SCREENSHOT.png SIM.pbm\n");
        return 2;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) return 2;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 2;
    if (image.width != 640 || image.height != 200) {
        std::printf("the screenshot is %u x %u\n", image.width, image.height);
        return 1;
    }
    std::FILE* f = std::fopen(argv[2], "rb");
    char header[11];
    std::vector<unsigned char> pbm(80 * 200);
    if (!f || std::fread(header, 1, 11, f) != 11 ||
        std::fread(pbm.data(), 1, pbm.size(), f) != pbm.size())
        return 2;
    std::fclose(f);
    int differ = 0;
    unsigned lit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            const png_byte* p = &rgb[static_cast<size_t>(y * 640 + x) * 3];
            const bool shotLit = p[0] || p[1] || p[2];
            const bool simLit = !((pbm[static_cast<size_t>(y * 80 + x / 8)] >> (7 - x % 8)) & 1);
            differ += shotLit != simLit;
            if (shotLit) lit = static_cast<unsigned>(p[0] << 16 | p[1] << 8 | p[2]);
        }
    std::printf("%d pixels differ, lit #%06x\n", differ, lit);
    return differ ? 1 : 0;
}
