// The shot on the game's task system: its test phases and their moves, the
// hit and what the target answers, the owner's immunity, the shared flight
// sounds on the real positional sound, its light, the lifetime's shrink and
// explosion, homing against GLM, the change and query messages, and the
// kinds without a model.
#include "shots/tests/shots_fixture.h"

#include "records/assets.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/terrain.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace {

using namespace shots_test;
using S = ShotData;
using L = LightParameters;

class Shot : public ShotsTest {
protected:
    // The light task files itself in the terrain's cells; these tests read
    // only what a shot hands it.
    void isolate() override {
        stand_ins.add_in_place_of_landed(
            {"light", LightTaskData::handler, translated::section_main, 0, {}, {1}, {},
             [this](std::uint8_t* rd, translated::testing::StandInRegisters& r) {
                 const std::uint32_t message = static_cast<std::uint32_t>(r.a(1));
                 // Creation and new parameters are the messages that carry a parameter record.
                 // Others are passed over, since their argument may not be one.
                 if (message != task_msg_create && message != LightTaskData::parameters_message) return;
                 const mips::gpr p = r.record(2, L::size);
                 std::vector<std::uint8_t> bytes(L::size);
                 // The bytes are copied at the time of the call. A later write to the same memory
                 // then cannot change what a test reads back.
                 for (std::uint32_t i = 0; i < L::size; ++i) bytes[i] = mips::lbu(rd, p + i);
                 lights.push_back({message, bytes});
             }},
            "the shots' tests read the light parameters a shot hands its light");
    }
    void SetUp() override {
        ShotsTest::SetUp();
        translated::testing::plant_positional_sound_data(rdram);
        write_u32(PositionalSound::emitters, 0);
        write_u32(PositionalSound::listeners, 0);
        write_u8(AudioDriver::initialised, 1);
        // The stack is filled with the slots 0 to 3 but the count beside it says none are free. A
        // test that wants a slot sets the count, and the slot number if it matters.
        for (std::uint32_t s = 0; s < 4; ++s) write_u8(ShotGlobals::sound_free_stack + s, static_cast<std::uint8_t>(s));
        write_u8(ShotGlobals::sound_free_count, 0);  // no flight sounds unless a test gives slots
        // Just an address to recognise: the tests compare the pointer handed to the light and do
        // not look at the colours behind it.
        write_u32(ShotGlobals::light_colour_table, 0x80603000u);
        write_u32(mission_number, 3);
    }
    // The phase sits in the task's flags from bit 9 up, so flags of 0x0400 mean phase 2.
    std::uint32_t phase_of(std::uint32_t h) const { return (read_u16(record_of(h) + GameTaskRecord::flags) & S::phase_mask) >> 9; }
    void frame_counter(std::uint32_t n) { write_u32(game_frame_counter, n); }
    // The parameters the light stand-in was handed, by message.
    struct LightCall {
        std::uint32_t message;
        std::vector<std::uint8_t> parameters;
    };
    std::vector<LightCall> lights;
    std::vector<std::vector<std::uint8_t>> light_calls(std::uint32_t message) const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& c : lights)
            if (c.message == message) out.push_back(c.parameters);
        return out;
    }
    // The game's memory has the high byte first, so the bytes 80 60 30 00 read as the word
    // 0x80603000.
    static std::uint32_t half(const std::vector<std::uint8_t>& b, std::size_t at) { return (std::uint32_t(b[at]) << 8) | b[at + 1]; }
    static std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) { return (half(b, at) << 16) | half(b, at + 2); }
};

TEST_F(Shot, SuccessiveShotsAfterTheRotorResetGetPhasesZeroOneTwoZero) {
    write_u8(ShotGlobals::check_rotor, 0);
    std::vector<std::uint32_t> phases;
    // The rotor holds the phase for the next shot and wraps after 2. Four shots take 0, 1, 2, 0
    // and leave it at 1.
    for (int i = 0; i < 4; ++i) phases.push_back(phase_of(shot(0, player, {0, 0, 0}, {0, 0, 1}, 10)));
    EXPECT_EQ(phases, (std::vector<std::uint32_t>{0, 1, 2, 0}));
    EXPECT_EQ(read_u8(ShotGlobals::check_rotor), 1u);
}

