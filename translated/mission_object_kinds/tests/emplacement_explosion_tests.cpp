// An emplacement's destruction from planted seeds: the number of
// explosions and of debris pieces from the draws the Python model of the
// game's generator gives, and each explosion's timer, smoke point and
// debris sizes against the cross compiler's arithmetic under qemu.
#include "mission_object_kinds/tests/emplacement_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "mission_object_kinds/tests/mips/explosion_cases.h"
#include "mission_objects/tests/fighting_fixture.h"

namespace {

using namespace emplacement_test;
using mission_objects_testing::model_draws;

// Runs a whole destruction under a call recorder and compares what the game code passed and stored
// with reference words. The set-up plants the arithmetic constants in game memory; a test then
// seeds the generator, lands a hit and steps the object. The draws found in each recording serve
// two ends: they give the expected counts directly, and they select the reference result for each
// timer, offset and size. Call positions in the recording tie a draw to its use, so the helpers
// below all work on indexes into it.
class EmplacementExplosions : public aesk_testing::MipsReferenceTest<Emplacement> {
protected:
    EmplacementExplosions() : MipsReferenceTest(QEMU_MIPS, EXPLOSION_REFERENCE_ELF, "the emplacements' explosions") {}

    void SetUp() override {
        MipsReferenceTest::SetUp();
        // A failure or skip inside the base set-up only returns from that function, so it has to
        // be tested here before game memory is written.
        if (HasFatalFailure() || IsSkipped()) return;
        write_float(D::spread_centre, SPREAD_CENTRE);
        write_float(D::timer_divisor, TIMER_DIVISOR);
        write_double(D::timer_base, TIMER_BASE);
        write_float(D::smoke_scale, SMOKE_SCALE);
        write_float(D::smoke_x_divisor, SMOKE_XZ_DIVISOR);
        write_float(D::smoke_y_divisor, SMOKE_Y_DIVISOR);
        write_float(D::debris_centre, DEBRIS_CENTRE);
        const std::pair<std::uint32_t, float> sizes[] = {{D::size_a, SIZE_A},         {D::size_b, SIZE_B},
                                                         {D::size_c, SIZE_C},         {D::big_size_a, BIG_SIZE_A},
                                                         {D::big_size_b, BIG_SIZE_B}, {D::big_size_c, BIG_SIZE_C}};
        for (const auto& [a, v] : sizes) write_float(a, v);
        // The bases are doubles while the sizes above are floats; the width matters because the
        // results are compared bit for bit.
        const std::pair<std::uint32_t, double> bases[] = {{D::base_a, BASE_A},         {D::base_b, BASE_B},
                                                          {D::base_c, BASE_C},         {D::big_base_a, BIG_BASE_A},
                                                          {D::big_base_b, BIG_BASE_B}, {D::big_base_c, BIG_BASE_C}};
        for (const auto& [a, v] : bases) write_double(a, v);
        write_u32(mission_number, D::no_blast_mission);
    }
    // Reference results are named by the draw's low seven bits in decimal: a draw of 0x1234 masks
    // to 52, so its timer is "timer52".
    std::uint32_t at(const std::string& name, std::uint32_t draw) { return ref(name + std::to_string(draw & 0x7F)); }

