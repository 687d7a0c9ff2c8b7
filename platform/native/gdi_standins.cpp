// Native stand-ins for the cursor, icon, font and DirectX query: nothing can be loaded, so
// every load reports failure and the holders stay empty.
#include "platform/cursor.h"
#include "platform/dxinfo.h"
#include "platform/font.h"
#include "platform/icon.h"

CCURSOR g_Cursor;
CICON g_Icon;

int CCURSOR::LoadFromFile(void*, const char*) { return 1; }
int CCURSOR::LoadFromResource(void*, uint32_t) { return 1; }
int CCURSOR::Apply() { return 0; }
void CCURSOR::Unload() { cursor = nullptr; }

int CICON::Load(void*, void*, const char*) { return 1; }
void CICON::Unload()
{
    icon = nullptr;
    window = nullptr;
}

int CFONT::Create(void*, const char*, int32_t, int32_t, int32_t, uint32_t, int32_t) { return 1; }
void CFONT::Select(void*) {}
void CFONT::Deselect(void*) {}
void CFONT::Delete() { font = nullptr; }

uint32_t CDX_INFO::GetVersion() { return 0x90000; }
