#pragma once
// The bench of the kinds whose every shot takes the aim assist (classes 8
// and 0): a model of named moving parts over rest records of no transform
// and of named muzzles on the hull, and each run's calls kept with the
// frame every shot is spawned from and the place every sound is asked for.
#include "mission_kinds/tests/kinds_fixture.h"
#include "mission_kinds/tests/kind_geometry.h"

#include <glm/glm.hpp>

#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "records/assets.h"
#include "records/model_mesh.h"

namespace kinds_testing {

class AimedShotKindTest : public ShotKindTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3800;
    static constexpr std::uint32_t names = scratch_start + 0x3900, index = scratch_start + 0x3A00;
    static constexpr std::uint32_t rest = scratch_start + 0x3B00, points = scratch_start + 0x4000;
    // A named muzzle of the hull: its name and the x of each occurrence,
    // every one facing +z with +y up.
    struct Muzzle {
        const char* name;
        std::vector<float> xs;
    };
    std::vector<glm::vec3> sounded;

    void SetUp() override {
        ShotKindTest::SetUp();
        if (HasFatalFailure()) return;
        plant_geometry_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
    }
    // Part 0 the hull, parts 1.. the moving parts the model names (the
    // first `named` of parts), each with a rest record of no transform.
    void plant_model(const std::vector<const char*>& parts, std::size_t named, const std::vector<Muzzle>& muzzles) {
        using O = OrientationFrame;
        const std::uint32_t count = static_cast<std::uint32_t>(parts.size()) + 1;
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, 0);
        for (std::uint32_t p = 0; p < count; ++p) {
            write_u32(instance + ModelInstance::part(p) + ModelNode::parent, 0);
            const std::uint32_t m = instance + ModelInstance::part(p) + ModelNode::matrix;
            for (std::uint32_t k = 0; k < 12; ++k) write_float(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
            write_u32(rest + ModelTreeNode::size * p + ModelTreeNode::transform_flags, 0);
        }
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, static_cast<std::uint16_t>(count));
        for (std::uint32_t p = 0; p < count; ++p)
            write_u32(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, rest + ModelTreeNode::size * p);
        std::uint32_t e = names;
        for (std::uint32_t k = 0; k < named; ++k) {
            for (std::uint32_t c = 0; c < PartNameEntry::size; ++c) write_u8(e + c, 0);
            write_cstring(e + PartNameEntry::name, parts[k]);
            write_u8(e + PartNameEntry::part, k + 1);
            e += PartNameEntry::size;
        }
        write_u8(e, 0);
        write_u32(model + ModelRecord::part_names, names);
        write_u32(model + ModelRecord::named_points, points);
        e = points;
        for (const Muzzle& m : muzzles) {
            const std::uint32_t n = static_cast<std::uint32_t>(m.xs.size());
            for (std::uint32_t c = 0; c < NamedPointEntry::size(n); ++c) write_u8(e + c, 0);
            write_cstring(e + NamedPointEntry::name, m.name);
            write_u8(e + NamedPointEntry::count, static_cast<std::uint8_t>(n));
            for (std::uint32_t v = 0; v < n; ++v) {
                const std::uint32_t p = e + NamedPointEntry::variant(v);
                write_float(p + O::position, m.xs[v]);
                write_float(p + O::forward + 8, 1.0f);
                write_float(p + O::up + 4, 1.0f);
            }
            e += NamedPointEntry::size(n);
        }
        write_u8(e, 0);
    }
    std::uint32_t node(std::uint32_t k) const { return instance + ModelInstance::part(k + 1); }
    void hear(GeneratedFunction* routine, std::initializer_list<std::uint32_t> args) {
        using O = OrientationFrame;
        translated::testing::CallRecorder recorder(rdram, ctx);
        spawned.clear();
        sounded.clear();
        recorder.entered = [this](std::string_view name) {
            const std::uint32_t at = mips::lo32(ctx.r[mips::a1]), f = mips::lo32(ctx.r[mips::a2]);
            const auto v = [&](std::uint32_t o) { return glm::vec3(read_float(o), read_float(o + 4), read_float(o + 8)); };
            if (name == "func_80055C10") spawned.push_back({v(f + O::position), v(f + O::forward), v(f + O::up)});
            if (name == "func_800864BC") sounded.push_back(v(at));
        };
        recorder.trace(true);
        set_args(args);
        call_game(routine);
        recorder.trace(false);
        last_calls = recorder.calls;
    }
};

}  // namespace kinds_testing
