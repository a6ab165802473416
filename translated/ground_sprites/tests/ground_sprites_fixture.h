#pragma once
// The ground sprites' tests: a sprite texture file of small images written
// chunk by chunk into the fixture archive and read through the file system,
// the texture slots, a view that sees ahead along z, a sloped ground grid
// whose height is known exactly, the light record, the viewer, and the task
// system with the sprite tasks' lists.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/heap_probe.h"
#include "assets/tests/assets_frame_data.h"
#include "ground_sprites/ground_sprites.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/sky.h"
#include "records/textures.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace ground_sprites_test {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using K = GroundSpriteData;
using G = GroundSprite;

// One chunk a texture: the size word, then an 8 x 8 image of 16-bit texels
// and its name, the header's pointers relative to the header. Image k's
// texels hold k in their high byte.
inline Bytes sprite_file(std::uint32_t chunks) {
    Bytes out;
    const auto put32 = [&](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * b)));
    };
    const auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    for (std::uint32_t k = 0; k < chunks; ++k) {
        // 52 header bytes, 128 texel bytes and a 16-byte name, then padding
        // to the next multiple of 4 (none here).
        put32(TextureSourceHeader::size + 128 + 16);
        put32(TextureSourceHeader::size);  // level 0's texels right after the header
        for (int w = 1; w < 9; ++w) put32(0);
        put32(TextureSourceHeader::size + 128);  // the name after the texels
        put16(8);
        put16(8);
        out.push_back(1);
        out.push_back(0);
        put16(TexelFormat::rgba_16);
        put32(0);
        for (int t = 0; t < 64; ++t) put16(0x0100 * k + 1);
        const std::string name = "gsprite" + std::to_string(k);
        for (std::size_t c = 0; c < 16; ++c) out.push_back(c < name.size() ? static_cast<std::uint8_t>(name[c]) : 0);
    }
    return out;
}

// Distinct values, so that a constant taken from the wrong word shows.
struct Values {
    static constexpr float half = 0.5f, fade_divisor = 10.0f, alpha_scale = 0.5f, light_shift = 0.25f;
    static constexpr float bound = 2147483648.0f, height_fade = 1.0f;
    static constexpr float placed_divisor = 20.0f, fading_one = 1.0f, fading_divisor = 40.0f, fading_rate = 0.5f;
    // The ground: y = base + slope * x.
    // Low enough for the view at the origin to see the grid ahead of it.
    static constexpr float base = 0.0f, slope = 0.5f;
    static constexpr float light[3] = {0.5f, 0.0f, -0.25f};
};

class GroundSpritesTest : public texture_files_test::TextureFilesTest {
protected:
    static constexpr std::uint32_t view = 0x80592000u, light = 0x80592100u, viewer = 0x80592200u;
    static constexpr std::uint32_t carrier = 0x80592300u, list_word = 0x80592400u, draw_arg = 0x80592410u;
    static constexpr std::uint32_t step_word = 0x80592420u, template_at = K::template_elements;
    // The file's chunk count; 0 leaves the file out. Bytes cut off its end.
    std::uint32_t chunk_count = 14, cut = 0;
    std::uint32_t placed_list = 0, fading_list = 0;

    std::vector<system_test::FixtureFile> extra_files() override {
        if (chunk_count == 0) return {};
        Bytes file = sprite_file(chunk_count);
        file.resize(file.size() - cut);
        return {{"tx/gsprite", file}};
    }