    // The draws a recorded run took, from the Python model started at the
    // first draw's seed; the recorder's own replay of each must agree.
    std::vector<std::uint32_t> drawn(const CallRecorder& rec) {
        std::vector<std::uint32_t> seeds;
        // Each draw's seed is kept, but the model starts from the first one alone, so a seed
        // changed between two draws shows as a mismatch from there on.
        for (const RecordedCall& c : rec.calls)
            if (c.name == "func_80003B60") seeds.push_back(c.seed);
        if (seeds.empty()) return {};
        const std::vector<std::uint32_t> model = model_draws(seeds[0], static_cast<int>(seeds.size()));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        for (std::size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(model[i], RandomDraws::draw(seeds[i], 1)) << "draw " << i;
        return model;
    }
    // Index of the first call named `name` at or after `from`.
    static std::size_t find(const CallRecorder& rec, const std::string& name, std::size_t from = 0) {
        // A missing call gives calls.size(), which callers test for and which can be passed back
        // in as `from` or as an end.
        for (std::size_t i = from; i < rec.calls.size(); ++i)
            if (rec.calls[i].name == name) return i;
        return rec.calls.size();
    }
    static std::size_t draws_until(const CallRecorder& rec, std::size_t end) {
        std::size_t n = 0;
        // The call at `end` is not counted, so the result is also the index, among the draws, of a
        // draw made at `end`.
        for (std::size_t i = 0; i < end && i < rec.calls.size(); ++i) n += rec.calls[i].name == "func_80003B60";
        return n;
    }
};

// Seeds chosen so that the rows cover every count: explosions 3..5, debris
// 3..6 (and 5..7 for the big variant of kind 40).
struct SeedRow {
    std::uint16_t kind;
    std::uint32_t seed;
    std::int32_t explosions, pieces;
};
void PrintTo(const SeedRow& r, std::ostream* o) { *o << "kind " << r.kind << " seed " << r.seed; }

class EmplacementDestruction : public EmplacementExplosions, public ::testing::WithParamInterface<SeedRow> {};

// The last hit draws the explosion count; each explosion then draws its
// timer and its three smoke offsets; the last also the debris count and
// three sizes a piece.
TEST_P(EmplacementDestruction, ExplodesAsTheDrawsAndTheCrossCompilerSay) {
    const SeedRow& row = GetParam();
    const bool big = row.kind == 40;
    const std::uint32_t h = spawn(plant(row.kind));
    const std::uint32_t b = block_of(h);
    // Seeded after the spawn, so that no draw taken while spawning can shift the sequence.
    write_u32(random_seed, row.seed);
    std::int32_t explosions = 0;
    {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        hit_by_shot(h, 100);
        rec.trace(false);
        const std::vector<std::uint32_t> d = drawn(rec);
        // The count's draw is the first one after ovl0_func_800E3C0C. If either call is missing,
        // both searches run to the end, `own` equals d.size() and the assertion below fails.
        const std::size_t own = draws_until(rec, find(rec, "func_80003B60", find(rec, "ovl0_func_800E3C0C")));
        ASSERT_LT(own, d.size());
        // The draw is taken as a signed halfword before the remainder: 7 gives 3 + 1 = 4
        // explosions.
        explosions = 3 + static_cast<std::int16_t>(d[own]) % 3;
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(b + B::explosions_left)), explosions);
    }
    int made = 0, updates = 0;
    // The cap ends a run that never leaves state 2; the state check after the loop then fails
    // instead of the test hanging.
    while (state(h) == 2 && updates < 400) {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        step(h);
        rec.trace(false);
        ++updates;
        const std::size_t smoke = find(rec, "func_80058B64");
        // A step without a smoke call made no explosion. It has already been counted in `updates`,
        // so waiting steps still use up the cap.
        if (smoke == rec.calls.size()) continue;
        SCOPED_TRACE(made);
        ++made;
        const std::vector<std::uint32_t> d = drawn(rec);
        ASSERT_GE(d.size(), 4u);
        // The recorder is new for each step, so d[0] is this step's first draw. Raw words are
        // compared, so a difference in the last bit of rounding fails.
        EXPECT_EQ(read_u32(b + B::explosion_timer), at("timer", d[0]));
        const RecordedCall& s = rec.calls[smoke];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.at_a0[0]), at("smoke_x", d[1]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.at_a0[1]), at("smoke_y", d[2])) << "the middle term in double";
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.at_a0[2]), at("smoke_z", d[3]));
        if (state(h) != 3) {
            EXPECT_EQ(find(rec, "func_80066E84"), rec.calls.size()) << "debris only after the last";
            continue;
        }
        const std::size_t first = find(rec, "func_80066B2C");
        ASSERT_LT(first, rec.calls.size());
        // The last draw before func_80066B2C decides the pieces: 7 gives 5 + 1 = 6 for the big
        // variant and 3 + 3 = 6 for the others.
        const std::int32_t r16 = static_cast<std::int16_t>(d[draws_until(rec, first) - 1]);
        const std::int32_t pieces = big ? 5 + r16 % 3 : 3 + r16 % 4;
        const std::vector<RecordedCall> thrown = rec.named({"func_80066E84"});
        EXPECT_EQ(static_cast<std::int32_t>(thrown.size()), pieces);
        EXPECT_EQ(pieces, row.pieces) << "the row's seed";
        for (std::size_t i = first; i < rec.calls.size(); ++i) {
            if (rec.calls[i].name != "func_80066E84") continue;
            // Sizes are matched by the three draws just before each throw, so other draws between
            // pieces do not upset the pairing.
            const std::vector<std::uint32_t> three = rec.draws_before(i, 3);
            ASSERT_EQ(three.size(), 3u);
            EXPECT_EQ(rec.calls[i].a[2], at(big ? "big_a" : "size_a", three[0]));
            EXPECT_EQ(rec.calls[i].a[3], at(big ? "big_b" : "size_b", three[1]));
            EXPECT_EQ(rec.calls[i].stack[0], at(big ? "big_c" : "size_c", three[2]));
        }
    }
    EXPECT_EQ(state(h), 3);
    EXPECT_EQ(made, explosions);
    EXPECT_EQ(explosions, row.explosions) << "the row's seed";
    end(h);
    keep_heap_use();
}

// Kinds 13 and 40 share seeds 100, 101 and 103 and expect the same explosion counts, 5, 4 and 3,
// with different piece counts. Kind 65 uses the ordinary piece formula and sizes.
INSTANTIATE_TEST_SUITE_P(Seeds, EmplacementDestruction,
                         ::testing::Values(SeedRow{13, 100, 5, 5}, SeedRow{13, 101, 4, 6}, SeedRow{13, 102, 5, 3},
                                           SeedRow{13, 103, 3, 4}, SeedRow{40, 100, 5, 6}, SeedRow{40, 101, 4, 7},
                                           SeedRow{40, 103, 3, 5}, SeedRow{65, 0x0BADC0DEu, 4, 4}));

}  // namespace
