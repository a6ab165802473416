// The craft's exhaust stretch: the quads its parts record, the level that
// follows the speed within its rates, the capped scale and the corners
// rebuilt by the quaternion rotation, against GLM.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/craft_game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/craft_effect_set.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using B = CraftStretchBlock;
using T = CraftStretchData;
using V = translated::testing::CraftEffectValues;
using R = ObjectStateRecord;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct Corner {
    std::int16_t x, y, z;
};

class CraftStretch : public translated::testing::MissionTest {
protected:
    static constexpr std::uint32_t record = R::at(0), S = record + R::start_block;
    static constexpr std::uint32_t instance = scratch_start + 0x100, model = scratch_start + 0x200;
    static constexpr std::uint32_t names = scratch_start + 0x400, mesh = scratch_start + 0x500, group = scratch_start + 0x600;
    static constexpr std::uint32_t primitives = scratch_start + 0x700, vertices = scratch_start + 0x900;
    static constexpr std::uint32_t primitive_words = 8;  // 32 bytes a record, its indices at +0x10

    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        translated::testing::plant_craft_effect_game_data(rdram);
        for (std::uint32_t w = 0; w < B::size + 4; w += 4) write_u32(B::address + w, 0);
        write_u32(B::end, sentinel);
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u32(model + ModelRecord::mesh_names, names);
        write_u32(names + MeshNameEntry::mesh, mesh);
        write_cstring(names + MeshNameEntry::name, V::first_part);
        write_u32(names + MeshNameEntry::size + MeshNameEntry::mesh, 0);
        write_u32(mesh + ModelMesh::flags, 0xF);
        write_u32(mesh + ModelMesh::geometry, group);
        write_u32(mesh + ModelMesh::vertices, vertices);
        write_u32(group + PrimitiveGroup::first, primitives);
        write_u16(record + R::camera_set, 1);
        put(record + R::up, {0, 1, 0});
        write_float(record + R::speed, 5.0f);
    }
    void put(std::uint32_t at, glm::vec3 v) {
        for (int i = 0; i < 3; ++i) write_float(at + 4 * i, v[i]);
    }
    // n quads, each over four vertices of its own: quad q's corner j at
    // index 4q + 3 - j (the list read backwards), so the vertex order shows.
    void plant_quads(std::uint32_t n, const std::vector<Corner>& corners) {
        write_u32(group + PrimitiveGroup::count, n);
        for (std::uint32_t q = 0; q < n; ++q) {
            const std::uint32_t e = primitives + 4 * primitive_words * q;
            write_u32(e + MeshPrimitive::layout, MeshPrimitive::layout_word(primitive_words, 0x10, 0, 0, 0));
            for (std::uint32_t j = 0; j < 4; ++j) write_u16(e + 0x10 + 2 * j, 4 * q + 3 - j);
        }
        for (std::uint32_t v = 0; v < corners.size(); ++v) {
            write_u16(vertices + 8 * v, static_cast<std::uint16_t>(corners[v].x));
            write_u16(vertices + 8 * v + 2, static_cast<std::uint16_t>(corners[v].y));
            write_u16(vertices + 8 * v + 4, static_cast<std::uint16_t>(corners[v].z));
            write_u16(vertices + 8 * v + 6, 0x1234);
        }
    }
    void record_parts() {
        set_args({S});
        call_game(ovl0_func_800F19C0);
    }
    void stretch(float dt) {
        set_args({S, bits(dt)});
        call_game(ovl0_func_800F1D88);
    }
    float level() const { return read_float(B::address + B::level); }
    static constexpr std::uint32_t sentinel = 0x5E5E5E5Eu;
};

std::vector<Corner> two_quads() {
    return {{-10, 4, 7}, {10, 4, 7}, {10, -4, 7}, {-10, -4, 7}, {3, 9, -5}, {-7, 9, -5}, {-7, 1, -5}, {3, 2, -5}};
}

