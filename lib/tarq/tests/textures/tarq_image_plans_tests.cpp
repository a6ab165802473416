// The device-free halves of the replacement image loaders: DDS headers and
// their upload layouts, and the DXGI format tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tarq/dds.h"
#include "tarq/low_mip_cache.h"
#include "aesk_testing/tarq/tarq_low_mip_writer.h"

using Tarq::DDSTextureType;
using Tarq::DDSTexturePlan;

namespace {

// Packs four characters with the first in the lowest byte, so "DXT1" gives 0x31545844 and lies in
// the file in reading order on a little-endian machine. The array of five counts the closing zero,
// and the uint8_t casts keep a negative char from filling the upper bits.
constexpr uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | (uint32_t(uint8_t(code[1])) << 8) | (uint32_t(uint8_t(code[2])) << 16) |
           (uint32_t(uint8_t(code[3])) << 24);
}

// A DDS file written field by field.
struct DDSFile {
    // The four magic bytes and the 124-byte header. Fields that no call sets stay zero.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(128, 0);

    // Fills in what a plain header needs but no pixel format and no payload. The header stores
    // height before width, although the constructor takes width first.
    DDSFile(uint32_t width, uint32_t height, uint32_t mipCount) {
        set(0, fourCC("DDS "));
        set(4, 124);
        set(12, height);
        set(16, width);
        set(28, mipCount);
        set(76, 32);
    }
    // Writes one 32-bit field, growing the file when the field lies past its end. The calls chain
    // and a later one overwrites an earlier one, which is how the "no magic" case spoils a
    // finished header.
    DDSFile &set(size_t offset, uint32_t value) {
        if (bytes.size() < offset + 4) {
            bytes.resize(offset + 4);
        }
        std::memcpy(bytes.data() + offset, &value, 4);
        return *this;
    }
    DDSFile &fourCCFormat(uint32_t code) { return set(80, 0x4).set(84, code); }
    // Describes an uncompressed format by its bit masks. The FourCC field at offset 84 is skipped
    // and keeps its earlier value.
    DDSFile &masks(uint32_t flags, uint32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
        return set(80, flags).set(88, bits).set(92, red).set(96, green).set(100, blue).set(104, alpha);
    }
    // Adds the 20-byte extension that brings the header to 148 bytes. It must come before payload,
    // since the resize to 148 would cut a longer file.
    DDSFile &dx10(uint32_t format, uint32_t dimension, uint32_t misc = 0, uint32_t arraySize = 1) {
        fourCCFormat(fourCC("DX10"));
        bytes.resize(148, 0);
        return set(128, format).set(132, dimension).set(136, misc).set(140, arraySize);
    }
    // Appends image bytes at the current end, so it belongs after the calls that lengthen the
    // header. Plans depend on the amount and not on the value.
    DDSFile &payload(size_t count) {
        bytes.resize(bytes.size() + count, 0xA5);
        return *this;
    }
    // Red in the lowest byte and alpha in the highest, which the decoder is expected to report as
    // format 28.
    DDSFile &rgba8() { return masks(0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000); }
};

// The count must not exceed the size of the input.
std::vector<uint8_t> firstBytes(const std::vector<uint8_t> &bytes, size_t count) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(count));
}

bool plan(const std::vector<uint8_t> &bytes, DDSTexturePlan &out) {
    return Tarq::planDDSTexture(bytes.data(), bytes.size(), out);
}

// The expected place of a level in the upload buffer. rowBytes is what the file stores per row,
// rowPitch the distance between rows in the buffer, and rows counts rows of blocks for a
// compressed format.
struct LevelRow {
    uint64_t offset;
    uint32_t rowBytes, rowPitch, rows;
};

