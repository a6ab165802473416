// The build of a standard mesh's two lists: its primitives sorted into
// material buckets (opaque) and depth buckets (translucent) whose validity
// is a pass stamp, then one list of each, with the render mode, the vertex
// and colour loads, a material set-up per texture and the primitives.
#include <string>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"
#include "display_list/display_list_writer.h"
#include "halden/reported_once.h"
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
using translated::support::stack_arg;
using namespace translated::display_list;
using namespace translated::models;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

gpr rs(std::uint32_t field) { return addr(RenderState::at(field)); }

// The stamp is one byte. A bucket counts as filled only while its own stamp byte equals this
// value, so read it after func_8000BE18 has moved it on for the pass.
std::uint32_t pass_stamp(std::uint8_t* rdram) { return mips::lo32(mips::lbu(rdram, addr(MeshBuckets::pass_stamp))); }

// Vertex colours alone make a primitive smooth; copied colour does so only together with lighting.
// The answer picks the odd material keys and the upper range of depth buckets, from which the draw
// later sets or clears geometry mode bit 0x200.
bool smooth(std::uint32_t flags) {
    return (flags & MeshPrimitive::vertex_colours) != 0 ||
           (flags & (MeshPrimitive::copied_colour | MeshPrimitive::lit)) == (MeshPrimitive::copied_colour | MeshPrimitive::lit);
}

// Once per mesh: a mesh of more primitives than the slots hold draws the
// first ones.
void warn_slots(const char* routine, gpr mesh) {
    static vantor::ReportedOnce said;
    // The key is the mesh address alone, so the set is shared by whatever routine names are passed
    // in.
    if (!said.first(std::to_string(mips::lo32(mesh)))) return;
    std::printf("[aesk] %s: mesh 0x%08X has more than %u primitives; those past them are not drawn\n", routine,
                mips::lo32(mesh), MeshBuckets::slot_capacity);
    std::fflush(stdout);
}

// The material key of an opaque primitive: its texture's record, doubled,
// odd for the smooth class; or false for a material past the slot table.
bool material_key(std::uint8_t* rdram, const Primitive& p, std::uint32_t& key) {
    const std::uint32_t slots = mips::lo32(mips::lhu(rdram, addr(texture_slot_count)));
    // The index comes from the primitive's record, so it is compared with the slot count before it
    // is used to form an address.
    if (p.material >= slots) return false;
    const gpr entry = mips::addu(mips::lw(rdram, addr(texture_slots)), TextureSlot::size * p.material);
    // The table's own address is read from memory too, so the entry must lie wholly in RDRAM
    // before its flags are read.
    if (!mips::in_rdram(entry, TextureSlot::size)) return false;
    const bool loaded = (mips::lhu(rdram, entry + TextureSlot::flags) & TextureSlot::loaded) != 0;
    // Keys 0 and 1 are kept for primitives drawn without a loaded texture, hence the added one.
    // Record 5 gives 2 * 6 = 12, or 13 once the smooth bit is set; record 0 gives 2 or 3.
    key = loaded && (p.flags & MeshPrimitive::textured) != 0
              ? 2 * (mips::lo32(mips::lhu(rdram, entry + TextureSlot::record)) + 1)
              : 0;
    if (smooth(p.flags)) key |= 1;
    return true;
}

