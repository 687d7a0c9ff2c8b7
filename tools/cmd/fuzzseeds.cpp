// fuzzseeds: writes the seed corpus of every fuzz target (tests/fuzz/*.cpp) with the content
// writers, one folder per target under OUT: small files of each format in its usual shapes.
// The Ogg Vorbis seeds are made by tools/fuzz_corpus.sh with sox, as the demo's music is.
#include "tools/lib/bmp_palette_writer.h"
#include "tools/lib/config_writer.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/font_atlas_writer.h"
#include "tools/lib/ico_writer.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/script_asm.h"
#include "tools/lib/table_writer.h"
#include "tools/lib/wave_writer.h"

#include "graphics/layer.h"
#include "graphics/particle.h"
#include "script/backlog.h"
#include "sound/channel.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds small inputs in memory, one group of functions per kind of content, and passes each to
// Put, which files it under the target's folder. The output folder and the failure flag are shared
// state: main sets the folder before the first group runs, and an error sets the flag without
// stopping the others. Some targets take a leading selector byte, which Cat puts in front of the
// content. Demo configuration and scripts are read from the source tree, while the other seeds are
// made from values in the code.
std::string g_Out;
// Becomes the exit code. It is set and not cleared again, so one failed seed fails the run
// although later ones are still written.
int g_Failed = 0;

void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::string dir = g_Out + "/" + target;
    // The result is not checked, since the folder already exists from the second seed of a target
    // on; a folder that could not be made shows up as a failed open below.
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "fuzzseeds: cannot write %s\n", path.c_str());
        g_Failed = 1;
    }
    if (f) std::fclose(f);
}

// Copies the object's bytes as they lie in memory, so these seeds follow the struct layout and
// byte order of the build that made them. They have to be made again when a struct changes. A size
// below sizeof(T) cuts the tail off; a larger one would read past the object.
template <typename T>
Bytes Raw(const T& value, size_t size = sizeof(T))
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(p, p + size);
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A file that cannot be opened gives an empty result and no error of its own, so callers have to
// notice that themselves.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Bmp32(uint32_t w, uint32_t h)
{
    std::vector<uint32_t> px(w * h);
    // The top byte stays 0x80 for these small pictures while the lower three vary: pixel 11 is
    // 0x800B2137.
    for (uint32_t i = 0; i < px.size(); ++i) px[i] = 0x80000000u | (i * 0x10305u);
    return Ico_Bmp32(px, w, h);
}

// The width of 7 is no multiple of 4, so an uncompressed 8-bit row needs padding, from 7 bytes to
// 8. Compression follows the BMP header's values: 0 none, 1 RLE8, 2 RLE4, the last two tied to 8
// and 4 bits.
Bytes Palette(int bits, uint32_t compression, bool topDown)
{
    BMP_PALETTE_PICTURE p;
    p.width = 7;
    p.height = 5;
    p.bitsPerPixel = static_cast<uint32_t>(bits);
    p.compression = compression;
    p.topDown = topDown;
    const uint32_t colours = 1u << bits;
    // At most 16 colours are stored even at 8 bits, where 256 are possible; the indexes below are
    // held under the same limit, so none points past the palette.
    for (uint32_t i = 0; i < colours && i < 16; ++i) p.palette.push_back(i * 0x112233u);
    // Dividing by 3 gives runs for the RLE forms to pack: the first row is 0 0 0 1 1 1 2, and the
    // run of 2 goes on in the next row.
    for (int i = 0; i < p.width * p.height; ++i)
        p.indexes.push_back(static_cast<uint8_t>((i / 3) % (colours < 16 ? colours : 16)));
    return BmpPalette_Write(p);
}

void Pictures()
{
    Put("bmp_decode", "rgb24.bmp", SaveImage_Bmp24(5, 3, 10, 20, 30));
    Put("bmp_decode", "argb32.bmp", Bmp32(4, 3));
    Put("bmp_decode", "pal8.bmp", Palette(8, 0, false));
    Put("bmp_decode", "pal8_topdown.bmp", Palette(8, 0, true));
    Put("bmp_decode", "rle8.bmp", Palette(8, 1, false));
    Put("bmp_decode", "rle4.bmp", Palette(4, 2, false));
    Put("bmp_decode", "pal1.bmp", Palette(1, 0, false));
    // One icon holds two pictures of different size and depth, a 32-bit one and a palette one.
    Put("bmp_decode", "icon.ico", Ico_Write(ICO_KIND_ICON, {{Bmp32(4, 4)}, {Palette(8, 0, false)}}));
    ICO_IMAGE cursor{Bmp32(3, 3)};
    cursor.hotX = 1;
    cursor.hotY = 2;
    Put("bmp_decode", "cursor.cur", Ico_Write(ICO_KIND_CURSOR, {cursor}));
}

