// The archive reader and the entry decoder, over archives made by the archive writer and over
// hand-made hostile ones. Every decode writes into a buffer followed by a guard region that must
// stay untouched.
#include "platform/dat.h"
#include "platform/workmem.h"
#include "tests/platform/sample_data.h"
#include "tests/platform/temp_folder.h"
#include "tools/lib/dat_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// Builds archives with the writer or by hand, decodes their entries and compares the output with
// the source bytes. One path opens a file through CDAT, loads a range with LoadRange and passes a
// cached entry to Dat_Decode, so Open and a covering LoadRange have to come first. The other path
// assembles a bare blob from BlobHeader, Zlib and Cat and hands it to DecodeBlob with no archive.
// Both decode into a Guarded buffer, and ReferenceLzss supplies the expected bytes for streams the
// writer did not make whole. The work memory tests at the end stand on their own.
const uint8_t kGuardByte = 0xCD;
// Overruns of up to 64 bytes land in the vector and show up in GuardIntact; anything further out
// is beyond the vector.
const size_t kGuard = 64;

// An output buffer of `capacity` bytes with a guard region behind it.
struct Guarded {
    // Inside the initialisers, capacity names the parameter, so bytes gets capacity + 64 bytes of
    // 0xCD. A capacity of 0 still gives a usable pointer with the guard starting at once.
    explicit Guarded(size_t capacity) : capacity(capacity), bytes(capacity + kGuard, kGuardByte) {}
    uint8_t* data() { return bytes.data(); }
    bool GuardIntact() const
    {
        for (size_t i = capacity; i < bytes.size(); ++i) {
            if (bytes[i] != kGuardByte) return false;
        }
        return true;
    }
    // Scans the output area as well as the guard, which proves that a refused decode wrote
    // nothing. A written byte that happens to equal 0xCD would look untouched.
    bool Untouched() const
    {
        for (uint8_t b : bytes) {
            if (b != kGuardByte) return false;
        }
        return true;
    }
    std::vector<uint8_t> Head(size_t n) const { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + n); }
    size_t capacity;
    std::vector<uint8_t> bytes;
};

// Writes little-endian and grows the vector with zeros when the four bytes do not fit, so the same
// call patches a header field or appends to the end. For example 0x1000 is stored as 00 10 00 00.
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    if (v.size() < at + 4) v.resize(at + 4, 0);
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
    v[at + 2] = uint8_t(x >> 16);
    v[at + 3] = uint8_t(x >> 24);
}

// Sets the two header fields these tests rely on: the flags in byte 4 and the unpacked size in
// bytes 8 to 11. The other bytes of the 16 stay zero, and the payload follows directly at offset
// 16.
std::vector<uint8_t> BlobHeader(uint8_t flags, uint32_t unpacked)
{
    std::vector<uint8_t> b(16, 0);
    b[4] = flags;
    PutU32(b, 8, unpacked);
    return b;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> Zlib(const std::vector<uint8_t>& data)
{
    // compressBound gives the worst-case size, so compress2 has room for incompressible data too;
    // it then sets n to the real length, and the resize drops the unused tail.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(n);
    compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 6);
    out.resize(n);
    return out;
}

// The ring decoder exactly as the format describes it, byte by byte, for comparison.
std::vector<uint8_t> ReferenceLzss(const std::vector<uint8_t>& in, uint32_t unpacked)
{
    std::vector<uint8_t> out;
    uint8_t ring[4096] = {};
    // The write position starts at 4096 - 18, where 18 is the longest match (15 + 3). Zero flags
    // force a control byte to be read on the first pass.
    unsigned r = 4078, flags = 0;
    size_t i = 0;
    while (out.size() < unpacked) {
        flags >>= 1;
        if (!(flags & 0x100)) {
            if (i >= in.size()) break;
            // The ones in bits 8 to 15 count the items left. After seven shifts bit 8 is still
            // set, after the eighth it is clear, so one control byte serves exactly eight items,
            // lowest bit first.
            flags = in[i++] | 0xFF00;
        }
        if (flags & 1) {
            if (i >= in.size()) break;
            const uint8_t c = in[i++];
            out.push_back(c);
            ring[r] = c;
            r = (r + 1) & 4095;
        } else {
            if (i + 2 > in.size()) break;
            // The position has 12 bits: the first byte is the low part and the upper nibble of the
            // second byte supplies bits 8 to 11. The bytes EE FF give position 0xFEE = 4078 and
            // length 15 + 3 = 18.
            const unsigned pos = in[i] | ((in[i + 1] & 0xF0) << 4);
            const unsigned len = (in[i + 1] & 0x0F) + 3;
            i += 2;
            // Copying one byte at a time through the ring lets a match read bytes it has itself
            // just written, which repeats a short pattern. The second condition cuts a match off
            // in the middle at the unpacked size.
            for (unsigned k = 0; k < len && out.size() < unpacked; ++k) {
                const uint8_t c = ring[(pos + k) & 4095];
                out.push_back(c);
                ring[r] = c;
                r = (r + 1) & 4095;
            }
        }
    }
    return out;
}

