// Palettes: the colour conversion, making and rewriting, runs of entries,
// rotation, and palettes made from ImageMagick pictures.
#include <gtest/gtest.h>

#include <vector>

#include "textures/tests/textures_fixture.h"
#include "textures/tests/textures_images.h"

using namespace textures_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The table has just four palette slots, so the tests can fill it quickly, and id 4 is the first
// one out of range.
class Palettes : public TexturesTest {
protected:
    void SetUp() override {
        TexturesTest::SetUp();
        set_up_memory(8, 4);
    }

    // The address is looked up at each call, so the reading follows a palette that has moved. The
    // id must name an existing palette: a free slot gives address 0.
    std::uint32_t entry(std::uint32_t id, std::uint32_t i) const { return read_u16(palette_address(id) + 2 * i); }

    // Returns the new id, or 0xFFFF when nothing was made. The key is the address of an RGB
    // triple, with 0 for none.
    std::uint32_t make(const Bytes& colours, std::uint32_t entries, bool rgba = false, std::uint32_t key = 0) {
        set_args({place_bytes(colours), entries, rgba ? 1u : 0u, key});
        call(func_8001D2F4);
        return v0();
    }

    // Works out the expected entry apart from the tested code: the top five bits of red, green and
    // blue go to bits 11, 6 and 1, and bit 0 means opaque. {8, 8, 8} gives 0x0800 + 0x40 + 2 + 1 =
    // 0x0843.
    static std::uint32_t packed(const std::uint8_t* c, bool opaque) {
        return (static_cast<std::uint32_t>(c[0] >> 3) << 11) | (static_cast<std::uint32_t>(c[1] >> 3) << 6) |
               (static_cast<std::uint32_t>(c[2] >> 3) << 1) | (opaque ? 1u : 0u);
    }
};

TEST_F(Palettes, ColoursConvertToFiveFiveFiveOne) {
    struct Case {
        const char* name;
        Bytes colour;
        std::uint32_t flags;
        Bytes key;
        std::uint32_t entry;
    };
    // Flag 0x8000 means four bytes a colour, with alpha deciding opacity; 0x4000 means a key is
    // compared. The key is matched on full bytes before they are shortened: {8, 8, 9} and {8, 8,
    // 8} share the same five-bit values, yet only the equal one loses bit 0.
    const Case cases[] = {
        {"RGBA clear white", {255, 255, 255, 0}, 0x8000, {}, 0xFFFE},
        {"RGBA any alpha is opaque", {255, 255, 255, 1}, 0x8000, {}, 0xFFFF},
        {"RGB without key", {8, 8, 8}, 0, {}, 0x0843},
        {"RGB equal to the key", {8, 8, 8}, 0x4000, {8, 8, 8}, 0x0842},
        {"RGB one step from the key", {8, 8, 9}, 0x4000, {8, 8, 8}, 0x0843},
        {"the key is not read for RGBA", {8, 8, 8, 7}, 0xC000, {8, 8, 8}, 0x0843},
        {"red, green, blue bits", {0xF8, 0x00, 0x00}, 0, {}, 0xF801},
        {"green", {0x00, 0xF8, 0x00}, 0, {}, 0x07C1},
        {"blue", {0x00, 0x00, 0xF8}, 0, {}, 0x003F},
    };
    for (const Case& c : cases) {
        const std::uint32_t source = place_bytes(c.colour);
        const std::uint32_t key = c.key.empty() ? 0 : place_bytes(c.key);
        const std::uint32_t destination = place(4);
        // The destination holds two entries but one is converted, so the second keeps its pattern
        // unless the loop runs too far.
        write_u32(destination, 0xAAAAAAAAu);
        set_args({destination, c.flags, source, 1});
        // The key is the fifth argument and so travels on the stack, after the four in registers.
        set_stack_arg(0, key);
        call(func_80018B78);
        EXPECT_EQ(v0(), destination + 2) << c.name;
        EXPECT_EQ(read_u16(destination), c.entry) << c.name;
        EXPECT_EQ(read_u16(destination + 2), 0xAAAAu) << c.name << ": nothing past the count";
    }
}

TEST_F(Palettes, ACountOfZeroOrBelowConvertsNothing) {
    const std::uint32_t destination = place(4);
    write_u32(destination, 0x12345678u);
    // The count is taken as a signed 16-bit number: 0xFFFF is -1 and 0x18000 is cut to 0x8000, or
    // -32768. The null source is harmless here because no colour is read.
    for (std::uint32_t count : {0u, 0xFFFFu, 0x18000u}) {
        set_args({destination, 0, 0, count});
        set_stack_arg(0, 0);
        call(func_80018B78);
        EXPECT_EQ(read_u32(destination), 0x12345678u) << count;
    }
    // v0 is left from the last round, whose count was -32768.
    EXPECT_EQ(v0(), destination - 2 * 0x8000) << "v0 = destination + 2 x count, the count signed";
}

