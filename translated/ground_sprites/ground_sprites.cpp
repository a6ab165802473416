// Ground sprites: textured squares laid on the terrain under an object or at
// a place. Their textures come from one file of chunks; each sprite follows
// the ground at its corners and edge midpoints, fades in and out as the
// terrain hides it from the viewer (at most three terrain tests a frame for
// all sprites), and queues itself on its owner's draw list.
#include <cmath>
#include <cstdio>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "ground_sprites/ground_sprites.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/heap_block.h"
#include "records/sky.h"
#include "records/textures.h"
#include "sdk/sdk_routines.h"
#include "texture_files/texture_files.h"
#include "textures/textures.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using G = GroundSprite;
using K = GroundSpriteData;
using C = CarrierFrame;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// Handles are halfwords, so kind 3 sits 6 bytes into the table. The index must stay below 16;
// callers mask it or take it from fixed lists.
gpr entry(std::uint32_t k) { return mips::addr(K::texture_table + 2 * k); }

// The query record in a2 is shared by all ground lookups and by the terrain test in
// occlusion_test. The height comes back in f0.
float ground_height(std::uint8_t* rdram, RegisterContext* ctx, float x, float z) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
    ctx->r[mips::a3] = 0;
    support::call(rdram, ctx, func_8005C7E0, {});
    return mips::fpr_s(ctx, 0);
}

std::uint32_t random_number(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
}

// ---- the texture file ----

constexpr std::int32_t load_frame = 0x48, descriptor_slot = 0x18, load_ra = 0x44;

// Chunk k of the file, or 0 when it (or one before it) does not lie wholly
// inside the file: a file with fewer chunks must not hand the texture code a
// header of whatever follows it.
gpr find_chunk(std::uint8_t* rdram, gpr file, std::uint32_t file_size, std::uint32_t k) {
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0;; ++i) {
        // The first comparison must come first: with the offset past the end, the unsigned
        // subtraction would wrap to a huge remainder and pass.
        if (offset > file_size || file_size - offset < K::chunk_header + TextureSourceHeader::size) return 0;
        const std::uint32_t size = mips::load_u32(rdram, file + offset);
        // The size does not count the chunk header, so that is taken off the room left. The upper
        // limit also keeps the next offset from running far past the file.
        if (size < TextureSourceHeader::size || size > file_size - offset - K::chunk_header) return 0;
        if (i == k) return file + offset;
        // Adds the four bytes of the size word and rounds up to a multiple of four: from offset 0,
        // a size of 77 gives 84.
        offset = (offset + size + 7) & ~3u;
    }
}

// On success the table entry gets the low 16 bits of the new handle. On a missing chunk the entry
// is left as it was, so the caller must remember that it has tried this one.
void register_chunk(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr file,
                    std::uint32_t file_size, std::uint32_t k) {
    const gpr chunk = find_chunk(rdram, file, file_size, k);
    if (chunk == 0) {
        std::fprintf(stderr, "[aesk] func_80060190: the ground sprite file holds no whole chunk %u; texture %u stays unloaded\n",
                     k, k);
        return;
    }
    const gpr header = chunk + K::chunk_header;
    // Source and destination are both the header, so the chunk is worked on in place. The flag is
    // added afterwards and before func_8001D284 receives the header.
    support::call(rdram, ctx, func_8004CC88, {header, header});
    mips::sh(rdram, header + TextureSourceHeader::flags, mips::lhu(rdram, header + TextureSourceHeader::flags) | K::header_flag);
    const gpr d = frame.slot(descriptor_slot);
    // The descriptor is a stack slot with old contents, so all its words are cleared before the
    // few fields that matter are set.
    for (std::uint32_t w = 0; w < TextureDescriptor::size; w += 4) mips::sw(rdram, d + w, 0);
    mips::sh(rdram, d + TextureDescriptor::flags, 1);
    mips::sb(rdram, d + TextureDescriptor::name, 0);
    const std::uint32_t handle = mips::lo32(support::call(rdram, ctx, func_8001D284, {d, header, 1})) & 0xFFFF;
    mips::sh(rdram, entry(k), handle);
}