TEST_F(CraftStretch, TheQuadsAreRecordedWithTheirRestCornersAndCentres) {
    plant_quads(2, two_quads());
    record_parts();
    EXPECT_EQ(read_u8(B::address + B::part_count), 1u);
    EXPECT_EQ(read_u32(B::address + B::parts), names);
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags), 0x7u) << "bit 3 cleared";
    ASSERT_EQ(read_u8(B::address + B::group_count), 2u);
    const std::vector<Corner> c = two_quads();
    for (std::uint32_t m = 0; m < 2; ++m) {
        std::int32_t sum[3] = {};
        for (std::uint32_t j = 0; j < 4; ++j) {
            const std::uint32_t v = 4 * m + 3 - j;
            EXPECT_EQ(read_u32(B::address + B::vertex_address(m, j)), vertices + 8 * v);
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(B::address + B::rest_vertex(m, j))), c[v].x);
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(B::address + B::rest_vertex(m, j) + 2)), c[v].y);
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(B::address + B::rest_vertex(m, j) + 4)), c[v].z);
            EXPECT_EQ(read_u16(B::address + B::rest_vertex(m, j) + 6), 0x1234u) << "all 8 bytes";
            sum[0] += c[v].x;
            sum[1] += c[v].y;
            sum[2] += c[v].z;
        }
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(B::address + B::reference_of(m) + 2 * i)), sum[i] >> 2) << m << " " << i;
    }
    EXPECT_EQ(read_float(B::address + B::speed), 5.0f);
    EXPECT_EQ(read_float(B::address + B::level), V::start_level);
}

TEST_F(CraftStretch, PartsByClass) {
    plant_quads(1, two_quads());
    for (std::uint16_t cls : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        write_u16(record + R::camera_set, cls);
        record_parts();
        const std::uint32_t want = cls == 0 ? 2 : (cls <= 3 || cls == 7) ? 1 : 0;
        EXPECT_EQ(read_u8(B::address + B::part_count), want) << cls;
        // The second name is not in the model: only the first part's quad.
        EXPECT_EQ(read_u8(B::address + B::group_count), want == 0 ? 0u : 1u) << cls;
    }
}

// More quads than the block has room for: the first four are kept, and
// nothing past the block is written.
TEST_F(CraftStretch, APartWithSixQuadsKeepsFourAndWritesNothingPastTheBlock) {
    std::vector<Corner> corners;
    for (int v = 0; v < 24; ++v) corners.push_back({static_cast<std::int16_t>(v), static_cast<std::int16_t>(-v), 3});
    plant_quads(6, corners);
    record_parts();
    EXPECT_EQ(read_u8(B::address + B::group_count), B::max_groups);
    EXPECT_EQ(read_u32(B::end), sentinel);
    EXPECT_EQ(read_u32(B::address + B::vertex_address(3, 0)), vertices + 8 * 15);
    stretch(0.1f);
    EXPECT_EQ(read_u32(B::end), sentinel);
}

// The level moves towards the speed's line plus the change's share, by at
// most dt x T[6] up and dt x T[7] down.
TEST_F(CraftStretch, TheLevelFollowsTheSpeedWithinItsRates) {
    plant_quads(1, two_quads());
    record_parts();
    struct Case {
        float stored, speed, level, dt, want;
    };
    // Row: speeds 0..10 to levels 1..2, gains 0.5 / 0.25, rates 2 / 1, limit 4.
    const Case cases[] = {
        {5.0f, 5.0f, 1.5f, 0.1f, 1.5f},                        // on the line, steady
        {5.0f, 5.0f, 1.0f, 0.1f, 1.2f},                        // below it: up by dt x 2
        {5.0f, 5.0f, 1.45f, 0.1f, 1.5f},                       // close below: reaches it
        {5.0f, 5.0f, 2.0f, 0.1f, 1.9f},                        // above: down by dt x 1
        {4.9f, 5.0f, 1.5f, 0.1f, 1.5f + 0.2f * 0.5f / 4.0f * 1.0f},  // rising by 1/s: plus 1 x 0.5 / 4
        {4.0f, 5.0f, 1.5f, 0.1f, 1.7f},                        // rising fast: the limit's whole gain, capped by the rate
        {6.0f, 5.0f, 1.5f, 0.1f, 1.4f},                        // falling fast: minus 0.25, capped by the rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " -> " << c.speed << " from " << c.level);
        write_float(B::address + B::speed, c.stored);
        write_float(B::address + B::level, c.level);
        write_float(record + R::speed, c.speed);
        stretch(c.dt);
        const float line = 1.0f + (c.speed - 0.0f) * 1.0f / 10.0f;
        float target = line;
        if (c.speed > c.stored) target += std::fmin(4.0f, (c.speed - c.stored) / c.dt) * 0.5f / 4.0f;
        if (c.speed < c.stored) target -= std::fmin(4.0f, (c.stored - c.speed) / c.dt) * 0.25f / 4.0f;
        const float want = target > c.level ? std::fmin(target, c.level + c.dt * 2.0f) : std::fmax(target, c.level - c.dt * 1.0f);
        EXPECT_NEAR(level(), want, 1e-6);
        EXPECT_EQ(read_float(B::address + B::speed), c.speed);
    }
}

