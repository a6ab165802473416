// Per-vertex lighting and its normal cache.
#include <gtest/gtest.h>

#include <cmath>

#include "math/tests/math_fixture.h"
#include "records/model_mesh.h"

namespace {

using math_test::bits;
using math_test::float_datum;
using namespace translated::records;

// The output takes four RGBA words and ends exactly where position_indices begins.
constexpr std::uint32_t out = 0x80200000u, position_indices = 0x80200010u, colours = 0x80200020u;
constexpr std::uint32_t normal_indices = 0x80200040u, material = 0x80200050u, holder = 0x80200060u;
constexpr std::uint32_t mesh = 0x80200070u, positions = 0x80201000u, normals = 0x80202000u;
constexpr std::uint32_t light_a = 0x80203000u, light_b = 0x80203100u, light_c = 0x80203200u;
constexpr std::uint32_t cache = light_cache::entries, validity = light_cache::validity;

constexpr float colour_max = 255.0f;

// Takes a slot number, not a normal index: the slot is the low ten bits of the index, so normal
// 1029 is found at entry(5).
constexpr std::uint32_t entry(std::uint32_t index) { return cache + light_cache::entry_size * index; }

// Each test starts with float positions and normals, both light lists empty and a material without
// specular. A test then links its lights into the holder or the mesh and calls run.
class Lighting : public math_test::MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        plant_data({float_datum(s16_scale, 1.0f / 4096, "s16 positions and normals in 4.12"),
                    float_datum(light_limit, 1.0f, "a light sum up to 1"),
                    float_datum(colour_maximum, colour_max, "the largest colour channel")});
        set_material(0.25f, 1.0f, 0.0f, 4);
        write_u32(mesh + ModelMesh::flags, ModelMesh::float_positions | ModelMesh::float_normals);
        write_u32(mesh + ModelMesh::lights, 0);
        write_u32(mesh + ModelMesh::vertices, positions);
        write_u32(mesh + ModelMesh::normals, normals);
        write_u32(holder + view_record::lights, 0);
        // Four RGBA colours; the first is 200, 100, 50 with alpha 128, which the expected numbers
        // below build on. The length is given because the literal also has a closing zero byte.
        write_bytes(colours, "\xC8\x64\x32\x80\x10\x20\x30\x40\xF0\xF0\xF0\xF0\x01\x02\x03\x04", 16);
    }

    void set_material(float ka, float kd, float ks, std::uint8_t n) {
        write_float(material + lighting_material::ka, ka);
        write_float(material + lighting_material::kd, kd);
        write_float(material + lighting_material::ks, ks);
        // Clearing the whole word first leaves the three bytes after the shininess at 0.
        write_u32(material + lighting_material::shininess, 0);
        write_u8(material + lighting_material::shininess, n);
    }

    void light(std::uint32_t at, std::uint32_t next, std::uint8_t kind, float r, float g, float b) {
        // Clears the record up to and including the range, so a light rebuilt at the same address
        // keeps nothing of the old one. This is why directional and point call light before they
        // write their own fields.
        for (std::uint32_t w = 0; w < (SceneLight::range + 4) / 4; ++w) write_u32(at + 4 * w, 0);
        write_u32(at + SceneLight::next, next);
        write_u8(at + SceneLight::kind, kind);
        write_floats(at + SceneLight::colour, {r, g, b});
    }

    void directional(std::uint32_t at, std::uint32_t next, float r, float g, float b, float dx, float dy, float dz) {
        light(at, next, SceneLight::directional, r, g, b);
        write_floats(at + SceneLight::direction, {dx, dy, dz});
    }

    void point(std::uint32_t at, std::uint32_t next, float colour, float x, float y, float z, float range_switch,
               float range) {
        light(at, next, SceneLight::point, colour, colour, colour);
        write_floats(at + SceneLight::position, {x, y, z});
        // With a switch of 0 the range is ignored and the light reaches any distance.
        write_float(at + SceneLight::range_switch, range_switch);
        write_float(at + SceneLight::range, range);
    }

    void normal(std::uint32_t index, float x, float y, float z) { write_floats(normals + vec3::size * index, {x, y, z}); }

    // Does not clear the normal cache. A second run with the same normal and shininess reuses the
    // stored sums, so a test that changes a light must also change the shininess or clear the
    // validity word.
    void run(std::uint32_t flags) {
        set_args({out, position_indices, colours, normal_indices, flags, material, holder, mesh});
        call(func_80013268);
    }

    std::uint32_t rgba(int vertex) const { return read_u32(out + 4 * vertex); }
};

