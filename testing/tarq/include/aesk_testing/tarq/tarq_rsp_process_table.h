// The RSP vertex records as the frame pipeline uploads them, and a table of
// vertices with what the console's vertex pipeline makes of them, worked out
// by hand from its rules. The fixed-shader tests run the process program on
// it directly; the draw-data tests send it through a workload.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarq_test {

// The RSP records as the frame pipeline uploads them: float3 members 12
// bytes apart, no padding.
struct Viewport {
    float scale[3], translate[3];
};
struct Fog {
    float mul, offset;
};
struct Light {
    float posDir[3], col[3], colc[3];
    uint32_t kc, kl, kq;
};
struct LookAt {
    float x[3], y[3];
};
static_assert(sizeof(Viewport) == 24 && sizeof(Fog) == 8 && sizeof(Light) == 48 && sizeof(LookAt) == 24);

struct RspVertex {
    const char *name;
    float pos[3];
    float tc[2];
    uint8_t col[4];
    int8_t norm[3];
    uint32_t viewProj, world, fog, lightStart, lightCount, lookAt;
    // What the vertex must come out as; NAN where the row does not look.
    float dstPos[4];
    float dstTc[2];
    float dstCol[4];
};

struct RspProcessTable {
    std::vector<float> viewProj, world;
    std::vector<Viewport> viewports;
    std::vector<Fog> fogs;
    std::vector<Light> lights;
    std::vector<LookAt> lookAts;
    std::vector<RspVertex> vertices;
};

inline RspProcessTable rspProcessTable() {
    RspProcessTable table;
    const float N = NAN;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // w stays 0 for every point: the last column is zero.
    const float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    table.viewProj.assign(identity, identity + 16);
    table.viewProj.insert(table.viewProj.end(), flat, flat + 16);
    table.world.assign(identity, identity + 16);
    table.viewports = {{{2, 3, 4}, {5, 6, 7}}, {{1, 1, 1}, {0, 0, 0}}};
    table.fogs = {{1000, 1000}, {100, 27.5f}};
    table.lights = {
        // 0: an ambient light alone
        {{0, 0, 0}, {0.25f, 0.5f, 0.75f}, {9, 9, 9}, 0, 0, 0},
        // 1, 2: a point light whose attenuation is exactly 1, then ambient
        {{0, 0, 10}, {1, 1, 1}, {9, 9, 9}, 8, 0, 0},
        {{0, 0, 0}, {0.1f, 0.2f, 0.3f}, {9, 9, 9}, 0, 0, 0},
        // 3, 4: a directional light along the normal, then ambient
        {{0, 0, 1}, {0.5f, 0.25f, 0.125f}, {9, 9, 9}, 0, 0, 0},
        {{0, 0, 0}, {0.25f, 0.25f, 0.25f}, {9, 9, 9}, 0, 0, 0},
    };
    table.lookAts = {{{9, 9, 9}, {9, 9, 9}}, {{0, 0, 1}, {1, 0, 0}}};

    // pos, tc, col, norm, viewProj, world, fog, light start, light count, look-at; then dstPos, dstTc, dstCol
    table.vertices = {
        {"no lights: the vertex colour", {1, 1, 0.5f}, {3, 4}, {51, 102, 153, 204}, {0, 0, 127}, 0, 0, 0, 0, 0, 0,
         {7, 3, 9, 1}, {3, 4}, {0.2f, 0.4f, 0.6f, 0.8f}},
        {"ambient only", {0, 0, 0}, {0, 0}, {0, 0, 0, 255}, {0, 0, 127}, 0, 0, 0, 0, 1, 0,
         {5, 6, 7, 1}, {0, 0}, {0.25f, 0.5f, 0.75f, 1}},
        {"a point light at attenuation 1 adds nothing", {0, 0, 0}, {0, 0}, {0, 0, 0, 255}, {0, 0, 127}, 0, 0, 0, 1, 2, 0,
         {N, N, N, N}, {N, N}, {0.1f, 0.2f, 0.3f, 1}},
        {"a directional light along the normal", {0, 0, 0}, {0, 0}, {0, 0, 0, 255}, {0, 0, 127}, 0, 0, 0, 3, 2, 0,
         {N, N, N, N}, {N, N}, {0.75f, 0.5f, 0.375f, 1}},
        {"clip w 0 becomes 0.000001", {1, 2, 0.5f}, {0, 0}, {0, 0, 0, 255}, {0, 0, 127}, 1, 0, 0, 0, 0, 0,
         {1 / 0.000001f, -2 / 0.000001f, 0.5f / 0.000001f, 0.000001f}, {N, N}, {N, N, N, 1}},
        {"fog index 2 uses the second record", {0, 0, 0.5f}, {0, 0}, {0, 0, 0, 17}, {0, 0, 127}, 0, 0, 2, 0, 0, 0,
         {N, N, N, N}, {N, N}, {N, N, N, 77.5f / 255}},
        {"texture coordinates from look-at 1", {0, 0, 0}, {65536, 131072}, {0, 0, 0, 255}, {0, 0, 127}, 0, 0, 0, 0, 0, 5,
         {N, N, N, N}, {1024, 1024}, {N, N, N, N}},
        {"indices past every array read their last record", {0, 0, 0}, {0, 0}, {0, 0, 0, 255}, {0, 0, 127}, 1000, 1000,
         1000, 1000, 0xFFFFFFFFu, 0xFFFFFFFDu, {N, N, N, N}, {N, N}, {N, N, N, N}},
        {"non-finite data gives non-finite positions", {NAN, INFINITY, 0}, {0, 0}, {0, 0, 0, 255}, {0, 0, 127}, 0, 0, 0, 0,
         0, 0, {N, N, N, N}, {N, N}, {N, N, N, N}},
        // The last vertex: those past the inputs read its values.
        {"plain", {0, 0, 0}, {0, 0}, {200, 200, 200, 200}, {0, 0, 127}, 0, 0, 0, 0, 0, 0,
         {5, 6, 7, 1}, {0, 0}, {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 200 / 255.0f}},
    };
    return table;
}

}  // namespace tarq_test
