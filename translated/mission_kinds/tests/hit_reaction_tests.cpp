// The hit reaction of a craft of the player's side: the gates that ignore a
// hit, the sound and the effect by hit code and class, the damage, the
// strength's cap, the vibration, the spin jolt and the notice to group 15;
// and the two releases of a kind's end.
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <cmath>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "tasks/tasks.h"

namespace {

using namespace kinds_testing;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using translated::testing::StandIns;
using H = HitReactionConstants;

// Traced arguments are raw 32-bit words, so an expected float is compared by its exact bits.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Plants a craft, a hit record and every constant the reaction reads, then runs ovl0_func_800A5098
// under a call recorder and checks the calls and the state left behind. write_hit describes the
// hit and react runs it, returning the trace, which names and find pick apart. SetUp first sends
// two hits to warm up the effects, then undoes their marks, so each test starts from an untouched
// craft. Tasks made by hits outlive the call, so end_spawned must clear them before the base
// TearDown.
class HitReaction : public KindTest {
public:
    // These constants are public because the case tables outside the class read some of them.
    // motion holds six floats, the hit's position and then its movement, and the hit record only
    // points to it.
    static constexpr std::uint32_t hit_record = scratch_start + 0x100, motion = scratch_start + 0x200;
    static constexpr std::uint32_t viewer = scratch_start + 0x300;
    // With a divisor of 8 the cap of 2.5 is reached at strength 20; weaker hits jolt in
    // proportion.
    static constexpr float divisor = 8.0f, cap = 2.5f, gain_a = 0.5f, gain_b = 0.75f;
    static constexpr std::uint32_t view_block = scratch_start + 0x800;
    // Four different sizes, so a kick chosen for the wrong side cannot match the expected one.
    static constexpr float kick_ahead = 0.125f, kick_behind = 0.25f, kick_same = 0.375f, kick_across = 0.625f;

protected:
    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        // The scales become light 1, heavy 2, fast 3 and large 4, so the size handed to an effect
        // shows which class scale was used.
        const std::uint32_t scales[] = {H::scale_light, H::scale_heavy, H::scale_fast, H::scale_large};
        for (int k = 0; k < 4; ++k) write_float(scales[k], 1.0f + k);
        write_float(H::burst_size, 0.125f);
        write_float(H::puff_size, 0.25f);
        write_float(H::sparks_size, 0.375f);
        write_float(H::sound_roll_off, 0.625f);
        write_float(H::strength_divisor, divisor);
        write_float(H::strength_cap, cap);
        write_float(AngleConstants::shortest_length, 1.0e-4f);
        // Every gate that HitGate later raises one at a time starts at zero here; one left set
        // would make the reaction ignore each hit of the other tests.
        write_u8(CameraGlobals::free_camera_flag, 0);
        write_u8(CameraGlobals::free_camera_bytes + 1, 0);
        write_u32(CameraGlobals::option_words, 0);
        write_u16(record + R::camera_flags, 0);
        write_u16(record + R::camera_set, 0);
        // Far above the largest strength used, 1000, so no hit here is fatal or brings a low
        // energy warning.
        write_float(record + R::energy, 1.0e6f);
        write_float(record + R::energy_maximum, 1.0e6f);
        write_float(record + R::protection_timer, 0.0f);
        write_float(FlightGlobals::voice_pause_timer, 50.0f);
        put3(record + R::position, 1.0f, 2.0f, 3.0f);
        put3(record + R::forward, 0.0f, 0.0f, 1.0f);
        put3(record + R::up, 0.0f, 1.0f, 0.0f);
        put3(record + R::velocity, 0.5f, 0.0f, 0.0f);
        write_float(record + R::spin_a_gain, gain_a);
        write_float(record + R::spin_b_gain, gain_b);
        write_float(ViewModelConstants::kick_x_ahead, kick_ahead);
        write_float(ViewModelConstants::kick_x_behind, kick_behind);
        write_float(ViewModelConstants::kick_y_same, kick_same);
        write_float(ViewModelConstants::kick_y_across, kick_across);
        write_float(record + R::spin_a, 0.0f);
        write_float(record + R::spin_b, 0.0f);
        // A viewer looking nowhere: the sparks' emitter sees the point outside
        // its cone and makes nothing.
        write_u32(AimPointData::current_viewer, viewer);
        for (std::uint32_t a = viewer; a < viewer + AimPointData::viewer_position + 12; a += 4) write_u32(a, 0);
        put3(viewer + AimPointData::viewer_position, 100.0f, 100.0f, 100.0f);
        write_float(EmitterRecipeData::cone_cosine, 0.5f);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        write_hit(0xFFFF, 5, 4, motion);
        put3(motion, 1.0f, 0.0f, 3.0f);       // below the object
        put3(motion + 12, 0.0f, 1.0f, 0.0f);  // moving up
        // The effects' first use takes their pools' pages, theirs to keep.
        for (std::uint32_t code : {12u, 10u}) {
            write_hit(0xFFFF, code, 4, motion);
            react();
        }
        // The warm-up hits have jolted the spins, cost energy, started a vibration and left tasks
        // behind. All of it is undone from here on, or the first checks of a test would see those
        // hits.
        end_spawned();
        write_hit(0xFFFF, 5, 4, motion);
        write_float(record + R::spin_a, 0.0f);
        write_float(record + R::spin_b, 0.0f);
        write_float(record + R::energy, 1.0e6f);
        // All ones means that no pattern is running; the vibration stop writes the same value
        // back.
        write_u32(record + R::vibration_handle, 0xFFFFFFFFu);
        write_u32(record + R::vibration_level, 0);
        // The craft's view model task, its sway at rest.
        const std::uint32_t view_task = create(100);
        write_u32(record_of(view_task) + GameTaskRecord::data, view_block);
        write_u16(record + R::craft_task, std::uint16_t(view_task));
        for (std::uint32_t i = 0; i < 3; ++i) write_float(view_block + ViewModelBlock::sway + 4 * i, 0.0f);
        stand_ins.clear();
        // Comes last, so that the pages taken by the warm-up and by the view task already count as
        // in use.
        keep_heap_use();
    }
    void TearDown() override {
        end_spawned();
        KindTest::TearDown();
    }
    // The effects' tasks the hits made.
    void end_spawned() {
        // TearDown runs even when SetUp failed early, and then there may be no game memory to
        // walk.
        if (rdram == nullptr) return;
        for (std::uint32_t h = 0; h < GameTaskSlotTable::slot_count; ++h) {
            const std::uint32_t r = record_of(h);
            // A slot counts as live only if it has a record and that record carries the slot's own
            // number.
            if (r != 0 && own_of(r) == h) end(h);
        }
    }
    void put3(std::uint32_t a, float x, float y, float z) {
        write_float(a, x);
        write_float(a + 4, y);
        write_float(a + 8, z);
    }
    // Sender, code and strength are cut to 16 bits, so a strength is a whole number up to 65535.
    // at is the address of the motion floats, or 0 for a hit without a position.
    void write_hit(std::uint32_t sender, std::uint32_t code, std::uint32_t strength, std::uint32_t at) {
        write_u16(hit_record + HitRecord::sender, static_cast<std::uint16_t>(sender));
        write_u16(hit_record + HitRecord::kind, static_cast<std::uint16_t>(code));
        write_u16(hit_record + HitRecord::amount, static_cast<std::uint16_t>(strength));
        write_u32(hit_record + HitRecord::motion, at);
    }
    // The trace starts with the reaction itself and includes nested calls, so a hit that is
    // ignored still gives a list of one.
    std::vector<RecordedCall> react() {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({S, hit_record});
        call_game(ovl0_func_800A5098);
        recorder.trace(false);
        return recorder.calls;
    }
    // Keeps the order of the calls and any repeats, not the order of the wanted names, so a result
    // can be compared with an expected sequence.
    static std::vector<std::string> names(const std::vector<RecordedCall>& calls, std::initializer_list<std::string_view> of) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls)
            for (std::string_view n : of)
                if (c.name == n) out.push_back(c.name);
        return out;
    }
    // Gives the first match, as a pointer into the caller's vector. It is valid only while that
    // vector lives; on a temporary trace it may only be compared with null in the same expression.
    static const RecordedCall* find(const std::vector<RecordedCall>& calls, std::string_view name) {
        for (const RecordedCall& c : calls)
            if (c.name == name) return &c;
        return nullptr;
    }
};

