// The saved records of the script buttons and the text overlay (kept with the game data's
// records).
#pragma once
#include "savedata/records/button_record.h"
