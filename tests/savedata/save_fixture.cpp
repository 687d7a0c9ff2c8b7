/*
 * Defines the static clock and message box state that SaveTest's fakes share.
 */
#include "tests/savedata/save_fixture.h"

uint32_t SaveTest::s_now = 0;
SAVE_LOCAL_TIME SaveTest::s_local = {};
int SaveTest::s_boxes = 0;
int SaveTest::s_boxAnswer = 1;
