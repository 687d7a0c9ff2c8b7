/*
 * Drops each trace text; the cast keeps the parameter used.
 */
#include "core/util/debug.h"

void Debug_Printf(const char* format, ...) { (void)format; }
