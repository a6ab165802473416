#pragma once
// The world of a fitting: models of the five fitting types registered by
// their names, each of a root and three named parts (base, arm, barrel) with
// their tree nodes, the types' rows, the reference direction, a named entry,
// the handler's constants (plausible values, each with its reason), the
// mission object pool and the lists a fitting joins.
#include <Eigen/Geometry>
#include <algorithm>
#include <string>

#include "aesk_testing/translated/stand_ins.h"
#include "kind55/tests/kind55_fixture.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "shots/shots.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/mission_objects.h"
#include "records/shots.h"
#include "records/terrain.h"
#include "tasks/tasks.h"

namespace kind55_test {

using Eigen::Matrix3f;

struct FittingValues {
    static constexpr float unit = 1.0f, extent = 0.5f, radius_scale = 3.0f, placed_scale = 1.5f;
    static constexpr float scale = placed_scale * unit / extent;  // 3
    static constexpr float recoil_length = 2.0f, threshold = 0.01f, turn_rate = 100.0f;
    static constexpr std::uint32_t types = 5, parts = 4;
};

class FittingWorld {
public:
    static constexpr std::uint32_t models = 0x80610000u;  // 5 x 0x400: record, index, trees, part names
    static constexpr std::uint32_t node_names = 0x80611800u, entry = 0x80611900u;
    static constexpr std::uint32_t light_colours = 0x80618000u;  // ShotGlobals::light_colour_table_size bytes
    static constexpr std::uint32_t shot_powers = 0x80618400u;    // power_rows rows
    static constexpr std::uint32_t power_rows = 8;
    static constexpr std::uint32_t effect_colours = 0x80619000u;
    static constexpr std::uint32_t effect_colours_size = ParticleGlobals::colour_file_alphas + 4 * ParticleGlobals::count;
    static constexpr std::uint32_t model_stride = 0x400, index_at = 0x80, trees_at = 0x100, names_at = 0x340;
    static constexpr const char* part_name[FittingValues::parts] = {"root", "base", "arm", "brl"};

    static std::uint32_t model(std::uint32_t type) { return models + model_stride * type; }
    static std::uint32_t tree(std::uint32_t type, std::uint32_t part) {
        return model(type) + trees_at + ModelTreeNode::size * part;
    }
    static std::string model_name(std::uint32_t type) { return "ft" + std::to_string(type); }
    static std::uint32_t shot_power(std::uint32_t row, std::uint32_t setting) { return 10 * (row + 1) + setting; }
    // Entry k of the lights' colour table: red, green, blue and a pad byte.
    static std::uint32_t light_colour(std::uint32_t k) { return ((k * 3) & 0xFF) << 24 | (255 - k) << 16 | (k / 2) << 8; }