// The calls whose order matters: the sound, the three effects, the damage, the vibration start and
// the notice. The array behind a named initializer_list lives as long as this object, so it can
// stay at namespace scope, but a copy would not prolong it.
const std::initializer_list<std::string_view> watched = {
    "func_800864BC", "func_8006C0A0", "func_80058BA0", "func_8006894C", "ovl0_func_800A29D8", "func_8000320C", "func_80035CAC"};

struct EffectCase {
    std::uint32_t code;
    std::uint32_t class_code;
    const char* effect;
    float scale;  // the class's
    float size;   // the effect's constant
};

class HitEffect : public HitReaction, public ::testing::WithParamInterface<EffectCase> {};

// The sound is asked for first and the effect follows directly. Of the three effect routines only
// the one chosen by the hit code may be called.
TEST_P(HitEffect, TheEffectByHitCodeAtATenthAlongTheHit) {
    const EffectCase& c = GetParam();
    write_u16(record + R::camera_set, static_cast<std::uint16_t>(c.class_code));
    write_hit(0xFFFF, c.code, 4, motion);
    const std::vector<RecordedCall> calls = react();
    const std::vector<std::string> order = names(calls, watched);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "func_800864BC");
    EXPECT_EQ(order[1], c.effect);
    for (const char* other : {"func_8006C0A0", "func_80058BA0", "func_8006894C"}) {
        if (std::string_view(other) != c.effect) {
            EXPECT_EQ(find(calls, other), nullptr) << other;
        }
    }
    const RecordedCall* e = find(calls, c.effect);
    ASSERT_NE(e, nullptr);
    // The point a tenth of the way along the hit's direction.
    EXPECT_EQ(read_float(e->a[0]), 1.0f);
    // The hit lies at y 0 and moves along (0, 1, 0), so the point is (1, 0.1, 3). It is read back
    // through the traced address after the run has ended.
    EXPECT_EQ(read_float(e->a[0] + 4), -(-0.1f) * 1.0f);
    EXPECT_EQ(read_float(e->a[0] + 8), 3.0f);
    // The routines take the size in different places: func_8006C0A0 as its third argument, the
    // other two as their second.
    if (std::string_view(c.effect) == "func_8006C0A0") {
        EXPECT_EQ(e->a[1], 0xFFFFu);
        EXPECT_EQ(e->a[2], bits(c.scale * c.size));
        EXPECT_EQ(e->a[3], 0u);
    } else {
        EXPECT_EQ(e->a[1], bits(c.scale * c.size));
        if (std::string_view(c.effect) == "func_8006894C") {
            EXPECT_EQ(e->a[2], H::sparks_rise_bits);
        }
    }
    const RecordedCall* sound = find(calls, "func_800864BC");
    EXPECT_EQ(sound->a[0], 0u);
    // Both are addresses inside the craft's own state, so the sound is tied to the craft's
    // position and velocity and not to the point of the hit.
    EXPECT_EQ(sound->a[1], S + R::in_state(R::position));
    EXPECT_EQ(sound->a[2], S + R::in_state(R::velocity));
    EXPECT_EQ(sound->a[3], bits(24.0f));
    EXPECT_EQ(sound->words[0], bits(0.625f));
    EXPECT_EQ(sound->words[1], 0u);
    EXPECT_EQ(sound->words[2], 26u);
    EXPECT_EQ(sound->words[3], 127u);
    EXPECT_EQ(sound->words[4], 90u);
}

