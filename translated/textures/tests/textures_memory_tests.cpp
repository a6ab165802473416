// Texture memory: the set-up, the release of records and palettes with the
// compaction of both areas, and the flag layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textures/tests/textures_fixture.h"

using namespace textures_test;

namespace {

using TextureMemory = TexturesTest;

// The heap range goes in as the third and fourth argument of func_80002550, then set_up_memory
// takes its arrays from that heap. Since the bytes beneath are all ones beforehand, a flags or
// slot word that reads 0 afterwards must have been written by the set-up.
TEST_F(TextureMemory, SetUpTakesThreeHeapBlocksAndFreesEveryEntry) {
    // Whatever the heap's bodies held before, only the flags and slot words matter.
    for (std::uint32_t a = heap_first; a < heap_end; a += 4) write_u32(a, 0xFFFFFFFFu);
    // The heap is laid out after the fill; the other order would overwrite whatever func_80002550
    // writes into that range.
    set_args({0, 0, heap_first, heap_end});
    call(func_80002550);
    set_up_memory(7, 5);
    EXPECT_EQ(read_u16(texture_image_count), 7u);
    EXPECT_EQ(read_u16(palette_slot_count), 5u);
    const std::uint32_t records = read_u32(texture_image_records);
    const std::uint32_t slots = read_u32(palette_slots);
    const std::uint32_t heads = read_u32(load_cache_heads);
    for (std::uint32_t block : {records, slots, heads}) {
        EXPECT_GE(block, heap_first);
        EXPECT_LT(block, heap_end);
    }
    // The blocks lie in the order records, slots, heads. The comparisons are lower bounds, so
    // bytes between two blocks are allowed but an overlap is not: 5 palette slots of 4 bytes put
    // the third block at least 20 bytes after the second.
    EXPECT_GE(slots, records + 7 * TextureImageRecord::size);
    EXPECT_GE(heads, slots + 5 * 4);
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(record_u16(i, TextureImageRecord::flags), 0u) << i;
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(palette_address(i), 0u) << i;
    // The two areas grow towards each other: images upward from the first byte, palettes downward
    // from the end. An empty memory therefore has its cursors at opposite ends.
    EXPECT_EQ(image_cursor(), memory_first);
    EXPECT_EQ(palettes_cursor(), memory_end);
    EXPECT_EQ(translated::testing::heap_use(rdram).blocks, 3u);
}

// A heap that cannot hold an array makes no texture memory: what the set-up
// got goes back, both counts are 0 so that a load finds no free record, and
// one line names the routine and the size it asked for.
TEST_F(TextureMemory, SetUpWithoutHeapRoomMakesNothingAndSaysSo) {
    // With 8 records and 512 palette slots the requests are 288 bytes for the records and 512 x 4
    // = 2048 bytes for the slots. A heap of 0x40 = 64 bytes fails at the first request; one of
    // 0x400 = 1024 bytes passes it and fails at the second.
    struct Case {
        std::uint32_t heap_bytes;
        const char* message;
    };
    // The first block fits a heap of 0x400 bytes, the second does not.
    const Case cases[] = {
        {0x40, "^\\[aesk\\] func_80018A80: the game heap has no block of 288 bytes\n$"},
        {0x400, "^\\[aesk\\] func_80018A80: the game heap has no block of 2048 bytes\n$"},
    };
    // The line is said once per routine and process, so each case runs in a
    // child of its own; the child's status says whether what it found was right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heap_bytes);
        // The death test matches its pattern against stderr alone, so the child first sends stdout
        // there. Expectations that fail inside the child would not reach the parent, hence the
        // plain booleans folded into the exit status: 0 when they all hold, 2 otherwise.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({0, 0, heap_first, heap_first + c.heap_bytes});
                call(func_80002550);
                set_args({8, 512});
                call(func_80018A80);
                bool made_nothing = read_u16(texture_image_count) == 0 && read_u16(palette_slot_count) == 0;
                for (std::uint32_t word : {texture_image_records, palette_slots, load_cache_heads}) {
                    // This matters most in the second case, where the records' block was obtained
                    // and then given back: a word left non-zero would name a block the heap may
                    // hand out again.
                    made_nothing = made_nothing && read_u32(word) == 0;
                }
                const bool given_back = translated::testing::heap_use(rdram).blocks == 0;
                const bool no_record = load_plain("a", 1, 0) == 0xFFFFu;
                std::exit(made_nothing && given_back && no_record ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), c.message);
    }
}

