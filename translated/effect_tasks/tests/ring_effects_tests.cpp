// Ring effects with the asset writer's model read through the file system,
// on the particle list of the real task system, over a planted ground grid:
// an expanding ring's life to the tick, its widening and fading and the
// instance matrix of its draw; mode 3's colour and arc; mode 2's one flash
// (the real model effect it starts, on the same list); the memory
// guard on exact sizes; and the ring that follows a task: on the ground,
// showing over flagged tiles, fading twice as fast elsewhere, ending with
// its task and releasing its instance.
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/math_game_data.h"
#include "assets/tests/assets_frame_data.h"
#include "effect_tasks/effect_tasks.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/display_list.h"
#include "records/heap_block.h"
#include "heap/heap.h"
#include "records/level.h"
#include "records/math_records.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"
#include "effect_tasks/tests/loaded_model_fixture.h"
#include "halden/sections.h"

namespace {

using namespace translated::records;
using R = RingEffectData;
using D = RingEffectBlock;
using A = RingEffectArgs;

constexpr std::uint32_t args = 0x80592500u, vectors = 0x80592600u, colours = 0x80592700u, object = 0x80592800u;
constexpr std::uint32_t follower_vram = 0x80781000u;

// The ring's constants: distinct, so that a constant taken from the wrong
// word shows.
constexpr float life = 1.0f, full = 255.0f, least_arc = 0.02f, least_height = 0.01f;
constexpr float flash_age = 0.5f, flash_drop = 0.25f, flash_scale = 2.0f, flash_time = 1.0f, flash_time_scale = 0.5f;
constexpr float half_band = 0.125f, visibility_start = 0.5f, follow_one = 1.0f;
constexpr float ground = 7.0f;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void follower(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = 1; }

class Rings : public effect_tasks_test::LoadedModelTest {
protected:
    void SetUp() override {
        LoadedModelTest::SetUp();
        using translated::testing::float_datum;
        std::vector<translated::testing::GameDatum> d = translated::testing::asin_game_data();
        const std::pair<std::uint32_t, float> values[] = {
            {R::wobble_centre, 64.0f}, {R::wobble_scale, 1.0f / 64}, {R::visibility_start, visibility_start},
            {R::basis_one, 1.0f}, {R::arc_end, float(M_PI)}, {R::follow_one, follow_one}, {R::wobble_wrap, 1.0f},
            {R::wobble_rate, 0.5f}, {R::wobble_angle, float(M_PI)}, {R::wobble_half, 0.5f},
            {R::least_height, least_height}, {R::life, life}, {R::alpha_full, full}, {R::alpha_bound, 2147483648.0f},
            {R::least_arc, least_arc}, {R::flash_age, flash_age}, {R::flash_drop, flash_drop},
            {R::flash_scale, flash_scale}, {R::flash_time, flash_time}, {R::flash_time_scale, flash_time_scale},
            {R::flash_depth, half_band}};
        for (const auto& [at, v] : values) d.push_back(float_datum(at, v, "the ring's plausible constant"));
        translated::testing::plant(rdram, d);
        translated::testing::plant_name(rdram, R::model_name, "cab");
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(8, 8);
        g.height_base = ground;
        // One flagged tile: cell (1, 1), world x and z from 2 to 4.
        g.tile_at(1, 1).flags = TerrainTileDescriptor::reaches_surface;
        translated::testing::plant_ground_grid(rdram, g);
        vantor::bind_function_address(follower_vram, follower);
    }

    // On the test's game thread: the assets and the task system with the
    // particle list.
    void begin() { LoadedModelTest::begin(R::list_head); }

