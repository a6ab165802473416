// Sprite meshes: sprites placed in model space, sorted into material and
// depth buckets like a standard mesh's primitives; the screen-aligned ones
// become one vertex and one sprite command each, the oriented ones a quad
// built on the CPU in view space and drawn under the fixed matrix.
#include <cmath>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"
#include "display_list/display_list_writer.h"
#include "math/math.h"
#include "models/models.h"
#include "models/models_support.h"
#include "records/display_list.h"
#include "records/display_list_commands.h"
#include "records/frame_lists.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "records/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::stack_arg;
using translated::support::store_float;
using namespace translated::display_list;
using namespace translated::models;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// Depth keys are clamped to 0 through 511 before they index the depth heads and stamps.
constexpr std::uint32_t depth_buckets = 512;
constexpr std::uint32_t sprite_bytes = 24, quad_bytes = 32;
// Render flags of every mode and material command of a sprite list:
// primitive depth and the 0x200000 mode bit.
constexpr std::uint32_t sprite_render_flags = 0x280000;

std::uint32_t pass_stamp(std::uint8_t* rdram) { return mips::lo32(mips::lbu(rdram, addr(MeshBuckets::pass_stamp))); }
std::uint32_t sprite_flags(std::uint8_t* rdram, gpr e) { return mips::lo32(mips::lhu(rdram, e + MeshSprite::flags)); }
std::uint32_t sprite_material(std::uint8_t* rdram, gpr e) { return mips::lo32(mips::lhu(rdram, e + MeshSprite::material)); }
// A non-zero value in the kind bits makes the sprite a quad built by func_8000E334; zero makes it
// a single vertex and sprite command.
bool oriented(std::uint32_t flags) { return (flags & MeshSprite::kind_mask) != 0; }

// The element's colour word, white without a colour of its own.
std::uint32_t sprite_colour(std::uint8_t* rdram, gpr e) {
    return (sprite_flags(rdram, e) & MeshSprite::own_colour) != 0 ? mips::load_u32(rdram, e + MeshSprite::colour) : 0xFFFFFFFFu;
}

// A vertex slot of the open vertex batch; a full batch is closed and the
// next opened first. Returns the write pointer, moved on when it was. The
// sprite lists keep no load positions: nothing refreshes them in place.
gpr next_vertex_slot(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr wp, gpr& slot_at,
                     std::uint32_t& slot) {
    // Closing writes to the display list, so the pointer it returns replaces the caller's; a
    // caller that kept the old one would overwrite those commands.
    if (mips::lbu(rdram, addr(BatchState::vertex_count)) >= BatchState::vertex_slots) {
        wp = call(rdram, ctx, func_800089B4, {wp, 0});
    }
    // Read again because closing a batch changes both the count and the vertex memory.
    slot = mips::lo32(mips::lbu(rdram, addr(BatchState::vertex_count)));
    slot_at = checked(routine, mips::addu(mips::lw(rdram, addr(BatchState::vertex_data)), BatchState::vertex_size * slot),
                      BatchState::vertex_size);
    // The slot is claimed before the caller fills it. With a count of 5 the caller gets slot 5 and
    // the count becomes 6, the number the closing load command will carry.
    mips::sb(rdram, addr(BatchState::vertex_count), slot + 1);
    return wp;
}

// Reserves the 8 bytes of a vertex load command ahead of the sprites that use it, because the
// number of vertices is not known yet. close_vertex_load fills the gap, so the two must be called
// in pairs around each run of sprites.
void open_vertex_load(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    const gpr wp = make_room(rdram, ctx, routine, mips::lw(rdram, addr(dl_write_ptr)), 8);
    mips::sw(rdram, addr(BatchState::pending_vertex_load), wp);
    mips::sb(rdram, addr(BatchState::vertex_count), 0);
    mips::sw(rdram, addr(BatchState::vertex_data), call(rdram, ctx, func_80008418, {}));
    mips::sw(rdram, addr(dl_write_ptr), mips::addu(wp, 8));
}

