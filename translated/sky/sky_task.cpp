/*
 * Runs the sky as a task: message 1 builds its data block, 2 releases what it holds and 4 draws
 * it. The block hangs on the task record and carries the dome, billboards, clouds and heights from
 * one message to the next. A draw centres the sky on the camera, places the billboards, has the
 * clouds drawn if there are any, sets the dome's matrix and links the dome meshes that face the
 * view. The horizon routine comes after that, since it reads the scale and matrix just written.
 * Nodes go onto the view's sky list as they are made ready.
 */
#include <cmath>

#include "assets/assets.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "sdk/sdk_format.h"
#include "sky/sky.h"
#include "sky/sky_support.h"
#include "tasks/tasks.h"

using namespace translated::records;
using translated::sky::fb;
using translated::sky::gpr;
using translated::sky::lf;
using translated::sky::sf;
namespace support = translated::support;

namespace {

constexpr const char* handler_name = "func_80053510";

// The frame of the handler: the name buffer, a matrix, the camera's frame F,
// the dome centre B and a billboard's frame G.
constexpr std::int32_t frame_size = 0xC0;
// The slots fill the frame without gaps: 32 bytes for the name, 48 for the matrix, 36 for the
// camera's frame, 12 for the centre and 36 for the billboard's frame, which ends at 0xBC, where ra
// goes.
constexpr std::int32_t name_slot = 0x18;
constexpr std::int32_t matrix_slot = 0x38;
constexpr std::int32_t camera_frame_slot = 0x68;
constexpr std::int32_t centre_slot = 0x8C;
constexpr std::int32_t billboard_frame_slot = 0x98;
constexpr std::int32_t ra_slot = 0xBC;

// The mission whose creation builds the clouds; its draw leaves out the horizon rectangles.
constexpr std::uint32_t cloud_mission = 10;

// What create passes for one billboard. The model, fallback, distance and scale members are
// addresses in the game's image, read during set-up, while the angles and bits are plain values.
// The rows are filled by position, and z comes before y: 5, 0, 30 means x = 5, z = 0, y = 30.
struct Billboard {
    std::uint32_t model;      // name
    std::uint32_t fallback;   // K1: the light's x when it is 0
    std::uint32_t distance;   // D
    float angle_x, angle_z, angle_y;
    std::uint32_t bits;
    std::uint32_t scale;      // a float of the image
};

// Turns the mission index into the character that completes the dome's file name. A cutscene is
// looked at first: its variant gives '5' whatever the index, and otherwise index 19 counts as 0.
std::uint8_t dome_character(std::uint8_t* rdram) {
    std::uint32_t n = mips::lo32(mips::lbu(rdram, mips::addr(game_mission_index)));
    if (mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0) {
        if (n == 19) n = 0;
        if (mips::lbu(rdram, mips::addr(game_cutscene_variant)) != 0) return '5';
    }
    switch (n) {
        case 16: return '0';
        case 17: return '5';
        case 20: return '1';
        case 9: return '8';
        // Digits below 10, then letters from 'a': 3 gives '3', and 12 gives 12 + 0x57 = 0x63, 'c'.
        default: return static_cast<std::uint8_t>(n < 10 ? '0' + n : n + 0x57);
    }
}

gpr first_light(std::uint8_t* rdram) {
    // The range checked reaches through the three floats of the direction, so callers may read all
    // of them.
    return support::checked(handler_name, mips::lw(rdram, mips::addr(terrain_first_light)), light_direction + 12);
}

// Makes one model instance and works out its offset from the dome's centre, from the first light's
// direction and the row's angles. The results go to index count of three parallel arrays:
// instances, offsets and scales.
void set_up_billboard(std::uint8_t* rdram, RegisterContext* ctx, gpr data, const support::Frame& frame,
                      const Billboard& b, std::uint32_t& count) {
    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::addr(b.model)});
    // A model the asset did not bring gives no instance: it is left out
    // rather than drawn through address 0.
    if (instance == 0) return;
    // The index is taken after the null check, so a missing model leaves no hole: if the first of
    // two fails, the second gets index 0.
    const std::uint32_t i = count;
    mips::sw(rdram, data + SkyTaskData::billboards + 4 * i, instance);
    const gpr light = first_light(rdram);
    const gpr v = frame.slot(billboard_frame_slot);
    // Negated, the direction points back along the light.
    float vx = -lf(rdram, light + light_direction + vec3::x);
    const float vz = -lf(rdram, light + light_direction + vec3::z);
    // Negating a zero gives -0.0, which still equals 0.0f, so the fallback applies then too.
    if (vx == 0.0f) vx = support::image_float(rdram, b.fallback);
    // The height follows from the horizontal length: x = 3, z = 4 and a distance of 2 give -5 / 2
    // = -2.5.
    const float vy = -std::sqrt(vx * vx + vz * vz) / support::image_float(rdram, b.distance);
    sf(rdram, v + vec3::x, vx);
    sf(rdram, v + vec3::y, vy);
    sf(rdram, v + vec3::z, vz);
    support::call(rdram, ctx, func_800188D0, {v});
    const gpr m = frame.slot(matrix_slot);
    // The same matrix slot passes through all four calls, x, z and then y. Rotations do not
    // commute, so another order would move a billboard that has two angles set, such as the -10
    // and 15 one.
    support::call(rdram, ctx, func_800180F0, {m, fb(18.0f), fb(18.0f), fb(18.0f)});
    support::call(rdram, ctx, func_80017EDC, {m, fb(b.angle_x)});
    support::call(rdram, ctx, func_80018014, {m, fb(b.angle_z)});
    support::call(rdram, ctx, func_80017F78, {m, fb(b.angle_y)});
    // Receives the address of this billboard's offset, the three floats that draw adds to the
    // dome's centre.
    support::call(rdram, ctx, func_80013EF4, {m, v, data + SkyTaskData::billboard_offsets + 12 * i});
    sf(rdram, data + SkyTaskData::billboard_scales + 4 * i, support::image_float(rdram, b.scale));
    support::call(rdram, ctx, func_80050DC0, {instance, 0, mips::sx32(b.bits), 0});
    // Raised last, once all three arrays are filled at i.
    count = i + 1;
}