TEST_F(Palettes, APaletteSourceThatIsNoAddressIsAnId) {
    const std::uint32_t cursor = palettes_cursor();
    // The first argument 0xFFFF asks for a new palette, yet these sources come back as their low
    // 16 bits: 5, 0xFFFF and 5. Whether such a palette exists is not checked, as all four slots
    // are empty here.
    for (std::uint32_t source : {5u, 0x7FFFFFFFu, 0x81000005u}) {
        set_args({0xFFFF, source, 0, 0});
        call(func_80018DBC);
        EXPECT_EQ(v0(), source & 0xFFFF);
    }
    EXPECT_EQ(palettes_cursor(), cursor);
    for (std::uint32_t id = 0; id < 4; ++id) EXPECT_EQ(palette_address(id), 0u);
}

TEST_F(Palettes, OnlyFormatsZeroAndOneHavePalettes) {
    const std::uint32_t colours = place_bytes(Bytes(768, 1));
    // The colours are at a proper address and a new palette is asked for, so the format alone is
    // the reason for the refusal.
    for (std::uint32_t flags : {2u, 3u, 5u, 0xFu}) {
        set_args({0xFFFF, colours, flags, 0});
        call(func_80018DBC);
        EXPECT_EQ(v0(), 0xFFFFu) << flags;
    }
    EXPECT_EQ(palettes_cursor(), memory_end);
}

TEST_F(Palettes, NewSixteenColourPalettesLie32BytesApartDownward) {
    const Bytes colours(48, 0x40);
    EXPECT_EQ(make(colours, 16), 0u);
    EXPECT_EQ(make(colours, 16), 1u);
    EXPECT_EQ(palette_address(0), memory_end - 32);
    EXPECT_EQ(palette_address(1), memory_end - 64);
    EXPECT_EQ(palettes_cursor(), memory_end - 64);
    // A count of 200 still takes 512 bytes, and the source has 768 bytes so that 256 colours can
    // be read from it.
    EXPECT_EQ(make(Bytes(768, 0x40), 200), 2u) << "any count but 16 makes 256 colours";
    EXPECT_EQ(palettes_cursor(), memory_end - 64 - 512);
}

TEST_F(Palettes, NoFreeSlotMakesNothing) {
    // Four palettes use 128 bytes, so the full slot table is the limit here, not the room in
    // memory.
    for (int i = 0; i < 4; ++i) make(Bytes(48, 2), 16);
    const Bytes before = memory();
    EXPECT_EQ(make(Bytes(48, 2), 16), 0xFFFFu);
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(palettes_cursor(), memory_end - 4 * 32);
}

// Palettes from ImageMagick pictures of 16 and 256 colours, entry by entry.
TEST_F(Palettes, PicturesOfSixteenAndTwoHundredFiftySixColours) {
    struct Case {
        std::uint32_t entries;
        bool rgba;
        bool keyed;
    };
    // Five palettes are made below and none is released, so the fixture's four slots would run
    // out.
    set_up_memory(8, 8);
    std::uint32_t seed = 40;
    for (const Case& c : {Case{16, false, false}, Case{256, false, false}, Case{256, false, true}, Case{16, true, false},
                          Case{256, true, false}}) {
        SCOPED_TRACE(std::to_string(c.entries) + (c.rgba ? " RGBA" : " RGB") + (c.keyed ? " keyed" : ""));
        // Square pictures, so that the alpha's gradient runs from opaque to clear.
        const std::uint32_t side = c.entries == 16 ? 4 : 16;
        const Bytes colours = plasma(side, side, seed++, c.rgba ? "rgba" : "rgb");
        const std::uint32_t stride = c.rgba ? 4 : 3;
        // The key is the fifth colour, so it occurs.
        const std::uint32_t key = c.keyed ? place_bytes(Bytes(colours.begin() + 12, colours.begin() + 15)) : 0;
        const std::uint32_t id = make(colours, c.entries, c.rgba, key);
        ASSERT_NE(id, 0xFFFFu);
        for (std::uint32_t i = 0; i < c.entries; ++i) {
            const std::uint8_t* p = &colours[stride * i];
            bool opaque = true;
            if (c.rgba) opaque = p[3] != 0;
            // Other pixels may have the key's colour too, so each is compared instead of expecting
            // entry 4 alone to be clear. No case combines alpha with a key, so this never
            // overrides an alpha result.
            if (c.keyed) opaque = !(p[0] == colours[12] && p[1] == colours[13] && p[2] == colours[14]);
            EXPECT_EQ(entry(id, i), packed(p, opaque)) << "entry " << i;
        }
        if (c.keyed) {
            EXPECT_EQ(entry(id, 4) & 1, 0u);
        }
    }
}

