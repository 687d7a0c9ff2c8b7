// The game variables that carry arguments and results between the scripts and the screens, and
// the first numbers of the flags the screens read.
#pragma once
#include <cstdint>

enum GAME_VAR_MODE_ARGS : int32_t {
    GVAR_START_PARAM = 502,
    GVAR_REPLAY_SCENE = 503,
    GVAR_MODE_ARG0 = 504,
    GVAR_MODE_ARG1 = 505,
    GVAR_MODE_ARG2 = 506,
};

enum FLAG_BASES_S7 : int32_t {
    SFLAG_TITLE_ENTRY = 976,
    SFLAG_MUSIC_TRACK = 992,
    SFLAG_CG = 1024,
    SFLAG_REPLAY_SCENE = 1536,
    GFLAG_CHAPTER = 2022,
};
