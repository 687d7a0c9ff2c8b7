// The DirectX probe shared by the start-up and the OS services.
#include "platform/dxinfo.h"

CDX_INFO* g_DxInfo = nullptr;