void create(std::uint8_t* rdram, RegisterContext* ctx, gpr task, const support::Frame& frame) {
    const gpr data = support::call(rdram, ctx, func_800020C0, {SkyTaskData::size, 0});
    if (!support::allocated(handler_name, data, SkyTaskData::size)) {
        // Without a block there is nothing to draw, so the task's own number is handed on and the
        // set-up ends.
        support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
        return;
    }
    mips::sw(rdram, task + GameTaskRecord::data, data);

    const gpr name = frame.slot(name_slot);
    support::call(rdram, ctx, sprintf_vantor, {name, mips::addr(SkyData::dome_name_format), dome_character(rdram)});
    const gpr detail = support::call(rdram, ctx, func_8005FC00, {0});
    // The third argument is 2 when the detail query answers nonzero, else 0.
    support::call(rdram, ctx, func_8004DCEC, {name, 0, detail != 0 ? gpr{2} : gpr{0}, 0});

    // This may be 0 when the model is absent; draw and end both test for that.
    mips::sw(rdram, data + SkyTaskData::dome, support::call(rdram, ctx, func_8004E714, {mips::addr(SkyData::dome_model_name)}));
    support::call(rdram, ctx, func_800523B4, {data});

    // A cutscene variant takes its height and parallax from the image; otherwise two routines
    // supply them.
    const bool cutscene = mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0;
    if (cutscene && mips::lbu(rdram, mips::addr(game_cutscene_variant)) != 0) {
        sf(rdram, data + SkyTaskData::base_height, support::image_float(rdram, SkyData::variant_base_height));
        sf(rdram, data + SkyTaskData::parallax, support::image_float(rdram, SkyData::variant_parallax));
    } else {
        const float k = support::image_float(rdram, SkyData::height_multiplier);
        support::call(rdram, ctx, func_8005FF90, {});
        // The result is taken from f0 at once, because the next float routine would overwrite it.
        const float base = mips::fpr_s(ctx, 0);
        // Not a plain copy: the product and the quotient each round, so the last bit may differ
        // from base. Cancelling k could change the stored value.
        sf(rdram, data + SkyTaskData::base_height, (base * k) / k);
        support::call(rdram, ctx, func_8005FFBC, {});
        const float parallax = mips::fpr_s(ctx, 0);
        sf(rdram, data + SkyTaskData::parallax, (parallax * k) / k);
    }

    // Cleared before the mission is looked at. Missions above 16 skip the block below, and draw
    // and end must then find no billboards and no clouds. The clouds word must also be cleared
    // before the cloud routine runs, or its result would be lost.
    mips::sw(rdram, data + SkyTaskData::word_000, 0);
    mips::sw(rdram, data + SkyTaskData::billboard_count, 0);
    mips::sw(rdram, data + SkyTaskData::clouds, 0);

    const std::uint32_t mission = mips::lo32(mips::lw(rdram, mips::addr(mission_number)));
    if (mission <= 16) {
        std::uint32_t count = 0;
        const auto load = [&](std::uint32_t asset) { support::call(rdram, ctx, func_8004DCEC, {mips::addr(asset), 0, 0, 0}); };
        // Missions 0 and 16 share the asset and both billboards, but draw treats their up vectors
        // differently.
        if (mission == 0 || mission == 16) {
            load(SkyData::asset_mission0);
            set_up_billboard(rdram, ctx, data, frame,
                             {SkyData::model_mission0_a, SkyData::mission0_a_fallback, SkyData::mission0_distance, 0.0f,
                              0.0f, 0.0f, 0x09070000, SkyData::mission0_a_scale},
                             count);
            set_up_billboard(rdram, ctx, data, frame,
                             {SkyData::model_mission0_b, SkyData::mission0_b_fallback, SkyData::mission0_distance, -10.0f,
                              0.0f, 15.0f, 0x09070000, SkyData::mission0_b_scale},
                             count);
        } else if (mission == 1) {
            load(SkyData::asset_mission1);
            set_up_billboard(rdram, ctx, data, frame,
                             {SkyData::model_mission1, SkyData::mission1_fallback, SkyData::mission1_distance, 5.0f, 0.0f,
                              30.0f, 0x00070000, SkyData::mission1_scale},
                             count);
        } else if (mission == 5) {
            // A cutscene takes the large asset even when the memory flag is clear.
            const bool large = mips::lbu(rdram, mips::addr(expanded_memory_flag)) != 0 || cutscene;
            load(large ? SkyData::asset_mission5_large : SkyData::asset_mission5);
            set_up_billboard(rdram, ctx, data, frame,
                             {SkyData::model_mission5, SkyData::mission5_fallback, SkyData::mission5_distance, 0.0f, 13.0f,
                              0.0f, 0x00470000, SkyData::mission5_distance},
                             count);
        } else if (mission == cloud_mission) {
            support::call(rdram, ctx, func_800519A0, {data});
        }
        // Stored once for all branches: 2 for mission 0 when both models are found, 0 for a
        // mission with no branch, such as 2.
        mips::sw(rdram, data + SkyTaskData::billboard_count, count);
    }

    const gpr light = first_light(rdram);
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Copied as raw words, so the float bits stay exactly as they are.
        mips::sw(rdram, data + SkyTaskData::light_direction + 4 * k, mips::lw(rdram, light + light_direction + 4 * k));
    }
    mips::sw(rdram, data + SkyTaskData::word_f10, 0);
}

