#pragma once
// The destructible placed object (kind 20): its 128-byte task block, the
// task lists its side puts it in, and the names and numbers of the game
// image its hits and its destruction read. Its placement's own fields are
// LevelObjectRecord's kind20_ ones.
#include <cstdint>

#include "records/camera.h"

namespace translated::records {

struct Kind20Block {
    static constexpr std::uint32_t position = 0x00;      // 3 floats
    static constexpr std::uint32_t forward = 0x0C;       // 3 floats: the rotation's third column
    static constexpr std::uint32_t up = 0x18;            // 3 floats: its second column
    static constexpr std::uint32_t velocity = 0x24;      // 3 floats, 0: for the sound calls
    static constexpr std::uint32_t frame_size = 0x30;    // the object frame, position to velocity
    static constexpr std::uint32_t instance = 0x30;      // u32 ModelInstance, 0 = none
    static constexpr std::uint32_t placement = 0x34;     // u32 LevelObjectRecord
    static constexpr std::uint32_t radius = 0x38;        // float
    // The slots by which the task is in four lists, 0xFFFF = none.
    static constexpr std::uint32_t group_slot = 0x3C;    // u16: the hittable objects
    static constexpr std::uint32_t side_slot = 0x3E;     // u16
    static constexpr std::uint32_t target_slot = 0x40;   // u16
    static constexpr std::uint32_t third_slot = 0x42;    // u16
    static constexpr std::uint32_t out_of_range = 0x44;  // byte: consecutive updates
    static constexpr std::uint32_t bare_wreck = 0x45;    // byte: 1 once wrecked without a model
    static constexpr std::uint32_t visible = 0x46;       // byte: 1 while drawn last time
    static constexpr std::uint32_t lights = 0x48;        // GlowNode, type byte 255 = none
    static constexpr std::uint32_t size = 0x80;          // the task's small pool block
    static constexpr std::uint32_t range_patience = 20;  // updates out of range it outlasts
};

// The lists of the two sides: side 1 and any other (the side list also
// has one for side 0), before and after a change of side.
struct Kind20Lists {
    using H = ObjectListHeads;
    static constexpr std::uint32_t group = H::at(H::blockers);  // every intact object
    static constexpr std::uint32_t target_side1 = H::at(6), target_other = H::at(8);
    static constexpr std::uint32_t side_side1 = H::at(19), side_other = H::at(21), side_zero = H::at(20);
    static constexpr std::uint32_t third_side1 = H::at(13), third_other = H::at(12);
    // After a change of side.
    static constexpr std::uint32_t changed_side_side1 = H::at(23), changed_side_other = H::at(22);
    static constexpr std::uint32_t changed_target_side1 = H::at(7), changed_target_other = H::at(9);
    static constexpr std::uint32_t wreck = H::at(H::particles);
};
static_assert(Kind20Lists::group == 0x8012A14C && Kind20Lists::target_side1 == 0x8012A13C);
static_assert(Kind20Lists::side_zero == 0x8012A158 && Kind20Lists::third_side1 == 0x8012A14A);
static_assert(Kind20Lists::changed_side_side1 == 0x8012A15E && Kind20Lists::changed_target_other == 0x8012A142);
static_assert(Kind20Lists::wreck == 0x8012A144);

// The argument of a change of side (message 9), also answered as a query
// (message 11).
struct Kind20SideChange {
    static constexpr std::uint32_t side = 0x0;        // u32
    static constexpr std::uint32_t flag_value = 0x2;  // u16: the task flags' bits 6-7 are to hold 3 - it
    static constexpr std::uint32_t kind = 0x2;        // u16 the answer: 20
    static constexpr std::uint32_t hit_points = 0x4;  // s32 the answer
    static constexpr std::uint32_t flag_shift = 6;
};

// The impact data a hit record may point at.
struct Kind20Impact {
    static constexpr std::uint32_t point = 0x00;          // 3 floats, taken in cutscenes and at the mission's end
    static constexpr std::uint32_t explosion_size = 0x20;  // float
    static constexpr std::uint32_t size = 0x24;
};

// The game image's names and numbers.
struct Kind20Data {
    static constexpr std::uint32_t kind = 20;
    static constexpr std::uint32_t wreck_names[4] = {0x80033750, 0x8003375C, 0x80033768, 0x80033774};  // states 1-4
    static constexpr std::uint32_t no_wreck = 5;
    static constexpr std::uint32_t wreck_scales[3] = {0x80033794, 0x80033798, 0x8003379C};  // floats
    // Flag bits of the task and of the model instance.
    static constexpr std::uint32_t untargeted_task_flag = 0x100;
    static constexpr std::uint32_t drawn_instance_flag = 0x20;
    // The hit's effects.
    static constexpr std::uint32_t hit_flash = 0x800337EC;  // float: flash scale and puff speed
    static constexpr std::uint32_t spark_centre = 0x800337F0;  // float
    static constexpr std::uint32_t spark_rate_divisor = 0x800337F4, spark_rate_base = 0x800337F8;  // float, double
    static constexpr std::uint32_t spark_size_scale = 0x80033800, spark_size_base = 0x80033808;   // float, double
    static constexpr std::uint32_t spark_life_divisor = 0x80033810, spark_life_base = 0x80033818;  // float, double
    static constexpr std::uint32_t spark_chance = 5, spark_chance_of = 100;
    static constexpr std::uint32_t sound_rolloff = 0x80033820;  // float: the hit sound's, and the blast's first scale
    static constexpr std::uint32_t hit_sound = 11, explosion_sound = 33;
    // The destruction.
    static constexpr std::uint32_t default_size = 0x80033824;     // float: without impact data
    static constexpr std::uint32_t blast_threshold = 0x80033828;  // float: also the spread's ceiling
    static constexpr std::uint32_t blast_end_scale = 0x8003382C, blast_duration = 0x80033830;  // floats
    static constexpr std::uint32_t blast_model = 2;
    static constexpr std::uint32_t size_cap = 0x80033834;        // float
    static constexpr std::uint32_t spread_floor = 0x80033838;    // float
    static constexpr std::uint32_t debris_size_floor = 0x8003383C;  // float
    static constexpr std::uint32_t speed_scale = 0x80033840;     // float
    static constexpr std::uint32_t debris_centre = 0x80033844;   // float
    static constexpr std::uint32_t offset_scale = 0x80033848;    // float, of the radius
    static constexpr std::uint32_t debris_rate_divisor = 0x8003384C, debris_rate_base = 0x80033850;
    static constexpr std::uint32_t debris_size_scale = 0x80033858, debris_size_base = 0x80033860;
    static constexpr std::uint32_t debris_life_divisor = 0x80033868, debris_life_base = 0x80033870;
    static constexpr std::uint32_t debris_cap = 12;               // in the missions below without the extra memory
    static constexpr std::uint32_t capped_missions[4] = {3, 6, 9, 13};
    static constexpr std::uint32_t smoke_scale = 0x80033878, smoke_least = 0x8003387C, smoke_most = 0x80033880;
    static constexpr std::uint32_t smoke_centre = 0x80033884, smoke_unit = 0x80033888, smoke_base = 0x80033890;
    static constexpr std::uint32_t smoke_high_resolution = 0x80033898;  // float: divides the size
    static constexpr std::uint32_t smoke_spread = 0x8003389C;           // float
};

}  // namespace translated::records
