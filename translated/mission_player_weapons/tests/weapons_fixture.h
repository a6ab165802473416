#pragma once
// The bench of the weapon slots: overlay 0 bound, the player side's
// channel 0 busy unless a test makes it ready, the calls into the landed
// routines the slots use watched as they are entered (they run for real:
// the audio is not started, so the sound routines answer their defaults),
// the slots' overlay data planted and both slot records poisoned.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/model_mesh.h"
#include "records/game_progress.h"
#include "records/mission_kinds.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "halden/translated.h"

namespace weapons_testing {

using namespace translated::records;
using namespace translated::testing;
using R = WeaponAimRecord;
using N = OverlayNode;

// The overlay constants the slots read: distinct values, each with a reason.
struct SlotValues {
    static constexpr float fill_alpha = 0.75f;
    static constexpr float reset_alpha = 0.5f;
    static constexpr float mode_reset_alpha = 0.25f;
};

class WeaponTest : public MissionTest {
protected:
    // Handles the image loads give, in turn: image i gets first_handle + i.
    static constexpr std::uint32_t first_handle = 0x40;
    static constexpr std::uint32_t names_at = scratch_start;

    void add_stand_ins(StandIns& s) override { more_stand_ins(s); }
    virtual void more_stand_ins(StandIns&) {}

    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        watching = this;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
        poison(R::address, R::at(R::count));
        for (std::uint32_t i = 0; i < R::image_count; ++i) {
            const std::uint32_t name = names_at + 16 * i;
            write_cstring(name, "mark" + std::to_string(i));
            write_u32(WeaponSlotData::image_names + 4 * i, name);
        }
        write_float(WeaponSlotData::fill_alpha_scale, SlotValues::fill_alpha);
        write_float(WeaponSlotData::reset_alpha_scale, SlotValues::reset_alpha);
        write_float(WeaponSlotData::mode_reset_alpha_scale, SlotValues::mode_reset_alpha);
        write_u32(mission_flags, 0);
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, 0);
        set_selection(0);
        set_player_ready(false);
        stand_ins.clear();
    }

    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        watching = nullptr;
        MissionTest::TearDown();
    }

    // The player's selection, which func_80061370 answers.
    void set_selection(std::uint32_t value) {
        write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::lookup_value, value);
    }
    static std::uint32_t slot_at(std::uint32_t slot) { return R::at(slot); }

    // A landed routine entered, with its arguments as it found them.
    struct Entered {
        std::string name;
        std::uint32_t a[4];
        std::uint32_t stack[6];  // sp+16 up
    };
    // The routines watched on entry.
    static constexpr const char* watched_names[] = {"func_8004CCD8", "func_8001CA04", "func_80036498", "func_800868BC",
                                                    "func_800864BC", "func_80086958", "func_8008DB88", "func_8008DD50",
                                                    "func_80037558", "func_80055C10", "func_80035CAC", "func_8004FBC4",
                                                    "func_800513B0", "ovl0_func_800B8A04", "ovl0_func_800A6EEC"};
    std::vector<Entered> entered;

    // The calls of a routine by name: the stand-ins' and the watched ones.
    std::vector<Entered> calls(const std::string& name) const {
        std::vector<Entered> out;
        for (const StandInCall& c : stand_ins.log())
            if (c.name == name) out.push_back({c.name, {c.a[0], c.a[1], c.a[2], c.a[3]}, {}});
        for (const Entered& e : entered)
            if (e.name == name) out.push_back(e);
        return out;
    }

    // A one-part model instance at a height, its named points (at most six
    // characters each) at its origin.
    void plant_model(std::uint32_t instance, std::uint32_t model_record, std::uint32_t points, float height,
                     const std::vector<std::string>& names) {
        write_u32(instance + ModelInstance::model, model_record);
        write_u16(instance + ModelInstance::flags, ModelInstance::caller_memory);
        write_u32(instance + ModelInstance::part(0) + ModelNode::parent, 0);
        const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
        for (std::uint32_t k = 0; k < 12; ++k) write_float(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
        write_float(m + 4 * 10, height);
        write_u32(model_record + ModelRecord::node_index, 0);
        write_u32(model_record + ModelRecord::named_points, points);
        std::uint32_t e = points;
        for (const std::string& name : names) {
            for (std::uint32_t c = 0; c < NamedPointEntry::size(1); ++c) write_u8(e + c, 0);
            write_cstring(e + NamedPointEntry::name, name);
            write_u8(e + NamedPointEntry::count, 1);
            write_float(e + NamedPointEntry::variant(0) + 12 + 8, -1.0f);
            write_float(e + NamedPointEntry::variant(0) + 24 + 4, 1.0f);
            e += NamedPointEntry::size(1);
        }
        write_u8(e, 0);
    }

    // The player side's channel 0: busy (mode 1, its value above the
    // threshold) or ready.
    void set_player_ready(bool ready) {
        write_float(KindCommonConstants::channel_threshold, 0.5f);
        write_u32(KindChannels::modes, KindChannels::busy_mode);
        write_float(KindChannels::values, ready ? 0.5f : 0.75f);
    }

private:
    static inline WeaponTest* watching = nullptr;
    static void on_routine(const char* name) {
        if (watching == nullptr) return;
        for (const char* w : watched_names) {
            if (std::string_view(w) != name) continue;
            Entered e{name, {}, {}};
            RegisterContext& c = watching->ctx;
            for (int i = 0; i < 4; ++i) e.a[i] = mips::lo32(c.r[mips::a0 + i]);
            for (int i = 0; i < 6; ++i) e.stack[i] = mips::load_u32(watching->rdram, c.r[mips::sp] + 16 + 4 * i);
            watching->entered.push_back(e);
            return;
        }
    }
    std::uint32_t loads = 0;
};

}  // namespace weapons_testing
