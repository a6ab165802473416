#pragma once
// The effect scene's names as the gallery's creation reads them, over the
// asset writer's "abc" file and the texture files' frame set "tx/ring":
// the scene's set-up runs over what the screen's set-up leaves.
#include <cstdint>

#include "aesk_testing/translated/game_data.h"
#include "records/effect_tasks.h"
#include "records/effects.h"

namespace gallery_test {

inline void plant_effect_scene_names(std::uint8_t* rdram, std::uint32_t texture_indexes) {
    using namespace translated::records;
    using S = EffectSceneData;
    using translated::testing::plant_name;
    plant_name(rdram, S::asset_name, "ships/abc");
    plant_name(rdram, S::resource_asset, "ships/abc");
    plant_name(rdram, S::ring_model, "cab");
    plant_name(rdram, S::ring_texture, "wing_img");
    plant_name(rdram, S::ring_frames, "tx/ring");
    mips::sw(rdram, mips::addr(ParticleGlobals::effect_texture_indexes), mips::sx32(texture_indexes));
    mips::sw(rdram, mips::addr(S::feature_patches), 0);
}

}  // namespace gallery_test
