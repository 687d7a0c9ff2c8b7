// The sound tests' fake output, for the sound commands' tests.
#include "tests/sound/fake_output.cpp"
