// The vertex light slots of a lit model. Preparing lists, once, every place
// in the model's command data that holds each vertex's colour, so that
// colouring every drawn frame touches only those places and never searches
// the commands. Model data comes from the image and from mods: every record
// is checked against RDRAM before it is read or written through.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/routine_support.h"
#include "halden/console_rdram.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "lit_objects/lit_objects.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/lit_objects.h"
#include "records/model_mesh.h"

namespace support = translated::support;
using mips::gpr;
using namespace translated::records;

namespace {

// An array of count records of stride bytes, all in RDRAM: a count from bad
// data stops here instead of wrapping the size.
gpr checked_array(const char* routine, gpr address, std::uint32_t count, std::uint32_t stride) {
    // The product is taken in 64 bits so that it can be compared before it is narrowed; after the
    // limit test the cast below loses nothing.
    const std::uint64_t bytes = std::uint64_t{count} * stride;
    if (bytes > vantor::console_rdram_size) support::stop(routine, "array larger than RDRAM, count", count);
    return support::checked(routine, address, static_cast<std::uint32_t>(bytes));
}

// The mesh whose commands a lit instance colours: the instance's first mesh
// entry names it.
gpr instance_mesh(const char* routine, std::uint8_t* rdram, gpr instance) {
    // Two pointers are followed, each checked for the four bytes read through it. The mesh address
    // that comes back is unchecked, so the caller has to check it for the span it uses.
    const gpr entries = ModelInstance::part(0) + ModelNode::meshes;
    const gpr entry = mips::lw(rdram, support::checked(routine, instance + entries, 4));
    return mips::lw(rdram, support::checked(routine, entry + ModelMesh::shared, 4));
}

// The sign is kept, which matters for directions, coordinates and indexes alike: 0xFFFF comes back
// as -1, not 65535.
std::int32_t s16_at(std::uint8_t* rdram, gpr address) { return static_cast<std::int32_t>(mips::lh(rdram, address)); }

// Host copy of a slot that is switched on, read once per colouring so that the loop over vertices
// does not go back to RDRAM for it. Base bytes are already floats and directions already widened.
struct Slot {
    float base[4];
    float weight[4];
    float threshold;
    std::int32_t dir[3];
    std::uint32_t mode;
};

}  // namespace