TEST_F(Shot, AShotTestsOnlyOnFramesWhoseCountModThreeIsItsPhase) {
    // There has to be something in the blocker list, or no segment test would be called and there
    // would be nothing to count.
    blocker(1, 30, {500, 0, 0}, 5);  // tested, never met
    for (std::uint32_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        write_u8(ShotGlobals::check_rotor, static_cast<std::uint8_t>(p));
        const std::uint32_t h = shot(0, player, {0, 0, 0}, {0, 0, 1}, 10);
        std::vector<std::uint32_t> tested;
        for (std::uint32_t n = 0; n < 9; ++n) {
            const std::size_t before = calls.segment_tests;
            // The nine counts start at 0x7FFFFFF0, whose remainder by 3 is 1, and cover each
            // remainder three times. Such a large start also tries the division near the top of
            // the signed range.
            frame_counter(n + 0x7FFFFFF0u);
            step(h, 0.01f);
            if (calls.segment_tests > before) tested.push_back((n + 0x7FFFFFF0u) % 3);
        }
        // Three tests in nine frames, all on the shot's own phase. A test that meets nothing
        // leaves the phase as it was, so the rhythm does not drift.
        EXPECT_EQ(tested, (std::vector<std::uint32_t>{p, p, p}));
        end(h);
    }
}

// The segment is three steps of flight; a sphere of radius 1 whose front
// lies at a fraction of it.
TEST_F(Shot, ATargetFarAheadMovesTheNextTestTwoFramesOnANearerOneOneFrame) {
    struct Case {
        const char* name;
        double fraction;
        std::uint32_t phase_after;  // from phase 0
        bool hit;
    };
    // From phase 0, a target at 0.9 of the segment moves the shot to phase 2, so its next test is
    // two frames on. At 0.5 it moves to phase 1, one frame on. At 0.1 it is close enough to be hit
    // now, and with nothing ahead the phase stays.
    for (const Case& c : {Case{"beyond_far", 0.9, 2, false}, Case{"between", 0.5, 1, false}, Case{"within_near", 0.1, 0, true},
                          Case{"none", -1, 0, false}}) {
        SCOPED_TRACE(c.name);
        world.spheres.clear();
        hits.clear();
        write_u16(CameraGlobals::camera_blocker_list, static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        write_u8(ShotGlobals::check_rotor, 0);
        // The launch moves a shot ahead by an eighth of its velocity: -12.5 + 100 / 8 = 0.
        // Starting there puts the segment at the origin.
        const std::uint32_t h = shot(0, player, {0, 0, -12.5}, {0, 0, 1}, 100);
        const double z0 = read_float(data_of(h) + S::position + 8), length = 100 * 0.1 * Values::segment_scale;
        ASSERT_EQ(z0, 0.0);
        // The centre is set one radius past the wanted point, so that the front of the sphere,
        // which is what the segment meets, lies at that fraction.
        const std::uint32_t target = c.fraction >= 0 ? blocker(1, 30, {0, 0, z0 + c.fraction * length + 1}, 1) : none;
        // 3 leaves a remainder of 0, the phase this shot was given, so the step below does run its
        // test.
        frame_counter(3);
        step(h, 0.1f);
        EXPECT_EQ(phase_of(h), c.phase_after);
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
        EXPECT_TRUE(alive(h)) << "a target that leaves the record lets the shot fly on";
        if (c.hit) {
            EXPECT_EQ(hits[0].target, target);
            EXPECT_EQ(hits[0].sender, h);
            EXPECT_EQ(hits[0].owner, player);
            EXPECT_EQ(hits[0].kind, 0u);
            EXPECT_EQ(hits[0].amount, 40u);
        }
        end(h);
        if (target != none) end(target);
    }
}

TEST_F(Shot, ATargetThatTakesTheShotEndsItWithTheSparkAndTheImpact) {
    const std::uint32_t target = blocker(1, 30, {0, 0, 3}, 1);
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes);
        stand_ins.clear();
        hits.clear();
        write_u32(player_hit_count, 0);
        on_message = [&](std::uint32_t, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
            // The target answers through the record it is sent: writing none into the marker tells
            // the shot that it was taken. Left alone, the shot passes through and goes on.
            if (message == task_msg_hit) {
                hits.push_back(hit_at(deliveries.back().task, argument));
                if (takes) write_u16(argument + HitRecord::marker, none);
            }
            return 1;
        };
        write_u16(SoundEmitter::one_shot + SoundEmitter::effect_id, 0);
        write_u8(ShotGlobals::check_rotor, 0);
        const std::uint32_t h = shot(3, player, {0, 0, -12.5}, {0, 0, 1}, 100);
        frame_counter(0);
        step(h, 0.1f);
        ASSERT_EQ(hits.size(), 1u);
        // The hit is counted when the message is sent, so the count is 1 in both passes, whatever
        // the target answers.
        EXPECT_EQ(read_u32(player_hit_count), 1u);
        EXPECT_EQ(alive(h), !takes);
        EXPECT_EQ(count("spark"), takes ? 1u : 0u);
        EXPECT_EQ(read_u16(SoundEmitter::one_shot + SoundEmitter::effect_id), takes ? 11u : 0u);
        if (takes) {
            const auto* spark = last("spark");
            EXPECT_EQ(spark->a[1], task_msg_create);
            // The spark is handed the same detail the target was given in the hit, so both speak
            // of one impact.
            EXPECT_EQ(word(spark->records[0], 0), hits[0].detail);
            EXPECT_EQ(float_of(spark->records[0], 2), Values::spark);
            EXPECT_EQ(read_float(SoundEmitter::one_shot + SoundEmitter::max_distance), 24.0f);
            EXPECT_EQ(read_float(SoundEmitter::one_shot + SoundEmitter::roll_off), Values::impact_roll_off);
        } else {
            // This shot was not taken and is still flying. It is ended by hand so that the next
            // use of the list and rotor starts without it.
            end(h);
        }
    }
    end(target);
}

