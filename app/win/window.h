// The game program's entry: runs the whole program and returns its exit code.
#pragma once

int System_WinMain(void* instance, const char* commandLine, int show);
