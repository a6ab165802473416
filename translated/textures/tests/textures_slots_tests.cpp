// Texture slots: fill, reload, unload, find by name, describe, save,
// rebuild and restore.
#include <gtest/gtest.h>

#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "textures/tests/textures_fixture.h"
#include "textures/tests/textures_images.h"

using namespace textures_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each helper puts its arguments in the emulated argument registers, calls one routine and returns
// v0. The set-up gives 8 image records, 8 palette slots and 6 texture slots; slot 0 is taken at
// once, so the first fill_first of a test lands in slot 1 unless the test sets the slots up again.
class Slots : public TexturesTest {
protected:
    void SetUp() override {
        TexturesTest::SetUp();
        set_up_memory(8, 8);
        set_up_slots(6);
        // Slot 0 as the graphics set-up leaves it: named, holding no texture.
        ASSERT_EQ(fill_first(write_descriptor(2, "setup"), 0), 0u);
    }

    // A header of 0 loads nothing: the slot then takes the descriptor as it stands.
    std::uint32_t fill_first(std::uint32_t descriptor, std::uint32_t header, bool reset = false) {
        set_args({descriptor, header, reset ? 1u : 0u});
        call(func_8001D284);
        return v0();
    }
    // The reset flag is passed as 0, so a reload keeps the flags and parameters that the
    // descriptor brings.
    std::uint32_t reload(std::uint32_t slot_index, std::uint32_t descriptor, std::uint32_t header) {
        set_args({slot_index, descriptor, header, 0});
        call(func_8001CC38);
        return v0();
    }
    std::uint32_t unload(std::uint32_t slot_index) {
        set_args({slot_index});
        call(func_8001CA04);
        return v0();
    }
    std::uint32_t find(const std::string& name) {
        set_args({place_name(name)});
        call(func_8001CDA4);
        return v0();
    }

    // A format-1 picture of 16 x rows from ImageMagick.
    std::uint32_t picture_header(const std::string& name, std::uint16_t rows, std::uint32_t seed, std::uint16_t flags = 1) {
        // One byte per texel makes a level 16 x rows bytes, so 4 rows take 64. The seed varies the
        // texels, which lets a test tell a fresh load from the picture that was there before.
        Header h;
        h.levels = {place_bytes(plasma(16, rows, seed, "gray"))};
        h.name = name;
        h.width = 16;
        h.height = rows;
        h.flags = flags;
        return write_header(h);
    }