// Releases the billboards and the dome, hands back the meshes' display lists, and then frees the
// cloud data. The order matters, since the later steps read addresses out of blocks that must
// still exist.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr data) {
    if (data == 0) return;  // the creation found no memory
    const std::int32_t count = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, data + SkyTaskData::billboard_count)));
    for (std::int32_t i = 0; i < count; ++i) {
        support::call(rdram, ctx, func_8004F000, {mips::lw(rdram, data + SkyTaskData::billboards + 4 * i)});
    }
    const gpr dome = mips::lw(rdram, data + SkyTaskData::dome);
    if (dome != 0) support::call(rdram, ctx, func_8004F000, {dome});
    // The sky's own meshes keep the display lists their drawing built, and
    // no model's release reaches them: they are handed back before their
    // blocks go, or every mission would lose them from the pool. The
    // queue takes only meshes that hold lists.
    for (std::uint32_t k = 0; k < SkyTaskData::mesh_count; ++k) support::call(rdram, ctx, func_80012854, {data + SkyTaskData::mesh(k)});
    const gpr clouds = mips::lw(rdram, data + SkyTaskData::clouds);
    if (clouds != 0) {
        for (std::uint32_t k = 0; k < SkyCloudBlock::shape_count; ++k) support::call(rdram, ctx, func_80012854, {clouds + SkyCloudBlock::shape(k)});
        for (std::uint32_t i = 0; i < SkyCloudBlock::tile_limit; ++i) support::call(rdram, ctx, func_80012854, {clouds + SkyCloudBlock::tile_mesh(i)});
        // The index array's address is stored in the cloud block, so the array goes first and the
        // block last.
        support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, clouds + SkyCloudBlock::texture_indexes)});
        support::call(rdram, ctx, func_8000227C, {clouds});
    }
}

