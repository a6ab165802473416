// The end of the player's object: the destruction (nothing for an object
// already ended; its group, flags, lift, camera hand-over, vibration, and
// the effects and debris counted from the seeded random word, their floats
// against the MIPS reference) and the fatal damage (the steep climb, the
// fall state, the spin choice, the attached effect in the group).
#include "mission_player/tests/mission_flight_fixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "mission_player/tests/mips/destruction_reference_cases.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_end.h"
#include "records/mission_flight.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using mission_flight_test::Vec;
using translated::testing::CallRecorder;
using translated::testing::RandomDraws;
using translated::testing::RecordedCall;
using K = DestructionConstants;
using F = FatalConstants;

constexpr float lift = 0.25f, second_lift = 0.75f, wreck_time = 6.0f, near_camera = 30.0f, fall_time = 4.0f;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
float from_bits(std::uint32_t u) { return std::bit_cast<float>(u); }

class Ending : public mission_flight_test::FlightTest {
protected:
    static constexpr std::uint32_t group_field = R::child_group;

    void SetUp() override {
        FlightTest::SetUp();
        if (HasFatalFailure()) return;
        plant();
    }
    void plant() {
        const std::pair<std::uint32_t, float> constants[] = {
            {K::lift_margin, lift},
            {K::wreck_time, wreck_time},
            {K::near_camera, near_camera},
            {K::second_margin, second_lift},
            {K::surface_size, 1.5f},
            {K::surface_second, 2.5f},
            {K::surface_first, 3.5f},
            {K::puff_start, 0.5f},
            {K::puff_life, 8.0f},
            {K::flash_start, 0.125f},
            {K::first_flash_time, 0.75f},
            {K::second_flash_time, 0.875f},
            {F::climb_scale, 1.0f},
            {F::climb_offset, 0.0f},
            {F::fall_time, fall_time},
            {F::trail_size, 0.625f},
        };
        for (const auto& [a, v] : constants) write_float(a, v);
        const std::pair<std::uint32_t, std::uint32_t> shared[] = {
            {K::debris_centre, DEBRIS_CENTRE_BITS}, {K::rate_divisor, RATE_DIVISOR_BITS},
            {K::size_scale, SIZE_SCALE_BITS},       {K::life_divisor, LIFE_DIVISOR_BITS},
            {K::spark_centre, SPARK_CENTRE_BITS},   {K::spark_divisor, SPARK_DIVISOR_BITS},
            {K::flash_middle, FLASH_MIDDLE_BITS},   {F::spin_draw_scale, SPIN_DRAW_SCALE_BITS},
            {F::spin_threshold, SPIN_THRESHOLD_BITS}, {F::spin_low, SPIN_LOW_BITS},
            {F::spin_high, SPIN_HIGH_BITS},         {K::rate_base, RATE_BASE_HIGH},
            {K::rate_base + 4, RATE_BASE_LOW},      {K::size_base, SIZE_BASE_HIGH},
            {K::size_base + 4, SIZE_BASE_LOW},      {K::life_base, LIFE_BASE_HIGH},
            {K::life_base + 4, LIFE_BASE_LOW},
        };
        for (const auto& [a, v] : shared) write_u32(a, v);
        write_words(K::flash_colour, {0x11223344u});
        // A level climb: the steep test's elevation is 0.
        write_float(F::steep_climb, 0.5f);
        write_u32(mission_flags, 0x5);
        write_u32(random_seed, 0x13572468u);
        // The camera already the orbit camera: no hand-over unless a test
        // asks for one.
        use_camera(orbit());
    }
    static std::uint32_t orbit() { return SpecialCameraBank::at(0, SpecialCameraBank::orbit_slot); }
    void use_camera(std::uint32_t c) {
        // A test's own camera starts clear; the orbit camera keeps what the
        // hand-over set up in it (its watch list among them).
        if (c != orbit()) {
            for (std::uint32_t w = 0; w < CameraRecord::size; w += 4) write_u32(c + w, 0);
            write_u16(c + CameraRecord::watch_list, none);
        }
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, c);
        write_u16(c + CameraRecord::flags, 0);
        write_u16(c + CameraRecord::kind, CameraRecord::kind_free);
        write_u16(c + CameraRecord::mode, CameraRecord::mode_snap);
        write_u32(c + CameraRecord::blend_destination, 0);
        put(c + CameraRecord::position, {1.0f, -5.0f, 1.0f});
    }
    void destroy(std::uint32_t code) {
        set_args({S, code});
        call_game(ovl0_func_800A1638);
    }
    void fatal() {
        set_args({S, 7});
        call_game(ovl0_func_800A1CB4);
    }
    // The tasks of a group, its head not counted.
    std::uint32_t members(std::uint32_t head) const {
        std::uint32_t n = 0;
        for (std::uint32_t t : tasks_along(head)) n += t != none ? 1 : 0;
        return n;
    }
    float y() const { return vec(record + R::position).y; }
};