// Passes the capacity without the guard, so the decoder is told the true limit and any write
// beyond it is visible.
uint32_t DecodeBlob(const std::vector<uint8_t>& blob, Guarded& out, uint32_t id)
{
    // An exact-size heap copy, so that the sanitizers see any read past the stored size.
    std::vector<uint8_t> exact(blob);
    return Dat_DecodeBlob(exact.data(), static_cast<uint32_t>(exact.size()), out.data(),
                          static_cast<uint32_t>(out.capacity), id);
}

TEST(DatArchive, WriterRoundTripEveryMode)
{
    TempFolder tmp;
    const std::vector<uint8_t> picture = MakePictureLike(160, 120, 1);
    const std::vector<uint8_t> noise = MakeRandomBytes(50000, 2);
    std::vector<uint8_t> runs(70000);
    // Makes stretches of 37 zeros followed by 74 bytes of a value that rises by one every 1000
    // bytes. The long repeats invite overlapping matches, and 70000 bytes wrap the 4096-byte ring
    // many times.
    for (size_t i = 0; i < runs.size(); ++i) runs[i] = uint8_t((i / 37) % 3 == 0 ? 0 : (i / 1000));
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};

    struct Item {
        const std::vector<uint8_t>* data;
        DAT_STORE_MODE mode;
    };
    // The items hold pointers, so this vector and the ones above must outlive the table.
    const std::vector<uint8_t> empty;
    // The position in this table is the entry's index in the archive. The size checks at the end
    // count on 2 and 3 being the picture as LZSS and as zlib, so new items belong at the end.
    const Item items[] = {
        {&text, DAT_STORE_RAW},   {&picture, DAT_STORE_BLOB}, {&picture, DAT_STORE_LZSS}, {&picture, DAT_STORE_ZLIB},
        {&noise, DAT_STORE_LZSS}, {&noise, DAT_STORE_ZLIB},   {&runs, DAT_STORE_LZSS},    {&runs, DAT_STORE_ZLIB},
        {&empty, DAT_STORE_LZSS}, {&empty, DAT_STORE_ZLIB},   {&empty, DAT_STORE_RAW},
    };
    CDAT_WRITER writer;
    for (const Item& it : items) writer.Add(*it.data, it.mode);
    ASSERT_TRUE(writer.WriteTo(tmp.Host("all.dat")));

    CDAT dat;
    ASSERT_EQ(dat.Open(tmp.Path("all.dat").c_str()), 0);
    ASSERT_EQ(dat.GetCount(), std::size(items));
    EXPECT_EQ(std::string(dat.GetPath()), tmp.Path("all.dat"));
    for (uint32_t i = 0; i < dat.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const Item& it = items[i];
        ASSERT_EQ(dat.LoadRange(i, i + 1), 0);
        // The decoder id comes from the archive and is 10 for LZSS entries alone; the blob and
        // zlib modes share id 0 and are told apart by the blob's flags.
        EXPECT_EQ(dat.GetEntryDecoder(i), it.mode == DAT_STORE_LZSS ? 10u : 0u);
        // A raw entry has no blob header, so its stored size equals the data size and its cached
        // bytes are compared directly instead of being decoded.
        if (it.mode == DAT_STORE_RAW) {
            ASSERT_EQ(dat.GetEntrySize(i), it.data->size());
            if (!it.data->empty()) {
                EXPECT_EQ(0, std::memcmp(dat.GetCachedEntry(i), it.data->data(), it.data->size()));
            }
            continue;
        }
        // The capacity is exactly the unpacked size, which shows that the decoder needs no slack
        // behind the output.
        Guarded out(it.data->size());
        EXPECT_EQ(Dat_Decode(&dat, i, out.data(), uint32_t(out.capacity), dat.GetEntryDecoder(i)), it.data->size());
        EXPECT_TRUE(out.Head(it.data->size()) == *it.data);
        EXPECT_TRUE(out.GuardIntact());
    }
    // The compressing modes did compress the picture.
    EXPECT_LT(dat.GetEntrySize(2), picture.size() / 2);
    EXPECT_LT(dat.GetEntrySize(3), picture.size() / 2);
}