// Places the sky for one view and pushes its nodes onto that view's list. Sizes and positions are
// written afresh on each draw, so views with different cameras do not inherit them from one
// another.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr data, gpr context, const support::Frame& frame) {
    const gpr f = frame.slot(camera_frame_slot);
    const gpr camera = mips::lw(rdram, mips::addr(CameraViewRecord::address + CameraViewRecord::current_camera));
    // Runs before the null checks, so it happens even when there is no sky to draw.
    support::call(rdram, ctx, func_80051578, {f, camera + CameraRecord::matrix});
    if (data == 0) return;
    const gpr dome = mips::lw(rdram, data + SkyTaskData::dome);
    if (dome == 0) return;

    // Must be set before the dome's matrix and the horizon's radius are worked out, as both read
    // it.
    sf(rdram, data + SkyTaskData::dome_scale, support::image_float(rdram, SkyData::dome_scale));
    const gpr view = mips::lw(rdram, context + ViewDrawContext::view);
    const float depth = lf(rdram, view + view_record::far_limit) - support::image_float(rdram, SkyData::depth_bias);
    // All the dome's meshes get the same depth reference, just off the view's far limit by the
    // bias.
    for (std::uint32_t m = 0; m < SkyTaskData::mesh_count; ++m) {
        sf(rdram, data + SkyTaskData::mesh(m) + ModelMesh::depth_reference, depth);
    }

    const float fx = lf(rdram, f + OrientationFrame::position + vec3::x);
    const float fy = lf(rdram, f + OrientationFrame::position + vec3::y);
    const float fz = lf(rdram, f + OrientationFrame::position + vec3::z);
    const gpr b = frame.slot(centre_slot);
    // The centre follows the camera fully in x and z but by a fraction in height: with a base of
    // 100 and a parallax of 4, a camera at 40 gives 110 and at 80 gives 120.
    const float bx = fx, by = lf(rdram, data + SkyTaskData::base_height) + fy / lf(rdram, data + SkyTaskData::parallax), bz = fz;
    sf(rdram, b + vec3::x, bx);
    sf(rdram, b + vec3::y, by);
    sf(rdram, b + vec3::z, bz);

    const gpr head_word = mips::lw(rdram, context + ViewDrawContext::sky_list);
    const std::uint32_t mission = mips::lo32(mips::lw(rdram, mips::addr(mission_number)));
    const std::int32_t count = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, data + SkyTaskData::billboard_count)));
    for (std::int32_t i = 0; i < count; ++i) {
        const gpr instance = mips::lw(rdram, data + SkyTaskData::billboards + 4 * i);
        const gpr g = frame.slot(billboard_frame_slot);
        const gpr offset = data + SkyTaskData::billboard_offsets + 12 * i;
        const float p[3] = {bx + lf(rdram, offset + vec3::x), by + lf(rdram, offset + vec3::y), bz + lf(rdram, offset + vec3::z)};
        const float from[3] = {fx, fy, fz};
        for (int k = 0; k < 3; ++k) {
            sf(rdram, g + OrientationFrame::position + 4 * k, p[k]);
            // Points from the billboard to the camera: a billboard at z = -100 with the camera at
            // 0 gets a forward z of 100.
            sf(rdram, g + OrientationFrame::forward + 4 * k, -(p[k] - from[k]));
        }
        // In mission 0 the billboards borrow the camera's up and so roll with it; elsewhere up
        // lies along the y axis and they stay level.
        if (mission == 0) {
            for (int k = 0; k < 3; ++k) mips::sw(rdram, g + OrientationFrame::up + 4 * k, mips::lw(rdram, f + OrientationFrame::up + 4 * k));
        } else {
            sf(rdram, g + OrientationFrame::up + vec3::x, 0.0f);
            sf(rdram, g + OrientationFrame::up + vec3::y, support::image_float(rdram, SkyData::billboard_up));
            sf(rdram, g + OrientationFrame::up + vec3::z, 0.0f);
        }
        support::call(rdram, ctx, func_80051770, {g});
        support::call(rdram, ctx, func_800513B0,
                      {instance + ModelInstance::parts + ModelNode::matrix, g,
                       mips::lw(rdram, data + SkyTaskData::billboard_scales + 4 * i)});
        // Each push becomes the new head, so billboards end up in the list in reverse order.
        translated::sky::push_part(rdram, head_word, instance + ModelInstance::parts);
    }

    if (mips::lw(rdram, data + SkyTaskData::clouds) != 0) {
        // The centre is the fifth argument, given apart from the four that travel in registers.
        support::call(rdram, ctx, func_80051D34, {head_word, view, data, f}, {b});
    }

    const gpr matrix = dome + ModelInstance::parts + ModelNode::matrix;
    // One word serves all three axes, so the dome is scaled evenly.
    const gpr scale = mips::lw(rdram, data + SkyTaskData::dome_scale);
    support::call(rdram, ctx, func_800180F0, {matrix, scale, scale, scale});
    support::call(rdram, ctx, func_80017E4C, {matrix, fb(bx), fb(by), fb(bz)});
    support::call(rdram, ctx, func_80052BE4, {f, data});
    // Comes after the matrix calls because it reads the dome's translation back out of that
    // matrix.
    if (mission != cloud_mission) support::call(rdram, ctx, func_80052D5C, {context, data, f});
    // Pushed last, the dome heads the list, ahead of the billboards.
    translated::sky::push_part(rdram, head_word, dome + ModelInstance::parts);
}

}  // namespace

