/*
 * Builds the craft tests' world in emulated memory: the constants for the craft's collision step
 * and effects, a model's table of named points, and the object record that leads to it. The
 * constants are first gathered as GameDatum lists, which touch no memory until a plant function
 * writes them, while names, points and records are stored directly. A full collision setup needs
 * both plant_craft_collision_game_data and plant_craft, since the point names in the data block
 * and in the model's table come from the same CraftCollisionValues::names.
 */
#include "aesk_testing/translated/craft_game_data.h"

#include <bit>

#include "halden/translated.h"
#include "records/assets.h"
#include "records/craft_collision.h"
#include "records/object_state_record.h"
#include "records/craft_effect_set.h"

namespace translated::testing {

using namespace translated::records;

// Returns addresses, values and reasons only. The name pointers in it aim at text that this list
// does not contain, so planting the list alone leaves them pointing at whatever is there;
// plant_craft_collision_game_data adds the text.
std::vector<GameDatum> craft_collision_game_data() {
    using K = CraftCollisionData;
    using V = CraftCollisionValues;
    std::vector<GameDatum> d;
    // Most entries are plain floats, so this helper keeps them to one line; doubles and integers
    // are pushed separately with their own width.
    const auto f = [&](std::uint32_t a, float v, const char* why) { d.push_back(float_datum(a, v, why)); };
    const char* apart = "told apart from its neighbours";
    f(K::cockpit_shift_0, V::cockpit_shift_0, apart);
    f(K::cockpit_shift_3, V::cockpit_shift_3, apart);
    f(K::turn_3, V::turn_3, apart);
    f(K::turn_4, V::turn_4, "the other way from point 3's");
    f(K::rate_4, V::rate_4, "a rate unlike its turn");
    f(K::turn_1, V::turn_1, apart);
    f(K::rate_1, V::rate_1, "a rate unlike its turn");
    f(K::turn_2, V::turn_2, apart);
    f(K::angle_scale, V::angle_scale, "the arcsine's radians to degrees");
    d.push_back(double_datum(K::level_limit, V::level_limit, "level within ten degrees"));
    f(K::head_on, V::head_on, "head on within sixty degrees of the normal's reverse");
    f(K::crash_measure, V::crash_measure, "a shape this large crashes the craft");
    f(K::steep, V::steep, "the steep side past it");
    f(K::steep_turn, V::steep_turn, apart);
    f(K::steep_rate, V::steep_rate, apart);
    f(K::slide_align, V::slide_align, "nearly every slide aligns");
    f(K::slide_align_scale, V::slide_align_scale, "half the angle, in radians");
    f(K::slide_turn, V::slide_turn, apart);
    f(K::shallow_turn, V::shallow_turn, apart);
    f(K::limit_offset, V::limit_offset, "a quarter unit off the limit surface");
    f(K::limit_turn, V::limit_turn, "half the angle to the surface");
    f(K::strike_base, V::strike_base, "the strike falls with the shape's size");
    f(K::strike_scale, V::strike_scale, apart);
    f(K::strike_least, V::strike_least, apart);
    f(K::strike_most, V::strike_most, apart);
    f(K::strike_unsigned, 2147483648.0f, "the unsigned conversion's threshold");
    // The third member is the width in bytes. The table is made of halfwords: one list at its
    // start, then 0xFFFF two bytes on to close it.
    d.push_back({K::test_lists, V::test_list, 2, "the one list the step tests"});
    d.push_back({K::test_lists + 2, 0xFFFF, 2, "the table's end"});
    // Pointers lie 4 bytes apart and the texts 8 bytes apart, so entry 2, at part_names + 8, holds
    // names_at + 16.
    for (std::uint32_t k = 0; k < K::part_count; ++k)
        d.push_back({K::part_names + 4 * k, V::names_at + 8 * k, 4, "the names below"});
    return d;
}

// The stride of 8 must match the one used for the pointers in craft_collision_game_data. It also
// limits a name to seven characters and its terminator, or it would run into the next one.
void plant_craft_collision_game_data(std::uint8_t* rdram) {
    plant(rdram, craft_collision_game_data());
    for (std::uint32_t k = 0; k < CraftCollisionData::part_count; ++k)
        plant_name(rdram, CraftCollisionValues::names_at + 8 * k, CraftCollisionValues::names[k]);
}

// Writes one entry for each craft part, all with a single variant, so that each entry is
// NamedPointEntry::size(1) long and the next begins right after it. The points differ in name and
// position alone; offsets.at[k] belongs to the part named names[k], so both must keep the same
// order.
void plant_craft_points(std::uint8_t* rdram, std::uint32_t model, std::uint32_t points, const CraftPointOffsets& offsets) {
    const auto word = [&](std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, mips::addr(a), v); };
    const auto vec = [&](std::uint32_t a, const float* v) {
        for (int i = 0; i < 3; ++i) word(a + 4 * i, std::bit_cast<std::uint32_t>(v[i]));
    };
    word(model + ModelRecord::named_points, points);
    std::uint32_t e = points;
    // Every point looks along +z with +y up, which leaves the frames unturned against the model's
    // axes.
    const float ahead[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    for (std::uint32_t k = 0; k < CraftCollisionData::part_count; ++k) {
        // Clearing the entry first is what ends the name: the copy below stops before the
        // terminator and writes only the characters.
        for (std::uint32_t c = 0; c < NamedPointEntry::size(1); ++c) mips::sb(rdram, mips::addr(e + c), 0);
        for (std::uint32_t c = 0; CraftCollisionValues::names[k][c] != 0; ++c)
            mips::sb(rdram, mips::addr(e + NamedPointEntry::name + c), CraftCollisionValues::names[k][c]);
        // The count has to agree with the size(1) that the entries are spaced by.
        mips::sb(rdram, mips::addr(e + NamedPointEntry::count), 1);
        vec(e + NamedPointEntry::variant(0) + OrientationFrame::position, offsets.at[k]);
        vec(e + NamedPointEntry::variant(0) + OrientationFrame::forward, ahead);
        vec(e + NamedPointEntry::variant(0) + OrientationFrame::up, up);
        e += NamedPointEntry::size(1);
    }
    // A zero byte where another entry would start closes the table, so points needs room for
    // part_count entries and this byte.
    mips::sb(rdram, mips::addr(e), 0);
}

// Links object record 0 to the instance, the instance to the model and the model to its points,
// the chain by which the points are found from the record. Only the fields named here are written;
// other fields keep their former content, so a test that depends on them must set them itself.
void plant_craft(std::uint8_t* rdram, std::uint32_t own_task, std::uint32_t instance, std::uint32_t model, std::uint32_t points,
                 const CraftPointOffsets& offsets) {
    using R = ObjectStateRecord;
    const std::uint32_t record = R::at(0);
    const auto word = [&](std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, mips::addr(a), v); };
    const auto half = [&](std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); };
    // Owner and own task are the same here, so the craft belongs to the task that the test runs
    // as.
    half(record + R::owner_task, own_task);
    half(record + R::own_task, own_task);
    word(record + R::object_index, 0);
    half(record + R::camera_set, 1);
    word(record + R::model_instance, instance);
    word(instance + ModelInstance::model, model);
    half(instance + ModelInstance::flags, ModelInstance::caller_memory);
    word(model + ModelRecord::node_index, 0);
    word(model + ModelRecord::mesh_names, 0);
    word(instance + ModelInstance::part(0) + ModelNode::parent, 0);
    plant_craft_points(rdram, model, points, offsets);
}

