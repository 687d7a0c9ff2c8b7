// The install tool's whole run, called by its entry point: single-instance check, command line,
// table, question, folder dialog, progress dialog with the copy job, final messages. Returns
// the process exit code.
#pragma once

int Install_Main(void* instance, const char* commandLine);
