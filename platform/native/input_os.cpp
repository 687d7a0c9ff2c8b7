// Native stand-in for the DirectInput side: the engine opens, and no device can be created.
#include <chrono>

#include "platform/input.h"

namespace {

class CINPUT_OS_NONE : public CINPUT_OS {
public:
    int Open(void*, void*) override { return 0; }
    // The handle is set to null as well as reporting failure, so the caller is not left holding a
    // stale pointer.
    int CreateDevice(int32_t, int32_t, void** device) override
    {
        *device = nullptr;
        return 1;
    }
    void ReleaseDevice(void*) override {}
    void Close() override {}
    int ReadKeyboard(void*, uint8_t*) override { return 1; }
    int ReadMouse(void*, INPUT_MOUSE_RAW*) override { return 1; }
    int ReadPad(void*, INPUT_PAD_RAW*) override { return 1; }
    uint32_t Now() override
    {
        using namespace std::chrono;
        // The cast keeps the low 32 bits, which wrap after about 49.7 days; compare two times by
        // unsigned subtraction, not by order.
        return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void GetMousePos(int32_t* x, int32_t* y) override
    {
        *x = 0;
        *y = 0;
    }
};

}  // namespace

// Each call allocates a separate object, which passes to the caller.
CINPUT_OS* Input_CreateOs() { return new CINPUT_OS_NONE; }
