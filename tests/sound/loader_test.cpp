// The loaders against files written by sox, compared with sox's own decode, and against
// damaged RIFF inputs built by the WAVE writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "sound/loader.h"
#include "sound_test_util.h"
#include "tools/lib/wave_writer.h"

namespace {

// Reads pieces of up to chunk bytes until a read delivers none, which is how the end shows. The
// guard bounds the loop, so a loader that never reports its end cannot hang the test.
std::vector<uint8_t> ReadAll(CSOUND_LOADER& l, uint32_t chunk)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(chunk);
    for (int guard = 0; guard < 1000000; ++guard) {
        uint32_t got = 0;
        EXPECT_TRUE(l.Read(buf.data(), chunk, &got));
        if (got == 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    return out;
}

// Places a file's bytes inside a bigger one, as an archive entry, and returns its offset.
std::string AsEntry(const std::string& name, const std::vector<uint8_t>& file, uint32_t* offset)
{
    // The entry starts at byte 1000 and is followed by 777 bytes of another filler, so a loader
    // that ignores the offset or runs past the entry's size picks up bytes that do not belong to
    // the sound.
    std::vector<uint8_t> archive(1000, 0x5A);
    *offset = (uint32_t)archive.size();
    archive.insert(archive.end(), file.begin(), file.end());
    archive.insert(archive.end(), 777, 0xA5);
    return Snd_TempFile(name, archive);
}

struct PcmCase {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
};

}  // namespace

TEST(PcmLoader, MatchesSoxSampleForSample)
{
    REQUIRE_SOUND_FIXTURES();
    const PcmCase cases[] = {
        {"pcm16s", 2, 22050, 16}, {"pcm16m", 1, 11025, 16}, {"pcm8m", 1, 8000, 8}, {"pcm8s", 2, 11025, 8}};
    for (const PcmCase& c : cases) {
        // Names the case in every failure message below. A failed ASSERT still leaves the whole
        // test, so later cases do not run then.
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> raw = Snd_ReadFile(Snd_Fixture(std::string(c.name) + ".raw"));
        ASSERT_FALSE(raw.empty());
        CSOUND_LOADER_PCM l;
        ASSERT_TRUE(l.Open(Snd_Fixture(std::string(c.name) + ".wav").c_str(), nullptr, 0, 0));
        PCM_FORMAT f = l.GetPcmFormat();
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.samplesPerSec, c.rate);
        EXPECT_EQ(f.bitsPerSample, c.bits);
        EXPECT_EQ(l.GetDataSize(), raw.size());
        // The length counts frames, one sample for each channel, and blockAlign is the bytes in a
        // frame: 1000 frames of 16-bit stereo are 4000 bytes.
        EXPECT_EQ(l.GetLength() * f.blockAlign, raw.size());
        EXPECT_EQ(l.GetLoopStart(), 0u);
        // A sound without loop points spans the whole length: the loop starts at frame 0 and ends
        // one past the last frame.
        EXPECT_EQ(l.GetLoopEnd(), l.GetLength());
        EXPECT_EQ(ReadAll(l, 1000), raw);
        EXPECT_TRUE(l.IsEnd());

        // Seek to a frame, read a slice; the data size itself is a valid end, one frame more is not.
        const uint32_t frame = l.GetLength() / 3;
        // The full read above left the loader at its end, so this also checks that seeking back
        // clears the end state.
        ASSERT_TRUE(l.Seek(frame));
        EXPECT_FALSE(l.IsEnd());
        EXPECT_EQ(l.Tell(), frame);
        std::vector<uint8_t> slice(64 * f.blockAlign);
        uint32_t got = 0;
        ASSERT_TRUE(l.Read(slice.data(), (uint32_t)slice.size(), &got));
        ASSERT_EQ(got, slice.size());
        // Seek and Tell work in frames while raw holds bytes, hence the factor blockAlign.
        EXPECT_TRUE(std::equal(slice.begin(), slice.end(), raw.begin() + frame * f.blockAlign));
        EXPECT_TRUE(l.Seek(l.GetLength()));
        EXPECT_TRUE(l.IsEnd());
        EXPECT_FALSE(l.Seek(l.GetLength() + 1));
        // The refused seek must leave the position where the seek before it put it.
        EXPECT_EQ(l.Tell(), l.GetLength());
    }
}

