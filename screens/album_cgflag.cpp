// Stand-in until the album's picture table exists: entry k of graphic.dat is taken as album
// picture k, whose seen flag is system flag 1024 + k. Entries beyond the album's flag range
// (1024 to 1535) set nothing.
#include "screens/album.h"

#include "savedata/flags.h"

void Album_SetCgFlag(int32_t fid)
{
    enum : int32_t { ALBUM_FLAG_FIRST = 1024, ALBUM_FLAG_COUNT = 512 };
    if (fid < 0 || fid >= ALBUM_FLAG_COUNT) return;
    SysFlag_Set(ALBUM_FLAG_FIRST + fid, 1);
}
