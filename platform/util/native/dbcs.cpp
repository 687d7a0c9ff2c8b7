// Lead bytes of code page 932, the table that the Windows build gets from the system.
#include "platform/util/path.h"

int Str_IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