TEST(PcmLoader, EntryInsideAnArchiveAndMemoryImage)
{
    REQUIRE_SOUND_FIXTURES();
    std::vector<uint8_t> file = Snd_ReadFile(Snd_Fixture("pcm16s.wav"));
    std::vector<uint8_t> raw = Snd_ReadFile(Snd_Fixture("pcm16s.raw"));
    uint32_t offset = 0;
    std::string path = AsEntry("pcm_entry.dat", file, &offset);
    CSOUND_LOADER_PCM l;
    ASSERT_TRUE(l.Open(path.c_str(), nullptr, offset, (uint32_t)file.size()));
    EXPECT_EQ(ReadAll(l, 4096), raw);
    // A second open keeps the first sound.
    EXPECT_FALSE(l.Open(Snd_Fixture("pcm8m.wav").c_str(), nullptr, 0, 0));
    EXPECT_EQ(l.GetPcmFormat().channels, 2);
    l.Close();
    EXPECT_FALSE(l.IsOpen());

    CSOUND_LOADER_PCM m;
    // A null path with a data pointer opens the image in memory. The piece size of 333 is no
    // multiple of the 4-byte frame, so reads also have to resume in the middle of a frame.
    ASSERT_TRUE(m.Open(nullptr, file.data(), 0, (uint32_t)file.size()));
    EXPECT_EQ(ReadAll(m, 333), raw);
}

TEST(PcmLoader, ChunkLayouts)
{
    // Four 16-bit little-endian mono frames with the values 1 to 4.
    const std::vector<uint8_t> samples = {1, 0, 2, 0, 3, 0, 4, 0};
    struct Row {
        const char* what;
        std::vector<uint8_t> file;
        bool opens;
    };
    std::vector<uint8_t> fmt16;
    {
        // The 16 bytes of a "fmt " chunk for 16-bit mono 8000 Hz.
        WAVE_WRITER w;
        w.Fmt(1, 1, 8000, 2, 16);
        std::vector<uint8_t> b = w.Build();
        // The RIFF head takes 12 bytes and the chunk's id and size 8 more, so the payload starts
        // at byte 20 and its 16 bytes end before 36.
        fmt16.assign(b.begin() + 20, b.begin() + 36);
    }
    std::vector<Row> rows;
    // RIFF follows a chunk of odd size with a pad byte that the size does not count: a 3-byte
    // payload takes 4 bytes. A loader that misses this looks for the next chunk one byte early.
    rows.push_back({"odd chunks between fmt and data",
                    WAVE_WRITER()
                        .Fmt(1, 1, 8000, 2, 16)
                        .Chunk("LIST", {1, 2, 3})
                        .Chunk("junk", {9})
                        .Chunk("data", samples)
                        .Build(),
                    true});
    // Only bext is expected to be accepted ahead of the fmt chunk; the next row puts LIST there
    // and must be refused.
    rows.push_back(
        {"bext first, fmt right behind it",
         WAVE_WRITER().Chunk("bext", std::vector<uint8_t>(602, 0)).Chunk("fmt ", fmt16).Chunk("data", samples).Build(),
         true});
    rows.push_back({"another chunk first",
                    WAVE_WRITER().Chunk("LIST", {0, 0, 0, 0}).Fmt(1, 1, 8000, 2, 16).Chunk("data", samples).Build(),
                    false});
    // The two extra zero bytes are an empty format extension. They make the chunk 18 bytes long,
    // and the PCM loader takes just the 16-byte form.
    rows.push_back(
        {"18-byte fmt chunk", WAVE_WRITER().Fmt(1, 1, 8000, 2, 16, {0, 0}).Chunk("data", samples).Build(), false});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CSOUND_LOADER_PCM l;
        std::string p = Snd_TempFile("layout.wav", r.file);
        ASSERT_EQ(l.Open(p.c_str(), nullptr, 0, 0), r.opens);
        if (r.opens) {
            EXPECT_EQ(l.GetLength(), 4u);
            // Pieces of 3 bytes against 2-byte frames: the 8 bytes arrive as 3, 3 and 2.
            EXPECT_EQ(ReadAll(l, 3), samples);
        }
    }
    // A data chunk of size 0 opens and is at its end at once.
    CSOUND_LOADER_PCM e;
    std::string p = Snd_TempFile("empty.wav", Wave_MakePcm(2, 44100, 16, {}));
    ASSERT_TRUE(e.Open(p.c_str(), nullptr, 0, 0));
    EXPECT_TRUE(e.IsEnd());
    EXPECT_EQ(e.GetLength(), 0u);
    EXPECT_EQ(e.GetDataSize(), 0u);
}