// ---- the per-frame update ----

struct Point {
    float x, y, z;
};

// The segment test of step 3, within the frame's budget of tests.
void occlusion_test(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const char* routine,
                    gpr sprite, gpr position) {
    // The count belongs to one frame and is shared by all sprites. The first sprite to ask in a
    // new frame finds another frame number stored and starts the count again.
    const std::uint32_t now = support::load(rdram, game_frame_counter);
    if (now != support::load(rdram, K::tests_frame)) {
        support::store(rdram, K::tests_frame, now);
        mips::sh(rdram, mips::addr(K::tests_made), 0);
    }
    const std::uint32_t made = mips::load_u16(rdram, mips::addr(K::tests_made));
    if (made >= K::tests_per_frame) {
        // Out of budget, the sprite keeps its fade and waits for a random 0 to 7. The wait is
        // lowered before it is tested, so 0 and 1 both mean the next update and 7 means the
        // seventh; the spread keeps sprites from all asking again together.
        mips::sh(rdram, sprite + G::next_test, random_number(rdram, ctx) & 7);
        return;
    }
    const gpr viewer = support::checked(routine, mips::lw(rdram, mips::addr(AimPointData::current_viewer)),
                                        AimPointData::viewer_position + 12);
    // The vector from the sprite to the viewer. It uses the caller's frame, at 0x28, clear of the
    // position that func_80060948 keeps at 0x18.
    const gpr v = frame.slot(0x28);
    for (std::uint32_t k = 0; k < 3; ++k) {
        sf(rdram, v + 4 * k, lf(rdram, viewer + AimPointData::viewer_position + 4 * k) - lf(rdram, position + 4 * k));
    }
    mips::sh(rdram, mips::addr(K::tests_made), (made + 1) & 0xFFFF);
    const bool blocked = mips::lo32(support::call(rdram, ctx, func_8005D7A0,
                                                  {position, v, mips::addr(CameraGlobals::terrain_query), 0})) != 0;
    // The size of the fade is the level and its sign the direction: positive rises, negative
    // falls. Blocked turns 100 into -100 and leaves -100 and 0 alone; clear turns -100 into 100
    // and 0 into 1, since 0 has no sign to turn. The level never jumps when the direction changes.
    const auto fade = static_cast<std::int16_t>(mips::lhu(rdram, sprite + G::fade));
    std::int32_t next = fade;
    if (blocked) next = fade < 0 ? fade : -fade;
    else if (fade == 0) next = 1;
    else if (fade < 0) next = -fade;
    mips::sh(rdram, sprite + G::fade, static_cast<std::uint32_t>(next) & 0xFFFF);
    // A wait of 4 to 11 updates, longer than after a refused test, so sprites just tested leave
    // the budget to those still waiting.
    mips::sh(rdram, sprite + G::next_test, (random_number(rdram, ctx) & 7) + 4);
}

}  // namespace

// Only forgets the handles and releases no texture. The next func_80060190 for a kind then finds
// its entry empty and reads the file again.
[[gnu::noinline]] void func_800610F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800610F8");
    // All sixteen: a handle left in the last two would name a texture of
    // the scene before.
    for (std::uint32_t k = 0; k < K::texture_count; ++k) mips::sh(rdram, entry(k), K::no_texture);
    (void)ctx;
}

