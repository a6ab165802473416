#pragma once
// What the marker chain's tests and benchmark plant: the chain's constants
// (apart enough that a wrong one shows), the up vector -y, the marker
// asset's and model's names, a high-resolution display, and the marker
// model registered by hand as one part of no meshes.
#include <bit>
#include <cstdint>
#include <string>

#include "aesk_testing/translated/game_data.h"
#include "records/assets.h"
#include "records/effect_tasks.h"
#include "records/marker_chain.h"
#include "halden/translated.h"

namespace marker_chain_test {

struct ChainValues {
    static constexpr float lay_length = 2.0f, pull_speed = 3.0f, pull_search = 50.0f, pull_floor = 0.5f;
    static constexpr float marker_gravity = 9.0f, end_gravity = 12.0f;
    static constexpr float thickness_min = 1.0f, thickness_max = 4.0f, test_fraction = 0.5f;
    static constexpr float distance_offset = 10.0f, distance_scale = 0.1f;
};

// The registry holds only `name`, whose record at `model` is one part of
// no meshes.
inline void register_marker_model(std::uint8_t* rdram, std::uint32_t model, const std::string& name) {
    using namespace translated::records;
    const auto half = [rdram](std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); };
    const auto word = [rdram](std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, mips::addr(a), v); };
    for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) half(ModelRegistry::bucket(b), ModelRegistry::none);
    std::uint32_t sum = 0;
    for (unsigned char c : name) sum += c;
    half(ModelRegistry::bucket(sum % ModelRegistry::bucket_count), 0);
    half(ModelRegistry::entry(0) + ModelRegistry::next, ModelRegistry::none);
    word(ModelRegistry::entry(0) + ModelRegistry::record, model);
    for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) word(model + a, 0);
    translated::testing::plant_name(rdram, model + ModelRecord::name, name);
    half(model + ModelRecord::flags, ModelRecord::single_part);
}

// `pull_search` is the search distance: a benchmark's target lies farther.
inline void plant_marker_chain_world(std::uint8_t* rdram, std::uint32_t model, float pull_search = ChainValues::pull_search) {
    using namespace translated::records;
    using translated::testing::float_datum;
    using V = ChainValues;
    using K = MarkerChainConstants;
    translated::testing::plant(
        rdram, {float_datum(K::lay_length, V::lay_length, "a marker every two units"),
                float_datum(K::pull_speed, V::pull_speed, "three units a unit of time"),
                float_datum(K::pull_search, pull_search, "points farther are not seen"),
                float_datum(K::pull_floor, V::pull_floor, "a marker this near stays"),
                float_datum(K::marker_gravity, V::marker_gravity, "the markers fall"),
                float_datum(K::end_gravity, V::end_gravity, "the end point falls faster"),
                float_datum(K::thickness_min, V::thickness_min, "never thinner"),
                float_datum(K::thickness_max, V::thickness_max, "never thicker"),
                float_datum(K::test_fraction, V::test_fraction, "half way"),
                float_datum(K::distance_offset, V::distance_offset, "thickness 0 at ten units"),
                float_datum(K::distance_scale, V::distance_scale, "one more every ten units"),
                float_datum(MarkerChain::up_vector, 0.0f, "up: -y"), float_datum(MarkerChain::up_vector + 4, -1.0f, "up: -y"),
                float_datum(MarkerChain::up_vector + 8, 0.0f, "up: -y")});
    translated::testing::plant_name(rdram, K::asset_name, "obj/marker");
    translated::testing::plant_name(rdram, K::model_name, "marker");
    mips::store_u32(rdram, mips::addr(GlowLightData::display_mode), K::display_high_resolution);
    register_marker_model(rdram, model, "marker");
}

}  // namespace marker_chain_test
