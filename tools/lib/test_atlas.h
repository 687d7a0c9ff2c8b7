// A font atlas for the text benchmarks: ranges 0 to 3 with a soft-edged ring in every 24-pixel
// cell, so every glyph has opaque, clear and soft coverage.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> TestAtlas_Rings();