    std::uint16_t slot_flags(std::uint32_t i) const { return read_u16(slot(i) + TextureSlot::flags); }
    std::uint16_t slot_record(std::uint32_t i) const { return read_u16(slot(i) + TextureSlot::record); }
    // The level-0 texels of a header as texture memory holds them (format 1, 16 wide: no exchange to undo
    // beyond the rows'; pitch 16).
    Bytes loaded_rows(std::uint32_t record_index, std::uint32_t rows) const {
        // Joins the rows read back from texture memory into one run, so that they compare directly
        // with level_source, which reads the untouched source bytes.
        Bytes out;
        for (const Bytes& r : level_rows(memory(), memory_first, {data_of(record_index), 16, rows, 4})) {
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    }
    // The header's first word is the address of level 0, so this holds for pictures whose word is
    // a real address, not for a shared one that holds a slot number.
    Bytes level_source(std::uint32_t header, std::uint32_t bytes) const { return read_bytes(read_u32(header), bytes); }
};

TEST_F(Slots, AFillCopiesTheDescriptorIntoTheSlotItsCopyAndItsName) {
    const std::uint32_t descriptor = write_descriptor(0x0130, "brick");
    const std::uint32_t header = picture_header("brick", 4, 1);
    EXPECT_EQ(fill(3, descriptor, header, true), 3u);
    EXPECT_EQ(read_u16(descriptor + TextureDescriptor::flags), 2u | 1u) << "reset to 2, then loaded";
    EXPECT_EQ(read_float(descriptor + TextureDescriptor::parameter_a), reset_value);
    EXPECT_EQ(read_float(descriptor + TextureDescriptor::parameter_b), reset_value);
    EXPECT_EQ(read_u32(descriptor + TextureDescriptor::parameter_c), 0u);
    EXPECT_EQ(read_u8(descriptor + TextureDescriptor::parameter_d), 0u);
    EXPECT_EQ(read_u8(descriptor + TextureDescriptor::parameter_d + 1), 0xA0u + 0x11) << "only its byte";
    EXPECT_EQ(read_u16(descriptor + TextureDescriptor::record), 0u);
    EXPECT_EQ(slot_flags(3), 3u);
    EXPECT_EQ(slot_record(3), 0u);
    // The copies and the names both take 16 bytes per slot, so slot 3 starts at offset 48 in
    // either table.
    EXPECT_EQ(read_bytes(copies_table + 16 * 3, 16), read_bytes(descriptor + TextureDescriptor::copied, 16));
    EXPECT_EQ(read_cstring(names_table + 16 * 3), "brick");
    EXPECT_EQ(loaded_rows(0, 4), level_source(header, 64));

    // Without a reset the descriptor's own flags and parameters stay.
    const std::uint32_t plain = write_descriptor(0x0100, "plain");
    EXPECT_EQ(fill(4, plain, picture_header("plain", 1, 2)), 4u);
    // Loading adds bit 0 to the descriptor's own flags: 0x0100 becomes 0x0101.
    EXPECT_EQ(slot_flags(4), 0x0101u);
    EXPECT_EQ(read_bytes(copies_table + 16 * 4, 16), read_bytes(plain + TextureDescriptor::copied, 16));
    EXPECT_EQ(read_u8(plain + TextureDescriptor::parameter_d), 0xA0u + 0x10);
}

TEST_F(Slots, AFillWithoutHeaderTakesTheDescriptorAsItIs) {
    // Bit 0 is already set in 0x41 and the record is given as 5. With no header there is no load
    // to change either, so both must reach the slot as written.
    const std::uint32_t descriptor = write_descriptor(0x0041, "pointer", 5);
    const Bytes before = memory();
    EXPECT_EQ(fill(2, descriptor, 0), 2u);
    EXPECT_EQ(slot_flags(2), 0x41u);
    EXPECT_EQ(slot_record(2), 5u);
    // Texture memory is compared whole, because a fill without a header must not write texels.
    EXPECT_EQ(memory(), before);
}

TEST_F(Slots, AFailedLoadLeavesTheSlotAndDescriptor) {
    // The single record goes to "a", so the load of "b" finds none free and must fail.
    set_up_memory(1, 8);  // one record
    ASSERT_NE(fill(1, write_descriptor(0, "a"), picture_header("a", 1, 1)), 0xFFFFu);
    const std::uint32_t descriptor = write_descriptor(0x0200, "b");
    // Taken before the fill, since a failed load must not leave a loaded bit or a record index
    // behind in the caller's descriptor.
    const Bytes before = read_bytes(descriptor, TextureDescriptor::size);
    EXPECT_EQ(fill(2, descriptor, picture_header("b", 1, 2)), 0xFFFFu);
    EXPECT_EQ(slot_flags(2), 0u);
    EXPECT_EQ(read_bytes(descriptor, TextureDescriptor::size), before);
}

TEST_F(Slots, EverySlotPastTheTableIsRefused) {
    const std::uint32_t descriptor = write_descriptor(0x0200, "far");
    // The snapshots span 12 entries, twice the 6 that exist, so a write for index 6, 7 or 11 would
    // land inside them and show up as a difference.
    const Bytes copies = read_bytes(copies_table, 16 * 12);
    const Bytes names = read_bytes(names_table, 16 * 12);
    const Bytes table = read_bytes(slot_table, 4 * 12);
    for (std::uint32_t index : {6u, 7u, 11u, 0xFFFEu, 0xFFFFu}) {
        EXPECT_EQ(fill(index, descriptor, picture_header("far", 1, 3)), 0xFFFFu) << index;
    }
    EXPECT_EQ(read_bytes(copies_table, 16 * 12), copies);
    EXPECT_EQ(read_bytes(names_table, 16 * 12), names);
    EXPECT_EQ(read_bytes(slot_table, 4 * 12), table);
    // An unmoved cursor shows that the index is refused without leaving an image in texture
    // memory.
    EXPECT_EQ(image_cursor(), memory_first);
}

TEST_F(Slots, OneNameInTwoSlotsSharesOneRecordUntilBothGo) {
    const std::uint32_t a = fill_first(write_descriptor(0, "wall"), picture_header("wall", 3, 4));
    // The name matches a loaded image, so the second slot gets the first one's record, although
    // this header has texels from another seed.
    const std::uint32_t b = fill_first(write_descriptor(0, "wall"), picture_header("wall", 3, 5));
    ASSERT_EQ(a, 1u);
    ASSERT_EQ(b, 2u);
    EXPECT_EQ(slot_record(a), slot_record(b));
    EXPECT_EQ(record_u16(1, TextureImageRecord::flags), 0u) << "one record only";
    const std::uint32_t after = fill_first(write_descriptor(0, "floor"), picture_header("floor", 2, 6));
    // The texels are kept by value here, because the release below moves this image and its old
    // address stops being valid.
    const Bytes floor = texels_of(slot_record(after));

    // Slot 2 still uses record 0, so this unload frees the slot alone. The record goes with the
    // second unload, and then the image area closes up.
    EXPECT_EQ(unload(a), 1u);
    EXPECT_EQ(slot_flags(a), 0u);
    EXPECT_EQ(record_u16(0, TextureImageRecord::flags), 2u) << "the record stays for slot " << b;
    EXPECT_TRUE(dropped_lists().empty());
    EXPECT_EQ(unload(b), 1u);
    EXPECT_EQ(record_u16(0, TextureImageRecord::flags), 0u);
    // Cached load lists contain texel addresses. The freed record's list has to go, and so does
    // the list of the floor, whose data moves down to memory_first.
    EXPECT_EQ(dropped_lists(), (std::vector<std::uint32_t>{0, slot_record(after)})) << "the floor moved";
    EXPECT_EQ(data_of(slot_record(after)), memory_first) << "the floor moved down";
    EXPECT_EQ(texels_of(slot_record(after)), floor);
    EXPECT_EQ(unload(b), 0u) << "a free slot";
}

// The record field of a slot that is not loaded carries no meaning: slot 0's
// (record 0 here) must not keep record 0 alive.
TEST_F(Slots, ASlotThatIsNotLoadedKeepsNoRecord) {
    // These two checks fix the situation the test depends on: slot 0 is in use with bit 0 clear,
    // and its record field happens to be 0, the same number that the new texture gets.
    ASSERT_EQ(slot_flags(0), 2u);
    ASSERT_EQ(slot_record(0), 0u);
    const std::uint32_t s = fill_first(write_descriptor(0, "only"), picture_header("only", 2, 9));
    ASSERT_EQ(slot_record(s), 0u);
    EXPECT_EQ(unload(s), 1u);
    // If the release counted slot 0 as a user, the flags would stay set and the cursor below would
    // not return to memory_first.
    EXPECT_EQ(record_u16(0, TextureImageRecord::flags), 0u);
    EXPECT_EQ(image_cursor(), memory_first);
}

TEST_F(Slots, SlotZeroNeverUnloadsSoItReloadsOnlyInPlace) {
    // Setting the slots up again empties slot 0, which the fixture had filled, so that fill_first
    // returns 0 here.
    set_up_slots(6);
    const std::uint32_t header = picture_header("base", 2, 10);
    ASSERT_EQ(fill_first(write_descriptor(0, "base"), header), 0u);
    EXPECT_EQ(unload(0), 0u);
    EXPECT_EQ(slot_flags(0), 1u);
    // A picture of 3 rows does not fit the place of one with 2. It would need a release first,
    // which slot 0 refuses, so the reload fails and the old texture stays loaded.
    EXPECT_EQ(reload(0, write_descriptor(0, "base"), picture_header("base", 3, 11)), 0xFFFFu) << "another height";
    EXPECT_EQ(slot_flags(0), 1u);
    const std::uint32_t same = picture_header("base", 2, 12);
    EXPECT_EQ(reload(0, write_descriptor(0, "base"), same), 0u);
    EXPECT_EQ(loaded_rows(0, 2), level_source(same, 32));
}

TEST_F(Slots, AReloadOfTheSameSizeIsInPlaceAnotherHeightLoadsAnew) {
    const std::uint32_t s = fill_first(write_descriptor(0, "anim"), picture_header("anim", 4, 20));
    // A second image behind the first makes any movement visible. The two take 64 and 32 bytes.
    fill_first(write_descriptor(0, "next"), picture_header("next", 2, 21));
    const std::uint32_t record_index = slot_record(s);
    const std::uint32_t at = data_of(record_index);
    const std::uint32_t cursor = image_cursor();

    const std::uint32_t same = picture_header("anim", 4, 22);
    // With equal size and flags the new texels overwrite the old ones: record, address and cursor
    // stay, and no cached list is dropped because the addresses in it still hold.
    EXPECT_EQ(reload(s, write_descriptor(0, "anim"), same), s);
    EXPECT_EQ(slot_record(s), record_index);
    EXPECT_EQ(data_of(record_index), at);
    EXPECT_EQ(image_cursor(), cursor);
    EXPECT_EQ(loaded_rows(record_index, 4), level_source(same, 64));
    EXPECT_TRUE(dropped_lists().empty());

    const std::uint32_t taller = picture_header("anim", 6, 23);
    // Slot s + 1 holds "next", since fill_first takes the first free slot. Its record is read
    // before the reload moves its data.
    const std::uint32_t next_record = slot_record(s + 1);
    EXPECT_EQ(reload(s, write_descriptor(0, "anim"), taller), s);
    EXPECT_EQ(dropped_lists(), (std::vector<std::uint32_t>{record_index, next_record})) << "the next image moved";
    EXPECT_EQ(record_u16(slot_record(s), TextureImageRecord::height), 6u);
    // The release gives back 4 x 16 = 64 bytes and the new load takes 6 x 16 = 96, so the cursor
    // ends 32 bytes higher.
    EXPECT_EQ(image_cursor(), cursor - 64 + 96);
    EXPECT_EQ(loaded_rows(slot_record(s), 6), level_source(taller, 96));
}

TEST_F(Slots, PaletteRoomAndSharedFlagsNeverReloadInPlace) {
    for (std::uint16_t flag : {std::uint16_t{0x10}, std::uint16_t{0x20}}) {
        SCOPED_TRACE(flag);
        // The second round starts from a fresh fixture, so that slots and records left by the
        // first flag cannot affect it.
        if (flag != 0x10) {
            TearDown();
            SetUp();
        }
        const std::uint32_t owner = fill_first(write_descriptor(0, "owner"), picture_header("owner", 2, 30));
        Header h;
        // With the shared flag, level_data word 0 names the slot shared.
        h.levels = {flag == 0x20 ? owner : place_bytes(Bytes(32, 0x44))};
        h.name = "t";
        h.width = 16;
        h.height = 2;
        h.flags = static_cast<std::uint16_t>(1 | flag);
        const std::uint32_t header = write_header(h);
        const std::uint32_t s = fill_first(write_descriptor(0, "t"), header);
        ASSERT_NE(s, 0xFFFFu);
        // Marks the cached lists after the first load, so that a drop found below comes from the
        // reload.
        mark_lists();
        // The very same header is passed again, so size and flags agree and the flag under test is
        // what forces the release.
        EXPECT_EQ(reload(s, write_descriptor(0, "t"), header), s);
        EXPECT_EQ(dropped_lists(), std::vector<std::uint32_t>{slot_record(s)}) << "released and loaded anew";
    }
}

TEST_F(Slots, AFullTableAnswers0xFFFF) {
    // Slot 0 is already taken, so five fills use up slots 1 to 5. Named slots without a texture
    // count as in use.
    for (std::uint32_t i = 1; i < 6; ++i) {
        EXPECT_EQ(fill_first(write_descriptor(2, "n" + std::to_string(i)), 0), i);
    }
    EXPECT_EQ(fill_first(write_descriptor(2, "more"), 0), 0xFFFFu);
}

TEST_F(Slots, FindByNameBeforeAndAfterLoading) {
    const std::uint32_t named = fill_first(write_descriptor(2, "sky"), 0);
    EXPECT_EQ(find("sky"), named) << "by the slot's own name, not loaded yet";
    EXPECT_EQ(find("setup"), 0u);
    // Descriptor flag 1 leaves flag 2 clear, so the search compares the name in the image record
    // and "label" is not found.
    const std::uint32_t loaded = fill_first(write_descriptor(1, "label"), picture_header("texture name", 1, 40));
    EXPECT_EQ(find("texture name"), loaded) << "flag 2 clear: by the record's name";
    EXPECT_EQ(find("label"), 0xFFFFu);
    EXPECT_EQ(find("nothing"), 0xFFFFu);

    // Without kept names, only loaded slots, by their records' names.
    write_u32(slot_names, 0);
    EXPECT_EQ(find("sky"), 0xFFFFu);
    EXPECT_EQ(find("texture name"), loaded);
}

TEST_F(Slots, DescribeAndTheSmallQueries) {
    Header h;
    // At 4 bits per texel, 16 x 2 texels take 16 bytes, which is the byte_size expected below.
    h.levels = {place_bytes(plasma(16, 2, 50, "gray", 4))};
    h.name = "keyed";
    h.width = 16;
    h.height = 2;
    h.flags = 0x4000 | 0x0040;
    h.key = {9, 8, 7, 6};
    h.palette_source = place_bytes(plasma(16, 1, 51, "rgb"));
    const std::uint32_t s = fill_first(write_descriptor(0, "keyed"), write_header(h));
    const std::uint32_t save = place(TextureSaveRecord::size);
    // Filling the record with 0xEE first makes a field that the routine fails to write stand out
    // from a real 0, such as buffer_owned.
    for (std::uint32_t i = 0; i < TextureSaveRecord::size; ++i) write_u8(save + i, 0xEE);
    set_args({s, save});
    call(func_8001D474);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u16(save + TextureSaveRecord::slot), s);
    EXPECT_EQ(read_u8(save + TextureSaveRecord::buffer_owned), 0u);
    EXPECT_EQ(read_u16(save + TextureSaveRecord::flags), 0x4040u);
    EXPECT_EQ(read_bytes(save + TextureSaveRecord::colour_key, 4), (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(read_u32(save + TextureSaveRecord::byte_size), 16u);
    EXPECT_EQ(read_u32(save + TextureSaveRecord::data_address), memory_first);

    set_args({s});
    call(func_8001D728);
    // This is the first image loaded, so its data starts at the beginning of texture memory, and
    // its palette likewise gets id 0.
    EXPECT_EQ(v0(), memory_first);
    set_args({s});
    call(func_8001D794);
    EXPECT_EQ(v0(), 0u);
    set_args({0});
    call(func_8001D794);
    EXPECT_EQ(v0(), 0xFFFFu) << "slot 0 holds no texture";
    for (GeneratedFunction* notice : {func_8001D764, func_8001D78C}) {
        set_args({s, 0});
        call(notice);
        EXPECT_EQ(v0(), 1u);
    }
}

TEST_F(Slots, SaveRebuildAndRestoreGiveBackTheTexturesBytes) {
    const std::uint32_t header = picture_header("anim", 4, 60);
    const std::uint32_t s = fill_first(write_descriptor(0, "anim"), header);
    const Bytes original = texels_of(slot_record(s));
    // Measured before the save, so that the final comparison catches either of the two heap
    // buffers if it is not given back.
    const translated::testing::HeapUse heap_before = translated::testing::heap_use(rdram);

    const std::uint32_t save = place(TextureSaveRecord::size);
    const std::uint32_t word = place(4);
    // A word of 0 asks the save to take a buffer from the heap. It stores the address back in the
    // word and marks the buffer as owned.
    write_u32(word, 0);
    set_args({s, save, word});
    call(func_8001CEA8);
    EXPECT_EQ(v0(), 1u);
    const std::uint32_t buffer = read_u32(word);
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(read_u8(save + TextureSaveRecord::buffer_owned), 1u);
    EXPECT_EQ(read_bytes(buffer, original.size()), original);

    // Rebuild other texels into a second buffer: what a fresh load of them writes.
    const std::uint32_t other = picture_header("other", 4, 61);
    const std::uint32_t rebuilt_word = place(4);
    write_u32(rebuilt_word, 0);
    // The header's address serves as the level array, because its first word is the level's
    // address. The palette source 0xFFFF goes with a picture that has no palette.
    set_args({save, rebuilt_word, other, 0xFFFF});
    call(func_8001CF94);
    EXPECT_EQ(v0(), 1u);
    const std::uint32_t rebuilt = read_u32(rebuilt_word);
    ASSERT_NE(rebuilt, 0u);
    EXPECT_EQ(texels_of(slot_record(s)), original) << "texture memory waits for the restore";

    // The restore copies the rebuilt texels in and frees the buffer it owns.
    set_args({save, rebuilt});
    call(func_8001D520);
    EXPECT_EQ(v0(), 1u);
    // The rebuilt buffer already holds the texture-memory layout, so after the copy the rows read
    // back equal the source of "other".
    EXPECT_EQ(loaded_rows(slot_record(s), 4), level_source(other, 64));
    // The save record still describes the same texture, so it serves a second restore with the
    // first buffer, which brings the original texels back.
    set_args({save, buffer});
    call(func_8001D520);
    EXPECT_EQ(texels_of(slot_record(s)), original);
    EXPECT_EQ(translated::testing::heap_use(rdram), heap_before) << "both buffers given back";
}

TEST_F(Slots, ARestoreFromTheCallersBufferLeavesIt) {
    const std::uint32_t s = fill_first(write_descriptor(0, "mine"), picture_header("mine", 2, 70));
    const std::uint32_t own = place(64);
    const std::uint32_t word = place(4);
    // A nonzero word names the caller's own buffer: the save writes there, leaves the word as it
    // is and clears buffer_owned.
    write_u32(word, own);
    const std::uint32_t save = place(TextureSaveRecord::size);
    set_args({s, save, word});
    call(func_8001CEA8);
    ASSERT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(word), own);
    EXPECT_EQ(read_u8(save + TextureSaveRecord::buffer_owned), 0u);
    const translated::testing::HeapUse heap_before = translated::testing::heap_use(rdram);
    // Two rows of 16 bytes. The restore must copy out of this buffer without changing it, and the
    // heap use must not move either.
    const Bytes kept = read_bytes(own, 32);
    set_args({save, own});
    call(func_8001D520);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_bytes(own, 32), kept);
    EXPECT_EQ(translated::testing::heap_use(rdram), heap_before);
}

