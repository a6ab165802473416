// Positional emitters: one-shot starts fixed by the listeners' view, and
// persistent emitters the frame follows: silence stops and re-entry, the
// group limit with its margins and the frame rule, full tables, removal,
// retry, fade-in, and the stops that leave the list consistent.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound/tests/sound_positional_fixture.h"

using namespace sound_test;

namespace {

// The listener and the emitter records lie in memory the test owns, as a caller's records would.
constexpr std::uint32_t listener = 0x80470000u, emitters = 0x80490000u;
constexpr std::uint32_t none = 0xFFFFFFFFu;
constexpr std::uint32_t positional = SoundEmitter::flag_positional;

// A test drives an emitter as a caller does: begin() registers it, move() changes its place, and
// nothing further happens until frame() runs. The results are then read from the record's handle
// and flags, from the linked list and from the voices.
class Emitters : public PositionalTest {
protected:
    // Records are spaced 0x50 bytes apart, so each k names a record of its own.
    std::uint32_t at(std::uint32_t k) const { return emitters + 0x50 * k; }

    // A start: persistent with a record, a one-shot with 0; the group key
    // of the keyed form when given. Loud byte 127 (level 1), quiet 0.
    std::uint32_t begin(std::uint32_t record, Vec position, std::uint32_t flags, std::uint32_t id = effect,
                        std::int32_t key = -1, float max = 10) {
        // The velocity is zero, so pitch is not shifted by movement and the tests see the effect
        // of distance alone.
        vec(vectors + 64, position), vec(vectors + 80, {});
        // A negative key chooses the form without one, where the effect id serves as the group
        // key. Emitters begun that way with the same effect therefore share a group.
        if (key < 0)
            return v0_of(func_800864BC, {record, vectors + 64, vectors + 80, bits(max)}, {bits(0.0f), flags, id, 127, 0});
        return v0_of(func_800866C0, {record, vectors + 64, vectors + 80, bits(max)},
                     {bits(0.0f), flags, id, static_cast<std::uint32_t>(key), 127, 0});
    }
    // The loud level stays at 127, as in begin(), so a move changes the volume through distance
    // alone.
    void move(std::uint32_t record, Vec position) {
        vec(vectors + 64, position), vec(vectors + 80, {});
        v0_of(func_80086958, {record, vectors + 64, vectors + 80, 127});
    }
    void frame() { v0_of(func_80085D48, {}); }
    std::uint32_t handle(std::uint32_t record) { return read_u32(record + SoundEmitter::handle); }
    std::uint32_t flags(std::uint32_t record) { return read_u32(record + SoundEmitter::flags); }
    // The list from its head, by record.
    std::vector<std::uint32_t> list() {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        // The walk ends after 100 records, so a list linked into a ring fails its test instead of
        // hanging it.
        for (std::uint32_t e = read_u32(PositionalSound::emitters); e != 0 && out.size() < 100;
             e = read_u32(e + SoundEmitter::next)) {
            // Each record must point back to the one just visited, and the head to 0. This checks
            // the back links every time a test asks for the list.
            EXPECT_EQ(read_u32(e + SoundEmitter::previous), previous) << std::hex << e;
            out.push_back(e);
            previous = e;
        }
        return out;
    }
    // A voice that has been asked to release is not counted even while it still holds its slot, so
    // the count drops as soon as a stop is made.
    std::uint32_t voices_sounding() {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < 32; ++i)
            if (voice_u32(i, SoundVoiceRecord::voice_id) != none &&
                (voice_u32(i, SoundVoiceRecord::flags) & SoundVoiceRecord::flag_release) == 0)
                ++n;
        return n;
    }
    // The listener is at the origin, so the z given to begin() is the distance from it.
    void prepare() {
        plant_effect();
        add_listener(listener, {});
    }
};

