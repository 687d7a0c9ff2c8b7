// The heavy 1920 x 1080 scene, composed as the game composes it: the graphics front made with
// its particle emitters, pictures loaded from a graphic.dat written here into script layers,
// and every frame the layers moved and drawn with their blend operations. The scene: a
// background; a full-screen cross-fade between two pictures; eight alpha-drawn characters; one
// layer scaled bilinearly; 256 particles; a message window with three lines of text drawn from
// an atlas. Shared by the frame benchmark and the strip drawing's identity test.
#pragma once
#include <cstdint>
#include <string>

enum : int32_t {
    HEAVY_SCENE_W = 1920,
    HEAVY_SCENE_H = 1080,
    HEAVY_SCENE_MASK = 3,  // scene and window layers
};

// Layers: the cross-fade's work layer n takes its two pictures from layers n + 1 and n + 2.
enum : int32_t {
    HEAVY_LAYER_BACKGROUND = 0,
    HEAVY_LAYER_FADE = 1,       // 2 and 3 hold the pictures faded from and to
    HEAVY_LAYER_CHARACTER = 4,  // 4 to 11
    HEAVY_LAYER_INSET = 12,
    HEAVY_LAYER_SHEET = 13,
    HEAVY_LAYER_WINDOW = 14,
    HEAVY_CHARACTERS = 8,
    HEAVY_LINES = 3,
};

// Makes the front, the layers and the scene's content (graphic.dat in `dir`, which is made when
// missing) and runs `warmFrames` frames so that the particles are born; ok tells whether it
// loaded. The destructor releases the layers, the front and the work memory.
struct HeavyScene {
    bool ok = false;
    int32_t lineX = 0, lineY = 0;

    HeavyScene(const std::string& dir, int warmFrames);
    ~HeavyScene();
    HeavyScene(const HeavyScene&) = delete;
    HeavyScene& operator=(const HeavyScene&) = delete;

    // The three lines of text onto surface 0.
    void Text();
    // One frame at one frame's time step, as the game mode composes surface 0.
    void Frame();
};