// The image released is the one just below the cursor, so there are no later bytes to close up.
// Its 5 rows of 16 bytes lower the cursor by 80.
TEST_F(TextureMemory, ReleasingTheTopImageMovesNothingAndLowersTheCursor) {
    set_up_memory();
    load_plain("low", 3, 0x10);
    load_plain("top", 5, 0x40);
    // Comparing the whole memory also shows that a release leaves the freed bytes as they were;
    // only the cursor and the record say that they are free.
    const std::vector<std::uint8_t> before = memory();
    const std::uint32_t cursor = image_cursor();
    set_args({1});
    call(func_80018FDC);
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(image_cursor(), cursor - 5 * 16);
    EXPECT_EQ(record_u16(1, TextureImageRecord::flags), 0u);
    EXPECT_EQ(dropped_lists(), std::vector<std::uint32_t>{1});
}

TEST_F(TextureMemory, ReleasingAMiddleImageMovesEveryLaterOneDownByItsSize) {
    set_up_memory();
    // At 16 bytes a row the images take 32, 112, 48 and 64 bytes and begin at offsets 0, 32, 144
    // and 192. Releasing image 1 brings the later two to 32 and 80, and the cursor from 256 to
    // 144.
    const std::uint16_t rows[] = {2, 7, 3, 4};
    for (std::uint32_t i = 0; i < 4; ++i) load_plain("image" + std::to_string(i), rows[i], static_cast<std::uint8_t>(i * 50));
    // Texels and addresses are saved before the release, because afterwards the records give the
    // new places and the old ones can no longer be asked for.
    std::vector<std::vector<std::uint8_t>> texels;
    std::vector<std::uint32_t> places;
    for (std::uint32_t i = 0; i < 4; ++i) {
        texels.push_back(texels_of(i));
        places.push_back(data_of(i));
    }
    const std::uint32_t cursor = image_cursor();
    set_args({1});
    call(func_80018FDC);
    EXPECT_EQ(data_of(0), places[0]) << "records below keep their address";
    EXPECT_EQ(texels_of(0), texels[0]);
    for (std::uint32_t i : {2u, 3u}) {
        EXPECT_EQ(data_of(i), places[i] - 7 * 16) << i;
        EXPECT_EQ(texels_of(i), texels[i]) << "moved bytes equal the originals, image " << i;
    }
    EXPECT_EQ(image_cursor(), cursor - 7 * 16);
    // Record 0 is absent because its texels stayed put; record 1 is listed although it is
    // released, not moved.
    EXPECT_EQ(dropped_lists(), (std::vector<std::uint32_t>{1, 2, 3})) << "the moved records' lists load old places";
}

// Shared records name another record's texels: the gap closes only when the
// last record naming them goes, so no record in use names bytes that moved.
TEST_F(TextureMemory, SharedTexelsStayUntilTheLastRecordNamingThemGoes) {
    // Both orders are run because the record that loaded the texels has no special standing:
    // whichever goes first must leave them for the other. Each pass sets the memory up anew, so
    // the record numbers are the same in both.
    for (bool owner_first : {true, false}) {
        SCOPED_TRACE(owner_first ? "owner released first" : "sharer released first");
        set_up_memory();
        set_up_slots(4);
        load_plain("below", 2, 0x01);
        const std::uint32_t owner = load_plain("owner", 3, 0x20);
        load_plain("above", 4, 0x70);
        // The slot is filled in by hand to look like one that has loaded the owner's record, which
        // is how the shared header finds its texels.
        write_u16(slot(2) + TextureSlot::flags, TextureSlot::loaded);
        write_u16(slot(2) + TextureSlot::record, static_cast<std::uint16_t>(owner));
        Header h;
        h.levels = {2};  // the slot shared, in the low half of word 0
        h.name = "sharer";
        h.width = 16;
        h.height = 3;
        h.flags = TexelFormat::index_8 | TextureSourceFlags::shared;
        const std::uint32_t cursor = image_cursor();
        const std::uint32_t sharer = load(h);
        // Records 0 to 2 are taken by the plain loads. The sharer gets a record of its own even
        // though it adds no texels, and the later steps rely on that number.
        ASSERT_EQ(sharer, 3u);
        EXPECT_EQ(image_cursor(), cursor) << "a shared load writes nothing";
        EXPECT_EQ(data_of(sharer), data_of(owner));
        EXPECT_EQ(size_of(sharer), size_of(owner));
        const std::vector<std::uint8_t> shared_texels = texels_of(owner);
        const std::vector<std::uint8_t> above = texels_of(2);
        const std::uint32_t above_at = data_of(2);

        const std::uint32_t first = owner_first ? owner : sharer;
        const std::uint32_t second = owner_first ? sharer : owner;
        set_args({first});
        call(func_80018FDC);
        // After the first release one record still names the texels, so the cursor, the bytes and
        // the image above all stay.
        EXPECT_EQ(image_cursor(), cursor);
        EXPECT_EQ(texels_of(second), shared_texels);
        EXPECT_EQ(data_of(2), above_at);
        set_args({second});
        call(func_80018FDC);
        // Now the gap of 3 x 16 = 48 bytes closes: "above" goes from offset 80 to 32 and the
        // cursor from 144 to 96.
        EXPECT_EQ(image_cursor(), cursor - 3 * 16);
        EXPECT_EQ(data_of(2), above_at - 3 * 16);
        EXPECT_EQ(texels_of(2), above);
        // The owner moves nothing of "below"; "above" (record 2) moved down.
        std::vector<std::uint32_t> dropped{first, second, 2};
        // The order of first and second depends on the pass, while the expected list is ascending:
        // owner 1, "above" 2 and sharer 3.
        std::sort(dropped.begin(), dropped.end());
        EXPECT_EQ(dropped_lists(), dropped);
    }
}