// Indexes of the draws of the random word in a trace, and the host's
// values for them from the seed the call began with.
struct Draws {
    std::vector<std::size_t> at;  // trace index of each draw
    std::vector<std::uint32_t> value;
    Draws(const std::vector<RecordedCall>& calls, std::uint32_t seed) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name != "func_80003B60") continue;
            at.push_back(i);
            value.push_back(RandomDraws::draw(seed, static_cast<std::uint32_t>(at.size())));
        }
    }
    // The value of the last draw made before trace index i, `back` draws
    // further back.
    std::uint32_t before(std::size_t i, std::size_t back = 0) const {
        std::size_t n = 0;
        while (n < at.size() && at[n] < i) ++n;
        return value.at(n - 1 - back);
    }
};

std::size_t first_of(const std::vector<RecordedCall>& calls, const std::string& name) {
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == name) return i;
    return calls.size();
}
std::size_t count_of(const std::vector<RecordedCall>& calls, const std::string& name) {
    std::size_t n = 0;
    for (const RecordedCall& c : calls) n += c.name == name ? 1 : 0;
    return n;
}

// Whatever the object looks like, one already wrecked or ended is left
// exactly as it is, and nothing is called.
TEST_F(Ending, AnObjectAlreadyEndedIsLeftAlone) {
    for (const std::uint32_t flags : {R::control_wrecked, R::control_ended, R::control_wrecked | R::control_falling | 0x1u}) {
        SCOPED_TRACE(flags);
        write_u16(record + R::camera_flags, static_cast<std::uint16_t>(flags));
        const std::vector<std::uint8_t> before(rdram + (record & 0x1FFFFFFF), rdram + (record & 0x1FFFFFFF) + R::size);
        const std::uint32_t seed = read_u32(random_seed), mission = read_u32(mission_flags);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        destroy(1);
        recorder.trace(false);
        ASSERT_EQ(recorder.calls.size(), 1u) << recorder.calls.back();
        EXPECT_EQ(recorder.calls[0].name, "ovl0_func_800A1638");
        const std::vector<std::uint8_t> after(rdram + (record & 0x1FFFFFFF), rdram + (record & 0x1FFFFFFF) + R::size);
        EXPECT_EQ(after, before);
        EXPECT_EQ(read_u32(random_seed), seed);
        EXPECT_EQ(read_u32(mission_flags), mission);
        EXPECT_TRUE(stand_ins.log().empty());
    }
}

// A contact code of 1 over ground the map marks gives the surface effect;
// any other code, or unmarked ground, the puff, the two flashes and two to
// four sprays; both then ten to fourteen debris pieces. The counts are the
// host generator's for the seed.
TEST_F(Ending, TheEffectsAndTheirCountsFollowTheCodeTheGroundAndTheSeed) {
    struct Case {
        std::uint32_t code;
        bool marked;
        bool surface;
    };
    const Case cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {0, false, false}, {4, true, false}};
    for (const Case& c : cases) {
        for (const std::uint32_t seed : {0x13572468u, 0x0BADF00Du, 0x00000001u, 0xFFFFFFFFu, 0x2468ACE0u}) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " marked " << c.marked << " seed " << seed);
            end_spawned();
            reset();
            plant();
            translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(1, 1);
            grid.tiles[0].flags = c.marked ? TerrainTileDescriptor::reaches_surface : 0;
            translated::testing::plant_ground_grid(rdram, grid);
            write_u32(random_seed, seed);
            CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            destroy(c.code);
            recorder.trace(false);
            const std::vector<RecordedCall>& calls = recorder.calls;
            const Draws draws(calls, seed);
            EXPECT_EQ(count_of(calls, "func_8006C388"), c.surface ? 1u : 0u);
            EXPECT_EQ(count_of(calls, "func_8006C17C"), c.surface ? 0u : 1u);
            EXPECT_EQ(count_of(calls, "func_80067184"), c.surface ? 0u : 2u);
            const std::size_t sprays = count_of(calls, "func_80058BA0");
            if (c.surface) {
                EXPECT_EQ(sprays, 0u);
            } else {
                // The count's draw comes before the first spray's own draw.
                ASSERT_GE(sprays, 1u);
                EXPECT_EQ(sprays, 2 + draws.before(first_of(calls, "func_80058BA0"), 1) % 3);
            }
            const std::size_t pieces = count_of(calls, "func_80066E84");
            ASSERT_GE(pieces, 1u);
            EXPECT_EQ(pieces, 10 + draws.before(first_of(calls, "func_80066B2C")) % 5);
            EXPECT_EQ(count_of(calls, "func_80066B2C"), pieces);
            EXPECT_EQ(count_of(calls, "func_80066E00"), pieces);
            EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, static_cast<std::uint32_t>(draws.value.size())))
                << "every draw is one the trace shows";
        }
    }
}

