/*
 * Turns Unix paths into ones the running build can open, and moves sound bytes between files and
 * vectors. Fixture and scratch paths go through Snd_HostPath, but Snd_ReadFile opens its path as
 * given.
 */
#include "sound_test_util.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

std::string Snd_HostPath(const std::string& unixPath)
{
#ifdef _WIN32
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
#else
    return unixPath;
#endif
}

std::string Snd_Fixture(const std::string& name)
{
    return Snd_HostPath(std::string(ENGINE_FIXTURE_DIR) + "/sound/" + name);
}

std::vector<uint8_t> Snd_ReadFile(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

std::string Snd_TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string dir = Snd_HostPath(std::string(ENGINE_TEST_DATA_DIR) + "/sound");
    std::error_code ec;
    // With ec a failure does not throw, and an existing directory is no error.
    std::filesystem::create_directories(dir, ec);
#ifdef _WIN32
    std::string path = dir + "\\" + name;
#else
    std::string path = dir + "/" + name;
#endif
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

std::vector<int16_t> Snd_AsS16(const std::vector<uint8_t>& bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<int16_t> s(bytes.size() / 2);
    // Low byte first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1.
    for (size_t i = 0; i < s.size(); ++i) s[i] = (int16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}
