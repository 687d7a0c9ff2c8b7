// Shared helpers of the core tests.
#include "tests/core/core_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/env.h"
#include "tools/lib/config_writer.h"

namespace core_test {

std::string EnginePath(const std::string& hostPath)
{
    std::string s = hostPath;
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

std::string HostPath(const std::string& enginePath)
{
#ifdef _WIN32
    return enginePath;
#else
    std::string s = enginePath;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
#endif
}

std::string MakeScratchFolder(const char* name)
{
    namespace fs = std::filesystem;
    // The folder name depends only on `name`, so a second call with the same name deletes what the
    // first one left.
    fs::path dir = fs::temp_directory_path() / ("engine_core_" + std::string(name));
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Creating "base" also creates the folder above it. Unlike the removal before it, this call
    // takes no error code and throws when it fails.
    fs::create_directories(dir / "base");
    std::string s = EnginePath(dir.string());
    // Callers append names such as "base\\config.dat" directly to the result, so the separator has
    // to be there.
    if (s.back() != '\\') s += '\\';
    return s;
}

void WriteFile(const std::string& enginePath, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps Windows from turning each 0x0A byte into a CR LF pair.
    std::ofstream out(HostPath(enginePath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& enginePath)
{
    std::ifstream in(HostPath(enginePath), std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same result as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string BaseConfigText()
{
    return "[system]\n"
           "windowTitle = TestGame\n"
           "myGamesFolder = TestFolder\n"
           "frameSleepMs = 10\n"
           "workMemoryMB = 1\n"
           "screenWidth = 800\n"
           "screenHeight = 600\n"
           "soundEngineKind = 1\n"
           "systemSound = -1 -1 -1 -1 -1\n";
}

bool WriteConfig(const std::string& folder, const std::string& text)
{
    std::string error;
    return ConfigWriter_WriteFile(text, HostPath(folder + "base\\config.dat").c_str(), &error) == 0;
}

// The entries of g_SystemOs are plain functions without a context argument, so the fakes find
// their object through this pointer. It is null outside a FakeOs lifetime.
FakeOs* FakeOs::current = nullptr;

namespace {
int Box(const char* text, const char*, uint32_t, int)
{
    FakeOs::current->boxes.push_back(text);
    return FakeOs::current->answer;
}
void Desktop(int32_t* w, int32_t* h)
{
    *w = FakeOs::current->desktopW;
    *h = FakeOs::current->desktopH;
}
int IsNT() { return FakeOs::current->isNT; }
int Documents(char* out)
{
    if (FakeOs::current->documents.empty()) return 1;
    // `out` must have room for 260 bytes; a longer path is cut and still terminated.
    snprintf(out, 260, "%s", FakeOs::current->documents.c_str());
    return 0;
}
uint32_t Dx() { return FakeOs::current->dxVersion; }
int Run(const char* path)
{
    FakeOs::current->ran.push_back(path);
    return 0;
}
int Rect(SYSTEM_RECT* r)
{
    if (!FakeOs::current->hasWindow) return 1;
    *r = FakeOs::current->rect;
    return 0;
}
void Virtual(int32_t* w, int32_t* h)
{
    *w = FakeOs::current->virtualW;
    *h = FakeOs::current->virtualH;
}
void Close() { FakeOs::current->closeRequests++; }
void* Dc() { return nullptr; }
void ReleaseDc(void*) {}
uint32_t Now() { return FakeOs::current->now; }
}  // namespace

// The real table is copied before the body overwrites it. Keep one FakeOs alive at a time, because
// the destructor sets `current` to null and not to an earlier object.
FakeOs::FakeOs() : saved(g_SystemOs)
{
    current = this;
    // The functions are matched to the members of SYSTEM_OS by position, so their order matters.
    g_SystemOs = {Box, Desktop, IsNT, Documents, Dx, Run, Rect, Virtual, Close, Dc, ReleaseDc, Now};
}

FakeOs::~FakeOs()
{
    g_SystemOs = saved;
    current = nullptr;
}

std::string PrepareStart(const char* name, FakeOs& os)
{
    std::string folder = MakeScratchFolder(name);
    // This wipes the whole record, so a test must set its own g_Env fields after calling
    // PrepareStart.
    memset(&g_Env, 0, sizeof g_Env);
    snprintf(g_Env.execPath, sizeof g_Env.execPath, "%s", folder.c_str());
    // Only the path is set here; the docs folder itself is not created.
    os.documents = folder + "docs\\";
    return folder;
}

}  // namespace core_test
