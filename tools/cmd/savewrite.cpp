// Writes a sealed game data file, for tests that need a valid save in the storage folder: the
// caption lines given (at most four) and a 96 x 72 thumbnail of one colour.
//   savewrite OUT.sav R G B [CAPTION...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/lib/save_writer.h"

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 9) {
        std::fprintf(stderr, "usage: savewrite OUT.sav R G B [CAPTION...]\n");
        return 2;
    }
    uint8_t rgb[3];
    for (int i = 0; i < 3; i++) {
        char* end = nullptr;
        const long v = std::strtol(argv[2 + i], &end, 10);
        if (!end || *end || v < 0 || v > 255) {
            std::fprintf(stderr, "savewrite: colour %s is not 0 to 255\n", argv[2 + i]);
            return 2;
        }
        rgb[i] = static_cast<uint8_t>(v);
    }
    SAVE_IMAGE image = SaveImage_Game();
    for (int line = 0; line + 5 < argc; line++) SaveImage_SetCaption(image, line, argv[5 + line]);
    const std::vector<uint8_t> thumb = SaveImage_Bmp24(96, 72, rgb[0], rgb[1], rgb[2]);
    std::memcpy(image.bytes.data() + SAVEW_GAME_THUMBNAIL, thumb.data(), thumb.size());
    image.Seal();
    if (!SaveImage_WriteFile(argv[1], image.bytes)) {
        std::fprintf(stderr, "savewrite: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