void Archives()
{
    // The repeated "abc" gives the LZSS and zlib packers matches to encode, and the digits between
    // force literals.
    const Bytes text = Text("abcabcabcabcabcabc0123456789abcabcabcabc");
    // The first byte picks the decoder and capacity when the input is read as one blob.
    Put("dat_decode", "blob_store", Cat({0x40}, DatWriter_MakeBlob(text.data(), text.size(), DAT_STORE_BLOB)));
    Put("dat_decode", "blob_lzss", Cat({0x41}, DatWriter_MakeBlob(text.data(), text.size(), DAT_STORE_LZSS)));
    Put("dat_decode", "blob_zlib", Cat({0x40}, DatWriter_MakeBlob(text.data(), text.size(), DAT_STORE_ZLIB)));
    // The same text in each storage mode, then an entry of no bytes, so the reader also meets an
    // empty one.
    Put("dat_decode", "archive.dat",
        DatWriter_Build({DatWriter_Raw(text), DatWriter_Entry(text, DAT_STORE_BLOB),
                         DatWriter_Entry(text, DAT_STORE_LZSS), DatWriter_Entry(text, DAT_STORE_ZLIB),
                         DatWriter_Raw({})}));
}

void Fonts()
{
    FONT_ATLAS_IMAGE plain = FontAtlas_MakeImage(1, 6, 8, FontAtlas_GlyphCount(1));
    for (size_t i = 0; i < plain.coverage.size(); ++i) plain.coverage[i] = static_cast<uint8_t>(i * 37);
    Put("font_atlas", "ascii.fnt", FontAtlas_Write(plain));
    FONT_ATLAS_IMAGE wide = FontAtlas_MakeImage(3, 5, 7, FontAtlas_GlyphCount(3), 16);
    wide.withAdvances = true;
    // One advance per glyph: the count has to come from the same range mask, 3, as the image
    // above.
    wide.advances.assign(FontAtlas_GlyphCount(3), 4);
    Put("font_atlas", "advances.fnt", FontAtlas_Write(wide));
}

void Sounds()
{
    Bytes pcm(64);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 13);
    Put("sound_riff", "mono16.wav", Wave_MakePcm(1, 8000, 16, pcm));
    Put("sound_riff", "stereo8.wav", Wave_MakePcm(2, 11025, 8, pcm));
    // The first two bytes are the extension's length, the next two the samples per block, low byte
    // first: 0x01F9 = 505. In mono this is (256 - 4) * 2 + 1, the 4-byte block head holding the
    // first sample.
    const Bytes ext = {2, 0, 0xF9, 0x01};  // 505 samples per 256-byte block
    Bytes ima(512, 0x17);
    Put("sound_riff", "ima_mono.wav", WAVE_WRITER().Fmt(17, 1, 8000, 256, 4, ext).Chunk("data", ima).Build());
    // Stereo doubles the block to 512 bytes with two 4-byte heads, so each channel still has 505
    // samples: (512 - 8) + 1. The 512 data bytes are therefore one stereo block or two mono ones.
    const Bytes ext2 = {2, 0, 0xF9, 0x01};
    Put("sound_riff", "ima_stereo.wav", WAVE_WRITER().Fmt(17, 2, 8000, 512, 4, ext2).Chunk("data", ima).Build());
    // The LIST chunk comes before the format, so a reader has to step over it, and its 3 bytes are
    // an odd length, which RIFF pads to an even one.
    Put("sound_riff", "with_list.wav",
        WAVE_WRITER().Chunk("LIST", {1, 2, 3}).Fmt(1, 1, 8000, 2, 16).Chunk("data", pcm).Build());
}