// The channel as the routine finishes it, in double for a reference.
int expected_channel(int input, double diffuse, double ambient, double specular, double kd, double ka, double ks,
                     double limit) {
    // With diffuse 0.4, kd 1, ambient 0.4 and ka 0.25 the sum is 0.5, and an input of 200 becomes
    // 100. A sum above the limit leaves the input as it is, and the cap applies only when ks is
    // not 0.
    double l = diffuse * kd + ambient * ka;
    double o = l <= limit ? input * l : input;
    if (ks != 0) o = std::min(o + specular * ks * colour_max, double{colour_max});
    return static_cast<int>(std::lrint(o)) & 0xFF;
}

TEST_F(Lighting, AmbientAndDirectionalLightsOneVertex) {
    light(light_a, light_b, 0, 0.4f, 0.2f, 0.1f);
    directional(light_b, 0, 0.5f, 0.5f, 1.0f, 0.0f, 0.6f, 0.8f);
    write_u32(holder + view_record::lights, light_a);
    normal(7, 0.0f, 0.0f, 1.0f);
    write_u16(normal_indices, 7);
    run(0);
    // The dot product of the normal (0, 0, 1) and the light direction (0, 0.6, 0.8).
    const double t = 0.8;
    const double a[3] = {0.4, 0.2, 0.1}, d[3] = {0.5 * t, 0.5 * t, 1.0 * t};
    const int in[3] = {0xC8, 0x64, 0x32};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(read_u8(out + c), expected_channel(in[c], d[c], a[c], 0, 1.0, 0.25, 0, 1.0), 1) << c;
    EXPECT_EQ(read_u8(out + 3), 0x80);
    // Normal 7 fills entry 7 and sets bit 7 of the first validity word, and no other bit of it.
    EXPECT_EQ(read_u16(entry(7) + light_cache::normal_index), 7);
    EXPECT_EQ(read_float(entry(7) + light_cache::shininess), 4.0f);
    EXPECT_EQ(read_u32(validity), 1u << 7);
}

TEST_F(Lighting, BothListsAreWalkedAndBackFacingLightsSkipped) {
    // Its dot product with the normal is -1. Were it added and not skipped, the diffuse sum would
    // be -0.5 instead of 0.5.
    directional(light_a, 0, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f);
    directional(light_b, 0, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f);
    write_u32(holder + view_record::lights, light_a);
    write_u32(mesh + ModelMesh::lights, light_b);
    normal(3, 0.0f, 0.0f, 1.0f);
    write_u16(normal_indices, 3);
    run(0);
    EXPECT_EQ(read_float(entry(3) + light_cache::diffuse), 0.5f);
    EXPECT_NEAR(read_u8(out), 0xC8 * 0.5, 1);
}

TEST_F(Lighting, ALightSumAboveTheLimitLeavesTheInputUnscaled) {
    plant_data({float_datum(light_limit, 2.0f, "a light sum up to 2")});
    light(light_a, 0, 0, 3.0f, 1.5f, 0.5f);
    write_u32(holder + view_record::lights, light_a);
    set_material(1.0f, 1.0f, 0.0f, 1);
    run(0);
    EXPECT_EQ(read_u8(out + 0), 0xC8) << "3 is above the limit 2";
    // ks = 0 skips the cap: 100 x 1.5 comes out as 150, 50 x 0.5 as 25.
    EXPECT_EQ(read_u8(out + 1), 150);
    EXPECT_EQ(read_u8(out + 2), 25);
    // Not capped either when the product leaves the byte: 200 x 1.9 = 380 keeps its low 8 bits.
    light(light_a, 0, 0, 1.9f, 1.5f, 0.5f);
    // A new shininess makes the routine compute the sums again; with the old value of 1 it would
    // still use the light of the first run.
    set_material(1.0f, 1.0f, 0.0f, 2);
    run(0);
    EXPECT_EQ(read_u8(out + 0), 380 & 0xFF);
    // With ks not 0 every channel is capped at the colour maximum.
    set_material(1.0f, 1.0f, 1e-9f, 3);
    run(0);
    EXPECT_EQ(read_u8(out + 0), 255);
    EXPECT_EQ(read_u8(out + 1), 150);
}