TEST(DatArchive, LoadRangeReadsOneSpanAndLocatesEntries)
{
    TempFolder tmp;
    CDAT_WRITER writer;
    // Sizes run from 100 to 204 bytes, all different, so a wrong offset or size cannot match by
    // chance of equal lengths.
    for (int i = 0; i < 9; ++i) writer.Add(MakeRandomBytes(100 + i * 13, i), DAT_STORE_RAW);
    const std::vector<uint8_t> file = writer.Build();
    ASSERT_TRUE(tmp.Write("r.dat", file));

    CDAT dat;
    ASSERT_EQ(dat.Open(tmp.Path("r.dat").c_str()), 0);
    // The range is half open: entries 5, 6 and 7 are loaded, and the neighbours 4 and 8 must come
    // back as null.
    ASSERT_EQ(dat.LoadRange(5, 8), 0);
    EXPECT_EQ(dat.GetFirstCached(), 5);
    const uint8_t* base = dat.GetCachedEntry(5);
    // Equal distances in memory and in the file show that the three entries sit in one block, laid
    // out as on disk.
    EXPECT_EQ(dat.GetCachedEntry(7) - base, ptrdiff_t(dat.GetEntryOffset(7) - dat.GetEntryOffset(5)));
    for (uint32_t i = 5; i < 8; ++i)
        EXPECT_EQ(0, std::memcmp(dat.GetCachedEntry(i), &file[dat.GetEntryOffset(i)], dat.GetEntrySize(i)));
    EXPECT_EQ(dat.GetCachedEntry(4), nullptr);
    EXPECT_EQ(dat.GetCachedEntry(8), nullptr);

    // Bad ranges fail and leave nothing cached.
    const struct {
        uint32_t first, end;
    } bad[] = {{2, 2}, {3, 2}, {0, 10}, {9, 10}, {0xFFFFFFFF, 0}};
    // These are an empty range, a reversed one, an end beyond the 9 entries, a start at the count,
    // and a start whose successor wraps to 0. The first failure must already drop entries 5 to 7.
    for (const auto& b : bad) {
        EXPECT_EQ(dat.LoadRange(b.first, b.end), 1) << b.first << "," << b.end;
        EXPECT_EQ(dat.GetFirstCached(), -1);
    }
    Guarded out(16);
    // Entry 5 was cached before the failed loads, so a zero here also proves that no stale data is
    // decoded.
    EXPECT_EQ(Dat_Decode(&dat, 5, out.data(), 16, 0), 0u);  // not loaded
    EXPECT_TRUE(out.Untouched());

    dat.Close();
    EXPECT_EQ(dat.GetCount(), 0u);
    EXPECT_STREQ(dat.GetPath(), "");
}

TEST(DatArchive, RangeCutShortAfterOpenFails)
{
    TempFolder tmp;
    CDAT_WRITER writer;
    writer.Add(MakeRandomBytes(1000, 1), DAT_STORE_BLOB);
    writer.Add(MakeRandomBytes(1000, 2), DAT_STORE_BLOB);
    ASSERT_TRUE(writer.WriteTo(tmp.Host("cut.dat")));
    CDAT dat;
    ASSERT_EQ(dat.Open(tmp.Path("cut.dat").c_str()), 0);
    std::error_code ec;
    // The file is shortened after Open because an index outside the file would be refused there.
    // Each blob takes 16 + 1000 bytes behind a 32-byte header, so entry 0 ends at 1048 and
    // survives the cut at 1500, while entry 1 runs past 2000.
    std::filesystem::resize_file(tmp.Host("cut.dat"), 1500, ec);
    // Some systems, Windows among them, can refuse to resize a file that is open elsewhere; the
    // test is then skipped, not failed.
    if (ec) GTEST_SKIP() << "the open archive cannot be shortened here";
    // Loading still works although the cut removed the index, since the entry positions were read
    // at Open.
    EXPECT_EQ(dat.LoadRange(0, 1), 0);
    EXPECT_EQ(dat.LoadRange(1, 2), 1);  // a short read is a failure here
    EXPECT_EQ(dat.GetFirstCached(), -1);
    EXPECT_EQ(dat.GetCachedEntry(1), nullptr);
}