// The effects' parameters: the surface effect's, the puff's, the flashes'
// (the second with the colour copied from the image), and each piece from
// the object's position with the random direction the two helpers made.
TEST_F(Ending, TheEffectsTakeTheirParameters) {
    {
        translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(1, 1);
        grid.tiles[0].flags = TerrainTileDescriptor::reaches_surface;
        translated::testing::plant_ground_grid(rdram, grid);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        destroy(1);
        recorder.trace(false);
        const std::vector<RecordedCall> surface = recorder.named({"func_8006C388"});
        ASSERT_EQ(surface.size(), 1u);
        EXPECT_EQ(surface[0], (RecordedCall{"func_8006C388", {S + R::in_state(R::position), bits(0.2f), bits(1.5f), bits(1.5f)},
                                            {bits(3.5f), bits(2.5f)}}));
    }
    end_spawned();
    reset();
    plant();
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    destroy(0);
    recorder.trace(false);
    const std::uint32_t p = S + R::in_state(R::position);
    const std::vector<RecordedCall> puff = recorder.named({"func_8006C17C"});
    ASSERT_EQ(puff.size(), 1u);
    EXPECT_EQ(puff[0], (RecordedCall{"func_8006C17C", {p, own_task, bits(0.5f), bits(5.625f)}, {bits(8.0f), puff[0].stack[1]}}));
    const std::vector<RecordedCall> flashes = recorder.named({"func_80067184"});
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes[0].a[0], 0x8002u);
    EXPECT_EQ(flashes[0].a[3], 0u);
    EXPECT_EQ(flashes[1].a[0], 0x8001u);
    EXPECT_EQ(flashes[0].stack[0], bits(0.125f));
    EXPECT_EQ(flashes[0].stack[1], bits(0.5f));
    for (const RecordedCall& f : flashes) {
        EXPECT_EQ(f.a[1], p);
        EXPECT_EQ(f.a[2], 0u);
    }
    // The colour is the image's four bytes, copied into the caller's frame.
    EXPECT_EQ(read_u32(flashes[1].a[3]), 0x11223344u);
    const std::vector<RecordedCall> turns = recorder.named({"func_80066B2C"});
    const std::vector<RecordedCall> scales = recorder.named({"func_80066E00"});
    const std::vector<RecordedCall> pieces = recorder.named({"func_80066E84"});
    ASSERT_FALSE(pieces.empty());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_EQ(turns[k].a[2], bits(2.0f));
        EXPECT_EQ(turns[k].a[3], 60u);
        EXPECT_EQ(turns[k].stack[0], 0u);
        EXPECT_EQ(turns[k].stack[1], 0u);
        EXPECT_EQ(scales[k].a[0], turns[k].a[1]) << "the direction made is the one scaled";
        EXPECT_EQ(scales[k].a[1], bits(3.0f));
        EXPECT_EQ(scales[k].a[2], bits(4.0f));
        EXPECT_EQ(pieces[k].a[0], p);
        EXPECT_EQ(pieces[k].a[1], turns[k].a[1]);
    }
}

