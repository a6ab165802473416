#pragma once
// What the static vertex colours and the lit copies share: a sphere light's
// share of a vertex colour and the channels' conversion to bytes, each with
// the game image's constants of its own pass.
#include <cstdint>

#include "common/routine_support.h"
#include "records/terrain.h"

namespace terrain {

struct Rgb {
    float r, g, b;
};

// The pass's constants as the game image holds them.
struct ColourPass {
    float k, dot_floor, near, limit[3], split[3];
    static ColourPass of(std::uint8_t* rdram, const translated::records::TerrainLightingData::Pass& p) {
        using translated::support::image_float;
        return {image_float(rdram, p.k),
                image_float(rdram, p.dot_floor),
                image_float(rdram, p.near),
                {image_float(rdram, p.limit[0]), image_float(rdram, p.limit[1]), image_float(rdram, p.limit[2])},
                {image_float(rdram, p.split[0]), image_float(rdram, p.split[1]), image_float(rdram, p.split[2])}};
    }

    // A sphere of colour `colour`, centre c and radius R seen from a vertex
    // at p with normal n, given the dot product the pass forms.
    void add_sphere(Rgb& out, const Rgb& colour, float dot, float q, float R) const {
        if (dot <= dot_floor || R * R <= q) return;
        if (q < near) {
            out.r += colour.r;
            out.g += colour.g;
            out.b += colour.b;
            return;
        }
        const float f = (k / mips::sqrt_s(q) - k / R) * dot;
        out.r += colour.r * f;
        out.g += colour.g * f;
        out.b += colour.b * f;
    }

    // 0xFF at or above the channel's limit, 0 below zero, else the low byte
    // of the unsigned conversion; the fourth byte is left alone.
    void store(std::uint8_t* rdram, mips::gpr at, const Rgb& c) const {
        const float v[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            std::uint32_t byte;
            if (v[i] >= limit[i]) {
                byte = 0xFF;
            } else if (v[i] < 0.0f) {
                byte = 0;
            } else {
                byte = mips::trunc_u_s(v[i], split[i]) & 0xFF;
            }
            mips::sb(rdram, at + i, byte);
        }
    }
};

// The offsets of a tile's five vertex columns (and rows) and the height
// factor of a pass.
struct VertexPlaces {
    float offset[5];
    float y;
    static VertexPlaces of(std::uint8_t* rdram, const translated::records::TerrainLightingData::Pass& p, float scale) {
        using translated::support::image_float;
        VertexPlaces v{};
        v.offset[0] = 0.0f;
        for (int i = 1; i < 5; ++i) v.offset[i] = image_float(rdram, p.offset[i]);
        v.y = (image_float(rdram, p.y_first) * scale) * image_float(rdram, p.y_second);
        return v;
    }
};

// The address of normal entry e of block b, within the pool.
mips::gpr normal_entry(const char* routine, std::uint8_t* rdram, std::uint32_t b, std::uint32_t e);

}  // namespace terrain
