// The vertex light slots: the address lists of the synthetic model, the
// write set of colouring, the colours against a writer that walks the
// command list for every vertex, the intensity modes, the clamp, and the
// advance's switch-off, spin (against Eigen's rotations in double) and
// pulse (against the host's sine).
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "aesk_testing/translated/write_set.h"
#include "lit_objects/tests/lit_objects_fixture.h"

namespace {

using namespace lit_objects_test;

using L = VertexLightSlot;

class VertexLights : public LitTest {
protected:
    std::vector<std::uint32_t> at;
    void SetUp() override {
        LitTest::SetUp();
        at = build(model_commands(), model_vertices());
    }
    std::uint32_t colour_word(std::uint32_t command, std::uint32_t i) const {
        return at[command] + model_commands()[command].colour_at + 4 * i;
    }
};

TEST_F(VertexLights, ListsNameEveryColourWordOfEachVertexInCommandOrder) {
    for (std::uint32_t i = 0; i < 4; ++i) write_u16(slot(i) + L::mode, 5);
    prepare();
    const std::vector<std::vector<std::uint32_t>> expected = {
        {colour_word(0, 0)},
        {colour_word(0, 1), colour_word(0, 2), colour_word(2, 0)},
        {colour_word(0, 3)},
        {},  // only the uncoloured command names it
        {colour_word(2, 1)},
        {},  // nothing names it
    };
    EXPECT_EQ(lists(6), expected);
    EXPECT_EQ(read_u32(state + VertexLightState::mesh), mesh);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read_u16(slot(i) + L::mode), 0u) << "slot " << i;
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags),
              0x09010008u | ModelMesh::refresh_marked_a | ModelMesh::refresh_marked_b | ModelMesh::float_normals);
}

TEST_F(VertexLights, ColouringWritesExactlyTheListedWordsAndTheFlags) {
    prepare();
    set_slot(0, {{10, 20, 30, 0}, {1, 1, 1, 1}, -5000.0f, {256, 0, 0}, 1});
    std::vector<std::uint32_t> words;
    for (const auto& l : lists(6)) words.insert(words.end(), l.begin(), l.end());
    for (std::uint32_t w : words) translated::testing::fill_canary(rdram, {w, 4});
    const translated::testing::RdramSnapshot before(rdram);
    colour();
    std::set<std::uint32_t> expected;
    for (std::uint32_t w : words) {
        for (std::uint32_t b = 0; b < 4; ++b) expected.insert(w + b);
    }
    // Only the flags word's bytes that change: 0x20 set, 0x180 cleared.
    expected.insert(mesh + ModelMesh::flags + 2);
    expected.insert(mesh + ModelMesh::flags + 3);
    const auto changed = before.changed_outside(rdram, {}, 1000);
    EXPECT_EQ(std::set<std::uint32_t>(changed.begin(), changed.end()), expected);
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags) & 0x1A0u, 0x20u);
    // The shared vertex's three words hold one value.
    EXPECT_EQ(read_u32(colour_word(0, 1)), read_u32(colour_word(0, 2)));
    EXPECT_EQ(read_u32(colour_word(0, 1)), read_u32(colour_word(2, 0)));
    // The uncoloured command and the index past the count keep theirs.
    EXPECT_EQ(read_u32(at[1] + 0x14), 0xDEAD0000u);
    EXPECT_EQ(read_u32(colour_word(2, 2)), 0xDEAD0002u);
}

// The colour a writer computes for one vertex from the slots as RDRAM holds them.
std::uint32_t reference_colour(const SlotSetUp* slots, std::array<std::int16_t, 3> v) {
    using V = LightValues;
    float acc[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const auto& s = slots[i];
        if (s.mode == 0) continue;
        const std::int32_t x = v[0], y = v[1], z = v[2];
        float m;
        if (s.mode & 2) {
            const float d = std::sqrt(static_cast<float>(x * x + z * z));
            m = d > 0 ? static_cast<float>(s.dir[0] * x + s.dir[2] * z) * V::unit / d : d;
        } else if (s.mode & 4) {
            m = (V::unit - static_cast<float>(std::abs(y - s.dir[1]))) * V::unit;
        } else {
            m = static_cast<float>(s.dir[0] * x + s.dir[1] * y + s.dir[2] * z);
        }
        m -= s.threshold;
        if (m > 0) {
            m /= V::span - s.threshold;
            for (int c = 0; c < 4; ++c) acc[c] += static_cast<float>(s.base[c]) + s.weight[c] * m;
        }
    }
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= static_cast<std::uint32_t>(std::clamp(acc[c], 0.0f, V::max)) << (24 - 8 * c);
    return out;
}

