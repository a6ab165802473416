// The push vector, the vibration rule over the landed vibration service
// (its state read in RDRAM), and the response to each contact the scripted
// contact test reports: energy, protection, the end of the object, the
// sounds the landed positional sound is asked for, the crash's levelling
// and effect, and the loss's voice line against the host form of the
// game's random numbers.
#include "mission_player/tests/mission_flight_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/craft_game_data.h"
#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "common/routine_support.h"
#include "ground_sprites/ground_sprites.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/assets.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/mission_flight.h"
#include "records/sound.h"
#include "halden/translated.h"

namespace {

using namespace mission_flight_test;
using namespace translated::records;
using R = ObjectStateRecord;
using F = translated::testing::MissionFlightData;

struct Sound {
    float range, roll_off;
    std::uint32_t id, loud, quiet;
    bool operator==(const Sound&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sound& s) {
    return os << "{" << s.range << ", " << s.roll_off << ", 0x" << std::hex << s.id << ", 0x" << s.loud << ", 0x" << s.quiet
              << std::dec << "}";
}

class Contact : public FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        if (HasFatalFailure()) return;
        // Vibration allowed.
        write_u32(GameProgress::address + GameProgress::flags, 0);
        warm_up_crash_effect();
        active = this;
        sounds.clear();
        crash_effects.clear();
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }
    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        FlightTest::TearDown();
    }
    void restart() {
        reset();
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::state, 0);
        write_u32(GameProgress::address + GameProgress::flags, 0);
        sounds.clear();
        crash_effects.clear();
        ends.clear();
        draws = 0;
    }

    // The sounds asked for, read from the caller's registers and stack
    // words as the sound routine starts.
    static void on_routine(const char* name) {
        if (active == nullptr) return;
        if (std::strcmp(name, "func_80061124") == 0) {
            const RegisterContext& c = active->ctx;
            active->crash_effects.push_back({mips::lo32(c.r[mips::a0]), mips::lo32(c.r[mips::a1]), mips::lo32(c.r[mips::a2]),
                                             mips::lo32(c.r[mips::a3])});
        }
        if (std::strcmp(name, "func_80003B60") == 0) ++active->draws;
        if (std::strcmp(name, "ovl0_func_800A1638") == 0 || std::strcmp(name, "ovl0_func_800A1CB4") == 0) {
            const RegisterContext& c = active->ctx;
            active->ends.push_back({name, {mips::lo32(c.r[mips::a0]), mips::lo32(c.r[mips::a1])}});
        }
        if (std::strcmp(name, "func_800864BC") != 0) return;
        RegisterContext& c = active->ctx;
        const auto word = [&](int i) { return active->read_u32(mips::lo32(c.r[mips::sp]) + 16 + 4 * i); };
        active->sounds.push_back({std::bit_cast<float>(mips::lo32(c.r[mips::a3])), std::bit_cast<float>(word(0)), word(2) & 0xFFFF,
                                  word(3) & 0xFF, word(4) & 0xFF});
    }
    static inline Contact* active = nullptr;
    std::vector<Sound> sounds;
    std::vector<std::vector<std::uint32_t>> crash_effects;  // a0..a3 of each
    // The end or the fall, with a0 and a1 as each begins.
    struct End {
        std::string name;
        std::uint32_t a[2];
    };
    std::vector<End> ends;
    std::uint32_t draws = 0;  // of the random word

    void push(Vec p, float dt) {
        put(record + R::push, p);
        set_args({S, std::bit_cast<std::uint32_t>(dt)});
        call_game(ovl0_func_8009FFD8);
    }
    void vibrate(std::uint32_t level) {
        set_args({});
        translated::mission_player::vibrate(rdram, &ctx, mips::addr(S), level);
    }
    // A pattern of the given level running on channel 0 under handle id.
    void running(std::uint32_t level, std::int32_t id) {
        write_u8(PortRecord::table + PortRecord::pattern_active, 1);
        write_u32(PortRecord::table + PortRecord::pattern_id, static_cast<std::uint32_t>(id));
        write_u32(record + R::vibration_handle, static_cast<std::uint32_t>(id));
        write_u32(record + R::vibration_level, level);
    }
    std::int32_t handle() const { return static_cast<std::int32_t>(read_u32(record + R::vibration_handle)); }
    std::uint32_t level() const { return read_u32(record + R::vibration_level); }
    Sound one_shot() const {
        const std::uint32_t e = SoundEmitter::one_shot;
        return {read_float(e + SoundEmitter::max_distance), read_float(e + SoundEmitter::roll_off),
                read_u16(e + SoundEmitter::effect_id), 0, 0};
    }
};