// Covers two data blocks, the effects' and the stretching's. The two part names are text and are
// missing from this list; plant_craft_effect_game_data writes them.
std::vector<GameDatum> craft_effect_game_data() {
    using D = CraftEffectData;
    using T = CraftStretchData;
    using V = CraftEffectValues;
    std::vector<GameDatum> d;
    const auto f = [&](std::uint32_t a, float v, const char* why) { d.push_back(float_datum(a, v, why)); };
    const char* apart = "told apart from its neighbours";
    const char* threshold = "the unsigned conversion's threshold";
    f(D::first_width, V::first_width, apart);
    f(D::first_unsigned, 2147483648.0f, threshold);
    f(D::first_duration, V::first_duration, apart);
    f(D::other_duration, V::other_duration, apart);
    f(D::second_width, V::second_width, apart);
    f(D::second_unsigned, 2147483648.0f, threshold);
    f(D::second_duration, V::second_duration, apart);
    f(D::second_speed_2, V::second_speed_2, "each class its own speed");
    f(D::second_speed_3, V::second_speed_3, "each class its own speed");
    f(D::second_speed_7, V::second_speed_7, "each class its own speed");
    f(D::second_speed_8, V::second_speed_8, "each class its own speed");
    f(D::set_up_level, V::set_up_level, apart);
    f(D::reset_level, V::reset_level, apart);
    // Each slot gets a different word, so a wrong index shows in the result: slot 4, at
    // second_type + 16, holds 0x7E000004.
    for (std::uint32_t k = 0; k < 9; ++k)
        d.push_back({D::second_type + 4 * k, 0x7E000000u + k, 4, "type words that tell their slot"});
    f(T::start_level, V::start_level, apart);
    f(T::scale_most, V::scale_most, "the scale stops at twice the rest");
    f(T::vertex_unsigned, 2147483648.0f, threshold);
    f(T::angle_scale, V::angle_scale, "half the tilt, in degrees of the quaternion's half angle units");
    for (std::uint32_t i = 0; i < 3; ++i) f(T::tilt + 4 * i, V::tilt[i], "the tilt follows the up direction's y");
    // Per class: speeds 0 and 10 to levels 1 and 2, rise and fall gains,
    // the level's rates up and down, the change's limit.
    const float row[9] = {0.0f, 10.0f, 1.0f, 1.0f, 0.5f, 0.25f, 2.0f, 1.0f, 4.0f};
    // Fills nine rows of nine floats with the same line, so the result does not depend on the
    // class. For class 2, entry 1 puts the 10.0 at T::row(2) + 4.
    for (std::uint32_t c = 0; c < 9; ++c)
        for (std::uint32_t i = 0; i < 9; ++i) f(T::row(c) + 4 * i, row[i], "one line for every class");
    return d;
}

void plant_craft_effect_game_data(std::uint8_t* rdram) {
    plant(rdram, craft_effect_game_data());
    plant_name(rdram, CraftStretchData::first_part, CraftEffectValues::first_part);
    plant_name(rdram, CraftStretchData::second_part, CraftEffectValues::second_part);
}

}  // namespace translated::testing
