#pragma once
// The ground tests' set-up: the planted constants and grid, calls of the
// point and segment queries, and the oracles in double precision: the
// height of the grid's triangles by barycentric weights and a dense march
// along a segment over that surface.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "ground/ground.h"
#include "records/ground.h"
#include "records/level.h"

namespace ground_test {

using namespace translated::records;
using translated::testing::float_datum;
using translated::testing::GroundGrid;

constexpr std::uint32_t sample_at = 0x80200000u, start_at = 0x80200040u, vector_at = 0x80200050u;

class GroundTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::plant_ground_game_data(rdram);
    }

    void plant(const GroundGrid& g) {
        grid = g;
        translated::testing::plant_ground_grid(rdram, g);
    }
    void plant_datum(std::uint32_t address, float v) {
        translated::testing::plant(rdram, {float_datum(address, v, "the case's own value")});
    }

    float height(GeneratedFunction* f, float x, float z, std::uint32_t record = 0) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a2] = mips::addr(0x80128C28u);
        ctx.r[mips::a3] = record == 0 ? 0 : mips::addr(record);
        call(f);
        return mips::fpr_s(&ctx, 0);
    }
    bool flagged(float x, float z) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        call(func_8005E338);
        return v0() != 0;
    }
    struct Normal {
        float x, y, z;
    };
    Normal normal(std::uint32_t record = sample_at) const {
        return {read_float(record + 12), read_float(record + 16), read_float(record + 20)};
    }
    bool segment(const double (&p)[3], const double (&v)[3], std::uint32_t record = 0) {
        for (int i = 0; i < 3; ++i) {
            write_float(start_at + 4 * i, float(p[i]));
            write_float(vector_at + 4 * i, float(v[i]));
        }
        set_args({start_at, vector_at, 0x80128C28u, record});
        call(func_8005D7A0);
        return v0() != 0;
    }

    // The grid's surface in double: the lattice height of world vertex
    // (i, k), and the height in steps of a point in quad units.
    double vertex(int i, int k) const {
        const int cx = std::min(i / 4, grid.width - 1), cz = std::min(k / 4, grid.depth - 1);
        return grid.tiles[grid.cells[cx + cz * grid.width] & 0x1FFF].heights[k - 4 * cz][i - 4 * cx];
    }
    double steps_at(double qx, double qz) const {
        const int i = int(std::floor(qx)), k = int(std::floor(qz));
        const double fx = qx - i, fz = qz - k;
        const double b = vertex(i, k), a = vertex(i + 1, k), c = vertex(i + 1, k + 1), d = vertex(i, k + 1);
        if (fx >= fz) return b + fx * (a - b) + fz * (c - a);  // corners (0,0), (1,0), (1,1)
        return b + fz * (d - b) + fx * (c - d);                 // corners (0,0), (0,1), (1,1)
    }
    // The world height at a world point inside the grid.
    double oracle(double x, double z) const {
        return steps_at(2 * (x - grid.origin_x), 2 * (z - grid.origin_z)) * grid.height_step + grid.height_base;
    }

    GroundGrid grid;
};

}  // namespace ground_test
