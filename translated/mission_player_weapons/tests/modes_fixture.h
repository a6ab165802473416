#pragma once
// The weapon modes' bench: the slots' bench with the modes' constants
// planted (times in eighths of a second, so that a frame step of 1/8 meets
// each limit exactly), the craft's motion record, the lock-on group list
// and targets placed in object groups, and a frame of the slot's mode run
// with a trigger state.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "mission_player_weapons/tests/weapons_fixture.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

namespace weapons_testing {

struct ModeValues {
    static constexpr float dt = 0.125f;
    static constexpr float alpha_rise = 2.0f, alpha_fall = 4.0f, alpha_limit = 1.0f;
    static constexpr float lock_arm_time = 0.5f, lock_arm_gauge = 100.0f, quick_time = 0.3125f;
    static constexpr float unready_rest = 0.75f, locked_time = 1.5f, lock_time = 0.375f, gone_time = 0.0625f;
    static constexpr float seen_time = 1.25f, fired_rest = 0.625f, lock_rest_gauge = 50.0f;
    static constexpr float impact_arm_time = 0.375f, impact_arm_gauge = 125.0f, recovery_time = 1.0f;
    static constexpr float impact_rest = 0.875f, impact_rest_gauge = 60.0f, rearm_time = 0.4375f;
    static constexpr float charge_roll_off = 0.875f, pitch_time = 2.0f, pitch_base = 0.5f, pitch_top = 0.75f;
    static constexpr float pitch_scale = 1000.0f;
    static constexpr float reach = 1000.0f, cone = 0.5f, longest_hold = 2.0f;
    static constexpr float aim_forward = 10.0f, aim_lift = 2.0f, step_time = 0.125f, fall_step = -1.0f, flight_time = 1.0f;
};

class ModeTest : public WeaponTest {
protected:
    static constexpr std::uint32_t motion = scratch_start + 0x1000;
    static constexpr std::uint32_t released_target = scratch_start + 0x1100;
    static constexpr std::uint32_t instance = scratch_start + 0x1200;
    static constexpr std::uint32_t positions = scratch_start + 0x2000;  // 16 bytes per target
    static constexpr std::uint32_t lock_owner = 0x1234;
    // Groups of the lock-on list in its order: the first four lock with sound 103.
    static constexpr std::uint16_t groups[] = {11, 12, 13, 14, 15};

    void SetUp() override {
        WeaponTest::SetUp();
        if (HasFatalFailure()) return;
        using D = WeaponModeData;
        using V = ModeValues;
        const std::pair<std::uint32_t, float> values[] = {
            {D::alpha_rise, V::alpha_rise}, {D::alpha_fall, V::alpha_fall}, {D::alpha_limit, V::alpha_limit},
            {D::lock_arm_time, V::lock_arm_time}, {D::lock_arm_gauge, V::lock_arm_gauge}, {D::quick_time, V::quick_time},
            {D::unready_rest, V::unready_rest}, {D::locked_time, V::locked_time}, {D::lock_time, V::lock_time},
            {D::gone_time, V::gone_time}, {D::seen_time, V::seen_time}, {D::fired_rest, V::fired_rest},
            {D::lock_rest_gauge, V::lock_rest_gauge}, {D::impact_arm_time, V::impact_arm_time},
            {D::impact_arm_gauge, V::impact_arm_gauge}, {D::recovery_time, V::recovery_time},
            {D::impact_rest, V::impact_rest}, {D::impact_rest_gauge, V::impact_rest_gauge}, {D::rearm_time, V::rearm_time},
            {D::charge_roll_off, V::charge_roll_off}, {D::pitch_time, V::pitch_time}, {D::pitch_base, V::pitch_base},
            {D::pitch_top, V::pitch_top}, {D::pitch_scale, V::pitch_scale}, {D::reach, V::reach}, {D::cone, V::cone},
            {D::longest_hold, V::longest_hold}, {D::aim_forward, V::aim_forward}, {D::aim_lift, V::aim_lift},
            {D::step_time, V::step_time}, {D::fall_step, V::fall_step}, {D::flight_time, V::flight_time},
        };
        for (const auto& [a, v] : values) write_float(a, v);
        for (std::uint32_t i = 0; i < 5; ++i) write_u16(D::lock_groups + 2 * i, groups[i]);
        write_u16(D::lock_groups + 10, 0xFFFF);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        set_vector(motion, {0, 0, 0});
        set_vector(motion + CraftMotion::forward, {0, 0, 1});
        set_vector(motion + CraftMotion::up, {0, 1, 0});
        set_vector(motion + CraftMotion::velocity, {0, 0, 2});
        write_u16(released_target, 0);
        set_selection(1);
        arm(0, R::mode_single, 255);
    }

    void set_vector(std::uint32_t at, std::vector<float> v) {
        for (std::uint32_t k = 0; k < 3; ++k) write_float(at + 4 * k, v[k]);
    }
    // Slot s with a mode and uses at rest, marks at full alpha.
    void arm(std::uint32_t s, std::uint32_t mode, std::uint32_t uses) {
        const std::uint32_t r = slot_at(s);
        write_u8(r + R::mode, static_cast<std::uint8_t>(mode));
        write_u8(r + R::state, 0);
        write_u8(r + R::uses, static_cast<std::uint8_t>(uses));
        write_u8(r + R::release_mode, 0);
        write_u8(r + R::release_latch, 0);
        write_u8(r + R::locked, 0);
        write_u8(r + R::quick_release, 0);
        write_u8(r + R::sound_playing, 0);
        write_u16(r + R::target, 0xFFFF);
        write_float(r + R::alpha_scale, ModeValues::alpha_limit);
        write_float(r + R::held_time, 0.0f);
    }

    // One frame of slot s's mode with the trigger held or not: v0.
    std::uint32_t frame(bool trig, std::uint32_t s = 0, float dt = ModeValues::dt) {
        set_args({s, std::bit_cast<std::uint32_t>(dt), motion, instance});
        set_stack_arg(0, trig ? 1 : 0);
        set_stack_arg(1, released_target);
        set_stack_arg(2, lock_owner);
        call_game(ovl0_func_800EE2E0);
        return v0();
    }
    // The frames' results for a trigger sequence ('#' held, '.' released).
    std::string run(const std::string& triggers, std::uint32_t s = 0) {
        std::string out;
        for (char t : triggers) out += frame(t == '#', s) != 0 ? 'U' : '-';
        return out;
    }

    // A target task at a position, in group list entry g of the lock-on list.
    std::uint32_t target(std::uint32_t g, std::vector<float> at) {
        const std::uint32_t t = create(5);
        const std::uint32_t rec = record_of(t);
        const std::uint32_t p = positions + 16 * targets_++;
        set_vector(p, at);
        write_u32(rec + GameTaskRecord::instance, 0);
        write_u32(rec + GameTaskRecord::object, p);
        const std::uint32_t head_at = ObjectListHeads::at(groups[g]);
        if (read_u16(head_at) == none) {
            write_u16(head_at, static_cast<std::uint16_t>(call_v0(func_80037558, {0, t})));
        } else {
            call_v0(func_80035A54, {read_u16(head_at), rec});
        }
        keep_heap_use();
        return t;
    }
    void move_target(std::uint32_t index, std::vector<float> at) { set_vector(positions + 16 * index, at); }

    std::uint32_t state(std::uint32_t s = 0) const { return read_u8(slot_at(s) + R::state); }

private:
    std::uint32_t targets_ = 0;
};

}  // namespace weapons_testing