// Of 4 records, index 1 is in range but free, 4 is the first past the array, and 0xFFFF is what a
// failed load returns, so a caller may pass it on unchecked.
TEST_F(TextureMemory, AFreeOrMissingRecordReleasesNothing) {
    set_up_memory(4);
    load_plain("only", 2, 0);
    const std::vector<std::uint8_t> before = memory();
    for (std::uint32_t index : {1u, 4u, 0xFFFFu}) {
        set_args({index});
        call(func_80018FDC);
    }
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(image_cursor(), memory_first + 32);
    EXPECT_TRUE(dropped_lists().empty());
}

// Three palettes from the end down: 16, 256 and 16 colours.
class PaletteRelease : public TexturesTest {
protected:
    // One test calls this a second time on the same object, so the ids of the earlier round must
    // be cleared. The colours are RGB triples without a key, and each new id is taken from v0
    // straight after its call, before another call replaces it.
    void SetUp() override {
        TexturesTest::SetUp();
        ids.clear();
        set_up_memory();
        for (std::uint32_t entries : {16u, 256u, 16u}) {
            std::vector<std::uint8_t> colours(3 * entries);
            for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(i * 7 + entries);
            set_args({place_bytes(colours), entries, 0, 0});
            call(func_8001D2F4);
            ids.push_back(v0());
        }
    }
    std::vector<std::uint32_t> ids;
};

// The palettes take 32, 512 and 32 bytes, so the cursor starts 576 below the end. The last one
// made lies at the cursor; releasing it raises the cursor by 32 and leaves the two above where
// they are.
TEST_F(PaletteRelease, TheLowestMovesNothing) {
    ASSERT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2}));
    ASSERT_EQ(palettes_cursor(), memory_end - 32 - 512 - 32);
    const std::vector<std::uint8_t> before = memory();
    set_args({2, 1});
    call(func_80018EF8);
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(palette_address(2), 0u);
    EXPECT_EQ(palettes_cursor(), memory_end - 32 - 512);
    EXPECT_EQ(palette_address(0), memory_end - 32);
    EXPECT_EQ(palette_address(1), memory_end - 32 - 512);
}

