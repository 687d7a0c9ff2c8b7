// The message parser and layout over arbitrary texts, and the save-block restore over arbitrary
// bytes; each result is revealed to its end with clicks, and every query is asked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "script/msg.h"

namespace {

class CFUZZ_MEASURE : public CMSG_MEASURE {
public:
    int TextExtent(void*, const char* text, int32_t bytes, int32_t* w, int32_t* h) override
    {
        *w = bytes * 9 + static_cast<unsigned char>(text[0]);
        *h = 17;
        return 0;
    }
};

void Run(CMSG& m)
{
    char text[MSG_SEGMENT_TEXT_BYTES];
    for (int32_t i = 0; i < m.GetSegmentCount(); ++i) {
        int32_t n = 0;
        m.GetSegmentText(i, text, &n);
        if (n >= MSG_SEGMENT_TEXT_BYTES || text[n] != 0) __builtin_trap();
        (void)m.GetRubyText(i);
        (void)m.GetSegmentWindow(i);
        for (int32_t k = 0; k < m.GetShownGlyphs(i); ++k) {
            int32_t r[4], alpha;
            if (m.GetGlyphSpan(i, k, r, &alpha) != 0) __builtin_trap();
        }
    }
    m.LayoutRuby(nullptr, -1);
    m.LayoutRuby(nullptr, 14);
    for (int t = 0; t < 3000; ++t) {
        uint32_t mask;
        if (m.Tick(1.5f, t & 1, &mask) != 1) break;
        m.AnimateWaitIcon(1.0f);
        if (m.TestFlags(MSG_STOPPED)) m.Click(t & 2, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static CFUZZ_MEASURE measure;
    const uint8_t mode = data[0];
    std::vector<char> input(data + 1, data + size);  // exactly sized: no terminator
    if (mode & 0x80) {
        // Save block: the bytes over a default block.
        CMSG m(&measure);
        std::vector<uint8_t> block(MSG_SAVE_BLOCK_SIZE, 0);
        m.SaveState(block.data());
        if (!input.empty()) memcpy(block.data(), input.data(), std::min<size_t>(input.size(), block.size()));
        if (m.LoadState(block.data()) == 0) {
            m.LayoutGlyphs(nullptr, (mode & 1) ? -1 : 16);
            Run(m);
            const char more[] = "a@I@P";
            m.Parse(nullptr, more, 5, 16, nullptr);
            Run(m);
        }
        return 0;
    }
    MSG_VARIABLES vars;
    memset(&vars, '\x88', sizeof(vars));
    CMSG m(&measure);
    m.SetTextStyle(mode & 3, 0, mode & 4, 0);
    m.SetSpeed((mode >> 3) & 7, 0);
    m.SetTextLayout(0, 0, (mode & 0x40) ? 20000 : 1, 2);
    m.SetRubyString(1, "\x82\xa0\x82\xa2");
    const int32_t cell = (mode & 0x20) ? -1 : 16;
    if (m.Parse(nullptr, input.data(), static_cast<int32_t>(input.size()), cell, &vars) == 0) Run(m);
    // The same text again as a continuation of whatever is left.
    if (m.Parse(nullptr, input.data(), static_cast<int32_t>(input.size()), cell, &vars) == 0) Run(m);
    return 0;
}
