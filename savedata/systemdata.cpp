// The live system data record.
#include "savedata/systemdata.h"

SYSTEM_DATA g_SystemData;
