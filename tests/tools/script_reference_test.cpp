// The committed script reference is the page that the instruction and command lists give now.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/lib/script_reference.h"

// Builds the reference page in memory and compares it byte for byte with the committed one, so a
// change to the lists fails here until the page is made again. A mismatch is narrowed to the first
// differing line, which the failure message shows in both forms together with the command that
// renews the page.
TEST(ScriptReference, CommittedPageMatchesTheLists)
{
    std::string page, error;
    ASSERT_TRUE(ScriptReference_Markdown(&page, &error)) << error;

    const std::string path = std::string(ENGINE_SOURCE_DIR) + "/docs/script-reference.md";
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f) << "cannot read " << path;
    const std::string committed((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

    // The first differing line, so the failure says where the page went stale.
    size_t at = 0;
    while (at < page.size() && at < committed.size() && page[at] == committed[at]) ++at;
    const size_t lineStart = page.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    EXPECT_TRUE(page == committed) << "docs/script-reference.md differs from `sasm ref` at line "
                                   << 1 + std::count(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(from),
                                                     '\n')
                                   << ":\n  made:      " << page.substr(from, page.find('\n', from) - from)
                                   << "\n  committed: " << committed.substr(from, committed.find('\n', from) - from)
                                   << "\nRun: build/native/bin/sasm ref > docs/script-reference.md";
}