TEST(DatArchive, EmptyAndMissingArchives)
{
    TempFolder tmp;
    ASSERT_TRUE(CDAT_WRITER().WriteTo(tmp.Host("empty.dat")));
    CDAT dat;
    ASSERT_EQ(dat.Open(tmp.Path("empty.dat").c_str()), 0);
    EXPECT_EQ(dat.GetCount(), 0u);
    EXPECT_EQ(dat.LoadRange(0, 1), 1);
    // Opens over an object that already holds an archive; the failure has to leave it with no
    // entries.
    EXPECT_EQ(dat.Open(tmp.Path("missing.dat").c_str()), 1);
    EXPECT_EQ(dat.GetCount(), 0u);
}

// Archives whose header or index do not fit the file must not open.
TEST(DatArchive, HostileIndexIsRefused)
{
    CDAT_WRITER writer;
    writer.Add(MakeRandomBytes(64, 1), DAT_STORE_RAW);
    writer.Add(MakeRandomBytes(64, 2), DAT_STORE_RAW);
    const std::vector<uint8_t> good = writer.Build();  // index at 32 + 128 = 160
    const uint32_t indexAt = 160;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Keeps 20 of the 32 header bytes.
    cases.push_back({"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"index cut short", std::vector<uint8_t>(good.begin(), good.end() - 4)});
    {
        auto b = good;
        // The header holds the entry count at offset 12 and the index offset at offset 8; the next
        // cases patch one or the other.
        PutU32(b, 12, 0xFFFFFFFFu);
        cases.push_back({"huge count", b});
    }
    {
        auto b = good;
        // 0x10000002 x 16 is 0x100000020, which in 32 bits becomes 32, exactly the size of the
        // real two-record index. A size check done in 32 bits would accept it.
        PutU32(b, 12, 0x10000002u);
        cases.push_back({"count x 16 wraps to 32", b});
    }
    {
        auto b = good;
        // Adding the 32 index bytes to 0xFFFFFFF8 in 32 bits would give 24, which lies inside the
        // file.
        PutU32(b, 8, 0xFFFFFFF8u);
        cases.push_back({"index offset past the end", b});
    }
    {
        auto b = good;
        // Index records are 16 bytes, with the offset first and the size at + 4. Entry 1 now
        // starts at 0, below entry 0 at 32.
        PutU32(b, indexAt + 16, 0);
        cases.push_back({"descending offsets", b});
    }
    {
        auto b = good;
        // Entry 1 starts at 96, so a size of 4096 would end it at 4192, far beyond the file.
        PutU32(b, indexAt + 16 + 4, 0x1000);
        cases.push_back({"entry past the end", b});
    }
    {
        auto b = good;
        // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so the end looks small although the start is
        // far outside the file.
        PutU32(b, indexAt + 16, 0xFFFFFFF0u);
        PutU32(b, indexAt + 20, 0x20);
        cases.push_back({"offset + size wraps", b});
    }

    TempFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tmp.Write("h.dat", c.bytes));
        CDAT dat;
        EXPECT_EQ(dat.Open(tmp.Path("h.dat").c_str()), 1);
        EXPECT_EQ(dat.GetCount(), 0u);
        EXPECT_EQ(dat.LoadRange(0, 1), 1);
    }
    // The unpatched archive opens under the same name, so the refusals above come from the patches
    // and not from the set-up.
    ASSERT_TRUE(tmp.Write("h.dat", good));
    CDAT dat;
    EXPECT_EQ(dat.Open(tmp.Path("h.dat").c_str()), 0);
}