void Config(const std::string& sourceDir)
{
    const Bytes text = ReadFile(sourceDir + "/demo/config/config.txt");
    CONFIG_WRITER_ENTRIES entries;
    std::string error;
    if (text.empty() || ConfigWriter_Parse(std::string(text.begin(), text.end()), &entries, &error) != 0) {
        std::fprintf(stderr, "fuzzseeds: demo configuration: %s\n", error.c_str());
        g_Failed = 1;
        return;
    }
    // The first byte picks the block.
    for (uint32_t id = 0; id < CONFIG_WRITER_BLOCKS; ++id)
        Put("config_block", "block_" + std::to_string(id), Cat({static_cast<uint8_t>(id)}, entries.entry[id]));
}

void Scripts(const std::string& sourceDir)
{
    // The second script has a jump back and one forward: r0 counts down from 3, giving three ticks
    // before the jump to done.
    const char* const kSmall[] = {
        "trace \"x\"\ntrace \"y\"\n",
        "    mov r0, 3\nloop:\n    sub r0, 1\n    trace \"tick\"\n    jeq r0, 0, done\n    jmp loop\ndone:\n",
    };
    std::string error;
    int n = 0;
    for (const char* s : kSmall) {
        Bytes out;
        if (!Sasm_Assemble(s, &out, &error)) {
            std::fprintf(stderr, "fuzzseeds: script %d: %s\n", n, error.c_str());
            g_Failed = 1;
        }
        Put("script_load", "small_" + std::to_string(n++), out);
    }
    for (const char* name : {"00_main", "01_scene", "05_game"}) {
        Bytes out;
        const Bytes src = ReadFile(sourceDir + "/demo/script/" + name + ".s");
        if (!Sasm_Assemble(std::string(src.begin(), src.end()), &out, &error)) {
            std::fprintf(stderr, "fuzzseeds: %s: %s\n", name, error.c_str());
            g_Failed = 1;
            // A demo script that does not assemble gets no seed, but the remaining ones are still
            // tried.
            continue;
        }
        Put("script_load", name, out);
    }
}

void Messages()
{
    // The first byte is the mode: bit 7 a save block, else the text style and layout bits.
    const char* const kTexts[] = {
        "今日は@Ct2@I@L晴れです。@I@P",
        "はい@S@Lいいえ@S@Cs7@L",
        "x@K@N@F@B2@R31@T05@L",
        "A@A03@A05@L",
        "ab@Wcd@L",
        "\x81\x40@L\x83L@L",
    };
    int n = 0;
    for (const char* t : kTexts) {
        std::string cp;
        Sasm_Utf8ToCp932(t, &cp);
        Put("msg_parse", "text_" + std::to_string(n++), Cat({static_cast<uint8_t>(n * 9 & 0x7F)}, Text(cp)));
    }
    // The first byte, 0x80, has bit 7 set and so selects the save block; the other 63 are its
    // content.
    Put("msg_parse", "save_block", Bytes(64, 0x80));
}

// The struct starts zeroed, so the -1 of the overlay has to be set by hand, 0 being a different
// value. compositeCount has to agree with the composites filled in, here one.
LAYER_STATE ShownLayer()
{
    LAYER_STATE s{};
    std::strcpy(s.name, "graphic.dat");
    s.fid = 3;
    s.overlaySurface = -1;
    s.surface = 1;
    s.src[2] = 16;
    s.src[3] = 8;
    s.compositeCount = 1;
    s.composites[0].x = 2;
    return s;
}

void States()
{
    Put("layer_state", "shown", Raw(ShownLayer()));
    LAYER_STATE empty{};
    empty.surface = -1;
    empty.overlaySurface = -1;
    Put("layer_state", "empty", Raw(empty));

    PARTICLE_SET set{};
    set.params.cellWidth = set.params.cellHeight = 4;
    set.params.framesPerRow = set.params.frameRows = 2;
    set.params.frameTime = 3;
    set.params.spawnW = set.params.spawnH = 20;
    set.params.targetW = set.params.targetH = 10;
    set.target = 1;
    set.sheet = 2;
    set.drawCellWidth = set.drawCellHeight = 4;
    // Four live particles with ages 0 to 3, so they are not all at the same point of their life.
    for (int i = 0; i < 4; ++i) {
        set.particles[i].state = 1;
        set.particles[i].age = float(i);
    }
    Put("particle_set", "running", Cat(Raw(set), {1, 0, 0, 0, 0, 0, 0x80, 0x3F}));

    // The game record's layers and sound channels: one picture layer and one playing channel.
    LAYER_STATE layers[2] = {ShownLayer(), empty};
    Put("game_restore", "layers", Raw(layers));
    SOUND_CHANNEL ch{};
    std::strcpy(ch.name, "sound.dat");
    ch.entry = 1;
    ch.volume = 100;
    ch.loopStart = ch.loopEnd = -1;
    Put("game_restore", "channel", Raw(ch));

    MSGLOG log{};
    log.enabled = 1;
    log.count = 3;
    for (int i = 0; i < 3; ++i) log.entries[i] = {3, int16_t(i), -1, uint16_t(i), uint32_t(i * 40)};
    // Stops right after the three entries that count announces, giving a short seed; the next one
    // announces the maximum and carries the whole array.
    Put("backlog", "three", Raw(log, offsetof(MSGLOG, entries) + 3 * sizeof(MSGLOG_ENTRY)));
    MSGLOG full{};
    full.enabled = 1;
    full.count = MSGLOG_ENTRY_MAX;
    Put("backlog", "full", Raw(full));
}