// Codes 10, 11 and 13 give the burst, 12 the puff, 0 and 5 the sparks. The class picks the scale:
// 0, 2 and 8 light, 3, 4 and 6 heavy, 1 and 7 fast, 5 large. Code 10 on class 1 therefore asks for
// 3 * 0.125 = 0.375.
INSTANTIATE_TEST_SUITE_P(
    Codes, HitEffect,
    ::testing::Values(EffectCase{12, 0, "func_8006C0A0", 1.0f, 0.25f}, EffectCase{10, 1, "func_80058BA0", 3.0f, 0.125f},
                      EffectCase{11, 3, "func_80058BA0", 2.0f, 0.125f}, EffectCase{13, 5, "func_80058BA0", 4.0f, 0.125f},
                      EffectCase{5, 7, "func_8006894C", 3.0f, 0.375f}, EffectCase{0, 8, "func_8006894C", 1.0f, 0.375f},
                      EffectCase{5, 4, "func_8006894C", 2.0f, 0.375f}, EffectCase{5, 6, "func_8006894C", 2.0f, 0.375f},
                      EffectCase{5, 2, "func_8006894C", 1.0f, 0.375f}));

// 300 / 8 = 37.5 is far over the cap of 2.5, yet the energy drops by the full 300: the cap limits
// the jolt and not the damage.
TEST_F(HitReaction, TheDamageTakesTheStrengthAsAFloat) {
    write_hit(0xFFFF, 5, 300, motion);
    const std::vector<RecordedCall> calls = react();
    const RecordedCall* damage = find(calls, "ovl0_func_800A29D8");
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->a[0], S);
    EXPECT_EQ(damage->a[1], bits(300.0f));
    EXPECT_EQ(read_float(record + R::energy), 1.0e6f - 300.0f);
}

