// The cutscene player's entry: a pair it may not play returns before it
// saves or changes anything; and its progress and frame number, bit for
// bit as the game's compiler builds them, against a MIPS program run under
// qemu.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "cutscene/tests/mips/progress_reference_cases.h"
#include "records/cutscene.h"

namespace {

using namespace cutscene_test;

class PlayerEntry : public CutsceneRdramTest {};

struct Pair {
    std::uint32_t id, mode;
};

TEST_F(PlayerEntry, APairItMayNotPlayReturnsWithRdramUnchangedOutsideItsFrame) {
    // The entry's frame lies below the caller's stack pointer.
    constexpr std::uint32_t frame_room = 0x100;
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    for (const Pair p : {Pair{16, 0}, Pair{19, 0}, Pair{4, 2}, Pair{3, 3}, Pair{19, 1}, Pair{0x110, 0}, Pair{20, 2}}) {
        SCOPED_TRACE(::testing::Message() << p.id << ", " << p.mode);
        // Everything the entry would save or change, set to tell.
        write_u32(GameProgress::address + GameProgress::flags, progress_stoppable | progress_cutscene_sequence);
        write_u8(game_cutscene_active, 0x5A);
        write_u32(mission_number, 0xCAFEu);
        for (std::uint32_t i = 0; i < 3; ++i) write_u8(GameProgress::address + GameProgress::volumes + i, 40 + i);
        const Bytes below = read_bytes(0x80000000u, sp - frame_room - 0x80000000u);
        const Bytes above = read_bytes(sp, 0x80800000u - sp);
        run(ovl2_play_cutscene_guess, {p.id, p.mode, 0});
        EXPECT_EQ(read_bytes(0x80000000u, sp - frame_room - 0x80000000u), below);
        EXPECT_EQ(read_bytes(sp, 0x80800000u - sp), above);
        EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::sp]), sp);
    }
}

class ProgressReference : public aesk_testing::MipsReferenceTest<::testing::Test> {
protected:
    ProgressReference() : MipsReferenceTest(QEMU_MIPS, PROGRESS_REFERENCE_ELF, "the cutscene progress's") {}
};

float from_bits(std::uint32_t u) { return std::bit_cast<float>(u); }

TEST_F(ProgressReference, TheProgressAndTheFrameNumberAreTheCompilersBits) {
    for (std::uint32_t i = 0; i < PROGRESS_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const unsigned int* c = progress_cases[i];
        const float length = from_bits(c[3]);
        const float p = translated::cutscene::advanced_progress(from_bits(c[0]), from_bits(c[1]), from_bits(c[2]), length,
                                                                from_bits(c[4]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(p), ref("p" + std::to_string(i)));
        EXPECT_EQ(translated::cutscene::frame_number(from_bits(c[5]), p, length), ref("f" + std::to_string(i)));
    }
}

}  // namespace
