// Per-vertex lighting of one triangle or quad, with the light sums of each
// normal index cached across calls. The console's hand-written code keeps
// its values in the odd float registers too, so it runs in the 64-bit FPU
// mode; its three helpers take and give registers, not o32 arguments.
#include "math/math.h"
#include "math/math_support.h"
#include "records/model_mesh.h"

using namespace mips;
using namespace translated::math;
using namespace translated::records;

namespace {

// Registers of the helpers' interface.
constexpr int f_scale = 23;
// Each vector fills three consecutive registers, one per component, so odd registers hold values
// of their own. That is why the 64-bit FPU mode must be on before a helper runs.
constexpr int f_normal = 20;    // f20, f21, f22
constexpr int f_position = 29;  // f29, f30, f31

// Entry i of a position or normal table: three floats, or three s16 scaled.
void load_table_vector(std::uint8_t* rdram, RegisterContext* ctx, gpr table, gpr index, bool floats, int first) {
    if (floats) {
        gpr entry = table + 12 * index;
        for (int c = 0; c < 3; ++c) {
            lwc1(rdram, ctx, first + c, entry + 4 * c);
        }
        return;
    }
    // Entries are 8 bytes apart, of which three s16 are read: entry 5 starts at table + 40. With a
    // scale of 1/4096, a raw 4096 is 1.0 and -2048 is -0.5. The scale must already be in f23.
    gpr entry = table + 8 * index;
    float scale = fpr_s(ctx, f_scale);
    for (int c = 0; c < 3; ++c) {
        set_fpr_s(ctx, first + c, cvt_s_w(lo32(lh(rdram, entry + 2 * c))) * scale);
    }
}

}  // namespace

// Normal t2 of the table t8 into f20, f21, f22.
[[gnu::noinline]] void func_80013164(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80013164");
    // t7 holds the mesh flags, which func_80013268 loads along with the table address in t8.
    bool floats = (ctx->r[t7] & ModelMesh::float_normals) != 0;
    load_table_vector(rdram, ctx, ctx->r[t8], ctx->r[t2], floats, f_normal);
}

// The position of vertex slot t1 (its u16 index at a1 + 2 t1) of the table s3 into f29, f30, f31.
[[gnu::noinline]] void func_800131C8(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800131C8");
    bool floats = (ctx->r[t7] & ModelMesh::float_positions) != 0;
    // Two steps, from slot to index to entry: slot 2 reads the u16 at a1 + 4, and if that is 7, a
    // float position lies at s3 + 84.
    gpr index = lhu(rdram, ctx->r[a1] + 2 * ctx->r[t1]);
    load_table_vector(rdram, ctx, ctx->r[s3], index, floats, f_position);
}

// f29, f30, f31 divided by their length, which is left in f10; f11 keeps z squared.
[[gnu::noinline]] void func_80013238(std::uint8_t*, RegisterContext* ctx) {
    prologue("func_80013238");
    float x = fpr_s(ctx, f_position);
    float y = fpr_s(ctx, f_position + 1);
    float z = fpr_s(ctx, f_position + 2);
    float zz = z * z;
    // f10 and f11 belong to the interface; walk_lights takes the distance from f10. For (3, 0, 4),
    // f11 gets 16, f10 gets 5 and the vector becomes (0.6, 0, 0.8).
    set_fpr_s(ctx, 11, zz);
    float d = sqrt_s(x * x + y * y + zz);
    set_fpr_s(ctx, 10, d);
    set_fpr_s(ctx, f_position, x / d);
    set_fpr_s(ctx, f_position + 1, y / d);
    set_fpr_s(ctx, f_position + 2, z / d);
}

