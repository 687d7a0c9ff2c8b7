// The option settings that serve more than the option screen: the block's parser, the copy
// taken at load time, the save on leaving and the hand-over to the message engine and sound.
#include "screens/option_settings.h"

#include <cstring>

#include "screens/config_data.h"
#include "core/util/debug.h"
#include "savedata/save_config.h"
#include "savedata/systemdata.h"
#include "script/msg.h"
#include "sound/sound.h"

static_assert(sizeof(ENV_SETTINGS) == OPTION_SETTINGS_BYTES, "the block's defaults are one ENV_SETTINGS");

ENV_SETTINGS g_OptionBackup = {};

int Option_LoadConfig(const uint8_t* entry, uint32_t)
{
    Config_CopyBlock(CONFIG_OPTION, entry);
    // A new system data starts with the block's defaults.
    ENV_SETTINGS defaults;
    std::memcpy(&defaults, g_CfgOption.defaults, sizeof defaults);
    SystemData_SetDefaults(defaults);
    return 0;
}

void Option_CopySettings(int32_t toBackup)
{
    if (toBackup) g_OptionBackup = g_SystemData.settings;
}

void Option_ApplySettings()
{
    Msg_ApplySpeed();
    Sound_ApplyVolumes();
}

namespace {

bool SameSettings(const ENV_SETTINGS& a, const ENV_SETTINGS& b)
{
    return a.displayMode == b.displayMode && a.messageSpeed == b.messageSpeed && a.skipMode == b.skipMode &&
           a.voiceOnAdvance == b.voiceOnAdvance && a.runInBackground == b.runInBackground &&
           std::memcmp(a.enabled, b.enabled, sizeof a.enabled) == 0 &&
           std::memcmp(a.volume, b.volume, sizeof a.volume) == 0;
}

}  // namespace

int Option_SaveIfChanged()
{
    if (SameSettings(g_SystemData.settings, g_OptionBackup)) {
        Debug_Printf("    option: 設定の変更はありません。\n");
        return 0;
    }
    const int failed = SystemData_SaveEnv();
    if (failed) Debug_Printf("[error] option: settings not saved.\n");
    Option_ApplySettings();
    return failed ? 0 : 1;
}

int Option_IsEnabled() { return g_CfgOption.available != 0; }
int Option_KeepsSounds() { return g_CfgOption.keepSounds != 0; }