TEST_F(Contact, APushOfZerosMovesNothingAndStartsNothing) {
    for (Vec p : {Vec{0, -0.0f, 0}, Vec{-0.0f, -0.0f, -0.0f}}) {
        push(p, 0.5f);
        EXPECT_EQ(vec(record + R::position).x, 1.0f);
        EXPECT_EQ(vec(record + R::position).y, -5.0f);
        EXPECT_EQ(read_u32(next_pattern_id), 40u);
        EXPECT_EQ(handle(), -1);
        EXPECT_FALSE(vibrating());
    }
}

// The push moves the object once, shakes the controller by its length and
// is gone.
TEST_F(Contact, APushMovesOnceAndVibratesByItsLength) {
    struct Case {
        Vec push;
        std::uint32_t level;
    };
    const Case cases[] = {{{F::push_light, 0, 0}, 2}, {{0, 0, -F::push_heavy}, 1}, {{3, 4, 0}, 3},
                          {{0, std::nextafter(F::push_heavy, 0.0f), 0}, 2}, {{0, 0, std::nextafter(F::push_light, 0.0f)}, 3},
                          {{300, 0, 0}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.push.x << ", " << c.push.y << ", " << c.push.z);
        restart();
        push(c.push, 0.25f);
        const Vec p = vec(record + R::position);
        EXPECT_EQ(p.x, 1.0f + c.push.x * 0.25f);
        EXPECT_EQ(p.y, -5.0f + c.push.y * 0.25f);
        EXPECT_EQ(p.z, 1.0f + c.push.z * 0.25f);
        EXPECT_EQ(vec(record + R::push).x, 0.0f);
        EXPECT_EQ(vec(record + R::push).y, 0.0f);
        EXPECT_EQ(vec(record + R::push).z, 0.0f);
        EXPECT_TRUE(vibrating());
        EXPECT_EQ(pattern_of_channel(), VibrationPatternTable::at(c.level));
        EXPECT_EQ(handle(), 40);
        EXPECT_EQ(pattern_id(), 40);
        EXPECT_EQ(level(), c.level);
    }
}

// A running pattern of a higher level is not interrupted while the service
// reports it playing; the same level or a higher one replaces it.
TEST_F(Contact, ARunningHigherLevelBlocksALowerOne) {
    struct Case {
        std::uint32_t running_level;
        bool playing;
        std::uint32_t asked;
        bool starts;
    };
    const Case cases[] = {{6, true, 5, false}, {6, true, 6, true}, {6, true, 7, true}, {6, false, 5, true},
                          {6, true, 1, false}, {2, true, 1, false}, {1, true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running_level << " asked " << c.asked);
        restart();
        running(c.running_level, 7);
        if (!c.playing) write_u8(PortRecord::table + PortRecord::pattern_active, 0);
        vibrate(c.asked);
        EXPECT_EQ(handle(), c.starts ? 40 : 7);
        EXPECT_EQ(level(), c.starts ? c.asked : c.running_level);
        EXPECT_EQ(read_u32(next_pattern_id), c.starts ? 41u : 40u);
        if (c.starts) { EXPECT_EQ(pattern_of_channel(), VibrationPatternTable::at(c.asked)); }
        if (c.starts && c.playing) {
            EXPECT_EQ(read_u8(PortRecord::table + PortRecord::requests) & PortRecord::request_start, PortRecord::request_start);
        }
    }
}