TEST_F(Slots, WithoutHeapRoomSaveAndRebuildAnswer0) {
    const std::uint32_t s = fill_first(write_descriptor(0, "big"), picture_header("big", 64, 80));
    // Take what the heap has left.
    while (true) {
        // Large blocks of 0x400 bytes go first until the allocator returns 0; the second loop then
        // takes what is left in blocks of 0x10.
        set_args({0x400, 0});
        call(func_800020C0);
        if (v0() == 0) break;
    }
    while (true) {
        set_args({0x10, 0});
        call(func_800020C0);
        if (v0() == 0) break;
    }
    const std::uint32_t save = place(TextureSaveRecord::size);
    const std::uint32_t word = place(4);
    write_u32(word, 0);
    set_args({s, save, word});
    call(func_8001CEA8);
    EXPECT_EQ(v0(), 0u);
    // A failed save leaves the word at 0, so a caller does not take it for a buffer address.
    EXPECT_EQ(read_u32(word), 0u);
    // Fills the save record through the describe call, which needs no buffer, so that the rebuild
    // below has a texture to work from and fails for want of heap room.
    set_args({s, save});
    call(func_8001D474);
    set_args({save, word, picture_header("big", 64, 81), 0xFFFF});
    call(func_8001CF94);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(read_u32(word), 0u);
    // 16 x 64 texels of one byte make 1024; the failed rebuild leaves the description intact.
    EXPECT_EQ(read_u32(save + TextureSaveRecord::byte_size), 1024u);
}

TEST_F(Slots, SavingASlotThatIsNotLoadedAnswers0) {
    const std::uint32_t save = place(TextureSaveRecord::size);
    const std::uint32_t word = place(4);
    write_u32(word, 0);
    // Covers a named slot with no texture (0), a free slot (3), the first index past the table (6)
    // and the value that stands for no slot (0xFFFF).
    for (std::uint32_t index : {0u, 3u, 6u, 0xFFFFu}) {
        set_args({index, save, word});
        call(func_8001CEA8);
        EXPECT_EQ(v0(), 0u) << index;
        EXPECT_EQ(read_u32(word), 0u);
    }
}

}  // namespace