TEST_F(Lighting, SpecularTermFollowsTheGamesFalloff) {
    directional(light_a, 0, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    write_u32(holder + view_record::lights, light_a);
    normal(0, 0.0f, 0.6f, 0.8f);
    set_material(0.0f, 0.5f, 0.25f, 8);
    run(0);
    const double t = 0.8, n = 8;
    // With t = 0.8 and n = 8 this is 0.8 / (1.6 + 0.8) = 1/3. The red channel is then 200 * 0.4 +
    // 1/3 * 0.25 * 255 = 101.25. The same t serves the diffuse and the specular term.
    const double h = t / ((n - n * t) + t);
    EXPECT_NEAR(read_float(entry(0) + light_cache::specular), h, 1e-6);
    EXPECT_NEAR(read_u8(out), expected_channel(0xC8, t, 0, h, 0.5, 0.0, 0.25, 1.0), 1);
}

TEST_F(Lighting, PointLightsWithAndWithoutRange) {
    normal(0, 0.0f, 0.0f, 1.0f);
    write_u16(position_indices, 2);
    write_floats(positions + 2 * vec3::size, {0.0f, 0.0f, 0.0f});
    set_material(0.0f, 1.0f, 0.5f, 2);
    write_u32(holder + view_record::lights, light_a);
    // Unlimited, far away straight above: diffuse weight 1 x t, specular weight the light limit.
    plant_data({float_datum(light_limit, 0.75f, "a light sum cut at 0.75")});
    // The light sits at negative z while the normal points to positive z: the vector that is
    // dotted with the normal runs from the light to the vertex, which makes t = 1.
    point(light_a, 0, 0.5f, 0.0f, 0.0f, -300.0f, 0.0f, 0.0f);
    run(0);
    const double t = 1.0;
    const double h = t / ((2 - 2 * t) + t);
    EXPECT_NEAR(read_float(entry(0) + light_cache::diffuse), 0.5 * t, 1e-6);
    EXPECT_NEAR(read_float(entry(0) + light_cache::specular), 0.5 * h * 0.75, 1e-6);
    // With a range: beyond it the light is skipped, within it weighted by (range - d) / range.
    point(light_a, 0, 0.5f, 0.0f, 0.0f, -3.0f, 1.0f, 2.0f);
    // The shininess stays at 2 in this test, so only clearing the validity makes the changed light
    // count.
    write_u32(validity, 0);
    run(0);
    EXPECT_EQ(read_float(entry(0) + light_cache::diffuse), 0.0f);
    point(light_a, 0, 0.5f, 0.0f, 0.0f, -3.0f, 1.0f, 4.0f);
    write_u32(validity, 0);
    run(0);
    EXPECT_NEAR(read_float(entry(0) + light_cache::diffuse), 0.5 * 0.25, 1e-6);
    EXPECT_NEAR(read_float(entry(0) + light_cache::specular), 0.5 * h * 0.25, 1e-6);
}

TEST_F(Lighting, EqualLowTenBitsEvictEachOther) {
    directional(light_a, 0, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    write_u32(holder + view_record::lights, light_a);
    normal(5, 0.0f, 0.0f, 1.0f);
    // 5 + 1024 has the same low ten bits as 5 and so shares its entry. The shorter normal halves
    // the dot product, which shows whose sums the entry holds.
    normal(5 + 1024, 0.0f, 0.0f, 0.5f);
    auto lit = [&](std::uint16_t index) {
        write_u16(normal_indices, index);
        run(0);
        return read_float(entry(5) + light_cache::diffuse);
    };
    EXPECT_EQ(lit(5), 1.0f);
    EXPECT_EQ(lit(5 + 1024), 0.5f);
    EXPECT_EQ(read_u16(entry(5) + light_cache::normal_index), 5 + 1024);
    // The entry is valid but holds the index 1029, so normal 5 is computed again. Without the
    // index check this would return 0.5.
    EXPECT_EQ(lit(5), 1.0f);
}

TEST_F(Lighting, CachedSumsServeUntilTheShininessChanges) {
    light(light_a, 0, 0, 0.5f, 0.5f, 0.5f);
    write_u32(holder + view_record::lights, light_a);
    set_material(1.0f, 1.0f, 0.0f, 4);
    run(0);
    EXPECT_EQ(read_u8(out), 100);
    light(light_a, 0, 0, 0.25f, 0.25f, 0.25f);
    // The entry stores the light sums before ka is applied: the old sum 0.5 times the new ka 0.5
    // gives 200 * 0.25 = 50. The new shininess then brings in the light of 0.25, and the result is
    // 25.
    set_material(0.5f, 1.0f, 0.0f, 4);
    run(0);
    EXPECT_EQ(read_u8(out), 50) << "same shininess: the old sums with the new ka";
    set_material(0.5f, 1.0f, 0.0f, 5);
    run(0);
    EXPECT_EQ(read_u8(out), 25);
    // Clearing the validity words, as the drawing set-up does, computes anew.
    light(light_a, 0, 0, 1.0f, 1.0f, 1.0f);
    write_u32(validity, 0);
    run(0);
    EXPECT_EQ(read_u8(out), 100);
}

TEST_F(Lighting, PerVertexColoursShareOneNormalAndItsFirstLitSlot) {
    plant_data({float_datum(light_limit, 10.0f, "a light sum up to 10")});
    normal(0, 0.0f, 0.0f, 1.0f);
    point(light_a, 0, 1.0f, 0.0f, 0.0f, -10.0f, 1.0f, 20.0f);
    write_u32(holder + view_record::lights, light_a);
    write_u16(position_indices + 0, 0);
    write_u16(position_indices + 2, 1);
    write_u16(position_indices + 4, 2);
    // The vertices lie at distances 10, 19 and 15 from the light, which with a range of 20 gives
    // weights of 0.5, 0.05 and 0.25. The sum found in the cache therefore tells which vertex was
    // lit first.
    write_floats(positions, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9.0f, 0.0f, 0.0f, 5.0f});
    set_material(0.0f, 1.0f, 0.0f, 1);
    run(lighting_flags::per_vertex_colour);
    // The last vertex is lit first (distance 15, weight 0.25) and the others reuse its sums.
    EXPECT_NEAR(read_float(cache), 0.25, 1e-6);
    const std::uint8_t in[3][4] = {{0xC8, 0x64, 0x32, 0x80}, {0x10, 0x20, 0x30, 0x40}, {0xF0, 0xF0, 0xF0, 0xF0}};
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(read_u8(out + 4 * v), std::lrint(in[v][0] * 0.25)) << v;
        EXPECT_EQ(read_u8(out + 4 * v + 3), in[v][3]) << v;
    }
    // The fourth output word must still be 0, though the input has a fourth colour.
    EXPECT_EQ(rgba(3), 0u) << "three vertices without the quad flag";
}