TEST_F(Shot, TheOwnerIsImmuneWhileTheAgeIsBelowTheLimit) {
    const std::uint32_t owner = blocker(1, 30, {0, 0, 3}, 1);
    write_u8(ShotGlobals::check_rotor, 0);
    // Here the shot belongs to the very sphere in front of it, whose front is at z = 2, well
    // inside the near part of the segment.
    const std::uint32_t h = shot(0, owner, {0, 0, -12.5}, {0, 0, 1}, 100);
    frame_counter(0);
    step(h, 0.1f);
    EXPECT_TRUE(hits.empty());
    // The first step carried the shot past the sphere, so it is put back at the origin. Apart from
    // the frame count, the second test differs from the first by the age alone.
    put(data_of(h) + S::position, {0, 0, 0});
    write_float(data_of(h) + S::age, Values::shot_owner_age);
    frame_counter(3);
    step(h, 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, owner);
}

TEST_F(Shot, WithNoFreeSlotAShotFliesSilentlyAndTakesOneLaterAndGivesItBackOutOfRange) {
    put(CameraGlobals::camera_position_copies_second, {0, 0, 0});
    const std::uint32_t h = shot(0, player, {0, 0, 0}, {0, 0, 1}, 10);
    const std::uint32_t D = data_of(h);
    // With the count at 0 the shot has to do without a sound. It must not read a slot number from
    // the empty stack.
    step(h, 0.1f);
    EXPECT_EQ(read_u8(D + S::sound_slot), S::no_slot);
    // One free slot, number 2. Taking it lowers the count to 0, and giving it back writes the 2 at
    // the bottom of the stack again and raises the count to 1.
    write_u8(ShotGlobals::sound_free_stack, 2);
    write_u8(ShotGlobals::sound_free_count, 1);
    step(h, 0.1f);
    ASSERT_EQ(read_u8(D + S::sound_slot), 2u);
    EXPECT_EQ(read_u8(ShotGlobals::sound_free_count), 0u);
    // A slot number is an index into a row of emitters, so slot 2 begins two emitter sizes past
    // the first.
    const std::uint32_t e = ShotGlobals::sound_slots + SoundEmitter::size * 2;
    EXPECT_EQ(read_u16(e + SoundEmitter::effect_id), 40u);
    EXPECT_EQ(read_u32(e + SoundEmitter::group_key), 10u);
    EXPECT_EQ(read_float(e + SoundEmitter::max_distance), 1.5f);
    EXPECT_EQ(read_float(e + SoundEmitter::roll_off), Values::sound_roll_off);
    // The emitter list was empty, so the newly registered emitter is its head.
    EXPECT_EQ(read_u32(PositionalSound::emitters), e);
    EXPECT_NE(read_u32(e + SoundEmitter::flags) & SoundEmitter::flag_registered, 0u);
    // Within the keeping range it moves with the shot.
    step(h, 0.1f);
    // The emitter has to be moved along on each step it is kept, or the sound would stay at the
    // place where the slot was taken.
    EXPECT_EQ(read_float(e + SoundEmitter::position + 8), read_float(D + S::position + 8));
    // Beyond it the slot goes back.
    put(D + S::position, {0, 0, 1500});
    step(h, 0.1f);
    EXPECT_EQ(read_u8(D + S::sound_slot), S::no_slot);
    EXPECT_EQ(read_u8(ShotGlobals::sound_free_count), 1u);
    EXPECT_EQ(read_u8(ShotGlobals::sound_free_stack), 2u);
    // Out of the taking range none is taken.
    step(h, 0.1f);
    // The slot was given back one step earlier and is free, so distance is the one thing that
    // keeps the shot from taking it again.
    EXPECT_EQ(read_u8(D + S::sound_slot), S::no_slot);
    // The end gives a held slot back.
    put(D + S::position, {0, 0, 10});
    step(h, 0.1f);
    ASSERT_EQ(read_u8(D + S::sound_slot), 2u);
    // A shot that ends while it holds a slot must return it. Otherwise each such shot would use up
    // one of the four for good.
    end(h);
    EXPECT_EQ(read_u8(ShotGlobals::sound_free_count), 1u);
}