TEST_F(Emitters, AOneShotStartsOnlyWithinRangeOfAListener) {
    run([&] {
        prepare();
        // The range is 10, so 10.5 is just outside: no handle is given and no voice is taken.
        EXPECT_EQ(begin(0, {0, 0, 10.5f}, 0), none);
        EXPECT_EQ(voices_sounding(), 0u);
        // Half way: volume 0.5, straight ahead, no shift.
        const std::uint32_t h = begin(0, {0, 0, 5}, 0);
        ASSERT_NE(h, none);
        // A start without a record fills one fixed record that all one-shots share, so it
        // describes only the latest of them.
        EXPECT_EQ(handle(SoundEmitter::one_shot), h);
        // Half of 127 is 63.5, cut to 63.
        EXPECT_EQ(controller(h, 7), 63u);
        EXPECT_EQ(controller(h, 10), 63u);
        EXPECT_EQ(pitch_pair(h), 0x2000u);
        EXPECT_EQ(read_u32(SoundEmitter::one_shot + SoundEmitter::group_key), SoundEmitter::id_key | effect);
        // A one-shot is placed once and never joins the list, so later frames do not move it.
        EXPECT_TRUE(list().empty());
        // Without the audio running: -1 and nothing filled.
        write_u8(AudioDriver::initialised, 0);
        EXPECT_EQ(begin(0, {0, 0, 1}, 0), none);
        write_u8(AudioDriver::initialised, 1);
    });
}

TEST_F(Emitters, APersistentStartRegistersAndTheFrameStartsIt) {
    run([&] {
        prepare();
        // The answer is none although the start succeeded: a persistent emitter gets its voice in
        // a later frame. The 0x40 is a caller's bit, which must survive registration.
        EXPECT_EQ(begin(at(0), {0, 0, 5}, positional | 0x40, effect, 0x1234), none);
        EXPECT_EQ(flags(at(0)), positional | 0x40 | SoundEmitter::flag_registered | SoundEmitter::flag_start_pending);
        EXPECT_EQ(read_u32(at(0) + SoundEmitter::group_key), 0x1234u);
        EXPECT_EQ(handle(at(0)), none);
        // func_80086434 answers for registration, not for sound: it gives 1 here while the handle
        // is still none.
        EXPECT_EQ(v0_of(func_80086434, {at(0)}), 1u);
        frame();
        const std::uint32_t h = handle(at(0));
        ASSERT_NE(h, none);
        EXPECT_EQ(v0_of(func_80086458, {at(0)}), h);
        // It fades in from 0 by a quarter a frame.
        EXPECT_EQ(controller(h, 7), 0u);
        EXPECT_NE(flags(at(0)) & SoundEmitter::flag_fading_in, 0u);
        std::vector<std::uint32_t> levels;
        // The target is 0.5 of 127. A quarter step gives 15.875, cut to 15, then 31, 47 and 63.
        // Five frames are needed for four steps, since the first still sends the 0 from before its
        // step.
        for (int k = 0; k < 5; ++k) {
            frame();
            levels.push_back(controller(h, 7));
        }
        // The frame's controllers come before its step of the fade.
        EXPECT_EQ(levels, (std::vector<std::uint32_t>{0, 15, 31, 47, 63}));
        EXPECT_EQ(flags(at(0)) & SoundEmitter::flag_fading_in, 0u);
    });
}

TEST_F(Emitters, ASilenceStopLeavingRangeReleasesAndComesBackThroughItsGroup) {
    run([&] {
        prepare();
        // The range stays 10, so distance 50 below is silent and distance 2 is audible again.
        begin(at(0), {0, 0, 5}, positional | SoundEmitter::flag_silence_stop);
        frame();
        const std::uint32_t first = handle(at(0));
        ASSERT_NE(first, none);
        move(at(0), {0, 0, 50});
        frame();
        EXPECT_EQ(handle(at(0)), none);
        EXPECT_NE(flags(at(0)) & SoundEmitter::flag_silent, 0u);
        EXPECT_EQ(voices_sounding(), 0u);  // the sound was asked to release
        // A further frame out of range must not start the sound again.
        frame();
        EXPECT_EQ(handle(at(0)), none);
        // Coming back takes two frames: the first clears the silent flag and marks the start as
        // pending, and the second gives it a voice.
        move(at(0), {0, 0, 2});
        frame();  // audible again: waiting to start
        EXPECT_EQ(flags(at(0)) & SoundEmitter::flag_silent, 0u);
        EXPECT_NE(flags(at(0)) & SoundEmitter::flag_start_pending, 0u);
        frame();
        EXPECT_NE(handle(at(0)), none);
        EXPECT_EQ(flags(at(0)) & SoundEmitter::flag_start_pending, 0u);
    });
}