TEST_F(PaletteRelease, AHigherOneShiftsTheLowerOnesUpAndCorrectsTheirSlots) {
    struct Case {
        std::uint32_t id;
        std::uint32_t record_flags;  // format code 1 frees 32 bytes, any other 512
        std::uint32_t bytes;
    };
    bool first = true;
    for (const Case& c : {Case{0, 1, 32}, Case{1, 2, 512}}) {
        if (!first) {
            // The framework sets a fixture up once per test, so the second case rebuilds its three
            // palettes by hand. Otherwise it would start from the memory the first case had
            // already compacted.
            TearDown();
            SetUp();
        }
        first = false;
        const std::uint32_t lowest = palette_address(2);
        // These are the bytes below the released palette: 544 for palette 0, 32 for palette 1.
        // Moving 544 bytes up by 32 overlaps source and destination, so a copy in the wrong
        // direction would overwrite bytes not yet moved and fail the last comparison.
        const std::vector<std::uint8_t> lower = read_bytes(lowest, palette_address(c.id) - lowest);
        std::vector<std::uint32_t> before;
        for (std::uint32_t id : ids) before.push_back(palette_address(id));
        set_args({c.id, c.record_flags});
        call(func_80018EF8);
        EXPECT_EQ(palette_address(c.id), 0u);
        EXPECT_EQ(palettes_cursor(), lowest + c.bytes);
        for (std::uint32_t id : ids) {
            if (id == c.id) continue;
            // Only palettes at lower addresses move. When palette 0 goes, palette 1 rises from 544
            // to 512 below the end and palette 2 from 576 to 544; when palette 1 goes, palette 0
            // keeps its place.
            const std::uint32_t expected = before[id] < before[c.id] ? before[id] + c.bytes : before[id];
            EXPECT_EQ(palette_address(id), expected) << "palette " << id;
        }
        EXPECT_EQ(read_bytes(lowest + c.bytes, lower.size()), lower);
    }
}

TEST_F(PaletteRelease, AFreeOrMissingPaletteReleasesNothing) {
    set_args({2, 1});
    call(func_80018EF8);
    const std::vector<std::uint8_t> before = memory();
    // Palette 2 was released just above, so its slot holds 0. Releasing it again must not raise
    // the cursor a second time, which would lay the next palette over one in use.
    for (std::uint32_t id : {2u, 8u, 0xFFFFu}) {
        set_args({id, 1});
        call(func_80018EF8);
    }
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(palettes_cursor(), memory_end - 32 - 512);
}

TEST_F(TextureMemory, APaletteNamedByTwoRecordsGoesWithTheSecond) {
    set_up_memory();
    std::vector<std::uint8_t> colours(16 * 3, 0x55);
    Header a;
    a.levels = {place(64)};
    a.name = "first";
    a.width = 16;
    a.height = 2;
    a.flags = TexelFormat::index_4;
    a.palette_source = place_bytes(colours);
    const std::uint32_t first = load(a);
    const std::uint32_t palette = record_u16(first, TextureImageRecord::palette_id);
    ASSERT_EQ(palette, 0u);
    // The copy needs a new name: a load under a name already held returns the existing record, and
    // then there would be no second user of the palette.
    Header b = a;
    b.name = "second";
    b.palette_source = palette;  // an id: the existing palette is shared
    const std::uint32_t second = load(b);
    EXPECT_EQ(record_u16(second, TextureImageRecord::palette_id), palette);
    EXPECT_EQ(palettes_cursor(), memory_end - 32);

    // The first release must look for other records with the same palette id before freeing it;
    // the second finds none, and the cursor returns to the end.
    set_args({first});
    call(func_80018FDC);
    EXPECT_EQ(palette_address(palette), memory_end - 32);
    EXPECT_EQ(palettes_cursor(), memory_end - 32);
    set_args({second});
    call(func_80018FDC);
    EXPECT_EQ(palette_address(palette), 0u);
    EXPECT_EQ(palettes_cursor(), memory_end);
}