// Entries inside a sound archive that fail to decode: each returns its failure value, writes
// nothing past the output and reads nothing past the entry.
TEST(DatDecode, HostileEntriesFailCleanly)
{
    const std::vector<uint8_t> data = MakePictureLike(40, 30, 3);  // 4800 bytes
    const uint32_t n = uint32_t(data.size());
    const std::vector<uint8_t> z = Zlib(data);
    std::vector<uint8_t> damaged = z;
    // Starts at 2 to leave the two-byte zlib header intact, so that decompression begins and fails
    // inside the stream. XOR with a non-zero value changes each byte it hits.
    for (size_t i = 2; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;

    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        uint32_t id;
        uint32_t capacity;
        // Two failure values are told apart: 0 for an entry refused before any output, and
        // 0xFFFFFFFF for a zlib stream that goes wrong once inflating has started and may have
        // written some bytes.
        uint32_t result;
        bool untouched;  // nothing at all written
    };
    const Case cases[] = {
        {"shorter than its header", std::vector<uint8_t>(15, 1), 0, 64, 0, true},
        {"shorter than its header, lzss", std::vector<uint8_t>(8, 1), 10, 64, 0, true},
        {"unpacked size over the capacity", DatWriter_MakeBlob(data.data(), n, DAT_STORE_ZLIB), 0, n - 1, 0, true},
        {"unpacked size over the capacity, lzss", DatWriter_MakeBlob(data.data(), n, DAT_STORE_LZSS), 10, n - 1, 0,
         true},
        {"damaged zlib stream", Cat(BlobHeader(2, n), damaged), 0, n, 0xFFFFFFFFu, false},
        {"truncated zlib stream", Cat(BlobHeader(2, n), std::vector<uint8_t>(z.begin(), z.begin() + z.size() / 2)), 0,
         n, 0xFFFFFFFFu, false},
        {"zlib longer than declared", Cat(BlobHeader(2, 100), z), 0, 100, 0xFFFFFFFFu, false},
        {"zlib longer than declared, room behind", Cat(BlobHeader(2, 100), z), 0, n, 0xFFFFFFFFu, false},
        {"stored entry shorter than its size", Cat(BlobHeader(0, 100), std::vector<uint8_t>(40, 7)), 0, 100, 0, true},
        {"decoder id 11", DatWriter_MakeBlob(data.data(), n, DAT_STORE_BLOB), 11, n, 0, true},
        {"decoder id 0xFFFFFFFF", DatWriter_MakeBlob(data.data(), n, DAT_STORE_BLOB), 0xFFFFFFFFu, n, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded out(c.capacity);
        EXPECT_EQ(DecodeBlob(c.blob, out, c.id), c.result);
        EXPECT_TRUE(out.GuardIntact());
        if (c.untouched) {
            EXPECT_TRUE(out.Untouched());
        }
        // The case is picked by its name, so this string must stay equal to the one in the table.
        // Its capacity is 4800 while the declared size is 100, so the guard alone would miss
        // writes to bytes 100 to 4799.
        if (std::string(c.name) == "zlib longer than declared, room behind") {
            // Cut at the declared size: nothing beyond it written either.
            for (uint32_t i = 100; i < n; ++i) ASSERT_EQ(out.bytes[i], kGuardByte) << i;
        }
    }
}

TEST(DatDecode, LzssEndsAtEntryEndOrUnpackedSize)
{
    const std::vector<uint8_t> data = MakePictureLike(64, 64, 4);
    const std::vector<uint8_t> blob = DatWriter_MakeBlob(data.data(), data.size(), DAT_STORE_LZSS);

    // A declared size smaller than the stream: output stops there.
    {
        std::vector<uint8_t> b = blob;
        // Overwrites the unpacked size in the header and leaves the longer stream behind it as it
        // is.
        PutU32(b, 8, 1000);
        Guarded out(1000);
        EXPECT_EQ(DecodeBlob(b, out, 10), 1000u);
        EXPECT_TRUE(out.GuardIntact());
        EXPECT_TRUE(out.Head(1000) == std::vector<uint8_t>(data.begin(), data.begin() + 1000));
    }
    // A stream cut short: decoding stops at the entry's end (the exact-size copy lets the
    // sanitizers catch an over-read); what was made is right.
    for (size_t cut : {size_t(17), size_t(18), size_t(19), blob.size() / 3, blob.size() - 1}) {
        std::vector<uint8_t> b(blob.begin(), blob.begin() + cut);
        Guarded out(data.size());
        // The declared size is returned even when the stream ends early, so the return value does
        // not tell how much was decoded. The comparison below therefore covers just the bytes the
        // reference produced.
        EXPECT_EQ(DecodeBlob(b, out, 10), data.size());
        EXPECT_TRUE(out.GuardIntact());
        const std::vector<uint8_t> payload(b.begin() + 16, b.end());
        const std::vector<uint8_t> expect = ReferenceLzss(payload, uint32_t(data.size()));
        EXPECT_TRUE(out.Head(expect.size()) == expect) << cut;
    }
}

TEST(DatDecode, LzssMatchesTheRingDecoderOnArbitraryStreams)
{
    // Any byte string is a valid stream; compare with the plain ring decoder, including matches
    // into the zero fill, overlapping matches and ring wrap-around.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::vector<uint8_t> payload = MakeRandomBytes(3000 + seed * 311, seed);
        // Bias some streams towards matches with short distances.
        if (seed % 2) {
            // Clearing the upper nibble also clears bits 8 to 11 of the position whenever the byte
            // is the second one of a match.
            for (size_t i = 0; i < payload.size(); i += 9) payload[i] &= 0x0F;
        }
        // At least 6000 bytes are asked for, more than the 4096-byte ring, so a stream that yields
        // them makes the write position wrap.
        const uint32_t unpacked = uint32_t(payload.size() * 2 + seed * 97);
        const std::vector<uint8_t> expect = ReferenceLzss(payload, unpacked);
        Guarded out(unpacked);
        ASSERT_EQ(DecodeBlob(Cat(BlobHeader(1, unpacked), payload), out, 10), unpacked);
        ASSERT_TRUE(out.Head(expect.size()) == expect) << seed;
        ASSERT_TRUE(out.GuardIntact());
    }
}