TEST_F(Lighting, PerVertexNormalsOfAQuad) {
    directional(light_a, 0, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    write_u32(holder + view_record::lights, light_a);
    const float z[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    for (int v = 0; v < 4; ++v) {
        normal(10 + v, 0.0f, 0.0f, z[v]);
        // Four different normal indices give each vertex its own cache entry. The dot products
        // equal z, so the reds are 200, 100, 50 and 0, while the alpha of the first colour goes to
        // all four.
        write_u16(normal_indices + 2 * v, 10 + v);
    }
    set_material(0.0f, 1.0f, 0.0f, 1);
    run(lighting_flags::per_vertex_normal | lighting_flags::quad);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(read_u8(out + 4 * v), std::lrint(0xC8 * z[v])) << v;  // one colour for all
        EXPECT_EQ(read_u8(out + 4 * v + 3), 0x80);
    }
}

TEST_F(Lighting, ShortNormalsAndPositionsAreScaled) {
    write_u32(mesh + ModelMesh::flags, 0);
    // Short vectors are 8 bytes apart with z at offset 4, where float vectors are 12 bytes apart;
    // this is the z of normal 2.
    write_u16(normals + 8 * 2 + 4, 4096);  // z = 1 after the 1/4096 scale
    write_u16(position_indices, 1);
    write_u16(positions + 8 + 4, static_cast<std::uint16_t>(-8192));  // z = -2
    write_u16(normal_indices, 2);
    // From z = -6 to the vertex at -2 the distance is 4, half the range of 8, so the diffuse sum
    // is 0.5. An unscaled position would lie far outside the range.
    point(light_a, 0, 1.0f, 0.0f, 0.0f, -6.0f, 1.0f, 8.0f);
    write_u32(holder + view_record::lights, light_a);
    set_material(0.0f, 1.0f, 0.0f, 1);
    run(0);
    EXPECT_NEAR(read_float(entry(2) + light_cache::diffuse), 0.5, 1e-6);
}

TEST_F(Lighting, RegistersAndTheFpuModeAreRestored) {
    // One light of each kind, so that every helper runs.
    light(light_a, light_b, SceneLight::ambient, 0.5f, 0.5f, 0.5f);
    directional(light_b, light_c, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f);
    point(light_c, 0, 0.5f, 0.0f, 0.0f, -3.0f, 0.0f, 0.0f);
    normal(0, 0.0f, 0.0f, 1.0f);
    write_u32(holder + view_record::lights, light_a);
    // In o32 a routine must preserve these registers. Each gets its own 64-bit pattern, so a half
    // that is not saved, or a value restored to the wrong register, fails the comparison.
    for (int r = 20; r < 32; r += 2) ctx.f[r].u64 = 0x0102030405060708ull * r;
    for (int r = mips::s0; r <= mips::s4; ++r) ctx.r[r] = 0x100 + r;
    std::uint64_t sp = ctx.r[mips::sp];
    // All three flags together light four vertices, each with its own colour and normal index.
    run(lighting_flags::quad | lighting_flags::per_vertex_colour | lighting_flags::per_vertex_normal);
    EXPECT_FALSE(fpu64_mode());
    for (int r = 20; r < 32; r += 2) EXPECT_EQ(ctx.f[r].u64, 0x0102030405060708ull * r);
    for (int r = mips::s0; r <= mips::s4; ++r) EXPECT_EQ(ctx.r[r], 0x100 + r);
    EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::a0]), out);
    EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
}

}  // namespace