// Takes the light state in a0 and the model instance in a1, and has to run before func_8006F518
// can colour. The block it fills holds one run per vertex, in vertex order: the addresses of its
// colour words, then a zero. If vertex 0 has place p, vertex 1 has q and r, and vertex 2 has none,
// the block reads p, 0, q, r, 0, 0.
[[gnu::noinline]] void func_8006F3C0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006F3C0";
    mips::prologue(routine);
    using S = VertexLightState;
    const gpr state = support::checked(routine, ctx->r[mips::a0], S::size);
    const gpr mesh = support::checked(routine, instance_mesh(routine, rdram, ctx->r[mips::a1]), ModelMesh::normals);
    mips::sw(rdram, state + S::mesh, mesh);
    const std::uint32_t vertex_count = mips::load_u32(rdram, mesh + ModelMesh::vertex_count);
    const gpr group = support::checked(routine, mips::lw(rdram, mesh + ModelMesh::geometry), PrimitiveGroup::size);
    const std::uint32_t command_count = mips::load_u32(rdram, group + PrimitiveGroup::count);

    // Each command gives at most four entries and each vertex one
    // terminator, so the block always suffices.
    const std::uint64_t words = std::uint64_t{S::command_vertices} * command_count + vertex_count;
    // Tested before the size is narrowed and before the heap is asked, so a count that would wrap
    // never yields a small block with long lists written into it.
    if (4 * words > vantor::console_rdram_size) support::stop(routine, "address lists larger than RDRAM, vertices", vertex_count);
    const auto size = static_cast<std::uint32_t>(4 * words);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    const gpr lists = support::call(rdram, ctx, func_800020C0, {mips::sx32(size), 0});
    // Stored whether or not the request succeeded: a zero here is what later tells func_8006F518
    // that there is nothing to colour.
    mips::sw(rdram, state + S::lists, lists);

    if (support::allocated(routine, lists, size)) {
        support::checked(routine, lists, size);
        // One walk of the commands gathers (vertex, colour word) in command
        // order; a stable sort by vertex then gives each vertex's list in
        // the order a walk per vertex would. An index outside the vertex
        // count matches no vertex.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
        gpr command = mips::lw(rdram, group + PrimitiveGroup::first);
        for (std::uint32_t c = 0; c < command_count; ++c) {
            // Only the flags and layout words are read from every command, so only these eight
            // bytes are checked here. The index and colour lists are checked separately, once the
            // command proves to be coloured.
            support::checked(routine, command, 8);
            const std::uint32_t w0 = mips::load_u32(rdram, command + MeshPrimitive::flags);
            const std::uint32_t w1 = mips::load_u32(rdram, command + MeshPrimitive::layout);
            // All bits of the mask must be set; a command with just some of them is stepped over
            // and its colours stay as they are.
            if ((w0 & S::coloured_command) == S::coloured_command) {
                const gpr indexes = support::checked(routine, command + MeshPrimitive::index_list(w1), 2 * S::command_vertices);
                const gpr colours = support::checked(routine, command + MeshPrimitive::colour_list(w1), 4 * S::command_vertices);
                for (std::uint32_t i = 0; i < S::command_vertices; ++i) {
                    const std::int32_t v = s16_at(rdram, indexes + 2 * i);
                    if (v >= 0 && static_cast<std::uint32_t>(v) < vertex_count) {
                        places.emplace_back(static_cast<std::uint32_t>(v), mips::lo32(colours + 4 * i));
                    }
                }
            }
            // The layout word gives the length in words, so 63 moves on by 252 bytes. The sum is
            // kept to 32 bits and sign-extended back to a register address. A length of 0 stays on
            // the same command, and the loop still ends because it counts commands rather than
            // looking for an end address.
            command = mips::sx32(mips::lo32(command) + 4 * MeshPrimitive::words(w1));
        }
        std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        gpr out = lists;
        auto next = places.begin();
        // The sorted places are merged with the vertex numbers in one pass, and next never moves
        // back. A vertex without places still gets its zero; colouring counts on one terminator
        // per vertex to stay in step.
        for (std::uint32_t v = 0; v < vertex_count; ++v) {
            for (; next != places.end() && next->first == v; ++next, out += 4) mips::store_u32(rdram, out, next->second);
            mips::store_u32(rdram, out, 0);
            out += 4;
        }
    }
    // Every slot starts switched off, also when the lists could not be built. The index is tested
    // before it is decremented, so the unsigned count runs from the last slot down to 0 without
    // wrapping inside the body.
    for (std::uint32_t i = S::slot_count; i-- > 0;) mips::sh(rdram, state + S::slot(i) + VertexLightSlot::mode, 0);
    const gpr flags = mesh + ModelMesh::flags;
    mips::store_u32(rdram, flags, mips::load_u32(rdram, flags) | S::prepared_mesh_flags);
}