TEST_F(Emitters, AGroupWithNothingPlayingStartsAllItsWaitingEmitters) {
    run([&] {
        prepare();
        // No key is given, so all six share the group of their effect. None is playing when the
        // frame begins, so there is no sound to displace and the margins do not hold any of them
        // back.
        for (std::uint32_t k = 0; k < 6; ++k) begin(at(k), {0, 0, 1.0f + k}, positional);
        frame();
        for (std::uint32_t k = 0; k < 6; ++k) EXPECT_NE(handle(at(k)), none) << k;
        // Six candidates under one group entry show that the starts were gathered by key and not
        // counted as groups of their own.
        EXPECT_EQ(read_u8(EmitterGroupEntry::in_use), 1u);
        EXPECT_EQ(read_u8(CandidateNode::in_use), 6u);
    });
}

TEST_F(Emitters, ACandidateDisplacesByItsMarginOrAfterTwentyFrames) {
    struct Case {
        const char* what;
        float distance;  // the playing one is at 5: volume 0.5
        int frames;      // the frame it starts on, 0 never (within 40)
    };
    // The nearer the waiting emitter, the greater its lead over the playing one: too small to
    // count at 4.8, enough to count frames at 4.0, enough to start at once at 1.0.
    const Case cases[] = {
        {"within the small margin: never", 4.8f, 0},
        {"between the margins: on the 20th frame", 4.0f, 20},
        {"above the large margin: at once", 1.0f, 1},
    };
    std::uint32_t k = 0;
    run([&] {
        prepare();
        for (const Case& c : cases) {
            // Each case has two records and a key of its own, so no count or playing sound carries
            // over from the case before.
            const std::uint32_t playing = at(2 * k), waiting = at(2 * k + 1);
            const std::int32_t key = static_cast<std::int32_t>(100 + k);
            begin(playing, {0, 0, 5}, positional, effect, key);
            // The first emitter needs this frame to be playing before the second is registered.
            // Begun together, both would start, as in a group with nothing playing.
            frame();
            ASSERT_NE(handle(playing), none);
            begin(waiting, {0, 0, c.distance}, positional, effect, key);
            int started = 0;
            // Forty frames are twice the waiting time, so a case that expects 0 has had ample time
            // to start wrongly.
            for (int f = 1; f <= 40 && started == 0; ++f) {
                frame();
                if (handle(waiting) != none) started = f;
            }
            EXPECT_EQ(started, c.frames) << c.what;
            if (c.frames == 20) {
                EXPECT_EQ(read_u16(waiting + SoundEmitter::near_frames), 20u);
            }
            // Both are stopped so that their voices and list places are free for the next case.
            v0_of(func_800868BC, {playing});
            v0_of(func_800868BC, {waiting});
            ++k;
        }
    });
}

TEST_F(Emitters, The33rdGroupOfAFrameKeepsWaiting) {
    run([&] {
        prepare();
        // The key is k, so each emitter is a group by itself and 33 groups compete for 32 entries.
        for (std::uint32_t k = 0; k < 33; ++k) begin(at(k), {0, 0, 3}, positional, effect, static_cast<std::int32_t>(k));
        frame();
        // The list runs from the last registered: the first is the 33rd group.
        EXPECT_EQ(handle(at(0)), none);
        // The emitter left out keeps its pending start; it is neither removed nor marked as
        // failed.
        EXPECT_NE(flags(at(0)) & SoundEmitter::flag_start_pending, 0u);
        for (std::uint32_t k = 1; k < 33; ++k) EXPECT_NE(handle(at(k)), none) << k;
        // In the second frame the 32 playing groups fill the table again, so waiting longer does
        // not help by itself.
        frame();
        EXPECT_EQ(handle(at(0)), none);
        EXPECT_NE(flags(at(0)) & SoundEmitter::flag_start_pending, 0u);
        EXPECT_EQ(read_u8(EmitterGroupEntry::in_use), 32u);
        EXPECT_EQ(read_u8(PlayingNode::in_use), 32u);
        // One stops, its voice at once: the waiting one gets its group and
        // the voice next frame.
        v0_of(func_8008A7B0, {handle(at(32))});
        v0_of(func_800868BC, {at(32)});
        frame();
        EXPECT_NE(handle(at(0)), none);
    });
}

