// Ground sprites with their texture file read through the file system:
// the textures loaded with 9 to 12 from one reading, the table reset, the
// record and its template copy, the update's fade and culling, the light
// shift and footprint on a sloped ground, the occlusion budget, and the two
// sprite tasks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ground_sprites/tests/ground_sprites_fixture.h"
#include "aesk_testing/translated/engine_test_data.h"
#include "halden/sections.h"
#include "math/math.h"
#include "records/heap_block.h"
#include "records/math_records.h"

namespace {

using namespace ground_sprites_test;
using V = Values;
using T = GroundSpriteTask;
using translated::testing::RandomDraws;

// Each test queues guest calls in the lambda given to run, where begin has to come first: it
// starts the file system, the task system and its two lists, and empties the texture table.
// Sprites are then made directly and passed to update, or made by a task that gets step and draw
// messages through its list. The checks read the sprite record, texture table, list word and heap
// use back from guest memory, some inside the lambda and some afterwards from copies. Classes that
// need a different texture file set its chunk count or cut before the shared SetUp.
class Textures : public GroundSpritesTest {};

// The default file has chunks 0 to 13, so entry 13 could be loaded but must not be, while 14 and
// 15 have no chunk at all.
TEST_F(Textures, KindThreeLoadsThreeThenNineToTwelveFromOneReading) {
    std::vector<std::uint32_t> handles;
    translated::testing::HeapUse before, after;
    std::uint32_t again = 0;
    run([&] {
        begin();
        // Measured after begin, so the allocations of the file system and the task lists stay out
        // of the comparison.
        before = translated::testing::heap_use(rdram);
        call_v0(func_80060190, {3});
        after = translated::testing::heap_use(rdram);
        for (std::uint32_t k = 0; k < 16; ++k) handles.push_back(handle(k));
        // Loaded already: nothing more.
        call_v0(func_80060190, {3});
        again = handle(3);
    });
    for (std::uint32_t k : {0u, 1u, 2u, 4u, 5u, 6u, 7u, 8u, 13u, 14u, 15u}) EXPECT_EQ(handles[k], K::no_texture) << k;
    const std::uint32_t order[] = {3, 9, 10, 11, 12};
    // An assertion, because the comparison of neighbouring handles below means nothing if one of
    // them is the unloaded value.
    for (std::uint32_t k : order) ASSERT_NE(handles[k], K::no_texture) << k;
    // The slots fill first-free: the handles rise in the order of loading.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(handles[order[i]], handles[order[i - 1]] + 1) << order[i];
    // A second load of kind 3 would take another slot and change the handle.
    EXPECT_EQ(again, handles[3]);
    EXPECT_EQ(after, before) << "the file's block is freed";
}

// 19 modulo 16 is 3, so the handle must appear in entry 3. Entry 13 has a chunk in the file but is
// outside the group loaded with kind 3, so it shows that nothing further was taken.
TEST_F(Textures, KindsAreTakenModuloSixteen) {
    std::uint32_t three = 0, nineteen_alone = 0;
    run([&] {
        begin();
        call_v0(func_80060190, {19});
        three = handle(3);
        nineteen_alone = handle(13);
    });
    EXPECT_NE(three, K::no_texture);
    EXPECT_EQ(nineteen_alone, K::no_texture);
}

TEST_F(Textures, TheResetEmptiesAllSixteenEntries) {
    std::vector<std::uint32_t> handles;
    run([&] {
        begin();
        // begin has already run the reset once. Without these writes the entries would hold the
        // unloaded value anyway and the second reset would prove nothing.
        for (std::uint32_t k = 0; k < 16; ++k) write_u16(K::texture_table + 2 * k, k);
        call_v0(func_800610F8, {});
        for (std::uint32_t k = 0; k < 16; ++k) handles.push_back(handle(k));
    });
    for (std::uint32_t k = 0; k < 16; ++k) EXPECT_EQ(handles[k], K::no_texture) << k;
}

class ShortFile : public GroundSpritesTest {
protected:
    void SetUp() override {
        // Chunks 0 to 9 exist, so of the group 9 to 12 just the first can load. The count is set
        // before the base SetUp so that extra_files sees it whenever it is asked for the file.
        chunk_count = 10;
        GroundSpritesTest::SetUp();
    }
};

TEST_F(ShortFile, ChunksPastTheFilesEndStayUnloadedAndMakeNoSprite) {
    std::vector<std::uint32_t> handles;
    // Starts at 1 so that the 0 expected below can come from nothing but the call to make.
    std::uint32_t sprite = 1;
    translated::testing::HeapUse before, after;
    run([&] {
        begin();
        call_v0(func_80060190, {3});
        for (std::uint32_t k = 0; k < 16; ++k) handles.push_back(handle(k));
        // Taken after the textures are loaded, so the comparison covers just what make allocates
        // and gives back when it finds no texture for kind 12.
        before = translated::testing::heap_use(rdram);
        sprite = make(1.0f, 1.0f, 12);
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_NE(handles[3], K::no_texture);
    EXPECT_NE(handles[9], K::no_texture);
    for (std::uint32_t k : {10u, 11u, 12u}) EXPECT_EQ(handles[k], K::no_texture) << k;
    EXPECT_EQ(sprite, 0u);
    EXPECT_EQ(after, before) << "the sprite's block is given back";
}

// The last chunk cut short: its header is there, its texels are not.
class CutFile : public GroundSpritesTest {
protected:
    void SetUp() override {
        // A chunk takes 200 bytes, its size word included, so 11 chunks are 2200 bytes and the cut
        // leaves 2140. Chunk 10 starts at 2000 and keeps 140 bytes: the size word, the 52-byte
        // header and 84 of its 128 texel bytes.
        chunk_count = 11;
        cut = 60;
        GroundSpritesTest::SetUp();
    }
};

TEST_F(CutFile, AChunkNotWhollyInsideTheFileIsNotRegistered) {
    std::vector<std::uint32_t> handles;
    run([&] {
        begin();
        call_v0(func_80060190, {9});
        for (std::uint32_t k = 0; k < 16; ++k) handles.push_back(handle(k));
    });
    EXPECT_NE(handles[9], K::no_texture);
    // Chunk 10 is refused for its missing end; 11 and 12 lie wholly past the end of the file.
    for (std::uint32_t k : {10u, 11u, 12u}) EXPECT_EQ(handles[k], K::no_texture) << k;
}

class NoFile : public GroundSpritesTest {
protected:
    void SetUp() override {
        chunk_count = 0;
        GroundSpritesTest::SetUp();
    }
};

TEST_F(NoFile, AMissingFileLeavesEveryEntryUnloaded) {
    std::vector<std::uint32_t> handles;
    std::uint32_t sprite = 1;
    run([&] {
        begin();
        // No separate load call comes first: make loads the texture of its kind itself, so this
        // one call covers both the missing file and the refused sprite.
        sprite = make(1.0f, 1.0f, 3);
        for (std::uint32_t k = 0; k < 16; ++k) handles.push_back(handle(k));
    });
    for (std::uint32_t k = 0; k < 16; ++k) EXPECT_EQ(handles[k], K::no_texture) << k;
    EXPECT_EQ(sprite, 0u);
}

class Sprites : public GroundSpritesTest {};

// The record's bytes are copied out while the guest runs and compared afterwards with a template
// rebuilt byte by byte. Later rules overwrite earlier ones: first the template pattern, then the
// handle, then the two sizes of the large kinds.
TEST_F(Sprites, ASpriteRecordCopiesTheTemplateWithItsHandleAndTheLargeSizes) {
    struct Made {
        std::uint32_t kind, handle;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Made> made;
    run([&] {
        begin();
        // Kinds 5 and 12 get the large sizes and 3 does not. 0x23 is 35, which is 3 modulo 16, so
        // it must share kind 3's handle and sizes.
        for (std::uint32_t kind : {3u, 5u, 12u, 0x23u}) {
            const std::uint32_t s = make(1.5f, 2.5f, kind);
            // A failed assertion leaves just this lambda; the loop after run then checks the
            // records gathered so far.
            ASSERT_NE(s, 0u);
            made.push_back({kind, handle(kind & 15), read_bytes(s, G::size)});
            // These links are absolute addresses inside the record itself, so a record copied
            // whole to another address would still point into the old one.
            EXPECT_EQ(read_u32(s + G::node + ModelMesh::geometry), s + G::group);
            EXPECT_EQ(read_u32(s + G::node + ModelMesh::vertices), s + G::grid);
            EXPECT_EQ(read_u32(s + G::group + PrimitiveGroup::first), s + G::elements);
            EXPECT_EQ(read_u32(s + G::node_address), s + G::node);
        }
    });
    for (const Made& m : made) {
        SCOPED_TRACE(m.kind);
        const auto& b = m.bytes;
        // Guest memory is big-endian, so the first byte is the highest.
        const auto u32 = [&](std::uint32_t o) {
            return std::uint32_t(b[o]) << 24 | std::uint32_t(b[o + 1]) << 16 | std::uint32_t(b[o + 2]) << 8 | b[o + 3];
        };
        const auto u16 = [&](std::uint32_t o) { return std::uint32_t(b[o]) << 8 | b[o + 1]; };
        EXPECT_EQ(u32(G::node + ModelMesh::flags), G::node_flags);
        EXPECT_EQ(u32(G::node + ModelMesh::vertex_count), 9u);
        EXPECT_EQ(u32(G::node + ModelMesh::state), 0u);
        EXPECT_EQ(u32(G::node + ModelMesh::frame_stamp), 0u);
        EXPECT_EQ(u32(G::group + PrimitiveGroup::count), 4u);
        // Compared as bit patterns, since the copied bytes hold the floats as raw words.
        EXPECT_EQ(u32(G::half_width), std::bit_cast<std::uint32_t>(1.5f));
        EXPECT_EQ(u32(G::half_length), std::bit_cast<std::uint32_t>(2.5f));
        EXPECT_EQ(u32(G::light_shift), std::bit_cast<std::uint32_t>(V::light_shift));
        EXPECT_EQ(u32(G::fade_divisor), std::bit_cast<std::uint32_t>(V::fade_divisor));
        EXPECT_EQ(u32(G::alpha_scale), std::bit_cast<std::uint32_t>(V::alpha_scale));
        EXPECT_EQ(u16(G::next_test), 0u);
        EXPECT_EQ(u16(G::fade), 255u);
        const bool large = m.kind == 5 || m.kind == 12;
        for (std::uint32_t i = 0; i < 160; ++i) {
            const std::uint32_t o = G::elements + i;
            // Element number in the high digit plus the offset in the element: byte 85 is element
            // 2, offset 5, so 0x25. Past offset 15 the sum carries, so the last byte, element 3 at
            // offset 39, is 0x57.
            std::uint32_t want = (0x10 * (i / 40) + i % 40) & 0xFF;
            // Clearing the low two bits gives the start of the word the byte is in, which is what
            // the table lists, as offsets from the start of the record.
            if (std::find(std::begin(G::handle_words), std::end(G::handle_words), o & ~3u) != std::end(G::handle_words)) {
                // The handle fills the upper half of the word and the lower half is 0: handle
                // 0x0012 gives the bytes 00 12 00 00.
                want = ((m.handle << 16) >> (24 - 8 * (o & 3))) & 0xFF;
            }
            // These tables list 16-bit fields, so one low bit is cleared and the high byte comes
            // first.
            if (large && std::find(std::begin(G::large_halves), std::end(G::large_halves), o & ~1u) != std::end(G::large_halves)) {
                want = (G::large_size >> (8 - 8 * (o & 1))) & 0xFF;
            }
            if (large && std::find(std::begin(G::larger_halves), std::end(G::larger_halves), o & ~1u) != std::end(G::larger_halves)) {
                want = (G::larger_size >> (8 - 8 * (o & 1))) & 0xFF;
            }
            EXPECT_EQ(b[o], want) << "byte +0x" << std::hex << o;
        }
    }
}

// One sprite goes through a series of updates, each starting from a fade level written by hand.
// The fade is a signed 16-bit level: 0 is hidden, a positive level rises by 32 an update up to
// 255, and a negative one climbs back towards 0.
TEST_F(Sprites, FadeAndCulling) {
    std::uint32_t s = 0;
    run([&] {
        begin();
        s = make(1.0f, 1.0f, 3);
        ASSERT_NE(s, 0u);
        // A place ahead of the view, no carrier; the viewer straight above.
        call_v0(func_800180B0, {s + G::matrix, std::bit_cast<std::uint32_t>(4.0f), std::bit_cast<std::uint32_t>(ground(4.0f)),
                                std::bit_cast<std::uint32_t>(60.0f)});
        // y grows downward here: the ground at x = 4 is at y = 2, so y = -100 is high above it and
        // the line from viewer to sprite is clear.
        place_viewer(4.0f, -100.0f, 60.0f);
        // Fade level 0: not queued, alpha untouched.
        write_u16(s + G::fade, 0);
        // A waiting count of 5 keeps this update from making an occlusion test, which could turn
        // the sign of the fade.
        write_u16(s + G::next_test, 5);
        // A marker value, so that any write to an element's alpha would show.
        for (std::uint32_t i = 0; i < 4; ++i) write_u8(s + G::elements + 40 * i + G::element_alpha, 0xAB);
        update(list_word, 0, s);
        EXPECT_EQ(read_u32(list_word), 0u);
        EXPECT_EQ(alpha(s), 0xABu);
        // Level 240 without a carrier: +32 capped at 255, alpha 255 * 0.5.
        write_u16(s + G::fade, 240);
        // 240 + 32 = 272 is capped at 255, and 255 * 0.5 = 127.5 is cut to 127. Without a carrier
        // no height factor enters.
        update(list_word, 0, s);
        EXPECT_EQ(fade(s), 255);
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(alpha(s, i), 127u) << i;
        // The list word and the links hold the address of a sprite's next field, not the start of
        // its record.
        EXPECT_EQ(read_u32(list_word), s + G::next);
        EXPECT_EQ(read_u32(s + G::previous), 0u);
        // A second sprite heads the list, the first's previous link names it.
        const std::uint32_t s2 = make(1.0f, 1.0f, 3);
        // The 48 bytes of the placement put the second sprite where the first one is, so it passes
        // the same culling.
        for (std::uint32_t w = 0; w < 48; w += 4) write_u32(s2 + G::matrix + w, read_u32(s + G::matrix + w));
        write_u16(s2 + G::next_test, 5);
        update(list_word, 0, s2);
        EXPECT_EQ(read_u32(list_word), s2 + G::next);
        EXPECT_EQ(read_u32(s2 + G::next), s + G::next);
        EXPECT_EQ(read_u32(s + G::previous), s2 + G::next);
        // Behind the view: culled, nothing changes.
        write_u32(list_word, 0);
        // The view looks ahead along z, so a negative z is behind it.
        write_float(s + G::position + 8, -50.0f);
        write_u16(s + G::fade, 100);
        update(list_word, 0, s);
        // Still 100 and not 132: culling comes before the fade step, so a sprite out of view keeps
        // its level.
        EXPECT_EQ(fade(s), 100);
        EXPECT_EQ(read_u32(list_word), 0u);
        // With no list it is neither culled nor queued, but still fades.
        update(0, 0, s);
        EXPECT_EQ(fade(s), 132);
        EXPECT_EQ(read_u32(list_word), 0u);
        // A fading-out level that reaches 0 or more becomes 0.
        write_u16(s + G::fade, static_cast<std::uint16_t>(-20));
        // -20 + 32 = 12 has crossed zero, so the level ends at 0 and does not go on as a small
        // positive one, which would start fading in.
        update(0, 0, s);
        EXPECT_EQ(fade(s), 0);
    });
}

// The fade level and the alpha are separate: the level steps on every update here, while the alpha
// is written only if the height factor t leaves something to draw.
TEST_F(Sprites, ACarrierTooHighAboveTheGroundHidesTheSpriteWithoutChangingItsFade) {
    run([&] {
        begin();
        const std::uint32_t s = make(1.0f, 1.0f, 3);
        write_u16(s + G::next_test, 5);
        write_u16(s + G::fade, 100);
        for (std::uint32_t i = 0; i < 4; ++i) write_u8(s + G::elements + 40 * i + G::element_alpha, 0xAB);
        // t = 1 - (ground - carrier) / 10: a carrier 11 above the ground.
        const float d[3] = {0, 0, 1}, u[3] = {0, 1, 0};
        // The ground at x = 4 is at 2 and the carrier at -9, so t = 1 - 11 / 10 = -0.1 and the
        // elements keep their marker alpha.
        carrier_frame(4.0f, ground(4.0f) - 11.0f, 14.0f, d, u);
        // Without the light shift the sprite's ground point does not move along x, so the slope
        // does not change the height used for t.
        write_float(s + G::light_shift, 0.0f);
        update(0, carrier, s);
        EXPECT_EQ(alpha(s), 0xABu);
        EXPECT_EQ(fade(s), 132) << "the fade step runs before the height test";
        // 5 above: t = 0.5, alpha = 0.5 * 0.5 * 164.
        carrier_frame(4.0f, ground(4.0f) - 5.0f, 14.0f, d, u);
        update(0, carrier, s);
        EXPECT_EQ(fade(s), 164);
        // 0.5 * 0.5 * 164 = 41: the alpha scale, t and the level after its second step of 32.
        EXPECT_EQ(alpha(s), std::uint32_t(0.5f * 0.5f * 164.0f));
    });
}

// Recomputes the placement in double precision from the carrier's frame: offset forward and
// sideways, shift along the light by the height, then take the ground height again at the new
// place.
TEST_F(Sprites, TheCarriersSpriteIsShiftedAlongTheLightAndLaysItsFootprint) {
    run([&] {
        begin();
        const std::uint32_t s = make(1.0f, 2.0f, 3);
        write_u16(s + G::next_test, 5);
        write_float(s + G::side, 0.5f);
        write_float(s + G::forward, 1.0f);
        // A heading halfway between x and z, so that swapped axes or a wrong sign in the side
        // vector would show.
        const float c = float(std::sqrt(0.5));
        const float d[3] = {c, 0, c}, u[3] = {0, 1, 0};
        carrier_frame(4.0f, 12.0f, 6.0f, d, u);
        update(0, carrier, s);
        // The side vector u x d = (d.z, 0, -d.x).
        const double sx = c, sz = -c;
        // Gives x = 5.061 and z = 6.354 before the shift.
        double x = 4.0 + 1.0 * c + 0.5 * sx, z = 6.0 + 1.0 * c + 0.5 * sz;
        // The ground there is at 2.530 and the carrier at 12, so h = -9.470 * 0.25 = -2.367. The
        // light's 0.5 and -0.25 then move the point to x = 3.877, z = 6.945.
        const double h = (V::base + V::slope * x - 12.0) * V::light_shift;
        x += h * V::light[0];
        z += h * V::light[2];
        // The height belongs to the shifted place: 1.938, not the 2.530 found before the shift.
        const double y = V::base + V::slope * x;
        EXPECT_NEAR(read_float(s + G::position), x, 1e-4);
        EXPECT_NEAR(read_float(s + G::position + 4), y, 1e-4);
        EXPECT_NEAR(read_float(s + G::position + 8), z, 1e-4);
        // The placement: identity with the position.
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(s + G::matrix + mtx43::rotation(r, k)), r == k ? 1.0f : 0.0f);
        }
        // The corners l d -/+ S and -l d -/+ S with S = (u x d) w, halfway
        // points between; each point's y the ground under it less y.
        const double px = read_float(s + G::position), py = read_float(s + G::position + 4);
        double cx[9], cz[9];
        // Points 0 to 2 are the front edge, 6 to 8 the back edge, and each row runs from -S to +S.
        // With length 2 and width 1, point 0 is at (0.707, 2.121) and point 2 at (2.121, 0.707).
        cx[0] = 2 * d[0] - sx, cz[0] = 2 * d[2] - sz;
        cx[2] = 2 * d[0] + sx, cz[2] = 2 * d[2] + sz;
        cx[6] = -2 * d[0] - sx, cz[6] = -2 * d[2] - sz;
        cx[8] = -2 * d[0] + sx, cz[8] = -2 * d[2] + sz;
        const auto mid = [&](int i, int a, int b) {
            cx[i] = (cx[a] + cx[b]) / 2;
            cz[i] = (cz[a] + cz[b]) / 2;
        };
        mid(1, 0, 2);
        mid(3, 0, 6);
        // The centre is the middle of the diagonal, which is (0, 0): the grid is relative to the
        // sprite's position.
        mid(4, 0, 8);
        mid(5, 8, 2);
        mid(7, 8, 6);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            const std::uint32_t p = s + G::grid + 12 * i;
            EXPECT_NEAR(read_float(p), cx[i], 1e-5);
            EXPECT_NEAR(read_float(p + 8), cz[i], 1e-5);
            // The placement adds the position back, so y is stored as a difference. It uses the
            // stored position so that its rounding is not counted again here.
            EXPECT_NEAR(read_float(p + 4), V::base + V::slope * (px + cx[i]) - py, 1e-4);
        }
    });
}

// Ten new sprites all have a waiting count of 0, so all are due in the first frame and seven must
// go over the budget. The random seed is followed alongside to predict each new delay.
TEST_F(Sprites, AtMostThreeOcclusionTestsAFrameAndTheirDelays) {
    run([&] {
        begin();
        std::vector<std::uint32_t> s;
        for (int i = 0; i < 10; ++i) {
            s.push_back(make(1.0f, 1.0f, 3));
            call_v0(func_800180B0, {s.back() + G::matrix, std::bit_cast<std::uint32_t>(4.0f),
                                    std::bit_cast<std::uint32_t>(ground(4.0f)), std::bit_cast<std::uint32_t>(14.0f)});
        }
        place_viewer(4.0f, -100.0f, 14.0f);
        for (std::uint32_t frame = 1; frame <= 3; ++frame) {
            SCOPED_TRACE(frame);
            // A new frame number is what gives the sprites a fresh budget of three tests.
            write_u32(game_frame_counter, 100 + frame);
            std::uint32_t seed = read_u32(random_seed);
            std::uint32_t tests = 0;
            for (std::uint32_t sp : s) {
                // Read before the update, which replaces the count of a sprite that is due.
                const auto wait = static_cast<std::int16_t>(read_u16(sp + G::next_test));
                update(0, 0, sp);
                // The count is lowered first, so both 0 and 1 are due now and 2 still waits.
                if (wait - 1 >= 1) {
                    EXPECT_EQ(read_u32(random_seed), seed) << "no draw while waiting";
                    continue;
                }
                const std::uint32_t r = RandomDraws::draw(seed, 1) & 7;
                // The draw is used up even when the budget is spent, so every due sprite moves the
                // seed on by one.
                seed = RandomDraws::seed_after(seed, 1);
                const bool tested = tests < 3;
                tests += tested ? 1 : 0;
                // With r = 5 a tested sprite waits 9 and a refused one 5, so those refused tend to
                // come round again sooner.
                EXPECT_EQ(read_u16(sp + G::next_test), r + (tested ? 4 : 0));
            }
            EXPECT_EQ(read_u16(K::tests_made), std::min(tests, 3u));
            EXPECT_EQ(read_u32(K::tests_frame), 100 + frame);
        }
    });
}

TEST_F(Sprites, TheTerrainBetweenHidesASpriteAndAClearViewShowsItAgain) {
    run([&] {
        begin();
        const std::uint32_t s = make(1.0f, 1.0f, 3);
        // On the slope at x = 2, the viewer far down the slope below the
        // ground's surface: the segment runs under the ground.
        call_v0(func_800180B0, {s + G::matrix, std::bit_cast<std::uint32_t>(2.0f), std::bit_cast<std::uint32_t>(ground(2.0f) - 0.5f),
                                std::bit_cast<std::uint32_t>(14.0f)});
        // The sprite sits half a unit above the ground at y = 0.5, while the viewer is at y = 27
        // where the ground is at 7.
        place_viewer(14.0f, ground(14.0f) + 20.0f, 14.0f);
        write_u16(s + G::fade, 200);
        update(0, 0, s);
        // The test turns 200 into -200 before the fade step adds 32, leaving -168.
        EXPECT_EQ(fade(s), -200 + 32) << "blocked: fading out";
        place_viewer(6.0f, -100.0f, 12.0f);
        // Makes the next update test again. The frame number has not changed, so this is the
        // second of the three tests allowed.
        write_u16(s + G::next_test, 0);
        update(0, 0, s);
        EXPECT_EQ(fade(s), 168 + 32) << "clear: fading in again";
    });
}

// ---- the sprite tasks ----

class Tasks : public GroundSpritesTest {
protected:
    std::uint32_t slot(std::uint32_t h) const { return read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * h; }
    std::uint32_t task_record(std::uint32_t h) const { return read_u32(slot(h) + GameTaskSlot::record); }
    std::uint32_t data(std::uint32_t h) const { return read_u32(task_record(h) + GameTaskRecord::data); }
    // Follows the next links from the list's own slot and compares each record's own handle.
    // Looking at the slot of h alone would not show whether the task is still linked. The limit of
    // 4096 ends the walk if the links form a loop.
    bool on(std::uint32_t list, std::uint32_t h) const {
        std::uint32_t n = 0;
        for (std::uint32_t s = list; s != no_task && n < 4096; s = read_u16(slot(s) + GameTaskSlot::next), ++n) {
            const std::uint32_t r = task_record(s);
            if (r != 0 && read_u16(r + GameTaskRecord::own) == h) return true;
        }
        return false;
    }
    // The first argument is an address, so by the MIPS calling convention the floats after it
    // travel as raw bits in integer registers.
    std::uint32_t placed(float width, float length, std::uint32_t kind) {
        return call_v0(func_80061124, {carrier, std::bit_cast<std::uint32_t>(width), std::bit_cast<std::uint32_t>(length), kind});
    }
    // Here two floats come first and go in f12 and f14; the next two go as bits in a2 and a3, and
    // the fifth argument goes on the stack.
    std::uint32_t fading(float x, float z, float width, float length, std::uint32_t kind) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a2] = std::bit_cast<std::uint32_t>(width);
        ctx.r[mips::a3] = std::bit_cast<std::uint32_t>(length);
        set_stack_arg(0, kind);
        call(func_80061160);
        return v0();
    }
    // The message carries the address of the time step, not its value, so the step is written to
    // guest memory first.
    void step(std::uint32_t list, float dt) {
        write_float(step_word, dt);
        call_v0(func_80035CAC, {list, task_msg_step, step_word});
    }
    void draw(std::uint32_t list) { call_v0(func_80035CAC, {list, task_msg_draw, draw_arg}); }
    // The task system's first data page stays once made: a task made and
    // ended first, so that the heap's use shows only the sprite's block.
    void warm_up() {
        fading(4.0f, 14.0f, 1.0f, 1.0f, 3);
        // The alpha scale starts at 1 and loses 0.5 a time unit, so a step of 10 is far more than
        // enough to end the task.
        step(fading_list, 10.0f);
    }
};

