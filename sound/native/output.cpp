// The native build has no sound output of its own; tests hand the device a fake one.
#include "sound/output.h"

ISOUND_OUTPUT* SoundOutput_CreatePlatform() { return nullptr; }
