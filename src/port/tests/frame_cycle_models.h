#pragma once
// A model scene over the frame cycle of frame_cycle_fixture.h, for the model
// pictures and the model frame benchmarks: after the common body of the
// graphics set-up (32-bit colour), the game image's tables as a game of
// this kind holds them (real render modes: opaque and translucent surfaces
// with depth; a texture combine; a frame set-up list that turns shading
// on; blend words without dither; the microcode's data-memory tables), a
// texture drawn by ImageMagick in a slot, and the cube: six quads over
// eight shared vertices, unlit, five opaque faces (one of them textured)
// and one translucent face towards the viewer, under a root node of two
// levels seen through a view matrix at an angle. Optionally, around it, the
// rest of the whole scene: a screen sprite object of 3 x 2 tiles, a flat
// terrain of 2 x 2 patches in one colour (one compact, three general), a
// sprite mesh of a screen-aligned sprite and one turned by 30 degrees, and
// the debug text.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/translated/drawing_values.h"
#include "aesk_testing/translated/math_game_data.h"
#include "frame_cycle_overlays.h"
#include "models/tests/models_writer.h"
#include "records/model_mesh.h"
#include "records/render_state.h"

namespace frame_cycle_models {

using namespace frame_cycle_fixture;
using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t bits = 32;
// Free RDRAM above the frame thread's stack.
inline constexpr std::uint32_t texels_at = 0x80680000u, texture_records_at = 0x80682000u;
inline constexpr std::uint32_t model_area = 0x80700000u;

inline constexpr std::uint32_t texture_size = 32;
// The texture coordinate of the far edge: the microcode scales coordinates
// by (size - 1) / 128, so this reaches texel 31.
inline constexpr std::int16_t coordinate_far = 4096;
inline constexpr double texel_far = 31.0;

// The high other modes' dither fields, off.
inline constexpr std::uint32_t no_colour_dither = 0xC0, no_alpha_dither = 0x30;

// The cube: half size, the corners (bit 0 x, bit 1 y, bit 2 z; set = +),
// each face's corners counter-clockwise seen from outside (right-handed),
// and its colour. The view looks down +z with y downward: the front face
// (z = -half) is towards the viewer, the top face is y = -half.
inline constexpr std::int16_t half = 50;
enum Face : std::uint32_t { front = 0, back, left, right, top, bottom, face_count };
inline constexpr std::array<std::array<std::uint16_t, 4>, face_count> face_corners = {{
    {1, 0, 2, 3},  // front, z = -half
    {4, 5, 7, 6},  // back
    {0, 4, 6, 2},  // left
    {5, 1, 3, 7},  // right
    {0, 1, 5, 4},  // top
    {6, 7, 3, 2},  // bottom
}};
inline constexpr std::uint32_t face_colours[face_count] = {0xF0E01080u, 0x2040C0FFu, 0xFFFFFFFFu,
                                                           0x30B040FFu, 0xE0A020FFu, 0xC03030FFu};
inline constexpr Face textured_face = left, translucent_face = front;
inline constexpr std::uint32_t translucent_alpha = 0x80;

inline std::array<double, 3> corner(std::uint32_t i) {
    const double h = half;
    return {(i & 1) != 0 ? h : -h, (i & 2) != 0 ? h : -h, (i & 4) != 0 ? h : -h};
}

// The transforms: a 4x3 as 12 floats, rows of three then the translation.
using Matrix43 = std::array<float, 12>;
inline Matrix43 rotation_x(float degrees, float tx = 0, float ty = 0, float tz = 0) {
    const float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    return {1, 0, 0, 0, c, -s, 0, s, c, tx, ty, tz};
}
inline Matrix43 rotation_y(float degrees, float tx = 0, float ty = 0, float tz = 0) {
    const float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    return {c, 0, s, 0, 1, 0, -s, 0, c, tx, ty, tz};
}
// The view looks down on the scene from above, 400 units away; the root
// turns it about its vertical axis and the child node, which holds the
// cube, moves it sideways.
inline Matrix43 view_matrix() { return rotation_x(25.0f, 0, 0, 400.0f); }
inline Matrix43 root_matrix() { return rotation_y(-35.0f); }
inline Matrix43 child_matrix() { return rotation_y(0.0f, 10.0f, 5.0f, 0.0f); }

inline void put_matrix(std::uint8_t* r, std::uint32_t at, const Matrix43& m) {
    for (int i = 0; i < 12; ++i) single(r, at + 4 * static_cast<std::uint32_t>(i), m[static_cast<std::size_t>(i)]);
}

// The folder the texture is drawn into.
inline std::string folder_path;
inline std::string texture_ppm() { return folder_path + "/texture.ppm"; }

// Ramps along the texture's axes (red grows with s, green with t, blue
// falls with s), quantised to the 5 bits per channel of its texels and kept
// as the 8-bit picture those texels stand for (the renderer widens a channel
// v to v << 3 | v >> 2). Each channel varying along one axis only, the
// console's three-point filter samples it as bilinear filtering does.
inline Bytes draw_texture(const std::string& folder) {
    folder_path = folder;
    const std::string size = std::to_string(texture_size) + "x" + std::to_string(texture_size);
    Bytes rgb = aesk_testing::checked_shell_bytes("convert -size " + size +
                                                      " xc: -channel R -fx 'i/(w-1)' -channel G -fx 'j/(h-1)'"
                                                      " -channel B -fx '1-i/(w-1)' +channel -depth 8 rgb:-",
                                                  texture_size * texture_size * 3);
    for (std::uint8_t& c : rgb) c = static_cast<std::uint8_t>((c >> 3) << 3 | (c >> 5));
    const std::string path = texture_ppm();
    const std::string header = "P6\n" + std::to_string(texture_size) + " " + std::to_string(texture_size) + "\n255\n";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fwrite(header.data(), 1, header.size(), out);
    std::fwrite(rgb.data(), 1, rgb.size(), out);
    std::fclose(out);
    return rgb;
}

inline std::uint32_t texture_slot = 0;

// A picture (8-bit RGB rows, `w` x `h`) into the first free slot, as an
// asset's load fills one: its texels at `texels` as the source's 15-bit
// words (red, green, blue of 5 bits from bit 10 down; the load makes them
// opaque RGBA 5551), its header and descriptor at `records`. The slot.
inline std::uint32_t load_picture(std::uint8_t* r, RegisterContext* ctx, const Bytes& rgb, std::uint32_t w,
                                  std::uint32_t h, std::uint32_t texels, std::uint32_t records) {
    const std::uint32_t header = records, descriptor = records + 0x40, name = records + 0x80;
    for (std::uint32_t i = 0; i < w * h; ++i) {
        const std::uint8_t* p = &rgb[3 * i];
        mips::sh(r, addr(texels + 2 * i), (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    }
    for (std::uint32_t i = 0; i < TextureSourceHeader::size; i += 4) word(r, header + i, 0);
    for (std::uint32_t i = 0; i < TextureDescriptor::size; i += 4) word(r, descriptor + i, 0);
    frame_cycle_overlays::put_string(r, name, "picture " + std::to_string(records & 0xFFFF));
    word(r, header + TextureSourceHeader::level_data, texels);
    word(r, header + TextureSourceHeader::name_address, name);
    mips::sh(r, addr(header + TextureSourceHeader::width), w);
    mips::sh(r, addr(header + TextureSourceHeader::height), h);
    byte(r, header + TextureSourceHeader::level_count, 1);
    mips::sh(r, addr(header + TextureSourceHeader::flags), TexelFormat::rgba_16);
    mips::sh(r, addr(descriptor + TextureDescriptor::flags), TextureDescriptor::reset_flags);
    const std::uint32_t slot =
        mips::lo32(translated::support::call(r, ctx, func_8001D284, {addr(descriptor), addr(header), 1})) & 0xFFFF;
    if (slot == TextureSlot::none) std::abort();
    return slot;
}

// The cube's texture.
inline void load_texture(std::uint8_t* r, RegisterContext* ctx, const Bytes& rgb) {
    texture_slot = load_picture(r, ctx, rgb, texture_size, texture_size, texels_at, texture_records_at);
}

// The screen-sprite grid: 3 x 2 tiles of 32 x 32 cut from one picture, at
// (grid_x, grid_y) on the screen, 10 pixels of it past the left edge.
inline constexpr std::uint32_t tile_size = 32, grid_columns = 3, grid_rows = 2;
inline constexpr int grid_x = -10, grid_y = 150;
inline constexpr std::uint32_t tiles_at = 0x80684000u, tile_records_at = 0x8068A000u;

inline std::string grid_ppm() { return folder_path + "/grid.ppm"; }

// A plasma of the whole grid, quantised as the texture is.
inline Bytes draw_grid(const std::string& folder) {
    folder_path = folder;
    const std::uint32_t w = tile_size * grid_columns, h = tile_size * grid_rows;
    Bytes rgb = aesk_testing::checked_shell_bytes(
        "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -seed 11 plasma: -depth 8 rgb:-", w * h * 3);
    for (std::uint8_t& c : rgb) c = static_cast<std::uint8_t>((c >> 3) << 3 | (c >> 5));
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::FILE* out = std::fopen(grid_ppm().c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fwrite(header.data(), 1, header.size(), out);
    std::fwrite(rgb.data(), 1, rgb.size(), out);
    std::fclose(out);
    return rgb;
}

// Each tile into a slot of its own, and the object over them, list-drawn
// (selector 0) with a uniform grid.
inline std::uint32_t write_grid(std::uint8_t* r, RegisterContext* ctx, const Bytes& grid, models_test::ModelWriter& writer) {
    const std::uint32_t w = tile_size * grid_columns;
    models_test::ModelWriter::ScreenObject o;
    o.columns = grid_columns;
    o.rows = grid_rows;
    o.cells.clear();
    for (std::uint32_t row = 0; row < grid_rows; ++row) {
        for (std::uint32_t column = 0; column < grid_columns; ++column) {
            Bytes tile;
            for (std::uint32_t y = 0; y < tile_size; ++y) {
                const std::size_t from = 3 * (std::size_t(row * tile_size + y) * w + column * tile_size);
                tile.insert(tile.end(), grid.begin() + from, grid.begin() + from + 3 * tile_size);
            }
            const std::uint32_t n = row * grid_columns + column;
            o.cells.push_back(static_cast<std::uint16_t>(load_picture(r, ctx, tile, tile_size, tile_size,
                                                                      tiles_at + n * tile_size * tile_size * 2,
                                                                      tile_records_at + n * 0x100)));
        }
    }
    o.x = float(grid_x) - float(width / 2);
    o.y = float(grid_y) - float(height / 2);
    o.colour = 0xFFFFFFFFu;
    return writer.write_object(o);
}

// Every texture mode's combine command (the texel's colour and alpha) and
// mode byte, as the game values hold them.
inline void plant_texel_combine(std::uint8_t* r) { translated::testing::plant(r, translated::testing::texture_mode_values()); }

// The game image's tables that the real pictures depend on, over the
// plausible ones of the set-up.
inline void plant_drawing_tables(std::uint8_t* r) {
    translated::testing::plant(r, translated::testing::render_mode_values());
    plant_texel_combine(r);
    // The frame's set-up list (a block: its first command 8 bytes in):
    // shading on.
    const std::uint32_t list[] = {0xE7000000u, 0, 0xB7000000u, 0x4, 0xB8000000u, 0};
    for (std::uint32_t i = 0; i < 6; ++i) word(r, frame_setup_list + 8 + 4 * i, list[i]);
    // The blend words a mesh's render mode merges into the high other
    // modes: no colour dither, no alpha dither (so that a translucent
    // surface blends by its own alpha).
    word(r, RenderStateData::blend_words_a, no_colour_dither);
    word(r, RenderStateData::blend_words_b, no_alpha_dither);
}

// The data-memory image the game's microcode starts each task from, beyond
// the fixture's tags: where its move-memory commands put the viewport (0x80)
// and the texture scales (0x82), where its move-word commands put the fog
// factors (8, 10) and the perspective norm (14, its low half), and no floor
// under screen coordinates. The clip ratio (0x006) stays 0, under the
// fixture's identifying tags: every triangle takes the clipped path.
inline void plant_microcode_data(std::uint8_t* r) {
    const std::pair<std::uint32_t, std::uint32_t> halves[] = {
        {0x0C6, 0x120}, {0x0C8, 0x140}, {0x0CE, 0x160}, {0x0D0, 0x164}, {0x0D4, 0x13C},
        {0x062, 0x8000}, {0x066, 0x8000},
    };
    for (const auto& [at, value] : halves) mips::sh(r, addr(0x80000000u | (game_picture::DataAddress + at)), value);
}

// What the scene holds besides the cube.
struct SceneParts {
    bool grid = false;     // the screen-sprite grid
    bool terrain = false;  // the flat terrain
    bool sprites = false;  // the sprite mesh
    bool text = false;     // the debug text (needs the font's cartridge)
};
inline constexpr SceneParts whole_scene{true, true, true, true};

// The pictures the scene's textures come from, drawn into `folder` before
// the cycle starts; with the text, the font's sheet and its cartridge too
// (false when the cartridge could not be stored).
struct Pictures {
    Bytes texture, grid;
};
inline bool draw_pictures(const std::string& folder, const SceneParts& parts, Pictures& out) {
    out.texture = draw_texture(folder);
    if (parts.grid) out.grid = draw_grid(folder);
    if (!parts.text) return true;
    return frame_cycle_overlays::prepare_font(folder);
}

// The terrain and the sprites hang under a node that undoes the root's turn:
// their model space is view space but for the view's tilt.
inline Matrix43 props_matrix() { return rotation_y(35.0f); }

// The terrain: 2 x 2 patches of 4 steps of terrain_step each from the
// corner (terrain_x, terrain_y, terrain_z), all heights 0, every sample of
// one colour. The first is of the compact shape; the others are general:
// one of a single cell with a smoothing weight, one of 2 x 2 cells whose
// neighbours are at its level, one of 4 x 4 cells with coarser neighbours
// and stitching weights. Flat and of one colour, none of that moves or
// tints a pixel: each covers its square.
inline constexpr std::int16_t terrain_x = 50, terrain_y = 80, terrain_z = -120;
inline constexpr std::int16_t terrain_step = 10;
inline constexpr std::int16_t patch_span = 4 * terrain_step, terrain_span = 2 * patch_span;
inline constexpr std::uint32_t terrain_colour = 0x8060C0FFu;
// A patch holds its base height shifted right by 4.
static_assert(terrain_y % 16 == 0);

inline std::array<double, 3> terrain_corner(std::uint32_t i) {
    return {double(terrain_x + ((i == 1 || i == 2) ? terrain_span : 0)), double(terrain_y),
            double(terrain_z + (i >= 2 ? terrain_span : 0))};
}

inline std::vector<models_test::ModelWriter::Patch> terrain_patches() {
    std::vector<models_test::ModelWriter::Patch> out(4);
    for (std::uint32_t i = 0; i < 4; ++i) {
        models_test::ModelWriter::Patch& p = out[i];
        p.word8_high = static_cast<std::uint16_t>(terrain_x + (i & 1) * patch_span);
        p.word8_low = static_cast<std::uint16_t>(terrain_y >> 4);
        p.word9_high = static_cast<std::uint16_t>(terrain_z + (i >> 1) * patch_span);
        p.word9_low = terrain_step;
        if (i == 0) continue;
        p.grid_size = 5;
        p.shift = static_cast<std::uint8_t>(3 - i);
        if (i == 1) p.word5_high = 0x4000;
        for (std::uint8_t& b : p.word1) b = 1;
        if (i == 3) {
            for (std::uint16_t& w : p.low_words) w = 0x8000;
        }
    }
    return out;
}

inline std::uint32_t write_terrain(std::uint8_t* r, models_test::ModelWriter& writer) {
    std::vector<std::uint32_t> patches;
    const std::uint32_t first = writer.write_patches(terrain_patches(), &patches);
    for (std::uint32_t p : patches) {
        const std::uint32_t heights = mips::load_u32(r, addr(p + TerrainPatch::heights));
        const std::uint32_t colours = mips::load_u32(r, addr(p + TerrainPatch::colours));
        for (std::uint32_t i = 0; i < TerrainPatch::grid_columns * TerrainPatch::height_pitch; ++i) byte(r, heights + i, 0);
        for (std::uint32_t i = 0; i < TerrainPatch::grid_columns * TerrainPatch::colour_pitch; i += 4) {
            word(r, colours + i, terrain_colour);
        }
    }
    return writer.write_mesh(ModelMesh::terrain_mesh | ModelMesh::unlit, first, 0);
}

// The sprites, both with the cube's texture: a screen-aligned one (kind 0,
// in the material-sorted list) of sprite_size, and one turned by
// turned_angle about its centre (anchor halfway), turned_size square.
inline constexpr std::int16_t sprite_at[3] = {-120, -70, 0};
inline constexpr float sprite_size = 10;
inline constexpr std::int16_t turned_at[3] = {110, -100, 0};
inline constexpr float turned_size = 40, turned_angle = 30;
inline constexpr std::uint16_t turned_anchor = 0x8000;

inline std::uint32_t write_sprites(models_test::ModelWriter& writer) {
    models_test::ModelWriter::Sprite flat, turned;
    flat.x = sprite_at[0];
    flat.y = sprite_at[1];
    flat.z = sprite_at[2];
    flat.material = static_cast<std::uint16_t>(texture_slot);
    flat.width = flat.height = sprite_size;
    turned.x = turned_at[0];
    turned.y = turned_at[1];
    turned.z = turned_at[2];
    turned.flags = MeshSprite::rotate;
    turned.material = static_cast<std::uint16_t>(texture_slot);
    turned.angle = turned_angle;
    turned.width = turned.height = turned_size;
    turned.anchor_x = turned.anchor_y = turned_anchor;
    return writer.write_mesh(ModelMesh::sprite_mesh | ModelMesh::unlit, writer.write_sprites({flat, turned}), 0);
}

// The matrix the oriented sprites are drawn under, an identity in the
// console's split 16.16 layout (integer halves, then fractions).
inline void plant_fixed_matrix(std::uint8_t* r) {
    for (std::uint32_t e = 0; e < 16; ++e) {
        mips::sh(r, addr(SpriteData::fixed_matrix + 2 * e), e % 5 == 0 ? 1 : 0);
        mips::sh(r, addr(SpriteData::fixed_matrix + 32 + 2 * e), 0);
    }
}

// The model: node addresses for the test.
struct Scene {
    std::uint32_t root = 0, child = 0, mesh = 0, props = 0, terrain = 0, sprites = 0;
};
inline Scene scene;

inline void write_cube(std::uint8_t* r, models_test::ModelWriter& writer, std::uint32_t next = 0) {
    std::vector<models_test::Vertex> vertices;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const std::array<double, 3> c = corner(i);
        vertices.push_back({static_cast<std::int16_t>(c[0]), static_cast<std::int16_t>(c[1]),
                            static_cast<std::int16_t>(c[2])});
    }
    std::vector<models_test::Prim> faces;
    for (std::uint32_t f = 0; f < face_count; ++f) {
        const auto& k = face_corners[f];
        models_test::Prim p = models_test::quad(k[0], k[1], k[2], k[3], 0, face_colours[f]);
        // The opaque faces show both sides: their insides are what lies
        // behind the translucent face.
        if (f != translucent_face) p.flags |= MeshPrimitive::no_culling;
        if (f == translucent_face) {
            p.flags |= MeshPrimitive::translucent;
            p.colours[0] = (face_colours[f] & 0xFFFFFF00u) | translucent_alpha;
        }
        if (f == textured_face) {
            p.flags |= MeshPrimitive::textured;
            p.material = static_cast<std::uint16_t>(texture_slot);
            // s, t per corner: (0, 0), (far, 0), (far, far), (0, far).
            const std::uint32_t st[4] = {0, std::uint32_t(coordinate_far) << 16,
                                         std::uint32_t(coordinate_far) << 16 | std::uint16_t(coordinate_far),
                                         std::uint16_t(coordinate_far)};
            p.coordinates.assign(st, st + 4);
        }
        faces.push_back(p);
    }
    scene.mesh = writer.write_mesh(ModelMesh::unlit, writer.write_group(faces), writer.write_vertices(vertices));
    scene.child = writer.write_node(scene.mesh, 0, next);
    put_matrix(r, scene.child + ModelNode::matrix, child_matrix());
    scene.root = writer.write_node(0, scene.child);
    put_matrix(r, scene.root + ModelNode::matrix, root_matrix());
}

// The terrain and sprite meshes under their node, which follows the cube's.
inline std::uint32_t write_props(std::uint8_t* r, models_test::ModelWriter& writer, const SceneParts& parts) {
    scene.terrain = parts.terrain ? write_terrain(r, writer) : 0;
    scene.sprites = parts.sprites ? write_sprites(writer) : 0;
    if (scene.terrain != 0) word(r, scene.terrain + ModelMesh::next, scene.sprites);
    const std::uint32_t meshes = scene.terrain != 0 ? scene.terrain : scene.sprites;
    if (meshes == 0) return 0;
    scene.props = writer.write_node(meshes);
    put_matrix(r, scene.props + ModelNode::matrix, props_matrix());
    return scene.props;
}

// The debug text's rows: one, above the cube.
inline const std::vector<std::uint32_t> text_rows = {8};

// Before each frame, what the game's code queues: the text of a scene
// that has it.
inline void queue_frame(std::uint8_t* r, const SceneParts& parts) {
    if (parts.text) frame_cycle_overlays::queue_text(r, text_rows);
}

// On the frame thread before the first frame: the set-up, the tables, the
// texture, the cube and the parts asked for under the fixture's view, a red
// clear, no borders, no time bars.
inline void set_up_scene(std::uint8_t* r, RegisterContext* ctx, const Pictures& pictures, const SceneParts& parts) {
    frame_cycle_overlays::set_up_graphics_body(r, ctx, bits);
    if (parts.text) frame_cycle_overlays::load_font(r, ctx);
    translated::testing::plant_trig_game_data(r);
    models_test::plant_model_game_data(r);
    models_test::plant_sprite_game_data(r);
    plant_fixed_matrix(r);
    plant_drawing_tables(r);
    plant_microcode_data(r);
    translated::support::call(r, ctx, func_80012A50, {0});
    translated::support::call(r, ctx, func_80012A78, {0});
    load_texture(r, ctx, pictures.texture);
    models_test::ModelWriter writer;
    writer.start_writing(r, model_area);
    const std::uint32_t props = write_props(r, writer, parts);
    write_cube(r, writer, props);
    word(r, view + view_record::root, scene.root);
    word(r, view + view_record::selector0_objects, parts.grid ? write_grid(r, ctx, pictures.grid, writer) : 0);
    put_matrix(r, view + view_record::matrix, view_matrix());
    byte(r, rs(RenderState::clear_colour), 255);
    byte(r, rs(RenderState::border_enable), 0);
    byte(r, DebugOverlay::bars_on, 0);
    mips::sh(r, addr(DebugOverlay::count), 0);
    func_80008020(r, ctx);
}

}  // namespace frame_cycle_models
