#pragma once
// The spinner object (kind 74): a model with eight destructible parts that
// each carry an attached child, two parts turning about the vertical in
// opposite directions and one that rises while the object collapses; its
// 532-byte heap block and the names and words of the game image it reads.
// The parts' rest poses are ModelTreeNodes (records/assets.h).
#include <cstdint>

#include "records/camera.h"

namespace translated::records {

struct SpinnerBlock {
    static constexpr std::uint32_t position = 0x000;         // 3 floats
    static constexpr std::uint32_t forward = 0x00C;          // 3 floats
    static constexpr std::uint32_t up = 0x018;               // 3 floats
    static constexpr std::uint32_t velocity = 0x024;         // 3 floats, always 0: for the sound calls
    static constexpr std::uint32_t instance = 0x030;         // u32 main ModelInstance
    // The reference part's point and its two directions (the second
    // negated after every query).
    static constexpr std::uint32_t reference = 0x034;        // 3 floats
    static constexpr std::uint32_t reference_first = 0x040;  // 3 floats
    static constexpr std::uint32_t reference_second = 0x04C; // 3 floats
    static constexpr std::uint32_t second_instance = 0x064;  // u32 ModelInstance
    static constexpr std::uint32_t placement = 0x068;        // u32 object placement record
    static constexpr std::uint32_t mission_object = 0x06C;   // u32: written outside cutscenes only
    static constexpr std::uint32_t node_a = 0x070, node_b = 0x074, node_c = 0x078;  // u32 ModelNodes
    static constexpr std::uint32_t parts = 0x07C;            // u32[8] ModelNodes
    static constexpr std::uint32_t rest_a = 0x09C, rest_b = 0x0A0, rest_c = 0x0A4;  // u32 ModelTreeNodes
    static constexpr std::uint32_t part_rests = 0x0A8;       // u32[8] ModelTreeNodes
    static constexpr std::uint32_t second_scale = 0x0C8;     // 3 floats
    static constexpr std::uint32_t strengths = 0x0D4;        // s32[8]: intact while above 0
    static constexpr std::uint32_t cutscene_set_up = 0x0F0;  // u32: 1 after the cutscene's set-up
    static constexpr std::uint32_t children = 0x0F4;         // u16[8], 0xFFFF = none
    static constexpr std::uint32_t pieces = 0x104;           // u16[2]: the pieces of parts B and A
    static constexpr std::uint32_t reported = 0x108;         // u16[2]: handles of reports not yet burst
    static constexpr std::uint32_t impact_points = 0x10C;    // 2 x 3 floats
    static constexpr std::uint32_t impacts = 0x124;          // byte: ends itself at 2
    static constexpr std::uint32_t state = 0x125;            // byte, below
    static constexpr std::uint32_t destroyed = 0x126;        // u16, 0..8
    static constexpr std::uint32_t draw_radius = 0x128;      // float
    static constexpr std::uint32_t scale = 0x12C;            // float
    static constexpr std::uint32_t angle_b = 0x130;          // float, falls
    static constexpr std::uint32_t angle_a = 0x134;          // float, rises
    static constexpr std::uint32_t angle_parts = 0x138;      // float, twice part A's speed
    static constexpr std::uint32_t collapse_time = 0x13C;    // float
    static constexpr std::uint32_t collapse = 0x140;         // float: the eased progress
    static constexpr std::uint32_t group_membership = 0x144;  // u16
    static constexpr std::uint32_t side_membership = 0x146;   // u16
    static constexpr std::uint32_t target_membership = 0x148;  // u16
    static constexpr std::uint32_t optional_membership = 0x14A;  // u16, 0xFFFF = none
    static constexpr std::uint32_t out_of_range = 0x14C;     // s32: consecutive updates
    static constexpr std::uint32_t sound = 0x150;            // 68-byte emitter record of the looping sound
    static constexpr std::uint32_t sound_size = 68;
    static constexpr std::uint32_t sound_playing = 0x1D8;    // byte
    static constexpr std::uint32_t lights = 0x1DC;           // node tree of the glow lights; byte 255 = none
    static constexpr std::uint32_t size = 0x214;

    static constexpr std::uint32_t part_count = 8;
    static constexpr std::uint32_t part(std::uint32_t i) { return parts + 4 * i; }
    static constexpr std::uint32_t part_rest(std::uint32_t i) { return part_rests + 4 * i; }
    static constexpr std::uint32_t strength(std::uint32_t i) { return strengths + 4 * i; }
    static constexpr std::uint32_t child(std::uint32_t i) { return children + 2 * i; }
    static constexpr std::uint32_t impact_point(std::uint32_t i) { return impact_points + 12 * i; }