void Saves()
{
    // system.sav: the target puts its input behind the head, so the seed is the record's body
    // up to the read history's first pairs.
    SAVE_IMAGE sys = SaveImage_System();
    // Offsets here count from the start of the file, its 32-byte head included. The seed drops
    // that head, so offset 40 lands at byte 8 of the input.
    sys.SetU32(40, 3);  // save-screen page
    sys.SetU32(44, 2);  // message speed
    // Two arrays of 19 values lie back to back: the first ends at 56 + 4 * 19 = 132, where the
    // second begins.
    for (uint32_t i = 0; i < 19; ++i) sys.SetU32(56 + 4 * i, 1), sys.SetU32(132 + 4 * i, 80);
    sys.SetU32(1496, 2);  // read history count
    Put("system_save", "settings", Bytes(sys.bytes.begin() + 32, sys.bytes.begin() + 1520));

    // Game saves: 8-byte patches (offset less the head, value) over a cleared record.
    auto patch = [](Bytes& b, uint32_t at, uint32_t value) {
        // Offset and value are 4 bytes each, in that order. The calls below subtract the 32-byte
        // head from the file offset, so 0xbc becomes 156.
        const Bytes p = Cat(Raw(at), Raw(value));
        b.insert(b.end(), p.begin(), p.end());
    };
    Bytes patches;
    patch(patches, 0xbc - 32, 3600);           // play time
    patch(patches, 0x27c1c + 4 - 32, 2);       // backlog count
    patch(patches, 0xb5b0 + 64 + 18 - 32, 1);  // layer 0 surface
    patch(patches, 0x2666c + 64 - 32, 1);      // channel 0 entry
    Put("game_save", "patches", patches);
}

void Tables()
{
    INSTALL_TABLE_SPEC spec;
    spec.folders = {"save", "movie"};
    spec.files = {"engine.exe", "graphic.dat", "movie\\op.mpg"};
    Put("install_table", "table.txt", Text(InstallTable_Build(spec)));
    // The same spec is used again, so this table keeps the folders and files above and differs in
    // its missing comments and added question.
    spec.withComments = false;
    spec.question = {"Install?", "Second line"};
    Put("install_table", "bare.txt", Text(InstallTable_Build(spec)));
    // Rows of two, three and no fields, the last giving a row without content.
    Put("install_table", "lines.txt", Text(TextTable_Build({{"a", "b c"}, {"1", "2", "3"}, {}}, "\n")));
}

void Commands()
{
    // Command picks with argument selectors and raw values (see tests/fuzz/cmd_layer.cpp).
    Put("cmd_layer", "loads", {0, 0, 1, 1, 5, 1, 3, 0, 2, 1, 4, 1, 6, 1, 7, 0, 9});
    Put("cmd_layer", "moves", {1, 1, 2, 1, 3, 3, 0, 7, 1, 8, 1, 9, 14, 1, 4, 1, 15, 0, 16});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs(
            "usage: fuzzseeds OUT_DIR SOURCE_DIR\n"
            "Writes the seed corpus of each fuzz target into OUT_DIR/<target>/.\n",
            stderr);
        return 2;
    }
    // Has to come before the first group, as Put builds its paths from it.
    g_Out = argv[1];
    // Makes one level only, so the parent of OUT_DIR has to exist.
    mkdir(g_Out.c_str(), 0755);
    const std::string source = argv[2];
    Pictures();
    Archives();
    Fonts();
    Sounds();
    Config(source);
    Scripts(source);
    Messages();
    States();
    Saves();
    Tables();
    Commands();
    return g_Failed;
}
