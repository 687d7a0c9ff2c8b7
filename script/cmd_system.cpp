// Flag, variable, save, sound, timing, query, work-memory and timer commands.
#include "script/cmd_system.h"
#include "script/command.h"

#include <cstring>

#include "core/config.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/step.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "platform/util/path.h"
#include "platform/workmem.h"
#include "savedata/flags.h"
#include "savedata/gamedata.h"
#include "savedata/links.h"
#include "savedata/systemdata.h"
#include "script/cmd_system_os.h"
#include "script/msg.h"
#include "script/command_table.h"
#include "script/script.h"
#include "script/timer.h"
#include "sound/channel.h"
#include "sound/manager.h"
#include "sound/sound.h"

namespace {

const int32_t kCharacterCount = SOUND_GROUP_COUNT - SOUND_GROUP_CHARA;  // 16
const int32_t kRankMax = 64;

int32_t I(uint32_t v) { return static_cast<int32_t>(v); }

int Skipping() { return g_Msg && g_Msg->TestFlags(MSG_SKIP) ? 1 : 0; }

// A script channel 0 to 15 as its device channel, or -1.
int32_t ScriptChannel(uint32_t channel)
{
    const int32_t c = I(channel);
    return (c >= 0 && c < SOUND_CH_SCRIPT_COUNT) ? SOUND_CH_SCRIPT + c : -1;
}

// The game's voice channel as a device channel, or -1 when the game has none.
int32_t VoiceChannel()
{
    const int32_t c = Save_VoiceChannel();
    return c >= 0 ? SOUND_CH_SCRIPT + c : -1;
}

// Runs set(i, value) for i from first to last, limited to [0, count): numbers outside the
// arrays are not written, so only the part of the range inside them needs a visit.
void SetRange(int32_t first, int32_t last, int32_t count, int32_t value, void (*set)(int32_t, int32_t))
{
    if (first < 0) first = 0;
    if (last > count - 1) last = count - 1;
    for (int32_t i = first; i <= last; i++) set(i, value);
}

int Push1(CSCRIPT* s, CSCRIPT_TASK* t, uint32_t v) { return s->PushValues(t, &v, 1) ? SCRIPT_STOP : SCRIPT_OK; }

// --- flags and variables ---

int Cmd_sysFlagGet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    return Push1(s, t, static_cast<uint32_t>(SysFlag_Get(I(a[0]))));
}

int Cmd_sysVarGet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    return Push1(s, t, static_cast<uint32_t>(SysVar_Get(I(a[0]))));
}

int Cmd_flagGet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    return Push1(s, t, static_cast<uint32_t>(GameFlag_Get(I(a[0]))));
}

int Cmd_varGet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    return Push1(s, t, static_cast<uint32_t>(GameVar_Get(I(a[0]))));
}

int Cmd_sysFlagSet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[4];
    if (s->PopArgs(t, a, 4)) return SCRIPT_STOP;
    SetRange(I(a[0]), I(a[1]), SYSTEM_FLAG_COUNT, I(a[2]), SysFlag_Set);
    if (a[3]) SystemData_Save();
    return SCRIPT_OK;
}

int Cmd_sysVarSet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[4];
    if (s->PopArgs(t, a, 4)) return SCRIPT_STOP;
    SetRange(I(a[0]), I(a[1]), SYSTEM_VAR_COUNT, I(a[2]), SysVar_Set);
    if (a[3]) SystemData_Save();
    return SCRIPT_OK;
}

int Cmd_flagSet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[3];
    if (s->PopArgs(t, a, 3)) return SCRIPT_STOP;
    SetRange(I(a[0]), I(a[1]), GAME_FLAG_COUNT, I(a[2]), GameFlag_Set);
    return SCRIPT_OK;
}

int Cmd_varSet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[3];
    if (s->PopArgs(t, a, 3)) return SCRIPT_STOP;
    SetRange(I(a[0]), I(a[1]), GAME_VAR_COUNT, I(a[2]), GameVar_Set);
    return SCRIPT_OK;
}

// Variable n + k := values[k]; n + k is computed in 64 bits so that a number near the end of
// the int range cannot wrap onto a valid one.
void SetVars(int32_t n, const uint32_t* values, int count)
{
    for (int k = 0; k < count; k++) {
        const int64_t i = static_cast<int64_t>(n) + k;
        if (i >= 0 && i < GAME_VAR_COUNT) GameVar_Set(static_cast<int32_t>(i), I(values[k]));
    }
}