TEST_F(Emitters, EmittersTheCallerLeftUnmarkedKeepToTheGroupLimit) {
    run([&] {
        prepare();
        // The flags are 0, so the caller did not set flag_positional; the group limit must hold
        // all the same.
        begin(at(0), {0, 0, 5}, 0);
        frame();
        ASSERT_NE(handle(at(0)), none);
        // Only slightly louder than the playing one: it waits as a marked one would.
        begin(at(1), {0, 0, 4}, 0);
        frame();
        EXPECT_EQ(handle(at(1)), none);
        // The frame was counted towards the twenty, which shows that the emitter was held back by
        // the margin rule and not passed over.
        EXPECT_EQ(read_u16(at(1) + SoundEmitter::near_frames), 1u);
    });
}

TEST_F(Emitters, EndedOrFailedSoundsAreRemovedUnlessRetried) {
    run([&] {
        prepare();
        begin(at(0), {0, 0, 5}, positional, 77);                         // no such effect
        begin(at(1), {0, 0, 5}, positional | SoundEmitter::flag_retry, 77);
        begin(at(2), {0, 0, 5}, positional);
        frame();
        // A failed start is only marked in this frame; the record leaves the list in the next, as
        // the checks after the second frame() show.
        EXPECT_NE(flags(at(0)) & SoundEmitter::flag_removal_pending, 0u);
        // With flag_retry the same failure leaves the start pending, so the emitter stays
        // registered and tries again.
        EXPECT_NE(flags(at(1)) & SoundEmitter::flag_start_pending, 0u);
        const std::uint32_t h = handle(at(2));
        ASSERT_NE(h, none);
        frame();
        // Removal strips the state bits and leaves the caller's option, so the record can be begun
        // again.
        EXPECT_EQ(flags(at(0)), positional);
        // The newest registration is at the head, so at(2) comes before at(1).
        EXPECT_EQ(list(), (std::vector<std::uint32_t>{at(2), at(1)}));
        // The sound ends: removal next, with no retry.
        v0_of(func_8008A7B0, {h});
        frame();
        EXPECT_NE(flags(at(2)) & SoundEmitter::flag_removal_pending, 0u);
        EXPECT_EQ(handle(at(2)), none);
        frame();
        EXPECT_EQ(list(), (std::vector<std::uint32_t>{at(1)}));
    });
}

TEST_F(Emitters, AStoppedEmitterStartsAgainAsAtFirst) {
    run([&] {
        prepare();
        const std::uint32_t options = positional | SoundEmitter::flag_retry | 0x8000;
        begin(at(0), {0, 0, 5}, options);
        // At the same distance in one group, at(1) would keep at(0) from restarting below. A
        // separate key leaves the group of at(0) empty once it stops.
        begin(at(1), {0, 0, 5}, options, effect, 5);  // a group of its own
        frame();
        const std::uint32_t h = handle(at(0));
        ASSERT_NE(h, none);
        EXPECT_EQ(v0_of(func_800868BC, {at(0)}), 1u);
        // The options come back exactly as given, with registration and fade state gone.
        EXPECT_EQ(flags(at(0)), options);
        EXPECT_EQ(list(), (std::vector<std::uint32_t>{at(1)}));
        EXPECT_EQ(v0_of(func_80086434, {at(0)}), 0u);
        EXPECT_EQ(v0_of(func_80086458, {at(0)}), none);
        // One voice is left, that of at(1): the stop released the sound as well as the record.
        EXPECT_EQ(voices_sounding(), 1u);
        begin(at(0), {0, 0, 5}, options);
        EXPECT_EQ(flags(at(0)), options | SoundEmitter::flag_registered | SoundEmitter::flag_start_pending);
        frame();
        EXPECT_NE(handle(at(0)), none);
        // A second start registers afresh, so at(0) now stands at the head, where before it was
        // behind at(1).
        EXPECT_EQ(list(), (std::vector<std::uint32_t>{at(0), at(1)}));
    });
}

