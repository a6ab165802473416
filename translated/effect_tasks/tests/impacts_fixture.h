#pragma once
// The scene the impact, debris and pair tests run in: the effect tasks'
// world over a planted ground grid (flat at height `ground`, with one
// flagged tile, cell (1, 1): world x and z from 2 to 4), a viewer at the
// origin looking along +z, the routines' constants of the game image
// (distinct plausible values), and recording stand-ins at the handlers
// whose create messages the tests read: the thrown sprite, the ring, the
// light, the pair and the debris piece (each only where a suite asks). The
// routines the bundles call are traced by name. The same scene stands
// either on the crafted task world, where no model is loaded and the model
// effects the bundles start end at once, or on the world that loads the
// asset writer's model, where they live and their blocks are read.
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/stand_ins.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "effect_tasks/tests/loaded_model_fixture.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/ground_sprites.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/object_state_record.h"
#include "records/terrain.h"

namespace effect_tasks_test {

using translated::testing::StandInRegisters;

inline constexpr float ground = 7.0f;

// The constants: each with its reason.
struct ImpactValues {
    static constexpr float flagged_depth = 0.125f;
    static constexpr float spray_distance = 10.0f, spray_count = 20.0f, spray_centre = 64.0f, spray_divisor = 64.0f,
                           spray_least = 0.03125f;
    static constexpr float hit_sprite = 0.75f, interval = 0.5f, half = 1.5f, debris_up = -3.0f, burst_c = 0.6f,
                           spray_height = 5.0f;
    static constexpr float ring_side = 0.25f, ring_up = 0.375f, ring_age = 0.625f, ring_widening = 2.5f;
    static constexpr float mark_depth = 1.0f, mark_radius = 6.0f, mark_speed = 20.0f;
};

// The model table entries of the bundles' model effects (the spray's, the
// explosion's two and the random impact's), all naming the name at
// `name_at`, the one the asset writer's model goes by.
inline void plant_impact_models(std::uint8_t* rdram, std::uint32_t name_at) {
    translated::testing::plant_name(rdram, name_at, "cab");
    for (const std::uint32_t model : {ImpactData::spray_model, ImpactData::explosion_model_a, ImpactData::explosion_model_b,
                                      RandomImpactData::model}) {
        mips::store_u32(rdram, mips::addr(ModelEffectData::model_table + 4 * (model & ModelEffectData::type_mask)), name_at);
    }
}
inline constexpr std::uint32_t impact_model_name = 0x80598B00u;

template <class Base>
class ImpactsWorld : public Base {
protected:
    static constexpr std::uint32_t viewer = 0x80598000u, vectors = 0x80598200u, colour_bytes = 0x80598400u;
    static constexpr std::uint32_t texture_indexes = 0x80598600u, colour_table = 0x80598800u;

    translated::testing::StandIns stand_ins;
    // One create message of a stood-in handler: its argument block, and
    // the three floats its first word points at (the sprites', rings' and
    // pieces' position, the pair's frame).
    struct Made {
        std::string name;
        std::vector<std::uint8_t> block;
        float at[3];
        float next[3];  // what the second word points at, when it is an address
        std::uint32_t address;  // the block's
        std::uint32_t bytes[2];  // the four bytes the second and third words point at, as a word
    };
    std::vector<Made> made;
    static inline std::vector<std::string> traced;
    static inline const std::set<std::string>* watched = nullptr;

    // The handlers a suite stands in for, by name: "sprite", "ring",
    // "light", "pair", "debris", "mark" (the fading ground sprite).
    virtual std::set<std::string> isolated() const { return {"sprite", "ring", "light", "pair", "debris", "mark"}; }