// Writes the load command into the reserved place, using the count and vertex address of the batch
// open now. That may be a later batch than the one open_vertex_load started, since
// next_vertex_slot replaces full ones.
void close_vertex_load(std::uint8_t* rdram, const char* routine) {
    const std::uint32_t n = mips::lo32(mips::lbu(rdram, addr(BatchState::vertex_count)));
    put_command(rdram, routine, mips::lw(rdram, addr(BatchState::pending_vertex_load)),
                cmd::vertex_load(n, translated::support::load(rdram, BatchState::vertex_data)));
    advance_load_counter(rdram);
}

// A size times k1 as the unsigned conversion with threshold k2 makes it,
// cut to 16 bits.
std::uint32_t scaled_size(float size, float k1, float k2) { return mips::trunc_u_s(size * k1, k2) & 0xFFFF; }

// One screen-aligned sprite: its vertex into the next slot, then the
// 24-byte sprite command. `texture` is the word of its texture's size.
void write_sprite(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr e, std::uint32_t texture,
                  std::uint32_t size_constants) {
    gpr slot_at = 0;
    std::uint32_t slot = 0;
    // Has to come before the sprite command is written: taking the slot can close a batch and move
    // the write pointer, and the command must follow the load of the vertex it names.
    const gpr wp = next_vertex_slot(rdram, ctx, routine, mips::lw(rdram, addr(dl_write_ptr)), slot_at, slot);
    // The element holds its vertex ready in the batch's layout, so it is copied word by word
    // without conversion.
    for (std::uint32_t i = 0; i < BatchState::vertex_size; i += 4) {
        mips::store_u32(rdram, slot_at + i, mips::load_u32(rdram, e + MeshSprite::vertex + i));
    }
    const std::uint32_t flags = sprite_flags(rdram, e);
    // The constants lie side by side, the multiplier first and the conversion threshold four bytes
    // on. The caller's choice of offset selects the pair for material or depth sprites.
    const float k1 = image_float(rdram, size_constants), k2 = image_float(rdram, size_constants + 4);
    const gpr fog = addr(RenderState::at(RenderState::fog_colour));
    // The fog bytes fill the top three bytes of the third word and leave the lowest zero: 0x10,
    // 0x20, 0x30 give 0x10203000. The fourth word holds the width in its upper half and the height
    // in its lower.
    const std::uint32_t words[6] = {
        cmd::sprite_word0(slot, (flags >> MeshSprite::mode_shift) & 7),
        sprite_colour(rdram, e),
        mips::lo32(mips::lbu(rdram, fog)) << 24 | mips::lo32(mips::lbu(rdram, fog + 1)) << 16 |
            mips::lo32(mips::lbu(rdram, fog + 2)) << 8,
        scaled_size(load_float(rdram, e + MeshSprite::width), k1, k2) << 16 |
            scaled_size(load_float(rdram, e + MeshSprite::height), k1, k2),
        texture,
        0,
    };
    // dl_write_ptr is brought up to date only here; until then the current position is in the
    // local pointer.
    mips::sw(rdram, addr(dl_write_ptr), write_long_command(rdram, ctx, routine, wp, words, 6));
}

// The texture-size word of a sprite command for an image record.
std::uint32_t texture_size_word(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t record) {
    const std::uint32_t w = mips::lo32(call(rdram, ctx, func_8001DB88, {record}));
    const std::uint32_t h = mips::lo32(call(rdram, ctx, func_8001DBB0, {record}));
    // Both sizes get five fraction bits, the width in the upper half: a 32 by 16 image gives
    // 0x04000200.
    return w << 21 | (h & 0x7FF) << 5;
}