    // Values of state.
    static constexpr std::uint8_t intact = 0, collapsing = 1;
    static constexpr std::uint8_t no_lights = 255;
};
static_assert(SpinnerBlock::sound + SpinnerBlock::sound_size <= SpinnerBlock::sound_playing);
static_assert(SpinnerBlock::impact_point(2) == SpinnerBlock::impacts);

// The names and words of the game image the spinner reads.
// The handler is KindHandlers::spinner (level_objects/level_objects.h).
struct SpinnerData {
    static constexpr std::uint32_t set_up_callback = 0x8006DD4C;
    static constexpr std::uint32_t kind = 74;
    static constexpr std::uint32_t second_model_name = 0x80034110;
    static constexpr std::uint32_t part_a_name = 0x8003411C, part_b_name = 0x80034124, part_c_name = 0x80034130;
    // "cb_" parts: the eighth character the part's digit.
    static constexpr std::uint32_t part_name_template = 0x80034138;
    static constexpr std::uint32_t part_name_size = 9, part_digit = 7;
    // The attached children's names: the third character the digit.
    static constexpr std::uint32_t child_name_template = 0x80034144;
    static constexpr std::uint32_t child_name_size = 4, child_digit = 2;
    static constexpr std::uint32_t reference_part_name = 0x80034148;
    static constexpr std::uint32_t piece_name_format = 0x8003414C;
    static constexpr std::uint32_t scale_reference = 0x80034194, second_scale_across = 0x80034198,
                                   second_scale_up = 0x8003419C, sound_parameter = 0x800341A0,
                                   collapse_duration = 0x800341B0, collapse_scale_base = 0x800341C0;
    static constexpr std::uint32_t block_flags = 0x100;  // of the task flags, set on creation
    static constexpr std::uint32_t group_list = ObjectListHeads::address + 0x1C;  // 0x8012A14C
    static constexpr std::uint32_t side_lists[3] = {ObjectListHeads::address + 0x28,   // side 0
                                                    ObjectListHeads::address + 0x26,   // side 1
                                                    ObjectListHeads::address + 0x2A};  // any other
    static constexpr std::uint32_t target_list_side1 = ObjectListHeads::address + 0x0E,
                                   target_list_other = ObjectListHeads::address + 0x12;
    static constexpr std::uint32_t optional_list_side1 = ObjectListHeads::address + 0x1A,
                                   optional_list_other = ObjectListHeads::address + 0x18;
    static constexpr std::uint32_t sound_number = 19;
    static constexpr std::uint32_t collapsed_list = ObjectListHeads::address + 0x14;  // 0x8012A144
    // The update's spin and collapse.
    static constexpr std::uint32_t spin_rate = 0x800341A4, spin_wrap = 0x800341A8, collapse_rate = 0x800341AC,
                                   collapse_spin_rate = 0x800341B4, collapse_spin_wrap = 0x800341B8,
                                   impact_drop = 0x800341BC;
    // The hits: the part's sound, the destruction's three model effects
    // and flash, the explosion's sound and the default hit sound.
    static constexpr std::uint32_t part_sound = 0x800341C4, part_sound_rolloff = 0x800341C8;
    static constexpr std::uint32_t k1CC = 0x800341CC, k1D0 = 0x800341D0, k1D4 = 0x800341D4, k1D8 = 0x800341D8,
                                   k1DC = 0x800341DC, k1E0 = 0x800341E0, k1E4 = 0x800341E4, k1E8 = 0x800341E8,
                                   k1EC = 0x800341EC, k1F0 = 0x800341F0;
    // The collapse's two pieces: part B's throw, then part A's.
    static constexpr std::uint32_t k1F4 = 0x800341F4, k1F8 = 0x800341F8, k1FC = 0x800341FC, k200 = 0x80034200,
                                   k204 = 0x80034204, k208 = 0x80034208, k20C = 0x8003420C, k210 = 0x80034210;
    static constexpr std::uint32_t default_sound_rolloff = 0x80034214;
    static constexpr std::uint32_t hit_sound = 41, explosion_sound = 34;
    static constexpr char part_prefix[4] = "cb_";
    static constexpr std::uint32_t msg_report = 15;
    static constexpr std::uint32_t out_of_range_patience = 20;
    static constexpr std::uint32_t cutscene_parts = 7;  // the cutscene leaves the eighth standing
};

// The burst where a collapse's piece came down: a direction, a colour,
// twelve rounds of debris (every other with a flash) and four model effects.
struct SpinnerBurstData {
    static constexpr std::uint32_t direction = 0x80034218;  // 3 words
    static constexpr std::uint32_t colour = 0x80034224;     // 4 bytes
    static constexpr std::uint32_t k4228 = 0x80034228, k422C = 0x8003422C, k4230 = 0x80034230, k4240 = 0x80034240,
                                   k4260 = 0x80034260, k4278 = 0x80034278, k427C = 0x8003427C, k4280 = 0x80034280,
                                   k4284 = 0x80034284, k4288 = 0x80034288, k428C = 0x8003428C, k4290 = 0x80034290,
                                   k4294 = 0x80034294, k4298 = 0x80034298, k429C = 0x8003429C;
    // doubles
    static constexpr std::uint32_t d4238 = 0x80034238, d4248 = 0x80034248, d4250 = 0x80034250, d4258 = 0x80034258,
                                   d4268 = 0x80034268, d4270 = 0x80034270;
    static constexpr std::uint32_t rounds = 12;
    static constexpr std::int32_t tilt_range = 120;
};
static_assert(SpinnerData::group_list == 0x8012A14C && SpinnerData::collapsed_list == 0x8012A144);
static_assert(SpinnerData::side_lists[0] == 0x8012A158 && SpinnerData::side_lists[1] == 0x8012A156);
static_assert(SpinnerData::target_list_side1 == 0x8012A13E && SpinnerData::optional_list_other == 0x8012A148);

// The defaults of the pieces the spinner throws off.
struct SpinnerPieceData {
    static constexpr std::uint32_t acceleration = 0x800342B8, speed = 0x800342BC, spin_speed = 0x800342C0,
                                   bounce_ratio = 0x800342C4, timer = 0x800342C8, pivot_up = 0x800342CC;
    static constexpr std::int32_t tilt_range = 45;  // the tilt from the vertical, in angle units
};

}  // namespace translated::records
