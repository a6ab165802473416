// Texture animations from a frame file (frames converted into the store,
// copied into the texture when the frame changes, looping over the count)
// and palette cycling (the 8.8 accumulator, one rotation per whole step,
// the lowest free slot), on the real texture table.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "texture_files/tests/texture_files_fixture.h"
#include "textures/tests/textures_images.h"

using namespace texture_files_test;

namespace {

// Rates are passed in integer registers as raw float bits: 1.0f goes in as 0x3F800000, not as the
// integer 1.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class Animations : public TextureFilesTest {
protected:
    static constexpr std::uint32_t entries = 4;
    std::uint32_t texture = 0;

    // On the game thread: the table, the animated texture and an animation of it from the file.
    std::uint32_t set_up(const std::string& frames = "frames.tex") {
        // The order matters: the animation finds its texture by the name "anim", so the texture
        // has to be loaded first, and the table has to exist before an entry can be taken from it.
        start();
        call_v0(func_8004C218, {entries});
        texture = call_v0(func_8004CCD8, {file("anim.tex"), 0, 0});
        return call_v0(func_8004BFC0, {name(1, "anim"), file(frames, 2)});
    }
    // The table and the stores are reached through pointers in the game's memory, read anew on
    // every call, so these helpers are valid only after set_up has made the table.
    std::uint32_t entry(std::uint32_t i) const { return read_u32(texture_animations) + TextureAnimation::size * i; }
    std::uint32_t store(std::uint32_t i) const { return read_u32(entry(i) + TextureAnimation::frames); }
    std::uint32_t frame_bytes(std::uint32_t i) const { return read_u32(store(i) + TextureSaveRecord::byte_size); }
    Bytes frame(std::uint32_t i, std::uint32_t j) const {
        // The frames lie one after another behind the store's header. An 8 x 8 frame of 4 bytes a
        // pixel takes 256 bytes, so frame 2 starts 512 bytes after first_frame.
        return read_bytes(store(i) + TextureFrameStore::first_frame + j * frame_bytes(i), frame_bytes(i));
    }
    Bytes pixels() const { return read_bytes(data_of(texture), frame_bytes(0)); }
    void step(float dt) {
        mips::set_fpr_s(&ctx, 12, dt);
        call(func_8004BE50);
    }
    std::uint32_t current(std::uint32_t i) { return call_v0(func_8004C418, {i}); }
};

TEST_F(Animations, EveryFrameOfTheFileIsConvertedIntoTheStore) {
    std::uint32_t index = 0;
    std::vector<Bytes> frames;
    run([&] {
        index = set_up();
        for (std::uint32_t j = 0; j < 4; ++j) frames.push_back(frame(0, j));
    });
    ASSERT_EQ(index, 0u);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(entry(0) + TextureAnimation::frame_count)), 4);
    // Creation alone does not start the animation; the tests that need it running call
    // func_8004C30C to set a rate and flags.
    EXPECT_EQ(read_u16(entry(0) + TextureAnimation::flags), TextureAnimation::allocated) << "allocated, not running";
    EXPECT_EQ(read_u16(store(0) + TextureSaveRecord::slot), texture);
    EXPECT_EQ(frame_bytes(0), 8u * 8u * 4u);
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t seed = game_files()["frames.tex"]["seeds"][j];
        const std::uint32_t at = store(0) + TextureFrameStore::first_frame + j * frame_bytes(0);
        EXPECT_EQ(rgba_rows(frames[j], at, at, 8, 8), plasma(8, 8, seed)) << "frame " << j;
    }
}