TEST_F(Palettes, RewritesKeepTheirPlace) {
    const std::uint32_t id = make(Bytes(48, 0), 16);
    const std::uint32_t at = palette_address(id);
    const Bytes colours = plasma(16, 1, 7, "rgb");
    // The id in the first argument selects a rewrite in place: the old address is used again, and
    // the cursor does not move.
    set_args({id, place_bytes(colours), 16, 0});
    set_stack_arg(0, 0);
    call(func_8001D344);
    EXPECT_EQ(v0(), id);
    EXPECT_EQ(palette_address(id), at);
    EXPECT_EQ(palettes_cursor(), at);
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(entry(id, i), packed(&colours[3 * i], true)) << i;

    // A run of entries: 3..6 from the colours that begin 3 colours in.
    const Bytes other = plasma(16, 1, 8, "rgba");
    // The third and fourth arguments are the first entry and the count. Source and palette share
    // the index, so entry 3 takes the colour at byte 12 of the RGBA picture, and the entries
    // outside the run keep the earlier colours.
    set_args({id, place_bytes(other), 3, 4});
    set_stack_arg(0, 1);
    set_stack_arg(1, 0);
    call(func_8001D5A0);
    EXPECT_EQ(v0(), 1u);
    for (std::uint32_t i = 0; i < 16; ++i) {
        const std::uint32_t expected =
            i >= 3 && i < 7 ? packed(&other[4 * i], other[4 * i + 3] != 0) : packed(&colours[3 * i], true);
        EXPECT_EQ(entry(id, i), expected) << i;
    }
    set_args({id});
    call(func_8001D76C);
    EXPECT_EQ(v0(), at);
}

// Bit 7 of the direction's low byte chooses the way: set, the first entry goes to the end; clear,
// the last goes to the front. So 0x180 turns like 0x80, and 0x7F the other way.
TEST_F(Palettes, RotationByOneEntry) {
    const std::uint32_t id = make(Bytes(48, 0), 16);
    const std::uint32_t base = palette_address(id);
    const std::uint16_t a = 0xA00A, b = 0xB00B, c = 0xC00C, d = 0xD00D;
    struct Case {
        const char* name;
        std::uint32_t direction;
        std::vector<std::uint16_t> after;
    };
    const Case cases[] = {{"down", 0x80, {b, c, d, a}}, {"up", 0x7F, {d, a, b, c}}, {"down, bit 7 of the low byte", 0x180, {b, c, d, a}}};
    for (const Case& k : cases) {
        // Rotation works in place, so each case starts from fresh values. Entries 4 and 9, just
        // outside the run of 5 to 8, hold their own index and show whether a neighbour was
        // touched.
        for (std::uint32_t i = 0; i < 16; ++i) write_u16(base + 2 * i, static_cast<std::uint16_t>(i));
        const std::uint16_t run[] = {a, b, c, d};
        for (std::uint32_t i = 0; i < 4; ++i) write_u16(base + 2 * (5 + i), run[i]);
        set_args({id, 5, 4, k.direction});
        call(func_8001D62C);
        EXPECT_EQ(v0(), 1u);
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(entry(id, 5 + i), k.after[i]) << k.name << " " << i;
        EXPECT_EQ(entry(id, 4), 4u);
        EXPECT_EQ(entry(id, 9), 9u);
    }
    for (std::uint32_t count : {0u, 1u}) {
        // Byte 10 is entry 5, the start of the run.
        write_u16(base + 10, 0x1234);
        set_args({id, 5, count, 0x80});
        call(func_8001D62C);
        EXPECT_EQ(entry(id, 5), 0x1234u) << "a run of " << count << " stays";
    }
}

TEST_F(Palettes, IdsThatNameNoPaletteChangeNothing) {
    make(Bytes(48, 9), 16);
    const Bytes before = memory();
    const std::uint32_t colours = place_bytes(Bytes(768, 3));
    // Id 1 is in range but free, 4 is one past the table, and 0xFFFE lies just below the value
    // that asks for a new palette. The function that returns an id answers 0xFFFF; the other three
    // answer 0.
    for (std::uint32_t id : {1u, 4u, 0xFFFEu}) {
        SCOPED_TRACE(id);
        set_args({id, colours, 0, 0});
        call(func_80018DBC);
        EXPECT_EQ(v0(), 0xFFFFu);
        set_args({id, colours, 0, 4});
        set_stack_arg(0, 0);
        set_stack_arg(1, 0);
        call(func_8001D5A0);
        EXPECT_EQ(v0(), 0u);
        set_args({id, 0, 4, 0x80});
        call(func_8001D62C);
        EXPECT_EQ(v0(), 0u);
        set_args({id});
        call(func_8001D76C);
        EXPECT_EQ(v0(), 0u);
    }
    // A run past the end of texture memory.
    set_args({0, colours, 10, 255});
    // Palette 0 is the last 32 bytes of memory, and entries 10 to 264 would reach byte 530 from
    // its start. The run is refused whole: even entries 10 to 15, which lie inside the palette,
    // stay unwritten.
    set_stack_arg(0, 0);
    set_stack_arg(1, 0);
    call(func_8001D5A0);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(memory(), before);
}

}  // namespace