// The depth bucket of a translucent primitive, from its first vertex.
std::uint32_t depth_bucket(std::uint8_t* rdram, const char* routine, gpr mesh, gpr F, const Primitive& p) {
    using translated::support::image_float;
    using translated::support::load_float;
    const std::uint32_t v = mips::lo32(mips::lhu(rdram, p.indices));
    const gpr array = mips::lw(rdram, mesh + ModelMesh::vertices);
    float position[3];
    // Positions come in two layouts: three floats at a stride of 12 bytes, or three signed
    // halfwords at the start of a vertex of vertex_size bytes, which need a scale to reach the
    // same units.
    if ((mips::load_u32(rdram, mesh + ModelMesh::flags) & ModelMesh::float_positions) != 0) {
        const gpr at = checked(routine, mips::addu(array, 12 * v), 12);
        for (std::uint32_t i = 0; i < 3; ++i) position[i] = load_float(rdram, at + 4 * i);
    } else {
        const gpr at = checked(routine, mips::addu(array, BatchState::vertex_size * v), 6);
        const float scale = image_float(rdram, ModelData::depth_position_scale);
        for (std::uint32_t i = 0; i < 3; ++i) {
            position[i] = mips::cvt_s_w(mips::lo32(mips::lh(rdram, at + 2 * i))) * scale;
        }
    }
    // Only the third row of the matrix is applied, since depth is all that the bucket needs.
    float z = load_float(rdram, F + mtx43::rotation(2, 0)) * position[0];
    z = z + load_float(rdram, F + mtx43::rotation(2, 1)) * position[1];
    z = z + load_float(rdram, F + mtx43::rotation(2, 2)) * position[2];
    z = z + load_float(rdram, F + mtx43::translation(2));
    // The fraction is dropped before scaling as well as after it: a depth of 10.9 is scaled as 10.
    // Scaling first could put a primitive in another bucket.
    const float whole = mips::cvt_s_w(mips::trunc_w_s(z));
    const auto b = static_cast<std::int32_t>(mips::trunc_w_s(whole * image_float(rdram, ModelData::depth_bucket_scale_a) *
                                                             image_float(rdram, ModelData::depth_bucket_scale_b)));
    // Depths outside the range share the end buckets: -3 becomes 0 and 700 becomes 511. The test
    // for negatives relies on b being signed.
    std::uint32_t bucket = b < 0 ? 0 : (b > 511 ? 511 : static_cast<std::uint32_t>(b));
    // Added after the clamp, so a smooth primitive keeps its depth order inside a range of its
    // own.
    if (smooth(p.flags)) bucket += MeshBuckets::smooth_depths;
    return bucket;
}

// Reserves the slots of the vertex and colour loads at the write pointer,
// each with a fresh data block, and notes them in record mode.
gpr open_loads(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr wp, gpr mesh) {
    // Handles one load. make_room may hand back a different pointer, so it runs before the slot's
    // address is noted as pending; the command itself is written later, when the batch's count is
    // known.
    const auto open = [&](std::uint32_t pending, std::uint32_t kind, std::uint32_t count, std::uint32_t data,
                          GeneratedFunction* allocator) {
        wp = make_room(rdram, ctx, routine, wp, 8);
        mips::sw(rdram, addr(pending), wp);
        // The record keeps the low 24 bits of the slot's address and puts the kind in the top
        // byte: a colour load at 0x80123450 is noted as 0x01123450, a vertex load there as
        // 0x00123450.
        if ((mips::load_u32(rdram, mesh + ModelMesh::state) & ModelMesh::record_mode) != 0) {
            append_record(rdram, ctx, routine, position_records, func_80008634, (wp & 0xFFFFFF) | kind);
        }
        // The batch starts empty, with its data pointer at the block just allocated, so a count
        // never refers to an older block.
        mips::sb(rdram, addr(count), 0);
        mips::sw(rdram, addr(data), call(rdram, ctx, allocator, {}));
        wp = mips::addu(wp, 8);
    };
    open(BatchState::pending_vertex_load, 0, BatchState::vertex_count, BatchState::vertex_data, func_80008418);
    open(BatchState::pending_colour_load, 0x01000000, BatchState::colour_count, BatchState::colour_data, func_800084CC);
    return wp;
}

// The pending loads patched with what their batches hold, the counter
// advanced, and the end of the list.
void close_loads(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    // Patches the loads still pending when the last primitive has been drawn; their counts are
    // final only then, so this must follow all drawing into the list.
    const std::uint32_t n = mips::lo32(mips::lbu(rdram, addr(BatchState::vertex_count)));
    put_command(rdram, routine, mips::lw(rdram, addr(BatchState::pending_vertex_load)),
                cmd::vertex_load(n, translated::support::load(rdram, BatchState::vertex_data)));
    // Vertex slot entries carry the counter they were filled under. Moving it on makes them stale,
    // so the next list cannot reuse vertices it has not loaded.
    advance_load_counter(rdram);
    const std::uint32_t m = mips::lo32(mips::lbu(rdram, addr(BatchState::colour_count)));
    put_command(rdram, routine, mips::lw(rdram, addr(BatchState::pending_colour_load)),
                cmd::colour_load(m, translated::support::load(rdram, BatchState::colour_data)));
    write_at_dl_write_ptr(rdram, ctx, routine, cmd::end_list());
}

}  // namespace

