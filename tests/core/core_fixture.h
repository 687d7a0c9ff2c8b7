// Shared helpers of the core tests: a scratch folder laid out like a game folder, a fake of the
// start-up's OS services, and a configuration written with the configuration writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/system_os.h"

namespace core_test {

// The path with backslashes, as the engine writes paths; the file object of either build opens it.
std::string EnginePath(const std::string& hostPath);
// The host form of an engine path, for the test's own file writes.
std::string HostPath(const std::string& enginePath);

// A fresh folder (engine form, ending in a backslash) with an empty "base\" inside.
std::string MakeScratchFolder(const char* name);

void WriteFile(const std::string& enginePath, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& enginePath);

// The system block of a small working configuration; tests append lines to change it.
std::string BaseConfigText();

// Writes base\config.dat from the description into folder; false when the writer refused it.
bool WriteConfig(const std::string& folder, const std::string& text);

// Replaces g_SystemOs with recording fakes for the lifetime of the object.
struct FakeOs {
    FakeOs();
    ~FakeOs();

    int32_t desktopW = 1920, desktopH = 1080;
    int answer = 1;  // what every box answers
    int isNT = 1;
    std::string documents;  // empty: the query fails
    uint32_t dxVersion = 0x90000;
    std::vector<std::string> boxes;  // texts of the boxes shown
    std::vector<std::string> ran;    // programs started
    int closeRequests = 0;
    bool hasWindow = false;
    SYSTEM_RECT rect = {0, 0, 0, 0};
    int32_t virtualW = 1920, virtualH = 1080;
    uint32_t now = 1000;

    static FakeOs* current;

private:
    SYSTEM_OS saved;
};

// A scratch folder for a run of the real start-up: the environment record cleared with the
// folder as the program's folder, and the fake's Documents folder inside it. Returns the folder.
std::string PrepareStart(const char* name, FakeOs& os);

}  // namespace core_test
