// The terrain task and its per-frame pass: the task builds the terrain's
// drawable (a part with a far and a near mesh) and the sky task; every
// frame it turns the camera and the view settings into the chain of
// visible tiles, places the drawable and links it into the frame's draw
// list, sets the distance shading, switches the video options by how fast
// the view turns, and hands the draw on to the sky.
#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/hook_frames.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "records/terrain.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"
#include "video/video.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;

namespace {

gpr current_camera(std::uint8_t* rdram, const char* routine) {
    const gpr camera = mips::lw(rdram, addr(CameraViewRecord::at(0) + CameraViewRecord::current_camera));
    return checked(routine, camera, CameraRecord::matrix + mtx43::size);
}

float word_float(std::uint8_t* rdram, std::uint32_t address) { return load_float(rdram, addr(address)); }
void set_word_float(std::uint8_t* rdram, std::uint32_t address, float value) { store_float(rdram, addr(address), value); }

std::uint32_t mission(std::uint8_t* rdram) { return mips::load_u32(rdram, addr(mission_number)); }

// The pass's frame: the far corner vector where the range hook finds it,
// and the camera's matrix with the eye for its translation.
constexpr std::int32_t pass_frame_size = 0x88;
constexpr std::int32_t pass_ra_slot = 0x84;
constexpr std::int32_t corner_slot = TerrainRangeFrame::far_corner_x;
constexpr std::int32_t matrix_slot = 0x50;

float call_sine(std::uint8_t* rdram, RegisterContext* ctx, float x) {
    return translated::support::call_float(rdram, ctx, func_8002B2E0, x);
}
float call_cosine(std::uint8_t* rdram, RegisterContext* ctx, float x) {
    return translated::support::call_float(rdram, ctx, func_80025000, x);
}

}  // namespace