// The sprites of one bucket chain, newest first.
template <typename Visit>
void each_in_chain(std::uint8_t* rdram, gpr slot, Visit visit) {
    // No chain can be longer than the number of slots, so the cap loses no sprite and ends a chain
    // that links to itself.
    for (std::uint32_t steps = 0; slot != 0 && steps < MeshBuckets::slot_capacity; ++steps) {
        visit(mips::lw(rdram, slot + MeshBuckets::slot_primitive));
        slot = mips::lw(rdram, slot + MeshBuckets::slot_previous);
    }
}

}  // namespace

// Sorts a mesh's sprites into buckets and tells the caller what it found. The four bytes report
// material-sorted aligned, material-sorted oriented, depth-sorted aligned and depth-sorted
// oriented sprites, in that order; the two halfwords give the lowest and highest depth bucket
// used. func_8000EAB0 relies on these to choose its lists and passes.
[[gnu::noinline]] void func_8000E0A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000E0A0");
    const char* routine = "func_8000E0A0";
    const gpr mesh = checked(routine, ctx->r[mips::a0], ModelMesh::size);
    const gpr F = checked(routine, ctx->r[mips::a1], mtx43::size);
    const gpr present[4] = {ctx->r[mips::a2], ctx->r[mips::a3], stack_arg(rdram, ctx, 0), stack_arg(rdram, ctx, 1)};
    const gpr lowest = checked(routine, stack_arg(rdram, ctx, 2), 2);
    const gpr highest = checked(routine, stack_arg(rdram, ctx, 3), 2);
    Frame frame(rdram, ctx, 0x28, 0x24);
    gpr slot = call(rdram, ctx, func_8000BE18, {});
    for (gpr byte : present) mips::sb(rdram, checked(routine, byte, 1), 0);
    // With no depth-sorted sprite these stay at 0xFFFF and 0, a range in which the lowest lies
    // above the highest, so a walk over it visits nothing.
    mips::sh(rdram, lowest, 0xFFFF);
    mips::sh(rdram, highest, 0);
    const std::uint32_t keys = mips::load_u32(rdram, addr(RenderState::at(RenderState::material_keys)));
    const gpr material_heads = mips::lw(rdram, addr(MeshBuckets::material_heads));
    const gpr material_stamps = mips::lw(rdram, addr(MeshBuckets::material_stamps));
    const std::uint32_t stamp = pass_stamp(rdram);
    std::uint32_t placed = 0;
    const gpr first = mips::lw(rdram, mesh + ModelMesh::geometry);
    LoopGuard guard(first, MeshSprite::next);
    for (gpr e = first; e != 0; e = mips::lw(rdram, e + MeshSprite::next)) {
        checked(routine, e, MeshSprite::size);
        // Tested before the sprite is placed, so the one where the loop is noticed is left out
        // along with the rest.
        if (guard.looped(rdram, mips::lw(rdram, e + MeshSprite::next))) {
            warn_once(routine, "sprites whose links loop; the sort ends in mesh", mips::lo32(mesh));
            break;
        }
        if (placed >= MeshBuckets::slot_capacity) {
            warn_once(routine, "sprite mesh of more sprites than the bucket slots; those past them are not drawn, mesh",
                      mips::lo32(mesh));
            break;
        }
        const std::uint32_t flags = sprite_flags(rdram, e);
        const std::uint32_t m = sprite_material(rdram, e);
        if (!material_in_table(rdram, m)) {
            warn_once(routine, "sprite of a material past the texture slots; not drawn, at", mips::lo32(e));
            continue;
        }
        const std::uint32_t kind = oriented(flags) ? 1 : 0;
        gpr head, stamp_at;
        if ((flags & MeshSprite::depth_sorted) == 0) {
            std::uint32_t record = 0;
            // Material keys are even: record 0 gives key 2, record 3 gives key 8, and key 0 holds
            // sprites without a loaded texture. func_8000EAB0 gets the record back as key / 2 - 1,
            // so both formulas must change together.
            const std::uint32_t key = texture_of_material(rdram, m, record) ? 2 * (record + 1) : 0;
            if (key >= keys) {
                warn_once(routine, "sprite of a texture past the key count; not drawn, at", mips::lo32(e));
                continue;
            }
            // Set only once the key is accepted, so a mesh whose sprites were all turned away does
            // not get a material list.
            mips::sb(rdram, present[kind], 1);
            head = checked(routine, mips::addu(material_heads, 4 * key), 4);
            stamp_at = checked(routine, mips::addu(material_stamps, key), 1);
        } else {
            mips::sb(rdram, present[2 + kind], 1);
            const float scale = image_float(rdram, SpriteData::depth_position_scale);
            float p[3];
            for (std::uint32_t i = 0; i < 3; ++i) {
                p[i] = mips::cvt_s_w(mips::lo32(mips::lh(rdram, e + MeshSprite::vertex + 2 * i))) * scale;
            }
            // Just the depth is needed for sorting, so only the third row of the transform is
            // applied to the sprite's position, and its translation added.
            float z = load_float(rdram, F + mtx43::rotation(2, 0)) * p[0];
            z = z + load_float(rdram, F + mtx43::rotation(2, 1)) * p[1];
            z = z + load_float(rdram, F + mtx43::rotation(2, 2)) * p[2];
            z = z + load_float(rdram, F + mtx43::translation(2));
            // The fraction is dropped before scaling, so depths of 10.2 and 10.9 land in the same
            // bucket.
            const float whole = mips::cvt_s_w(mips::trunc_w_s(z));
            const auto b = static_cast<std::int32_t>(
                mips::trunc_w_s(whole * image_float(rdram, SpriteData::depth_bucket_scale_a) *
                                image_float(rdram, SpriteData::depth_bucket_scale_b)));
            // The comparison is signed, so a sprite with a negative result goes to bucket 0 and
            // not to the top one: -3 becomes 0 and 600 becomes 511.
            const std::uint32_t d = b < 0 ? 0 : (b >= static_cast<std::int32_t>(depth_buckets) ? depth_buckets - 1 : b);
            if (d < mips::lhu(rdram, lowest)) mips::sh(rdram, lowest, d);
            if (d > mips::lhu(rdram, highest)) mips::sh(rdram, highest, d);
            head = addr(MeshBuckets::depth_heads + 4 * d);
            stamp_at = addr(MeshBuckets::depth_stamps + d);
        }
        // The slot points at the sprite itself; push_slot then puts the slot at the head of its
        // bucket, which makes the chains run backwards through the mesh.
        mips::sw(rdram, slot + MeshBuckets::slot_primitive, e);
        push_slot(rdram, slot, head, stamp_at, stamp);
        slot = mips::addu(slot, MeshBuckets::slot_size);
        ++placed;
    }
}