TEST_F(Tasks, APlacedSpriteIsDrawnWhileInRangeAndEndsOutOfIt) {
    run([&] {
        begin();
        warm_up();
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        const float d[3] = {0, 0, 1}, u[3] = {0, 1, 0};
        carrier_frame(4.0f, ground(4.0f) - 1.0f, 14.0f, d, u);
        const std::uint32_t h = placed(1.0f, 2.0f, 3);
        ASSERT_TRUE(on(placed_list, h));
        const std::uint32_t R = task_record(h);
        EXPECT_EQ(read_u8(R + GameTaskRecord::priority), T::priority);
        const std::uint32_t D_ = data(h), s = read_u32(D_ + T::sprite);
        EXPECT_EQ(read_float(s + G::light_shift), 0.0f);
        // The task replaces the divisor of 10 that make puts in the record with its own 20.
        EXPECT_EQ(read_float(s + G::fade_divisor), V::placed_divisor);
        EXPECT_EQ(read_float(s + G::half_width), 1.0f);
        EXPECT_EQ(read_float(s + G::half_length), 2.0f);
        EXPECT_EQ((read_u32(s + G::node + ModelMesh::flags) >> 25) & 7, 4u);
        // The task's data starts with a copy of the sprite's position.
        for (std::uint32_t k = 0; k < 12; k += 4) EXPECT_EQ(read_u32(D_ + k), read_u32(s + G::position + k));
        EXPECT_EQ(read_float(D_ + 4), ground(4.0f));
        write_u16(s + G::next_test, 5);
        draw(placed_list);
        EXPECT_EQ(read_u32(list_word), s + G::next) << "in range and in view: queued";
        // The sprite at (4, 14) was about 9 from the old centre and is about 694 from this one,
        // with a range of 100.
        set_centre(500.0f, 500.0f);
        // Cleared so that a sprite queued by the draw that ends the task would show.
        write_u32(list_word, 0);
        draw(placed_list);
        EXPECT_FALSE(on(placed_list, h));
        EXPECT_EQ(read_u32(list_word), 0u);
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the sprite freed at the end";
    });
}

