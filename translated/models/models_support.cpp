/*
 * Reads primitive records from emulated RDRAM, tests them, and turns them into colours, vertices,
 * depths and queue entries for a mesh build. A Primitive filled by read_primitive carries the
 * addresses of its lists, and write_colours relies on the tests made there. Almost all state lives
 * at fixed RDRAM places: queue counts, the current view number, the allocator slots and the
 * vertex-load counter. The queue writers test no capacity, so queues_have_room must first have
 * said yes for the same queues. On the host side, memory is kept just of which warnings have been
 * printed.
 */
#include "models/models_support.h"

#include <cstdio>
#include <string>

#include "common/routine_support.h"
#include "display_list/display_list_blocks.h"
#include "halden/reported_once.h"
#include "math/math.h"
#include "models/models.h"
#include "records/display_list.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "records/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using namespace translated::records;

namespace translated::models {

// The count is of slots written, not of colours stored. A quad with copied_colour takes 4 slots
// although read_primitive asks for one colour in its list.
std::uint32_t colour_slots(std::uint32_t flags) {
    if ((flags & (MeshPrimitive::vertex_colours | MeshPrimitive::copied_colour)) == 0) return 1;
    return (flags & MeshPrimitive::quad) != 0 ? 4 : 3;
}

// The fields are filled in as the tests go on, so after false the contents of out are partial and
// must not be used.
bool read_primitive(std::uint8_t* rdram, gpr at, Primitive& out) {
    if (!mips::in_rdram(at, MeshPrimitive::header_size)) return false;
    out.at = at;
    out.flags = mips::load_u32(rdram, at + MeshPrimitive::flags);
    out.layout = mips::load_u32(rdram, at + MeshPrimitive::layout);
    out.material = mips::lo32(mips::lhu(rdram, at + MeshPrimitive::material));
    // The layout gives the size in 32-bit words, and the list offsets are in bytes, so the size is
    // turned into bytes here.
    out.bytes = 4 * MeshPrimitive::words(out.layout);
    // A size below the header, zero included, is refused. Once the whole record is known to lie in
    // RDRAM, the list tests below need only compare offsets with its size.
    if (out.bytes < MeshPrimitive::header_size || !mips::in_rdram(at, out.bytes)) return false;
    const std::uint32_t n = (out.flags & MeshPrimitive::quad) != 0 ? 4 : 3;
    out.vertices = n;
    out.colours = colour_slots(out.flags);
    const std::uint32_t index_at = MeshPrimitive::index_list(out.layout);
    const std::uint32_t colour_at = MeshPrimitive::colour_list(out.layout);
    const std::uint32_t normal_at = MeshPrimitive::normal_list(out.layout);
    const std::uint32_t coordinate_at = MeshPrimitive::coordinate_list(out.layout);
    out.indices = at + index_at;
    out.colour_list = at + colour_at;
    out.normal_list = at + normal_at;
    out.coordinates = at + coordinate_at;
    const auto inside = [&](std::uint32_t offset, std::uint32_t length) { return offset + length <= out.bytes; };
    // Indices are 16-bit: a triangle needs 6 bytes and a quad 8. A list may end exactly at the end
    // of the record.
    if (!inside(index_at, 2 * n)) return false;
    const bool per_vertex = (out.flags & MeshPrimitive::vertex_colours) != 0;
    if (!inside(colour_at, per_vertex ? 4 * n : 4)) return false;
    if ((out.flags & MeshPrimitive::lit) != 0) {
        // A lit primitive with copied_colour has a normal for each vertex; other lit ones have a
        // single normal. write_colours makes the same choice, and the two must stay in step.
        const std::uint32_t normals = (out.flags & MeshPrimitive::copied_colour) != 0 ? n : 1;
        if (!inside(normal_at, 2 * normals)) return false;
        // The lighting keeps one cache entry per normal index.
        for (std::uint32_t i = 0; i < normals; ++i) {
            if (mips::lhu(rdram, out.normal_list + 2 * i) >= static_cast<std::uint32_t>(light_cache::entry_count)) return false;
        }
    }
    if ((out.flags & MeshPrimitive::textured) != 0) {
        const bool floats =
            (mips::lhu(rdram, at + MeshPrimitive::coordinate_kind) & MeshPrimitive::float_coordinates) != 0;
        // Float coordinate pairs take 8 bytes a vertex and the other kind 4, so a textured quad
        // needs 32 or 16 bytes.
        if (!inside(coordinate_at, (floats ? 8 : 4) * n)) return false;
    }
    return true;
}

Primitive primitive_at(std::uint8_t* rdram, const char* routine, gpr at) {
    Primitive p;
    if (!read_primitive(rdram, at, p)) translated::support::stop(routine, "primitive whose lists leave its record or the lighting's cache at", mips::lo32(at));
    return p;
}

void write_colours(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const Primitive& p, gpr dest, gpr mesh,
                   gpr view) {
    const std::uint32_t mesh_flags = mips::load_u32(rdram, mesh + ModelMesh::flags);
    // A lit primitive in an unlit mesh takes the copying path below, just like one without the lit
    // flag.
    if ((p.flags & MeshPrimitive::lit) != 0 && (mesh_flags & ModelMesh::unlit) == 0) {
        const std::uint32_t copies = support::load(rdram, slot_descriptor_copies);
        // With no descriptor copies, all materials share the default descriptor; otherwise the
        // material number indexes the array of copies.
        const gpr descriptor = copies == 0 ? addr(lighting_material::default_descriptor)
                                           : mips::addu(mips::sx32(copies), lighting_material::size * p.material);
        checked(routine, descriptor, lighting_material::size);
        checked(routine, dest, 4 * p.colours);
        // The lighting reads the vertices and normals it is named without a
        // test of its own.
        const auto entries_in_rdram = [&](std::uint32_t table_field, std::uint32_t float_flag, mips::gpr list,
                                          std::uint32_t count) {
            const mips::gpr table = mips::lw(rdram, mesh + table_field);
            const bool floats = (mesh_flags & float_flag) != 0;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t index = mips::lo32(mips::lhu(rdram, list + 2 * i));
                // Float entries are 12 bytes apart and read in full; the others are 8 bytes apart
                // with 6 tested. Index 5 in a float table therefore covers bytes 60 to 71.
                checked(routine, mips::addu(table, (floats ? 12 : 8) * index), floats ? 12 : 6);
            }
        };
        entries_in_rdram(ModelMesh::vertices, ModelMesh::float_positions, p.indices, p.vertices);
        entries_in_rdram(ModelMesh::normals, ModelMesh::float_normals, p.normal_list,
                         (p.flags & MeshPrimitive::copied_colour) != 0 ? p.vertices : 1);
        translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
        // A build without a view (a loaded mesh's) has no view lights: the
        // lighting is handed an empty light list rather than address 4.
        gpr lights_holder = view;
        if (view == 0) {
            lights_holder = frame.slot(0x20);
            // The lighting gets the record that holds the list pointer, not the list itself. This
            // holder overlays the frame from slot 0x20, so the word written must stay within the
            // frame's 0x30 bytes.
            mips::sw(rdram, lights_holder + view_record::lights, 0);
        }
        call(rdram, ctx, func_80013268, {dest, p.indices, p.colour_list, p.normal_list},
             {p.flags, descriptor, lights_holder, mesh});
        return;
    }
    checked(routine, dest, 4 * p.colours);
    const std::uint32_t first = mips::load_u32(rdram, p.colour_list);
    mips::store_u32(rdram, dest, first);
    // A flat primitive passes through without a further write, which matches the single slot
    // tested above. When both colour flags are set, the per-vertex colours win.
    for (std::uint32_t j = 1; j < p.vertices; ++j) {
        if ((p.flags & MeshPrimitive::vertex_colours) != 0) {
            mips::store_u32(rdram, dest + 4 * j, mips::load_u32(rdram, p.colour_list + 4 * j));
        } else if ((p.flags & MeshPrimitive::copied_colour) != 0) {
            mips::store_u32(rdram, dest + 4 * j, first);
        }
    }
}