// Builds one oriented sprite as a quad: moves its centre into view space, finds the sine and
// cosine of its turn, places four corners around the anchor and writes colour, depth and quad
// commands. It works on the write pointer given in a0 and returns the new one in v0, leaving
// dl_write_ptr for the caller to store. The fixed matrix must already be set, as the vertices are
// in view space.
[[gnu::noinline]] void func_8000E334(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000E334");
    const char* routine = "func_8000E334";
    gpr wp = ctx->r[mips::a0];
    const gpr e = checked(routine, ctx->r[mips::a1], MeshSprite::size);
    const gpr F = ctx->r[mips::a2];
    constexpr std::int32_t centre_slot = 0x20, direction_slot = 0x30, up_slot = 0x40;
    Frame frame(rdram, ctx, 0x58, 0x54);
    const gpr centre = frame.slot(centre_slot), direction = frame.slot(direction_slot), up = frame.slot(up_slot);
    const std::uint32_t flags = sprite_flags(rdram, e);
    const float position_scale = image_float(rdram, SpriteData::position_scale);
    for (std::uint32_t i = 0; i < 3; ++i) {
        store_float(rdram, centre + 4 * i,
                    mips::cvt_s_w(mips::lo32(mips::lh(rdram, e + MeshSprite::vertex + 2 * i))) * position_scale);
    }
    // The same vector is source and result, so from here on centre holds the view-space position
    // and its z is the sprite's depth.
    call(rdram, ctx, func_80013E38, {F, centre, centre});
    float cs = 0, sn = 0;
    if ((flags & MeshSprite::align) == 0) {
        // Without the rotate flag the angle starts at zero, and the turned flag still adds its
        // constant to it.
        float angle = (flags & MeshSprite::rotate) != 0
                          ? load_float(rdram, e + MeshSprite::angle) * image_float(rdram, SpriteData::angle_scale)
                          : 0.0f;
        if ((flags & MeshSprite::turned) != 0) angle = angle + image_float(rdram, SpriteData::turn_angle);
        sn = translated::support::call_float(rdram, ctx, func_8002B2E0, angle);
        cs = translated::support::call_float(rdram, ctx, func_80025000, angle);
    } else {
        for (std::uint32_t i = 0; i < 3; ++i) {
            store_float(rdram, direction + 4 * i,
                        mips::cvt_s_w(mips::lo32(mips::lh(rdram, e + MeshSprite::direction + 2 * i))) * position_scale);
        }
        call(rdram, ctx, func_80013EF4, {F, direction, direction});
        // Only the direction as seen on the screen matters, so its depth part is dropped before
        // the length is fixed and the angle measured.
        store_float(rdram, direction + 8, 0.0f);
        // A direction along the line of sight has no direction on the screen.
        if (load_float(rdram, direction) == 0.0f && load_float(rdram, direction + 4) == 0.0f) {
            // Returns the pointer unchanged, with no vertex slot taken and no command written. The
            // test stands ahead of func_800188D0 so that a zero vector does not reach it.
            ctx->r[mips::v0] = wp;
            return;
        }
        call(rdram, ctx, func_800188D0, {direction});
        store_float(rdram, up, 0.0f);
        store_float(rdram, up + 4, image_float(rdram, SpriteData::up));
        store_float(rdram, up + 8, 0.0f);
        call(rdram, ctx, func_80018960, {direction, up});
        // The result is in a float register that the next call may overwrite, so it is read at
        // once.
        cs = mips::fpr_s(ctx, 0);
        // The sine follows from the cosine, but a square root cannot give its sign. The second
        // call on the same two vectors decides it: a positive result turns the sine negative.
        sn = mips::sqrt_s(image_float(rdram, SpriteData::one) - cs * cs);
        call(rdram, ctx, func_80018990, {direction, up});
        if (mips::fpr_s(ctx, 0) > 0.0f) sn = -sn;
    }
    const float width = load_float(rdram, e + MeshSprite::width), height = load_float(rdram, e + MeshSprite::height);
    const float anchor_scale = image_float(rdram, SpriteData::anchor_scale);
    const float anchor_offset = image_float(rdram, SpriteData::anchor_offset);
    // Distance from the sprite's left edge to its centre point, the anchor being an unsigned
    // fraction of the width after scaling. A width of 40 with a at 10 puts the corners at -10 and
    // 30.
    const float a = width * (mips::cvt_s_w(mips::lo32(mips::lhu(rdram, e + MeshSprite::anchor_x))) * anchor_scale + anchor_offset);
    const float b = height * (mips::cvt_s_w(mips::lo32(mips::lhu(rdram, e + MeshSprite::anchor_y))) * anchor_scale + anchor_offset);
    const float cx = load_float(rdram, centre), cy = load_float(rdram, centre + 4), cz = load_float(rdram, centre + 8);
    const float corner_scale = image_float(rdram, SpriteData::corner_scale);
    const float corners[4][2] = {{-a, -b}, {width - a, -b}, {width - a, height - b}, {-a, height - b}};
    // One depth serves all four corners, because the quad lies parallel to the screen and turns
    // only within that plane.
    const std::uint32_t z = mips::trunc_w_s(cz * corner_scale) & 0xFFFF;
    std::uint32_t slots[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        const float u = corners[k][0], v = corners[k][1];
        // Turns the corner about the centre. With cs 0 and sn 1, a corner at (30, 5) ends up 5 to
        // the right of cx and 30 below cy in value.
        const float x = cx + u * cs + v * sn;
        const float y = cy - u * sn + v * cs;
        gpr slot_at = 0;
        // The quad command names its corners by slot, so the four must fall in one batch. That
        // holds while the load contains nothing but quads and a batch's slot count is a multiple
        // of four.
        wp = next_vertex_slot(rdram, ctx, routine, wp, slot_at, slots[k]);
        mips::sh(rdram, slot_at, mips::trunc_w_s(x * corner_scale) & 0xFFFF);
        mips::sh(rdram, slot_at + 2, mips::trunc_w_s(y * corner_scale) & 0xFFFF);
        mips::sh(rdram, slot_at + 4, z);
    }
    const std::uint32_t colour = sprite_colour(rdram, e);
    wp = write_command(rdram, ctx, routine, wp, {0xFA008000u, colour});
    // Each quad carries its own colour and depth ahead of it, so neither can leak in from the
    // sprite before. The depth comes from cz before it is scaled for the vertices.
    wp = write_command(rdram, ctx, routine, wp, cmd::primitive_depth(primitive_depth_of(rdram, cz, SpriteData::depth)));
    // The slot of the fourth corner goes into the top byte, followed by corners one to three; the
    // remaining words are the same for every quad.
    const std::uint32_t quad[8] = {
        0xB4000006u,
        cmd::slot_byte(slots[3]) << 24 | cmd::slot_byte(slots[0]) << 16 | cmd::slot_byte(slots[1]) << 8 |
            cmd::slot_byte(slots[2]),
        0, 0, 0, 0x10000000u, 0x10001000u, 0x1000u};
    ctx->r[mips::v0] = write_long_command(rdram, ctx, routine, wp, quad, 8);
}