TEST_F(VertexLights, HundredRandomSetUpsMatchAWriterThatWalksTheCommandsPerVertex) {
    prepare();
    std::mt19937 gen(20261218);
    std::uniform_int_distribution<int> byte(0, 255), dir(-256, 256), mode(0, 7);
    std::uniform_real_distribution<float> weight(-300.0f, 300.0f), threshold(-20000.0f, 20000.0f);
    const auto list = model_commands();
    const auto vs = model_vertices();
    for (int round = 0; round < 100; ++round) {
        SlotSetUp slots[4];
        for (std::uint32_t i = 0; i < 4; ++i) {
            SlotSetUp& s = slots[i];
            for (int c = 0; c < 4; ++c) {
                s.base[c] = static_cast<std::uint8_t>(byte(gen));
                s.weight[c] = weight(gen);
            }
            s.threshold = threshold(gen);
            for (auto& d : s.dir) d = static_cast<std::int16_t>(dir(gen));
            s.mode = static_cast<std::uint16_t>(mode(gen));
            set_slot(i, s);
        }
        colour();
        for (std::uint32_t c = 0; c < list.size(); ++c) {
            if ((list[c].flags & coloured) != coloured) continue;
            for (std::uint32_t i = 0; i < 4; ++i) {
                const std::int16_t v = list[c].index[i];
                if (v < 0 || v >= static_cast<int>(vs.size())) continue;
                ASSERT_EQ(read_u32(colour_word(c, i)), reference_colour(slots, vs[v]))
                    << "round " << round << " command " << c << " index " << i;
            }
        }
    }
}

TEST_F(VertexLights, ColourCases) {
    prepare();
    using V = LightValues;
    struct Case {
        const char* name;
        SlotSetUp slot;
        std::uint32_t command, index;  // the colour word looked at
        std::uint32_t expected;
    };
    // Vertex 0 lies at (100, 0, 0), vertex 1 on the axis at (0, 50, 0).
    const Case cases[] = {
        {"all slots off", {{9, 9, 9, 9}, {1, 1, 1, 1}, 0, {256, 0, 0}, 0}, 0, 0, 0x00000000u},
        // 25600 below a threshold of 30000: not even the base colour.
        {"below the threshold", {{50, 60, 70, 80}, {1, 1, 1, 1}, 30000.0f, {256, 0, 0}, 1}, 0, 0, 0x00000000u},
        // 25600 / 1024 = 25 intensity: base + 2 x 25.
        {"plane", {{10, 20, 30, 40}, {2, 1, 0, -1}, 0, {256, 0, 0}, 1}, 0, 0, 0x3C2D1E0Fu},
        {"clamped", {{200, 0, 0, 0}, {100, -100, 0, 0}, 0, {256, 0, 0}, 1}, 0, 0, 0xFF000000u},
        // On the axis m = 0; 0 - (-1024) over the span 2048 gives one half.
        {"radial on the axis", {{1, 2, 3, 4}, {20, 40, 60, 80}, -1024.0f, {256, 0, 0}, 3}, 0, 1, 0x0B16212Cu},
        // Radial off the axis: 100 x 256 x 256 / 100 / 1024 = 64.
        {"radial", {{0, 0, 0, 0}, {1, 2, 0, 0}, 0, {256, 0, 0}, 3}, 0, 0, 0x40800000u},
        // Band: (256 - |50 - 40|) x 256 = 62976, / 1024 = 61.5.
        {"height band", {{0, 0, 0, 0}, {2, 1, 0, 0}, 0, {0, 40, 0}, 5}, 0, 1, 0x7B3D0000u},
    };
    (void)V::unit;
    for (const Case& c : cases) {
        for (std::uint32_t i = 1; i < 4; ++i) write_u16(slot(i) + L::mode, 0);
        set_slot(0, c.slot);
        colour();
        EXPECT_EQ(read_u32(colour_word(c.command, c.index)), c.expected) << c.name;
    }
}