// Loads the asked kind first, then whichever entries of the also_loaded list are still empty, all
// from one read of the file. It reports no result: callers look at the table entry afterwards.
[[gnu::noinline]] void func_80060190(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80060190");
    const std::uint32_t kind = mips::lo32(ctx->r[mips::a0]) & 15;
    support::Frame frame(rdram, ctx, load_frame, load_ra);
    if (mips::load_u16(rdram, entry(kind)) != K::no_texture) return;
    const gpr file = support::call(rdram, ctx, func_800592AC, {mips::addr(K::file_name)});
    // A file that cannot be read leaves every entry unloaded.
    if (mips::lo32(file) == 0) return;
    // The size comes from the heap header just in front of the file's data, and find_chunk relies
    // on it for its limits.
    const std::uint32_t file_size =
        mips::load_u32(rdram, support::checked("func_80060190", file - HeapBlock::header_size, HeapBlock::header_size) + HeapBlock::size);
    std::uint32_t tried = 0;
    std::uint32_t k = kind;
    for (;;) {
        // A chunk that cannot be registered leaves its entry empty, so the table alone would pick
        // it again forever. If chunk 10 is missing, bit 10 is set all the same and the search
        // moves on to the next empty entry.
        tried |= 1u << k;
        register_chunk(rdram, ctx, frame, file, file_size, k);
        bool more = false;
        for (std::uint32_t e : K::also_loaded) {
            if (mips::load_u16(rdram, entry(e)) == K::no_texture && (tried & (1u << e)) == 0) {
                k = e;
                more = true;
                break;
            }
        }
        if (!more) break;
    }
    // Given back only after the last chunk, because register_chunk reads each header out of this
    // block.
    support::call(rdram, ctx, func_8000227C, {file});
}

