// Little-endian reads and writes of 16- and 32-bit fields in byte buffers, the layout of every
// file, save and script format the system uses. The caller checks that the bytes are there.
#pragma once
#include <cstdint>
#include <vector>

inline uint16_t Bytes_GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t Bytes_GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t Bytes_GetI32(const uint8_t* p) { return static_cast<int32_t>(Bytes_GetU32(p)); }

inline void Bytes_PutU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Bytes_PutU32(uint8_t* p, uint32_t v)
{
    Bytes_PutU16(p, v);
    Bytes_PutU16(p + 2, v >> 16);
}

inline void Bytes_PutI32(uint8_t* p, int32_t v) { Bytes_PutU32(p, static_cast<uint32_t>(v)); }

// Appends the field at the end of `out`.
inline void Bytes_AppendU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Bytes_AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    Bytes_AppendU16(out, v);
    Bytes_AppendU16(out, v >> 16);
}
