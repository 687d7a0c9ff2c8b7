// Stand-in until the album exists: without the album's picture table and its switch there is no
// telling which pictures the album lists, so nothing is recorded (the seen flags are persistent
// system flags and would otherwise fill with every picture the scripts load).
#include "screens/album.h"

void Album_SetCgFlag(int32_t) {}
