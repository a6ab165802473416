#pragma once
// The world the lit objects' tests run in: the game heap, the rotation and
// sine constants, the colouring constants of the game image (plausible
// values, each with its reason) and a synthetic model whose command list
// has a vertex used twice in one command and by two commands, a vertex only
// an uncoloured command uses, a vertex nothing uses, an index past the
// vertex count and commands of different lengths.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/task_fixture.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "lit_objects/lit_objects.h"
#include "records/assets.h"
#include "records/lit_objects.h"
#include "records/model_mesh.h"

namespace lit_objects_test {

using namespace translated::records;
using translated::testing::float_datum;

struct LightValues {
    static constexpr float unit = 256.0f;      // the radial intensity in direction units
    static constexpr float max = 255.0f;       // a colour byte
    static constexpr float span = 1024.0f;     // full weight 1024 intensity above the threshold
    static constexpr float end = 1.0f;         // a slot lives one time unit of phase
    static constexpr float norm = 1.0f / 256;  // directions kept 256 long
    static constexpr float pulse = 3.14159265f;
};

inline std::vector<translated::testing::GameDatum> light_game_data() {
    using V = LightValues;
    using D = VertexLightData;
    return {
        float_datum(D::unit, V::unit, "the direction's length"),
        float_datum(D::max, V::max, "a colour byte"),
        float_datum(D::span, V::span, "four direction lengths to full weight"),
        float_datum(D::end, V::end, "one time unit of phase"),
        float_datum(D::norm, V::norm, "directions 256 long"),
        float_datum(D::pulse, V::pulse, "half a turn of pulse per unit of phase"),
    };
}

// A command of the synthetic model: its flags word, its length in words,
// the offsets of its index and colour lists, and its four indexes.
struct Command {
    std::uint32_t flags;
    std::uint32_t words;
    std::uint32_t index_at, colour_at;
    std::int16_t index[4];
};

// The fields of one slot as a caller fills them.
struct SlotSetUp {
    std::uint8_t base[4];
    float weight[4];
    float threshold;
    std::int16_t dir[3];
    std::uint16_t mode;
    float spin[3] = {0, 0, 0};
    float phase = 0, phase_rate = 0, pulse = 0;
};

// The synthetic model and the light state's helpers over a test base.
template <class Base>
class LitModel : public Base {
public:
    static constexpr std::uint32_t instance = 0x80600000u, entry = 0x80600100u, mesh = 0x80600200u;
    static constexpr std::uint32_t group = 0x80600300u, vertices = 0x80600400u, commands = 0x80601000u;
    static constexpr std::uint32_t state = 0x80602000u;
    static constexpr std::uint32_t coloured = VertexLightState::coloured_command;


    // The model: six vertices; vertex 1 twice in the first command and once
    // in the third, vertex 3 only in the uncoloured second, vertex 5 in none.
    std::vector<Command> model_commands() const {
        return {
            {coloured, 9, 0x0C, 0x14, {0, 1, 1, 2}},
            {MeshPrimitive::vertex_colours, 6, 0x0C, 0x14, {3, 3, 3, 3}},
            {coloured | MeshPrimitive::textured, 14, 0x10, 0x20, {1, 4, 0x7FFF, -1}},
        };
    }
    std::vector<std::array<std::int16_t, 3>> model_vertices() const {
        return {{{100, 0, 0}}, {{0, 50, 0}}, {{-30, 20, 40}}, {{5, 5, 5}}, {{60, -70, 80}}, {{1, 2, 3}}};
    }