// The object's state after the end: its flags keep every bit but 0x1 and
// 0x8 and gain 0x10, 0x80 and 0x100; the mission word gains 0x100; energy,
// spin and vertical speed go to 0; the wreck timer is armed; its own task
// is marked destroyed.
TEST_F(Ending, TheWreckStateIsSet) {
    for (const std::uint32_t flags : {0x0000u, 0x0009u, 0xFFCFu, 0x0E46u}) {
        SCOPED_TRACE(flags);
        end_spawned();
        reset();
        plant();
        write_u16(record + R::camera_flags, static_cast<std::uint16_t>(flags));
        put(record + R::velocity, {3.0f, 4.0f, 5.0f});
        set_field(R::spin_a_decay, 1.25f);
        destroy(0);
        EXPECT_EQ(this->flags(), (flags & 0xFE66u) | 0x190u);
        EXPECT_EQ(read_u32(mission_flags), 0x105u);
        EXPECT_EQ(field(R::energy), 0.0f);
        EXPECT_EQ(field(R::spin_a_decay), 0.0f);
        EXPECT_EQ(vec(record + R::velocity).x, 3.0f);
        EXPECT_EQ(vec(record + R::velocity).y, 0.0f);
        EXPECT_EQ(vec(record + R::velocity).z, 5.0f);
        EXPECT_EQ(field(R::state_timer), wreck_time);
        EXPECT_NE(flags_of(record_of(own_task)) & task_flag_destroyed, 0u);
    }
}

// The group of attached tasks is ended and the object gets a fresh, empty
// group; a running ground sound is stopped.
TEST_F(Ending, TheGroupIsEndedAndReplacedAndTheSoundStopped) {
    const std::uint32_t head = call_v0(func_800359C8, {0});
    std::vector<std::uint32_t> attached;
    for (int k = 0; k < 3; ++k) {
        attached.push_back(create(5));
        call_v0(func_80035A54, {head, record_of(attached.back())});
    }
    ASSERT_EQ(members(head), 3u);
    std::vector<std::uint32_t> order;
    for (std::uint32_t t : tasks_along(head))
        if (t != none) order.push_back(t);
    write_u16(record + group_field, static_cast<std::uint16_t>(head));
    write_u8(record + R::looping_sound_linked, 1);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    destroy(0);
    recorder.trace(false);
    // Their slots are free for the effects that follow: the end messages
    // show the members ended, in their order.
    std::vector<std::uint32_t> ended;
    for (const Delivery& d : deliveries)
        if (d.message == task_msg_end) ended.push_back(d.task);
    EXPECT_EQ(ended, order);
    const std::uint32_t fresh = read_u16(record + group_field);
    EXPECT_NE(fresh, none);
    EXPECT_EQ(members(fresh), 0u);
    EXPECT_EQ(read_u8(record + R::looping_sound_linked), 0);
    const std::vector<RecordedCall> stops = recorder.named({"func_800868BC"});
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].a[0], S + R::in_state(R::looping_sound));
    EXPECT_EQ(recorder.named({"ovl0_func_800EDCC8"}).size(), 1u);
    EXPECT_EQ(recorder.named({"ovl0_func_8009E608"}).size(), 1u);
    call_v0(func_80036498, {fresh});
}

// The lift: at or under the terrain (y grows downward) the object is set a
// margin above it, and the second test, with its own margin, lifts it again
// only when the first margin left it at or under the surface.
TEST_F(Ending, TheLiftAppliesTwiceWithItsTwoMargins) {
    struct Case {
        float y, first, want;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {-1.0f, lift, -1.0f},             // above the ground at 0: left
        {0.0f, lift, -lift},              // exactly on it: lifted once
        {2.0f, lift, -lift},              // under it
        {0.0f, -0.5f, -second_lift},      // a first margin that leaves it under: lifted again
        {0.0f, 0.0f, -second_lift},       // a first margin of 0 leaves it on the ground
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " first margin " << c.first);
        end_spawned();
        reset();
        plant();
        write_float(K::lift_margin, c.first);
        put(record + R::position, {1.0f, c.y, 1.0f});
        destroy(0);
        EXPECT_EQ(y(), c.want);
    }
    end_spawned();
    reset();
    plant();
    put(record + R::position, {1.0f, nan, 1.0f});
    destroy(0);
    EXPECT_TRUE(std::isnan(y())) << "a NaN height is not lifted";
}