// The last two fields are the changes expected in the spins, not their final values.
struct SpinCase {
    std::uint32_t strength;
    float hit_y;     // the hit's height; the object is at 2
    float up_y;      // the object's up.y
    float hit_z;     // the hit's depth; the object is at 3, forward +z
    float spin_b, spin_a;
};

class HitSpin : public HitReaction, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(HitSpin, TheJoltBySidesAndTheCappedStrength) {
    const SpinCase& c = GetParam();
    put3(record + R::up, 0.0f, c.up_y, 0.0f);
    put3(motion, 1.0f, c.hit_y, c.hit_z);
    // Starting from values other than zero shows that the jolt is added to the spin already there
    // and does not replace it.
    write_float(record + R::spin_a, 0.25f);
    write_float(record + R::spin_b, 0.5f);
    write_hit(0xFFFF, 5, c.strength, motion);
    const std::vector<RecordedCall> calls = react();
    EXPECT_FLOAT_EQ(read_float(record + R::spin_b), 0.5f + c.spin_b);
    EXPECT_FLOAT_EQ(read_float(record + R::spin_a), 0.25f + c.spin_a);
    // The view model's sway kicked by the same sides: along forward the
    // model leans away, up or down with the craft's up.
    const float dy = 2.0f - c.hit_y, dz = 3.0f - c.hit_z;
    // Both signs must agree strictly; a zero on either side counts as across. A hit at y 0 under
    // an upright craft has dy 2 and kicks by +0.375, while one at the craft's own height kicks by
    // -0.625.
    const bool same_side = (dy > 0.0f && c.up_y > 0.0f) || (dy < 0.0f && c.up_y < 0.0f);
    // The kick has a fixed size whatever the strength: a hit of strength 0 leaves the spins alone
    // but still moves the sway. A dz of exactly 0 takes the same branch as a hit from ahead.
    EXPECT_EQ(read_float(view_block + ViewModelBlock::sway), dz > 0.0f ? -kick_ahead : kick_behind);
    EXPECT_EQ(read_float(view_block + ViewModelBlock::sway + 4), same_side ? kick_same : -kick_across);
}