void write_vertex(std::uint8_t* rdram, const char* routine, gpr mesh, std::uint32_t v, gpr dest, std::uint32_t scale_address) {
    const gpr array = mips::lw(rdram, mesh + ModelMesh::vertices);
    checked(routine, dest, BatchState::vertex_size);
    if ((mips::load_u32(rdram, mesh + ModelMesh::flags) & ModelMesh::float_positions) != 0) {
        const gpr source = checked(routine, mips::addu(array, 12 * v), 12);
        const float scale = support::image_float(rdram, scale_address);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Rounds toward zero: with a scale of 16, 2.7 becomes 43 and -2.7 becomes -43. The
            // three values fill 6 bytes, and the last 2 bytes of the destination keep what they
            // held.
            mips::sh(rdram, dest + 2 * i, mips::trunc_w_s(support::load_float(rdram, source + 4 * i) * scale));
        }
        return;
    }
    // Here source and destination share one layout, so the entry is copied as two words, including
    // the 2 bytes after the position.
    const gpr source = checked(routine, mips::addu(array, BatchState::vertex_size * v), BatchState::vertex_size);
    mips::store_u32(rdram, dest, mips::load_u32(rdram, source));
    mips::store_u32(rdram, dest + 4, mips::load_u32(rdram, source + 4));
}