// Starts a pass by changing the stamp, which empties all buckets at once without clearing them.
// Because the one-byte stamp comes round again, each pass also zeroes a few stamp bytes in both
// tables. That protects against old marks only if the sweep covers a whole table before a value
// returns after 255 passes: 512 keys need at least 3 positions a pass, as 3 * 255 is 765. It must
// run before anything is placed, or it could erase a mark of the current pass. Returns the first
// slot.
[[gnu::noinline]] void func_8000BE18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000BE18");
    const char* routine = "func_8000BE18";
    std::uint32_t stamp = (pass_stamp(rdram) + 1) & 0xFF;
    // Zero is what the sweep writes, so it must not become a current stamp: 255 is followed by 1.
    if (stamp == 0) stamp = 1;
    mips::sb(rdram, addr(MeshBuckets::pass_stamp), stamp);
    const std::uint32_t n = mips::load_u32(rdram, rs(RenderState::material_sweep));
    const std::uint32_t keys = mips::load_u32(rdram, rs(RenderState::material_keys));
    const gpr material_stamps = mips::lw(rdram, addr(MeshBuckets::material_stamps));
    for (std::uint32_t i = 0; i < n; ++i) {
        // The sweep position is kept in memory between passes, so each pass goes on where the last
        // one stopped.
        std::uint32_t m = translated::support::load(rdram, MeshBuckets::material_sweep);
        // A position at or past the key count (a count that shrank) wraps
        // as the count itself would.
        if (m >= keys) m = 0;
        // With no keys there is no stamp byte to clear; the position then just stays at 0.
        if (keys != 0) mips::sb(rdram, checked(routine, mips::addu(material_stamps, m), 1), 0);
        translated::support::store(rdram, MeshBuckets::material_sweep, m + 1 >= keys ? 0 : m + 1);
        // The remainder brings a stored position beyond the table back into it before it is used
        // as an index.
        std::uint32_t d = translated::support::load(rdram, MeshBuckets::depth_sweep) % MeshBuckets::depth_count;
        mips::sb(rdram, addr(MeshBuckets::depth_stamps + d), 0);
        translated::support::store(rdram, MeshBuckets::depth_sweep, d + 1 >= MeshBuckets::depth_count ? 0 : d + 1);
    }
    ctx->r[mips::v0] = addr(MeshBuckets::slots);
}

