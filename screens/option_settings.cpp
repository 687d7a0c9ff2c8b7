#include "screens/option_settings.h"

#include "savedata/systemdata.h"
#include "script/msg.h"
#include "sound/sound.h"

void Option_ApplySettings()
{
    const ENV_SETTINGS& s = g_SystemData.settings;
    if (g_Msg) g_Msg->SetSpeed(static_cast<int32_t>(s.messageSpeed), static_cast<int>(s.skipMode));
    Sound_ApplyVolumes();
}
