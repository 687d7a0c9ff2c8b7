// The configuration record of the screens.
#include "screens/config_data.h"

CONFIG_DATA g_Config;
// These references alias members of g_Config instead of holding copies, so a write through either
// name shows in both; binding them to static storage needs no run-time initialization order.
TITLE_CONFIG& g_CfgTitle = g_Config.title;
GAME_CONFIG& g_CfgGame = g_Config.game;
OPTION_CONFIG& g_CfgOption = g_Config.option;
ALBUM_CONFIG& g_CfgAlbum = g_Config.album;
MUSIC_CONFIG& g_CfgMusic = g_Config.music;
REPLAY_CONFIG& g_CfgReplay = g_Config.replay;
THEATRE_CONFIG& g_CfgTheatre = g_Config.theatre;
HOME_CONFIG& g_CfgHome = g_Config.home;
NAMEENTRY_CONFIG& g_CfgNameEntry = g_Config.nameEntry;
CHAPTER_CONFIG& g_CfgChapter = g_Config.chapter;
MAP_CONFIG& g_CfgMap = g_Config.map;