// Builds up to two display lists for a sprite mesh and returns 1. func_8000E0A0 sorts the sprites
// first; material-sorted ones then go into a list that is queued as deferred, depth-sorted ones
// into a list put in a depth bin. Within a list the aligned sprites come before the oriented ones.
// The transform is in a0 and the mesh in a2; a1 is not read.
[[gnu::noinline]] void func_8000EAB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000EAB0");
    const char* routine = "func_8000EAB0";
    const gpr F = ctx->r[mips::a0];
    const gpr mesh = checked(routine, ctx->r[mips::a2], ModelMesh::size);
    constexpr std::int32_t present_slot = 0x20, lowest_slot = 0x24, highest_slot = 0x26, kind_slot = 0x28,
                           mode_slot = 0x29;
    Frame frame(rdram, ctx, 0x38, 0x34);
    const gpr present = frame.slot(present_slot);
    const gpr lowest = frame.slot(lowest_slot), highest = frame.slot(highest_slot);
    const gpr kind = frame.slot(kind_slot), mode = frame.slot(mode_slot);

    mips::sw(rdram, mesh + ModelMesh::frame_stamp, mips::lw(rdram, addr(RenderState::at(RenderState::view_stamp))));
    const std::uint32_t R = start_build(rdram, mesh) | sprite_render_flags;
    // Fills the frame bytes and bucket tables that everything below reads, so it must run before
    // either list is begun.
    call(rdram, ctx, func_8000E0A0, {mesh, F, present, present + 1}, {present + 2, present + 3, lowest, highest});
    const auto is_present = [&](std::uint32_t i) { return mips::lbu(rdram, present + i) != 0; };
    const bool material_part = is_present(0) || is_present(1);
    const bool depth_part = is_present(2) || is_present(3);
    const auto put = [&](cmd::Words words) { write_at_dl_write_ptr(rdram, ctx, routine, words); };
    // The list's start is stored in the mesh at once, before commands move the write pointer away
    // from it.
    const auto start_list = [&](std::uint32_t field) {
        const gpr list = call(rdram, ctx, func_80008338, {});
        mips::sw(rdram, mesh + field, list);
        return list;
    };
    const auto start_writing = [&](gpr list) {
        mips::sw(rdram, addr(dl_write_ptr), call(rdram, ctx, func_8000B63C, {list, R, kind, mode}));
        put(cmd::clear_geometry_mode(0x2200));
    };
    // func_8000E334 returns its pointer and does not store it, so it is put back here. For a
    // sprite that was skipped the value is unchanged.
    const auto oriented_sprite = [&](gpr e) {
        mips::sw(rdram, addr(dl_write_ptr), call(rdram, ctx, func_8000E334, {mips::lw(rdram, addr(dl_write_ptr)), e, F}));
    };

    if (material_part) {
        const gpr list = start_list(ModelMesh::material_list);
        // Without room in the queue the list is still written and kept in the mesh; it is just not
        // queued.
        if (queues_have_room(rdram, routine, true, false, false)) queue_deferred(rdram, list, mesh);
        start_writing(list);
        const std::uint32_t keys = mips::load_u32(rdram, addr(RenderState::at(RenderState::material_keys)));
        const gpr heads = mips::lw(rdram, addr(MeshBuckets::material_heads));
        const gpr stamps = mips::lw(rdram, addr(MeshBuckets::material_stamps));
        const std::uint32_t stamp = pass_stamp(rdram);
        // Walks the whole key range and passes over keys whose stamp is not from this sort, since
        // their heads are left over from earlier use.
        const auto each_key = [&](auto visit) {
            for (std::uint32_t key = 0; key < keys; ++key) {
                if (mips::lbu(rdram, checked(routine, mips::addu(stamps, key), 1)) != stamp) continue;
                visit(key, mips::lw(rdram, checked(routine, mips::addu(heads, 4 * key), 4)));
            }
        };
        const auto material_of_head = [&](gpr head) {
            return sprite_material(rdram, mips::lw(rdram, head + MeshBuckets::slot_primitive));
        };
        if (is_present(0)) {
            open_vertex_load(rdram, ctx, routine);
            each_key([&](std::uint32_t key, gpr head) {
                put(cmd::pipe_sync());
                // Set up once per key, from the head's material, as a bucket shares one texture.
                // This happens even if the chain turns out to hold only oriented sprites, because
                // the kind is tested per sprite.
                call(rdram, ctx, func_8000B8A4, {material_of_head(head), R, 4, mode}, {kind});
                // Key 0 is a material without a loaded texture: there is no
                // record to take a size from.
                const std::uint32_t texture = key == 0 ? 0 : texture_size_word(rdram, ctx, key / 2 - 1);
                each_in_chain(rdram, head, [&](gpr e) {
                    if (oriented(sprite_flags(rdram, e))) return;
                    write_sprite(rdram, ctx, routine, e, texture, SpriteData::material_size_scale);
                });
            });
            // Must run before the oriented pass opens its own load, which replaces the pending
            // command address and resets the vertex count.
            close_vertex_load(rdram, routine);
        }
        if (is_present(1)) {
            // Oriented quads are already in view space, so the matrix is switched before them. The
            // aligned sprites hold model-space vertices and need the earlier matrix, which is why
            // their pass comes first.
            put(cmd::modelview_matrix(SpriteData::fixed_matrix));
            open_vertex_load(rdram, ctx, routine);
            each_key([&](std::uint32_t, gpr head) {
                put(cmd::pipe_sync());
                call(rdram, ctx, func_8000B8A4, {material_of_head(head), R, 0x14, mode}, {kind});
                each_in_chain(rdram, head, [&](gpr e) {
                    if (oriented(sprite_flags(rdram, e))) oriented_sprite(e);
                });
            });
            close_vertex_load(rdram, routine);
        }
        put(cmd::end_list());
    } else {
        // Clears the address a previous build may have left, so an old list is not taken for this
        // one.
        mips::sw(rdram, mesh + ModelMesh::material_list, 0);
    }

    if (depth_part) {
        const gpr list = start_list(ModelMesh::depth_list);
        // The whole list goes into one bin, chosen by the depth of the mesh's origin and not by
        // its sprites.
        const float z = load_float(rdram, F + mtx43::translation(2));
        const auto b = static_cast<std::int32_t>(
            mips::trunc_w_s(z * image_float(rdram, SpriteData::bin_scale_a) * image_float(rdram, SpriteData::bin_scale_b)));
        if (queues_have_room(rdram, routine, false, true, false)) {
            // The bin is clamped to 0 through 63. The last argument is 1 when the mesh has no
            // material list in this build.
            queue_bin(rdram, b < 0 ? 0 : (b > 63 ? 63 : static_cast<std::uint32_t>(b)), list, mesh, material_part ? 0 : 1);
        }
        start_writing(list);
        const std::uint32_t stamp = pass_stamp(rdram);
        const std::uint32_t low = mips::lo32(mips::lhu(rdram, lowest)), high = mips::lo32(mips::lhu(rdram, highest));
        const auto each_sprite = [&](bool want_oriented, auto visit) {
            // Runs from the highest bucket down to the lowest, testing before it decrements: with
            // low 3 and high 5 it visits 5, 4 and 3. With low 0 it stops after bucket 0, before
            // the wrapped value is used.
            for (std::uint32_t d = high + 1; d-- > low && d < depth_buckets;) {
                if (mips::lbu(rdram, addr(MeshBuckets::depth_stamps + d)) != stamp) continue;
                each_in_chain(rdram, mips::lw(rdram, addr(MeshBuckets::depth_heads + 4 * d)), [&](gpr e) {
                    if (oriented(sprite_flags(rdram, e)) == want_oriented) visit(e);
                });
            }
        };
        const auto material_change = [&](bool& first, std::uint32_t& previous, gpr e, std::uint32_t setup) {
            const std::uint32_t m = sprite_material(rdram, e);
            // A depth bucket can mix materials, so the setup is sent only on a change: materials
            // 7, 7, 9, 7 cause three setups. The first flag is needed because material 0 would
            // otherwise match the starting value of previous.
            if (!first && m == previous) return;
            first = false;
            previous = m;
            put(cmd::pipe_sync());
            call(rdram, ctx, func_8000BB50, {m, R, setup, mode});
        };
        if (is_present(2)) {
            open_vertex_load(rdram, ctx, routine);
            bool first = true;
            std::uint32_t previous = 0;
            each_sprite(false, [&](gpr e) {
                material_change(first, previous, e, 4);
                std::uint32_t record = 0;
                texture_of_material(rdram, sprite_material(rdram, e), record);
                // The size is looked up for each sprite, since neighbours in depth order need not
                // share a texture.
                write_sprite(rdram, ctx, routine, e, texture_size_word(rdram, ctx, record),
                             SpriteData::depth_size_scale);
            });
            close_vertex_load(rdram, routine);
        }
        if (is_present(3)) {
            put(cmd::modelview_matrix(SpriteData::fixed_matrix));
            open_vertex_load(rdram, ctx, routine);
            // Starts afresh so that the first oriented sprite sends its own setup, whatever
            // material the aligned pass ended on. Depth order therefore holds within each kind,
            // not between the two.
            bool first = true;
            std::uint32_t previous = 0;
            each_sprite(true, [&](gpr e) {
                material_change(first, previous, e, 0x14);
                oriented_sprite(e);
            });
            close_vertex_load(rdram, routine);
        }
        put(cmd::end_list());
    } else {
        // As with the material list, zero marks that this build made no depth list.
        mips::sw(rdram, mesh + ModelMesh::depth_list, 0);
    }
    call(rdram, ctx, func_80008020, {});
    ctx->r[mips::v0] = 1;
}