TEST(RiffLoaders, HostileInputsAreRefused)
{
    const std::vector<uint8_t> pcm = {0, 0, 0, 0};
    std::vector<uint8_t> ima(256, 0);  // one mono block of 256 bytes, step index 0
    struct Row {
        const char* what;
        std::vector<uint8_t> file;
        bool adpcm;
    };
    std::vector<uint8_t> notRiff = Wave_MakePcm(1, 8000, 16, pcm);
    // Breaks the first letter of the RIFF id; below, byte 8 is the first letter of WAVE, after the
    // 4-byte id and the 4-byte size.
    notRiff[0] = 'X';
    std::vector<uint8_t> notWave = Wave_MakePcm(1, 8000, 16, pcm);
    notWave[8] = 'X';
    std::vector<uint8_t> truncated = Wave_MakePcm(1, 8000, 16, pcm);
    // Byte 30 lies inside the fmt payload, which runs from 20 to 36, so not even the format is
    // complete.
    truncated.resize(30);
    std::vector<uint8_t> dataCut = Wave_MakePcm(1, 8000, 16, std::vector<uint8_t>(400, 0));
    // The header still states 400 bytes of data, but the file now ends 100 bytes short of that.
    dataCut.resize(dataCut.size() - 100);
    // The ADPCM format extension: its size, 2, then the frames in a block, 0x01F9 = 505. A mono
    // block of 256 bytes has a 4-byte header holding one sample and 252 bytes with two samples
    // each, 1 + 504.
    const std::vector<uint8_t> ext = {2, 0, 0xF9, 0x01};
    // In the wrapping row the junk payload starts at byte 44, and 44 + 0xFFFFFFF8 is 36 in 32
    // bits, the start of the same chunk, so an unchecked walk would circle forever. A RIFF size of
    // 28 counts from byte 8 and ends at 36, just before the data chunk. An ADPCM block needs 4
    // header bytes for each channel, so a stereo block of 4 bytes is too small.
    const Row rows[] = {
        {"no RIFF", notRiff, false},
        {"no WAVE", notWave, false},
        {"shorter than the head", truncated, false},
        {"ADPCM tag for the PCM loader", WAVE_WRITER().Fmt(17, 1, 8000, 256, 4, ext).Chunk("data", ima).Build(), false},
        {"PCM tag for the ADPCM loader", Wave_MakePcm(1, 8000, 16, pcm), true},
        {"zero channels", WAVE_WRITER().Fmt(1, 0, 8000, 2, 16).Chunk("data", pcm).Build(), false},
        {"zero block align", WAVE_WRITER().Fmt(1, 1, 8000, 0, 16).Chunk("data", pcm).Build(), false},
        {"data runs past the file", WAVE_WRITER().Fmt(1, 1, 8000, 2, 16).Chunk("data", pcm, 0xFFFFFFF0).Build(), false},
        {"data cut short", dataCut, false},
        {"chunk size that wraps the cursor",
         WAVE_WRITER().Fmt(1, 1, 8000, 2, 16).Chunk("junk", {}, 0xFFFFFFF8).Chunk("data", pcm).Build(0xFFFFFFF0),
         false},
        {"bext size past the file", WAVE_WRITER().Chunk("bext", {0, 0, 0, 0}, 0xFFFFFFF0).Build(), false},
        {"RIFF size ends before any chunk", WAVE_WRITER().Fmt(1, 1, 8000, 2, 16).Chunk("data", pcm).Build(28), false},
        {"no data chunk", WAVE_WRITER().Fmt(1, 1, 8000, 2, 16).Chunk("junk", pcm).Build(), false},
        {"three ADPCM channels",
         WAVE_WRITER().Fmt(17, 3, 8000, 768, 4, ext).Chunk("data", std::vector<uint8_t>(768)).Build(), true},
        {"ADPCM block smaller than its headers",
         WAVE_WRITER().Fmt(17, 2, 8000, 4, 4, ext).Chunk("data", std::vector<uint8_t>(8)).Build(), true},
        {"ADPCM zero block align", WAVE_WRITER().Fmt(17, 1, 8000, 0, 4, ext).Chunk("data", ima).Build(), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string p = Snd_TempFile("hostile.wav", r.file);
        // Owns the loader through the base type, so one check of IsOpen serves both kinds, and
        // frees it before the next row writes the same file name.
        std::unique_ptr<CSOUND_LOADER> keep;
        bool opened;
        if (r.adpcm) {
            CSOUND_LOADER_ADPCM* l = new CSOUND_LOADER_ADPCM;
            keep.reset(l);
            opened = l->Open(p.c_str(), nullptr, 0, 0);
        } else {
            CSOUND_LOADER_PCM* l = new CSOUND_LOADER_PCM;
            keep.reset(l);
            opened = l->Open(p.c_str(), nullptr, 0, 0);
        }
        EXPECT_FALSE(opened);
        EXPECT_FALSE(keep->IsOpen());
        // The same bytes as a memory image.
        CSOUND_LOADER_PCM m;
        // Only the rows for the PCM loader are repeated from memory.
        if (!r.adpcm) {
            EXPECT_FALSE(m.Open(nullptr, r.file.data(), 0, (uint32_t)r.file.size()));
        }
    }
    // An image shorter than its stated data is refused too.
    std::vector<uint8_t> ok = Wave_MakePcm(1, 8000, 16, std::vector<uint8_t>(100, 0));
    CSOUND_LOADER_PCM m;
    // One byte less than the header promises is enough for a refusal. The same object then opens
    // the full image, so a failed open must leave the loader fit for another try.
    EXPECT_FALSE(m.Open(nullptr, ok.data(), 0, (uint32_t)ok.size() - 1));
    EXPECT_TRUE(m.Open(nullptr, ok.data(), 0, (uint32_t)ok.size()));
}

TEST(AdpcmLoader, MatchesSoxAndStreamsTheSameSamples)
{
    REQUIRE_SOUND_FIXTURES();
    for (const char* name : {"imam", "imas"}) {
        SCOPED_TRACE(name);
        std::vector<int16_t> ref = Snd_AsS16(Snd_ReadFile(Snd_Fixture(std::string(name) + ".raw")));
        ASSERT_FALSE(ref.empty());
        CSOUND_LOADER_ADPCM l;
        ASSERT_TRUE(l.Open(Snd_Fixture(std::string(name) + ".wav").c_str(), nullptr, 0, 0));
        PCM_FORMAT stored = l.GetFormat(), pcm = l.GetPcmFormat();
        EXPECT_EQ(stored.formatTag, 17);
        EXPECT_EQ(pcm.formatTag, 1);
        EXPECT_EQ(pcm.bitsPerSample, 16);
        EXPECT_EQ(pcm.blockAlign, 2 * stored.channels);
        // Each channel's 4-byte header yields one sample and every other byte two, at 2 bytes a
        // sample: 4 * (blockAlign - 4 * channels) + 2 * channels, which is 4 * blockAlign - 14 *
        // channels. For a stereo block of 2048 bytes that is 8192 - 28 = 8164.
        EXPECT_EQ(l.GetDataSize(), l.GetBlockCount() * (4u * stored.blockAlign - 14u * stored.channels));
        EXPECT_EQ(l.GetDataSize(), l.GetLength() * pcm.blockAlign);

        std::vector<uint8_t> whole(l.GetDataSize());
        ASSERT_EQ(l.DecodeAll(whole.data()), whole.size());
        std::vector<int16_t> got = Snd_AsS16(whole);
        // sox may stop short of the last block's padding; everything it gives must match.
        ASSERT_GE(got.size(), ref.size());
        // blockAlign / 2 is the channel count for 16-bit samples, so the surplus may be at most
        // 2041 frames.
        EXPECT_LE(got.size() - ref.size(), (size_t)pcm.blockAlign / 2 * 2041);
        EXPECT_TRUE(std::equal(ref.begin(), ref.end(), got.begin()));

        // Read delivers the decoded sound, in any piece size, and Seek lands mid-block.
        CSOUND_LOADER_ADPCM s;
        ASSERT_TRUE(s.Open(Snd_Fixture(std::string(name) + ".wav").c_str(), nullptr, 0, 0));
        // 1234 is no multiple of a 4-byte stereo frame, so pieces also split frames. The result
        // must equal what DecodeAll gave in one go.
        EXPECT_EQ(ReadAll(s, 1234), whole);
        EXPECT_TRUE(s.IsEnd());
        // ADPCM samples build on the ones before them, so a position within a block can only be
        // reached by decoding from that block's header.
        const uint32_t frame = s.GetLength() / 2 + 17;
        ASSERT_TRUE(s.Seek(frame));
        EXPECT_EQ(s.Tell(), frame);
        std::vector<uint8_t> slice(5000 * pcm.blockAlign);
        uint32_t n = 0;
        ASSERT_TRUE(s.Read(slice.data(), (uint32_t)slice.size(), &n));
        ASSERT_EQ(n, slice.size());
        EXPECT_TRUE(std::equal(slice.begin(), slice.end(), whole.begin() + frame * pcm.blockAlign));
        EXPECT_FALSE(s.Seek(s.GetLength() + 1));
    }
}

TEST(AdpcmLoader, BlockDecoding)
{
    // A stereo block of 2048 bytes decodes to 8164 bytes (2041 frames).
    const std::vector<uint8_t> ext = {2, 0, 0xF9, 0x07};
    std::vector<uint8_t> blocks(2 * 2048, 0x37);
    // Each channel's header is 4 bytes: a 16-bit first sample, the step index at byte 2 and a
    // spare byte. The indices of the second block therefore sit at 2050 and 2054.
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c) blocks[b * 2048 + 4 * c + 2] = 10;  // step indices
    std::string p = Snd_TempFile(
        "ima2048.wav",
        WAVE_WRITER().Fmt(17, 2, 44100, 2048, 4, ext).Chunk("fact", {0, 0, 0, 0}).Chunk("data", blocks).Build());
    CSOUND_LOADER_ADPCM l;
    ASSERT_TRUE(l.Open(p.c_str(), nullptr, 0, 0));
    EXPECT_EQ(l.GetLength(), 2u * 2041);
    std::vector<uint8_t> out(l.GetDataSize());
    // The count claims 100 bytes beyond the two blocks. Only whole blocks may be decoded, and the
    // rest must stay unread because the vector ends there.
    EXPECT_EQ(l.DecodeBlocks(out.data(), blocks.data(), (uint32_t)blocks.size() + 100), 2 * 8164);

    // The nibble rule: step 7 at index 0; nibble 7 adds 7/8 + 7/4 + 7/2 + 7 and moves the index by 8.
    int32_t pred = 0, index = 0;
    // The shifts give 0 + 1 + 3 + 7 = 11. The predictor and index are updated in place, so the
    // next call continues from 11 and index 8.
    EXPECT_EQ(Ima_DecodeNibble(&pred, &index, 7), 0 + (7 >> 3) + (7 >> 2) + (7 >> 1) + 7);
    EXPECT_EQ(index, 8);
    EXPECT_EQ(Ima_DecodeNibble(&pred, &index, 8), 11 - (16 >> 3));  // sign bit, magnitude 0, step 16
    // A nibble of small magnitude lowers the index by one, 8 to 7, after the value went from 11 to
    // 9.
    EXPECT_EQ(index, 7);
    pred = 32000;
    index = 88;
    EXPECT_EQ(Ima_DecodeNibble(&pred, &index, 7), 32767);  // clamped
    // The index is clamped as well: 88 + 8 would run past the last entry of the step table.
    EXPECT_EQ(index, 88);

    // A block header with a step index above 88 is refused: no whole buffer, and a stream ends.
    std::vector<uint8_t> bad(2 * 256, 0);
    // The second block's header starts at 256, and 89 is the first step index outside the table.
    bad[256 + 2] = 89;
    std::string q = Snd_TempFile("imabad.wav",
                                 WAVE_WRITER().Fmt(17, 1, 8000, 256, 4, {2, 0, 0xF9, 0x01}).Chunk("data", bad).Build());
    CSOUND_LOADER_ADPCM b;
    ASSERT_TRUE(b.Open(q.c_str(), nullptr, 0, 0));
    std::vector<uint8_t> dst(b.GetDataSize());
    // One bad block fails the whole decode, even though the block before it is good.
    EXPECT_EQ(b.DecodeAll(dst.data()), 0u);
    CSOUND_LOADER_ADPCM s;
    ASSERT_TRUE(s.Open(q.c_str(), nullptr, 0, 0));
    // One mono block of 256 bytes gives 4 * 256 - 14 = 1010 bytes, or 505 frames.
    EXPECT_EQ(ReadAll(s, 100000).size(), 1010u);  // the first block only
    EXPECT_TRUE(s.IsEnd());
}