    std::uint32_t vec(std::uint32_t slot, float x, float y, float z) {
        const std::uint32_t a = vectors + 12 * slot;
        write_float(a, x);
        write_float(a + 4, y);
        write_float(a + 8, z);
        return a;
    }
    struct Make {
        std::uint32_t mode = 1;
        float scale[3] = {1.0f, 0.5f, 1.0f};
        float position[3] = {3.0f, 5.0f, 20.0f};
        std::uint32_t colour = 0;
        float widening = 2.0f, age_rate = 0.25f, amplitude = 1.0f;
        std::uint32_t follow = no_task;
    };
    // The creators' form: the block on the stack, flags 1, priority 15.
    std::uint32_t ring(const Make& m) {
        write_u32(args + A::scale, vec(0, m.scale[0], m.scale[1], m.scale[2]));
        write_u32(args + A::position, vec(1, m.position[0], m.position[1], m.position[2]));
        write_u32(args + A::colour, m.colour);
        write_float(args + A::widening, m.widening);
        write_float(args + A::age_rate, m.age_rate);
        write_float(args + A::amplitude, m.amplitude);
        write_u16(args + A::follow, m.follow);
        write_u16(args + A::mode - 1, m.mode);
        return call_v0(func_800373BC, {R::handler, args, 1, 15});
    }
    void draw() { call_v0(func_80035CAC, {list, task_msg_draw, context}); }
    // The model effects on the particle list, by handle.
    std::vector<std::uint32_t> flashes() const {
        std::vector<std::uint32_t> out;
        for (const ModelEffectSeen& e : model_effects()) out.push_back(e.handle);
        return out;
    }
    std::uint32_t instances() { return read_u16(record_of("cab") + ModelRecord::instance_count); }
    float matrix(std::uint32_t inst, int r, int c) const { return read_float(inst + ModelInstance::matrix + mtx43::rotation(r, c)); }
    void sentinel(std::uint32_t inst) {
        for (int k = 0; k < 12; ++k) write_float(inst + ModelInstance::matrix + 4 * k, -77.0f);
    }
    // A task that publishes the object the ring follows.
    std::uint32_t followed(float x, float z) {
        const std::uint32_t h = call_v0(func_800373BC, {follower_vram, 0, 1, 10});
        for (std::uint32_t w = 0; w < 48; w += 4) write_float(object + w, 0.0f);
        move(x, z);
        write_u32(task_record(h) + GameTaskRecord::object, object);
        return h;
    }
    void move(float x, float z) {
        write_float(object, x);
        write_float(object + 4, -50.0f);
        write_float(object + 8, z);
    }
};

TEST_F(Rings, AnExpandingRingLivesTheTicksItsAgeRateGivesAndTheLastTickChangesNothing) {
    run([&] {
        begin();
        for (const float rate : {0.25f, 0.3f, 0.125f}) {
            SCOPED_TRACE(rate);
            // The ticks the age takes to reach the life, in float as it grows.
            int ticks = 0;
            for (float age = 0.0f; age < life; ++ticks) age = age + 1.0f * rate;
            Make m;
            m.age_rate = rate;
            const std::uint32_t h = ring(m);
            ASSERT_TRUE(on_list(h));
            const std::uint32_t D_ = block(h);
            EXPECT_EQ(read_u32(D_ + D::colour), 0xFFFFFFFFu);
            EXPECT_NE(read_u32(D_ + D::instance), 0u);
            float x = 1.0f, last_x = 0.0f, last_z = 0.0f;
            std::uint32_t last_alpha = 0;
            int lived = 0;
            for (int t = 1; t <= 100; ++t) {
                last_x = read_float(D_ + D::scale);
                last_z = read_float(D_ + D::scale + 8);
                last_alpha = read_u8(D_ + D::colour + 3);
                update(1.0f);
                if (!on_list(h)) break;
                ++lived;
                x = x + 2.0f * rate * 1.0f;
                EXPECT_EQ(read_float(D_ + D::scale), x) << t;
                EXPECT_EQ(read_float(D_ + D::scale + 8), x) << t;
                EXPECT_EQ(read_float(D_ + D::scale + 4), 0.5f) << "mode 1 has no arc";
                const float age = read_float(D_ + D::age);
                EXPECT_EQ(read_u8(D_ + D::colour + 3), std::uint32_t(full - age * full)) << t;
            }
            EXPECT_EQ(lived, ticks - 1);
            // The ending tick left the scale and alpha as the tick before.
            EXPECT_EQ(read_float(D_ + D::scale), last_x);
            EXPECT_EQ(read_float(D_ + D::scale + 8), last_z);
            EXPECT_EQ(read_u8(D_ + D::colour + 3), last_alpha);
        }
    });
}

TEST_F(Rings, ADrawPlacesTheInstanceByTheBasisAndItsScale) {
    std::uint32_t inst = 0;
    float m[3][3] = {}, t[3] = {};
    run([&] {
        begin();
        Make mk;
        mk.scale[0] = 1.5f;
        mk.scale[1] = 0.75f;
        mk.scale[2] = 2.5f;
        const std::uint32_t h = ring(mk);
        inst = read_u32(block(h) + D::instance);
        sentinel(inst);
        draw();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] = matrix(inst, r, c);
            t[r] = read_float(inst + ModelInstance::matrix + mtx43::translation(r));
        }
    });
    EXPECT_FLOAT_EQ(std::fabs(m[0][0]), 1.5f);
    EXPECT_FLOAT_EQ(m[1][1], 0.75f);
    EXPECT_FLOAT_EQ(m[2][2], 2.5f);
    EXPECT_EQ(t[0], 3.0f);
    EXPECT_EQ(t[1], 5.0f);
    EXPECT_EQ(t[2], 20.0f);
}