// f = strength / 8 capped at 2.5; spin B by d.y against up.y, spin A by d
// against forward.
constexpr float gain_a = HitReaction::gain_a, gain_b = HitReaction::gain_b, cap = HitReaction::cap;

// Strength 4 gives 4 / 8 = 0.5, so spin B changes by 0.5 * 0.75 = 0.375 and spin A by 0.5 * 0.5 =
// 0.25. Strength 1000 gives 125, capped to 2.5, for changes of 1.875 and 1.25.
INSTANTIATE_TEST_SUITE_P(
    Sides, HitSpin,
    ::testing::Values(SpinCase{4, 0.0f, 1.0f, 3.0f, 0.5f * gain_b, -0.5f * gain_a},    // d up, up up: adds; d.z 0: subtracts
                      SpinCase{4, 4.0f, 1.0f, 1.0f, -0.5f * gain_b, 0.5f * gain_a},    // d down against up: subtracts; behind
                      SpinCase{4, 4.0f, -1.0f, 3.0f, 0.5f * gain_b, -0.5f * gain_a},   // both down: adds
                      SpinCase{4, 2.0f, 1.0f, 1.0f, -0.5f * gain_b, 0.5f * gain_a},    // d.y 0: subtracts
                      SpinCase{4, 0.0f, 0.0f, 3.0f, -0.5f * gain_b, -0.5f * gain_a},   // up.y 0: subtracts
                      SpinCase{0, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f},                       // no strength: no jolt
                      SpinCase{1000, 0.0f, 1.0f, 1.0f, cap * gain_b, cap * gain_a}));  // capped

// Sound, effect and jolt all need the hit's position, so a null motion address skips them, even
// for code 12, which would otherwise make a puff. The other three steps keep their order: damage,
// vibration, notice.
TEST_F(HitReaction, NoPositionRecordStillDamagesVibratesAndNotifies) {
    write_hit(0xFFFF, 12, 16, 0);
    write_float(record + R::spin_a, 0.25f);
    const std::vector<RecordedCall> calls = react();
    EXPECT_EQ(names(calls, watched),
              (std::vector<std::string>{"ovl0_func_800A29D8", "func_8000320C", "func_80035CAC"}));
    EXPECT_TRUE(stand_ins.log().empty());
    EXPECT_EQ(read_float(record + R::spin_a), 0.25f);
    EXPECT_EQ(read_float(record + R::energy), 1.0e6f - 16.0f);
}

TEST_F(HitReaction, TheNoticeGoesToGroupFifteenWithCodeEleven) {
    // SetUp leaves every group empty, so group 15 gets a real head here, and the first argument of
    // the notice can be checked against it.
    const std::uint32_t head = call_v0(func_800359C8, {0});
    write_u16(ObjectListHeads::at(H::notice_group), static_cast<std::uint16_t>(head));
    const std::vector<RecordedCall> calls = react();
    const RecordedCall* notice = find(calls, "func_80035CAC");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->a[0], head);
    EXPECT_EQ(notice->a[1], 9u);
    EXPECT_EQ(read_u8(notice->a[2] + 0x18), 11u);
    EXPECT_EQ(names(calls, watched).back(), "func_80035CAC") << "the notice comes last";
    call_v0(func_80036498, {head});
}

TEST_F(HitReaction, TheHitsPatternStartsAtLevelZeroUnlessAHigherOnePlays) {
    react();
    const std::uint32_t first = read_u32(record + R::vibration_handle);
    EXPECT_NE(first, 0xFFFFFFFFu);
    EXPECT_EQ(read_u32(record + R::vibration_level), 0u);
    // A running pattern of level 3 is left alone.
    write_u32(record + R::vibration_level, 3);
    const std::vector<RecordedCall> again = react();
    EXPECT_EQ(find(again, "func_8000320C"), nullptr);
    EXPECT_EQ(read_u32(record + R::vibration_handle), first);
    // The options' bits or a mission's end start none.
    write_u32(record + R::vibration_level, 0);
    write_u32(GameProgress::address + GameProgress::flags, 0x20);
    EXPECT_EQ(find(react(), "func_8000320C"), nullptr);
}