// The corners: the reference point plus the rest offsets scaled (to at
// most the cap; the level itself is not capped) and turned about their
// quad's normal by the tilt; truncated toward zero.
TEST_F(CraftStretch, TheCornersAreRebuiltByTheQuaternionRotation) {
    plant_quads(2, two_quads());
    record_parts();
    for (const float lvl : {1.0f, 1.5f, 3.0f}) {
        for (const glm::vec3 up : {glm::vec3(0, 1, 0), glm::normalize(glm::vec3(0.3f, 0.8f, 0.1f)), glm::vec3(0, -1, 0)}) {
            SCOPED_TRACE(testing::Message() << "level " << lvl << " up " << up.x << " " << up.y << " " << up.z);
            write_float(B::address + B::level, lvl);
            write_float(B::address + B::speed, 5.0f);
            write_float(record + R::speed, 5.0f);
            // No rate: the level stays where it is put.
            write_float(T::row(1) + 4 * 6, 0.0f);
            write_float(T::row(1) + 4 * 7, 0.0f);
            put(record + R::up, up);
            stretch(0.1f);
            EXPECT_EQ(level(), lvl) << "no rate: the level stays, uncapped";
            const float scale = std::fmin(lvl, V::scale_most);
            const double angle = V::angle_scale * double(glm::dot(glm::vec3(V::tilt[0], V::tilt[1], V::tilt[2]), up));
            for (std::uint32_t m = 0; m < 2; ++m) {
                glm::dvec3 o[4], ref;
                for (std::uint32_t i = 0; i < 3; ++i) ref[i] = static_cast<std::int16_t>(read_u16(B::address + B::reference_of(m) + 2 * i));
                for (std::uint32_t j = 0; j < 4; ++j)
                    for (std::uint32_t i = 0; i < 3; ++i)
                        o[j][i] = (static_cast<std::int16_t>(read_u16(B::address + B::rest_vertex(m, j) + 2 * i)) - ref[i]) * double(scale);
                // The quaternion's half angle is the planted 0.5 of the angle, in radians.
                const glm::dquat q = glm::angleAxis(angle, glm::normalize(glm::cross(o[0], o[1])));
                for (std::uint32_t j = 0; j < 4; ++j) {
                    const glm::dvec3 r = q * o[j];
                    const std::uint32_t v = read_u32(B::address + B::vertex_address(m, j));
                    for (std::uint32_t i = 0; i < 3; ++i) {
                        const double want = ref[i] + r[i];
                        const double got = static_cast<std::int16_t>(read_u16(v + 2 * i));
                        EXPECT_LE(std::fabs(got - want), 1.0) << m << " " << j << " " << i;
                        // Toward zero: never further from the centre than the exact offset.
                        EXPECT_LE(std::fabs(got - ref[i]), std::fabs(r[i]) + 1e-3) << m << " " << j << " " << i;
                    }
                    EXPECT_EQ(read_u16(v + 6), 0x1234u) << "the vertex's last word untouched";
                }
            }
        }
    }
}

TEST_F(CraftStretch, NothingRecordedNothingMoves) {
    plant_quads(1, two_quads());
    write_u16(record + R::camera_set, 5);
    record_parts();
    write_float(B::address + B::speed, 1.0f);
    stretch(0.1f);
    EXPECT_EQ(read_float(B::address + B::speed), 1.0f) << "no groups: not even the speed";
}

TEST_F(CraftStretch, AMeshOutsideRdramStopsNamingTheRoutine) {
    plant_quads(1, two_quads());
    write_u32(names + MeshNameEntry::mesh, 0x80800000u);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            record_parts();
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800F19C0: record outside RDRAM at 0x80800000");
}

}  // namespace
