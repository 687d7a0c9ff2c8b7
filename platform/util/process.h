// Starting another program, optionally waiting for it to end; the test for the NT family.
#pragma once
#include <cstdint>

// Makes the program's folder the current directory, starts the program (its path in quotation
// marks, then one blank and the arguments when given) with normal priority, shown normally,
// inheriting no handles. With wait set, waits without a time limit for it to end; with
// exitCode given, reads its exit code. 0 when it started; 1 when it could not be started (also
// for a program path holding a quotation mark, which would change what the line starts).
// The native build starts no programs and answers 1.
int Process_Run(const char* program, const char* arguments, int wait, uint32_t* exitCode);

// 1 when the version information reports the NT platform (the storage path depends on it).
// The native build answers 1.
int System_IsWindowsNT();