// Builds the chain of visible tiles for one view. a0 receives the drawing origin, a1 is the
// address of the near mesh's entry word, and a2 holds the view angle as raw float bits. The eye
// and the four far corners go into the shared view points in grid units, and the calls at the end
// turn these into work entries. v0 returns a draw entry, or 0 with nothing to draw.
// TerrainView::distance is read here before draw lets func_8003C958 renew it, so the corners use
// the value left by an earlier draw.
[[gnu::noinline]] void func_8003AB80(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8003AB80";
    mips::prologue(routine);
    const gpr origin_out = ctx->r[mips::a0];
    const gpr near_word = ctx->r[mips::a1];
    const float view_angle = translated::support::gpr_float(ctx->r[mips::a2]);
    const translated::support::Frame frame(rdram, ctx, pass_frame_size, pass_ra_slot);

    call(rdram, ctx, func_800406D4, {});

    const float K = image_float(rdram, TerrainVisibilityData::grid_scale);
    const float ox = word_float(rdram, TerrainMap::at(TerrainMap::origin_x));
    const float oy = word_float(rdram, TerrainMap::at(TerrainMap::base_height));
    const float oz = word_float(rdram, TerrainMap::at(TerrainMap::origin_z));
    const gpr camera = current_camera(rdram, routine);
    const gpr eye = addr(TerrainFootprint::view_points);
    const float p0[3] = {K * (load_float(rdram, camera + CameraRecord::translation + vec3::x) - ox),
                         K * (load_float(rdram, camera + CameraRecord::translation + vec3::y) - oy),
                         K * (load_float(rdram, camera + CameraRecord::translation + vec3::z) - oz)};
    for (int i = 0; i < 3; ++i) store_float(rdram, eye + vec3::component(i), p0[i]);

    // The low bit of the frame counter picks one of the two lit colour buffers, so frames that
    // follow each other use different ones: counter 6 takes the first word, 7 the word after it.
    // The entry count starts again at full capacity, which is 0 when the pool set-up got no
    // buffer.
    const std::uint32_t parity = mips::load_u32(rdram, addr(game_frame_counter)) & 1;
    mips::sw(rdram, addr(TerrainLighting::current), mips::lw(rdram, addr(TerrainTilePool::lit_colours + 4 * parity)));
    mips::sw(rdram, addr(TerrainLighting::entries_left), mips::lw(rdram, addr(TerrainTilePool::lit_capacity)));

    // The far corner in the view's frame: across by the range setting, up
    // by the corner's height, ahead by the view angle's cotangent, scaled
    // to the far extent.
    const float range = word_float(rdram, TerrainView::range_setting);
    const float scale = image_float(rdram, TerrainPassData::angle_scale);
    const float divisor = image_float(rdram, TerrainPassData::angle_divisor);
    const float g = (image_float(rdram, TerrainPassData::angle_offset) + view_angle) * K;
    const float alpha = (g * scale) / divisor;
    const float sin_alpha = call_sine(rdram, ctx, alpha);
    const float cos_alpha = call_cosine(rdram, ctx, alpha);
    const gpr v = frame.slot(corner_slot);
    store_float(rdram, v + vec3::x, image_float(rdram, TerrainPassData::corner_x) * range);
    store_float(rdram, v + vec3::y, image_float(rdram, TerrainPassData::corner_y));
    store_float(rdram, v + vec3::z, image_float(rdram, TerrainPassData::corner_z) / (sin_alpha / cos_alpha));
    // The sine of beta is a divisor here, so beta must not come to zero: range 1, distance 100 and
    // a sine of 0.5 give an extent of 200.
    const float beta = ((image_float(rdram, TerrainPassData::far_angle) - g) * scale) / divisor;
    const float far_extent = (range * word_float(rdram, TerrainView::distance)) / call_sine(rdram, ctx, beta);
    set_word_float(rdram, TerrainDistances::far_extent, far_extent);
    call(rdram, ctx, func_800188D0, {v});
    // z is scaled into a local while x and y go back to the frame. The hook therefore finds x and
    // y at full length in their slots, and since z is stored after it, a change the hook made to
    // the z slot would be overwritten.
    const float vz = load_float(rdram, v + vec3::z) * far_extent;
    store_float(rdram, v + vec3::x, load_float(rdram, v + vec3::x) * far_extent);
    store_float(rdram, v + vec3::y, load_float(rdram, v + vec3::y) * far_extent);
    // A port may widen the view's reach across while z is still in hand.
    translated::support::game_hooks().terrain_range(rdram, ctx);
    store_float(rdram, v + vec3::z, vz);

    // A copy, so that the camera's own matrix stays as it is. With the eye in grid units as its
    // translation, the corners come out in the same units as view point 0.
    const gpr m = frame.slot(matrix_slot);
    for (std::uint32_t k = 0; k < mtx43::size; k += 4) {
        mips::sw(rdram, m + k, mips::lw(rdram, camera + CameraRecord::matrix + k));
    }
    for (int i = 0; i < 3; ++i) store_float(rdram, m + mtx43::translation(i), p0[i]);
    const auto corner = [&](std::uint32_t k) {
        call(rdram, ctx, func_80013E38, {m, v, eye + vec3::size * k});
    };
    const auto negate = [&](int component) {
        store_float(rdram, v + vec3::component(component), -load_float(rdram, v + vec3::component(component)));
    };
    // Walks round the far rectangle by changing one sign at a time. From a start of (x, y) the
    // corners are (x, y), (-x, y), (-x, -y) and (x, -y), with z unchanged. The flips add up, so
    // dropping one would move the corners after it as well.
    corner(1);
    negate(0);
    corner(2);
    negate(1);
    corner(3);
    negate(0);
    corner(4);

    // The origin the tiles are drawn from: the eye's cell rounded toward
    // zero to an even grid line, at the map's base height.
    const float J = image_float(rdram, TerrainPassData::origin_scale);
    const gpr o = checked(routine, origin_out, vec3::size);
    // Truncating first and doubling after is what makes the result even: 7.6 becomes 7 and then
    // 14, -7.6 becomes -7 and then -14. Sums between -1 and 1 give 0.
    const float origin_x = mips::cvt_s_w(mips::trunc_w_s(J * ox + p0[0]));
    const float origin_z = mips::cvt_s_w(mips::trunc_w_s(J * oz + p0[2]));
    store_float(rdram, o + vec3::x, origin_x + origin_x);
    mips::sw(rdram, o + vec3::y, mips::lw(rdram, addr(TerrainMap::at(TerrainMap::base_height))));
    store_float(rdram, o + vec3::z, origin_z + origin_z);

    call(rdram, ctx, func_80039C3C, {eye});
    // The origin must be in place by now, since this call takes it along with the view points. On
    // a head of 0 the near word keeps the 0 that draw put there.
    const gpr head = call(rdram, ctx, func_80039F20, {eye, o});
    if (head == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    call(rdram, ctx, func_8003A54C, {head, near_word});
    // The result is the address of the draw entry inside the head's tile, not of the work entry or
    // the tile itself. draw stores it as the far mesh's entry word.
    ctx->r[mips::v0] = mips::lw(rdram, head + TerrainWorkEntry::tile) + TerrainTileRecord::draw_entry;
}

// Sets the view distance from the camera's height, then derives the near split and the far limit
// from it. a0 is the view record, whose far limit draw reads afterwards for the shading.
[[gnu::noinline]] void func_8003C958(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8003C958";
    mips::prologue(routine);
    const gpr view = ctx->r[mips::a0];
    const float y = load_float(rdram, current_camera(rdram, routine) + CameraRecord::translation + vec3::y);
    const float A = word_float(rdram, TerrainView::altitude_upper);
    const float B = word_float(rdram, TerrainView::altitude_lower);
    const float upper = word_float(rdram, TerrainView::distance_upper);
    const float lower = word_float(rdram, TerrainView::distance_lower);
    float distance;
    // The upper distance also holds when the lower altitude is not below the upper one, which
    // keeps B - A from being zero in the last branch.
    if (y > A || B >= A) {
        distance = upper;
    } else if (B > y) {
        distance = lower;
    } else {
        // Linear between the two altitudes. With A = 100, B = 20, upper = 1000 and lower = 600, a
        // height of 60 gives 1000 + (-400 * -40) / -80 = 800.
        distance = upper + ((lower - upper) * (y - A)) / (B - A);
    }
    const std::uint32_t m = mission(rdram);
    if (m == TerrainPassData::bare_mission) distance = image_float(rdram, TerrainPassData::bare_far_distance);
    set_word_float(rdram, TerrainView::distance, distance);
    if (m == TerrainPassData::far_only_missions[0] || m == TerrainPassData::far_only_missions[1]) {
        set_word_float(rdram, TerrainDistances::near_split, 0.0f);
    } else {
        const float q = word_float(rdram, TerrainView::near_fraction) * image_float(rdram, TerrainPassData::split_fraction);
        // The split is kept squared: q = 0.5 and a distance of 100 give 0.25 * 100 * 100 = 2500,
        // the square of 50. Whatever is compared with it has to be squared too.
        set_word_float(rdram, TerrainDistances::near_split, ((q * q) * distance) * distance);
    }
    const float R = distance;
    // The reach is the margin plus what the factor leaves of the distance, and the view gets twice
    // that: margin 10, factor 0.25 and R = 100 give 85, stored as 170.
    const float reach = image_float(rdram, TerrainPassData::far_margin) + (R - image_float(rdram, TerrainPassData::far_factor) * R);
    store_float(rdram, checked(routine, view, view_record::far_limit + 4) + view_record::far_limit, reach + reach);
}

namespace {

constexpr const char* task_routine = "func_8003BAB4";

// create calls this after it has stored the links and the render word, so an offset added here
// must not be one of those. 0x1C lies within the range and is left alone.
void clear_mesh_words(std::uint8_t* rdram, gpr mesh) {
    for (std::uint32_t at : {0x10u, 0x18u, 0x14u, 0x20u, 0x28u, 0x24u}) mips::sw(rdram, mesh + at, 0);
}

void create(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    const gpr d = call(rdram, ctx, func_800020C0, {TerrainTaskData::size, 0});
    // Stored before the check, so that a failed allocation leaves 0 here, the value on which draw
    // returns at once.
    mips::sw(rdram, task + GameTaskRecord::data, d);
    if (!translated::support::allocated(task_routine, d, TerrainTaskData::size)) {
        // No terrain without its data block: the task ends itself.
        call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
        return;
    }
    // Far and near form a two-element list with the far mesh in front. The part points at the far
    // mesh alone and reaches the near one through its next link.
    const gpr far_mesh = d + TerrainTaskData::far_mesh, near_mesh = d + TerrainTaskData::near_mesh;
    mips::sw(rdram, far_mesh + ModelMesh::next, near_mesh);
    mips::sw(rdram, far_mesh + ModelMesh::shared, 0);
    mips::sw(rdram, far_mesh + ModelMesh::previous, 0);
    mips::sw(rdram, far_mesh + TerrainTaskData::mesh_render,
             mips::lo32(call(rdram, ctx, func_8005FE70, {})) | ModelMesh::far_terrain_flags);
    clear_mesh_words(rdram, far_mesh);
    call(rdram, ctx, func_80012900, {far_mesh});
    mips::sw(rdram, near_mesh + ModelMesh::next, 0);
    mips::sw(rdram, near_mesh + ModelMesh::previous, far_mesh);
    mips::sw(rdram, near_mesh + ModelMesh::shared, 0);
    mips::sw(rdram, near_mesh + TerrainTaskData::mesh_render,
             mips::lo32(call(rdram, ctx, func_8005FED8, {})) | TerrainPassData::near_mesh_bits);
    clear_mesh_words(rdram, near_mesh);
    call(rdram, ctx, func_80012900, {near_mesh});

    const gpr part = d + TerrainTaskData::part;
    for (std::uint32_t at : {ModelNode::first_child, ModelNode::parent, ModelNode::previous, ModelNode::next}) {
        mips::sw(rdram, part + at, 0);
    }
    mips::sw(rdram, part + ModelNode::meshes, far_mesh);
    mips::sw(rdram, part + 0x14, 0);
    const gpr matrix = d + TerrainTaskData::part_matrix;
    call(rdram, ctx, func_80017E0C, {matrix});
    const float s = image_float(rdram, TerrainPassData::created_scale);
    const float t = image_float(rdram, TerrainPassData::created_height) * word_float(rdram, TerrainMap::at(TerrainMap::vertical_scale));
    call(rdram, ctx, func_80017E80, {matrix, float_gpr(s), float_gpr(t), float_gpr(s)});
    mips::sw(rdram, d + TerrainTaskData::frames, 0);
    const gpr sky = call(rdram, ctx, func_800373BC,
                         {mips::addr(sky_task_handler), 0, TerrainPassData::sky_flags, TerrainPassData::sky_priority});
    mips::sh(rdram, d + TerrainTaskData::sky_task, sky);
}

// Copies column 2 of the camera's rotation as raw words. The vector is taken as it stands; both
// uses in draw then pass it through func_800188D0.
void view_direction(std::uint8_t* rdram, gpr camera, gpr out) {
    for (int i = 0; i < 3; ++i) {
        mips::sw(rdram, out + vec3::component(i), mips::lw(rdram, camera + CameraRecord::matrix + mtx43::rotation(i, 2)));
    }
}

// Handles one draw for the context a. The order matters: the tile chain, then the distance and far
// limit, then the shading that reads the limit, and the part's linking once its matrix is set.
// Data of 0, left by a failed create, draws nothing, the sky included.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr d, gpr a, const translated::support::Frame& frame) {
    if (d == 0) return;
    checked(task_routine, d, TerrainTaskData::size);
    checked(task_routine, a, ViewDrawContext::terrain_list + 4);
    const gpr far_mesh = d + TerrainTaskData::far_mesh, near_mesh = d + TerrainTaskData::near_mesh;
    // Cleared ahead of the pass, so that a draw which finds no near tiles leaves no chain of an
    // earlier draw on the near mesh.
    mips::sw(rdram, near_mesh + TerrainTaskData::mesh_entries, 0);
    const gpr p = checked(task_routine, mips::lw(rdram, a + ViewDrawContext::view), view_record::far_limit + 4);
    const gpr o = frame.slot(0x18);
    gpr h = 0;
    if (mission(rdram) == TerrainPassData::bare_mission) {
        set_word_float(rdram, TerrainView::distance, image_float(rdram, TerrainPassData::bare_distance));
    } else {
        h = call(rdram, ctx, func_8003AB80, {o, near_mesh + TerrainTaskData::mesh_entries, mips::lw(rdram, p + view_record::field_of_view)});
    }
    call(rdram, ctx, func_8003C958, {p});

    const float f = load_float(rdram, p + view_record::far_limit);
    // Shading begins at near and runs through its span by the far limit: f = 1000 and a fraction
    // of 0.6 give near = 600 and k = span / 400. A fraction of 1 would make the divisor zero.
    const float near = word_float(rdram, TerrainView::near_fraction) * f;
    const float k = image_float(rdram, TerrainPassData::shading_span) / (f - near);
    call(rdram, ctx, func_80012930,
         {mips::lbu(rdram, addr(level_colour)), mips::lbu(rdram, addr(level_colour + 1)), mips::lbu(rdram, addr(level_colour + 2)),
          float_gpr(near)},
         {float_gpr(k)});
    call(rdram, ctx, func_80012988, {1});

    const bool cutscene = mips::lbu(rdram, addr(game_cutscene_active)) == 1;
    const gpr camera = current_camera(rdram, task_routine);
    const gpr last = d + TerrainTaskData::last_direction;
    if (!cutscene) {
        const std::int32_t frames = static_cast<std::int32_t>(mips::load_u32(rdram, d + TerrainTaskData::frames)) + 1;
        mips::sw(rdram, d + TerrainTaskData::frames, static_cast<std::uint32_t>(frames));
        const bool hires = (mips::load_u32(rdram, addr(GameProgress::address + GameProgress::flags)) & progress_hires) != 0;
        const bool held = (mips::load_u32(rdram, addr(mission_flags)) & 1) != 0;
        const bool free_camera = mips::lbu(rdram, addr(CameraGlobals::free_camera_flag)) != 0;
        // While one of these conditions holds the switch off, the option and render words keep
        // their last values, and the options are still handed on at the end.
        if (frames >= TerrainPassData::settling_frames && !hires && !held && !free_camera) {
            const gpr u = frame.slot(0x28);
            view_direction(rdram, camera, u);
            call(rdram, ctx, func_800188D0, {u});
            call(rdram, ctx, func_80018960, {u, last});
            const float c = mips::fpr_s(ctx, 0);
            const gpr a_word = addr(video_option_flags_a), b_word = addr(video_option_flags_b);
            constexpr std::uint32_t bits = TerrainPassData::steady_option_bits;
            constexpr std::uint32_t render_mask = ~TerrainPassData::steady_render_bits;
            const gpr far_render = far_mesh + TerrainTaskData::mesh_render, near_render = near_mesh + TerrainTaskData::mesh_render;
            if (c >= image_float(rdram, TerrainPassData::steady_view)) {
                // The same bits move between the two option words, so after either branch one word
                // has them set and the other has them clear.
                mips::store_u32(rdram, a_word, mips::load_u32(rdram, a_word) | bits);
                mips::store_u32(rdram, b_word, mips::load_u32(rdram, b_word) & ~bits);
                // Both meshes get one word built from the far mesh's, so the near mesh takes over
                // its other render bits too. In the turning branch the two words are masked
                // separately.
                const std::uint32_t word = (mips::load_u32(rdram, far_render) & render_mask) | TerrainPassData::steady_render_bits;
                mips::store_u32(rdram, far_render, word);
                mips::store_u32(rdram, near_render, word);
            } else {
                mips::store_u32(rdram, b_word, mips::load_u32(rdram, b_word) | bits);
                mips::store_u32(rdram, a_word, mips::load_u32(rdram, a_word) & ~bits);
                mips::store_u32(rdram, far_render, mips::load_u32(rdram, far_render) & render_mask);
                mips::store_u32(rdram, near_render, mips::load_u32(rdram, near_render) & render_mask);
            }
            // While the overlay's chain is busy the options stay those of a
            // steady view; the render words keep the turn's.
            if (mips::lbu(rdram, addr(game_cutscene_active)) == 0 && (mips::load_u32(rdram, a_word) & 1) == 0 &&
                translated::support::call(rdram, ctx, ovl0_func_8009F69C, {}) == 0) {
                // The overlay is asked only when the cutscene byte is 0 and bit 0 of the first
                // option word is clear. After the steady branch this changes nothing; after the
                // turning one it moves the option bits back.
                mips::store_u32(rdram, a_word, mips::load_u32(rdram, a_word) | bits);
                mips::store_u32(rdram, b_word, mips::load_u32(rdram, b_word) & ~bits);
            }
        }
    }
    // Renewed during cutscenes and settling draws as well, so that the next comparison spans one
    // draw and not the whole of a cutscene.
    view_direction(rdram, camera, last);
    call(rdram, ctx, func_800188D0, {last});

    if (h != 0) {
        mips::sw(rdram, far_mesh + TerrainTaskData::mesh_entries, h);
        const gpr matrix = d + TerrainTaskData::part_matrix;
        const float s = image_float(rdram, TerrainPassData::drawn_scale);
        const float t = image_float(rdram, TerrainPassData::drawn_height) * word_float(rdram, TerrainMap::at(TerrainMap::vertical_scale));
        call(rdram, ctx, func_800180F0, {matrix, float_gpr(s), float_gpr(t), float_gpr(s)});
        call(rdram, ctx, func_80017E4C, {matrix, mips::lw(rdram, o + vec3::x), mips::lw(rdram, o + vec3::y), mips::lw(rdram, o + vec3::z)});
        const gpr list = checked(task_routine, mips::lw(rdram, a + ViewDrawContext::terrain_list), 4);
        const gpr part = d + TerrainTaskData::part;
        // Puts the part at the front of a doubly linked list, where 0 in previous marks the head.
        // The old head must be read before it is overwritten, and the part must not be in the list
        // yet: if it were the head already, its next would point at itself.
        const gpr old_head = mips::lw(rdram, list);
        mips::sw(rdram, part + ModelNode::next, old_head);
        if (old_head != 0) mips::sw(rdram, checked(task_routine, old_head, 8) + ModelNode::previous, part);
        mips::sw(rdram, list, part);
        mips::sw(rdram, part + ModelNode::previous, 0);
    }
    // The sky is drawn even when no tile was visible. Both conditions must hold to drop it: the
    // same mission outside a cutscene still gets its sky.
    if (!(mips::lbu(rdram, addr(game_cutscene_active)) == 1 && mission(rdram) == TerrainPassData::skyless_cutscene_mission)) {
        call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, d + TerrainTaskData::sky_task), task_msg_draw, a});
    }
    call(rdram, ctx, func_800166C8, {mips::lw(rdram, addr(video_option_flags_a))});
    call(rdram, ctx, func_800166D8, {mips::lw(rdram, addr(video_option_flags_b))});
}

}  // namespace

// Entry point of the task: a0 is the task, the low 16 bits of a1 are the message, and a2 is the
// draw context. Messages other than create and draw are ignored, and v0 is 1 in all cases, a
// failed create included. The frame also holds draw's two vectors, at 0x18 and 0x28.
[[gnu::noinline]] void func_8003BAB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(task_routine);
    const gpr task = ctx->r[mips::a0];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    const translated::support::Frame frame(rdram, ctx, 0x40, 0x3C);
    if (message == task_msg_create) {
        create(rdram, ctx, checked(task_routine, task, GameTaskRecord::own + 2));
    } else if (message == task_msg_draw) {
        draw(rdram, ctx, mips::lw(rdram, checked(task_routine, task, GameTaskRecord::own + 2) + GameTaskRecord::data), argument, frame);
    }
    ctx->r[mips::v0] = 1;
}
