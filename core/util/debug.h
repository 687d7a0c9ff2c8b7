// The trace function that every module of both programs calls with its diagnostic texts.
// The trace has no output; the format and arguments are still checked at compile time.
#pragma once

void Debug_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