// The message is the low 16 bits of a1. The task's data word is read for messages 2 and 4 but not
// for 1, which is what fills it. Other messages do nothing, and the answer is 1 in every case,
// even when creation found no memory.
void func_80053510(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr task = ctx->r[mips::a0];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    switch (message) {
        case 1: create(rdram, ctx, task, frame); break;
        case 2: end(rdram, ctx, mips::lw(rdram, task + GameTaskRecord::data)); break;
        case 4: draw(rdram, ctx, mips::lw(rdram, task + GameTaskRecord::data), argument, frame); break;
        default: break;
    }
    ctx->r[mips::v0] = 1;
}

// Chains the dome's sector and rim meshes that the camera can face and hangs the chain on the
// dome's root node. A steep view takes all eight sectors; otherwise five around the heading are
// enough. The links are rebuilt on each call, and meshes left out keep old links that the new
// chain does not reach.
void func_80052BE4(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr f = ctx->r[mips::a0];
    const gpr data = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    std::int32_t first = 0, last = 7;
    const float forward_y = lf(rdram, f + OrientationFrame::forward + vec3::y);
    // Written as a negated comparison, so a NaN also takes the narrowed range.
    if (!(std::fabs(static_cast<double>(forward_y)) > support::image_double(rdram, SkyData::steep_limit))) {
        const float heading = translated::sky::call_float2(rdram, ctx, func_80016E8C,
                                                           lf(rdram, f + OrientationFrame::forward + vec3::x),
                                                           lf(rdram, f + OrientationFrame::forward + vec3::z));
        const std::int32_t h = static_cast<std::int32_t>(
            mips::trunc_w_s(heading / support::image_float(rdram, SkyData::draw_sector_width)) & 7);
        first = h - 2;
        last = h + 2;
    }
    // first may be below 0 and last above 7, so the mask is applied at each access: h = 0 runs
    // from -2 to 2 and reaches sectors 6, 7, 0, 1 and 2.
    const auto sector = [&](std::int32_t a) { return data + SkyTaskData::mesh(static_cast<std::uint32_t>(a & 7)); };
    const auto rim = [&](std::int32_t a) { return data + SkyTaskData::rim_mesh(static_cast<std::uint32_t>(a & 7)); };
    // Sector and rim alternate: sector, its rim, next sector, and so on, ten meshes for five
    // sectors. The first previous and the last next are 0, which closes the chain at both ends.
    for (std::int32_t a = first; a <= last; ++a) {
        mips::sw(rdram, sector(a) + ModelMesh::previous, a == first ? 0 : rim(a - 1));
        mips::sw(rdram, sector(a) + ModelMesh::next, rim(a));
        mips::sw(rdram, rim(a) + ModelMesh::previous, sector(a));
        mips::sw(rdram, rim(a) + ModelMesh::next, a == last ? 0 : sector(a + 1));
    }
    const gpr dome = mips::lw(rdram, data + SkyTaskData::dome);
    // The dome must not be 0 here; draw returns before this call when it is.
    mips::sw(rdram, dome + ModelInstance::parts + ModelNode::meshes, sector(first));
}