TEST_F(Shot, KindTwelveAnswersItsOwnQueryAndEveryOtherKindTheShots) {
    // The low five bits of the code are the kind. 44 is 32 + 12 and answers as kind 12, while 20
    // keeps its own kind and gives the common answer.
    for (std::uint32_t code : {12u, 0u, 3u, 7u, 20u, 44u}) {
        const std::uint32_t h = shot(code, player, {0, 0, 0}, {0, 0, 1}, 10);
        write_u16(change_record + ShotQuery::answer, 0);
        send(h, task_msg_query, change_record);
        EXPECT_EQ(read_u16(change_record + ShotQuery::answer), (code & 31) == 12 ? 0x1001u : 0x1000u) << code;
        end(h);
    }
}

TEST_F(Shot, ALightIsCarriedOutsideMissionTenAndFollowsTheShot) {
    // The last argument asks for a light in both shots of this test, so the mission number is what
    // makes the first one go without.
    write_u32(mission_number, 10);
    const std::uint32_t dark = shot(0, player, {0, 0, 0}, {0, 0, 1}, 10, 1);
    EXPECT_EQ(read_u16(data_of(dark) + S::light), none);
    EXPECT_TRUE(light_calls(task_msg_create).empty());
    write_u32(mission_number, 3);
    const std::uint32_t h = shot(2, player, {1, 2, 3}, {0, 0, 1}, 10, 1);
    const std::uint32_t D = data_of(h), light = read_u16(D + S::light);
    ASSERT_NE(light, none);
    ASSERT_EQ(light_calls(task_msg_create).size(), 1u);
    EXPECT_EQ(read_u8(record_of(light) + GameTaskRecord::priority), 22u);
    const auto p = light_calls(task_msg_create)[0];
    EXPECT_EQ(float_of(p, 0), read_float(D + S::position));
    EXPECT_EQ(float_of(p, 2), read_float(D + S::position + 8));
    EXPECT_EQ(float_of(p, 3), Values::light_radius);
    EXPECT_EQ(half(p, L::flags), L::animated);
    EXPECT_EQ(word(p, L::colour), 0x80603000u);
    EXPECT_EQ(p[L::first], Values::colour_index(2));
    // The colours are a run of 16 entries in the table that starts at the kind's own index; the
    // end is one past the last.
    EXPECT_EQ(p[L::end], Values::colour_index(2) + 16);
    EXPECT_EQ(float_of(p, L::speed / 4), Values::light_speed);
    step(h, 0.1f);
    // One step sends one message. Its flag says that a place is given, with a radius for the
    // flight that replaces the one from creation.
    const auto moved = light_calls(LightTaskData::parameters_message);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(float_of(moved[0], 2), read_float(D + S::position + 8));
    EXPECT_EQ(float_of(moved[0], 3), Values::flight_light_radius);
    EXPECT_EQ(half(moved[0], L::flags), L::has_place);
    end(h);
    // The shot owns its light: ending the shot has to end the light task too, or it would go on
    // shining with nothing to move it.
    EXPECT_FALSE(alive(light));
}