// The camera hand-over's three conditions in order.
TEST_F(Ending, TheCameraIsHandedOverByItsThreeConditions) {
    constexpr std::uint32_t other = camera_at;
    struct Case {
        const char* name;
        std::uint32_t camera;
        std::uint32_t flags, kind, mode;
        bool follows_orbit;
        float distance;
        bool hands_over;
    };
    const std::uint32_t special = CameraRecord::flag_special;
    const Case cases[] = {
        {"a cockpit camera", orbit(), special, CameraRecord::kind_blend, CameraRecord::mode_cockpit, true, 100.0f, true},
        {"a copying camera close by", orbit(), 0, 0, CameraRecord::mode_copy, false, near_camera - 1.0f, true},
        {"a copying camera just at the distance", orbit(), 0, 0, CameraRecord::mode_copy, false, near_camera, false},
        {"a special copying camera close by", orbit(), special, 0, CameraRecord::mode_copy, false, 1.0f, false},
        {"the orbit camera itself", orbit(), 0, 0, CameraRecord::mode_orbit, false, 100.0f, false},
        {"a blend toward the orbit camera", other, special, CameraRecord::kind_blend, CameraRecord::mode_snap, true, 100.0f, false},
        {"a blend elsewhere", other, special, CameraRecord::kind_blend, CameraRecord::mode_snap, false, 100.0f, true},
        {"a plain kind-4 camera toward the orbit", other, 0, CameraRecord::kind_blend, CameraRecord::mode_snap, true, 100.0f, true},
        {"a special camera of another kind", other, special, CameraRecord::kind_chase, CameraRecord::mode_snap, true, 100.0f, true},
        {"any other camera", other, 0, 0, CameraRecord::mode_snap, false, 100.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end_spawned();
        reset();
        plant();
        use_camera(c.camera);
        write_u16(c.camera + CameraRecord::flags, static_cast<std::uint16_t>(c.flags));
        write_u16(c.camera + CameraRecord::kind, static_cast<std::uint16_t>(c.kind));
        write_u16(c.camera + CameraRecord::mode, static_cast<std::uint16_t>(c.mode));
        for (std::uint32_t w = 0; w < CameraRecord::size; w += 4) {
            write_u32(other + 0x100 + w, 0);
            write_u32(other + 0x200 + w, 0);
        }
        write_u16(other + 0x100 + CameraRecord::watch_list, none);
        write_u16(other + 0x200 + CameraRecord::watch_list, none);
        write_u32(c.camera + CameraRecord::blend_source, other + 0x200);
        write_u32(c.camera + CameraRecord::blend_destination, c.follows_orbit ? orbit() : other + 0x100);
        // Lifted by the margin first: the distance is measured from there.
        put(record + R::position, {1.0f, -5.0f, 1.0f});
        put(c.camera + CameraRecord::position, {1.0f, -5.0f, 1.0f + c.distance});
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        destroy(0);
        recorder.trace(false);
        const std::vector<RecordedCall> hand_overs = recorder.named({"func_80048958"});
        ASSERT_EQ(hand_overs.size(), c.hands_over ? 1u : 0u);
        if (c.hands_over) { EXPECT_EQ(hand_overs[0].a[0], S); }
        // The orbit camera's watch list is the camera system's; the next
        // case puts a camera in place without the switch that drops it.
        end_spawned();
        keep_heap_use();
    }
}

// The strongest vibration, unless the options or the mission's end forbid it.
TEST_F(Ending, TheEndShakesTheControllerAtLevelTwelve) {
    struct Case {
        std::uint32_t options, end_code;
        bool shakes;
    };
    for (const Case c : {Case{0, 0, true}, Case{progress_no_vibration, 0, false}, Case{0, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.options << " " << c.end_code);
        end_spawned();
        reset();
        plant();
        write_u32(GameProgress::address + GameProgress::flags, c.options);
        write_u32(CameraGlobals::mission_end_code, c.end_code);
        destroy(0);
        EXPECT_EQ(vibrating(), c.shakes);
        if (c.shakes) {
            EXPECT_EQ(pattern_of_channel(), VibrationPatternTable::at(12));
            EXPECT_EQ(read_u32(record + R::vibration_level), 12u);
        } else {
            EXPECT_EQ(read_u32(record + R::vibration_level), 0u);
        }
    }
}

// The fatal damage while climbing steeply (the forward axis up, y < 0, its
// elevation over the limit) ends the object at once with no contact code
// and the loss's voice line; the fall never begins.
TEST_F(Ending, ASteepClimbEndsTheObjectAtOnce) {
    struct Case {
        Vec forward;
        bool ends;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {{0.0f, -s, s}, true},     // 45 degrees up: asin(0.707) = 0.785 above 0.5
        {{0.0f, s, s}, false},     // as steep, but down
        {{0.0f, -0.2f, std::sqrt(0.96f)}, false},  // a shallow climb
        {{0.0f, 0.0f, 1.0f}, false},
        {{std::nanf(""), -s, s}, false},  // a NaN elevation is no climb: the fall begins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward.y);
        end_spawned();
        reset();
        plant();
        // The fatal test reads the elevation as offset - scale x asin(level . forward).
        write_float(F::climb_offset, 1.5707964f);
        write_float(F::climb_scale, 1.0f);
        const float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        orient(m);
        write_float(record + R::matrix + 8, c.forward.x);
        write_float(record + R::matrix + 20, c.forward.y);
        write_float(record + R::matrix + 32, c.forward.z);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        fatal();
        recorder.trace(false);
        const std::vector<RecordedCall> ends = recorder.named({"ovl0_func_800A1638"});
        ASSERT_EQ(ends.size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(ends[0].a[0], S);
            EXPECT_EQ(ends[0].a[1], 0u);
            EXPECT_EQ(flags() & (R::control_falling | R::control_wrecked), R::control_wrecked);
        } else {
            EXPECT_EQ(flags() & (R::control_falling | R::control_wrecked), R::control_falling);
        }
        EXPECT_NE(queued_clip(), 0xFFFFu) << "the loss's voice line";
    }
}

// The fall: flags (f & 0xFFF6) | 0x8, the mission word's 0x100, energy 0,
// the fall timer, the fall camera, the attached effect in the object's
// group, its own task marked, level 11, the ground sound stopped; a second
// call, and one on a wreck, do nothing.
TEST_F(Ending, TheFallBeginsOnceWithItsState) {
    const std::uint32_t head = call_v0(func_800359C8, {0});
    write_u16(record + group_field, static_cast<std::uint16_t>(head));
    write_u16(record + R::camera_flags, 0xFF47);
    write_u8(record + R::looping_sound_linked, 1);
    write_u32(GameProgress::address + GameProgress::flags, 0);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    fatal();
    recorder.trace(false);
    EXPECT_EQ(flags(), (0xFF47u & 0xFFF6u) | 0x8u);
    EXPECT_EQ(read_u32(mission_flags), 0x105u);
    EXPECT_EQ(field(R::energy), 0.0f);
    EXPECT_EQ(field(R::fall_timer), fall_time);
    EXPECT_EQ(read_u8(record + R::looping_sound_linked), 0);
    EXPECT_NE(flags_of(record_of(own_task)) & task_flag_destroyed, 0u);
    EXPECT_EQ(read_u32(record + R::vibration_level), 11u);
    EXPECT_EQ(pattern_of_channel(), VibrationPatternTable::at(11));
    EXPECT_NE(queued_clip(), 0xFFFFu);
    const std::vector<RecordedCall> cameras = recorder.named({"func_80048CD0"});
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].a[0], S);
    const std::vector<RecordedCall> trails = recorder.named({"func_80063F90"});
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0], (RecordedCall{"func_80063F90", {own_task, S + R::in_state(R::position), bits(1.0f), bits(20.0f)},
                                       {bits(0.625f), trails[0].stack[1]}}));
    EXPECT_EQ(recorder.named({"ovl0_func_800A1638"}).size(), 0u);
    EXPECT_EQ(recorder.named({"ovl0_func_8009E608"}).size(), 1u);
    // The effect's task joined the group, so the destruction ends it.
    ASSERT_EQ(members(head), 1u);
    const std::uint32_t trail = tasks_along(head).back();
    {
        CallRecorder ending(rdram, ctx);
        ending.trace(true);
        destroy(0);
        ending.trace(false);
        const std::vector<RecordedCall> ends = ending.named({"func_80036144"});
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends[0].a[0], trail);
    }
    EXPECT_EQ(flags() & (R::control_falling | R::control_wrecked), R::control_wrecked);

    // Falling or wrecked: nothing more.
    for (const std::uint32_t f : {R::control_falling, R::control_wrecked, R::control_ended}) {
        write_u16(record + R::camera_flags, static_cast<std::uint16_t>(f));
        set_field(R::energy, 5.0f);
        const std::uint32_t seed = read_u32(random_seed);
        CallRecorder again(rdram, ctx);
        again.trace(true);
        fatal();
        again.trace(false);
        EXPECT_EQ(again.calls.size(), 1u) << f;
        EXPECT_EQ(field(R::energy), 5.0f);
        EXPECT_EQ(read_u32(random_seed), seed);
    }
    call_v0(func_80036498, {read_u16(record + group_field)});
}