TEST_F(Rings, ModeThreeCopiesAnUnalignedColourAndStartsItsArc) {
    std::uint32_t colour = 0;
    float phase = 0, left = 0, base = 0, height = 0;
    run([&] {
        begin();
        const std::uint8_t c[4] = {0x12, 0x34, 0x56, 0x78};
        for (std::uint32_t k = 0; k < 4; ++k) write_u8(colours + 3 + k, c[k]);
        Make m;
        m.mode = 3;
        m.colour = colours + 3;
        m.scale[1] = 0.5f;
        m.amplitude = 2.0f;
        const std::uint32_t h = ring(m);
        const std::uint32_t D_ = block(h);
        colour = read_u32(D_ + D::colour);
        phase = read_float(D_ + D::phase);
        left = read_float(D_ + D::phase_left);
        base = read_float(D_ + D::flash_base);
        update(0.125f);
        height = read_float(D_ + D::scale + 4);
    });
    EXPECT_EQ(colour, 0x12345678u);
    const double p0 = std::asin(0.25);
    EXPECT_NEAR(phase, p0, 1e-5);
    EXPECT_NEAR(left, M_PI - p0, 1e-5);
    EXPECT_EQ(base, 1.0f + 2.0f);
    // After one tick the arc moved on by rate * remaining phase * dt.
    EXPECT_NEAR(height, 2.0 * std::sin(p0 + 0.25 * (M_PI - p0) * 0.125), 1e-4);
}

TEST_F(Rings, AnArcAtOrBelowZeroHeightTakesTheLeastHeight) {
    float height = 0;
    run([&] {
        begin();
        Make m;
        m.mode = 3;
        m.colour = colours;
        m.age_rate = 0.01f;
        const std::uint32_t h = ring(m);
        // A phase that the tick takes past pi.
        write_float(block(h) + D::phase, float(M_PI) - 0.0001f);
        update(1.0f);
        height = read_float(block(h) + D::scale + 4);
    });
    EXPECT_EQ(height, least_arc);
}