TEST_F(Shot, AnOtherOwnersShotFiredAwayAsksTheOwnerAndAnAnswerOf13GivesAFlash) {
    const std::uint32_t owner = create(20);
    for (std::uint32_t answer : {13u, 12u}) {
        SCOPED_TRACE(answer);
        lights.clear();
        // The owner's reply is written into the query record. The value 13 brings a flash and the
        // neighbouring 12 does not, so the comparison is for the exact value.
        on_message = [&](std::uint32_t, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
            if (message == task_msg_query) write_u16(argument + ShotQuery::answer, static_cast<std::uint16_t>(answer));
            return 1;
        };
        const std::uint32_t h = shot(0, owner, {1, 20, 3}, {1, 0, 0}, 10, 1);
        // The flash is a light of its own that runs once. The shot does not keep its handle and so
        // neither moves nor ends it.
        EXPECT_EQ(read_u16(data_of(h) + S::light), none);
        const auto made = light_calls(task_msg_create);
        ASSERT_EQ(made.size(), answer == 13 ? 1u : 0u);
        if (answer == 13) {
            const auto& p = made[0];
            EXPECT_EQ(float_of(p, 1), read_float(data_of(h) + S::position + 4) - Values::flash_drop);
            EXPECT_EQ(float_of(p, 3), Values::flash_radius);
            EXPECT_EQ(half(p, L::flags), L::animated | L::one_shot);
            EXPECT_EQ(p[L::first], 176u);
            EXPECT_EQ(p[L::end], 192u);
        }
        end(h);
    }
}