int Cmd_varSet2(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[3];
    if (s->PopArgs(t, a, 3)) return SCRIPT_STOP;
    SetVars(I(a[0]), a + 1, 2);
    return SCRIPT_OK;
}

int Cmd_varSet3(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[4];
    if (s->PopArgs(t, a, 4)) return SCRIPT_STOP;
    SetVars(I(a[0]), a + 1, 3);
    return SCRIPT_OK;
}

int Cmd_sysSave(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    SystemData_Save();
    return SCRIPT_OK;
}

int Cmd_gameSave(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    // The frame captures a new thumbnail at its end; this save takes the one captured before.
    if (g_CmdLinks.requestThumbnail) g_CmdLinks.requestThumbnail();
    const int32_t slot = I(a[0]);
    // Script slot 0 is the quick save, 1 to 100 the save slots; others are refused by the save.
    if (slot >= 0 && slot <= SAVE_SLOT_COUNT) GameData_Save(slot - 1);
    return SCRIPT_OK;
}

int Cmd_nameSet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[2];
    if (s->PopArgs(t, a, 2)) return SCRIPT_STOP;
    const char* text = s->GetString(t, a[1]);
    char* field = a[0] == 0 ? g_GameData.captionText1 : a[0] == 1 ? g_GameData.captionText2 : nullptr;
    if (!field || !text) return SCRIPT_OK;
    size_t n = strlen(text);
    if (n > GAME_CAPTION_BYTES - 1) n = GAME_CAPTION_BYTES - 1;
    memset(field, 0, GAME_CAPTION_BYTES);
    memcpy(field, text, n);
    return SCRIPT_OK;
}

// Sorts game variables first to last (at most 64) by value with a stable bubble sort and
// pushes the number at position rank, relative to first; -1 for a rank outside the table.
int Rank(CSCRIPT* s, CSCRIPT_TASK* t, int descending)
{
    uint32_t a[3];
    if (s->PopArgs(t, a, 3)) return SCRIPT_STOP;
    const int32_t first = I(a[0]), last = I(a[1]), rank = I(a[2]);
    int32_t number[kRankMax], value[kRankMax];
    int64_t span = static_cast<int64_t>(last) - first + 1;
    const int count = span < 0 ? 0 : (span > kRankMax ? kRankMax : static_cast<int>(span));
    for (int k = 0; k < count; k++) {
        number[k] = first + k;
        value[k] = GameVar_Get(first + k);
    }
    for (int pass = 0; pass + 1 < count; pass++) {
        for (int k = 0; k + 1 < count - pass; k++) {
            const bool outOfOrder = descending ? value[k] < value[k + 1] : value[k] > value[k + 1];
            if (!outOfOrder) continue;
            int32_t v = value[k];
            value[k] = value[k + 1];
            value[k + 1] = v;
            int32_t n = number[k];
            number[k] = number[k + 1];
            number[k + 1] = n;
        }
    }
    const uint32_t result = (rank >= 0 && rank < count)
                                ? static_cast<uint32_t>(number[rank]) - static_cast<uint32_t>(first)
                                : 0xFFFFFFFFu;
    return Push1(s, t, result);
}

int Cmd_varRankDesc(CSCRIPT* s, CSCRIPT_TASK* t) { return Rank(s, t, 1); }
int Cmd_varRankAsc(CSCRIPT* s, CSCRIPT_TASK* t) { return Rank(s, t, 0); }

// --- sound ---

// The sound file a script names: "" stands for "sound.dat"; null for a name that leaves the
// data folder.
const char* SoundFile(CSCRIPT* s, CSCRIPT_TASK* t, uint32_t offset)
{
    const char* file = s->GetString(t, offset);
    if (!file) return nullptr;
    return Cmd_IsDataName(file) ? file : nullptr;
}

int Cmd_sndStop(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    if (I(a[0]) == -1) {
        Sound_ReleaseKind(SOUND_KIND_GAME);
        return SCRIPT_OK;
    }
    const int32_t ch = ScriptChannel(a[0]);
    if (ch >= 0) Sound_Release(ch);
    return SCRIPT_OK;
}

