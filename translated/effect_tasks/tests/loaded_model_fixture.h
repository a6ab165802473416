#pragma once
// The world of the effect tests that load the asset writer's model through
// the file system and run on the game thread: the sky tests' view behind a
// draw context, the frame routines' data, angles in fractions of a turn,
// the task system made by its inits and a particle list of the test's own.
#include <cstdint>
#include <vector>

#include "assets/tests/assets_frame_data.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace effect_tasks_test {

class LoadedModelTest : public texture_files_test::TextureFilesTest {
protected:
    static constexpr std::uint32_t view = 0x80592000u, context = 0x80592200u, step_word = 0x80592400u;
    std::uint32_t list = 0;

    std::vector<system_test::FixtureFile> extra_files() override {
        return {{"ships/abc.txf", assets_test::fixture_file("abc.txf")}, {"ships/abc.mdf", assets_test::fixture_file("abc.mdf")}};
    }

    void SetUp() override {
        TextureFilesTest::SetUp();
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        translated::testing::plant(rdram, assets_test::frame_game_data());
        translated::testing::plant(rdram, turn_angle_game_data());
        write_u32(context + ViewDrawContext::view, view);
        write_u8(expanded_memory_flag, 1);
    }

    // On the game thread: the model loaded, the task system started and
    // the particle list at `list_head`.
    void begin(std::uint32_t list_head) {
        start();
        load("ships/abc");
        call(func_80035930);
        call(func_80037124);
        list = call_v0(func_800359C8, {0});
        write_u16(list_head, list);
    }

    std::uint32_t slot(std::uint32_t h) const { return read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * h; }
    std::uint32_t task_record(std::uint32_t h) const { return read_u32(slot(h) + GameTaskSlot::record); }
    std::uint32_t block(std::uint32_t h) const { return read_u32(task_record(h) + GameTaskRecord::data); }
    // On the particle list, where an effect stays while it lives.
    bool on_list(std::uint32_t h) const {
        std::uint32_t n = 0;
        for (std::uint32_t s = list; s != no_task && n < 4096; s = read_u16(slot(s) + GameTaskSlot::next), ++n) {
            const std::uint32_t r = task_record(s);
            if (r != 0 && read_u16(r + GameTaskRecord::own) == h) return true;
        }
        return false;
    }
    void update(float dt) {
        write_float(step_word, dt);
        call_v0(func_80035CAC, {list, task_msg_step, step_word});
    }

    // What a model effect's task and block hold; the object word as its
    // place in the block.
    struct ModelEffectSeen {
        bool listed = false;
        std::uint32_t handle = 0, handler = 0, priority = 0, object = 0;
        std::uint32_t model = 0, colour = 0, instance = 0;
        float initial = 0, growth = 0, rate = 0, remaining = 0;
        float basis[EffectBasisRecord::size / 4] = {};
        float at[3] = {0, 0, 0};  // the basis's position
    };
    ModelEffectSeen model_effect(std::uint32_t h) const {
        using M = ModelEffectState;
        ModelEffectSeen e;
        const std::uint32_t r = task_record(h), D = block(h);
        e.listed = on_list(h);
        e.handle = h;
        e.handler = read_u32(r + GameTaskRecord::handler);
        e.priority = read_u8(r + GameTaskRecord::priority);
        e.object = read_u32(r + GameTaskRecord::object) - D;
        e.model = read_u32(D + M::model);
        e.colour = read_u32(D + M::colour);
        e.instance = read_u32(D + M::instance);
        e.initial = read_float(D + M::initial);
        e.growth = read_float(D + M::growth);
        e.rate = read_float(D + M::rate);
        e.remaining = read_float(D + M::remaining);
        for (std::uint32_t k = 0; k < EffectBasisRecord::size / 4; ++k) e.basis[k] = read_float(D + M::basis + 4 * k);
        for (std::uint32_t k = 0; k < 3; ++k) e.at[k] = e.basis[EffectBasisRecord::position / 4 + k];
        return e;
    }
    // The model effects on the particle list.
    std::vector<ModelEffectSeen> model_effects() const {
        std::vector<ModelEffectSeen> out;
        std::uint32_t n = 0;
        for (std::uint32_t s = list; s != no_task && n < 4096; s = read_u16(slot(s) + GameTaskSlot::next), ++n) {
            const std::uint32_t r = task_record(s);
            if (r != 0 && read_u32(r + GameTaskRecord::handler) == ModelEffectData::handler)
                out.push_back(model_effect(read_u16(r + GameTaskRecord::own)));
        }
        return out;
    }
};

}  // namespace effect_tasks_test