// Both steps use values that binary floats hold exactly, so the scale goes 1, 0.5, 0 and the end
// at exactly 0 can be checked without a tolerance.
TEST_F(Tasks, AFadingSpriteFadesWithEachStepAndEndsWhenItsAlphaScaleReachesZero) {
    run([&] {
        begin();
        warm_up();
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        const std::uint32_t h = fading(4.0f, 14.0f, 1.0f, 1.0f, 12);
        ASSERT_TRUE(on(fading_list, h));
        const std::uint32_t D_ = data(h), s = read_u32(D_ + T::sprite);
        EXPECT_EQ(read_float(s + G::fade_divisor), V::fading_divisor);
        EXPECT_EQ(read_float(s + G::alpha_scale), V::fading_one);
        EXPECT_EQ(read_float(D_ + 0), 4.0f);
        EXPECT_EQ(read_float(D_ + 4), ground(4.0f));
        EXPECT_EQ(read_float(D_ + 8), 14.0f);
        // dt 0 never ends it.
        for (int i = 0; i < 5; ++i) step(fading_list, 0.0f);
        EXPECT_TRUE(on(fading_list, h));
        step(fading_list, 1.0f);
        EXPECT_EQ(read_float(s + G::alpha_scale), 0.5f);
        EXPECT_TRUE(on(fading_list, h));
        // Exactly to 0: the end.
        step(fading_list, 1.0f);
        EXPECT_FALSE(on(fading_list, h));
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the sprite freed at the end";
    });
}

TEST_F(Tasks, ASpriteThatCannotBeMadeEndsItsTask) {
    run([&] {
        begin();
        // A file name that names no file: no texture, so no sprite.
        translated::testing::plant_name(rdram, K::file_name, "tx/none");
        // A handle comes back even though the task has already ended, so callers cannot take the
        // handle as a sign that a sprite exists.
        const std::uint32_t h = fading(4.0f, 14.0f, 1.0f, 1.0f, 3);
        EXPECT_FALSE(on(fading_list, h));
        const float d[3] = {0, 0, 1}, u[3] = {0, 1, 0};
        carrier_frame(4.0f, 0.0f, 14.0f, d, u);
        const std::uint32_t p = placed(1.0f, 1.0f, 3);
        EXPECT_FALSE(on(placed_list, p));
    });
}

// Compares function pointers, so each address must give this very handler and not merely some
// function.
TEST(GroundSpritesLookup, TheHandlersAnswerAtTheirAddresses) {
    translated::testing::bind_main_segment();
    EXPECT_EQ(vantor::get_function(T::placed_handler), &func_80060DC8);
    EXPECT_EQ(vantor::get_function(T::fading_handler), &func_80060F24);
}

}  // namespace
