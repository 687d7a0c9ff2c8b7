// The album's picture flags: the first flag of each table row, fixed by the parser, and the
// record of a shown picture.
#include "screens/config_data.h"
#include "core/util/debug.h"
#include "savedata/flags.h"
#include "screens/album.h"
#include "screens/mode_args.h"

// k of variant 0 of each row: the variant counts of the rows before it, summed.
uint16_t g_AlbumRowFlag[ALBUM_MAX_ROWS];

int32_t Album_FlagOf(int32_t row, int32_t variant)
{
    const ALBUM_CONFIG& c = g_CfgAlbum;
    if (row < 0 || row >= c.rowCount || variant < 0 || variant >= c.variants[row]) return -1;
    return SFLAG_CG + g_AlbumRowFlag[row] + variant;
}

void Album_SetCgFlag(int32_t fid)
{
    const ALBUM_CONFIG& c = g_CfgAlbum;
    if (c.enabled == 0 || fid < 0 || fid >= ALBUM_NO_PICTURE) return;
    for (int32_t r = 0; r < c.rowCount; r++)
        for (int32_t v = 0; v < c.variants[r]; v++)
            if (c.pictures[r][v] == fid) {
                const int32_t flag = Album_FlagOf(r, v);
                SysFlag_Set(flag, 1);
                Debug_Printf("album: CG フラグ (SF_ALBUM_%03d) を ON にしました。\n", flag - SFLAG_CG);
                return;
            }
}