// The options and a mission's end call no vibration routine at all; a
// refused start leaves no handle and the old level.
TEST_F(Contact, OptionsAndTheMissionsEndSilenceIt) {
    struct Case {
        std::uint32_t progress;
        std::uint32_t end;
    };
    for (const Case& c : {Case{0x20, 0}, Case{0x40, 0}, Case{0x60, 0}, Case{0, 1}, Case{0x20, 5}}) {
        SCOPED_TRACE(testing::Message() << c.progress << " end " << c.end);
        restart();
        write_u32(GameProgress::address + GameProgress::flags, c.progress);
        write_u32(CameraGlobals::mission_end_code, c.end);
        running(3, 7);
        // The lock without its token: any vibration routine would wait on it.
        write_words(controller_lock, {0, 0, 0, 0, 1, controller_lock_buffer});
        vibrate(5);
        EXPECT_EQ(handle(), 7);
        EXPECT_EQ(level(), 3u);
        EXPECT_EQ(read_u32(next_pattern_id), 40u);
    }
    restart();
    running(3, 7);
    write_u8(rumble_off, 1);
    vibrate(5);
    EXPECT_EQ(handle(), -1);
    EXPECT_EQ(level(), 3u);
}

constexpr std::uint32_t no_clip = 0xFFFF;

struct ContactCase {
    const char* what;
    std::uint32_t result;
    std::uint8_t code;
    float energy, protection;
    std::uint32_t options;
    std::uint16_t flags;
    Vec forward_after;  // the contact test's forward axis, (0, 0, 0) none
    // What follows.
    float energy_after, protection_after;
    const char* end;          // "ovl0_func_800A1638" (the end), "ovl0_func_800A1CB4" (the fall) or ""
    std::uint32_t vibration;  // 0 none
    std::vector<Sound> sounds;
};

const Sound ground_contact{20.0f, F::ground_contact_roll_off, 0x3D, 0x7A, 0x28};
const Sound object_contact{24.0f, F::object_contact_roll_off, 0x0B, 0x73, 0x28};
const Sound crash{24.0f, F::crash_roll_off, 0x21, 0x7E, 0x32};
const Sound crash_ground{20.0f, F::crash_ground_roll_off, 0x3D, 0x7A, 0x28};
const Sound crash_object{24.0f, F::crash_object_roll_off, 0x0B, 0x73, 0x28};
constexpr std::uint16_t flying = R::camera_buttons_allowed;
constexpr std::uint16_t waiting = R::control_respawn_wait | R::camera_buttons_allowed;

// dt 0.5 throughout: a protection of 1.5 counts down to exactly the level
// the contact lowers.
std::vector<ContactCase> contact_cases() {
    const Vec same{0, 0, 1};
    const float c45 = std::sqrt(0.5f), c60 = 0.5f;
    return {
        {"protected at the lowering level", 1, 0, 50, 1.5f, 0, flying, {}, 50, 0.5f, "", 7, {ground_contact}},
        {"protected", 1, 0, 50, 3.0f, 0, flying, {}, 50, 2.5f, "", 7, {ground_contact}},
        {"protection at 0", 1, 0, 50, 0.0f, 0, flying, {}, 40, 0, "", 7, {ground_contact}},
        {"unprotected", 1, 0, 50, -2.0f, 0, flying, {}, 40, -2.0f, "", 7, {ground_contact}},
        {"fatal on the ground", 1, 0, 10, 0, 0, flying, {}, 0, 0, "ovl0_func_800A1638", 12, {}},
        {"fatal on an object", 1, 1, 10, 0, 0, flying, {}, 0, 0, "ovl0_func_800A1CB4", 11, {}},
        {"a glance", 1, 1, 50, 0, 0, flying, same, 40, 0, "", 4, {object_contact}},
        {"deflected", 1, 1, 50, 0, 0, flying, {c45, 0, c45}, 40, 0, "", 5, {object_contact}},
        {"turned back", 1, 1, 50, 0, 0, flying, {std::sqrt(1 - c60 * c60), 0, c60}, 40, 0, "", 6, {object_contact}},
        {"fatal while protected", 1, 0, -1, 3.0f, 0, flying, {}, 0, 2.5f, "ovl0_func_800A1638", 12, {}},
        {"no contact damage", 1, 0, 10, 0, option_no_contact_damage, flying, {}, 10, 0, "", 0, {}},
        {"waiting to respawn", 1, 0, 10, 0, 0, waiting, {}, 10, 0, "", 0, {}},
        {"a crash on the ground", 2, 0, 50, 0, 0, flying, {}, 0, 0, "ovl0_func_800A1638", 12, {crash, crash_ground}},
        {"a crash into an object", 2, 1, 50, 0, 0, flying, {}, 0, 0, "ovl0_func_800A1638", 12, {crash, crash_object}},
        {"a crash spared", 2, 0, 50, 0, option_no_contact_damage, flying, {}, 50, 0, "", 0, {crash}},
        {"a crash while waiting", 2, 1, 50, 0, 0, waiting, {}, 50, 0, "", 0, {crash}},
        {"another result", 3, 1, 10, 0, 0, flying, {}, 10, 0, "", 0, {}},
    };
}

