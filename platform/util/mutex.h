// The single-instance mutex holder: a named system-wide mutex that this process owns while it
// runs. Windows: a named mutex (platform/util/win/mutex.cpp). Native build: an advisory lock
// on a file in the temporary folder (platform/util/native/mutex.cpp).
#pragma once

class CMUTEX {
public:
    CMUTEX() : handle(nullptr) {}
    ~CMUTEX();
    CMUTEX(const CMUTEX&) = delete;
    CMUTEX& operator=(const CMUTEX&) = delete;

    // Closes a handle held from before, creates or opens the named mutex and tries to take it
    // without waiting: 1 when this process now owns it, 0 when another process does (also when
    // the mutex was left abandoned) or it cannot be made.
    int Acquire(const char* name);

private:
    void Release();
    void* handle;
};
