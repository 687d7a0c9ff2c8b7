// The custom cursor over LoadImageA.
#include "platform/cursor.h"

#include <windows.h>

CCURSOR g_Cursor;

int CCURSOR::LoadFromFile(void*, const char* file)
{
    // The old cursor goes first, so a failed load leaves the arrow and not the previous cursor.
    Unload();
    HANDLE h = LoadImageA(nullptr, file, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    if (!h) return 1;
    cursor = h;
    SetCursor(static_cast<HCURSOR>(cursor));
    return 0;
}

int CCURSOR::LoadFromResource(void* instance, uint32_t id)
{
    Unload();
    // Loaded without LR_SHARED, so the handle belongs to this object and Unload may destroy it.
    HANDLE h = LoadImageA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(id), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
    if (!h) return 1;
    cursor = h;
    SetCursor(static_cast<HCURSOR>(cursor));
    return 0;
}

int CCURSOR::Apply()
{
    // With no custom cursor the pointer is left alone, and 0 tells the caller so.
    if (!cursor) return 0;
    SetCursor(static_cast<HCURSOR>(cursor));
    return 1;
}

void CCURSOR::Unload()
{
    if (!cursor) return;
    // The arrow must be set first, because a cursor still in use must not be destroyed.
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    DestroyCursor(static_cast<HCURSOR>(cursor));
    cursor = nullptr;
}
