// The engine commands, one list that every other table follows: each command module's
// registration (script/cmd_*.cpp), the assembler's command names (tools/lib/script_asm) and the
// command-table test.
//
// Each entry is (number, name, "operand kinds", arguments popped, results pushed, handler). The
// name is the assembler's mnemonic; the operand kinds are those of script/opcodes.h (only msg
// has an operand, its string, after the opcode). Arguments and results follow the calling
// convention of script/command.h. The list is cut by the module that has the handlers, each
// part in number order; SCRIPT_COMMANDS takes them all.
#pragma once

// The message window, its texts and buttons (script/cmd_message.cpp).
#define SCRIPT_MESSAGE_COMMANDS(X) \
    X(63, msg, "s", 0, 0, Cmd_msg) \
    X(64, msgVisible, "", 1, 0, Cmd_msgVisible) \
    X(65, msgFont, "", 5, 0, Cmd_msgFont) \
    X(66, msgStyle, "", 4, 0, Cmd_msgStyle) \
    X(67, msgLayout, "", 4, 0, Cmd_msgLayout) \
    X(68, msgWaitIcon, "", 3, 0, Cmd_msgWaitIcon) \
    X(69, txtOverlay, "", 1, 0, Cmd_txtOverlay) \
    X(70, btnState, "", 2, 0, Cmd_btnState) \
    X(71, btnRect, "", 5, 0, Cmd_btnRect) \
    X(72, msgActive, "", 1, 0, Cmd_msgActive) \
    X(73, msgSpeed, "", 2, 0, Cmd_msgSpeed) \
    X(74, msgWindow, "", 5, 0, Cmd_msgWindow) \
    X(75, msgColor, "", 4, 0, Cmd_msgColor) \
    X(76, strVarSet, "", 2, 0, Cmd_strVarSet) \
    X(77, intVarSet, "", 2, 0, Cmd_intVarSet) \
    X(78, msgRubyLayout, "", 3, 0, Cmd_msgRubyLayout) \
    X(79, msgRuby, "", 2, 0, Cmd_msgRuby) \
    X(80, msgPauseChar, "", 3, 0, Cmd_msgPauseChar) \
    X(81, logEnable, "", 1, 0, Cmd_logEnable) \
    X(82, logClear, "", 1, 0, Cmd_logClear) \
    X(83, msgEvent, "", 5, 0, Cmd_msgEvent) \
    X(87, txtOverlayTarget, "", 3, 0, Cmd_txtOverlayTarget) \
    X(88, autoFreeLayer, "", 2, 0, Cmd_autoFreeLayer) \
    X(89, selectTimeLimit, "", 1, 0, Cmd_selectTimeLimit)

// Pictures, layers, screen transforms, cursors, script buttons and the commands without an
// effect (script/cmd_layer.cpp).
#define SCRIPT_LAYER_COMMANDS(X) \
    X(90, cursorLoad, "", 1, 0, Cmd_cursorLoad) \
    X(91, cursorUnload, "", 1, 0, Cmd_cursorUnload) \
    X(92, btnMode, "", 2, 0, Cmd_btnMode) \
    X(93, btnDefine, "", 6, 0, Cmd_btnDefine) \
    X(94, btnAction, "", 4, 0, Cmd_btnAction) \
    X(95, btnGetHit, "", 0, 1, Cmd_btnGetHit) \
    X(112, gLoad, "", 6, 0, Cmd_gLoad) \
    X(113, gFree, "", 1, 0, Cmd_gFree) \
    X(114, gShow, "", 2, 0, Cmd_gShow) \
    X(115, gType, "", 2, 0, Cmd_gType) \
    X(116, gClip, "", 7, 0, Cmd_gClip) \
    X(117, gPos, "", 6, 0, Cmd_gPos) \
    X(118, gMoveLayer, "", 2, 0, Cmd_gMoveLayer) \
    X(119, gScale, "", 6, 0, Cmd_gScale) \
    X(120, gRotate, "", 6, 0, Cmd_gRotate) \
    X(121, gFade, "", 5, 0, Cmd_gFade) \
    X(122, gBlend, "", 2, 0, Cmd_gBlend) \
    X(123, gBlendParam, "", 6, 0, Cmd_gBlendParam) \
    X(124, gComposite, "", 9, 0, Cmd_gComposite) \
    X(125, gAnim, "", 5, 0, Cmd_gAnim) \
    X(127, gStep, "", 3, 0, Cmd_gStep) \
    X(128, gGetInfo, "", 1, 2, Cmd_gGetInfo) \
    X(129, gGetSize, "", 1, 2, Cmd_gGetSize) \
    X(130, gGetPos, "", 2, 2, Cmd_gGetPos) \
    X(132, gCopySRT, "", 2, 0, Cmd_gCopySRT) \
    X(133, gScaleCenter, "", 3, 0, Cmd_gScaleCenter) \
    X(134, gRotCenter, "", 3, 0, Cmd_gRotCenter) \
    X(135, gGroup, "", 1, 0, Cmd_gGroup) \
    X(136, gFillColor, "", 4, 0, Cmd_gFillColor) \
    X(137, gTrail, "", 2, 0, Cmd_gTrail) \
    X(138, gDim, "", 4, 0, Cmd_gDim) \
    X(139, gDimColor, "", 3, 0, Cmd_gDimColor) \
    X(140, gVfxT, "", 7, 0, Cmd_gVfxT) \
    X(141, gVfxStep, "", 6, 0, Cmd_gVfxStep) \
    X(142, gFilterMode, "", 1, 0, Cmd_gFilterMode) \
    X(143, gFilter, "", 5, 0, Cmd_gFilter) \
    X(176, stub176, "", 4, 0, Cmd_Stub176) \
    X(177, stub177, "", 1, 0, Cmd_Stub1) \
    X(178, stub178, "", 3, 0, Cmd_Stub3) \
    X(179, stub179, "", 1, 0, Cmd_Stub1) \
    X(180, stub180, "", 3, 0, Cmd_Stub3) \
    X(181, stub181, "", 3, 0, Cmd_Stub181) \
    X(182, stub182, "", 6, 0, Cmd_Stub6) \
    X(183, stub183, "", 6, 0, Cmd_Stub6) \
    X(184, stub184, "", 6, 0, Cmd_Stub6) \
    X(185, stub185, "", 5, 0, Cmd_Stub5) \
    X(192, gScreenSlot, "", 1, 0, Cmd_gScreenSlot) \
    X(193, gScreenScale, "", 6, 0, Cmd_gScreenScale) \
    X(194, gScreenRotate, "", 5, 0, Cmd_gScreenRotate) \
    X(195, gScreenCenter, "", 6, 0, Cmd_gScreenCenter) \
    X(200, gScreenGetCenter, "", 1, 2, Cmd_gScreenGetCenter)

