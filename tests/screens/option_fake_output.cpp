// The sound tests' fake output, for the option screen's previews.
#include "tests/sound/fake_output.cpp"