TEST_F(Rings, ModeTwoMakesOneFlashWhenItsAgePassesThePoint) {
    using M = ModelEffectState;
    // The flash is a model effect of table entry 0: the ring's own model,
    // with a life of 1.
    write_u32(ModelEffectData::model_table, R::model_name);
    write_float(ModelEffectData::life, 1.0f);
    write_float(ModelEffectData::spin_rate, 8.0f);
    std::vector<float> at;
    std::vector<std::uint32_t> made;
    std::uint32_t ring_instance = 0, ring_model = 0, flash_model = 0, mesh_word = 0;
    float initial = 0, growth = 0, rate = 0, remaining = 0, spin = 0, position[3] = {0, 0, 0};
    std::uint32_t model = 0, colour = 0, instance = 0, object_word = 0, flash_block = 0;
    bool lives = false;
    run([&] {
        begin();
        Make m;
        m.mode = 2;
        m.age_rate = 0.25f;
        const std::uint32_t h = ring(m);
        ring_instance = read_u32(block(h) + D::instance);
        ring_model = read_u32(ring_instance + ModelInstance::model);
        for (int t = 0; t < 3; ++t) {
            update(1.0f);
            made = flashes();
            at.push_back(float(made.size()));
        }
        EXPECT_TRUE(on_list(h));
        if (made.size() != 1) return;
        const std::uint32_t f = made[0];
        flash_block = block(f);
        initial = read_float(flash_block + M::initial);
        growth = read_float(flash_block + M::growth);
        rate = read_float(flash_block + M::rate);
        model = read_u32(flash_block + M::model);
        colour = read_u32(flash_block + M::colour) & 0xFFFFFF00u;
        instance = read_u32(flash_block + M::instance);
        flash_model = read_u32(instance + ModelInstance::model);
        mesh_word = read_u32(instance + ModelEffectData::mesh_word);
        object_word = read_u32(task_record(f) + GameTaskRecord::object);
        for (int k = 0; k < 3; ++k) position[k] = read_float(flash_block + M::basis + EffectBasisRecord::position + 4 * k);
        // Whether or not the flash had its first tick, one more of 0.5
        // takes 0.5 x its rate from what remains and turns it 0.5 x 8.
        remaining = read_float(flash_block + M::remaining);
        spin = read_float(flash_block + M::spin);
        update(0.5f);
        lives = on_list(f);
        remaining -= read_float(flash_block + M::remaining);
        spin = read_float(flash_block + M::spin) - spin;
    });
    // Ages 0.25, 0.5 (not past 0.5), 0.75: the flash on the third tick only.
    EXPECT_EQ(at, (std::vector<float>{0, 0, 1}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(bits(initial), bits(0.01f));
    // The flash size base: the first scale plus the widening, 1 + 2.
    EXPECT_EQ(bits(growth), bits(flash_scale * 3.0f - 0.01f));
    // The life of 1 over the duration.
    EXPECT_EQ(bits(rate), bits(1.0f / (flash_time_scale * (flash_time / 0.25f))));
    EXPECT_EQ(bits(position[0]), bits(3.0f));
    EXPECT_EQ(bits(position[1]), bits(5.0f - half_band - flash_drop));
    EXPECT_EQ(bits(position[2]), bits(20.0f));
    EXPECT_EQ(model, 0u);
    EXPECT_EQ(colour, 0xFFFFFF00u) << "no colour: white";
    EXPECT_NE(instance, 0u);
    EXPECT_NE(instance, ring_instance) << "the flash holds its own instance";
    EXPECT_EQ(flash_model, ring_model) << "of the model table's entry 0";
    EXPECT_EQ(mesh_word & ~ModelEffectData::mesh_keep, ModelEffectData::mesh_bits);
    EXPECT_EQ(object_word, flash_block + M::basis);
    EXPECT_TRUE(lives);
    EXPECT_EQ(remaining, 0.5f * rate);
    EXPECT_EQ(spin, 0.5f * 8.0f);
}

// The guard's sizes exactly: a heap of one free block of the given body
// size, and a display-list pool of n blocks of 264 bytes (113 are 29832
// bytes, 114 are 30096), each in place of the live ones for one creation.
TEST_F(Rings, TheGuardRefusesOnShortMemoryOnlyWithoutFollowingOrExpandedMemory) {
    constexpr std::uint32_t heap_area = 0x80560000u, pool_area = 0x80570000u;
    struct Case {
        const char* name;
        std::uint32_t expanded, largest, pool_blocks;
        bool follow, made;
    };
    const Case cases[] = {
        {"largest 19999", 0, 19999, 114, false, false},
        {"largest 20000, pool 29832", 0, 20000, 113, false, false},
        {"largest 20000, pool 30096", 0, 20000, 114, false, true},
        {"expanded memory", 1, 19999, 0, false, true},
        {"following", 0, 19999, 0, true, true},
    };
    run([&] {
        begin();
        const std::uint32_t main_head = read_u32(heap_main_head), second_head = read_u32(heap_second_head);
        const std::uint32_t pool_head = read_u32(free_blocks);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A live task first: the ring's block then comes from its data
            // page, never from the crafted heap.
            const std::uint32_t holder = followed(3.0f, 3.0f);
            Make m;
            if (c.follow) {
                m.mode = 0;
                m.follow = holder;
            }
            write_u16(heap_area + HeapBlock::flags, translated::heap::flag_free);
            write_u32(heap_area + HeapBlock::size, c.largest);
            const std::uint32_t end = heap_area + HeapBlock::header_size + c.largest;
            write_u16(end + HeapBlock::flags, translated::heap::flag_end);
            write_u32(end + HeapBlock::size, 0);
            write_u32(heap_main_head, heap_area);
            write_u32(heap_second_head, 0);
            for (std::uint32_t i = 0; i < c.pool_blocks; ++i) {
                const std::uint32_t b = pool_area + DisplayListBlock::size * i;
                write_u32(b + DisplayListBlock::next, i + 1 < c.pool_blocks ? b + DisplayListBlock::size : 0);
                write_u32(b + DisplayListBlock::previous, i == 0 ? 0 : b - DisplayListBlock::size);
            }
            write_u32(free_blocks, c.pool_blocks == 0 ? 0 : pool_area);
            write_u8(expanded_memory_flag, c.expanded);
            const std::uint32_t h = ring(m);
            const bool listed = on_list(h);
            const std::uint32_t instance = listed ? read_u32(block(h) + D::instance) : 0;
            if (listed) call_v0(func_80036144, {h});
            write_u32(heap_main_head, main_head);
            write_u32(heap_second_head, second_head);
            write_u32(free_blocks, pool_head);
            write_u8(expanded_memory_flag, 1);
            EXPECT_EQ(listed, c.made);
            EXPECT_EQ(instance != 0, c.made);
            call_v0(func_80036144, {holder});
        }
    });
}

TEST_F(Rings, AFollowingRingLiesOnTheGroundAndShowsOverFlaggedTiles) {
    struct Seen {
        float visibility, drawn_y, x, y, z;
        std::uint32_t flag;
    };
    std::vector<Seen> seen;
    run([&] {
        begin();
        const std::uint32_t f = followed(3.0f, 3.0f);  // over the flagged tile
        Make m;
        m.mode = 0;
        m.follow = f;
        const std::uint32_t h = ring(m);
        ASSERT_TRUE(on_list(h));
        const std::uint32_t D_ = block(h), inst = read_u32(D_ + D::instance);
        EXPECT_EQ(read_float(D_ + D::flash_base), visibility_start);
        EXPECT_EQ(read_float(D_ + D::position + 4), ground);
        const auto tick = [&](float dt) {
            update(dt);
            sentinel(inst);
            draw();
            seen.push_back({read_float(D_ + D::flash_base), matrix(inst, 1, 1), read_float(D_ + D::position),
                            read_float(D_ + D::position + 4), read_float(D_ + D::position + 8), read_u8(D_ + D::flag)});
        };
        for (int t = 0; t < 8; ++t) tick(0.25f);  // rises to the cap and holds
        move(5.0f, 3.0f);                           // an ordinary tile
        for (int t = 0; t < 3; ++t) tick(0.25f);
    });
    ASSERT_EQ(seen.size(), 11u);
    const float want[11] = {0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].visibility, want[i]);
        EXPECT_EQ(seen[i].flag, i < 8 ? 1u : 0u);
        EXPECT_EQ(seen[i].x, i < 8 ? 3.0f : 5.0f);
        EXPECT_EQ(seen[i].y, ground) << "on the ground, not the object's height";
        EXPECT_EQ(seen[i].z, 3.0f);
        if (want[i] > 0.0f) {
            EXPECT_GT(seen[i].drawn_y, 0.0f);
        } else {
            EXPECT_EQ(seen[i].drawn_y, -77.0f) << "nothing drawn at visibility 0";
        }
    }
}

