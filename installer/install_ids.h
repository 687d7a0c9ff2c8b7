// Resource numbers of the install tool's dialogs, shared by the resource script and the code.
#pragma once

#define IDD_INSTALL_FOLDER 106
#define IDD_INSTALL_PROGRESS 107

#define IDC_INSTALL_FOLDER_EDIT 1002
#define IDC_INSTALL_BROWSE 1003
#define IDC_INSTALL_PROGRESS 1009
#define IDC_INSTALL_STATE 1010
#define IDC_INSTALL_REQUIRED_GB 1011
#define IDC_INSTALL_FREE_GB 1012
#define IDC_INSTALL_REQUIRED_MB 1013
#define IDC_INSTALL_FREE_MB 1014

// In the progress dialog the same numbers name the folder, status and percentage texts.
#define IDC_PROGRESS_FOLDER 1010
#define IDC_PROGRESS_STATUS 1011
#define IDC_PROGRESS_PERCENT 1012