    void SetUp() override {
        Base::SetUp();
        translated::testing::plant_ground_game_data(this->rdram);
        translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(8, 8);
        g.height_base = ground;
        g.tile_at(1, 1).flags = TerrainTileDescriptor::reaches_surface;
        translated::testing::plant_ground_grid(this->rdram, g);
        const std::set<std::string> iso = isolated();
        const auto handler = [&](const char* n, std::uint32_t vram, std::uint32_t size) {
            if (iso.count(n) == 0) return;
            stand_ins.add_in_place_of_landed(
                {n, vram, translated::section_main, 0, {}, {}, {},
                 [this, n, size](std::uint8_t* rd, StandInRegisters& r) {
                     r.set_v0(1);
                     if (static_cast<std::uint32_t>(r.a(1)) != task_msg_create) return;
                     const mips::gpr a = r.record(2, size);
                     Made m{n, {}, {0, 0, 0}, {0, 0, 0}, mips::lo32(a), {0, 0}};
                     for (std::uint32_t i = 0; i < size; ++i) m.block.push_back(mips::lbu(rd, a + i));
                     pointed_bytes(rd, a, m);
                     for (const std::uint32_t w : {0u, 4u}) {
                         const std::uint32_t p = mips::lo32(mips::lw(rd, a + w));
                         if (p < 0x80000000u || p >= 0x80800000u) continue;
                         for (int k = 0; k < 3; ++k) (w == 0 ? m.at : m.next)[k] = support_float(rd, p + 4 * k);
                     }
                     made.push_back(m);
                 }},
                "the tests read the block each create message hands the handler");
        };
        handler("sprite", ThrownSpriteData::handler, ThrownSpriteArgs::size);
        handler("ring", RingEffectData::handler, RingEffectArgs::size + 12);
        handler("light", LightTaskData::handler, LightParameters::size);
        handler("pair", MirroredPairData::handler, PairSpawnRecord::size);
        handler("debris", DebrisData::handler, DebrisArgs::size);
        handler("mark", GroundSpriteTask::fading_handler, FadingSpriteArgs::size);
        stand_ins.bind();
        this->write_u8(expanded_memory_flag, 1);
        this->write_u32(mission_number, 3);
        this->write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, player_task);
        this->write_u32(ParticleGlobals::effect_texture_indexes, texture_indexes);
        this->write_u32(ParticleGlobals::effect_colour_table, colour_table);
        this->write_u32(AimPointData::current_viewer, viewer);
        for (int k = 0; k < 12; ++k) this->write_float(viewer + AimPointData::viewer_matrix + mtx43::element(k), 0.0f);
        for (int k : {0, 4, 8}) this->write_float(viewer + AimPointData::viewer_matrix + mtx43::element(k), 1.0f);
        plant_impact_constants();
        plant_impact_models(this->rdram, impact_model_name);
        traced.clear();
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }
    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        Base::TearDown();
    }

    static void pointed_bytes(std::uint8_t* rd, mips::gpr a, Made& m) {
        for (int k = 0; k < 2; ++k) {
            const std::uint32_t p = mips::lo32(mips::lw(rd, a + 4 + 4 * k));
            if (p < 0x80000000u || p >= 0x80800000u) continue;
            for (std::uint32_t b = 0; b < 4; ++b) m.bytes[k] = m.bytes[k] << 8 | mips::lbu(rd, mips::addr(p + b));
        }
    }
    static float support_float(std::uint8_t* rd, std::uint32_t a) {
        return std::bit_cast<float>(mips::load_u32(rd, mips::addr(a)));
    }

    // The routines of the bundles, in the order they start.
    static void on_routine(const char* name) {
        static const std::set<std::string> names = {
            "func_80058C7C", "func_800684A4", "func_80061160", "func_80066E84", "func_80068250", "func_80069100",
            "func_8006894C", "func_80067184", "func_800864BC", "func_8006B4C8", "func_8006933C", "func_8003908C",
            "func_8004E714"};
        if (names.count(name) != 0) traced.emplace_back(name);
    }
    std::size_t traced_count(const std::string& n) const {
        return static_cast<std::size_t>(std::count(traced.begin(), traced.end(), n));
    }
    std::vector<Made> made_by(const std::string& n) const {
        std::vector<Made> out;
        for (const Made& m : made)
            if (m.name == n) out.push_back(m);
        return out;
    }
    void forget() {
        made.clear();
        traced.clear();
        stand_ins.clear();
    }

    void plant_impact_constants() {
        using I = ImpactData;
        using V = ImpactValues;
        const std::pair<std::uint32_t, float> values[] = {
            {I::flagged_depth, V::flagged_depth},
            {I::spray_distance, V::spray_distance},
            {I::spray_count, V::spray_count},
            {I::spray_size_centre, V::spray_centre},
            {I::spray_size_divisor, V::spray_divisor},
            {I::spray_least_size, V::spray_least},
            {I::spray_model_initial, 0.5f},
            {I::spray_model_end, 1.5f},
            {I::spray_model_middle, 0.875f},
            {I::spray_model_duration, 0.25f},
            {I::hit_sprite_scale, V::hit_sprite},
            {I::ground_sprite_interval, V::interval},
            {I::ground_sprite_half, V::half},
            {I::debris_up, V::debris_up},
            {I::burst_c, V::burst_c},
            {I::spray_height, V::spray_height},
            {I::ring_scale_side, V::ring_side},
            {I::ring_scale_up, V::ring_up},
            {I::ring_age_rate, V::ring_age},
            {I::ring_widening, V::ring_widening},
            {I::explosion_a_initial, 1.25f},
            {I::explosion_a_end, 2.25f},
            {I::explosion_a_duration, 0.375f},
            {I::explosion_b_initial, 3.25f},
            {I::explosion_b_end, 4.25f},
            {I::explosion_b_middle, 5.25f},
            {I::mark_depth, V::mark_depth},
            {I::mark_radius, V::mark_radius},
            {I::mark_speed, V::mark_speed},
        };
        for (const auto& [at, v] : values) this->write_float(at, v);
        for (std::uint32_t k = 0; k < 4; ++k) {
            this->write_u8(I::spray_colour_1 + k, static_cast<std::uint8_t>(0x11 + k));
            this->write_u8(I::spray_colour_2 + k, static_cast<std::uint8_t>(0x21 + k));
            this->write_u8(I::explosion_colour + k, static_cast<std::uint8_t>(0x31 + k));
        }
        this->write_u32(I::mark_colours, 0x80598A00u);
    }

    std::uint32_t vec(std::uint32_t slot, float x, float y, float z) {
        const std::uint32_t a = vectors + 12 * slot;
        this->write_float(a, x);
        this->write_float(a + 4, y);
        this->write_float(a + 8, z);
        return a;
    }
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
    static std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    }
    static float fword(const std::vector<std::uint8_t>& b, std::size_t at) { return std::bit_cast<float>(word(b, at)); }
    static std::uint32_t half(const std::vector<std::uint8_t>& b, std::size_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }

    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args,
                      std::initializer_list<std::uint32_t> stack = {}) {
        this->set_args(args);
        std::size_t i = 0;
        for (std::uint32_t w : stack) this->set_stack_arg(i++, w);
        this->call(fn);
        return this->v0();
    }
    static constexpr std::uint32_t player_task = 0x0042, other_task = 0x0043;
};