class EndingReference : public aesk_testing::MipsReferenceTest<Ending> {
protected:
    EndingReference() : MipsReferenceTest(QEMU_MIPS, DESTRUCTION_REFERENCE_ELF, "the destruction's") {}
};

// Every piece's rate, size and life and every spray's scale give the
// transcription's bits for the draws the host generator predicts.
TEST_F(EndingReference, TheDebrisFloatsGiveTheReferenceBits) {
    std::set<std::uint32_t> seen;
    for (const std::uint32_t seed : {0x13572468u, 0x0BADF00Du, 0x00000001u, 0x2468ACE0u, 0x89ABCDEFu, 0x7FFFFFFFu}) {
        SCOPED_TRACE(seed);
        end_spawned();
        reset();
        plant();
        write_u32(random_seed, seed);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        destroy(0);
        recorder.trace(false);
        const std::vector<RecordedCall>& calls = recorder.calls;
        const Draws draws(calls, seed);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == "func_80066E84") {
                const std::uint32_t r1 = draws.before(i, 2) & 0x7F, r2 = draws.before(i, 1) & 0x7F, r3 = draws.before(i) & 0x7F;
                EXPECT_EQ(calls[i].a[2], ref("rate" + std::to_string(r1))) << r1;
                EXPECT_EQ(calls[i].a[3], ref("size" + std::to_string(r2))) << r2;
                EXPECT_EQ(calls[i].stack[0], ref("life" + std::to_string(r3))) << r3;
                seen.insert(r1);
            } else if (calls[i].name == "func_80058BA0") {
                const std::uint32_t r = draws.before(i) & 0x7F;
                EXPECT_EQ(calls[i].a[1], ref("spark" + std::to_string(r))) << r;
            }
        }
    }
    EXPECT_GT(seen.size(), 20u) << "the draws cover the range";
}

