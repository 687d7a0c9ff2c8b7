// The sound tests' fake output, shared with the boot and frame tests of the core.
#include "tests/sound/fake_output.cpp"
