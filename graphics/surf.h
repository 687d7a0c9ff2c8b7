// The reserved surface numbers of the renderer, shared by every subsystem.
#pragma once
#include <cstdint>

enum SURF : uint32_t {
    SURF_BACKBUFFER = 0,      // the frame, screen size, presented every frame
    SURF_FILTER_WORK = 1,     // work surface of the screen filter, screen size
    SURF_TRAIL = 2,           // previous output kept by the trail effect, screen size
    SURF_FADE = 3,            // colour of the script fade, screen size
    SURF_MODE_FADE = 4,       // colour of the modes' fade in and out, screen size
    SURF_THUMBNAIL = 5,       // save thumbnail
    SURF_LOADING_BACK = 6,    // screen area saved under the loading indicator
    SURF_COMPOSITE_TEMP = 7,  // temporary of a composite of a layer picture onto itself
    SURF_DIALOG_DIM = 8,      // dimming surface of the dialog box, screen size
    SURF_DIALOG_TEXT = 9,     // text of the dialog box
    SURF_HELP_TEXT = 19,      // help-bar text
    SURF_SYSTEM_IMAGE = 25,   // 25 to 74: entries 0 to 49 of the system picture archive
    SURF_SYSTEM_IMAGE_COUNT = 50,
    SURF_MSG_LINE = 100,  // 100 to 131: message text segment i
    SURF_MSG_LINE_COUNT = 32,
    SURF_RUBY_LINE = 200,  // 200 to 231: ruby of message segment i
    SURF_RUBY_LINE_COUNT = 32,
    SURF_TEXT_OVERLAY = 299,  // text overlay of a layer
    SURF_LAYER = 300,         // 300 + n: picture of script layer n; 364 the scratch layer
    SURF_MSGLOG_LINE = 400,   // 400 to 431: lines of the message-log pages
    SURF_MSGLOG_LINE_COUNT = 32,
    SURF_MODE = 600,                   // 600 and up: the current mode's pictures
    SURF_TEMP_DISPLACE = 0xFFFFFFFEu,  // snapshot of the displacement, kept between calls
    SURF_TEMP_BLUR = 0xFFFFFFFFu,      // temporary of the blur by scaling
};