TEST_F(Contact, EachResultCostsSoundsShakesOrEndsAsItShould) {
    for (const ContactCase& c : contact_cases()) {
        SCOPED_TRACE(c.what);
        restart();
        set_field(R::energy, c.energy);
        set_field(R::protection_timer, c.protection);
        options(c.options);
        write_u16(record + R::camera_flags, c.flags);
        set_field(R::state_timer, 100.0f);
        contact_result = c.result;
        contact_code_byte = c.code;
        turn_forward = c.forward_after.x != 0 || c.forward_after.z != 0;
        forward_after = c.forward_after;
        write_u32(random_seed, 1);
        put(record + R::attitude, {10, 0, 0});
        fly(0.5f);
        end_crash_effect();
        EXPECT_NEAR(field(R::attitude), 10.0f, 1e-4) << "the yaw the frame began with, kept through the calls";
        EXPECT_EQ(field(R::energy), c.energy_after);
        EXPECT_EQ(field(R::protection_timer), c.protection_after);
        if (*c.end != 0) {
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].name, c.end);
            EXPECT_EQ(ends[0].a[0], S);
            if (ends[0].name == "ovl0_func_800A1638") { EXPECT_EQ(ends[0].a[1], c.code); }
            EXPECT_EQ(read_u8(CraftEffectSet::at(0) + CraftEffectSet::state), CraftEffectSet::state_ended) << "the craft's effects ended";
            EXPECT_NE(queued_clip(), no_clip) << "the loss's voice line";
        } else {
            EXPECT_EQ(read_u8(CraftEffectSet::at(0) + CraftEffectSet::state), 0u);
            EXPECT_EQ(queued_clip(), no_clip);
        }
        EXPECT_EQ(sounds, c.sounds);
        if (!c.sounds.empty()) {
            Sound last_sound = c.sounds.back();
            last_sound.loud = last_sound.quiet = 0;
            EXPECT_EQ(one_shot(), last_sound) << "what the sound routine kept";
        }
        if (c.vibration != 0) {
            EXPECT_EQ(level(), c.vibration);
            EXPECT_EQ(pattern_of_channel(), VibrationPatternTable::at(c.vibration));
        } else {
            EXPECT_EQ(handle(), -1);
        }
    }
}

// A contact clears the automatic levelling the same frame set.
TEST_F(Contact, AContactEndsTheAutomaticLevelling) {
    for (std::uint32_t result : {0u, 1u, 2u}) {
        SCOPED_TRACE(result);
        restart();
        options(option_auto_level | option_no_contact_damage);
        const float climb[9] = {1, 0, 0, 0, 0.5f, -0.8660254f, 0, 0.8660254f, 0.5f};
        orient(climb);
        contact_result = result;
        fly(0.0f);
        EXPECT_EQ(read_u8(FlightGlobals::auto_level_flag), result == 0 ? 1u : 0u);
    }
}

