// The projectile's end with the asset writer's model loaded, in the impact
// tests' scene: after a hit its explosion's two model effects, made by
// their real handler, stand at the projectile; without one there are none.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effect_tasks/tests/impacts_fixture.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "shots/shots.h"
#include "shots/tests/shots_game_data.h"

namespace {

using namespace effect_tasks_test;
using P = ProjectileData;

class ProjectileEnd : public LoadedImpactsTest {
protected:
    // The projectile's task record and its block, as its creation leaves
    // them where the end reads them.
    static constexpr std::uint32_t record = 0x80597000u, data = 0x80597100u;

    void SetUp() override {
        LoadedImpactsTest::SetUp();
        shots_test::plant_shots_game_data(rdram);
    }
    std::vector<Effect> end_of(std::uint32_t type, bool hit, const float (&at)[3]) {
        for (std::uint32_t w = 0; w < GameTaskRecord::size; w += 4) write_u32(record + w, 0);
        for (std::uint32_t w = 0; w < P::size; w += 4) write_u32(data + w, 0);
        write_u32(record + GameTaskRecord::data, data);
        for (int k = 0; k < 3; ++k) write_float(data + P::position + 4 * k, at[k]);
        write_u8(data + P::type_code, static_cast<std::uint8_t>(type));
        write_u8(data + P::has_hit, hit ? 1 : 0);
        call_v0(func_80055338, {record, task_msg_end, 0});
        return new_effects();
    }
};

TEST_F(ProjectileEnd, AfterAHitTheExplosionsTwoModelEffectsStandAtTheProjectile) {
    const float at[3] = {4.5f, ground - 3.0f, 30.25f};
    std::vector<Effect> eight, nine, missed;
    on_game_thread([&] {
        eight = end_of(8, true, at);
        nine = end_of(9, true, at);
        missed = end_of(9, false, at);
    });
    EXPECT_TRUE(missed.empty()) << "no hit, no explosion";
    for (const auto* effects : {&eight, &nine}) {
        ASSERT_EQ(effects->size(), 2u);
        std::vector<std::uint32_t> models;
        for (const Effect& e : *effects) {
            models.push_back(e.model);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(e.at[k], at[k]) << k;
            EXPECT_NE(e.instance, 0u);
        }
        EXPECT_TRUE((models == std::vector<std::uint32_t>{ImpactData::explosion_model_a, ImpactData::explosion_model_b} ||
                     models == std::vector<std::uint32_t>{ImpactData::explosion_model_b, ImpactData::explosion_model_a}));
    }
}

}  // namespace