// Sorts the mesh's visible primitives into buckets and reports through two bytes which of the two
// lists will be needed. It writes no drawing commands; func_8000CAB4 walks the chains afterwards,
// using the stamp set here.
[[gnu::noinline]] void func_8000BED0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000BED0");
    const char* routine = "func_8000BED0";
    const gpr mesh = checked(routine, ctx->r[mips::a0], ModelMesh::size);
    const gpr F = ctx->r[mips::a1], I = ctx->r[mips::a2];
    const gpr material_part = ctx->r[mips::a3];
    const gpr depth_part = stack_arg(rdram, ctx, 0);
    Frame frame(rdram, ctx, 0x20, 0x1C);
    clear_lit_vertices(rdram);
    transform_lights(rdram, ctx, routine, mips::lw(rdram, mesh + ModelMesh::lights), I, false);
    // This call also changes the pass stamp, so the stamp is read only further down.
    gpr slot = call(rdram, ctx, func_8000BE18, {});
    // Both bytes are cleared first and raised only when a primitive is about to be placed, so an
    // empty or fully hidden mesh reports neither part.
    mips::sb(rdram, checked(routine, material_part, 1), 0);
    mips::sb(rdram, checked(routine, depth_part, 1), 0);
    const std::uint32_t keys = mips::load_u32(rdram, rs(RenderState::material_keys));
    const gpr material_heads = mips::lw(rdram, addr(MeshBuckets::material_heads));
    const gpr material_stamps = mips::lw(rdram, addr(MeshBuckets::material_stamps));
    const std::uint32_t stamp = pass_stamp(rdram);
    std::uint32_t placed = 0;
    const gpr first_group = mips::lw(rdram, mesh + ModelMesh::geometry);
    // The groups form a linked list in memory, and a damaged link could close it into a ring; the
    // guard ends the walk in that case.
    LoopGuard groups(first_group, PrimitiveGroup::next);
    for (gpr group = first_group; group != 0; group = mips::lw(rdram, group + PrimitiveGroup::next)) {
        checked(routine, group, PrimitiveGroup::size);
        const std::uint32_t count = mips::load_u32(rdram, group + PrimitiveGroup::count);
        gpr at = mips::lw(rdram, group + PrimitiveGroup::first);
        for (std::uint32_t i = 0; i < count; ++i) {
            Primitive p;
            if (!read_primitive(rdram, at, p)) {
                // Without a size of its own the rest of the run cannot be found.
                warn_once(routine, "primitive whose lists leave its record or the lighting's cache; the rest of its group is not drawn, at",
                          mips::lo32(at));
                // Leaves this group only; the walk goes on with the next one.
                break;
            }
            // Records vary in length, so the next address is worked out before any of the skips
            // below can use it.
            const gpr next = mips::addu(at, p.bytes);
            if ((p.flags & MeshPrimitive::hidden) != 0) {
                at = next;
                continue;
            }
            // Hidden primitives have been passed over by now, so only those really placed count
            // towards the capacity.
            if (placed >= MeshBuckets::slot_capacity) {
                warn_slots(routine, mesh);
                break;
            }
            gpr head, stamp_at;
            if ((p.flags & MeshPrimitive::translucent) == 0) {
                std::uint32_t key = 0;
                // The key must also be below the key count, because it indexes the head and stamp
                // tables directly.
                if (!material_key(rdram, p, key) || key >= keys) {
                    warn_once(routine, "primitive of a material past the texture slots or the key count; not drawn, at",
                              mips::lo32(at));
                    at = next;
                    continue;
                }
                mips::sb(rdram, material_part, 1);
                head = checked(routine, mips::addu(material_heads, 4 * key), 4);
                stamp_at = checked(routine, mips::addu(material_stamps, key), 1);
            } else {
                mips::sb(rdram, depth_part, 1);
                const std::uint32_t bucket = depth_bucket(rdram, routine, mesh, F, p);
                head = addr(MeshBuckets::depth_heads + 4 * bucket);
                stamp_at = addr(MeshBuckets::depth_stamps + bucket);
            }
            // The slot is filled, then pushed with both the bucket's stamp byte and the current
            // stamp, so that a head left by an earlier pass can be told from a live one.
            mips::sw(rdram, slot + MeshBuckets::slot_primitive, at);
            push_slot(rdram, slot, head, stamp_at, stamp);
            slot = mips::addu(slot, MeshBuckets::slot_size);
            ++placed;
            at = next;
        }
        // The capacity break above leaves only the inner loop; this one ends the walk of the
        // groups.
        if (placed >= MeshBuckets::slot_capacity) break;
        if (groups.looped(rdram, mips::lw(rdram, group + PrimitiveGroup::next))) {
            warn_once(routine, "primitive groups whose links loop; the walk of them ends in mesh", mips::lo32(mesh));
            break;
        }
    }
}