TEST(OggLoader, MatchesSoxWithinTolerance)
{
    REQUIRE_SOUND_FIXTURES();
    for (const char* name : {"oggs", "oggm"}) {
        SCOPED_TRACE(name);
        std::vector<int16_t> ref = Snd_AsS16(Snd_ReadFile(Snd_Fixture(std::string(name) + ".raw")));
        ASSERT_FALSE(ref.empty());
        std::vector<uint8_t> file = Snd_ReadFile(Snd_Fixture(std::string(name) + ".ogg"));
        uint32_t offset = 0;
        std::string entry = AsEntry(std::string(name) + "_entry.dat", file, &offset);
        // A loose file, and the same stream as an entry inside a bigger file.
        for (int asEntry = 0; asEntry < 2; ++asEntry) {
            CSOUND_LOADER_OGG l;
            if (asEntry) ASSERT_TRUE(l.Open(entry.c_str(), nullptr, offset, (uint32_t)file.size()));
            else ASSERT_TRUE(l.Open(Snd_Fixture(std::string(name) + ".ogg").c_str(), nullptr, 0, 0));
            PCM_FORMAT f = l.GetPcmFormat();
            EXPECT_EQ(f.bitsPerSample, 16);
            EXPECT_EQ(f.blockAlign, 2 * f.channels);
            EXPECT_EQ(l.GetLength() * f.channels, ref.size());
            std::vector<int16_t> got = Snd_AsS16(ReadAll(l, 4096));
            EXPECT_TRUE(l.IsEnd());
            // Has to be an ASSERT, since the loop below indexes got by the length of ref.
            ASSERT_EQ(got.size(), ref.size());
            int worst = 0;
            for (size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(got[i] - ref[i]));
            // Vorbis decoders may round differently, so samples may be off by up to 2 where the
            // PCM and ADPCM tests demand equality.
            EXPECT_LE(worst, 2);

            ASSERT_TRUE(l.Seek(l.GetLength() / 2));
            EXPECT_FALSE(l.IsEnd());
            EXPECT_EQ(l.Tell(), l.GetLength() / 2);
            std::vector<uint8_t> slice(2000 * f.blockAlign);
            uint32_t n = 0;
            ASSERT_TRUE(l.Read(slice.data(), (uint32_t)slice.size(), &n));
            ASSERT_EQ(n, slice.size());
            std::vector<int16_t> s = Snd_AsS16(slice);
            // ref holds single samples, not frames, so the frame sought is multiplied by the
            // channel count.
            const size_t at = (size_t)(l.GetLength() / 2) * f.channels;
            int w2 = 0;
            for (size_t i = 0; i < s.size(); ++i) w2 = std::max(w2, std::abs(s[i] - ref[at + i]));
            EXPECT_LE(w2, 2);
        }
    }
}