int Cmd_sndPlayStream(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[8];
    if (s->PopArgs(t, a, 8)) return SCRIPT_STOP;
    const int32_t ch = ScriptChannel(a[0]);
    const char* file = SoundFile(s, t, a[1]);
    if (ch < 0 || !file) return SCRIPT_OK;
    Sound_Load(ch, file, I(a[2]), 1, I(a[3]), I(a[4]));
    Sound_Play(ch, I(a[5]), I(a[6]), I(a[7]));
    return SCRIPT_OK;
}

int Cmd_sndPlayStatic(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[6];
    if (s->PopArgs(t, a, 6)) return SCRIPT_STOP;
    const int32_t ch = ScriptChannel(a[0]);
    const char* file = SoundFile(s, t, a[1]);
    if (ch < 0 || !file) return SCRIPT_OK;
    Sound_Load(ch, file, I(a[2]), 0, I(a[3]), I(a[4]));
    Sound_Play(ch, I(a[5]), -1, -1);
    if (g_Sound) g_Sound->SetAutoUnload(ch, 1);
    return SCRIPT_OK;
}

int Cmd_voice(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[3];
    if (s->PopArgs(t, a, 3)) return SCRIPT_STOP;
    const int32_t character = I(a[0]), id = I(a[2]);
    const char* file = SoundFile(s, t, a[1]);
    const int32_t v = VoiceChannel();
    if (v < 0 || !file || character < 0 || character >= kCharacterCount) return SCRIPT_OK;
    Sound_Load(v, file, id, 0, static_cast<int32_t>(g_SystemData.settings.volume[SOUND_GROUP_CHARA + character]),
               SOUND_GROUP_CHARA + character);
    Sound_Play(v, 0, -1, -1);
    // Records that this character's voice has been heard.
    const int64_t flag = g_CmdLinks.voiceFlagBase ? static_cast<int64_t>(g_CmdLinks.voiceFlagBase()) + character : -1;
    if (flag >= 0 && flag < SYSTEM_FLAG_COUNT && SysFlag_Get(static_cast<int32_t>(flag)) == 0)
        SysFlag_Set(static_cast<int32_t>(flag), 1);
    const char* name = file[0] ? file : "sound.dat";
    const int32_t kind = strcmp(name, "sound.dat") == 0 ? 3 : strcmp(name, "update.dat") == 0 ? 6 : -1;
    if (g_Msg) g_Msg->SetVoice(kind, id, character);
    return SCRIPT_OK;
}

int Cmd_sndVolume(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[2];
    if (s->PopArgs(t, a, 2)) return SCRIPT_STOP;
    const int32_t ch = ScriptChannel(a[0]);
    if (ch >= 0) Sound_SetVolume(ch, I(a[1]));
    return SCRIPT_OK;
}

int Cmd_sndFade(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[3];
    if (s->PopArgs(t, a, 3)) return SCRIPT_STOP;
    const int32_t ch = ScriptChannel(a[0]);
    if (ch < 0) return SCRIPT_OK;
    if (Skipping() || a[2] == 0) Sound_SetVolume(ch, I(a[1]));
    else Sound_Fade(ch, Sound_GetVolume(ch), I(a[1]), I(a[2]));
    return SCRIPT_OK;
}

int Cmd_sndReloadLoop(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    const int32_t ch = ScriptChannel(a[0]);
    if (ch >= 0) Sound_ReloadLoopPoints(ch);
    return SCRIPT_OK;
}

// --- timing, queries and the work memory ---

int Cmd_timeScale(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[4];
    if (s->PopArgs(t, a, 4)) return SCRIPT_STOP;
    // A curve the animator does not know would leave the speed step at 0 for good.
    if (a[3] > STEP_SMOOTHER) return s->Fault(t, "timeScale: bad curve");
    const uint32_t frames = Skipping() ? 0 : a[2];
    if (g_SpeedStep.GetRecord()) {
        g_SpeedStep.Set(I(a[0]), I(a[1]), frames, static_cast<uint8_t>(a[3]), 0);
        if (g_FrameTimer) g_FrameTimer->SetSpeed(Speed_GetFactor() * (g_SpeedStep.GetDataF() * 0.01f));
    }
    return SCRIPT_OK;
}

int Cmd_timeMode(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    if (!g_FrameTimer) return SCRIPT_OK;
    if (a[0] == 2) g_FrameTimer->Reset();
    else g_FrameTimer->SetFixedStep(a[0]);
    return SCRIPT_OK;
}

