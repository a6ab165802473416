#pragma once
// The player's craft against the mission's objects and the terrain, frame by
// frame: the contacts its six test points collect, the records it sends the
// object struck, and the game image's data the step reads.
// address-check: overlay 0
#include <cstdint>

namespace translated::records {

// One contact a test point made, 44 bytes in the step's frame: the segment
// tests write their hit (a GroundHit or a CollisionHit) at +4, so the key and
// the measure are the hit's parameter and size.
struct CraftContact {
    static constexpr std::uint32_t contact_class = 0x00;  // byte, classes below
    static constexpr std::uint32_t point = 0x01;          // byte: the test point 0..5
    static constexpr std::uint32_t handle = 0x02;         // u16: the object's task
    static constexpr std::uint32_t hit = 0x04;            // GroundHit or CollisionHit
    static constexpr std::uint32_t position = 0x04;       // 3 floats
    static constexpr std::uint32_t normal = 0x10;         // 3 floats, of unit length
    static constexpr std::uint32_t order_key = 0x1C;      // float: the smallest is the earliest
    static constexpr std::uint32_t measure = 0x24;        // float: how large the shape met is
    static constexpr std::uint32_t size = 44;

    static constexpr std::uint32_t object = 0;
    static constexpr std::uint32_t terrain = 1;
    static constexpr std::uint32_t per_pass = 12;  // an object and a terrain contact per point
};

// The argument of task_msg_touched the step sends: the player's task, and a
// byte the object sets to take the contact itself (no hit follows).
struct CraftTouch {
    static constexpr std::uint32_t sender = 0x0;  // u16
    static constexpr std::uint32_t taken = 0x2;   // byte
    static constexpr std::uint32_t size = 4;
};

// The step's results in v0.
struct CraftContactResult {
    static constexpr std::uint32_t none = 0;
    static constexpr std::uint32_t contact = 1;
    static constexpr std::uint32_t crash = 2;
};

// The overlay's data the step reads.
struct CraftCollisionData {
    static constexpr std::uint32_t test_lists = 0x800FD0DC;  // u16 list numbers, ended by 0xFFFF
    static constexpr std::uint32_t part_names = 0x800FD0E0;  // 5 u32: the names of points 1..5
    static constexpr std::uint32_t part_count = 5;
    static constexpr std::uint32_t passes = 5;
    static constexpr std::uint32_t untested_answer = 4096;  // a query answer at or above it: not tested
    static constexpr std::uint32_t crash_strength = 500;

    // Point 5 moved along its up direction in the cockpit view, by class.
    static constexpr std::uint32_t cockpit_shift_0 = 0x8009A6E4, cockpit_shift_3 = 0x8009A6E8;
    // The turns of points 1..4 (angles per time unit; a rate by its own constant).
    static constexpr std::uint32_t turn_3 = 0x8009A708, turn_4 = 0x8009A70C, rate_4 = 0x8009A710;
    static constexpr std::uint32_t turn_1 = 0x8009A714, rate_1 = 0x8009A718, turn_2 = 0x8009A71C;
    // Points 0 and 5: the angles' scale, the level limit (a double) and the
    // head-on limit, the object crash size, the steep split and the turns.
    static constexpr std::uint32_t angle_scale = 0x8009A720;
    static constexpr std::uint32_t level_limit = 0x8009A728;  // double
    static constexpr std::uint32_t head_on = 0x8009A730, crash_measure = 0x8009A734, steep = 0x8009A738;
    static constexpr std::uint32_t steep_turn = 0x8009A73C, steep_rate = 0x8009A740;
    static constexpr std::uint32_t slide_align = 0x8009A744, slide_align_scale = 0x8009A748;
    static constexpr std::uint32_t slide_turn = 0x8009A74C, shallow_turn = 0x8009A750;
    // The height limit: the offset along the surface normal and the turn's scale.
    static constexpr std::uint32_t limit_offset = 0x8009A754, limit_turn = 0x8009A758;
    // The strike: (base - measure) x scale, clamped, converted unsigned by the threshold.
    static constexpr std::uint32_t strike_base = 0x8009A75C, strike_scale = 0x8009A760;
    static constexpr std::uint32_t strike_least = 0x8009A764, strike_most = 0x8009A768;
    static constexpr std::uint32_t strike_unsigned = 0x8009A76C;
};

}  // namespace translated::records