namespace {

struct Rgb {
    float c[3];
};

// The nine sums of one normal index, as the cache entry keeps them.
struct LightSums {
    // Kept before ka, kd and ks are applied, so materials that differ only in these can share an
    // entry.
    Rgb diffuse, ambient, specular;
};

gpr cache_entry(std::uint32_t normal_index) {
    // Only the low ten bits choose the entry, so indices 5 and 1029 share one. The entry therefore
    // stores the full index for comparison.
    return addr(light_cache::entries) + light_cache::entry_size * (normal_index & 0x3FF);
}

gpr validity_word(std::uint32_t normal_index) {
    // One bit per entry, in 32 words: index 100 is bit 4 of word 3.
    return addr(light_cache::validity) + 4 * ((normal_index >> 5) & 31);
}

void load_rgb(std::uint8_t* rdram, gpr address, Rgb& out) {
    for (int c = 0; c < 3; ++c) {
        out.c[c] = load_f32(rdram, address + 4 * c);
    }
}

void store_rgb(std::uint8_t* rdram, gpr address, const Rgb& in) {
    for (int c = 0; c < 3; ++c) {
        store_f32(rdram, address + 4 * c, in.c[c]);
    }
}

// sum = colour x weight + sum, per channel.
void accumulate(Rgb& sum, const Rgb& colour, float weight) {
    for (int c = 0; c < 3; ++c) {
        sum.c[c] = colour.c[c] * weight + sum.c[c];
    }
}

// What stays the same for every light of a call; the light list, vertex slot and sums are passed
// separately.
struct LightingCall {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    float shininess;
    float limit;
};

// t / ((n - n t) + t): the game's stand-in for t to the power n.
float specular_falloff(float t, float n) { return t / ((n - n * t) + t); }

// Follows the next links until 0, so an empty list adds nothing. It adds to the given sums, which
// lets two lists be walked in turn. Needs t2, t7, t8, s3, a1 and f23 to be set.
void walk_lights(const LightingCall& call, gpr light, std::uint32_t vertex_slot, LightSums& sums) {
    std::uint8_t* rdram = call.rdram;
    RegisterContext* ctx = call.ctx;
    float n = call.shininess;
    for (; light != 0; light = lw(rdram, light + SceneLight::next)) {
        std::uint32_t kind = lo32(lbu(rdram, light + SceneLight::kind));
        Rgb colour;
        load_rgb(rdram, light + SceneLight::colour, colour);
        if (kind == SceneLight::ambient) {
            for (int c = 0; c < 3; ++c) {
                sums.ambient.c[c] = colour.c[c] + sums.ambient.c[c];
            }
        } else if (kind == SceneLight::directional) {
            func_80013164(rdram, ctx);
            float t = fpr_s(ctx, f_normal) * load_f32(rdram, light + SceneLight::direction) +
                      fpr_s(ctx, f_normal + 1) * load_f32(rdram, light + SceneLight::direction + 4) +
                      fpr_s(ctx, f_normal + 2) * load_f32(rdram, light + SceneLight::direction + 8);
            // A normal at a right angle to the direction, or turned against it, gets neither
            // diffuse nor specular light.
            if (t <= 0.0f) continue;
            accumulate(sums.diffuse, colour, t);
            // For n = 8, t = 0.5 gives 0.5 / (4 + 0.5) = 0.111, while t = 1 gives 1.
            accumulate(sums.specular, colour, specular_falloff(t, n));
        } else if (kind == SceneLight::point) {
            func_80013164(rdram, ctx);
            // func_800131C8 takes the slot in t1 and the index table in a1, which still holds the
            // caller's argument.
            ctx->r[t1] = vertex_slot;
            func_800131C8(rdram, ctx);
            for (int c = 0; c < 3; ++c) {
                // The vector runs from the light to the vertex, so a normal must point along it,
                // not against it, to give a positive t.
                set_fpr_s(ctx, f_position + c,
                          fpr_s(ctx, f_position + c) - load_f32(rdram, light + SceneLight::position + 4 * c));
            }
            func_80013238(rdram, ctx);
            float d = fpr_s(ctx, 10);
            float range_switch = load_f32(rdram, light + SceneLight::range_switch);
            float range = load_f32(rdram, light + SceneLight::range);
            bool limited = range_switch != 0.0f;
            // Written as a negated comparison so that a NaN distance is skipped too.
            if (limited && !(range >= d)) continue;
            float t = fpr_s(ctx, f_normal) * fpr_s(ctx, f_position) +
                      fpr_s(ctx, f_normal + 1) * fpr_s(ctx, f_position + 1) +
                      fpr_s(ctx, f_normal + 2) * fpr_s(ctx, f_position + 2);
            if (t <= 0.0f) continue;
            float w = call.limit;
            float a = t;
            if (limited) {
                // Falls in a straight line from 1 at the light to 0 at the range: with range 100
                // and distance 25, w is 0.75 and a t of 0.8 gives 0.6.
                w = (range - d) / range;
                a = t * w;
            }
            accumulate(sums.diffuse, colour, a);
            // The falloff uses the unweakened t, and distance is applied afterwards. Without a
            // range, w is the limit constant.
            accumulate(sums.specular, colour, specular_falloff(t, n) * w);
        }
    }
}

// Six saved float pairs fill bytes 0 to 47, then come s0 to s4, a0 and ra, ending at 76.
constexpr int frame_size = 80;
constexpr int frame_saved_s = 48;  // s0 to s4
constexpr int frame_saved_a0 = 68;
constexpr int frame_saved_ra = 72;

}  // namespace

