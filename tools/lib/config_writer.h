// Writer of "config.dat": the system block and the 12 per-mode blocks, each stored raw as one
// archive entry behind a 32-byte head, made from a readable text description:
//
//   # comment
//   [system]                      one section per block: system title game savedata option
//   windowTitle = Corvasse        album music replay theatre home nameentry chapter map
//   screenWidth = 800
//   systemSound = -1 -1 -1 -1 -1  arrays take blank-separated values
//   [title]
//   @0x10 u32 = 1 2 3             raw values at a block offset: u8 u16 u32 i32 f32
//   @0x40 str 32 = text           a zero-padded text in a field of the given size
//   @0x200 button 3 = 10 20 100 30 1
//                                 entry 3 of a table of 72-byte button entries at 0x200: x y w h
//                                 enabled [value anchorKind anchorDx anchorDy plainCursor up down
//                                 left right upLeft upRight downLeft downRight]; fields left out
//                                 are 0, the eight neighbour links -1
//   size = 2000                   the block's stored size (default: its real size)
//
// Named keys exist for the system block (the field names of SYSTEM_CONFIG). Blocks that are not
// described are zero-filled blocks of their size. Texts are stored as given (the caller hands
// code page 932 text).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum { CONFIG_WRITER_BLOCKS = 13 };

struct CONFIG_WRITER_ENTRIES {
    std::vector<uint8_t> entry[CONFIG_WRITER_BLOCKS];  // head + block bytes, per block id
};

// Size of each block in bytes, in block order.
uint32_t ConfigWriter_BlockSize(uint32_t id);

// Fills out from the description. 0 done; 1 with a message (line number and reason) in error.
int ConfigWriter_Parse(const std::string& text, CONFIG_WRITER_ENTRIES* out, std::string* error);

// The archive file image of the entries (stored, not compressed).
std::vector<uint8_t> ConfigWriter_Archive(const CONFIG_WRITER_ENTRIES& entries);

// Parses the description and writes the archive to path. 0 done; 1 with a message in error.
int ConfigWriter_WriteFile(const std::string& text, const char* path, std::string* error);
