#pragma once
// The cutscene effects' bench: the effects' world (the task system made by
// its own inits, the group list and particle pool, the sprite particles'
// list and constants, a planted random seed), a cutscene's loaded data and
// actor array in RDRAM, the overlay's effect constants (distinct plausible
// values, each its reason), and named objects: tasks of the test handler,
// children of the objects' task, whose records point at their names and
// points.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/game_data.h"
#include "cutscene/cutscene.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "effects/tests/effects_fixture.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

namespace cutscene_effects_test {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::RandomDraws;
using translated::testing::RecordedCall;

class CutsceneEffectsTest : public effects_test::EffectsTest {
protected:
    static constexpr std::uint32_t data = 0x80600000u, states = 0x80610000u, names = 0x80620000u;
    static constexpr std::uint32_t records_at = 0x80621000u, vectors = 0x80622000u, state_record = 0x80623000u;
    static constexpr std::uint32_t colour_file = 0x80624000u, texture_file = 0x80625000u;
    static constexpr std::uint32_t planted_seed = 0x2468ACE1u;
    std::uint32_t actors = 3;

    void SetUp() override {
        EffectsTest::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::plant(rdram, effect_tasks_test::sprite_game_data());
        write_u16(SpriteParticle::list_head, call_v0(func_800359C8, {0}));
        write_u32(random_seed, planted_seed);
        write_u32(ParticleGlobals::effect_colour_table, colour_file);
        write_u32(ParticleGlobals::effect_texture_indexes, texture_file);
        // No model is registered: a piece's model is the test's to give.
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        plant_constants();
        set_actors(actors);
        write_u32(state_record, 0);
        for (std::uint32_t i = 0; i < CutsceneEmitter::count; ++i) write_u16(CutsceneEmitter::at(i) + CutsceneEmitter::kind, 0);
        for (std::uint32_t t = 0; t < 3; ++t) write_u32(CutsceneSpawnData::colour_tables + 4 * t, 0);
    }

