// Path and string scanners over NUL-terminated code page 932 text. Every scanner steps over a
// double-byte character as a whole, so a trail byte 0x5C is never a backslash; a lead byte that
// is the last byte before the terminator ends the scan. Out buffers hold 260 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

enum { PATH_MAX_BYTES = 260 };

int Str_IsLeadByte(unsigned char c);
// Bytes of the character at p in text that ends at its terminator or at `end` (null: at the
// terminator only): 0 at the end, 2 for a lead byte and its trail, else 1. A lead byte that is
// the last byte before the terminator or the end counts as one byte, and the step after it
// finds the end.
size_t Str_CharBytes(const char* p, const char* end);
int Path_GetDirectory(char* out, const char* path);
int Path_GetFileName(char* out, const char* path);
int Path_StripExtension(char* out, const char* text, int fileNameOnly);
void Str_ToLowerAscii(char* text);
int Path_AddBackslash(char* text);
uint32_t Str_Hash37(const char* text);
int Path_GetExtension(char* out, const char* text, int lower);