// Builds the mesh's lists in a fixed order: sort the primitives, check the queues, write the
// material list, then the depth list, then end the records. Each list opens its own vertex and
// colour loads and closes them before the other starts, because both use the same write pointer
// and batch state.
[[gnu::noinline]] void func_8000CAB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000CAB4");
    const char* routine = "func_8000CAB4";
    const gpr F = ctx->r[mips::a0], I = ctx->r[mips::a1];
    const gpr mesh = checked(routine, ctx->r[mips::a2], ModelMesh::size);
    const gpr view = ctx->r[mips::a3];
    const bool queue = (stack_arg(rdram, ctx, 0) & 0xFF) != 0;
    // Four single bytes in the frame. The first two receive the part flags of func_8000BED0; the
    // other two are handed by address to func_8000B63C at the start of each list and then to the
    // material set-ups.
    constexpr std::int32_t A_slot = 0x20, B_slot = 0x21, kind_slot = 0x22, mode_slot = 0x23;
    Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr A = frame.slot(A_slot), B = frame.slot(B_slot);
    const gpr kind = frame.slot(kind_slot), mode = frame.slot(mode_slot);

    mips::sw(rdram, mesh + ModelMesh::frame_stamp, mips::lw(rdram, rs(RenderState::view_stamp)));
    const std::uint32_t flags = start_build(rdram, mesh);
    // Read from memory at each use, so a change made by a called routine is seen.
    const auto state = [&] { return mips::load_u32(rdram, mesh + ModelMesh::state); };
    call(rdram, ctx, func_8000BED0, {mesh, F, I, A}, {B});
    const bool material_part = mips::lbu(rdram, A) != 0, depth_part = mips::lbu(rdram, B) != 0;
    // Room is checked for both parts before either is queued. Without room the lists are still
    // built and stored in the mesh, just not queued.
    const bool queued = queue && queues_have_room(rdram, routine, material_part, depth_part, false);
    const std::uint32_t stamp = pass_stamp(rdram);
    const auto record = [&](std::uint32_t word) {
        if ((state() & ModelMesh::record_mode) != 0) {
            append_record(rdram, ctx, routine, primitive_records, func_80008580, mips::sx32(word));
        }
    };
    const auto begin_list = [&](std::uint32_t field) {
        const gpr list = call(rdram, ctx, func_80008338, {});
        mips::sw(rdram, mesh + field, list);
        return list;
    };
    // func_8000B63C returns a write pointer and open_loads moves it past the two reserved loads.
    // Only then is it stored, so commands put afterwards follow the reserved slots.
    const auto start_writing = [&](gpr list) {
        gpr wp = call(rdram, ctx, func_8000B63C, {list, flags, kind, mode});
        mips::sw(rdram, addr(dl_write_ptr), open_loads(rdram, ctx, routine, wp, mesh));
    };
    const auto put = [&](cmd::Words words) { write_at_dl_write_ptr(rdram, ctx, routine, words); };
    const auto primitive_flags = [&](gpr slot) {
        return mips::load_u32(rdram, mips::lw(rdram, slot + MeshBuckets::slot_primitive) + MeshPrimitive::flags);
    };
    const auto material_of = [&](gpr slot) {
        return mips::lo32(mips::lhu(rdram, mips::lw(rdram, slot + MeshBuckets::slot_primitive) + MeshPrimitive::material));
    };
    const auto draw_chain = [&](gpr slot) {
        // The complement of the first primitive's flags differs from them in every bit, so the
        // first draw finds no state it could take as already set: flags 0x5 give 0xFFFFFFFA.
        gpr previous = mips::sx32(~primitive_flags(slot));
        // A chain cannot be longer than the number of slots, so the step limit ends one whose
        // links form a ring.
        for (std::uint32_t steps = 0; slot != 0 && steps < MeshBuckets::slot_capacity; ++steps) {
            previous = call(rdram, ctx, func_8000AAE8,
                            {mips::lw(rdram, slot + MeshBuckets::slot_primitive), mesh, previous, view});
            slot = mips::lw(rdram, slot + MeshBuckets::slot_previous);
        }
        return previous;
    };

    if (material_part) {
        const gpr list = begin_list(ModelMesh::material_list);
        if (queued) queue_deferred(rdram, list, mesh);
        start_writing(list);
        const std::uint32_t keys = mips::load_u32(rdram, rs(RenderState::material_keys));
        const gpr heads = mips::lw(rdram, addr(MeshBuckets::material_heads));
        const gpr stamps = mips::lw(rdram, addr(MeshBuckets::material_stamps));
        bool first = true;
        std::uint32_t previous_material = 0;
        // Ascending keys draw untextured primitives first, then each texture's flat and smooth
        // buckets next to each other, for example 6 and 7 for record 2, so both can share one
        // set-up.
        for (std::uint32_t key = 0; key < keys; ++key) {
            // A head is meaningful only under the current stamp; otherwise it may point at a slot
            // since reused.
            if (mips::lbu(rdram, checked(routine, mips::addu(stamps, key), 1)) != stamp) continue;
            const gpr head = mips::lw(rdram, checked(routine, mips::addu(heads, 4 * key), 4));
            const std::uint32_t m = material_of(head);
            // Material 0 is a real index, so the initial value of previous_material cannot mean
            // none; the flag forces the first set-up.
            if (first || m != previous_material) {
                call(rdram, ctx, func_8000B8A4, {m, flags, key < 2 ? 8u : 0u, mode}, {kind});
            }
            first = false;
            previous_material = m;
            put((key & 1) != 0 ? cmd::set_geometry_mode(0x200) : cmd::clear_geometry_mode(0x200));
            draw_chain(head);
        }
        close_loads(rdram, ctx, routine);
    } else {
        // Cleared so that no list from an earlier build remains in the mesh.
        mips::sw(rdram, mesh + ModelMesh::material_list, 0);
    }

    if (depth_part) {
        // Needed only between two parts. func_8000C48C reads this word as the point where the
        // second list began with fresh vertex and colour blocks.
        if (material_part) record(0xFFFFFFFFu);
        const gpr list = begin_list(ModelMesh::depth_list);
        if (queued) {
            using translated::support::image_float;
            // The whole mesh is binned by the matrix's depth translation, here without dropping
            // the fraction first. Results are held to 0 to 63, so 70 goes to bin 63.
            const float z = translated::support::load_float(rdram, F + mtx43::translation(2));
            const auto b = static_cast<std::int32_t>(mips::trunc_w_s(z * image_float(rdram, ModelData::build_bin_scale_a) *
                                                                     image_float(rdram, ModelData::build_bin_scale_b)));
            // The last argument is 1 when the mesh has no material list.
            queue_bin(rdram, b < 0 ? 0 : (b > 63 ? 63 : static_cast<std::uint32_t>(b)), list, mesh, material_part ? 0 : 1);
        }
        start_writing(list);
        bool first = true;
        std::uint32_t previous_material = 0;
        // The test comes before the decrement, so the body sees depth_count - 1 down to 0 and the
        // unsigned counter does not wrap inside it. Smooth buckets, having the higher numbers, all
        // come before the others.
        for (std::uint32_t bucket = MeshBuckets::depth_count; bucket-- > 0;) {
            if (mips::lbu(rdram, addr(MeshBuckets::depth_stamps + bucket)) != stamp) continue;
            gpr slot = mips::lw(rdram, addr(MeshBuckets::depth_heads + 4 * bucket));
            gpr previous = mips::sx32(~primitive_flags(slot));
            for (std::uint32_t steps = 0; slot != 0 && steps < MeshBuckets::slot_capacity; ++steps) {
                const gpr p = mips::lw(rdram, slot + MeshBuckets::slot_primitive);
                const std::uint32_t m = material_of(slot);
                // Unlike a material bucket, a depth bucket can mix materials, so the test is made
                // for each primitive: materials 3, 3, 7 get a set-up before the first and the
                // third.
                if (first || m != previous_material) {
                    put(cmd::pipe_sync());
                    const bool textured = (primitive_flags(slot) & MeshPrimitive::textured) != 0;
                    call(rdram, ctx, func_8000BB50, {m, flags, textured ? 0u : 8u, mode});
                    put(bucket >= MeshBuckets::smooth_depths ? cmd::set_geometry_mode(0x200)
                                                             : cmd::clear_geometry_mode(0x200));
                }
                first = false;
                previous_material = m;
                previous = call(rdram, ctx, func_8000AAE8, {p, mesh, previous, view});
                slot = mips::lw(rdram, slot + MeshBuckets::slot_previous);
            }
        }
        close_loads(rdram, ctx, routine);
    } else {
        mips::sw(rdram, mesh + ModelMesh::depth_list, 0);
    }
    // In record mode a zero word follows the last primitive; it can be confused neither with a
    // primitive's address nor with the separator.
    record(0);
    call(rdram, ctx, func_80008020, {});
    // The result is 1 even when neither part had anything to draw.
    ctx->r[mips::v0] = 1;
}
