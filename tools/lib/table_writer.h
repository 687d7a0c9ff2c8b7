// Writers of the install tool's tab-separated tables ("update.ini"), for tests and the demo
// build. Texts are written as given (code page 932 bytes when they come from this tree's narrow
// literals).
#pragma once
#include <string>
#include <vector>

// The lines joined with tabs, each ended by eol.
std::string TextTable_Build(const std::vector<std::vector<std::string>>& lines, const char* eol = "\r\n");

struct INSTALL_TABLE_SPEC {
    std::string caption = "Setup";
    std::string title = "Game";
    std::string folderName = "Game";
    std::string uninstallKey = "Game";
    std::vector<std::string> question = {"Install?"};
    int requiredMB = 1;
    std::vector<std::string> status = {"Copying files..."};
    std::vector<std::string> folders;
    std::vector<std::string> files;
    bool withComments = true;  // a comment line and an empty line between the sections
};

// The install table in the tool's line layout.
std::string InstallTable_Build(const INSTALL_TABLE_SPEC& spec);
// Writes text to a file; 0 ok.
int TextTable_WriteFile(const char* path, const std::string& text);