// Sums the active slots for each vertex, packs the result into one colour word and writes it to
// every place in that vertex's list. Vertices and lists are walked side by side with no index
// between them, so the mesh must still have the vertex count it had when func_8006F3C0 built the
// lists.
[[gnu::noinline]] void func_8006F518(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006F518";
    mips::prologue(routine);
    using S = VertexLightState;
    using L = VertexLightSlot;
    const gpr state = support::checked(routine, ctx->r[mips::a0], S::size);
    const gpr lists = mips::lw(rdram, state + S::lists);
    // Lists that could not be built colour nothing.
    if (lists == 0) return;
    const gpr mesh = support::checked(routine, mips::lw(rdram, state + S::mesh), ModelMesh::normals);
    const std::uint32_t vertex_count = mips::load_u32(rdram, mesh + ModelMesh::vertex_count);
    // A vertex takes eight bytes, of which the signed halfwords at 0, 2 and 4 are used as x, y and
    // z.
    const gpr vertices = checked_array(routine, mips::lw(rdram, mesh + ModelMesh::vertices), vertex_count, 8);

    Slot slots[S::slot_count];
    std::uint32_t active = 0;
    for (std::uint32_t i = 0; i < S::slot_count; ++i) {
        const gpr s = state + S::slot(i);
        const std::uint32_t mode = mips::load_u16(rdram, s + L::mode);
        // Slots that are off are skipped and the others packed to the front in their order, so
        // just the first active entries are filled. With none active the vertices are still
        // written, as colour 0.
        if (mode == 0) continue;
        Slot& slot = slots[active++];
        slot.mode = mode;
        for (std::uint32_t c = 0; c < 4; ++c) {
            slot.base[c] = mips::cvt_s_w(static_cast<std::uint32_t>(mips::lbu(rdram, s + L::base + c)));
            slot.weight[c] = support::load_float(rdram, s + L::weights + 4 * c);
        }
        slot.threshold = support::load_float(rdram, s + L::threshold);
        for (std::uint32_t k = 0; k < 3; ++k) slot.dir[k] = s16_at(rdram, s + L::direction + 2 * k);
    }
    const float unit = support::image_float(rdram, VertexLightData::unit);
    const float max = support::image_float(rdram, VertexLightData::max);
    const float span = support::image_float(rdram, VertexLightData::span);

    gpr place = lists;
    for (std::uint32_t v = 0; v < vertex_count; ++v) {
        const gpr vertex = vertices + 8 * v;
        // The products are the console's 32-bit integer arithmetic.
        const auto x = static_cast<std::uint32_t>(s16_at(rdram, vertex));
        const auto y = static_cast<std::uint32_t>(s16_at(rdram, vertex + 2));
        const auto z = static_cast<std::uint32_t>(s16_at(rdram, vertex + 4));
        float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::uint32_t i = 0; i < active; ++i) {
            const Slot& slot = slots[i];
            // Unsigned, so that products wrap instead of overflowing a signed type; the bits are
            // read as signed on conversion. A direction of -256 times 100 gives 0xFFFF9C00, which
            // converts to -25600.
            const auto dx = static_cast<std::uint32_t>(slot.dir[0]), dy = static_cast<std::uint32_t>(slot.dir[1]),
                       dz = static_cast<std::uint32_t>(slot.dir[2]);
            float m;
            // Radial is tested first and wins if both bits are set; with neither, the plain dot
            // product below applies. Dividing by the distance from the y axis leaves only the
            // angle to count: with unit 256, direction (256, 0, 0) gives 65536 at x = 100 and at x
            // = 10. On the axis the distance is 0 and is used as the result, which avoids a
            // division by zero.
            if ((slot.mode & L::radial) != 0) {
                const float d = mips::sqrt_s(mips::cvt_s_w(x * x + z * z));
                m = d > 0.0f ? mips::cvt_s_w(dx * x + dz * z) * unit / d : d;
            } else if ((slot.mode & L::height_band) != 0) {
                // Strongest at the slot's own height and falling evenly both ways. With unit 256
                // it is 65536 at no distance, 0 at 256 and negative beyond that.
                const std::int32_t band = static_cast<std::int32_t>(y - dy);
                m = (unit - mips::cvt_s_w(static_cast<std::uint32_t>(band < 0 ? -band : band))) * unit;
            } else {
                m = mips::cvt_s_w(dx * x + dy * y + dz * z);
            }
            m = m - slot.threshold;
            // A slot that does not reach the vertex adds nothing, not even
            // its base colour.
            if (m > 0.0f) {
                // Rescaled so that the threshold maps to 0 and span to 1: with span 1024 and
                // threshold 512, a raw 768 gives 256 / 512 = 0.5. Nothing caps it at 1, so larger
                // values overshoot and are left to the clamp.
                m = m / (span - slot.threshold);
                for (std::uint32_t c = 0; c < 4; ++c) acc[c] = acc[c] + (slot.base[c] + slot.weight[c] * m);
            }
        }
        std::uint32_t channel[4];
        for (std::uint32_t c = 0; c < 4; ++c) {
            // Clamped only after all slots are summed, so a negative weight in one slot can take
            // light away from another. Clamping also has to come before the truncation, as a
            // negative channel would spill into its neighbours when shifted.
            float a = acc[c];
            if (a < 0.0f) a = 0.0f;
            if (a > max) a = max;
            channel[c] = mips::trunc_w_s(a);
        }
        const std::uint32_t colour = channel[0] << 24 | channel[1] << 16 | channel[2] << 8 | channel[3];
        // Runs to this vertex's zero and steps past it, which leaves place at the start of the
        // next vertex's list. The address read from the list is sign-extended and checked before
        // it is written through.
        for (;;) {
            const std::uint32_t target = mips::load_u32(rdram, support::checked(routine, place, 4));
            place += 4;
            if (target == 0) break;
            mips::store_u32(rdram, support::checked(routine, mips::sx32(target), 4), colour);
        }
    }
    const gpr flags = mesh + ModelMesh::flags;
    // Reached only after the colours are written; the early return for missing lists leaves the
    // flags alone.
    mips::store_u32(rdram, flags, (mips::load_u32(rdram, flags) | S::coloured_set) & ~S::coloured_clear);
}

