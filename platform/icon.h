// The window's small icon when it comes from a file.
#pragma once

class CICON {
public:
    CICON() : icon(nullptr), window(nullptr) {}
    ~CICON() { Unload(); }
    CICON(const CICON&) = delete;
    CICON& operator=(const CICON&) = delete;

    // Loads an icon image from a file at the default size and makes it the window's small
    // icon; 1 when it cannot be loaded.
    int Load(void* instance, void* window, const char* file);
    // Removes the small icon from the window and destroys it.
    void Unload();
    bool IsLoaded() const { return icon != nullptr; }

private:
    void* icon;    // HICON
    void* window;  // HWND it was set on
};

extern CICON g_Icon;
