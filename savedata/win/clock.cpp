// The save data's clocks on Windows: timeGetTime and the local time.
#include <windows.h>
#include <mmsystem.h>

#include "savedata/links.h"

uint32_t SaveOs_Milliseconds() { return timeGetTime(); }

void SaveOs_LocalTime(SAVE_LOCAL_TIME* out)
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    out->year = t.wYear;
    out->month = t.wMonth;
    out->day = t.wDay;
    out->hour = t.wHour;
    out->minute = t.wMinute;
}