TEST_F(VertexLights, AdvanceSwitchesASlotOffAtTheEndBeforeItsWeight) {
    prepare();
    set_slot(0, {{0, 0, 0, 0}, {0, 0, 0, 7.0f}, 0, {256, 0, 0}, 1, {0, 0, 0}, 0.9f, 1.0f, 2.0f});
    set_slot(2, {{0, 0, 0, 0}, {0, 0, 0, 7.0f}, 0, {256, 0, 0}, 1, {0, 0, 0}, 0.3f, 0.0f, 2.0f});
    advance(0.25f);
    EXPECT_EQ(read_u16(slot(0) + L::mode), 0u);
    EXPECT_FLOAT_EQ(read_float(slot(0) + L::phase), 1.15f);
    EXPECT_EQ(read_float(slot(0) + L::weight_a), 7.0f) << "an ended slot's weight is not rewritten";
    // A slot without a rate keeps its phase and pulses from it.
    EXPECT_EQ(read_u16(slot(2) + L::mode), 1u);
    EXPECT_EQ(read_float(slot(2) + L::phase), 0.3f);
    EXPECT_NEAR(read_float(slot(2) + L::weight_a), 2.0 * std::sin(0.3 * M_PI), 1e-5);
    // Off, it is left alone from then on.
    advance(0.25f);
    EXPECT_FLOAT_EQ(read_float(slot(0) + L::phase), 1.15f);
}

TEST_F(VertexLights, SpunDirectionsFollowEigensRotationsTruncated) {
    prepare();
    struct Case {
        std::int16_t dir[3];
        float spin[3];
        float dt;
    };
    const Case cases[] = {
        {{256, 0, 0}, {0, 2000, 0}, 0.5f},
        {{0, -256, 0}, {0, 0, 4096}, 1.0f},
        {{100, 150, -180}, {3000, -1500, 700}, 0.75f},
        {{-7, 255, 30}, {-800, 0, 5000}, 0.3f},
        {{200, -90, 120}, {1234, 2345, 0}, 0.4f},
    };
    for (const Case& c : cases) {
        set_slot(1, {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, {c.dir[0], c.dir[1], c.dir[2]}, 3, {c.spin[0], c.spin[1], c.spin[2]},
                     0.0f, 0.0f, 0.0f});
        advance(c.dt);
        const double u = effect_tasks_test::radians_per_unit;
        const Eigen::Matrix3d R = (Eigen::AngleAxisd(u * c.dt * c.spin[2], Eigen::Vector3d::UnitZ()) *
                                   Eigen::AngleAxisd(u * c.dt * c.spin[1], Eigen::Vector3d::UnitY()) *
                                   Eigen::AngleAxisd(u * c.dt * c.spin[0], Eigen::Vector3d::UnitX()))
                                      .toRotationMatrix();
        const Eigen::Vector3d e = 256.0 * (R * Eigen::Vector3d(c.dir[0], c.dir[1], c.dir[2])).normalized();
        for (std::uint32_t k = 0; k < 3; ++k) {
            // Truncated, not rounded: within the routines' rounding of the
            // truncation of the exact value.
            const std::int16_t got = direction(1, k);
            EXPECT_TRUE(got == std::trunc(e[k] - 0.01) || got == std::trunc(e[k] + 0.01))
                << "component " << k << ": " << got << " for " << e[k];
        }
    }
}

TEST_F(VertexLights, ADirectionOfNoLengthIsLeft) {
    prepare();
    set_slot(0, {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0}, 1, {100, 200, 300}});
    set_slot(1, {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, {30, 40, 50}, 1, {100, 200, 300}});
    // With no length kept every spun direction has none: all are left.
    translated::testing::plant(rdram, {float_datum(VertexLightData::norm, 0.0f, "no length kept")});
    advance(1.0f);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(direction(0, k), 0) << k;
    EXPECT_EQ(direction(1, 0), 30);
    EXPECT_EQ(direction(1, 1), 40);
    EXPECT_EQ(direction(1, 2), 50);
}

}  // namespace
