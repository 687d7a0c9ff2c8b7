// A fresh folder for one test, removed with everything in it at the end. Path() gives the
// program's form (backslashes, trailing backslash) for the code under test, Host() the form for
// the test's own std::filesystem and stdio calls.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> serial{0};
#ifdef _WIN32
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        root = std::string(base) + "found_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(serial++) +
               "\\";
#else
        root = "/tmp/found_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + "\\";
#endif
        std::filesystem::remove_all(Host());
        std::filesystem::create_directories(Host());
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(Host(), ec);
    }
    std::string Path(const std::string& rel = "") const { return root + rel; }
    std::string Host(const std::string& rel = "") const
    {
        std::string s = root + rel;
#ifndef _WIN32
        for (char& c : s) {
            if (c == '\\') c = '/';
        }
#endif
        return s;
    }
    bool Write(const std::string& rel, const std::vector<uint8_t>& bytes) const
    {
        FILE* f = std::fopen(Host(rel).c_str(), "wb");
        if (!f) return false;
        const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }
    std::vector<uint8_t> Read(const std::string& rel) const
    {
        std::vector<uint8_t> out;
        FILE* f = std::fopen(Host(rel).c_str(), "rb");
        if (!f) return out;
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
        return out;
    }

private:
    std::string root;
};
