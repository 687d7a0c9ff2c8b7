#include "platform/util/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The lock file is named by the mutex name in hexadecimal, so any byte of the name is safe.
void CMUTEX::Release()
{
    if (handle) {
        close(static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1);
        handle = nullptr;
    }
}

CMUTEX::~CMUTEX() { Release(); }

int CMUTEX::Acquire(const char* name)
{
    Release();
    if (!name) return 0;
    const char* tmp = getenv("TMPDIR");
    std::string path = (tmp && *tmp) ? tmp : "/tmp";
    path += "/engine-mutex-";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", *p);
        path += hex;
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
    return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
}