TEST_F(Rings, AFollowingRingEndsWithItsTaskAndReleasesItsInstance) {
    bool gone_at_once = false, ended = true, while_alive = false;
    std::uint32_t before = 0, after_first = 0, after_second = 0;
    run([&] {
        begin();
        before = instances();
        // A handle with no live task (a slot no task has taken; an ended
        // task's own handle is free for the ring itself): the ring ends at once.
        const std::uint32_t gone = 2000;
        Make m;
        m.mode = 0;
        m.follow = gone;
        const std::uint32_t h0 = ring(m);
        gone_at_once = !on_list(h0);
        after_first = instances();
        const std::uint32_t f = followed(3.0f, 3.0f);
        m.follow = f;
        const std::uint32_t h = ring(m);
        update(0.25f);
        while_alive = on_list(h);
        call_v0(func_80036144, {f});
        update(0.25f);
        ended = !on_list(h);
        after_second = instances();
    });
    EXPECT_TRUE(gone_at_once);
    EXPECT_EQ(after_first, before) << "message 2 released the instance made before the test";
    EXPECT_TRUE(while_alive);
    EXPECT_TRUE(ended);
    EXPECT_EQ(after_second, before);
}

TEST(RingLookup, TheHandlersAnswerAtTheirAddresses) {
    translated::testing::bind_main_segment();
    EXPECT_EQ(vantor::get_function(RingEffectData::handler), &func_800679C4);
    EXPECT_EQ(vantor::get_function(ThrownSpriteData::handler), &func_80068C3C);
}

}  // namespace