// On the crafted task world the registry is empty: the model effects the
// bundles start find no model and end at once, each with its one line.
// Those lines stay in the output: holding the stream back until the test
// ends would lose whatever a run that stops early (a sanitizer's report)
// has written.
class ImpactsTest : public ImpactsWorld<EffectTasksTest> {
protected:
    void SetUp() override {
        ImpactsWorld::SetUp();
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
    }
};

// On the world that loads the asset writer's model the bundles' model
// effects live, each on the particle list with its own instance, and the
// tests read their blocks.
class LoadedImpactsTest : public ImpactsWorld<LoadedModelTest> {
protected:
    static constexpr float life = 1.0f;
    void SetUp() override {
        ImpactsWorld::SetUp();
        write_float(ModelEffectData::life, life);
    }
    // The body on the game thread, the model loaded and the list made.
    void on_game_thread(const std::function<void()>& body) {
        LoadedModelTest::run([&] {
            begin(ModelEffectData::list_head);
            body();
        });
    }
    using Effect = ModelEffectSeen;
    // The model effects made since the last call.
    std::vector<Effect> new_effects() {
        std::vector<Effect> out;
        for (const Effect& e : model_effects())
            if (known.insert(e.handle).second) out.push_back(e);
        return out;
    }

private:
    std::set<std::uint32_t> known;
};

}  // namespace effect_tasks_test