    void SetUp() override {
        TextureFilesTest::SetUp();
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        translated::testing::plant(rdram, assets_test::frame_game_data());
        using V = Values;
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {
            float_datum(K::half, V::half, "halfway"),
            float_datum(K::fade_divisor, V::fade_divisor, "the height the carrier's sprite fades over"),
            float_datum(K::alpha_scale, V::alpha_scale, "half the fade level"),
            float_datum(K::light_shift, V::light_shift, "a quarter of the height along the light"),
            float_datum(K::bound_plain, V::bound, "2^31"),
            float_datum(K::bound_carried, V::bound, "2^31"),
            float_datum(K::height_fade, V::height_fade, "full at the ground"),
            float_datum(K::footprint_word, 3.0f, "passed on, never read"),
            float_datum(GroundSpriteTask::placed_divisor, V::placed_divisor, "the placed task's fade height"),
            float_datum(GroundSpriteTask::fading_one, V::fading_one, "the fading task's one"),
            float_datum(GroundSpriteTask::fading_divisor, V::fading_divisor, "the fading task's fade height"),
            float_datum(GroundSpriteTask::fading_rate, V::fading_rate, "fades over two time units"),
            float_datum(translation43_one, 1.0f, "the identity's one"),
            float_datum(LevelData::range_scale, 1.0f, "range in world units"),
            float_datum(LevelData::range_squared, 100.0f * 100.0f, "in range within 100"),
        });
        translated::testing::plant_name(rdram, K::file_name, "tx/gsprite");
        // The template's four elements: element i's bytes are 0x10 * i + offset.
        for (std::uint32_t i = 0; i < 160; ++i) write_u8(template_at + i, (0x10 * (i / 40) + i % 40) & 0xFF);
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(8, 8);
        g.height_base = V::base;
        g.height_step = V::slope / 2;  // two quads a world unit
        for (int i = 0; i <= 32; ++i) {
            for (int k = 0; k <= 32; ++k) g.set_vertex(i, k, static_cast<std::int8_t>(i));
        }
        translated::testing::plant_ground_grid(rdram, g);
        write_u32(terrain_first_light, light);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(light + light_direction + 4 * k, V::light[k]);
        write_u32(AimPointData::current_viewer, viewer);
        write_u32(game_frame_counter, 1);
        write_u32(K::tests_frame, 0);
        write_u16(K::tests_made, 0);
        write_u32(mission_flags, mission_flag_activation_point);
        write_u8(game_cutscene_active, 0);
        write_u32(mission_number, 3);
        write_u32(list_word, 0);
        write_u32(draw_arg + GroundSpriteDraw::view, view);
        write_u32(draw_arg + GroundSpriteDraw::list, list_word);
        place_viewer(0.0f, -100.0f, 0.0f);
        set_centre(5.0f, 5.0f);
    }

    // On the test's game thread: the file system and texture slots, the task
    // system with both lists, an empty texture table.
    void begin() {
        start();
        call(func_80035930);
        call(func_80037124);
        placed_list = call_v0(func_800359C8, {0});
        fading_list = call_v0(func_800359C8, {0});
        write_u16(GroundSpriteTask::placed_list, placed_list);
        write_u16(GroundSpriteTask::fading_list, fading_list);
        call_v0(func_800610F8, {});
    }

    static float ground(float x) { return Values::base + Values::slope * x; }
    void place_viewer(float x, float y, float z) {
        write_float(viewer + AimPointData::viewer_position, x);
        write_float(viewer + AimPointData::viewer_position + 4, y);
        write_float(viewer + AimPointData::viewer_position + 8, z);
    }
    void set_centre(float x, float z) {
        write_float(ActivationPoint::address + ActivationPoint::x, x);
        write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, z);
    }
    std::uint32_t handle(std::uint32_t k) const { return read_u16(K::texture_table + 2 * k); }

    std::uint32_t make(float width, float length, std::uint32_t kind) {
        mips::set_fpr_s(&ctx, 12, width);
        mips::set_fpr_s(&ctx, 14, length);
        set_args({0, 0, kind});
        call(func_80060798);
        return v0();
    }
    void carrier_frame(float x, float y, float z, const float (&d)[3], const float (&u)[3]) {
        const float v[9] = {x, y, z, d[0], d[1], d[2], u[0], u[1], u[2]};
        for (std::uint32_t k = 0; k < 9; ++k) write_float(carrier + 4 * k, v[k]);
    }
    void update(std::uint32_t list, std::uint32_t frame, std::uint32_t sprite) {
        call_v0(func_80060948, {list, view, frame, sprite});
    }
    std::int32_t fade(std::uint32_t s) const { return static_cast<std::int16_t>(read_u16(s + G::fade)); }
    std::uint32_t alpha(std::uint32_t s, std::uint32_t i = 0) const { return read_u8(s + G::elements + 40 * i + G::element_alpha); }
};

}  // namespace ground_sprites_test