TEST_F(Shot, PastItsLifetimeAShotShrinksLosesPowerAndEndsOrExplodesWithBitSix) {
    const std::uint32_t h = shot(0, player, {0, 0, 0}, {0, 0, 1}, 10, 0, 3);
    const std::uint32_t D = data_of(h);
    EXPECT_EQ(read_float(D + S::lifetime), Values::player_lifetime);
    // The age is set straight to the lifetime, so the shrinking starts with the next step without
    // flying the whole time.
    write_float(D + S::age, Values::player_lifetime);
    std::vector<std::uint32_t> powers;
    for (int i = 0; i < 3; ++i) {
        step(h, 0.1f);
        ASSERT_TRUE(alive(h)) << i;
        powers.push_back(read_u16(D + S::power));
        // Each step of 0.1 takes 0.25 off the length, so after three it is 0.25 and the fourth
        // brings it to 0, which ends the shot. The power falls with it from 3 to 2 and 1, then
        // stays at 1 while the shot lives.
        EXPECT_FLOAT_EQ(read_float(D + S::scale + 8), 1.0f - 0.25f * (i + 1));
    }
    EXPECT_EQ(powers, (std::vector<std::uint32_t>{2, 1, 1}));
    step(h, 0.1f);
    EXPECT_FALSE(alive(h)) << "at length 0";

    // The same explosion over ground of two sorts: the ground routine's answer chooses between the
    // blast sound, 115, and the plain impact, 11, each with its own range and roll-off.
    for (std::uint32_t effects : {1u, 0u}) {
        SCOPED_TRACE(effects);
        stand_ins.clear();
        // The ground hit answers 1 over a flagged tile.
        set_ground(1.0e6f, effects ? TerrainTileDescriptor::reaches_surface : 0);
        calls.ground_hits = 0;
        const std::uint32_t owner = create(20);
        const std::uint32_t e = shot(0, owner, {0, 0, 0}, {0, 0, 1}, 10);
        EXPECT_EQ(read_float(data_of(e) + S::lifetime), Values::other_lifetime);
        write_u16(change_record + ShotChange::change, ShotChange::lifetime);
        // A value of 0 keeps the lifetime as it is, so this message does nothing but set the
        // explode bit through its flag of 1.
        write_float(change_record + ShotChange::value, 0.0f);
        write_u8(change_record + ShotChange::flag, 1);
        send(e, task_msg_change, change_record);
        // Taken before the step, as the shot and its data are gone after it.
        const V at = vec(data_of(e) + S::position);
        write_float(data_of(e) + S::age, 5.0f);
        step(e, 0.5f);
        EXPECT_FALSE(alive(e));
        EXPECT_EQ(calls.ground_hits, 1u);
        // The hit's sprite marks the point it was given: a step back along
        // the velocity.
        std::vector<float> sprite_z;
        std::vector<std::uint32_t> sprites;
        // The sprites are found by their handler among all running tasks. They are collected first
        // and ended after the walk, so that the second pass does not find those of the first.
        for (std::uint32_t t : tasks_along(GameTaskSlotTable::run_head)) {
            const std::uint32_t r = record_of(t);
            if (r == 0 || read_u32(r + GameTaskRecord::handler) != SpriteParticleData::fade_handler) continue;
            sprite_z.push_back(read_float(read_u32(r + GameTaskRecord::data) + SpriteParticle::position + 8));
            sprites.push_back(t);
        }
        for (std::uint32_t t : sprites) end(t);
        // The expected point is the position before the step less one step of flight, 10 * 0.5 =
        // 5. With the launch at 10 / 8 = 1.25 that gives -3.75.
        EXPECT_EQ(sprite_z, std::vector<float>{static_cast<float>(at.z - 10 * 0.5)});
        EXPECT_EQ(read_u16(SoundEmitter::one_shot + SoundEmitter::effect_id), effects ? 115u : 11u);
        EXPECT_EQ(read_float(SoundEmitter::one_shot + SoundEmitter::max_distance), effects ? 18.0f : 24.0f);
        EXPECT_EQ(read_float(SoundEmitter::one_shot + SoundEmitter::roll_off), effects ? Values::blast_roll_off : Values::impact_roll_off);
    }
}

TEST_F(Shot, ReachingTheGroundExplodesUnlessBitSevenIsSet) {
    set_ground(5.0f);
    // A flag of 0 leaves the shot as it is and 2 sets the bit that makes it ignore the ground. The
    // ground is at 5, larger y is lower, and the step of 10 * 0.5 takes the shot well below it.
    for (std::uint32_t flag : {0u, 2u}) {
        SCOPED_TRACE(flag);
        stand_ins.clear();
        calls.ground_hits = 0;
        const std::uint32_t h = shot(0, player, {0, 4, 0}, {0, 1, 0}, 10);
        write_u16(change_record + ShotChange::change, ShotChange::lifetime);
        write_float(change_record + ShotChange::value, 0.0f);
        write_u8(change_record + ShotChange::flag, static_cast<std::uint8_t>(flag));
        send(h, task_msg_change, change_record);
        step(h, 0.5f);
        EXPECT_EQ(alive(h), flag != 0);
        EXPECT_EQ(calls.ground_hits, flag != 0 ? 0u : 1u);
        if (alive(h)) end(h);
    }
}