int Cmd_sysQuery(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    uint32_t v = 0;
    switch (a[0]) {
    case 0: v = g_SystemData.settings.displayMode; break;
    case 1: v = SystemData_IsNew(); break;
    case 2: v = Config_GetEngineKind(); break;
    default: break;
    }
    return Push1(s, t, v);
}

int Cmd_workMemory(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    Debug_Printf("    work memory: new (%d MB).\n", I(a[0]));
    g_WorkMemory.Free();
    g_WorkMemory.Alloc(a[0]);
    return SCRIPT_OK;
}

// Runs a program from the data folder with the game window hidden, and pushes its exit code.
// The program must name a file inside the data folder; the arguments go to it as they are.
int Cmd_exec(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[2];
    if (s->PopArgs(t, a, 2)) return SCRIPT_STOP;
    const char* program = s->GetString(t, a[0]);
    const char* arguments = s->GetString(t, a[1]);
    if (!program || !arguments || !program[0] || !Cmd_IsDataName(program)) {
        Debug_Printf("[error] exec: program refused [%s].\n", program ? program : "");
        return SCRIPT_STOP;
    }
    char path[ENV_PATH_BYTES];
    const char* root = Env_GetRootPath();
    const size_t nr = strlen(root), np = strlen(program);
    if (nr + np >= sizeof path) return SCRIPT_STOP;
    memcpy(path, root, nr);
    memcpy(path + nr, program, np + 1);
    g_CmdSystemOs.hideWindow();
    uint32_t exitCode = 0;
    const int failed = g_CmdSystemOs.runAndWait(path, arguments, &exitCode);
    g_CmdSystemOs.showWindow();
    if (failed) return SCRIPT_STOP;
    G2D_ResizeDisplay(0, 0, 0, 0, 0);
    return Push1(s, t, exitCode);
}

// --- timers ---

int Cmd_timerSet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[2];
    if (s->PopArgs(t, a, 2)) return SCRIPT_STOP;
    if (g_ScriptTimers) g_ScriptTimers->Set(I(a[0]), a[1]);
    return SCRIPT_OK;
}

int Cmd_timerGet(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[1];
    if (s->PopArgs(t, a, 1)) return SCRIPT_STOP;
    return Push1(s, t, g_ScriptTimers ? g_ScriptTimers->Get(I(a[0])) : 0);
}

int Cmd_timerWait(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[3];
    if (s->PopArgs(t, a, 3)) return SCRIPT_STOP;
    const int32_t timer = I(a[0]);
    if (!g_ScriptTimers || timer < 0 || timer >= g_ScriptTimers->GetCount())
        return s->Fault(t, "timerWait: no such timer");
    if (g_ScriptTimers->Get(timer) >= a[1]) return SCRIPT_YIELD;
    // Back over the pushes of the arguments so they and this command run again next visit.
    // The step must land inside the code before this command; AddPc checks the target.
    const int32_t back = I(a[2]);
    if (back <= 0 || back > t->pc) return s->Fault(t, "timerWait: bad step back");
    s->AddPc(t, -back);
    return SCRIPT_YIELD;
}

}  // namespace

int Cmd_IsDataName(const char* name)
{
    if (!name) return 0;
    if (name[0] == '\\' || name[0] == '/') return 0;
    if (strchr(name, ':')) return 0;
    // No ".." part between separators. Shift-JIS trail bytes never equal '.', '\\' is a
    // possible trail byte, so a part is split at every '\\' or '/' only after a lead check.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    const unsigned char* part = p;
    for (;; p++) {
        const bool end = *p == 0;
        if (end || *p == '\\' || *p == '/') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return 0;
            if (end) return 1;
            part = p + 1;
        } else if (Str_CharBytes(reinterpret_cast<const char*>(p), nullptr) == 2) {
            p++;
        }
    }
}

void MsgEvent_PlaySound(int32_t channel, int32_t id)
{
    const int32_t ch = ScriptChannel(static_cast<uint32_t>(channel));
    if (ch < 0) return;
    Sound_Load(ch, "sound.dat", id, 0, 100, SOUND_GROUP_SE);
    Sound_Play(ch, 0, -1, -1);
}

void Cmd_RegisterSystemCommands(CSCRIPT* script) { SCRIPT_SYSTEM_COMMANDS(SCRIPT_REGISTER_COMMAND) }
