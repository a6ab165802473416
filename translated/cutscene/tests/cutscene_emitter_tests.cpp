// The cutscene's emitter table: the 64 slots filled in order and the 65th
// dropped, the ageing that frees a slot before it produces, the scattered
// effects' chance and box against the replayed random source, the thrown
// piece's flight, landing with its sound and effect, rest and release, the
// thrower's new piece handled in the same walk when it lies after it, and a
// piece without a model freeing its slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assets/assets.h"
#include "cutscene/tests/cutscene_effects_fixture.h"
#include "heap/heap.h"

namespace {

using namespace cutscene_effects_test;
using E = CutsceneEmitter;
using C = CutsceneEmitterData;

class Emitters : public CutsceneEffectsTest {
protected:
    static constexpr std::uint32_t record = 0x80630000u;
    void add(std::uint32_t kind, std::uint32_t tag) {
        for (std::uint32_t w = 0; w < E::size; w += 4) write_u32(record + w, tag * 0x10001u);
        write_u16(record + E::kind, kind);
        call_v0(ovl2_func_8009FFD0, {record});
    }
    // A model instance the release takes back: a heap block whose model
    // record keeps another instance, so nothing else is swept.
    std::uint32_t fake_instance() {
        const std::uint32_t b = call_v0(func_800020C0, {ModelInstance::part(1) + 0x40, 0});
        const std::uint32_t model = call_v0(func_800020C0, {ModelRecord::size, 0});
        for (std::uint32_t w = 0; w < ModelInstance::part(1); w += 4) write_u32(b + w, 0);
        for (std::uint32_t w = 0; w < ModelRecord::size; w += 4) write_u32(model + w, 0);
        write_u32(b + ModelInstance::model, model);
        write_u16(model + ModelRecord::instance_count, 2);
        return b;
    }
};

TEST_F(Emitters, SixtyFourAreTakenInOrderAndTheSixtyFifthChangesNothing) {
    for (std::uint32_t i = 0; i < E::count; ++i) add(1 + i % 5, i + 1);
    for (std::uint32_t i = 0; i < E::count; ++i) {
        EXPECT_EQ(kind_of(i), 1 + i % 5) << i;
        EXPECT_EQ(read_u32(E::at(i) + E::life), (i + 1) * 0x10001u) << "the whole record copied, slot " << i;
    }
    const auto before = read_bytes(E::table, E::size * E::count);
    add(2, 99);
    EXPECT_EQ(read_bytes(E::table, E::size * E::count), before);
    call(ovl2_func_8009FFA8);
    for (std::uint32_t i = 0; i < E::count; ++i) EXPECT_EQ(kind_of(i), 0u);
    add(3, 7);
    EXPECT_EQ(kind_of(0), 3u) << "a cleared table fills from slot 0";
}

TEST_F(Emitters, ALifeRunningOutThisFrameProducesNothingAndFreesTheSlot) {
    put_emitter(4, E::scattered, 1, 0.25f);
    const auto calls = recorded([&] { update(0.5f); }, {"func_80003B60", "func_80058BA0"});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(kind_of(4), 0u);
    EXPECT_EQ(read_float(E::at(4) + E::life), 0.0f);
}

// Kind 1's chance and its box, frame by frame, against the random source
// replayed from the seed each frame starts with.
struct Chance {
    std::uint32_t divisor, effective;
};
class Scattered : public Emitters, public ::testing::WithParamInterface<Chance> {};

TEST_P(Scattered, ASizedEffectWhenTheDrawIsAMultipleOfTheDivisor) {
    const Chance c = GetParam();
    put_emitter(0, E::scattered, c.divisor, 1000.0f, 5.0f, 6.0f, 7.0f);
    const float spread[3] = {2.0f, 4.0f, 8.0f};
    for (std::uint32_t k = 0; k < 3; ++k) write_float(E::at(0) + E::spread + 4 * k, spread[k]);
    write_float(E::at(0) + E::size_centre, 1.5f);
    write_float(E::at(0) + E::size_spread, 0.5f);
    std::uint32_t made = 0;
    for (int frame = 0; frame < 24; ++frame) {
        std::uint32_t s = read_u32(random_seed);
        const auto next = [&] { s = RandomDraws::seed_after(s, 1); return (s >> 6) & 0x7FFFu; };
        const auto rand = [&](float w) { return (static_cast<float>(next() & 0x7F) - 64.0f) / (64.0f / w); };
        const bool expected = next() % c.effective == 0;
        const auto calls = recorded([&] { update(0.01f); }, {"func_80058BA0"});
        ASSERT_EQ(calls.size(), expected ? 1u : 0u) << "frame " << frame;
        if (!expected) continue;
        ++made;
        const float want[3] = {5.0f + rand(spread[0]), 6.0f + rand(spread[1]), 7.0f + rand(spread[2])};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(calls[0].at_a0[k], want[k]) << "frame " << frame;
        EXPECT_EQ(as_float(calls[0].a[1]), 1.5f + rand(0.5f));
    }
    if (c.effective == 1) EXPECT_EQ(made, 24u);
    if (c.effective == 3) EXPECT_GT(made, 0u);
}

INSTANTIATE_TEST_SUITE_P(Divisors, Scattered, ::testing::Values(Chance{1, 1}, Chance{3, 3}, Chance{0, 1}));

TEST_F(Emitters, APieceFliesLandsWithEffectSixAndSoundElevenOnAnEvenDrawThenRests) {
    bool seen[2] = {false, false};
    for (std::uint32_t seed = 1; seed < 40 && !(seen[0] && seen[1]); ++seed) {
        SCOPED_TRACE(seed);
        put_emitter(2, E::piece, E::flying, 100.0f, 1.0f, 2.0f, 3.0f);
        const std::uint32_t model = fake_instance();
        write_u32(E::at(2) + E::model, model);
        write_float(E::at(2) + E::timer, 0.75f);
        write_u32(state_record, 0);
        // A flight step that leaves the piece in the air, drawn at the head
        // of the player's list.
        update(0.05f);
        EXPECT_EQ(read_u16(E::at(2) + E::parameter), E::flying);
        EXPECT_EQ(read_u32(state_record), model + ModelInstance::parts);
        EXPECT_EQ(read_float(model + ModelInstance::matrix + 36), 1.0f) << "placed at the emitter's x";
        // The landing: the effect of kind 6 (whose particles draw from the
        // source too), then the sound's draw, the frame's last.
        write_u32(random_seed, seed * 0x9E3779B9u);
        const auto calls = recorded([&] { update(0.2f); }, {"ovl2_func_8009D73C", "func_800864BC"});
        const bool even = ((read_u32(random_seed) >> 6) & 1) == 0;
        seen[even] = true;
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "ovl2_func_8009D73C");
        EXPECT_EQ((std::vector<std::uint32_t>{calls[0].a[0], calls[0].a[1], calls[0].a[2]}),
                  (std::vector<std::uint32_t>{0, 6, E::at(2) + E::position}));
        ASSERT_EQ(calls.size(), even ? 2u : 1u);
        if (even) {
            EXPECT_EQ(calls[1].words[2], C::landing_sound);
            EXPECT_EQ(calls[1].words[3], C::landing_loud);
            EXPECT_EQ(calls[1].at_a1[0], 1.0f);
        }
        EXPECT_EQ(read_u16(E::at(2) + E::parameter), E::resting);
        // Rest: a timer of one a frame, past three on the fourth; then the
        // model goes back and the slot frees itself a frame later.
        update(0.01f);
        update(0.01f);
        update(0.01f);
        const auto release = recorded([&] { update(0.01f); }, {"func_8004F000"});
        ASSERT_EQ(release.size(), 1u);
        EXPECT_EQ(release[0].a[0], model);
        EXPECT_EQ(read_float(E::at(2) + E::life), 0.0f);
        EXPECT_EQ(kind_of(2), E::piece);
        update(0.01f);
        EXPECT_EQ(kind_of(2), 0u);
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both draws met";
}

TEST_F(Emitters, APieceWithoutAModelFreesItsSlotWithoutDrawingOrSound) {
    put_emitter(0, E::piece, E::created, 100.0f);
    // The one line it prints goes to whichever test of the program meets
    // the case first.
    const auto calls = recorded([&] { update(0.01f); }, {"func_8004E714", "func_800864BC", "func_800180F0"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "func_8004E714");
    EXPECT_EQ(calls[0].text_a0, "piece");
    EXPECT_EQ(kind_of(0), 0u);
    EXPECT_EQ(read_u32(state_record), 0u);
}

TEST_F(Emitters, AThrowersPieceAfterItsSlotIsHandledInTheSameWalk) {
    // Slot 0 taken: the thrower at 1 puts its piece in 2, which the walk
    // reaches this frame (it ages it, asks for its model and, with none
    // registered, frees it); a thrower at 5 with slot 1 free puts its piece
    // before it, left for the next frame. The bursts fill slots and wait.
    const auto pieces = [](const std::vector<RecordedCall>& calls) {
        std::size_t n = 0;
        for (const RecordedCall& c : calls) n += c.text_a0 == "piece";
        return n;
    };
    put_emitter(0, E::burst, 0, 100.0f);
    put_emitter(1, E::thrower, 0, 100.0f, 10.0f, 20.0f, 30.0f);
    put_emitter(3, E::burst, 0, 100.0f);
    write_float(E::at(1) + E::timer, 0.2f);
    auto calls = recorded([&] { update(0.1f); }, {"func_8004E714"});
    EXPECT_EQ(pieces(calls), 1u) << "the new piece's model asked for in the same frame";
    EXPECT_FLOAT_EQ(read_float(E::at(2) + E::life), 100.0f - 0.1f) << "aged in the same walk";
    EXPECT_EQ(read_float(E::at(1) + E::timer), 0.0f);

    put_emitter(2, E::burst, 0, 100.0f);
    put_emitter(5, E::thrower, 0, 100.0f);
    write_float(E::at(5) + E::timer, 0.2f);
    write_u16(E::at(1) + E::kind, 0);
    calls = recorded([&] { update(0.1f); }, {"func_8004E714"});
    EXPECT_EQ(kind_of(1), E::piece);
    EXPECT_EQ(pieces(calls), 0u) << "a piece before its thrower waits for the next walk";
    EXPECT_EQ(read_u16(E::at(1) + E::parameter), E::created);
    EXPECT_EQ(read_float(E::at(1) + E::life), 100.0f);
}

TEST_F(Emitters, ABurstsDescriptorHoldsTheScriptedStartValuesAndItsPoint) {
    put_emitter(3, E::burst, 0, 100.0f, 4.0f, 5.0f, 6.0f);
    write_float(E::at(3) + E::burst_timer, 0.45f);
    using D = CutsceneEffectDescriptor;
    using X = CutsceneScriptedEffectData;
    std::vector<std::uint8_t> descriptor;
    float point[3] = {};
    CallRecorder recorder(rdram, ctx);
    recorder.entered = [&](std::string_view name) {
        if (name != "func_80067184" || !descriptor.empty()) return;
        const RecordedCall& c = recorder.calls.back();
        descriptor = read_bytes(c.a[3], D::size);
        for (int k = 0; k < 3; ++k) point[k] = c.at_a1[k];
    };
    recorder.trace(true);
    update(0.1f);
    recorder.trace(false);
    ASSERT_EQ(descriptor.size(), D::size);
    const auto word = [&](std::uint32_t at) {
        return std::uint32_t(descriptor[at]) << 24 | std::uint32_t(descriptor[at + 1]) << 16 | std::uint32_t(descriptor[at + 2]) << 8 |
               descriptor[at + 3];
    };
    EXPECT_EQ(word(D::colour), 0xA1A2A3A4u);
    EXPECT_EQ(word(D::message_block), 0xFFFFFFFFu);
    EXPECT_EQ(word(D::message_kind), D::message_kind_value << 16 | D::message_range_value);
    EXPECT_EQ(word(D::point_at) - D::point, recorder.named({"func_80067184"})[0].a[3]) << "the point's address";
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(as_float(word(D::point + 4 * k)), point[k]);
    EXPECT_EQ(as_float(word(D::direction + 4)), read_float(X::direction_y));
    EXPECT_EQ(as_float(word(D::value_a)), read_float(X::value_a));
    EXPECT_EQ(as_float(word(D::value_b)), read_float(X::value_b));
    EXPECT_EQ(word(D::name), 0u);
    EXPECT_EQ(read_float(E::at(3) + E::burst_timer), 0.0f);
}

}  // namespace
