// The dialog command: a question box over the game, answered into r15 of the main task by the
// game mode once the box has closed.
#include "screens/commands.h"
#include "screens/dialog.h"
#include "screens/game.h"
#include "script/cmd_system.h"
#include "script/command_table.h"
#include "script/script.h"

namespace {

int Cmd_dialog(CSCRIPT* s, CSCRIPT_TASK* t)
{
    uint32_t a[4];
    if (s->PopArgs(t, a, 4)) return SCRIPT_STOP;
    // All three lines are handed over, empty ones too, so that each keeps its place in the
    // three-line layout; the first button plays no voice.
    const char* lines[3];
    for (int i = 0; i < 3; i++) {
        const char* text = s->GetString(t, a[1 + i]);
        lines[i] = text ? text : "";
    }
    Dlg_Open(static_cast<int32_t>(a[0]), Game_DrawForDialog, lines[0], lines[1], lines[2], -1);
    Game_PushMode();
    return SCRIPT_YIELD;
}

}  // namespace

void Cmd_RegisterDialogCommand(CSCRIPT* script) { SCRIPT_DIALOG_COMMANDS(SCRIPT_REGISTER_COMMAND) }