TEST_F(Animations, AStepAcrossFramesShowsTheLastAndAStepWithinOneCopiesNothing) {
    struct Seen {
        std::uint32_t frame;
        Bytes pixels;
    };
    std::vector<Seen> seen;
    std::vector<Bytes> frames;
    run([&] {
        set_up();
        for (std::uint32_t j = 0; j < 4; ++j) frames.push_back(frame(0, j));
        // The rate is kept in 8.8 fixed point, so 1.0 becomes 256 and a step of 2.5 adds 640. The
        // 0x12 is stored in the low bits of the flags beside the two top bits, which gives 0xC012.
        call_v0(func_8004C30C, {0, bits(1.0f), 0x12});
        step(2.5f);  // phase 640: frame 2
        seen.push_back({current(0), pixels()});
        // Within frame 2: the texture keeps what is written into it.
        write_u32(data_of(texture), 0xDEADBEEF);
        // This adds 64 and makes the phase 704, still frame 2. A needless copy would wipe out the
        // marker just written.
        step(0.25f);
        seen.push_back({current(0), pixels()});
        // The phase itself does not wrap: 704 + 640 is 1344, and only the frame number is reduced,
        // 5 modulo 4 giving 1.
        step(2.5f);  // phase 1344: frame 5, looping to 1
        seen.push_back({current(0), pixels()});
    });
    EXPECT_EQ(read_u16(entry(0) + TextureAnimation::flags), 0xC012u);
    EXPECT_EQ(read_u32(entry(0) + TextureAnimation::rate), 256u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].frame, 2u);
    EXPECT_EQ(seen[0].pixels, frames[2]);
    EXPECT_EQ(seen[1].frame, 2u);
    Bytes marked = frames[2];
    // The game's memory is big-endian, so the high byte of the marker is the first pixel byte.
    marked[0] = 0xDE, marked[1] = 0xAD, marked[2] = 0xBE, marked[3] = 0xEF;
    EXPECT_EQ(seen[1].pixels, marked);
    EXPECT_EQ(read_u32(entry(0) + TextureAnimation::phase), 1344u);
    EXPECT_EQ(seen[2].frame, 1u);
    EXPECT_EQ(seen[2].pixels, frames[1]);
}

TEST_F(Animations, RatesAtOrPastTheCountAreIgnored) {
    std::vector<std::uint32_t> before, after;
    run([&] {
        set_up();
        // The table's heap block holds 28 bytes an entry: entry 4's words lie in it.
        for (std::uint32_t w = 0; w < 4; ++w) before.push_back(read_u32(entry(entries) + 4 * w));
        call_v0(func_8004C30C, {entries, bits(2.0f), 0});
        call_v0(func_8004C3A0, {entries, bits(2.0f)});
        call_v0(func_8004C30C, {entries + 0x10000, bits(2.0f), 0});  // only the low 16 bits count
        for (std::uint32_t w = 0; w < 4; ++w) after.push_back(read_u32(entry(entries) + 4 * w));
        // A valid index shows that the call does work: 3.0 times 256 gives the 768 expected below.
        call_v0(func_8004C3A0, {0, bits(3.0f)});
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_u32(entry(0) + TextureAnimation::rate), 768u);
    EXPECT_EQ(read_u16(entry(0) + TextureAnimation::flags), TextureAnimation::allocated) << "a rate change keeps the flags";
}

TEST_F(Animations, AFrameFileOfSixteenBytesMakesAnAnimationThatStaysOnFrameZero) {
    // Both start at 0xFFFF, so a value that was never assigned cannot pass for the expected zero.
    std::uint32_t index = 0xFFFF, frame_now = 0xFFFF;
    Bytes before, after;
    run([&] {
        index = set_up("empty.tex");
        call_v0(func_8004C30C, {index, bits(1.0f), 0});
        before = pixels();
        // With four frames this step would give phase 896 and frame 3. With a count of zero there
        // is nothing to loop over, so the frame stays 0 and the texture is left alone.
        step(3.5f);
        frame_now = current(index);
        after = pixels();
    });
    ASSERT_EQ(index, 0u);
    EXPECT_EQ(read_u16(entry(0) + TextureAnimation::frame_count), 0u);
    EXPECT_EQ(frame_now, 0u);
    EXPECT_EQ(after, before);
}

TEST_F(Animations, CreationFailsWithoutTheTextureOrAFreeEntry) {
    std::vector<std::uint32_t> got;
    run([&] {
        set_up();
        // Entry 0 is taken by set_up. The unknown name fails without using up an entry, as the
        // next creation still gets 1; after 1, 2 and 3 the table of four is full and the last one
        // fails.
        got.push_back(call_v0(func_8004BFC0, {name(1, "nothing"), file("frames.tex", 2)}));
        for (std::uint32_t i = 1; i < entries; ++i) got.push_back(call_v0(func_8004BFC0, {name(1, "anim"), file("frames.tex", 2)}));
        got.push_back(call_v0(func_8004BFC0, {name(1, "anim"), file("frames.tex", 2)}));
        call_v0(func_8004C27C, {});
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0xFFFF, 1, 2, 3, 0xFFFF}));
}

