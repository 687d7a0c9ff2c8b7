// Lead bytes of the ANSI code page, as the system reports them.
#include "platform/util/path.h"

#include <windows.h>

int Str_IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) ? 1 : 0; }
