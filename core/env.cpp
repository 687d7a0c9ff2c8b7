// The environment record and its accessors.
#include "core/env.h"

#include <cstdarg>
#include <cstdio>

ENV_INFO g_Env;
void* g_hInstance = nullptr;
void* g_hWnd = nullptr;

const char* Env_GetExecPath() { return g_Env.execPath; }
const char* Env_GetRootPath() { return g_Env.rootPath; }
const char* Env_GetStoragePath() { return g_Env.storagePath; }

void Env_SetMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(g_Env.message, sizeof g_Env.message, format, args);
    va_end(args);
    // Text that is too long gives a positive n and is cut but usable; a negative n is a formatting
    // error, so the message is emptied.
    if (n < 0) g_Env.message[0] = 0;
}