TEST_F(Shot, TheChangeMessageSetsPowerAndLifetimeAndItsFlags) {
    const std::uint32_t h = shot(0, player, {0, 0, 0}, {0.6, 0, 0.8}, 20, 0, 100);
    const std::uint32_t D = data_of(h);
    const auto change_with = [&](std::int16_t what, float value, std::uint8_t flag) {
        write_u16(change_record + ShotChange::change, static_cast<std::uint16_t>(what));
        write_float(change_record + ShotChange::value, value);
        write_u8(change_record + ShotChange::flag, flag);
        send(h, task_msg_change, change_record);
    };
    change_with(ShotChange::power, 2.5f, 0);
    // The power is multiplied and not replaced: 100 * 2.5 = 250, and then 250 * 100 = 25000 is
    // held at 4000.
    EXPECT_EQ(read_u16(D + S::power), 250u);
    change_with(ShotChange::power, 100.0f, 0);
    EXPECT_EQ(read_u16(D + S::power), 4000u) << "limited";
    // The value is a distance, which becomes a time by dividing by the speed: 50 / 20 = 2.5.
    change_with(ShotChange::lifetime, 50.0f, 0);
    EXPECT_FLOAT_EQ(read_float(D + S::lifetime), 50.0f / 20.0f);
    EXPECT_EQ(read_u8(D + S::kind_bits), 0u);
    // Negative zero must count as 0, which holds for a comparison of floats but not of their bits.
    // A flag of 3 sets the no-ground bit alone, not both.
    change_with(ShotChange::lifetime, -0.0f, 3);
    EXPECT_FLOAT_EQ(read_float(D + S::lifetime), 2.5f) << "a value of 0 keeps the lifetime";
    EXPECT_EQ(read_u8(D + S::kind_bits), S::no_ground_bit);
    change_with(ShotChange::lifetime, 0.0f, 1);
    // The bits add up: the flag of 1 sets the explode bit and keeps the no-ground bit from the
    // message before.
    EXPECT_EQ(read_u8(D + S::kind_bits), S::no_ground_bit | S::explode_bit);
    change_with(ShotChange::lock_on, 0.0f, 0);  // a kind that does not home: nothing
    change_with(5, 7.0f, 0);
    EXPECT_EQ(read_u16(D + S::power), 4000u);
}

// A homing shot turns toward its target by at most the rate times the step,
// as GLM's rotation about forward × (target − position) has it.
TEST_F(Shot, HomingTurnsTowardTheTargetByAtMostTheLimitAndGivesUpOutsideTheCone) {
    struct Case {
        const char* name;
        V target;
        float cone, rate;
        bool keeps;
    };
    const std::uint32_t goal_frame = 0x80604000u;
    // In radians the first target is 0.785 off and the step allows 0.5 * 0.25 = 0.125, so the turn
    // is limited. The second is 0.015 off and is reached in full. The third is at a right angle,
    // far outside its cone of 10 degrees.
    for (const Case& c : {Case{"limited", {100, 0, 100}, 80, 0.5f, true}, Case{"reached", {3, 0, 200}, 80, 2.0f, true},
                          Case{"gives_up", {100, 30, 0}, 10, 4.0f, false}}) {
        SCOPED_TRACE(c.name);
        const std::uint32_t target = create(20);
        put(goal_frame, c.target);
        // The target's place is read through the object pointer of its task record, so a bare
        // position in memory is enough for a goal.
        write_u32(record_of(target) + GameTaskRecord::object, goal_frame);
        // -2.5 + 20 / 8 = 0, which puts the shot at the origin that the expected rotation below is
        // worked out from.
        const std::uint32_t h = shot(1, player, {0, 0, -2.5}, {0, 0, 1}, 20);
        const std::uint32_t D = data_of(h);
        write_u16(change_record + ShotChange::change, ShotChange::lock_on);
        write_u16(change_record + ShotChange::target, static_cast<std::uint16_t>(target));
        write_float(change_record + ShotChange::turn_rate, c.rate);
        write_float(change_record + ShotChange::cone, c.cone);
        send(h, task_msg_change, change_record);
        ASSERT_EQ(read_u8(D + S::homing), 1u);
        // The message gives the cone in degrees, but the shot stores its cosine: 80 becomes about
        // 0.174.
        EXPECT_NEAR(read_float(D + S::cone_cosine), std::cos(c.cone * M_PI / 180), 1e-5);
        const glm::dvec3 pos(0, 0, 0), fwd(0, 0, 1), goal(c.target.x, c.target.y, c.target.z);
        const double dt = 0.25;
        // The order of the product sets the sense of the turn. For a target toward +x the axis is
        // +y, and a positive angle about it swings +z toward +x. Swapped, the shot would turn
        // away.
        const glm::dvec3 axis = glm::cross(fwd, goal - pos);
        const double angle = std::min(std::acos(glm::dot(glm::normalize(goal - pos), fwd)), c.rate * dt);
        const glm::dvec3 want = glm::dvec3(glm::rotate(glm::dmat4(1), angle, glm::normalize(axis)) * glm::dvec4(fwd, 0));
        step(h, static_cast<float>(dt));
        const V got = vec(D + S::forward), v = vec(D + S::velocity);
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.z, want.z, 1e-4);
        // The velocity is turned together with the forward axis and keeps its speed. In the
        // limited case that is 20 * sin(0.125), about 2.49, along x.
        EXPECT_NEAR(v.x, 20 * want.x, 2e-3);
        EXPECT_NEAR(v.z, 20 * want.z, 2e-3);
        // The shot that gives up still makes the turn of this step, 4 * 0.25 = 1 radian, as the
        // checks above hold for it too. From then on it flies straight.
        EXPECT_EQ(read_u8(D + S::homing), c.keeps ? 1u : 0u);
        // A lock on a task that has ended does nothing.
        const std::uint32_t late = shot(4, player, {0, 0, 0}, {0, 0, 1}, 20);
        end(h);
        end(target);
        // The record still holds the handle of the target that was ended just above.
        send(late, task_msg_change, change_record);
        EXPECT_EQ(read_u8(data_of(late) + S::homing), 0u);
        end(late);
    }
}