TEST(OggLoader, RefusesWhatIsNotAStream)
{
    REQUIRE_SOUND_FIXTURES();
    CSOUND_LOADER_OGG l;
    std::vector<uint8_t> wav = Snd_ReadFile(Snd_Fixture("pcm16m.wav"));
    EXPECT_FALSE(l.Open(nullptr, wav.data(), 0, (uint32_t)wav.size()));  // no memory images
    EXPECT_FALSE(l.Open(Snd_Fixture("pcm16m.wav").c_str(), nullptr, 0, 0));
    EXPECT_FALSE(l.IsOpen());
    EXPECT_FALSE(l.Open(Snd_Fixture("missing.ogg").c_str(), nullptr, 0, 0));
    // An entry cut to half of its stream: the callbacks never read past it.
    std::vector<uint8_t> file = Snd_ReadFile(Snd_Fixture("oggs.ogg"));
    uint32_t offset = 0;
    std::string entry = AsEntry("oggcut.dat", file, &offset);
    CSOUND_LOADER_OGG c;
    // Opening the cut stream may succeed or fail; either is accepted. If it opens, reading has to
    // finish without an error and deliver no more than the stated data size.
    if (c.Open(entry.c_str(), nullptr, offset, (uint32_t)file.size() / 2)) {
        std::vector<uint8_t> all = ReadAll(c, 8192);
        EXPECT_TRUE(c.IsEnd());
        EXPECT_LE(all.size(), (size_t)c.GetDataSize());
    }
    // None of the opens on l succeeded, so Read must refuse before it touches the null pointers,
    // and Seek must refuse even frame 0.
    EXPECT_FALSE(l.Read(nullptr, 10, nullptr));
    EXPECT_FALSE(l.Seek(0));
}
