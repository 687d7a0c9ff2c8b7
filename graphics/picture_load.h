// The picture loader: reads archive entries (or a loose file) into the pictures of script layers
// and sets those layers up. Pure code: no Windows header.
#pragma once
#include <cstdint>

// Loads count pictures into layers layer .. layer + count - 1 (surfaces 300 + layer + i), from
// entries fid .. fid + count - 1 of the archive `name` under the root path, or from the loose
// file `name` when fid is -1 (one picture). raw: use the entries as stored instead of unpacking
// them into the work memory. keepSrt: keep the layers' position, scale, rotation and alpha.
// One picture that another script layer already shows from the same entry is copied from it.
// 0 loaded; 1 refused or failed (with a trace), every layer then matching what it shows.
int gLoad(int32_t group, int32_t layer, const char* name, int32_t fid, int32_t raw, int32_t count, int32_t keepSrt);

// Frees surface 300 + layer and resets the layer object.
void Layer_Release(int32_t layer);
