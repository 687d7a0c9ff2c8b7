// The demo game's pictures, generated: the 50 system pictures of graphic.dat (entries 0 to 49),
// a scene (a background, two characters with alpha, a window frame), the screens' pictures
// (the entries that no screen uses are 1 x 1) and the galleries' thumbnails. Shared by the demo's
// build (demopics), the scene test programs and the frame benchmark; demo_scene.h shows them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum : int32_t {
    DEMO_SYSTEM_PICTURES = 50,
    DEMO_FID_BACKGROUND = 50,
    DEMO_FID_CHARACTER_A = 51,
    DEMO_FID_CHARACTER_B = 52,
    DEMO_FID_WINDOW = 53,
    // The title's pictures follow (its range is 50 to 82: 50 its background, 51 + 2i and
    // 52 + 2i the normal and hovered picture of entry i). Entries 0 and 1 fall on the scene's
    // pictures and are not used; 54 is an empty placeholder; entries 2 to 5 are new game,
    // load, options and quit.
    DEMO_FID_TITLE_PLACEHOLDER = 54,
    DEMO_FID_TITLE_BUTTONS = 55,
    DEMO_TITLE_FIRST_ENTRY = 2,
    DEMO_TITLE_BUTTON_COUNT = 8,  // then album, music room, replay and home menu (6 to 9)
    DEMO_TITLE_BUTTON_W = 240,
    DEMO_TITLE_BUTTON_H = 48,
    // 83 to 110: the save and load screen (backgrounds, slot frame, empty-slot pictures, page
    // and back buttons), laid out for the demo configuration's [savedata] rows.
    DEMO_SAVE_FIRST = 83,
    DEMO_SAVE_END = 111,
    DEMO_FID_OPTION = 111,  // 46 pictures, surfaces 670 to 715 of the option screen
    DEMO_OPTION_PICTURES = 46,
    // The galleries' own pictures: album 157 to 217, music room 218 to 234, replay 235 to 295,
    // theatre 296 to 349, home menu 350 to 384 (sizes match the demo's rows).
    DEMO_FID_ALBUM = 157,
    DEMO_FID_MUSIC = 218,
    DEMO_FID_REPLAY = 235,
    DEMO_FID_THEATRE = 296,
    DEMO_FID_HOME = 350,
    DEMO_GALLERY_END = 385,
    // The select screens: name entry 385 to 396, chapter select 397 to 431, the map's title 432,
    // then the demo map's background, area icon, label strip and labels and the two scenes its
    // areas lead to. Entries between the scene and these that no screen uses yet are 1 x 1.
    DEMO_FID_NAMEENTRY = 385,
    DEMO_FID_CHAPTER = 397,
    DEMO_FID_MAP_TITLE = 432,
    DEMO_FID_MAP = 433,
    DEMO_FID_MAP_ICON = 434,    // normal, hovered
    DEMO_FID_MAP_LABELS = 436,  // strip of 4 cells, label 1, label 2
    DEMO_FID_MAP_SCENE = 439,   // area 0 a forest, area 1 the sea
    // The thumbnails of the album's rows (the opening's background, the forest, the sea), of
    // the replay's scene, and the music room's two track buttons (normal, current).
    DEMO_FID_ALBUM_THUMBS = 441,
    DEMO_ALBUM_ROWS = 3,
    DEMO_FID_REPLAY_THUMB = 444,
    DEMO_FID_TRACK_BUTTONS = 445,
    DEMO_TRACKS = 2,
    DEMO_GRAPHIC_COUNT = 449,
    DEMO_SCENE_FADE_FRAMES = 30,
};

struct DEMO_PICTURE {
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;            // written as 32-bit BMP with alpha, else 24-bit
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
};

// Entry i of graphic.dat (0 to DEMO_GRAPHIC_COUNT - 1) for a screen of the given size.
DEMO_PICTURE DemoPic_Make(int32_t entry, int32_t screenW, int32_t screenH);
// The BMP file image of a picture.
std::vector<uint8_t> DemoPic_Bmp(const DEMO_PICTURE& picture);
// Writes the file image to a host path; false on failure.
bool DemoPic_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