// The spin the fall gives, for each value of the draw's low six bits.
TEST_F(EndingReference, TheSpinChoiceGivesTheReferenceBits) {
    for (std::uint32_t r = 0; r < 64; ++r) {
        SCOPED_TRACE(r);
        end_spawned();
        reset();
        plant();
        write_u32(random_seed, RandomDraws::seed_for({r}, 64));
        fatal();
        EXPECT_EQ(read_u32(record + R::spin_a_decay), ref("spin" + std::to_string(r)));
    }
    EXPECT_EQ(from_bits(ref("spin0")), -1.5f);
    EXPECT_EQ(from_bits(ref("spin63")), 2.5f);
}

// Records outside RDRAM stop with the routine's name.
TEST_F(Ending, BadRecordsStopWithTheRoutinesName) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80FFFFF0u, 0});
            call_game(ovl0_func_800A1638);
        },
        "ovl0_func_800A1638");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80FFFFF0u});
            call_game(ovl0_func_800A1CB4);
        },
        "ovl0_func_800A1CB4");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, 0x80FFFFF8u);
            destroy(0);
        },
        "ovl0_func_800A1638.*outside RDRAM");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(record + R::object_index, 3);
            destroy(0);
        },
        "ovl0_func_800A1638: object index outside the object state table");
    // A group handle past the slot table stops in the task system, naming it.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u16(record + R::child_group, 0x7FFF);
            destroy(0);
        },
        "func_800375E8: no task slot has the handle 0x00007FFF");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u16(record + R::child_group, 0x7FFF);
            fatal();
        },
        "func_80035A54");
}

}  // namespace