[[gnu::noinline]] void func_80013268(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80013268");
    gpr out = ctx->r[a0];
    gpr colours = ctx->r[a2];
    gpr normal_indices = ctx->r[a3];
    // The stack arguments are read before the frame is opened, as they are found from the stack
    // pointer.
    std::uint32_t flags = lo32(stack_arg(rdram, ctx, 0));
    gpr material = stack_arg(rdram, ctx, 1);
    gpr first_list_holder = stack_arg(rdram, ctx, 2);
    gpr mesh = stack_arg(rdram, ctx, 3);

    const Frame own_frame(ctx, frame_size);
    gpr frame = own_frame.slot(0);
    // f20 to f31 belong to the caller under o32. They are saved before the mode switch and
    // restored after it is undone, so both see the same register layout.
    save_fpr_pairs(rdram, ctx, frame, 20, 6);
    for (int i = 0; i < 5; ++i) {
        sw(rdram, frame + frame_saved_s + 4 * i, ctx->r[s0 + i]);
    }
    sw(rdram, frame + frame_saved_a0, ctx->r[a0]);
    sw(rdram, frame + frame_saved_ra, ctx->r[ra]);
    gpr status = enter_fpu64(ctx);

    lwc1(rdram, ctx, f_scale, addr(s16_scale));
    float limit = load_f32(rdram, addr(light_limit));
    float maximum = load_f32(rdram, addr(colour_maximum));
    float n = cvt_s_w(lo32(lbu(rdram, material + lighting_material::shininess)));
    float ka = load_f32(rdram, material + lighting_material::ka);
    float kd = load_f32(rdram, material + lighting_material::kd);
    float ks = load_f32(rdram, material + lighting_material::ks);
    // t7, t8 and s3 serve the helpers for the whole call and must not be reused in the loop.
    ctx->r[t7] = lw(rdram, mesh + ModelMesh::flags);
    ctx->r[t8] = lw(rdram, mesh + ModelMesh::normals);
    ctx->r[s3] = lw(rdram, mesh + ModelMesh::vertices);
    const LightingCall call{rdram, ctx, n, limit};

    // With one colour and one normal for the whole face, a single output colour is computed.
    std::uint32_t count = 1;
    if ((flags & (lighting_flags::per_vertex_colour | lighting_flags::per_vertex_normal)) != 0) {
        count = (flags & lighting_flags::quad) != 0 ? 4 : 3;
    }
    // Runs from the last vertex to the first; the test comes before the decrement, so k ends at 0
    // without wrapping.
    for (std::uint32_t k = count; k-- > 0;) {
        gpr colour = (flags & lighting_flags::per_vertex_colour) != 0 ? colours + 4 * k : colours;
        gpr index_address = (flags & lighting_flags::per_vertex_normal) != 0 ? normal_indices + 2 * k : normal_indices;
        std::uint32_t index = lo32(lhu(rdram, index_address));
        gpr entry = cache_entry(index);
        gpr valid = validity_word(index);
        std::uint32_t bit = 1u << (index & 31);
        LightSums sums;
        // A hit needs the valid bit, the full index and the same shininess. Lights and vertex
        // position are not compared: a hit returns the sums of the vertex that filled the entry,
        // and the valid bits must be cleared when the lights change.
        bool hit = (load_u32(rdram, valid) & bit) != 0 && lhu(rdram, entry + light_cache::normal_index) == index &&
                   load_f32(rdram, entry + light_cache::shininess) == n;
        if (hit) {
            load_rgb(rdram, entry + light_cache::diffuse, sums.diffuse);
            load_rgb(rdram, entry + light_cache::ambient, sums.ambient);
            load_rgb(rdram, entry + light_cache::specular, sums.specular);
        } else {
            store_u32(rdram, valid, load_u32(rdram, valid) | bit);
            sh(rdram, entry + light_cache::normal_index, index);
            store_f32(rdram, entry + light_cache::shininess, n);
            sums = {};
            // func_80013164 expects the normal index in t2.
            ctx->r[t2] = index;
            // The view's lights come first, then the mesh's own, into the same sums.
            walk_lights(call, lw(rdram, first_list_holder + view_record::lights), k, sums);
            walk_lights(call, lw(rdram, mesh + ModelMesh::lights), k, sums);
            store_rgb(rdram, entry + light_cache::diffuse, sums.diffuse);
            store_rgb(rdram, entry + light_cache::ambient, sums.ambient);
            store_rgb(rdram, entry + light_cache::specular, sums.specular);
        }
        gpr vertex_out = out + 4 * k;
        for (int c = 0; c < 3; ++c) {
            float b = cvt_s_w(lo32(lbu(rdram, colour + c)));
            float light = sums.diffuse.c[c] * kd + sums.ambient.c[c] * ka;
            // Light above the limit leaves the base colour as it is: with a limit of 1, a base of
            // 128 gives 64 at 0.5 and 128 at 1.7.
            float o = light <= limit ? b * light : b;
            if (ks != 0.0f) {
                o = o + (sums.specular.c[c] * ks) * maximum;
                // Specular light is added on top and can pass the maximum, so it is clamped here;
                // the negated test also catches NaN.
                if (!(o <= maximum)) o = maximum;
            }
            sb(rdram, vertex_out + c, cvt_w_s(o) & 0xFF);
        }
        // The fourth byte is copied without lighting.
        sb(rdram, vertex_out + 3, lbu(rdram, colour + 3));
    }

    // The old FPU mode must return before the saved pairs are loaded.
    leave_fpu64(ctx, status);
    restore_fpr_pairs(rdram, ctx, frame, 20, 6);
    for (int i = 0; i < 5; ++i) {
        ctx->r[s0 + i] = lw(rdram, frame + frame_saved_s + 4 * i);
    }
    ctx->r[a0] = lw(rdram, frame + frame_saved_a0);
    ctx->r[ra] = lw(rdram, frame + frame_saved_ra);
}