    static void plant(std::uint8_t* rdram) {
        using V = FittingValues;
        using R = ModelRegistry;
        const auto w32 = [rdram](std::uint32_t a, std::uint32_t v) { mips::sw(rdram, mips::addr(a), v); };
        const auto w16 = [rdram](std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); };
        const auto w8 = [rdram](std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); };
        const auto wf = [&](std::uint32_t a, float v) { w32(a, std::bit_cast<std::uint32_t>(v)); };
        const auto text = [&](std::uint32_t a, const std::string& s) {
            for (std::size_t c = 0; c <= s.size(); ++c) w8(a + static_cast<std::uint32_t>(c), c < s.size() ? s[c] : 0);
        };
        for (std::uint32_t b = 0; b < R::bucket_count; ++b) w16(R::bucket(b), R::none);
        for (std::uint32_t t = 0; t < V::types; ++t) {
            const std::string name = model_name(t);
            text(Kind55ChildData::fitting_model_names + 4 * t, name);
            std::uint32_t hash = 0;
            for (char c : name) hash += static_cast<std::uint8_t>(c);
            // Entries of one bucket chain through next.
            const std::uint32_t b = R::bucket(hash % R::bucket_count);
            w16(R::entry(t) + R::next, mips::lhu(rdram, mips::addr(b)));
            w16(b, t);
            w32(R::entry(t) + R::record, model(t));
            const std::uint32_t m = model(t);
            for (std::uint32_t a = 0; a < model_stride; a += 4) w32(m + a, 0);
            text(m + ModelRecord::name, name);
            w32(m + ModelRecord::node_index, m + index_at);
            w32(m + ModelRecord::part_names, m + names_at);
            wf(m + ModelRecord::extent, V::extent);
            wf(m + ModelRecord::radius_scale, V::radius_scale);
            w16(m + index_at + NodeIndexBlock::part_count, V::parts);
            for (std::uint32_t p = 0; p < V::parts; ++p) {
                w32(m + index_at + NodeIndexBlock::entry(p) + NodeIndexBlock::node, tree(t, p));
                if (p == 0) continue;
                const std::uint32_t e = m + names_at + PartNameEntry::size * (p - 1);
                text(e, part_name[p]);
                w8(e + PartNameEntry::part, p);
            }
        }
        for (std::uint32_t p = 1; p < V::parts; ++p) text(node_names + 16 * p, part_name[p]);
        for (std::uint32_t t = 0; t < V::types; ++t) {
            const std::uint32_t row = FittingTypeTable::row(t);
            for (std::uint32_t a = 0; a < FittingTypeTable::row_size; a += 4) w32(row + a, 0);
            for (std::uint32_t i = 0; i < 3; ++i) w32(row + FittingTypeTable::node_names + 4 * i, node_names + 16 * (i + 1));
            wf(row + FittingTypeTable::yaw_limits, -3.0f);
            wf(row + FittingTypeTable::yaw_limits + 4, 3.0f);
            wf(row + FittingTypeTable::pitch_limits, -1.5f);
            wf(row + FittingTypeTable::pitch_limits + 4, 1.5f);
            wf(row + FittingTypeTable::recoil_length, V::recoil_length);
        }
        // The barrel's rest direction: along its forward axis.
        for (std::uint32_t c = 0; c < 3; ++c) wf(FittingTypeTable::reference + 4 * c, c == 2 ? 1.0f : 0.0f);
        // The matrix rotations in radians, as the kind-55 world's quaternions.
        for (const auto* table : {apply_rotation_constants, set_rotation_constants}) {
            for (std::uint32_t i = 0; i < 3; ++i) wf(table[i].degrees_to_radians, 1.0f);
        }
        for (std::uint32_t a = 0; a < LevelObjectRecord::fitting_entry_size; a += 4) w32(entry + a, 0);
        w32(entry + LevelObjectRecord::fitting_hit_points, 5);
        wf(entry + LevelObjectRecord::fitting_turn_rate, V::turn_rate);
        w32(mission_setting_index, 0);
        // The lights' colour table the scene set-up loads from its file:
        // the glows of shots, flashes and ground marks animate through it.
        for (std::uint32_t e = 0; e < ShotGlobals::light_colour_table_size; e += LightTaskData::table_entry) {
            w32(light_colours + e, light_colour(e / LightTaskData::table_entry));
        }
        w32(ShotGlobals::light_colour_table, light_colours);
        // And the shots' power table from its file, one column a setting.
        for (std::uint32_t r = 0; r < power_rows; ++r) {
            for (std::uint32_t c = 0; c < ShotGlobals::power_columns; ++c) w16(shot_powers + ShotGlobals::power_row_size * r + 2 * c, shot_power(r, c));
        }
        w32(ShotGlobals::power_table, shot_powers);
        // The effects' colour file: trails and particles take their colours
        // from it.
        for (std::uint32_t b = 0; b < effect_colours_size; ++b) w8(effect_colours + b, (b * 7 + 1) & 0xFF);
        w32(ParticleGlobals::effect_colour_table, effect_colours);
        w32(ObjectBlockPool::open_pages, 0);
        w32(ObjectBlockPool::full_pages, 0);
        using K = FittingData;
        using W = FittingWeaponData;
        translated::testing::plant(rdram, {
            float_datum(K::unit, V::unit, "one: the host frame's matrices are unscaled"),
            float_datum(K::one, 1.0f, "the pop ends at one"),
            float_datum(K::pop_active, 2.0f, "the pop takes half a time unit"),
            float_datum(K::pop_active + 4, 0.25f, "the recoil's knee at a quarter"),
            float_datum(K::pop_active + 8, 4.0f, "rising to one at the knee"),
            float_datum(K::pop_active + 12, 0.5f, "and falling back at half the rate"),
            float_datum(K::pop_destroyed, 1.0f, "destroyed: the pop takes a time unit"),
            float_datum(K::pop_destroyed + 4, 0.5f, "the knee at half"),
            float_datum(K::pop_destroyed + 8, 2.0f, "rising to one at the knee"),
            float_datum(K::pop_destroyed + 12, 1.0f, "and falling back as fast"),
            float_datum(K::debris_scale, 2.0f, "the last burst twice the draw radius"),
            float_datum(K::last_blast_rolloff, 0.3f, "the last burst's roll-off"),
            float_datum(K::blast_interval, 0.0f, "explosions on consecutive updates"),
            float_datum(K::blast_rolloff, 0.2f, "an explosion's roll-off"),
            float_datum(K::spark_spread, 0.5f, "sparks within half the draw radius"),
            float_datum(K::spark_centre, 64.0f, "seven random bits centred"),
            float_datum(K::hit_rolloff, 0.1f, "a hit's roll-off"),
            float_datum(K::angle_scale, 1.0f, "angles in radians"),
            float_datum(K::aim_threshold, V::threshold, "a hundredth of a radian is on target"),
            float_datum(W::turn_scale, 1.0f, "the entry's turn rate as it is"),
            float_datum(W::pop, 1.0f, "no pop before the first shot"),
            float_datum(W::cap_bd, 1000.0f, "ranges not capped here"),
            float_datum(W::cap_ac, 1000.0f, "angles not capped here"),
        });
    }
};

