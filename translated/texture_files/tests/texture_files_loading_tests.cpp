// Texture files read through the file system and registered: a single
// image (its own name or a given one, the caller's flags), the environment
// texture, banks (chunk counting, group sharing, prefix names, the end mark
// only on an array of the routine's own) and strips (the count, each
// strip's texels against ImageMagick's crop, the row size by format).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/translated/heap_probe.h"
#include "texture_files/tests/texture_files_fixture.h"
#include "textures/tests/textures_images.h"

using namespace texture_files_test;

namespace {

using SingleImages = TextureFilesTest;

// A zero offset must not turn into the bare base address. Every third word from word 1 is zero:
// word 2 goes from 0x102 to 0x80533102, word 4 stays 0, and words 11 and 12 keep 0x10B and 0x10C,
// which shows the routine stops after ten words.
TEST_F(SingleImages, RelocationAddsTheBaseToEveryNonZeroOffsetOfTheHeader) {
    constexpr std::uint32_t h = 0x80533000u, base = 0x80533000u;
    std::vector<std::uint32_t> words;
    run([&] {
        // The eight level words, the palette source and the name; the size
        // and flag words behind them stay as they are.
        for (std::uint32_t w = 0; w < 13; ++w) write_u32(h + 4 * w, w % 3 == 1 ? 0 : 0x100 + w);
        call_v0(func_8004CC88, {h, base});
        for (std::uint32_t w = 0; w < 13; ++w) words.push_back(read_u32(h + 4 * w));
    });
    for (std::uint32_t w = 0; w < 13; ++w) {
        const std::uint32_t written = w % 3 == 1 ? 0 : 0x100 + w;
        EXPECT_EQ(words[w], w < 10 && written != 0 ? base + written : written) << "word " << w;
    }
}

// The same file is loaded twice in one run: a zero second argument keeps the name stored in the
// file, a string address replaces it. Flag 0x40 on the first call alone shows that flags do not
// carry over to the next texture.
TEST_F(SingleImages, RegistersTheImageUnderItsOwnOrAGivenNameWithTheCallersFlags) {
    std::uint32_t own = 0, given = 0;
    run([&] {
        start();
        own = call_v0(func_8004CCD8, {file("single.tex"), 0, 0x40});
        given = call_v0(func_8004CCD8, {file("single.tex"), name(1, "given"), 0});
    });
    ASSERT_NE(own, 0xFFFFu);
    ASSERT_NE(given, 0xFFFFu);
    EXPECT_EQ(name_of(own), "single_img");
    EXPECT_EQ(name_of(given), "given");
    EXPECT_EQ(read_u16(record(own) + TextureImageRecord::flags) & 0x40, 0x40u);
    EXPECT_EQ(read_u16(record(given) + TextureImageRecord::flags) & 0x40, 0u);
    EXPECT_FLOAT_EQ(parameter(own, 0), TextureFileValues::single[0]);
    EXPECT_FLOAT_EQ(parameter(own, 1), TextureFileValues::single[1]);
    // Size and seed have to equal the writer's, since the expected picture is drawn again rather
    // than stored.
    EXPECT_EQ(rgba_rows(memory(), memory_first, data_of(own), 4, 2), plasma(4, 2, 7));
}

// The loader takes only a file name, yet the record must carry both bits of 0x300, and the index
// returned must also be the one kept in env_map_texture.
TEST_F(SingleImages, TheEnvironmentTextureIsKeptWithItsFlags) {
    std::uint32_t index = 0;
    run([&] {
        start();
        index = call_v0(func_8004BBF8, {file("env.tex")});
    });
    ASSERT_NE(index, 0xFFFFu);
    EXPECT_EQ(read_u16(env_map_texture), index);
    EXPECT_EQ(read_u16(record(index) + TextureImageRecord::flags) & 0x300, 0x300u);
    EXPECT_EQ(rgba_rows(memory(), memory_first, data_of(index), 8, 4), plasma(8, 4, 8));
}

TEST_F(SingleImages, AMissingFileGivesNoTextureAndOneLineNamingIt) {
    std::uint32_t single = 0, env = 0;
    translated::testing::HeapUse before, after;
    ::testing::internal::CaptureStdout();
    run([&] {
        start();
        // Measured after start(), so what the start allocates is in both figures and a difference
        // points to the two failed loads.
        before = translated::testing::heap_use(rdram);
        single = call_v0(func_8004CCD8, {file("nothing.tex"), 0, 0});
        env = call_v0(func_8004BBF8, {file("nothing.tex")});
        after = translated::testing::heap_use(rdram);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(single, 0xFFFFu);
    EXPECT_EQ(env, 0xFFFFu);
    EXPECT_EQ(read_u16(env_map_texture), 0xFFFFu);
    EXPECT_EQ(slots_in_use(), 0u);
    EXPECT_EQ(after, before);
    EXPECT_NE(out.find("[aesk] func_8004CCD8: no file \"tex/nothing.tex\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[aesk] func_8004BBF8: no file \"tex/nothing.tex\"\n"), std::string::npos) << out;
}

using Banks = TextureFilesTest;


// With no array passed, the bank loader returns one of its own, so even a file without images
// gives a non-null address whose first entry is 0xFFFF.
TEST_F(Banks, ASixteenByteFileGivesOnlyTheEndMark) {
    std::uint32_t out = 0;
    run([&] {
        start();
        out = call_v0(func_8004C6F0, {file("empty.tex"), 0, 0, 0, 0});
    });
    ASSERT_NE(out, 0u);
    EXPECT_EQ(read_u16(out), 0xFFFFu);
    EXPECT_EQ(slots_in_use(), 0u);
}

// Shorter than the end record: the bytes left before it would count below
// zero, and no chunk is read.
class ShortBanks : public TextureFilesTest {
protected:
    std::vector<system_test::FixtureFile> extra_files() override {
        const Bytes whole = game_file("empty.tex");
        return {{"tex/short8.tex", Bytes(whole.begin(), whole.begin() + 8)}, {"tex/short1.tex", Bytes(whole.begin(), whole.begin() + 1)}};
    }
};

// Taken as unsigned, 8 - 16 would be 0xFFFFFFF8 bytes of chunks still to read; both lengths, 8 and
// 1, must count as nothing left.
TEST_F(ShortBanks, AFileShorterThanTheEndRecordGivesOnlyTheEndMark) {
    std::vector<std::uint32_t> out;
    run([&] {
        start();
        for (const char* f : {"short8.tex", "short1.tex"}) out.push_back(call_v0(func_8004C6F0, {file(f), 0, 0, 0, 0}));
    });
    for (const std::uint32_t o : out) {
        ASSERT_NE(o, 0u);
        EXPECT_EQ(read_u16(o), 0xFFFFu);
    }
    EXPECT_EQ(slots_in_use(), 0u);
}

// The names are looked up after the load through func_8001CDA4, so the array is compared with
// slots found another way. If the padding after chunk 1 were not skipped, the third header would
// be read from the wrong place.
TEST_F(Banks, EveryChunkIsFoundPastItsPadding) {
    const Json& chunks = game_files()["bank3.tex"]["chunks"];
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_NE(chunks[1]["length"].get<std::uint32_t>() % 4, 0u) << "a chunk that needs padding";
    std::uint32_t out = 0;
    std::vector<std::uint32_t> found;
    run([&] {
        start();
        out = call_v0(func_8004C6F0, {file("bank3.tex"), 0, 0, 0x40, 0});
        for (const char* n : {"b_one", "b_two2", "b_3"}) found.push_back(call_v0(func_8001CDA4, {name(2, n)}));
    });
    ASSERT_NE(out, 0u);
    EXPECT_EQ(u16s(out, 4), (std::vector<std::uint32_t>{found[0], found[1], found[2], 0xFFFF}));
    for (std::uint32_t s : found) {
        ASSERT_NE(s, 0xFFFFu);
        EXPECT_EQ(read_u16(record(s) + TextureImageRecord::flags) & 0x40, 0x40u);
        EXPECT_FLOAT_EQ(parameter(s, 0), TextureFileValues::bank[0]);
    }
}

// A group size of 3 over seven images registers images 0, 3 and 6, and each array entry repeats
// the slot of its group's first image; the last group has one member. The array keeps one entry
// per image, so the end mark is at index 7, not 3.
TEST_F(Banks, AGroupSharesItsFirstImagesTextureAndOnlyThoseAreRegistered) {
    std::uint32_t out = 0;
    std::vector<std::uint32_t> found;
    run([&] {
        start();
        out = call_v0(func_8004C6F0, {file("bank7.tex"), 0, 0, 0x80, 3});
        for (int i = 0; i < 7; ++i) found.push_back(call_v0(func_8001CDA4, {name(2, "g" + std::to_string(i))}));
    });
    ASSERT_NE(out, 0u);
    EXPECT_EQ(u16s(out, 8),
              (std::vector<std::uint32_t>{found[0], found[0], found[0], found[3], found[3], found[3], found[6], 0xFFFF}));
    EXPECT_EQ(slots_in_use(), 3u);
    for (int i : {1, 2, 4, 5}) EXPECT_EQ(found[i], 0xFFFFu) << "image " << i << " is not registered";
    for (int i : {0, 3, 6}) EXPECT_EQ(read_u16(record(found[i]) + TextureImageRecord::flags) & 0x80, 0x80u);
}

// The caller has to know the image count, as nothing marks the end: entries 3 and 4 must keep
// their 0xBEEF fill. With a prefix the stored names give way to pre0, pre1 and pre2.
TEST_F(Banks, ACallersArrayGetsNoEndMarkAndPrefixNamesCountTheImages) {
    std::uint32_t out = 0;
    std::vector<std::uint32_t> found;
    run([&] {
        start();
        for (std::uint32_t i = 0; i < 5; ++i) write_u16(array + 2 * i, 0xBEEF);
        out = call_v0(func_8004C6F0, {file("bank3.tex"), name(1, "pre"), array, 0, 0});
        for (const char* n : {"pre0", "pre1", "pre2"}) found.push_back(call_v0(func_8001CDA4, {name(2, n)}));
    });
    EXPECT_EQ(out, array);
    EXPECT_EQ(u16s(array, 5), (std::vector<std::uint32_t>{found[0], found[1], found[2], 0xBEEF, 0xBEEF}));
    for (std::uint32_t s : found) EXPECT_NE(s, 0xFFFFu);
}

// Without an array the caller still gets one to walk, holding just 0xFFFF; a caller's own array is
// left as it was, so its old contents must not be taken for slots.
TEST_F(Banks, AMissingFileGivesTheEndMarkAloneAndOneLine) {
    std::uint32_t out = 0;
    ::testing::internal::CaptureStdout();
    run([&] {
        start();
        for (std::uint32_t i = 0; i < 2; ++i) write_u16(array + 2 * i, 0xBEEF);
        out = call_v0(func_8004C6F0, {file("nothing.tex"), 0, 0, 0, 0});
        call_v0(func_8004C6F0, {file("nothing.tex"), 0, array, 0, 0});
    });
    const std::string text = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(out, 0u);
    EXPECT_EQ(read_u16(out), 0xFFFFu);
    EXPECT_EQ(read_u16(array), 0xBEEFu);
    EXPECT_NE(text.find("[aesk] func_8004C6F0: no file \"tex/nothing.tex\"\n"), std::string::npos) << text;
}

class Strips : public TextureFilesTest {
protected:
    // Strip loads of the gradient; the array filled.
    std::vector<std::uint32_t> strips(std::uint32_t height, std::uint32_t limit, const char* picture = "strip.tex") {
        std::vector<std::uint32_t> out;
        run([&] {
            start();
            // Twelve entries are filled, two more than the largest limit the tests pass, so a
            // write past the limit would show.
            for (std::uint32_t i = 0; i < 12; ++i) write_u16(array + 2 * i, 0xBEEF);
            set_args({file(picture), name(1, "st"), height, array, limit, 0x8000});
            call(func_8004C9D8);
            for (std::uint32_t i = 0; i < 12; ++i) out.push_back(read_u16(array + 2 * i));
        });
        return out;
    }
};

// The picture is 24 by 90: 90 / 16 gives 5 whole strips and the last 10 rows are dropped, while a
// limit of 3 cuts the count first. Strip k starts at row 16 * k, so strip 4 covers rows 64 to 79.
TEST_F(Strips, AsManyAsFitOrTheLimitEachHoldingItsCropOfThePicture) {
    struct Case {
        std::uint32_t limit, made;
    };
    for (const Case c : {Case{10, 5}, Case{3, 3}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        // The second case starts from a fresh fixture, without the first case's st-0 to st-4.
        // Setting up again also leaves a fixture for the framework's own TearDown to take down.
        TearDown();
        SetUp();
        const std::vector<std::uint32_t> got = strips(16, c.limit);
        for (std::uint32_t k = 0; k < 12; ++k) {
            if (k >= c.made) {
                EXPECT_EQ(got[k], 0xBEEFu) << "strip " << k;
                continue;
            }
            ASSERT_NE(got[k], 0xFFFFu);
            EXPECT_EQ(name_of(got[k]), "st-" + std::to_string(k));
            EXPECT_EQ(read_u16(record(got[k]) + TextureImageRecord::height), 16u);
            EXPECT_EQ(read_u16(record(got[k]) + TextureImageRecord::width), 24u);
            EXPECT_FLOAT_EQ(parameter(got[k], 0), TextureFileValues::strip[0]);
            const Bytes crop = aesk_testing::checked_shell_bytes(
                "convert -size 24x90 gradient:red-blue -crop 24x16+0+" + std::to_string(16 * k) + " -depth 8 rgba:-", 24 * 16 * 4);
            EXPECT_EQ(rgba_rows(memory(), memory_first, data_of(got[k]), 24, 16), crop) << "strip " << k;
        }
    }
}

TEST_F(Strips, AStripHeightOfZeroMakesNoStrip) {
    const std::vector<std::uint32_t> got = strips(0, 10);
    for (std::uint32_t v : got) EXPECT_EQ(v, 0xBEEFu);
    EXPECT_EQ(slots_in_use(), 0u);
}

// The height is read as a signed halfword; divided by 0 a negative one
// would give the console's quotient 1, one strip of no rows. None is made.
class NegativeHeightStrips : public Strips {
protected:
    std::vector<system_test::FixtureFile> extra_files() override {
        Bytes b = game_file("strip.tex");
        const std::size_t at = SingleImageFile::header + TextureSourceHeader::height;
        // Big-endian 0xFFF0, which is -16 as a signed halfword; at() throws if the file ever ends
        // sooner.
        b.at(at) = 0xFF;
        b.at(at + 1) = 0xF0;
        return {{"tex/below.tex", b}};
    }
};

TEST_F(NegativeHeightStrips, AStripHeightOfZeroMakesNoStripOfANegativeHeightEither) {
    const std::vector<std::uint32_t> got = strips(0, 10, "below.tex");
    for (std::uint32_t v : got) EXPECT_EQ(v, 0xBEEFu);
    EXPECT_EQ(slots_in_use(), 0u);
}

// A one-image file of the format and width, two rows of one strip each:
// what the loader leaves in the header is the second strip's pixel address.
struct RowCase {
    // row is the expected step in bytes from one row to the next; 0 is expected for flag values 6
    // to 15, which leave the pixel address where it was.
    std::uint32_t flags, width, row;
};

class RowSizes : public TextureFilesTest {
protected:
    // Width 7 shows the rounding of half-byte texels: (7 + 1) / 2 = 4 bytes, the same as for width
    // 8. Bit 0x8000 changes the step for formats 3 and 4, at width 7 from 21 to 28 and from 4 to 7
    // bytes, but not for 5. The order is fixed, which lets results be matched by index.
    static std::vector<RowCase> cases() {
        std::vector<RowCase> out;
        for (std::uint32_t w : {7u, 8u}) {
            out.push_back({0, w, (w + 1) / 2});
            out.push_back({1, w, w});
            out.push_back({5, w, w});
            out.push_back({5 | 0x8000, w, w});
            out.push_back({2, w, 2 * w});
            out.push_back({3, w, 3 * w});
            out.push_back({3 | 0x8000, w, 4 * w});
            out.push_back({4, w, (w + 1) / 2});
            out.push_back({4 | 0x8000, w, w});
            for (std::uint32_t f = 6; f < 16; ++f) out.push_back({f, w, 0});
        }
        return out;
    }
    std::vector<system_test::FixtureFile> extra_files() override {
        std::vector<system_test::FixtureFile> f;
        for (const RowCase& c : cases()) {
            // 4 bytes ahead of the header, 52 of header, 128 of pixels and 8 for the name. The
            // largest case, two rows of 4 * 8 bytes, needs 64 of the 128, and r-0 with its
            // terminator fits in the 8.
            Bytes b(4 + 52 + 8 + 128, 0);
            const auto put32 = [&](std::uint32_t at, std::uint32_t v) {
                for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
            };
            put32(4 + 0x00, 52);       // pixels right after the header
            put32(4 + 0x24, 52 + 128);  // the name after them
            b[4 + 0x28] = 0, b[4 + 0x29] = static_cast<std::uint8_t>(c.width);
            b[4 + 0x2A] = 0, b[4 + 0x2B] = 2;
            b[4 + 0x2E] = static_cast<std::uint8_t>(c.flags >> 8), b[4 + 0x2F] = static_cast<std::uint8_t>(c.flags);
            b[4 + 52 + 128] = 'r';
            f.push_back({"tex/" + file_of(c), b});
        }
        return f;
    }
    static std::string file_of(const RowCase& c) { return "row_" + std::to_string(c.flags) + "_" + std::to_string(c.width); }
};

TEST_F(RowSizes, TheStripStepIsOneRowOfTheFormat) {
    std::vector<std::uint32_t> steps;
    run([&] {
        start();
        for (const RowCase& c : cases()) {
            // The loader reads the file into the first block that fits: the
            // block this probe takes and gives back.
            const std::uint32_t n = call_v0(func_8000548C, {read_u32(game_mission_file), file(file_of(c))});
            const std::uint32_t block = call_v0(func_800020C0, {n, 0});
            // Freed before the load, so that the loader can get the same address; a block still
            // held would push the file elsewhere and h would miss its header.
            call_v0(func_8000227C, {block});
            set_args({file(file_of(c)), name(1, "r"), 1, array, 2, 0});
            call(func_8004C9D8);
            const std::uint32_t h = block + 4;
            // Two strips of one row move the pixel address on by two steps from its start at h +
            // 52. For flags 3 and width 7 that is 42 bytes, halved to 21.
            steps.push_back((read_u32(h) - (h + 52)) / 2);
            EXPECT_EQ(read_u16(h + 0x2A), 1u) << file_of(c) << ": the header's height is the strip's";
            for (std::uint32_t i = 0; i < 2; ++i) {
                const std::uint32_t s = read_u16(array + 2 * i);
                // 0xFFFF stands for a strip without a texture and is no slot to pass on. The cases
                // share one run and the names r-0 and r-1, so each case's slots are dealt with
                // before the next.
                if (s != 0xFFFF) call_v0(func_8001CA04, {s});
            }
        }
    });
    const std::vector<RowCase> all = cases();
    ASSERT_EQ(steps.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(steps[i], all[i].row) << file_of(all[i]);
}

}  // namespace

namespace {

using FullHeap = TextureFilesTest;

// Every block the heap can serve taken, down to 64 bytes.
void fill_heap(const std::function<std::uint32_t(std::uint32_t)>& allocate) {
    // The size is halved only when allocate returns 0, so each size is used up before a smaller
    // one is tried: 65536, 32768, down to 64. The blocks stay taken, and the loop ends only
    // because a full heap answers 0.
    for (std::uint32_t size = 0x10000; size >= 64;) {
        if (allocate(size) == 0) size /= 2;
    }
}

// 0x100000 entries of 28 bytes are 29360128 bytes, more than the console's whole memory, so the
// table fails even before the heap is filled. The bank load then gives 0, unlike a missing file,
// which gives an array with the end mark. Loading the bank twice shows that the second failure
// adds no line.
TEST_F(FullHeap, LoadsTheHeapCannotServeMakeNothingAndSaySoOnce) {
    std::uint32_t bank = 1, table_count = 1, animation = 0;
    ::testing::internal::CaptureStdout();
    run([&] {
        start();
        call_v0(func_8004C218, {0x100000});  // 28 MiB of entries
        table_count = read_u32(texture_animation_count);
        animation = call_v0(func_8004BFC0, {name(1, "nothing"), file("frames.tex", 2)});
        fill_heap([&](std::uint32_t size) { return call_v0(func_800020C0, {size, 0}); });
        bank = call_v0(func_8004C6F0, {file("bank3.tex"), 0, 0, 0, 0});
        call_v0(func_8004C6F0, {file("bank3.tex"), 0, 0, 0, 0});
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(table_count, 0u) << "a table with no room has no entries";
    EXPECT_EQ(animation, 0xFFFFu);
    EXPECT_EQ(bank, 0u);
    EXPECT_EQ(slots_in_use(), 0u);
    EXPECT_NE(out.find("[aesk] func_8004C218: the game heap has no block of 29360128 bytes\n"), std::string::npos) << out;
    const std::string bank_line = "[aesk] func_8004C6F0: the game heap has no block of ";
    ASSERT_NE(out.find(bank_line), std::string::npos) << out;
    EXPECT_EQ(out.find(bank_line), out.rfind(bank_line)) << "once per routine";
}

}  // namespace
