// The custom mouse cursor, loaded and unloaded by the script's cursor commands and asked on
// every cursor request of the window.
#pragma once
#include <cstdint>

class CCURSOR {
public:
    CCURSOR() : cursor(nullptr) {}
    ~CCURSOR() { Unload(); }
    CCURSOR(const CCURSOR&) = delete;
    CCURSOR& operator=(const CCURSOR&) = delete;

    // Loads a cursor image from a file at the default cursor size and shows it; 1 when it
    // cannot be loaded (the holder is then empty).
    int LoadFromFile(void* instance, const char* file);
    // The same from the program's cursor resource of that number.
    int LoadFromResource(void* instance, uint32_t id);
    // Shows the loaded cursor and answers 1; 0 when none is loaded.
    int Apply();
    // Shows the standard arrow and destroys the cursor, when one is loaded.
    void Unload();
    bool IsLoaded() const { return cursor != nullptr; }

private:
    void* cursor;  // HCURSOR
};

// The program's one cursor resource.
enum { CURSOR_RESOURCE_ID = 107 };

extern CCURSOR g_Cursor;