TEST(DatDecode, LzssHandMadeStreams)
{
    // A match at position 0, length 5, before any literal: five bytes of the zero fill.
    {
        Guarded out(5);
        // The zero control byte selects a match; 00 02 encodes position 0 and length 2 + 3.
        EXPECT_EQ(DecodeBlob(Cat(BlobHeader(1, 5), {0x00, 0x00, 0x02}), out, 10), 5u);
        EXPECT_TRUE(out.Head(5) == std::vector<uint8_t>(5, 0));
    }
    // A literal at 4078, then a match at position 4078 (the byte just written), length 18.
    {
        Guarded out(19);
        // Control byte 01 means a literal, then a match. The match reads one byte behind the write
        // position, so each copied byte becomes the source of the next: 1 + 18 = 19 times Q.
        EXPECT_EQ(DecodeBlob(Cat(BlobHeader(1, 19), {0x01, 'Q', 0xEE, 0xFF}), out, 10), 19u);
        EXPECT_TRUE(out.Head(19) == std::vector<uint8_t>(19, 'Q'));
    }
}

TEST(DatDecode, FlagBitsAreReadByTheirOwnPathOnly)
{
    const std::vector<uint8_t> bytes = MakeRandomBytes(300, 9);
    const struct {
        uint8_t flags;
        uint32_t id;
    } copied[] = {
        {0, 0}, {0, 10}, {0, 9}, {DAT_BLOB_LZSS, 0}, {DAT_BLOB_ZLIB, 10}, {0xFC, 0}, {0xFC, 10},
    };
    for (const auto& c : copied) {
        Guarded out(300);
        EXPECT_EQ(DecodeBlob(Cat(BlobHeader(c.flags, 300), bytes), out, c.id), 300u);
        EXPECT_TRUE(out.Head(300) == bytes) << int(c.flags) << " " << c.id;
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(DatDecode, ZlibWindowsAndTrailingBytes)
{
    // Includes an empty and a one-byte output and the sizes just below, at and above 2048.
    for (uint32_t size : {0u, 1u, 2047u, 2048u, 2049u, 4096u, 100000u}) {
        std::vector<uint8_t> data = MakeRandomBytes(size, size);
        // Zeroing every third byte makes the random data compressible, so the streams hold more
        // than stored blocks.
        for (size_t i = 0; i < data.size(); i += 3) data[i] = 0;
        // Bytes after the end of the stream inside the entry are not needed and not read.
        const std::vector<uint8_t> blob = Cat(Cat(BlobHeader(2, size), Zlib(data)), std::vector<uint8_t>(5, 0xEE));
        Guarded out(size);
        EXPECT_EQ(DecodeBlob(blob, out, 3), size);
        EXPECT_TRUE(out.Head(size) == data) << size;
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(DatDecode, EntryMustEndInsideTheLoadedRange)
{
    // Entry 0 claims to run over entry 1; loading entry 1 alone cannot decode entry 0, and
    // loading 0..1 gives a span that covers only up to the end of entry 1.
    const std::vector<uint8_t> a = MakeRandomBytes(200, 1);
    std::vector<uint8_t> file(32, 0);
    const std::vector<uint8_t> blob = Cat(BlobHeader(0, 200), a);
    // The header and the 200 data bytes occupy 32 to 248, and the index is then appended at 248.
    file.insert(file.end(), blob.begin(), blob.end());  // entry 0 at 32, 216 bytes
    PutU32(file, 8, uint32_t(file.size()));
    PutU32(file, 12, 2);
    const uint32_t at = uint32_t(file.size());
    PutU32(file, at, 32);
    PutU32(file, at + 4, 216);
    PutU32(file, at + 8, 0);
    PutU32(file, at + 12, 0);
    // Entry 1 lies at 40 to 48, inside entry 0. The offsets still ascend and both ends fit the
    // file, so Open accepts the archive.
    PutU32(file, at + 16, 40);
    PutU32(file, at + 20, 8);
    PutU32(file, at + 24, 0);
    PutU32(file, at + 28, 0);
    TempFolder tmp;
    ASSERT_TRUE(tmp.Write("o.dat", file));
    CDAT dat;
    ASSERT_EQ(dat.Open(tmp.Path("o.dat").c_str()), 0);
    // The 16 bytes loaded hold just the blob header of entry 0: its unpacked size can be read, but
    // its data is not there.
    ASSERT_EQ(dat.LoadRange(0, 2), 0);  // span 32 .. 48
    Guarded out(200);
    EXPECT_EQ(Dat_Decode(&dat, 0, out.data(), 200, 0), 0u);
    EXPECT_TRUE(out.Untouched());
    // Loaded alone, entry 0 gets a span up to its own end at 248, and the same decode succeeds.
    ASSERT_EQ(dat.LoadRange(0, 1), 0);
    EXPECT_EQ(Dat_Decode(&dat, 0, out.data(), 200, 0), 200u);
    EXPECT_TRUE(out.Head(200) == a);
}

TEST(WorkMemory, AlignedSizedAndReplaced)
{
    CWORK_MEMORY mem;
    EXPECT_EQ(mem.GetBuffer(), nullptr);
    ASSERT_EQ(mem.Alloc(16), 0);
    EXPECT_EQ(mem.GetSizeMB(), 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mem.GetBuffer()) % 64, 0u);
    mem.GetBuffer()[0] = 1;
    // Writing the first and the last byte, at index 16777215, shows that the full size is usable
    // from the aligned start.
    mem.GetBuffer()[16u * 1048576u - 1] = 2;  // the last usable byte
    ASSERT_EQ(mem.Alloc(1), 0);               // frees the first buffer
    EXPECT_EQ(mem.GetSizeMB(), 1u);
    EXPECT_EQ(mem.GetSizeBytes(), 1048576u);
    mem.Free();
    EXPECT_EQ(mem.GetBuffer(), nullptr);
    EXPECT_EQ(mem.GetSizeMB(), 0u);
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which by default stops the program on an oversized allocation
// instead of letting it fail.
TEST(WorkMemory, SizeThatCannotBeHadLeavesNoBuffer)
{
    // 4095 TiB: computed in 64 bits, it does not wrap to a small size; it cannot be had.
    CWORK_MEMORY mem;
    // A buffer is held first, so the failed request has to release it and reset the size, not keep
    // the old 2 MB.
    ASSERT_EQ(mem.Alloc(2), 0);
    EXPECT_EQ(mem.Alloc(0xFFFFFFFFu), 1);
    EXPECT_EQ(mem.GetBuffer(), nullptr);
    EXPECT_EQ(mem.GetSizeMB(), 0u);
}
#endif

}  // namespace