void transform_lights(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr first, gpr inverse, bool track) {
    LoopGuard guard(first, SceneLight::next);
    for (gpr light = first; light != 0; light = mips::lw(rdram, light + SceneLight::next)) {
        checked(routine, light, SceneLight::size);
        // Stored before the call, so the light is already named while it is being transformed.
        if (track) mips::sw(rdram, addr(ModelWalk::current_light), light);
        call(rdram, ctx, func_8000B4C8, {light, inverse});
        if (guard.looped(rdram, mips::lw(rdram, light + SceneLight::next))) {
            warn_once(routine, "light list whose links loop; its lights are taken once, from", mips::lo32(first));
            break;
        }
    }
    // Reached after a null link, after the break and for an empty list alike, so no light stays
    // named once the walk is over.
    if (track) mips::sw(rdram, addr(ModelWalk::current_light), 0);
}

void clear_lit_vertices(std::uint8_t* rdram) {
    // 32 words of 32 bits, that is 1024 flags.
    for (std::uint32_t i = 0; i < 32; ++i) mips::store_u32(rdram, addr(light_cache::validity + 4 * i), 0);
}

void advance_load_counter(std::uint8_t* rdram) {
    // Counts in 16 bits: 0xFFFE goes to 0xFFFF, and 0xFFFF wraps to 0 and is stored as 1.
    gpr counter = (mips::lhu(rdram, addr(BatchState::vertex_load_counter)) + 1) & 0xFFFF;
    if (counter == 0) counter = 1;
    mips::sh(rdram, addr(BatchState::vertex_load_counter), counter);
}

namespace {

std::uint32_t frame_number(std::uint8_t* rdram) {
    return mips::load_u32(rdram, addr(RenderState::at(RenderState::frame_number)));
}

// One line per frame and queue.
void warn_full(std::uint8_t* rdram, const char* routine, const char* queue, std::uint32_t capacity) {
    static vantor::ReportedOnce said;
    // The routine is not part of the key. When two routines meet the same full queue in one frame,
    // the line names the first of them.
    if (!said.first_on(queue, frame_number(rdram))) return;
    std::printf("[aesk] %s: %s is full (%u entries); what comes past it is not drawn this frame\n", routine, queue,
                capacity);
    std::fflush(stdout);
}

}  // namespace

// Tests without reserving anything. The flags must name each queue the caller will then write to,
// and the test has to be repeated for every further mesh.
bool queues_have_room(std::uint8_t* rdram, const char* routine, bool material, bool depth, bool shared) {
    // The count is also the index of the next entry, so a count equal to the capacity already
    // means full.
    if (material && support::load(rdram, MeshDeferredList::count) >= ModelWalk::deferred_capacity) {
        warn_full(rdram, routine, "the mesh deferred-list table", ModelWalk::deferred_capacity);
        return false;
    }
    if (depth) {
        if (support::load(rdram, DepthBinNode::count) >= ModelWalk::bin_node_capacity) {
            warn_full(rdram, routine, "the depth-bin nodes", ModelWalk::bin_node_capacity);
            return false;
        }
        // The view number selects a set of bins in queue_bin, so it must stay below the capacity.
        // This warning comes once for the process, unlike the per-frame lines for full queues.
        if (support::load(rdram, view_count) >= view_capacity) {
            warn_once(routine, "depth bins of a view past the fourth; view", support::load(rdram, view_count));
            return false;
        }
    }
    if (shared && mips::lhu(rdram, addr(FrameCycle::shared_mesh_count)) >= ModelWalk::shared_mesh_capacity) {
        warn_full(rdram, routine, "the shared-mesh list", ModelWalk::shared_mesh_capacity);
        return false;
    }
    return true;
}