TEST_F(TextureMemory, ASixteenCharacterNameIsStoredAndComparedWithoutTerminator) {
    set_up_memory();
    // Sixteen characters fill the name field exactly, so a terminator would have to land past it.
    // The 17-character name below differs only after the field's end and therefore returns this
    // record, although it asks for 3 rows instead of 1.
    const std::uint32_t index = load_plain("ABCDEFGHIJKLMNOP", 1, 0);
    EXPECT_EQ(read_bytes(record(index) + TextureImageRecord::name, 16),
              (std::vector<std::uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'}));
    EXPECT_EQ(read_u16(record(index + 1) + TextureImageRecord::flags), 0u) << "the next record is untouched";
    EXPECT_EQ(load_plain("ABCDEFGHIJKLMNOPQ", 3, 0), index) << "only 16 characters count";
    EXPECT_EQ(load_plain("ABCDEFGHIJKLMNOX", 1, 0), index + 1);
    EXPECT_EQ(load_plain("ABC", 1, 0), index + 2);
    const std::vector<std::uint8_t> short_name = read_bytes(record(index + 2) + TextureImageRecord::name, 16);
    EXPECT_EQ(short_name, (std::vector<std::uint8_t>{'A', 'B', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The areas meet: neither a load nor a new palette may cross into the other.
TEST_F(TextureMemory, ALoadOrPaletteThatWouldCrossTheOtherAreaMakesNothing) {
    // Of 1024 bytes the 256-colour palette takes the upper 512, leaving 512 for images. 33 rows
    // need 528 and fail; 32 rows need exactly 512 and fit, so the cursors may meet but not pass
    // each other.
    set_memory(memory_first, memory_first + 0x400);
    set_up_memory();
    std::vector<std::uint8_t> colours(256 * 3, 0x31);
    set_args({place_bytes(colours), 256, 0, 0});
    call(func_8001D2F4);
    ASSERT_EQ(v0(), 0u);
    ASSERT_EQ(palettes_cursor(), memory_first + 0x200);
    const std::vector<std::uint8_t> before = read_bytes(memory_first, 0x400);

    EXPECT_EQ(load_plain("too big", 33, 1), 0xFFFFu) << "528 bytes do not fit below 512";
    EXPECT_EQ(record_u16(0, TextureImageRecord::flags), 0u);
    EXPECT_EQ(load_plain("fits", 32, 1), 0u);
    EXPECT_EQ(image_cursor(), memory_first + 0x200);

    set_args({place_bytes(colours), 16, 0, 0});
    call(func_8001D2F4);
    EXPECT_EQ(v0(), 0xFFFFu) << "no room left for 32 bytes";
    EXPECT_EQ(palettes_cursor(), memory_first + 0x200);
    EXPECT_EQ(palette_address(1), 0u);
    EXPECT_EQ(read_bytes(memory_first + 0x200, 0x200), std::vector<std::uint8_t>(before.begin() + 0x200, before.end()));

    // An image that fits whose new palette would not.
    set_args({0});
    call(func_80018FDC);
    Header h;
    h.levels = {place(256)};
    h.name = "indexed";
    h.width = 16;
    h.height = 32;
    h.flags = TexelFormat::index_4;  // 256 bytes
    h.palette_source = place_bytes(colours);
    const std::vector<std::uint8_t> empty = read_bytes(memory_first, 0x200);
    // Lowering the cursor by hand leaves 0x110 = 272 bytes: enough for the 256 bytes of texels,
    // but not for the 288 that texels and palette need together. The load must then leave both the
    // bytes and the record as they were.
    write_u32(palette_cursor, memory_first + 0x110);
    EXPECT_EQ(load(h), 0xFFFFu) << "256 + 32 bytes do not fit below 0x110";
    EXPECT_EQ(read_bytes(memory_first, 0x200), empty);
    EXPECT_EQ(record_u16(0, TextureImageRecord::flags), 0u);
}

TEST(TextureFlags, SourceAndRecordLayouts) {
    struct Case {
        std::uint32_t source;
        std::uint32_t record;
        std::uint32_t back;  // record to source again
    };
    // The low four bits are stored one higher, so a record in use with code 0 still differs from a
    // free one, whose flags are 0. In the last row 15 + 1 carries into 0x10, giving 0xFFF0; the
    // way back yields 15 again without 0x20, so 0xFFCF. Bits above the sixteenth are dropped.
    const Case cases[] = {
        {0x0000, 0x0001, 0x0000}, {0x0005, 0x0006, 0x0005},
        {0x0010, 0x0001, 0x0000},  // 0x10 is not carried
        {0x0023, 0x0024, 0x0003},  // 0x20 goes to the record, not back
        {0xFFC2, 0xFFC3, 0xFFC2}, {0x8441, 0x8442, 0x8441}, {0x1FFFF, 0xFFF0, 0xFFCF},
    };
    // The conversions work on registers alone, which is why a null memory pointer will do.
    RegisterContext ctx{};
    for (const Case& c : cases) {
        ctx.r[mips::a0] = c.source;
        func_80019258(nullptr, &ctx);
        EXPECT_EQ(ctx.r[mips::v0], c.record) << std::hex << c.source;
        ctx.r[mips::a0] = ctx.r[mips::v0];
        func_8001917C(nullptr, &ctx);
        EXPECT_EQ(ctx.r[mips::v0], c.back) << std::hex << c.source;
    }
}

}  // namespace