// Builds node, primitive group, elements and vertex grid inside one block, so a single release
// ends them all. The sprite starts with default shading, which callers may overwrite before its
// first update.
[[gnu::noinline]] void func_80060798(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80060798");
    const char* routine = "func_80060798";
    // Taken as raw bits before any call can reuse f12 and f14, and stored unchanged further down.
    const gpr width = support::float_gpr(mips::fpr_s(ctx, 12)), length = support::float_gpr(mips::fpr_s(ctx, 14));
    const std::uint32_t kind = mips::lo32(ctx->r[mips::a2]) & 15;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr S = support::call(rdram, ctx, func_800020C0, {G::size, 0});
    // The allocator's result is still in v0, so it is cleared to report no sprite if the check
    // below fails.
    ctx->r[mips::v0] = 0;
    if (!support::allocated(routine, S, G::size)) return;
    support::call(rdram, ctx, func_80060190, {kind});
    const std::uint32_t handle = mips::load_u16(rdram, entry(kind));
    if (handle == K::no_texture) {
        // Without its texture the sprite would draw through no slot: the
        // callers already treat 0 as no sprite.
        std::fprintf(stderr, "[aesk] %s: ground sprite texture %u is not loaded; no sprite\n", routine, kind);
        support::call(rdram, ctx, func_8000227C, {S});
        // Cleared again, as the calls since have left their own values in v0.
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr node = S + G::node;
    for (std::uint32_t w : {0x00u, 0x04u, 0x08u, 0x10u, 0x18u, 0x1Cu, 0x28u}) mips::sw(rdram, node + w, 0);
    mips::sw(rdram, node + ModelMesh::flags, G::node_flags);
    mips::sw(rdram, node + ModelMesh::vertex_count, G::vertex_count);
    // From here on the block holds addresses of its own parts: the node points to the group and
    // the grid, the group to the elements. A plain copy of a sprite would still draw from the
    // first one.
    mips::sw(rdram, node + ModelMesh::geometry, S + G::group);
    mips::sw(rdram, node + ModelMesh::vertices, S + G::grid);
    support::call(rdram, ctx, func_80012900, {node});
    mips::sw(rdram, S + G::group + PrimitiveGroup::next, 0);
    mips::sw(rdram, S + G::group + 4, 0);
    mips::sw(rdram, S + G::group + PrimitiveGroup::first, S + G::elements);
    mips::sw(rdram, S + G::group + PrimitiveGroup::count, G::element_count);
    // The template comes first, since the handle, size and alpha values are written over parts of
    // it. Each sprite needs its own copy for that reason.
    support::call(rdram, ctx, func_80013944, {S + G::elements, mips::addr(K::template_elements), G::element_size * G::element_count});
    // The handle goes into the upper halfword and the lower one becomes 0: 0x0012 is stored as
    // 0x00120000.
    for (std::uint32_t w : G::handle_words) mips::sw(rdram, S + w, handle << 16);
    // Compares handles, not kinds. An empty entry cannot match by accident, because a handle equal
    // to no_texture has already returned above.
    if (handle == mips::load_u16(rdram, entry(K::large_a)) || handle == mips::load_u16(rdram, entry(K::large_b))) {
        for (std::uint32_t h : G::large_halves) mips::sh(rdram, S + h, G::large_size);
        for (std::uint32_t h : G::larger_halves) mips::sh(rdram, S + h, G::larger_size);
    }
    mips::sw(rdram, S + G::side, 0);
    mips::sw(rdram, S + G::forward, 0);
    mips::sw(rdram, S + G::half_width, width);
    mips::sw(rdram, S + G::half_length, length);
    mips::sw(rdram, S + G::light_shift, mips::lw(rdram, mips::addr(K::light_shift)));
    mips::sw(rdram, S + G::fade_divisor, mips::lw(rdram, mips::addr(K::fade_divisor)));
    mips::sw(rdram, S + G::alpha_scale, mips::lw(rdram, mips::addr(K::alpha_scale)));
    // With 0 the first update lowers the wait to -1 and tests the terrain at once, if the budget
    // allows. The fade starts at full, so a new sprite does not fade in.
    mips::sh(rdram, S + G::next_test, 0);
    mips::sh(rdram, S + G::fade, K::fade_full);
    for (std::uint32_t w : {G::next, G::previous, 0x28u, 0x2Cu, 0x34u}) mips::sw(rdram, S + w, 0);
    mips::sw(rdram, S + G::node_address, node);
    ctx->r[mips::v0] = S;
}

// Fills the 3 by 3 vertex grid: 0, 2, 6 and 8 are the corners, 4 the centre and the rest edge
// midpoints. With forward along z, up along y, half width 2 and half length 3, the corners are
// (-2, 3), (2, 3), (-2, -3) and (2, -3).
[[gnu::noinline]] void func_800602C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800602C4");
    const char* routine = "func_800602C4";
    const gpr position = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr S = support::checked(routine, ctx->r[mips::a1], G::size);
    const gpr F = support::checked(routine, ctx->r[mips::a2], C::size);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const float w = lf(rdram, S + G::half_width), l = lf(rdram, S + G::half_length);
    const float dx = lf(rdram, F + C::forward), dy = lf(rdram, F + C::forward + 4), dz = lf(rdram, F + C::forward + 8);
    const float ux = lf(rdram, F + C::up), uy = lf(rdram, F + C::up + 4), uz = lf(rdram, F + C::up + 8);
    // The x and z parts of up cross forward. When up points downward the product is reversed, so
    // an overturned carrier keeps the same left and right and the grid is not mirrored. A NaN
    // takes the reversed branch.
    float sx = uy * dz - uz * dy, sz = ux * dy - uy * dx;
    if (!(uy >= 0.0f)) {
        sx = dy * uz - dz * uy;
        sz = dx * uy - dy * ux;
    }
    // The vectors are not brought back to unit length after their height is dropped, so a pitched
    // carrier gets a shorter footprint: forward (0, 0.6, 0.8) with half length 10 reaches 8 along
    // z.
    sx *= w;
    sz *= w;
    float px[9], pz[9];
    px[0] = l * dx - sx, pz[0] = l * dz - sz;
    px[2] = l * dx + sx, pz[2] = l * dz + sz;
    px[6] = -l * dx - sx, pz[6] = -l * dz - sz;
    px[8] = -l * dx + sx, pz[8] = -l * dz + sz;
    const float h = image(rdram, K::half);
    // Needs the four corners already filled, as every other point is worked out from two of them.
    const auto between = [&](int i, int a, int b) {
        px[i] = px[a] + (px[b] - px[a]) * h;
        pz[i] = pz[a] + (pz[b] - pz[a]) * h;
    };
    between(1, 0, 2);
    between(3, 0, 6);
    between(4, 0, 8);
    between(5, 8, 2);
    between(7, 8, 6);
    const float x = lf(rdram, position), y = lf(rdram, position + 4), z = lf(rdram, position + 8);
    for (int i : {0, 2, 6, 8, 1, 3, 4, 5, 7}) {
        const gpr p = S + G::grid + 12 * static_cast<std::uint32_t>(i);
        const float g = ground_height(rdram, ctx, x + px[i], z + pz[i]);
        sf(rdram, p, px[i]);
        // Vertices are offsets from the position, which the matrix adds back when drawing: ground
        // at 12 under a position at height 10 is stored as 2.
        sf(rdram, p + 4, g - y);
        sf(rdram, p + 8, pz[i]);
    }
}

