// Native stand-ins for the save data's clocks: a steady millisecond count and the C library's
// local time.
#include <chrono>
#include <ctime>

#include "savedata/links.h"

uint32_t SaveOs_Milliseconds()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SaveOs_LocalTime(SAVE_LOCAL_TIME* out)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    out->year = t.tm_year + 1900;
    out->month = t.tm_mon + 1;
    out->day = t.tm_mday;
    out->hour = t.tm_hour;
    out->minute = t.tm_min;
}
