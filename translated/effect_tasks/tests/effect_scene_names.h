#pragma once
// The effect scene's names over the asset writer's "abc" files and the
// texture files' frame set "tx/ring", as a scene's set-up reads them.
#include <cstdint>

#include "aesk_testing/translated/game_data.h"
#include "records/effect_tasks.h"

namespace effect_tasks_test {

inline void plant_effect_scene_names(std::uint8_t* rdram) {
    using S = translated::records::EffectSceneData;
    using translated::testing::plant_name;
    plant_name(rdram, S::asset_name, "ships/abc");
    plant_name(rdram, S::resource_asset, "ships/abc");
    plant_name(rdram, S::ring_model, "cab");
    plant_name(rdram, S::ring_texture, "wing_img");
    plant_name(rdram, S::ring_frames, "tx/ring");
}

}  // namespace effect_tasks_test