// Rows start at multiples of 256 bytes and levels at multiples of 512. For 300 RGBA8 texels, 1200
// bytes become a pitch of 1280. In the 6 x 6 BC1 case, level 0 takes 2 x 256 = 512 bytes, level 1
// ends at 768, and level 2 therefore starts at 1024.
TEST(DDSPlans, LevelsAreLaidOutForDirectCopies) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        // The planned size, not the header's: a width of 0 becomes 1, and compressed sides grow to
        // whole blocks, so 6 becomes 8 and 257 becomes 260.
        uint32_t width, height;
        std::vector<LevelRow> levels;
        // The end of the last level without rounding up to 512: in the 6 x 6 case 1024 + 256 =
        // 1280.
        uint64_t bufferSize;
    } cases[] = {
        {"mip count 0 and width 0: one level, one texel wide", DDSFile(0, 4, 0).rgba8().payload(16).bytes, 1, 4,
         {{0, 4, 256, 4}}, 1024},
        // 6 x 6 BC1: 2 x 2 blocks of 8 bytes, then 1 x 1 twice.
        {"6 x 6 BC1 with three levels", DDSFile(6, 6, 3).fourCCFormat(fourCC("DXT1")).payload(32 + 8 + 8).bytes, 8, 8,
         {{0, 16, 256, 2}, {512, 8, 256, 1}, {1024, 8, 256, 1}}, 1280},
        {"300 texels of RGBA8: rows copied one by one", DDSFile(300, 3, 1).rgba8().payload(300 * 3 * 4).bytes, 300, 3,
         {{0, 1200, 1280, 3}}, 3840},
        {"64 texels of RGBA8: one copy", DDSFile(64, 2, 2).rgba8().payload(64 * 2 * 4 + 32 * 4).bytes, 64, 2,
         {{0, 256, 256, 2}, {512, 128, 256, 1}}, 768},
        // Level 1 of the padded 260-wide texture has 33 blocks in a row,
        // one more than the file's 128-texel level stores.
        {"257-wide BC1: the padded level's rows set the pitch",
         DDSFile(257, 4, 2).fourCCFormat(fourCC("DXT1")).payload(65 * 8 + 32 * 8).bytes, 260, 4,
         {{0, 520, 768, 1}, {1024, 256, 512, 1}}, 1536},
        {"DX10 BC7 4 x 4", DDSFile(4, 4, 1).dx10(98, 3).payload(16).bytes, 4, 4, {{0, 16, 256, 1}}, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DDSTexturePlan p;
        ASSERT_TRUE(plan(c.bytes, p));
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        ASSERT_EQ(p.levels.size(), c.levels.size());
        for (size_t i = 0; i < c.levels.size(); i++) {
            SCOPED_TRACE("level " + std::to_string(i));
            EXPECT_EQ(p.levels[i].offset, c.levels[i].offset);
            EXPECT_EQ(p.levels[i].rowBytes, c.levels[i].rowBytes);
            EXPECT_EQ(p.levels[i].rowPitch, c.levels[i].rowPitch);
            EXPECT_EQ(p.levels[i].rows, c.levels[i].rows);
        }
        EXPECT_EQ(p.bufferSize, c.bufferSize);
        // Each level's stored rows follow the previous level's in the file.
        uint64_t source = p.descriptor.headerSize;
        // In the file, rows are packed without any pitch, so the source position advances by
        // rowBytes alone. For 6 x 6 BC1 the levels start at 128, 160 and 168, and the file ends at
        // 176.
        for (const Tarq::DDSLevelPlan &level : p.levels) {
            EXPECT_EQ(level.sourceOffset, source);
            source += uint64_t(level.rowBytes) * level.sourceRows;
        }
        EXPECT_EQ(source, c.bytes.size()) << "the whole file is used";
        // The file one byte shorter no longer holds its last level.
        EXPECT_FALSE(plan(firstBytes(c.bytes, c.bytes.size() - 1), p));
    }
}

