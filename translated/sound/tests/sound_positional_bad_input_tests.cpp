// Listener and emitter records belong to game code and mods: broken
// numbers give silence, the centre or no shift, records outside RDRAM stop
// with the routine and the address, lists whose links form a cycle end
// their walk, and random emitters moving through such values run clean:
// five banks of 20,000 frames each, 100,000 in all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "sound/tests/sound_positional_fixture.h"

using namespace sound_test;

namespace {

// The tests write listener and emitter records straight into RDRAM and call the translated
// positional routines on them. One path computes a source's five values with func_80085270 and
// hands them to func_80085634, whose effect is read back from the channel controllers of a live
// handle. The other calls func_80085D48 once a frame, which walks the emitter list from its head
// word and updates its node pools. The list heads and the fixture's scratch areas are shared
// state, so a test sets the heads it depends on before calling.
constexpr std::uint32_t listener_a = 0x80470000u, listener_b = 0x80470100u, emitter = 0x80470200u;
// `emitters` is the base of an array with a stride of 0x50 bytes; `none` is the handle value of an
// emitter that has no voice.
constexpr std::uint32_t emitters = 0x80490000u, none = 0xFFFFFFFFu;
constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

class PositionalBadInput : public PositionalTest {};

TEST_F(PositionalBadInput, BrokenNumbersGiveSilenceCentreOrNoShift) {
    struct Case {
        const char* what;
        EmitterSetup e;
        ListenerSetup l;
        bool silent;  // the volume must be 0
    };
    // Three units ahead of a listener at the origin and well inside the default maximum distance
    // of 12, so silence in a case comes from the one value it breaks.
    EmitterSetup at_rest;
    at_rest.position = {0, 0, 3};
    // Each case changes its own copy, so broken values do not pile up from one case to the next.
    const auto with = [&](auto change) {
        EmitterSetup e = at_rest;
        change(e);
        return e;
    };
    ListenerSetup plain;
    ListenerSetup slow = plain;
    slow.speed = 10;
    ListenerSetup no_number = plain;
    no_number.position = {nan, 0, 0};
    // The huge position has finite components, but their squares, about 9e76, overflow a float,
    // whose largest value is about 3.4e38. In the case with the slow listener the emitter
    // approaches at 10 with a speed of sound of 10, so a shift of 1 / (1 - 10/10) would divide by
    // zero. Speed cases are not marked silent because they concern the pitch alone.
    const Case cases[] = {
        {"a position of no number", with([](EmitterSetup& e) { e.position.x = nan; }), plain, true},
        {"an infinite position", with([](EmitterSetup& e) { e.position.z = inf; }), plain, true},
        {"a huge position", with([](EmitterSetup& e) { e.position = {3e38f, 3e38f, 0}; }), plain, true},
        {"a maximum distance of 0 at the listener", with([](EmitterSetup& e) { e.position = {}, e.max = 0; }), plain, true},
        {"a maximum distance of 0", with([](EmitterSetup& e) { e.max = 0; }), plain, true},
        {"a maximum distance of no number", with([](EmitterSetup& e) { e.max = nan; }), plain, true},
        {"a negative maximum distance", with([](EmitterSetup& e) { e.max = -4; }), plain, true},
        {"an infinite maximum distance", with([](EmitterSetup& e) { e.max = inf; }), plain, false},
        {"a roll-off of no number", with([](EmitterSetup& e) { e.roll = nan; }), plain, true},
        {"levels of no number", with([](EmitterSetup& e) { e.loud = nan; }), plain, true},
        {"a speed of no number", with([](EmitterSetup& e) { e.velocity = {nan, 0, 0}, e.flags = 8; }), plain, false},
        {"an infinite speed", with([](EmitterSetup& e) { e.velocity = {0, 0, -inf}, e.flags = 8; }), plain, false},
        {"a speed of sound reached", with([](EmitterSetup& e) { e.velocity = {0, 0, -10}, e.flags = 8; }), slow, false},
        {"a listener at no position", at_rest, no_number, true},
    };
    run([&] {
        plant_effect();
        // One voice serves all the cases: its macro waits forever, so the handle stays live and
        // its controllers can be read after each case.
        const std::uint32_t handle = v0_of(func_80083FBC, {effect, 127, 64});
        for (const Case& c : cases) {
            // Empties the list first, since the same record is added again for each case and must
            // be the only listener.
            write_u32(PositionalSound::listeners, 0);
            add_listener(listener_a, c.l);
            write_emitter(emitter, c.e);
            // write_emitter does not set the handle, so it is stored separately.
            write_u32(emitter + SoundEmitter::handle, handle);
            // Presets of 0 replace the default sevens, so an output the routine leaves untouched
            // reads as 0 and not as a volume of 7.
            const Values v = model(emitter, {0, 0, 0, 0, 0});
            EXPECT_TRUE(std::isfinite(v.volume)) << c.what;
            if (c.silent) {
                EXPECT_EQ(v.volume, 0.0f) << c.what;
            }
            // The floats travel as raw bits, because the arguments are integer words. The doppler
            // value may still be infinite or no number here.
            v0_of(func_80085634, {emitter, bits(v.volume), bits(v.side), bits(v.height)}, {bits(v.front), bits(v.doppler)});
            if (c.silent) {
                EXPECT_EQ(controller(handle, 7), 0u) << c.what;
            }
            EXPECT_LE(controller(handle, 10), 127u) << c.what;
            // 0x2000 is the middle of the 14-bit range, 64 << 7 | 0, and means no shift. The
            // largest pair is 127 << 7 | 127 = 0x3FFF.
            if (!std::isfinite(v.doppler)) {
                EXPECT_EQ(pitch_pair(handle), 0x2000u) << c.what;
            }
            EXPECT_LE(pitch_pair(handle), 0x3FFFu) << c.what;
        }
    });
}

TEST_F(PositionalBadInput, ListsWhoseLinksFormACycleEndTheirWalk) {
    std::string said;
    // Two emitters and two listeners, each pair linked to each other.
    for (const auto& [a, b] : {std::pair{emitter, emitter + 0x50}, std::pair{listener_a, listener_b}}) {
        // The first two words of a record are its links. With each pointing at the other record, a
        // walk never meets the 0 that normally ends it.
        write_u32(a, b), write_u32(b, a);
        write_u32(a + 4, b), write_u32(b + 4, a);
    }
    for (const std::uint32_t e : {emitter, emitter + 0x50}) {
        write_emitter(e, {});
        // Must follow write_emitter, which stores the setup's flags of 0 over this word.
        write_u32(e + SoundEmitter::flags, SoundEmitter::flag_registered | SoundEmitter::flag_silent);
        write_u32(e + SoundEmitter::handle, none);
    }
    write_float(listener_a + SoundListener::volume_scale, 1.0f);
    write_float(listener_b + SoundListener::volume_scale, 1.0f);
    write_u32(PositionalSound::emitters, emitter);
    write_u32(PositionalSound::listeners, listener_a);
    testing::internal::CaptureStderr();
    set_args({});
    call(func_80085D48);
    call(func_80085D48);
    said = testing::internal::GetCapturedStderr();
    // The limit counts steps, not distinct records: this list of two reaches 4096 after 2048
    // rounds.
    EXPECT_NE(said.find("[aesk] func_80085D48: list of more than 4096 records"), std::string::npos) << said;
    // The test never calls func_80085270 itself; its message shows that the frame update reached
    // the listener walk for an emitter.
    EXPECT_NE(said.find("[aesk] func_80085270: list of more than 4096 records"), std::string::npos) << said;
    // Once a routine: the second frame says nothing more.
    EXPECT_EQ(said.find("func_80085D48", said.find("func_80085D48") + 1), std::string::npos) << said;
}

TEST_F(PositionalBadInput, RecordsOutsideRdramStopWithTheRoutineAndTheAddress) {
    // Each case has one bad address and keeps its other arguments valid, so the stop can be tied
    // to that address. They lie around the segment borders: 0x7FFFFFF0 is 16 bytes below
    // 0x80000000, while 0x9FFFFFC0 is inside the cached segment but far above the memory.
    const StopCase cases[] = {
        {"an emitter list leaving RDRAM",
         [&] {
             write_u32(PositionalSound::emitters, 0xA0000000u);
             call(func_80085D48);
         },
         "func_80085D48: record outside RDRAM at 0xA0000000"},
        {"a listener list leaving RDRAM",
         [&] {
             write_u32(PositionalSound::listeners, 0x9FFFFFC0u);
             write_emitter(emitter, {});
             model(emitter);
         },
         "func_80085270: record outside RDRAM at 0x9FFFFFC0"},
        {"an emitter outside RDRAM",
         [&] {
             set_args({0x7FFFFFF0u, 0, 0, 0});
             call(func_80085634);
         },
         "func_80085634: record outside RDRAM at 0x7FFFFFF0"},
        {"a transform outside RDRAM",
         [&] {
             set_args({scratch, 0xBFFFFFF0u});
             call(func_80086B10);
         },
         "func_80086B10: record outside RDRAM at 0xBFFFFFF0"},
        {"a point outside RDRAM",
         [&] {
             set_args({scratch, 0xA0000000u, scratch});
             call(func_80086D20);
         },
         "func_80086D20: record outside RDRAM at 0xA0000000"},
    };
    expect_each_stops(cases);
}

TEST_F(PositionalBadInput, MorePlayingEmittersThanNodesLeaveThePoolsCountAlone) {
    // 34 emitters of one group all naming one live sound (a mod's records
    // sharing a handle): the pool holds 32, the count after it stays.
    std::uint32_t playing = 0, groups = 0;
    run([&] {
        plant_effect();
        add_listener(listener_a, {});
        const std::uint32_t handle = v0_of(func_80083FBC, {effect, 127, 64});
        for (std::uint32_t k = 0; k < 34; ++k) {
            const std::uint32_t e = emitters + 0x50 * k;
            EmitterSetup setup;
            // Distances run from 1.0 to 1.0 + 0.1 * 33 = 4.3, all within the maximum of 12, so no
            // emitter drops out for being too far away.
            setup.position = {0, 0, 1.0f + 0.1f * k};
            write_emitter(e, setup);
            // Flags, handle, group and links are written by hand, because all the records must
            // share one handle.
            write_u32(e + SoundEmitter::flags, SoundEmitter::flag_registered | SoundEmitter::flag_positional);
            write_u32(e + SoundEmitter::handle, handle);
            write_u32(e + SoundEmitter::group_key, 5);
            write_u32(e + SoundEmitter::next, k == 33 ? 0 : e + 0x50);
            write_u32(e + SoundEmitter::previous, k == 0 ? 0 : e - 0x50);
        }
        write_u32(PositionalSound::emitters, emitters);
        v0_of(func_80085D48, {});
        playing = read_u8(PlayingNode::in_use);
        groups = read_u8(EmitterGroupEntry::in_use);
    });
    // A count that also included the two emitters without a node would read 34.
    EXPECT_EQ(playing, 32u);
    EXPECT_EQ(groups, 1u);
}

// The parameter seeds the random engine, so a failing bank can be run again with the same sequence
// of numbers.
class RandomEmitters : public PositionalBadInput, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomEmitters, MovingThroughBrokenValuesRunClean) {
    constexpr std::uint32_t frames = 20000, count = 100;
    // `started` counts frames that leave candidate nodes in use, not voices; `listed` sums the
    // list's length over the frames.
    std::uint64_t started = 0, listed = 0;
    run([&] {
        std::mt19937 engine(GetParam());
        const auto rng = [&engine] { return static_cast<std::uint32_t>(engine()); };
        const float odd[] = {nan, inf, -inf, 3e38f, -3e38f, 0.0f, -0.0f, 1e-38f};
        const auto value = [&](float scale) {
            // One draw in 50 is a broken value, so about 6% of vectors have at least one. The
            // others lie in steps of scale / 1000 between -scale and scale: at scale 30, a
            // remainder of 1500 gives 500 * 30 / 1000 = 15.
            return rng() % 50 == 0 ? odd[rng() % 8] : (static_cast<float>(rng() % 2001) - 1000.0f) * scale / 1000.0f;
        };
        const auto some_vec = [&](float scale) { return Vec{value(scale), value(scale), value(scale)}; };
        plant_effect();
        ListenerSetup a, b;
        b.forward = {1, 0, 0}, b.flags = SoundListener::flag_doppler;
        add_listener(listener_a, a);
        add_listener(listener_b, b);
        const auto emitter_at = [](std::uint32_t k) { return emitters + 0x50 * k; };
        const auto start = [&](std::uint32_t k) {
            const Vec p = some_vec(30), v = some_vec(50);
            // Offsets 64 and 80 lie past the four vectors that the listener calls write at the
            // start of this area.
            vec(vectors + 64, p), vec(vectors + 80, v);
            const std::uint32_t flags = rng() & 0xF;
            const std::uint32_t id = rng() % 8 == 0 ? 77 : effect;  // some never start
            if (rng() % 2 == 0)
                v0_of(func_800864BC, {emitter_at(k), vectors + 64, vectors + 80, bits(value(40))},
                      {bits(value(1)), flags, id, rng() & 0xFF, rng() & 0xFF});
            else
                v0_of(func_800866C0, {emitter_at(k), vectors + 64, vectors + 80, bits(value(40))},
                      {bits(value(1)), flags, id, rng() % 40, rng() & 0xFF, rng() & 0xFF});
        };
        for (std::uint32_t k = 0; k < count; ++k) start(k);
        for (std::uint32_t f = 0; f < frames; ++f) {
            // Four random actions come before each frame's update. Of 16 draws, ten move an
            // emitter, two call func_800868BC, two may start one again, one updates a listener and
            // one ends a voice.
            for (std::uint32_t n = 0; n < 4; ++n) {
                const std::uint32_t k = rng() % count;
                const std::uint32_t what = rng() % 16;
                if (what < 10) {
                    vec(vectors, some_vec(30)), vec(vectors + 16, some_vec(50));
                    v0_of(func_80086958, {emitter_at(k), vectors, vectors + 16, rng() & 0xFF});
                } else if (what < 12) {
                    v0_of(func_800868BC, {emitter_at(k)});
                } else if (what < 14) {
                    // After the opening loop this is the one place that starts emitters, so it is
                    // what refills the list.
                    if (v0_of(func_80086434, {emitter_at(k)}) == 0) start(k);
                } else if (what == 14) {
                    ListenerSetup l = rng() % 2 ? a : b;
                    l.position = some_vec(20), l.velocity = some_vec(20);
                    // With up parallel to forward their cross product is zero, which leaves no
                    // side direction.
                    if (rng() % 10 == 0) l.up = l.forward;
                    update_listener(rng() % 2 ? listener_a : listener_b, l);
                } else {
                    // Voices end now and then, as the voice update would end them.
                    const std::uint32_t h = read_u32(emitter_at(k) + SoundEmitter::handle);
                    if (h != none) v0_of(func_8008A7B0, {h});
                }
            }
            v0_of(func_80085D48, {});
            if (read_u8(CandidateNode::in_use) != 0) ++started;
            for (std::uint32_t e = read_u32(PositionalSound::emitters); e != 0 && listed < (1ull << 40);
                 e = read_u32(e + SoundEmitter::next))
                ++listed;
            // The 100 emitters compete for pools of 32 nodes. A failed ASSERT leaves only this
            // lambda, so the checks after run() still execute.
            ASSERT_LE(read_u8(EmitterGroupEntry::in_use), 32u);
            ASSERT_LE(read_u8(CandidateNode::in_use), 32u);
            ASSERT_LE(read_u8(PlayingNode::in_use), 32u);
        }
        v0_of(func_80086A24, {});
        EXPECT_EQ(read_u32(PositionalSound::emitters), 0u);
    });
    // Guards against a run that passes because nothing happened: more than 2,000 of the 20,000
    // frames must have had candidates.
    EXPECT_GT(started, frames / 10);
    // Most emitters are followed most of the time.
    EXPECT_GT(listed / frames, count / 3) << listed / frames;
}

// GoogleTest numbers the instances by position, so a seed inserted before others renames their
// tests.
INSTANTIATE_TEST_SUITE_P(Banks, RandomEmitters, ::testing::Values(20261217u, 1u, 2u, 3u, 4u));

}  // namespace