// Runs in a fixed order: place, view test, terrain test, fade level, alpha, footprint, queue. A
// return on the way leaves the sprite off the list for this frame, but what was stored before it
// stays, such as the wait and the fade level.
[[gnu::noinline]] void func_80060948(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80060948");
    const char* routine = "func_80060948";
    const gpr list = ctx->r[mips::a0], view = ctx->r[mips::a1], carrier = ctx->r[mips::a2];
    const gpr S = support::checked(routine, ctx->r[mips::a3], G::size);
    support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr position = frame.slot(0x18);
    Point p{};
    float p1 = 0.0f;
    gpr F = 0;
    if (mips::lo32(carrier) != 0) {
        F = support::checked(routine, carrier, C::size);
        const float dx = lf(rdram, F + C::forward), dy = lf(rdram, F + C::forward + 4), dz = lf(rdram, F + C::forward + 8);
        const float ux = lf(rdram, F + C::up), uy = lf(rdram, F + C::up + 4), uz = lf(rdram, F + C::up + 8);
        const float sx = uy * dz - uz * dy, sz = ux * dy - uy * dx;
        const float side = lf(rdram, S + G::side), ahead = lf(rdram, S + G::forward);
        p.x = lf(rdram, F + C::position) + ahead * dx + side * sx;
        p.z = lf(rdram, F + C::position + 8) + ahead * dz + side * sz;
        p1 = lf(rdram, F + C::position + 4);
        p.y = ground_height(rdram, ctx, p.x, p.z);
        // Ground height minus carrier height, so negative for a carrier in the air. With the
        // carrier at 30, the ground at 10, a shift of 1 and a light x of 0.5, h is -20 and the
        // sprite moves by -10 in x. The ground is then asked again, since it may differ at the new
        // point.
        const float h = (p.y - p1) * lf(rdram, S + G::light_shift);
        const gpr L = support::checked(routine, mips::lw(rdram, mips::addr(terrain_first_light)), 0x1C);
        p.x += h * lf(rdram, L + 0x10);
        p.z += h * lf(rdram, L + 0x18);
        p.y = ground_height(rdram, ctx, p.x, p.z);
    } else {
        p = {lf(rdram, S + G::position), lf(rdram, S + G::position + 4), lf(rdram, S + G::position + 8)};
    }
    sf(rdram, position, p.x);
    sf(rdram, position + 4, p.y);
    sf(rdram, position + 8, p.z);
    if (mips::lo32(list) != 0) {
        const gpr seen = support::call(rdram, ctx, func_8001780C, {view, 0, position, support::float_gpr(1.0f)}, {0});
        // An unseen sprite returns before its wait and fade are touched, so both stand still until
        // it is in view again.
        if (mips::lo32(seen) == 0) return;
    }
    const auto wait = static_cast<std::int16_t>(mips::lhu(rdram, S + G::next_test) - 1);
    mips::sh(rdram, S + G::next_test, static_cast<std::uint16_t>(wait));
    if (wait < 1) occlusion_test(rdram, ctx, frame, routine, S, position);
    const auto fade = static_cast<std::int16_t>(mips::lhu(rdram, S + G::fade));
    // Fully hidden, so nothing is drawn. The wait above has still counted down, which lets a later
    // terrain test set the fade to 1 and bring the sprite back.
    if (fade == 0) return;
    // The step is added in both directions, as a falling fade is negative and climbs towards 0.
    // With a step of 32, 100 becomes 132, while -20 would become 12 and is held at 0; without that
    // limit a vanishing sprite would start to rise again.
    auto next = static_cast<std::int16_t>(fade + static_cast<std::int16_t>(K::fade_step));
    if (fade > 0 && next > static_cast<std::int16_t>(K::fade_full)) next = static_cast<std::int16_t>(K::fade_full);
    // A level that rolled over past 32767 counts as capped, as the halfword does.
    if (fade > 0 && next < 0) next = static_cast<std::int16_t>(K::fade_full);
    if (fade < 0 && next >= 0) next = 0;
    mips::sh(rdram, S + G::fade, static_cast<std::uint16_t>(next));
    const float level = static_cast<float>(next < 0 ? -static_cast<std::int32_t>(next) : next);
    float alpha;
    float bound;
    if (F != 0) {
        const float c = image(rdram, K::height_fade);
        // Strength by height, between 0 and c. With c 1, a divisor of -60 and the ground 30 below
        // the carrier, t is 1 - 0.5 = 0.5. Below 0 the sprite is not drawn; above c it is capped,
        // so it never gets stronger than at the ground.
        float t = c - (p.y - p1) / lf(rdram, S + G::fade_divisor);
        if (t < 0.0f) return;
        if (t > c) t = c;
        alpha = t * lf(rdram, S + G::alpha_scale) * level;
        bound = image(rdram, K::bound_carried);
    } else {
        alpha = lf(rdram, S + G::alpha_scale) * level;
        bound = image(rdram, K::bound_plain);
    }
    // Only the low 8 bits are kept, so strength, scale and level together must stay below 256: a
    // product of 256 would be written as 0.
    const std::uint32_t byte = mips::trunc_u_s(alpha, bound) & 0xFF;
    const std::uint32_t count = mips::load_u32(rdram, S + G::group + PrimitiveGroup::count);
    const gpr first = mips::lw(rdram, S + G::group + PrimitiveGroup::first);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr e = support::checked(routine, mips::addu(first, mips::sx32(G::element_size * i)), G::element_size);
        mips::sb(rdram, e + G::element_alpha, byte);
    }
    // A sprite without a carrier keeps the grid and matrix from its last update with one, so it
    // needs at least one such update before it can be drawn.
    if (F != 0) {
        support::call(rdram, ctx, func_800602C4, {position, S, F, mips::lw(rdram, mips::addr(K::footprint_word))},
                      {mips::lw(rdram, mips::addr(K::footprint_word))});
        support::call(rdram, ctx, func_800180B0,
                      {S + G::matrix, support::float_gpr(p.x), support::float_gpr(p.y), support::float_gpr(p.z)});
    }
    if (mips::lo32(list) != 0) {
        // Puts the sprite at the front of a doubly linked list whose links hold the address of the
        // next field, not of the sprite. Both links are overwritten, so a sprite may be on one
        // list only and must not be queued twice before that list is emptied.
        const gpr head_word = support::checked(routine, list, 4);
        const gpr head = mips::lw(rdram, head_word);
        mips::sw(rdram, S + G::next, head);
        if (mips::lo32(head) != 0) mips::sw(rdram, support::checked(routine, head, 8) + 4, S + G::next);
        mips::sw(rdram, head_word, S + G::next);
        mips::sw(rdram, S + G::previous, 0);
    }
}