std::uint32_t primitive_depth_of(std::uint8_t* rdram, float e, std::uint32_t constants) {
    using support::image_float;
    const float d = support::load_float(rdram, addr(RenderState::at(RenderState::view_near)));
    const bool behind = d >= e;
    // Takes the larger of the near distance and the reference, each with its own factor. With d =
    // 10, e = 4 gives the first constant times 10, and e = 25 gives the second times 25.
    const float f = image_float(rdram, constants + (behind ? 0 : 4)) * (behind ? d : e);
    // Equals depth_scale + depth_offset / f, the projected depth after the perspective divide.
    const float z = (support::load_float(rdram, addr(ViewProjection::depth_scale)) * f +
                     support::load_float(rdram, addr(ViewProjection::depth_offset))) /
                    f;
    const float c = image_float(rdram, constants + 8);
    // Maps z from -1..1 to 0..2c before the final scale. If c were 511 and the scale 32, z = 0
    // would give 16352 and z = 1 would give 32704.
    const float scaled = (z * c + c) * image_float(rdram, constants + 12);
    return mips::trunc_u_s(scaled, image_float(rdram, constants + 16)) & 0xFFFF;
}

void push_slot(std::uint8_t* rdram, gpr slot, gpr head, gpr stamp_at, std::uint32_t stamp) {
    // The stamp saves clearing all buckets between passes, since a head left by an earlier pass is
    // ignored. It is compared as a byte, so stamps must stay within 0-255; a larger one would
    // never match and each slot would restart its bucket.
    if (mips::lbu(rdram, stamp_at) == stamp) {
        mips::sw(rdram, slot + MeshBuckets::slot_previous, mips::lw(rdram, head));
    } else {
        mips::sw(rdram, slot + MeshBuckets::slot_previous, 0);
        mips::sb(rdram, stamp_at, stamp);
    }
    mips::sw(rdram, head, slot);
}

std::uint32_t start_build(std::uint8_t* rdram, gpr mesh) {
    std::uint32_t flags = mips::load_u32(rdram, mesh + ModelMesh::flags);
    const auto state = [&] { return mips::load_u32(rdram, mesh + ModelMesh::state); };
    if ((flags & ModelMesh::keep_lists) == 0) {
        // The allocator slots are left as they are on this path, and the flags are returned
        // unchanged.
        mips::store_u32(rdram, mesh + ModelMesh::state, state() & ~ModelMesh::record_mode);
        return flags;
    }
    // The slots receive the addresses of the mesh's own fields, not their values, so what the
    // allocators store through them lands in the mesh.
    mips::sw(rdram, addr(dl_head_slot), mesh + ModelMesh::command_head);
    mips::sw(rdram, addr(dl_tail_slot), mesh + ModelMesh::command_tail);
    mips::sw(rdram, addr(dl_side_a_slot), mesh + ModelMesh::vertex_chains);
    mips::sw(rdram, addr(dl_side_b_slot), mesh + ModelMesh::colour_chains);
    mips::sw(rdram, addr(dl_side_c_slot), mesh + ModelMesh::primitive_records);
    mips::sw(rdram, addr(dl_side_d_slot), mesh + ModelMesh::position_records);
    mips::sw(rdram, mesh + ModelMesh::command_head, 0);
    // Clears every word from vertex_chains through position_records, so the order of these mesh
    // fields matters. The links are dropped here and no block is released.
    for (std::uint32_t field = ModelMesh::vertex_chains; field <= ModelMesh::position_records; field += 4) {
        mips::sw(rdram, mesh + field, 0);
    }
    // A count of a full block goes with the emptied chains: there is no block yet with room for a
    // record.
    mips::sb(rdram, addr(position_records.count), DisplayListBlock::words);
    mips::sb(rdram, addr(primitive_records.count), DisplayListBlock::words);
    mips::store_u32(rdram, mesh + ModelMesh::state, state() | ModelMesh::record_mode | ModelMesh::second_copy_current);
    // The new flag is both stored and returned. A caller that loaded the flags earlier must go on
    // with the returned value.
    flags |= ModelMesh::kept_lists;
    mips::store_u32(rdram, mesh + ModelMesh::flags, flags);
    return flags;
}

// The layered case returns before the object-list test, so a full object list does not hold back a
// layered object.
bool object_has_room(std::uint8_t* rdram, const char* routine, bool layered) {
    if (layered) {
        if (support::load(rdram, LayerBinNode::count) >= LayerBinNode::capacity) {
            warn_full(rdram, routine, "the layer-bin nodes", LayerBinNode::capacity);
            return false;
        }
        if (support::load(rdram, view_count) >= view_capacity) {
            warn_once(routine, "layer bins of a view past the fourth; view", support::load(rdram, view_count));
            return false;
        }
        return true;
    }
    if (support::load(rdram, ObjectListEntries::count) >= ObjectListEntries::capacity) {
        warn_full(rdram, routine, "the object-list entries", ObjectListEntries::capacity);
        return false;
    }
    return true;
}