// These files are headers without image data, which shows that decoding looks at the header alone.
// Whether the format can be used and the data suffices is left to the plan.
TEST(DDSPlans, HeadersDecodeTheirFormatAndType) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool decodes;
        // The DXGI number expected. Zero is a valid outcome of decoding, meaning that no known
        // format matched; the next test shows the plan refusing it.
        uint32_t format = 0;
        DDSTextureType type = DDSTextureType::Texture2D;
    } cases[] = {
        {"DX10 dimension 3 with the cube flag", DDSFile(4, 4, 1).dx10(28, 3, 0x4, 6).bytes, true, 28,
         DDSTextureType::Cubemap},
        {"DX10 dimension 3", DDSFile(4, 4, 1).dx10(28, 3).bytes, true, 28, DDSTextureType::Texture2D},
        {"DX10 dimension 4", DDSFile(4, 4, 1).dx10(28, 4).bytes, true, 28, DDSTextureType::Texture3D},
        {"DX10 dimension 2", DDSFile(4, 1, 1).dx10(61, 2).bytes, true, 61, DDSTextureType::Texture1D},
        {"alpha mask 0x00FF0000", DDSFile(4, 4, 1).masks(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF0000).bytes, true, 0,
         DDSTextureType::Texture2D},
        {"BGRA masks", DDSFile(4, 4, 1).masks(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000).bytes, true, 87,
         DDSTextureType::Texture2D},
        {"24-bit RGB, alpha not compared", DDSFile(4, 4, 1).masks(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0x1234).bytes,
         true, 88, DDSTextureType::Texture2D},
        {"alpha only, masks not compared", DDSFile(4, 4, 1).masks(0x2, 8, 1, 2, 3, 4).bytes, true, 65,
         DDSTextureType::Texture2D},
        {"luminance before alpha", DDSFile(4, 4, 1).masks(0x20002, 8, 0xFF, 0, 0, 0xFF00).bytes, true, 49,
         DDSTextureType::Texture2D},
        {"bump", DDSFile(4, 4, 1).masks(0x80000, 16, 0xFF, 0xFF00, 0, 0).bytes, true, 51, DDSTextureType::Texture2D},
        {"no pixel-format flag", DDSFile(4, 4, 1).masks(0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000).bytes, true, 0,
         DDSTextureType::Texture2D},
        {"Direct3D 9 number 36", DDSFile(4, 4, 1).fourCCFormat(36).bytes, true, 11, DDSTextureType::Texture2D},
        {"ATI2", DDSFile(4, 4, 1).fourCCFormat(fourCC("ATI2")).bytes, true, 83, DDSTextureType::Texture2D},
        {"unknown FourCC", DDSFile(4, 4, 1).fourCCFormat(fourCC("ABCD")).bytes, true, 0, DDSTextureType::Texture2D},
        {"all six cube faces", DDSFile(4, 4, 1).rgba8().set(112, 0xFE00 | 0x200).bytes, true, 28,
         DDSTextureType::Cubemap},
        {"volume bit", DDSFile(4, 4, 1).rgba8().set(112, 0x200000).bytes, true, 28, DDSTextureType::Texture3D},
        {"depth header flag", DDSFile(4, 4, 1).rgba8().set(8, 0x800000).bytes, true, 28, DDSTextureType::Texture3D},
        {"a cube map missing a face", DDSFile(4, 4, 1).rgba8().set(112, 0x7E00 | 0x200).bytes, false},
        {"no magic", DDSFile(4, 4, 1).rgba8().set(0, fourCC("DDT ")).bytes, false},
        {"DX10 without its extension", firstBytes(DDSFile(4, 4, 1).dx10(28, 3).bytes, 147), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tarq::DDSDescriptor d;
        // Must hold before the fields are looked at. For a refused header the row's format and
        // type are just defaults and are not compared.
        ASSERT_EQ(Tarq::decodeDDSHeader(c.bytes.data(), c.bytes.size(), d), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(d.format, c.format);
            EXPECT_EQ(d.type, c.type);
        }
    }
    Tarq::DDSDescriptor d;
    const std::vector<uint8_t> bc1 = DDSFile(6, 6, 3).fourCCFormat(fourCC("DXT1")).bytes;
    ASSERT_TRUE(Tarq::decodeDDSHeader(bc1.data(), bc1.size(), d));
    // For a compressed format this is the size of a whole 4 x 4 block: 64 bits, the 8 bytes per
    // block that the BC1 layouts above are built from.
    EXPECT_EQ(d.bitsPerPixelOrBlock, 64u);
    EXPECT_EQ(d.blockWidth, 4u);
    EXPECT_EQ(d.blockHeight, 4u);
    EXPECT_EQ(d.headerSize, 128u);
    EXPECT_EQ(d.mipCount, 3u);
}

