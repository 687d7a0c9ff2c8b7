// Paths and files for the sound tests, in both builds (under Wine a Unix path /x/y is Z:\x\y).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string Snd_HostPath(const std::string& unixPath);
// A fixture written by sox at build time.
std::string Snd_Fixture(const std::string& name);
// A tree configured without sox has no fixtures; the tests that read them skip.
#define REQUIRE_SOUND_FIXTURES() \
    if (!ENGINE_HAVE_SOUND_FIXTURES) GTEST_SKIP() << "no sox in this build: no sound fixtures"
std::vector<uint8_t> Snd_ReadFile(const std::string& unixPath);
// A scratch file for one test, made from bytes; returns its path for the loaders.
std::string Snd_TempFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<int16_t> Snd_AsS16(const std::vector<uint8_t>& bytes);