// Flags, variables, saves, sounds, timing, queries and the timers (script/cmd_system.cpp).
#define SCRIPT_SYSTEM_COMMANDS(X) \
    X(84, timerSet, "", 2, 0, Cmd_timerSet) \
    X(85, timerWait, "", 3, 0, Cmd_timerWait) \
    X(86, timerGet, "", 1, 1, Cmd_timerGet) \
    X(96, sysFlagGet, "", 1, 1, Cmd_sysFlagGet) \
    X(97, sysFlagSet, "", 4, 0, Cmd_sysFlagSet) \
    X(98, sysVarGet, "", 1, 1, Cmd_sysVarGet) \
    X(99, sysVarSet, "", 4, 0, Cmd_sysVarSet) \
    X(100, flagGet, "", 1, 1, Cmd_flagGet) \
    X(101, flagSet, "", 3, 0, Cmd_flagSet) \
    X(102, varGet, "", 1, 1, Cmd_varGet) \
    X(103, varSet, "", 3, 0, Cmd_varSet) \
    X(104, sysSave, "", 1, 0, Cmd_sysSave) \
    X(105, gameSave, "", 1, 0, Cmd_gameSave) \
    X(106, nameSet, "", 2, 0, Cmd_nameSet) \
    X(107, varRankDesc, "", 3, 1, Cmd_varRankDesc) \
    X(108, varRankAsc, "", 3, 1, Cmd_varRankAsc) \
    X(110, varSet2, "", 3, 0, Cmd_varSet2) \
    X(111, varSet3, "", 4, 0, Cmd_varSet3) \
    X(144, sndStop, "", 1, 0, Cmd_sndStop) \
    X(145, sndPlayStream, "", 8, 0, Cmd_sndPlayStream) \
    X(146, sndPlayStatic, "", 6, 0, Cmd_sndPlayStatic) \
    X(147, voice, "", 3, 0, Cmd_voice) \
    X(148, sndVolume, "", 2, 0, Cmd_sndVolume) \
    X(149, sndFade, "", 3, 0, Cmd_sndFade) \
    X(150, sndReloadLoop, "", 1, 0, Cmd_sndReloadLoop) \
    X(161, timeScale, "", 4, 0, Cmd_timeScale) \
    X(162, timeMode, "", 1, 0, Cmd_timeMode) \
    X(163, sysQuery, "", 1, 1, Cmd_sysQuery) \
    X(164, exec, "", 2, 1, Cmd_exec) \
    X(165, workMemory, "", 1, 0, Cmd_workMemory)

// The movie, mode-call and system-menu commands (script/cmd_system_game.cpp).
#define SCRIPT_GAME_COMMANDS(X) \
    X(152, movie, "", 2, 0, Cmd_movie) \
    X(160, modeCall, "", 1, 0, Cmd_modeCall) \
    X(169, sysMenuButton, "", 2, 0, Cmd_sysMenuButton)

// The dialog command (script/cmd_system_dialog.cpp).
#define SCRIPT_DIALOG_COMMANDS(X) X(168, dialog, "", 4, 0, Cmd_dialog)

#define SCRIPT_COMMANDS(X) \
    SCRIPT_MESSAGE_COMMANDS(X) \
    SCRIPT_LAYER_COMMANDS(X) SCRIPT_SYSTEM_COMMANDS(X) SCRIPT_GAME_COMMANDS(X) SCRIPT_DIALOG_COMMANDS(X)

// Enters one part of the list into the machine's handler table; the handlers must be in scope.
#define SCRIPT_REGISTER_COMMAND(n, name, kinds, args, results, handler) script->SetCommand(n, handler);