// Files whose layout would need more than they hold, or more than a texture
// may be, are refused before anything is created.
TEST(DDSPlans, RefusesWhatNoTextureCouldHold) {
    // Most rows carry enough payload for their image, so the refusal has to come from the size,
    // format or type and not from missing bytes. The 2^30 row shows why the arithmetic matters: at
    // four bytes per texel its row is 2^32 bytes, which is 0 in 32 bits.
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // 32-bit arithmetic would wrap these layouts to a few bytes.
        {"a side of 2^30", DDSFile(1u << 30, 1, 1).rgba8().payload(4096).bytes},
        {"a side of 16385", DDSFile(16385, 1, 1).rgba8().payload(16385 * 4).bytes},
        {"a tall side of 16385", DDSFile(1, 16385, 1).rgba8().payload(16385 * 4).bytes},
        {"4 billion levels", DDSFile(4, 4, 0xFFFFFFFF).rgba8().payload(4096).bytes},
        // 6 x 6 has levels 6, 3 and 1.
        {"a fourth level of 6 x 6", DDSFile(6, 6, 4).fourCCFormat(fourCC("DXT1")).payload(4096).bytes},
        {"format 0", DDSFile(4, 4, 1).masks(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF0000).payload(64).bytes},
        {"B5G6R5, which has no render format", DDSFile(4, 4, 1).masks(0x40, 16, 0xF800, 0x07E0, 0x1F, 0).payload(32).bytes},
        {"ASTC", DDSFile(4, 4, 1).dx10(134, 3).payload(16).bytes},
        {"a DX10 cube map", DDSFile(4, 4, 1).dx10(28, 3, 0x4, 1).payload(64 * 6).bytes},
        {"a cube map", DDSFile(4, 4, 1).rgba8().set(112, 0xFE00 | 0x200).payload(64 * 6).bytes},
        {"a volume", DDSFile(4, 4, 1).rgba8().set(112, 0x200000).payload(64 * 4).bytes},
        {"a 1D image two rows tall", DDSFile(4, 2, 1).dx10(28, 2).payload(32).bytes},
        // 12-byte texels cannot start every 512-byte level or 256-byte row.
        {"R32G32B32", DDSFile(4, 4, 1).dx10(6, 3).payload(12 * 16).bytes},
        {"header only", DDSFile(4, 4, 1).rgba8().bytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DDSTexturePlan p;
        EXPECT_FALSE(plan(c.bytes, p));
    }
    DDSTexturePlan p;
    // The accepted counterpart to the refused 16385. Halving 16384 down to 1 gives 15 levels with
    // 32767 texels, or 131068 bytes. The payload has 131072, so four spare bytes at the end of a
    // file are allowed.
    EXPECT_TRUE(plan(DDSFile(16384, 1, 15).rgba8().payload(16384 * 4 * 2).bytes, p)) << "the largest side";
}

TEST(DXGIFormats, SRGBNumbers) {
    std::set<uint32_t> srgb = {29, 72, 75, 78, 91, 93, 99};
    // Adds every fourth number from 135 to 187, fourteen in total, to the seven listed above.
    for (uint32_t n = 135; n <= 187; n += 4) {
        srgb.insert(n);
    }
    // Runs well past the highest sRGB number, so unknown values must give false as well.
    for (uint32_t n = 0; n < 300; n++) {
        EXPECT_EQ(Tarq::dxgiFormatIsSRGB(n), srgb.count(n) != 0) << n;
    }
}

// Each row is a closed range of DXGI numbers with one expected result. For block-compressed
// formats the value is the size of a block, as with 64 for 70 to 72. Zero and the numbers from 188
// on fall back to 32.
TEST(DXGIFormats, BitsPerPixelByGroup) {
    struct Row {
        uint32_t first, last, bits;
    } rows[] = {
        {0, 0, 32},     {1, 4, 128},    {5, 8, 96},     {9, 22, 64},    {23, 47, 32},   {48, 59, 16},
        {60, 65, 8},    {66, 66, 1},    {67, 69, 32},   {70, 72, 64},   {73, 78, 128},  {79, 81, 64},
        {82, 84, 128},  {85, 86, 16},   {87, 93, 32},   {94, 99, 128},  {100, 101, 32}, {102, 102, 64},
        {103, 103, 12}, {104, 105, 24}, {106, 106, 12}, {107, 107, 32}, {108, 109, 64}, {110, 110, 12},
        {111, 113, 8},  {114, 115, 16}, {116, 132, 32}, {133, 187, 128}, {188, 400, 32},
    };
    // The first number not yet covered. Each row must begin exactly there, so after 23 to 47 the
    // next has to start at 48, and a gap or overlap in the table stops the test.
    uint32_t next = 0;
    for (const Row &row : rows) {
        ASSERT_EQ(row.first, next) << "the rows cover every number";
        for (uint32_t n = row.first; n <= row.last; n++) {
            EXPECT_EQ(Tarq::dxgiFormatBitsPerPixel(n), row.bits) << n;
        }
        next = row.last + 1;
    }
}