    // Writes the model and its instance; the commands' addresses in order.
    std::vector<std::uint32_t> build(const std::vector<Command>& list, const std::vector<std::array<std::int16_t, 3>>& vs,
                                     std::uint32_t count_override = ~0u) {
        this->write_u32(instance + ModelInstance::part(0) + ModelNode::meshes, entry);
        this->write_u32(entry + ModelMesh::shared, mesh);
        this->write_u32(mesh + ModelMesh::flags, ModelMesh::refresh_marked_a | ModelMesh::refresh_marked_b | ModelMesh::float_normals);
        this->write_u32(mesh + ModelMesh::vertex_count, static_cast<std::uint32_t>(vs.size()));
        this->write_u32(mesh + ModelMesh::geometry, group);
        this->write_u32(mesh + ModelMesh::vertices, vertices);
        this->write_u32(group + PrimitiveGroup::first, commands);
        this->write_u32(group + PrimitiveGroup::count, count_override != ~0u ? count_override : static_cast<std::uint32_t>(list.size()));
        for (std::uint32_t v = 0; v < vs.size(); ++v) {
            for (std::uint32_t k = 0; k < 3; ++k) this->write_u16(vertices + 8 * v + 2 * k, static_cast<std::uint16_t>(vs[v][k]));
        }
        std::vector<std::uint32_t> at;
        std::uint32_t a = commands;
        for (const Command& c : list) {
            at.push_back(a);
            this->write_u32(a + MeshPrimitive::flags, c.flags);
            this->write_u32(a + MeshPrimitive::layout, MeshPrimitive::layout_word(c.words, c.index_at, c.colour_at, 0, 0));
            for (std::uint32_t i = 0; i < 4; ++i) {
                this->write_u16(a + c.index_at + 2 * i, static_cast<std::uint16_t>(c.index[i]));
                this->write_u32(a + c.colour_at + 4 * i, 0xDEAD0000u + i);
            }
            a += 4 * c.words;
        }
        return at;
    }

    void prepare() { this->call_v0(func_8006F3C0, {state, instance}); }
    void colour() { this->call_v0(func_8006F518, {state}); }
    void advance(float dt) { this->call_v0(func_8006F880, {state, std::bit_cast<std::uint32_t>(dt)}); }

    // The address list of each vertex, as the light state holds them.
    std::vector<std::vector<std::uint32_t>> lists(std::uint32_t vertex_count) const {
        std::vector<std::vector<std::uint32_t>> out(vertex_count);
        std::uint32_t p = this->read_u32(state + VertexLightState::lists);
        for (auto& l : out) {
            for (std::uint32_t a; (a = this->read_u32(p)) != 0; p += 4) l.push_back(a);
            p += 4;
        }
        return out;
    }

    std::uint32_t slot(std::uint32_t i) const { return state + VertexLightState::slot(i); }
    void set_slot(std::uint32_t i, const SlotSetUp& s) {
        using L = VertexLightSlot;
        const std::uint32_t a = slot(i);
        for (std::uint32_t c = 0; c < 4; ++c) {
            this->write_u8(a + L::base + c, s.base[c]);
            this->write_float(a + L::weights + 4 * c, s.weight[c]);
        }
        this->write_float(a + L::threshold, s.threshold);
        for (std::uint32_t k = 0; k < 3; ++k) this->write_u16(a + L::direction + 2 * k, static_cast<std::uint16_t>(s.dir[k]));
        this->write_u16(a + L::mode, s.mode);
        for (std::uint32_t k = 0; k < 3; ++k) this->write_float(a + L::spin + 4 * k, s.spin[k]);
        this->write_float(a + L::phase, s.phase);
        this->write_float(a + L::phase_rate, s.phase_rate);
        this->write_float(a + L::pulse, s.pulse);
    }
    std::int16_t direction(std::uint32_t i, std::uint32_t k) const {
        return static_cast<std::int16_t>(this->read_u16(slot(i) + VertexLightSlot::direction + 2 * k));
    }
};


class LitTest : public LitModel<translated::testing::TaskTest> {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        start_heap();
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant(rdram, effect_tasks_test::turn_angle_game_data());
        translated::testing::plant(rdram, light_game_data());
    }
};

}  // namespace lit_objects_test