// width is the size of the field in bytes and picks the matching write; a wider one would also
// change the bytes that follow.
struct GateCase {
    const char* what;
    std::uint32_t address;
    std::uint32_t value;
    int width;
};

class HitGate : public HitReaction, public ::testing::WithParamInterface<GateCase> {};

// Each case raises a single gate over the open state of SetUp. The gate has to act before the
// first call of any kind, so sound, damage, vibration and notice are all absent.
TEST_P(HitGate, AnIgnoredHitDoesNothingAtAll) {
    const GateCase& c = GetParam();
    if (c.width == 1) write_u8(c.address, static_cast<std::uint8_t>(c.value));
    if (c.width == 2) write_u16(c.address, static_cast<std::uint16_t>(c.value));
    if (c.width == 4) write_u32(c.address, c.value);
    const std::vector<RecordedCall> calls = react();
    EXPECT_EQ(calls.size(), 1u) << c.what << ": only the reaction itself";
    EXPECT_TRUE(stand_ins.log().empty());
    EXPECT_EQ(read_float(record + R::energy), 1.0e6f);
    EXPECT_EQ(read_u32(record + R::vibration_handle), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, HitGate,
    ::testing::Values(GateCase{"free camera", CameraGlobals::free_camera_flag, 1, 1},
                      GateCase{"held camera byte", CameraGlobals::free_camera_bytes + 1, 1, 1},
                      GateCase{"option bit 23", CameraGlobals::option_words, 0x800000, 4},
                      GateCase{"respawn wait", KindTest::record + ObjectStateRecord::camera_flags, 0x40, 2},
                      GateCase{"falling", KindTest::record + ObjectStateRecord::camera_flags, 0x8, 2},
                      GateCase{"ended", KindTest::record + ObjectStateRecord::camera_flags, 0x20, 2}));

// The first call passes the handle on and then sets it to all ones; the second finds that value
// and stops nothing. The argument is set again because a call need not preserve its registers.
TEST_F(HitReaction, TheVibrationStopEndsARunningPatternOnce) {
    react();
    const std::uint32_t handle = read_u32(record + R::vibration_handle);
    ASSERT_NE(handle, 0xFFFFFFFFu);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    set_args({S});
    call_game(ovl0_func_800A5598);
    set_args({S});
    call_game(ovl0_func_800A5598);
    recorder.trace(false);
    const std::vector<RecordedCall> stops = recorder.named({"func_800032D8"});
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].a[0], handle);
    EXPECT_EQ(read_u32(record + R::vibration_handle), 0xFFFFFFFFu);
}

// The release ends both members, then clears the group and the sound's linked flag. Those cleared
// fields are what make a second release harmless: its trace holds nothing but the routine itself.
TEST_F(HitReaction, TheReleaseEndsTheChildGroupAndTheLoopingSound) {
    const std::vector<std::uint32_t> members = child_group_of_two();
    write_u8(record + R::looping_sound_linked, 1);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    set_args({S});
    call_game(ovl0_func_800A57C0);
    recorder.trace(false);
    for (std::uint32_t h : members) EXPECT_EQ(record_of(h), 0u) << h;
    EXPECT_EQ(read_u16(record + R::child_group), none);
    EXPECT_EQ(read_u8(record + R::looping_sound_linked), 0u);
    const std::vector<RecordedCall> sound = recorder.named({"func_800868BC"});
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].a[0], S + R::in_state(R::looping_sound));
    // Nothing left: a second release does nothing.
    CallRecorder second(rdram, ctx);
    second.trace(true);
    set_args({S});
    call_game(ovl0_func_800A57C0);
    second.trace(false);
    EXPECT_EQ(second.calls.size(), 1u);
}

}  // namespace