TEST(DXGIFormats, BlockSizes) {
    for (uint32_t n = 0; n < 200; n++) {
        const bool blocks = (n >= 70 && n <= 84) || (n >= 94 && n <= 99);
        // Zero is not a valid block side, so starting from it shows that the call writes both
        // outputs for uncompressed formats too.
        uint32_t width = 0, height = 0;
        Tarq::getDDSBlockSize(n, width, height);
        EXPECT_EQ(width, blocks ? 4u : 1u) << n;
        EXPECT_EQ(height, blocks ? 4u : 1u) << n;
    }
}

using tarq_test::countingLevel;
using tarq_test::LowMipLevel;
using tarq_test::LowMipWriter;

// The writer reports where it put each level, and the planner has to find the same offsets from
// the bytes alone. The three records cover a repeated path, a path with backslashes and a
// compressed format.
TEST(LowMipPlans, RecordsFollowOneAnotherAndTheirLevelsAlign) {
    LowMipWriter file;
    // The last level holds 7 bytes past its rows, so the next record
    // begins off any alignment.
    LowMipLevel last = countingLevel(16, 4, 256, 2);
    last.data.resize(last.data.size() + 7, 0);
    const std::vector<uint64_t> a = file.record("a.png", 8, 8, 28, {countingLevel(32, 8, 256, 1), last});
    // Taken before the second record is written, so this is the position where its header begins.
    const uint64_t secondStart = file.bytes.size();
    const std::vector<uint64_t> b = file.record("dir\\sub\\b.png", 8, 4, 71, {countingLevel(16, 1, 256, 3)});
    const std::vector<uint64_t> c = file.record("a.png", 4, 4, 28, {countingLevel(16, 4, 256, 4)});
    // Guards the test itself: from an aligned start, the check of b[0] further down would not show
    // any rounding.
    ASSERT_NE(secondStart % 512, 0u);

    std::vector<Tarq::LowMipRecordPlan> records;
    ASSERT_TRUE(Tarq::planLowMipCache(file.bytes.data(), file.bytes.size(), records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].levels[0].offset, a[0]);
    EXPECT_EQ(records[0].levels[1].offset, a[1]);
    // Four rows at a pitch of 256 and the seven extra bytes: 1031. The size comes from the record
    // and is not recomputed from the rows.
    EXPECT_EQ(records[0].levels[1].size, 256u * 4 + 7);
    EXPECT_EQ(records[1].levels[0].offset, b[0]);
    // Levels align to the file, not to their record. The first record ends 7 bytes past a multiple
    // of 512, so 505 bytes remain, and the second record's header and path fit into them. A much
    // longer path would move the level to a later multiple.
    EXPECT_EQ(b[0], (secondStart + 511) / 512 * 512) << "the next multiple of 512";
    EXPECT_EQ(records[1].path, "dir/sub/b.png");
    EXPECT_EQ(records[1].format, strov::RenderFormat::BC1_UNORM);
    EXPECT_TRUE(records[1].blockCompressed);
    // Bytes per 4 x 4 block for a compressed format, not per texel.
    EXPECT_EQ(records[1].elementBytes, 8u);
    EXPECT_EQ(records[2].levels[0].offset, c[0]);
    // An earlier record with the same path stays in the list and is only marked, which is why
    // three records are still expected above.
    EXPECT_TRUE(records[0].superseded) << "the later a.png wins";
    EXPECT_FALSE(records[2].superseded);
    // The sum of the level sizes, 2048 + 1031, without the alignment gaps between them.
    EXPECT_EQ(records[0].memorySize(), 256u * 8 + 256 * 4 + 7);
}

