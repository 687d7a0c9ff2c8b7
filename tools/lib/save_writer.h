// Builds save file images byte by byte ("system.sav" and game_NNN.sav), with the option to
// leave faults in them, so tests can forge both good and damaged files. Written from the file
// layout alone, apart from the engine's own record code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    SAVEW_SYSTEM_RECORD = 394720,
    SAVEW_SYSTEM_FILE = 1048576,
    SAVEW_SYSTEM_SUM_FIRST = 40,
    SAVEW_GAME_RECORD = 212254,
    SAVEW_GAME_FILE = 262144,
    SAVEW_GAME_THUMBNAIL = 0x29424,
    SAVEW_GAME_THUMBNAIL_BYTES = 43254,
};

struct SAVE_IMAGE {
    std::vector<uint8_t> bytes;  // the whole file
    uint32_t recordSize;         // bytes of the record at the start; its last 4 are the sum
    uint32_t sumFirst;           // first byte under the check-sum

    uint32_t U32(uint32_t offset) const;
    void SetU32(uint32_t offset, uint32_t value);
    // ~(sum of the record's bytes from sumFirst, the sum field read as 0).
    uint32_t ComputeSum() const;
    // Stores the computed sum; the image is then valid unless its header says otherwise.
    SAVE_IMAGE& Seal();
};

// A sealed file of the given kind: header 'Q' 'E' 'V' 0, kind, format 29, version 22700; the
// rest of the record zero except what the caller sets before sealing again.
SAVE_IMAGE SaveImage_System();
SAVE_IMAGE SaveImage_Game();
// Caption line n (0 to 3) of a game image, cut to 31 bytes.
void SaveImage_SetCaption(SAVE_IMAGE& image, int line, const std::string& text);
// A 24-bit bottom-up BMP file image of w x h pixels of one colour.
std::vector<uint8_t> SaveImage_Bmp24(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b);

bool SaveImage_WriteFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);