TEST_F(Emitters, StoppingARecordThatIsNotRegisteredLeavesTheListAlone) {
    run([&] {
        prepare();
        begin(at(0), {0, 0, 5}, positional);
        begin(at(1), {0, 0, 5}, positional);
        // A record never started, its link words pointing into the list.
        write_u32(at(5) + SoundEmitter::next, at(0));
        write_u32(at(5) + SoundEmitter::previous, at(1));
        // The upper half is filled with leftover bits, all but the registered one. The stop must
        // clear them and keep the low half, 0x0003.
        write_u32(at(5) + SoundEmitter::flags, 0xABCD0003u & ~SoundEmitter::flag_registered);
        write_u32(at(5) + SoundEmitter::handle, none);
        EXPECT_EQ(v0_of(func_800868BC, {at(5)}), 1u);
        EXPECT_EQ(flags(at(5)), 0x0003u);
        EXPECT_EQ(list(), (std::vector<std::uint32_t>{at(1), at(0)}));
    });
}

TEST_F(Emitters, StopAllEmptiesTheListAndReleasesEverySound) {
    run([&] {
        prepare();
        // The extra 0x10 is an option bit that must still be there after the stop.
        for (std::uint32_t k = 0; k < 4; ++k) begin(at(k), {0, 0, 2.0f + k}, positional | 0x10);
        frame();
        EXPECT_EQ(voices_sounding(), 4u);
        // This one is registered after the frame, so the stop meets an emitter with no handle as
        // well as four that are sounding.
        begin(at(4), {0, 0, 1}, positional);  // still waiting
        v0_of(func_80086A24, {});
        EXPECT_TRUE(list().empty());
        for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(flags(at(k)), k == 4 ? positional : positional | 0x10) << k;
        EXPECT_EQ(voices_sounding(), 0u);
        // The lists are usable again at once.
        begin(at(2), {0, 0, 2}, positional);
        EXPECT_EQ(list(), (std::vector<std::uint32_t>{at(2)}));
    });
}

TEST_F(Emitters, MovingSetsTheLoudLevelAndLowersTheQuietOne) {
    run([&] {
        prepare();
        begin(at(0), {0, 0, 5}, positional);
        // The quiet level is set by hand, since begin() gives 0, which no loud level could lower.
        write_float(at(0) + SoundEmitter::quiet_level, 0.9f);
        vec(vectors, {1, 2, 3}), vec(vectors + 16, {4, 5, 6});
        // Only the low byte counts: 254 / 127 is 2.0 and the 0x100 is dropped. The loud level may
        // pass 1, and the quiet level stays at 0.9 because it is still below it.
        EXPECT_EQ(v0_of(func_80086958, {at(0), vectors, vectors + 16, 254 | 0x100}), 1u);
        EXPECT_EQ(read_float(at(0) + SoundEmitter::loud_level), 2.0f);
        EXPECT_EQ(read_float(at(0) + SoundEmitter::quiet_level), 0.9f);
        // 63 / 127 is about 0.496, less than 0.9, so the quiet level is brought down to it: quiet
        // may not exceed loud.
        v0_of(func_80086958, {at(0), vectors, vectors + 16, 0x3F});
        EXPECT_FLOAT_EQ(read_float(at(0) + SoundEmitter::loud_level), 63.0f / 127.0f);
        EXPECT_EQ(read_float(at(0) + SoundEmitter::quiet_level), read_float(at(0) + SoundEmitter::loud_level));
        // The third component of the second vector, 8 bytes in, shows that the velocity was copied
        // along with the levels.
        EXPECT_EQ(read_float(at(0) + SoundEmitter::velocity + 8), 6.0f);
    });
}

}  // namespace