TEST(LowMipPlans, RefusesMalformedFiles) {
    // Appends one well-formed record: 4 x 4 RGBA8 with rows of 16 bytes at a pitch of 256.
    auto good = [](LowMipWriter &file) { file.record("good.png", 4, 4, 28, {countingLevel(16, 4, 256, 9)}); };
    // Builds a file of two good records and whatever last appends. The planner must get through
    // the good ones before it meets the bad one, so stopping early with a partial result would
    // show.
    auto with = [&](const std::function<void(LowMipWriter &)> &last) {
        LowMipWriter file;
        good(file);
        good(file);
        last(file);
        return file.bytes;
    };
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a third record with a wrong magic",
         with([](LowMipWriter &f) { f.record("x", 4, 4, 28, {countingLevel(16, 4, 256, 0)}, 0x434D4F4D); })},
        {"version 4", with([](LowMipWriter &f) { f.record("x", 4, 4, 28, {countingLevel(16, 4, 256, 0)}, 0x434D4F4C, 4); })},
        {"a format without a render format (B5G6R5)",
         with([](LowMipWriter &f) { f.record("x", 4, 4, 85, {countingLevel(8, 4, 256, 0)}); })},
        {"a pitch that is no multiple of 256",
         with([](LowMipWriter &f) { f.record("x", 4, 4, 28, {countingLevel(16, 4, 128, 0)}); })},
        {"a pitch shorter than a row",
         with([](LowMipWriter &f) { f.record("x", 300, 1, 28, {countingLevel(1200, 1, 256, 0)}); })},
        {"a level smaller than its rows at that pitch",
         with([](LowMipWriter &f) {
             LowMipLevel level = countingLevel(16, 4, 256, 0);
             // Leaves 1023 bytes where four rows at a pitch of 256 need 1024.
             level.data.pop_back();
             f.record("x", 4, 4, 28, {level});
         })},
        {"no level", with([](LowMipWriter &f) { f.record("x", 4, 4, 28, {}); })},
        {"a level past 1 x 1",
         with([](LowMipWriter &f) {
             // A 2 x 2 image has the levels 2 x 2 and 1 x 1, so the third one listed here has no
             // size left to describe.
             f.record("x", 2, 2, 28,
                      {countingLevel(8, 2, 256, 0), countingLevel(4, 1, 256, 0), countingLevel(4, 1, 256, 0)});
         })},
        {"width 0", with([](LowMipWriter &f) { f.record("x", 0, 4, 28, {countingLevel(16, 4, 256, 0)}); })},
        {"width 16385", with([](LowMipWriter &f) { f.record("x", 16385, 1, 61, {countingLevel(16385, 1, 16640, 0)}); })},
        {"the last level cut short",
         [&] {
             std::vector<uint8_t> bytes = with(good);
             bytes.pop_back();
             return bytes;
         }()},
        {"a byte after the last record",
         [&] {
             std::vector<uint8_t> bytes = with(good);
             bytes.push_back(0);
             return bytes;
         }()},
        {"a header cut short",
         [&] {
             std::vector<uint8_t> bytes = with([](LowMipWriter &) {});
             // With nothing appended, the length of the file is the offset at which a third record
             // would begin.
             const size_t third = bytes.size();
             bytes = with(good);
             // Keeps 20 bytes of the third record. Its fixed part has seven 32-bit fields, 28
             // bytes, so the cut falls inside it.
             bytes.resize(third + 20);
             return bytes;
         }()},
        {"a path running past the end",
         with([](LowMipWriter &f) {
             // Written by hand because the writer derives the path length from a real path. The
             // seventh field claims 0xFFFFFFF0 path bytes, far more than the file holds, and added
             // to an offset in 32 bits it could wrap back inside the file.
             f.u32(0x434D4F4C), f.u32(0), f.u32(4), f.u32(4), f.u32(28), f.u32(1), f.u32(0xFFFFFFF0);
             f.u32(1024), f.u32(256);
         })},
        // 8 x 2^29 wraps to 0 in 32 bits.
        {"2^29 levels",
         with([](LowMipWriter &f) {
             f.u32(0x434D4F4C), f.u32(0), f.u32(4), f.u32(4), f.u32(28), f.u32(1u << 29), f.u32(0);
         })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with one element so that the size check below can tell an untouched output from
        // one that was cleared or partly filled.
        std::vector<Tarq::LowMipRecordPlan> records(1);
        EXPECT_FALSE(Tarq::planLowMipCache(c.bytes.data(), c.bytes.size(), records));
        EXPECT_EQ(records.size(), 1u) << "the output is left alone";
    }
    std::vector<Tarq::LowMipRecordPlan> records;
    // The counterpart to the rows above: with a good third record the same builder gives a file
    // that is accepted, so the refusals come from the last part and not from the two records
    // before it.
    const std::vector<uint8_t> fine = with(good);
    EXPECT_TRUE(Tarq::planLowMipCache(fine.data(), fine.size(), records));
    EXPECT_EQ(records.size(), 3u);
}

} // namespace