// Kinds past the model table, and kinds the scene has no model for, have
// no instance, draw nothing, start without a launch offset, and fly and
// hit as any shot.
TEST_F(Shot, KindsWithoutAModelFlyAndHitButDrawNothing) {
    for (std::uint32_t k = 0; k < ShotGlobals::kind_model_count; ++k) write_u32(ShotGlobals::kind_models + 4 * k, 0);
    write_u32(ShotGlobals::power_table, 0x12345678u);  // the words past the table: never a model
    const std::uint32_t target = blocker(1, 30, {0, 0, 3}, 1);
    // 0 is a kind inside the table whose entry is empty, 15 is the first past its end, and 31 is
    // the last. The code of all ones also comes down to kind 31.
    for (std::uint32_t code : {0u, 15u, 16u, 20u, 31u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        hits.clear();
        write_u8(ShotGlobals::check_rotor, 0);
        const std::uint32_t h = shot(code, player, {0, 0, -12.5}, {0, 0, 1}, 100);
        const std::uint32_t D = data_of(h);
        EXPECT_EQ(read_u32(D + ModelInstance::model), 0u);
        EXPECT_EQ(read_float(D + S::position + 8), 0.0f) << "no launch offset";
        EXPECT_EQ(read_u8(D + S::kind_bits) & 31, code & 31);
        // The view's list is emptied first, so anything the draw message adds would show up at its
        // root.
        write_u32(view + view_record::root, 0);
        send(h, task_msg_draw, context);
        EXPECT_EQ(read_u32(view + view_record::root), 0u);
        // The rotor was reset before the launch, so the shot has phase 0 and count 0 lets it test
        // in this step.
        frame_counter(0);
        step(h, 0.1f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].kind, code & 31);
        end(h);
    }
    end(target);
}

TEST_F(Shot, BadRecordsAndSoundSlotsStopWithTheRoutinesName) {
    const std::uint32_t h = shot(0, player, {0, 0, 0}, {0, 0, 1}, 10);
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            send(h, task_msg_change, 0x80900000u);
        },
        "func_800540D4");
    // Slots run from 0 to 3, so 4 is the first number out of range and must be caught before an
    // emitter address is formed from it.
    write_u8(data_of(h) + S::sound_slot, 4);
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            step(h, 0.1f);
        },
        "func_800540D4.*sound slot");
    // The bad step ran in a child process, so here the 4 is still in the record and has to be
    // taken out again by hand.
    write_u8(data_of(h) + S::sound_slot, S::no_slot);
    write_u32(args + SpawnArgs::frame, 0x90000000u);
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            call_v0(func_800373BC, {shot_handler, args, 2, 12});
        },
        "func_800540D4");
}

}  // namespace