inline Matrix3f turn(float angle, const Vector3f& axis) {
    return Eigen::AngleAxisf(angle, axis.normalized()).toRotationMatrix();
}

// What the children's tests ask of the task system and of a frame.
class Kind55ChildTest : public Kind55Test {
protected:
    // What the level and the scene give the shots, blasts and lights the
    // children start: the scene's object lists, and the link nodes, all
    // free, through which the lights file themselves in the terrain's cells.
    void make_scene() {
        call_v0(func_80053E30, {});
        call_v0(func_800392C0, {link_nodes});
    }
    // A list's tasks, without its head.
    std::vector<std::uint32_t> tasks_in(std::uint32_t list) const {
        auto m = members(list);
        std::erase(m, none);
        return m;
    }
    static constexpr std::uint32_t link_nodes = 64;
    bool live(std::uint32_t h) { return call_v0(func_8003750C, {h}) != 0; }
    std::vector<std::uint32_t> members(std::uint32_t list) const { return tasks_along(read_u16(ObjectListHeads::at(list))); }
    bool in_list(std::uint32_t list, std::uint32_t h) const {
        const auto m = members(list);
        return std::find(m.begin(), m.end(), h) != m.end();
    }
    // A frame from a rotation: forward its z column, up its y column.
    void set_frame_at(std::uint32_t a, const Vector3f& p, const Matrix3f& R) {
        put(a, p);
        put(a + 0x0C, R.col(2));
        put(a + 0x18, R.col(1));
    }
};

// A notice the object's handler was sent: to whom, from whom, its code and
// kind.
struct HostNotice {
    std::uint32_t to, sender, code, kind;
};

// The object's handler stood in for by a host that only listens: each
// notice it is sent lands in `heard`.
inline void stand_in_host(translated::testing::StandIns& stand_ins, std::vector<HostNotice>& heard, std::string reason) {
    using V = Kind55Notice;
    stand_ins.add_in_place_of_landed(
        translated::testing::StandInSpec{
            "func_80073A80", translated::level_objects::KindHandlers::large, translated::section_main, 0, {}, {1}, {},
            [&heard](std::uint8_t* rdram, translated::testing::StandInRegisters& regs) {
                if ((static_cast<std::uint32_t>(regs.a(1)) & 0xFFFF) != V::message) return;
                const mips::gpr task = regs.a(0), r = regs.record(2, V::size);
                heard.push_back({mips::lo32(mips::lhu(rdram, task + GameTaskRecord::own)), mips::lo32(mips::lhu(rdram, r + V::sender)),
                                 mips::lo32(mips::lhu(rdram, r + V::code)), mips::lo32(mips::lbu(rdram, r + V::kind))});
            }},
        std::move(reason));
    stand_ins.bind();
}

}  // namespace kind55_test