TEST_F(Animations, ReleasingTheTableGivesBackEveryStoreAndTheTable) {
    translated::testing::HeapUse before, after;
    run([&] {
        start();
        // The texture is loaded before the first measurement, so its memory counts on both sides.
        // That is why set_up, which makes the table first, is not used here.
        texture = call_v0(func_8004CCD8, {file("anim.tex"), 0, 0});
        before = translated::testing::heap_use(rdram);
        call_v0(func_8004C218, {entries});
        call_v0(func_8004BFC0, {name(1, "anim"), file("frames.tex", 2)});
        call_v0(func_8004BFC0, {name(1, "anim"), file("empty.tex", 2)});
        call_v0(func_8004C27C, {});
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(after, before);
}

class PaletteCycles : public TextureFilesTest {
protected:
    std::uint32_t palette = 0;
    std::uint32_t set_up(std::uint32_t first, std::uint32_t count, float rate, std::uint32_t flags) {
        start();
        call_v0(func_8004C454, {});
        const std::uint32_t texture = call_v0(func_8004CCD8, {file("palette.tex"), 0, 0});
        // The palette's address is kept so that entries() can read the colours directly, before
        // and after the steps.
        palette = call_v0(func_8001D76C, {call_v0(func_8001D794, {texture})});
        set_args({name(1, "paletted"), first, count, bits(rate), flags});
        call(func_8004C47C);
        return v0();
    }
    std::vector<std::uint32_t> entries() const { return u16s(palette, 256); }
    void step(float dt) {
        mips::set_fpr_s(&ctx, 12, dt);
        call(func_8004C5C8);
    }
};

TEST_F(PaletteCycles, EachWholeStepRotatesTheRangeOnceAndTheFractionStays) {
    for (const std::uint32_t flags : {1u, 2u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        // The second round needs a fresh machine; otherwise the first round's cycle would still
        // hold slot 0.
        TearDown();
        SetUp();
        std::vector<std::vector<std::uint32_t>> seen;
        std::vector<std::uint32_t> accumulators;
        std::uint32_t slot = 0;
        run([&] {
            slot = set_up(2, 5, 1.5f, flags);
            seen.push_back(entries());
            for (int i = 0; i < 2; ++i) {
                // The rate 1.5 is 0x180. The first step leaves 0x180, one whole step and 0x80
                // over; the second makes 0x80 + 0x180 = 0x200, two whole steps and nothing over.
                step(1.0f);
                seen.push_back(entries());
                accumulators.push_back(read_u16(PaletteCycleSlot::at(slot) + PaletteCycleSlot::accumulator));
            }
        });
        ASSERT_EQ(slot, 0u);
        EXPECT_EQ(read_u16(PaletteCycleSlot::at(0) + PaletteCycleSlot::rate), 0x180u);
        EXPECT_EQ(accumulators, (std::vector<std::uint32_t>{0x80, 0}));
        std::vector<std::uint32_t> expected = seen[0];
        const auto rotate = [&] {
            const auto first = expected.begin() + 2, last = expected.begin() + 7;
            // For a range a b c d e, flag 1 gives e a b c d, and flag 2 gives b c d e a.
            if (flags & 1) {
                std::rotate(first, last - 1, last);  // toward higher indices
            } else {
                std::rotate(first, first + 1, last);
            }
        };
        rotate();
        EXPECT_EQ(seen[1], expected) << "one rotation";
        // The expected colours carry over from the first check, so the final state is three
        // rotations away from the start.
        rotate();
        rotate();
        EXPECT_EQ(seen[2], expected) << "two more";
    }
}

TEST_F(PaletteCycles, TheLowestFreeSlotIsTakenAndTheNinthFails) {
    std::vector<std::uint32_t> got;
    run([&] {
        got.push_back(set_up(0, 4, 1.0f, 1));
        // A texture that is not there leaves the free slot free.
        for (int i = 0; i < 9; ++i) {
            set_args({name(1, i == 0 ? "nothing" : "paletted"), 0, 4, bits(1.0f), 1});
            call(func_8004C47C);
            got.push_back(v0());
        }
        // Clearing the flags marks the slot as free, so the next request gets 4 although higher
        // slots are taken.
        write_u16(PaletteCycleSlot::at(4) + PaletteCycleSlot::flags, 0);
        set_args({name(1, "paletted"), 0, 4, bits(1.0f), 1});
        call(func_8004C47C);
        got.push_back(v0());
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 0xFFFF, 1, 2, 3, 4, 5, 6, 7, 0xFFFF, 4}));
}

}  // namespace