// Advances the slots that are on by the time step whose float bits arrive in a1. Each slot moves
// its phase, may switch off, then turns its direction and recomputes its pulsing weight. It
// touches neither lists nor mesh, so the effect is seen at the next colouring.
[[gnu::noinline]] void func_8006F880(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006F880";
    mips::prologue(routine);
    using S = VertexLightState;
    using L = VertexLightSlot;
    const gpr state = support::checked(routine, ctx->r[mips::a0], S::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const float end = support::image_float(rdram, VertexLightData::end);
    const float norm = support::image_float(rdram, VertexLightData::norm);
    const float pulse_scale = support::image_float(rdram, VertexLightData::pulse);
    // The rotation and the direction before and after it, in the frame.
    constexpr std::int32_t matrix_slot = 0x10, in_slot = 0x40, out_slot = 0x50;
    support::Frame frame(rdram, ctx, 0x70, 0x68);
    // The called routines take guest addresses, so the matrix and both vectors have to live in the
    // RDRAM frame rather than in host variables.
    const gpr M = frame.slot(matrix_slot), in = frame.slot(in_slot), out = frame.slot(out_slot);
    for (std::uint32_t i = 0; i < S::slot_count; ++i) {
        const gpr s = state + S::slot(i);
        if (mips::load_u16(rdram, s + L::mode) == 0) continue;
        const float phase = support::load_float(rdram, s + L::phase) + dt * support::load_float(rdram, s + L::phase_rate);
        support::store_float(rdram, s + L::phase, phase);
        // The new phase is stored before this test, so an ended slot keeps the phase it stopped
        // at: 0.9 plus 0.25 at rate 1 stays at 1.15. Reaching the end exactly also switches it
        // off, and its direction and weight are left untouched.
        if (!(phase < end)) {
            mips::sh(rdram, s + L::mode, 0);
            continue;
        }
        const float spin_x = support::load_float(rdram, s + L::spin);
        const float spin_y = support::load_float(rdram, s + L::spin + 4);
        const float spin_z = support::load_float(rdram, s + L::spin + 8);
        // Called even when the x spin is zero, because it is what first fills the matrix. The y
        // and z calls then turn that matrix further and can be skipped at zero. The order x, y, z
        // is part of the result.
        support::call(rdram, ctx, func_80018128, {M, support::float_gpr(dt * spin_x)});
        if (spin_y != 0.0f) support::call(rdram, ctx, func_80017F78, {M, support::float_gpr(dt * spin_y)});
        if (spin_z != 0.0f) support::call(rdram, ctx, func_80018014, {M, support::float_gpr(dt * spin_z)});
        for (std::uint32_t k = 0; k < 3; ++k) {
            support::store_float(rdram, in + 4 * k,
                                 mips::cvt_s_w(static_cast<std::uint32_t>(s16_at(rdram, s + L::direction + 2 * k))));
        }
        support::call(rdram, ctx, func_80013EF4, {M, in, out});
        const float x = support::load_float(rdram, out), y = support::load_float(rdram, out + 4),
                    z = support::load_float(rdram, out + 8);
        // Dividing by norm times the length brings the direction to length 1 / norm, whatever the
        // rotation did to it. With norm at 1/256, a spun (3, 4, 0) has h = 5/256 and x becomes
        // 153.6, stored as 153. This is done each step, for slots without spin too.
        const float h = norm * mips::sqrt_s(x * x + y * y + z * z);
        // A direction spun to nothing is left as it was.
        if (h > 0.0f) {
            mips::sh(rdram, s + L::direction, mips::trunc_w_s(x / h));
            mips::sh(rdram, s + L::direction + 2, mips::trunc_w_s(y / h));
            mips::sh(rdram, s + L::direction + 4, mips::trunc_w_s(z / h));
        }
        // The wave follows a sine of the phase. With a pulse scale of pi it is 0 at phase 0, full
        // at 0.5 and back to 0 at 1, so a pulse of 2 at phase 0.3 gives about 1.618. The weight is
        // overwritten each step, so a value set elsewhere lasts only until the next advance.
        const float wave = support::call_float(rdram, ctx, func_8002B2E0, phase * pulse_scale);
        support::store_float(rdram, s + L::weight_a, wave * support::load_float(rdram, s + L::pulse));
    }
}

[[gnu::noinline]] void func_80070DBC(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80070DBC";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    const gpr table = support::call(rdram, ctx, func_800592AC, {mips::addr(LightTemplate::file_name)});
    // Written whatever the load returned, so a missing file replaces an earlier table address with
    // zero.
    support::store(rdram, LightTemplate::table, mips::lo32(table));
}