// A crash levels the object unless the map marks the ground there, and
// leaves the crash effect.
TEST_F(Contact, ACrashLevelsTheObjectUnlessTheMapMarksTheGround) {
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        restart();
        translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(1, 1);
        grid.tiles[0].flags = marked ? TerrainTileDescriptor::reaches_surface : 0;
        translated::testing::plant_ground_grid(rdram, grid);
        const float pitched[9] = {1, 0, 0, 0, 0.8f, 0.6f, 0, -0.6f, 0.8f};
        orient(pitched);
        contact_result = 2;
        fly(0.5f);
        end_crash_effect();
        const Vec f = vec(record + R::forward), u = vec(record + R::up);
        if (marked) {
            EXPECT_NEAR(f.y, 0.6f, 1e-6);
            EXPECT_TRUE(crash_effects.empty());
        } else {
            EXPECT_NEAR(f.y, 0.0f, 1e-6);
            EXPECT_NEAR(f.z, 1.0f, 1e-6);
            EXPECT_NEAR(u.y, 1.0f, 1e-6);
            EXPECT_NEAR(read_float(record + R::matrix + 20), 0.0f, 1e-6) << "M rebuilt from the levelled frame";
            // Its ground sprite has no texture here: the effect's task ends at once.
            ASSERT_EQ(crash_effects.size(), 1u);
            EXPECT_EQ(crash_effects[0], (std::vector<std::uint32_t>{record + R::position, std::bit_cast<std::uint32_t>(0.375f),
                                                                    std::bit_cast<std::uint32_t>(0.46875f), 12u}));
        }
    }
}

// The loss's voice line: (mission 15 ? 510 : 278) plus the random number's
// low two bits, 3 taken as 2, from the host form of the generator.
// The object's end draws first (its effects' counts and debris); the line
// takes the draw after them.
TEST_F(Contact, TheLossesVoiceLineComesFromTheSeededRandomNumber) {
    const auto line = [](std::uint32_t seed, std::uint32_t n) {
        const std::uint32_t q = translated::testing::RandomDraws::draw(seed, n) & 3;
        return q == 3 ? 2u : q;
    };
    for (std::uint8_t mission : {std::uint8_t{0}, std::uint8_t{15}, std::uint8_t{14}}) {
        for (std::uint32_t seed : {1u, 2u, 3u, 5u, 77u, 0x12345678u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "mission " << int(mission) << " seed " << seed);
            restart();
            write_u8(game_mission_index, mission);
            write_u32(random_seed, seed);
            set_field(R::energy, 5);
            contact_result = 1;
            fly(0.5f);
            ASSERT_GT(draws, 12u) << "the end's draws, then the line's";
            EXPECT_EQ(queued_clip(), (mission == 15 ? 510u : 278u) + line(seed, draws));
            EXPECT_EQ(read_u32(random_seed), translated::testing::RandomDraws::seed_after(seed, draws));
        }
    }
}

// The flight with the real collision step: nose first into a planted
// ground, the step crashes the object and the flight ends it with the
// terrain's code, its effects ended.
class RealContact : public Contact {
protected:
    void add_stand_ins(translated::testing::StandIns&) override {}
};

TEST_F(RealContact, NoseFirstIntoTheGroundTheStepCrashesAndTheFlightEndsTheObject) {
    restart();
    translated::testing::plant_craft_collision_game_data(rdram);
    translated::testing::plant_collision_game_data(rdram);
    translated::testing::plant_ground_game_data(rdram);
    for (const AxisRotationConstants& c : set_rotation_constants) {
        write_float(c.degrees_to_radians, 0.017453292f);
        write_float(c.diagonal_one, 1.0f);
    }
    translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(4, 4));
    // The object's model has no named points: the step tests from its position.
    constexpr std::uint32_t model = scratch_start + 0x8000;
    write_u32(instance_at + ModelInstance::model, model);
    write_u32(model + ModelRecord::named_points, 0);
    // Steeply down towards the ground (its normal +y here), up level, fast
    // enough to reach it: head on.
    const float down[9] = {0, 1, 0, -0.6f, 0, 0.8f, 0.8f, 0, 0.6f};
    orient(down);
    set_field(R::speed, 16.0f);
    put(record + R::velocity, {0, 0.8f * 16.0f, 0.6f * 16.0f});  // the last frame's
    set_field(R::energy, 50.0f);
    fly(0.5f);
    end_crash_effect();
    ASSERT_EQ(ends.size(), 1u) << "the crash ends the object";
    EXPECT_EQ(ends[0].name, "ovl0_func_800A1638");
    EXPECT_EQ(ends[0].a[1], 1u) << "the terrain's code";
    EXPECT_NEAR(vec(record + R::position).y, 0.0f, 1e-4) << "at the contact";
    EXPECT_EQ(read_u8(CraftEffectSet::at(0) + CraftEffectSet::state), CraftEffectSet::state_ended);
}

}  // namespace