bool texture_of_material(std::uint8_t* rdram, std::uint32_t material, std::uint32_t& record) {
    if (material >= mips::lo32(mips::lhu(rdram, addr(texture_slot_count)))) return false;
    const gpr entry = mips::addu(mips::lw(rdram, addr(texture_slots)), TextureSlot::size * material);
    if (!mips::in_rdram(entry, TextureSlot::size)) return false;
    // The record is handed out even when the slot is not loaded and the result is false; for a
    // material outside the table it is left untouched.
    record = mips::lo32(mips::lhu(rdram, entry + TextureSlot::record));
    return (mips::lhu(rdram, entry + TextureSlot::flags) & TextureSlot::loaded) != 0;
}

// Looks at the slot's place alone, so a slot without a loaded texture counts too.
bool material_in_table(std::uint8_t* rdram, std::uint32_t material) {
    if (material >= mips::lo32(mips::lhu(rdram, addr(texture_slot_count)))) return false;
    return mips::in_rdram(mips::addu(mips::lw(rdram, addr(texture_slots)), TextureSlot::size * material), TextureSlot::size);
}

RecordReader::RecordReader(std::uint8_t* rdram, const char* routine, gpr chain)
    : rdram_(rdram), routine_(routine), block_(chain == 0 ? 0 : display_list::last_block(rdram, routine, chain)) {}

bool RecordReader::next(std::uint32_t& record) {
    if (block_ == 0) return false;
    record = mips::load_u32(rdram_, support::checked(routine_, block_ + DisplayListBlock::data + 4 * index_, 4));
    // Moves to the following block as soon as the last word is taken, so index_ stays below the
    // block's word count between calls.
    if (++index_ == DisplayListBlock::words) {
        index_ = 0;
        block_ = display_list::block_previous(rdram_, routine_, block_);
    }
    // The position has already moved past the 0, so a reader that has returned false must not be
    // asked again.
    return record != 0;
}

void queue_deferred(std::uint8_t* rdram, gpr list, gpr mesh) {
    const std::uint32_t n = support::load(rdram, MeshDeferredList::count);
    const gpr entry = addr(MeshDeferredList::at(n));
    mips::sw(rdram, entry + MeshDeferredList::list, list);
    // Keeps the value of the matrix pointer at this moment, so the entry must be queued before the
    // build moves on to another matrix.
    mips::sw(rdram, entry + MeshDeferredList::matrix, mips::lw(rdram, addr(matrix_write_ptr)));
    mips::sw(rdram, entry + MeshDeferredList::mesh, mesh);
    support::store(rdram, MeshDeferredList::count, n + 1);
}

void queue_bin(std::uint8_t* rdram, std::uint32_t bin, gpr list, gpr mesh, std::uint32_t flag) {
    const std::uint32_t n = support::load(rdram, DepthBinNode::count);
    const gpr node = addr(DepthBinNode::nodes + DepthBinNode::size * n);
    const gpr head = addr(ViewBins::depth(support::load(rdram, view_count), bin));
    // The old head is read before it is replaced below. Pushing B on a bin that holds A gives
    // head, B, A, so the latest mesh comes first. The bin number is not tested here and must be
    // valid for the view.
    mips::sw(rdram, node + DepthBinNode::next, mips::lw(rdram, head));
    mips::sw(rdram, node + DepthBinNode::list, list);
    mips::sw(rdram, node + DepthBinNode::matrix, mips::lw(rdram, addr(matrix_write_ptr)));
    mips::sw(rdram, node + DepthBinNode::mesh, mesh);
    mips::sb(rdram, node + DepthBinNode::flag, flag);
    mips::sw(rdram, head, node);
    support::store(rdram, DepthBinNode::count, n + 1);
}

void warn_once(const char* routine, const char* what, std::uint32_t value) {
    static vantor::ReportedOnce said;
    // The value is not part of the key: a second bad address with the same routine and reason
    // prints nothing.
    if (!said.first(std::string(routine) + what)) return;
    std::printf("[aesk] %s: %s 0x%08X\n", routine, what, value);
    std::fflush(stdout);
}

}  // namespace translated::models