    // The cutscene's data and actor array with n actors, each placed by a
    // plain translation matrix and without an effect.
    void set_actors(std::uint32_t n) {
        actors = n;
        write_u32(CutsceneAddresses::loaded_data, data);
        write_u32(CutsceneAddresses::actor_states, states);
        write_u16(data + CutsceneData::actor_count, static_cast<std::uint16_t>(n));
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t s = states + CutsceneActorState::size * k;
            for (std::uint32_t w = 0; w < CutsceneActorState::size; w += 4) write_u32(s + w, 0);
            write_u16(s + CutsceneActorState::effect_task, CutsceneActorState::no_handle);
            place_actor(k, 10.0f * k, 1.0f, -5.0f);
        }
    }
    void place_actor(std::uint32_t k, float x, float y, float z) {
        const std::uint32_t m = states + CutsceneActorState::size * k + CutsceneActorState::world_matrix;
        const float v[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
        for (int i = 0; i < 12; ++i) write_float(m + 4 * i, v[i]);
        const std::uint32_t p = states + CutsceneActorState::size * k + CutsceneActorState::world_position;
        write_float(p, x), write_float(p + 4, y), write_float(p + 8, z);
    }
    std::uint32_t actor(std::uint32_t k) const { return states + CutsceneActorState::size * k; }

    // The overlay's constants: every float the effects read, a distinct
    // value (1 + its offset in the block / 1024), with the few that decide
    // a path set apart.
    void plant_constants() {
        for (std::uint32_t a = 0x80096550; a < 0x80096960; a += 4) write_float(a, 1.0f + static_cast<float>(a - 0x80096550) / 1024.0f);
        using C = CutsceneEmitterData;
        write_float(C::random_centre, 64.0f);  // (r & 0x7F) about its middle
        write_float(C::one, 1.0f);
        write_float(C::burst_period, 0.5f);
        write_float(C::flight_rate, 2.0f);     // a piece flies half a time unit
        write_float(C::rest_time, 3.0f);       // and rests three frames
        write_float(C::throw_period, 0.25f);
        write_float(C::piece_life, 100.0f);
        write_float(CutsceneScriptedEffectData::k3_centre, 64.0f);
        write_float(CutsceneScriptedEffectData::k5_centre, 64.0f);
        for (const std::uint32_t d : {CutsceneSpawnData::k1_fall, CutsceneSpawnData::k3_fall})
            write_double(d, 0.1 + (d - 0x80096550) / 1024.0);
        for (const std::uint32_t d : {CutsceneScriptedEffectData::k3_rate, CutsceneScriptedEffectData::k3_size_base,
                                      CutsceneScriptedEffectData::k3_size_factor, CutsceneScriptedEffectData::k3_size,
                                      CutsceneScriptedEffectData::k3_life_base, CutsceneScriptedEffectData::k3_life})
            write_double(d, 0.3 + (d - 0x80096550) / 1000.0);
        for (std::uint32_t k = 0; k < 4; ++k) write_u8(CutsceneScriptedEffectData::colour + k, static_cast<std::uint8_t>(0xA1 + k));
        translated::testing::plant_name(rdram, CutsceneEmitterData::piece_name, "piece");
    }

    // A named object: a task of the test handler among the children of the
    // objects' task, its record's object word pointing at its point and its
    // instance word at a descriptor that names it.
    std::uint32_t object(const std::string& name, float x, float y, float z) {
        if (objects_head_ == no_task) {
            objects_head_ = call_v0(func_800359C8, {0});
            write_u16(CutsceneScriptedEffectData::object_list, static_cast<std::uint16_t>(objects_head_));
        }
        const std::uint32_t h = create(5);
        const std::uint32_t at = records_at + 0x40 * object_count_++;
        translated::testing::plant_name(rdram, at + 0x10, name);
        write_u32(at, at + 0x10);
        write_float(at + 0x30, x), write_float(at + 0x34, y), write_float(at + 0x38, z);
        const std::uint32_t record = record_of(h);
        write_u32(record + GameTaskRecord::instance, at);
        write_u32(record + GameTaskRecord::object, at + 0x30);
        call_v0(func_80035A54, {objects_head_, record});
        return h;
    }
    // The names the scripted effects look for.
    void plant_object_names() {
        translated::testing::plant_name(rdram, CutsceneScriptedEffectData::first_name, "tower");
        translated::testing::plant_name(rdram, CutsceneScriptedEffectData::second_name, "gate");
        translated::testing::plant_name(rdram, CutsceneScriptedEffectData::third_name, "bridge");
    }

    std::uint32_t vec(std::uint32_t slot, float x, float y, float z) {
        const std::uint32_t a = vectors + 12 * slot;
        write_float(a, x), write_float(a + 4, y), write_float(a + 8, z);
        return a;
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    static float as_float(std::uint32_t w) { return std::bit_cast<float>(w); }

    // An emitter record in the table's slot.
    void put_emitter(std::uint32_t slot, std::uint32_t kind, std::uint32_t parameter, float life, float x = 1, float y = 2,
                     float z = 3) {
        const std::uint32_t e = CutsceneEmitter::at(slot);
        for (std::uint32_t w = 0; w < CutsceneEmitter::size; w += 4) write_u32(e + w, 0);
        write_u16(e + CutsceneEmitter::kind, kind);
        write_u16(e + CutsceneEmitter::parameter, parameter);
        write_float(e + CutsceneEmitter::position, x);
        write_float(e + CutsceneEmitter::position + 4, y);
        write_float(e + CutsceneEmitter::position + 8, z);
        write_float(e + CutsceneEmitter::life, life);
    }
    std::uint32_t kind_of(std::uint32_t slot) const { return read_u16(CutsceneEmitter::at(slot) + CutsceneEmitter::kind); }

    void update(float step) { call_v0(ovl2_func_8009CCEC, {state_record, bits(step)}); }

    // The calls of the named routines while body runs.
    std::vector<RecordedCall> recorded(const std::function<void()>& body, std::initializer_list<std::string_view> names_of) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        body();
        recorder.trace(false);
        return recorder.named(names_of);
    }

    std::uint32_t objects_head_ = no_task, object_count_ = 0;
};

}  // namespace cutscene_effects_test
