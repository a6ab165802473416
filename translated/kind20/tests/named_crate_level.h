#pragma once
// A mission level whose one named entry, "crate", is a kind-20 placement,
// over a test base: the level file in a heap block of its own made the
// current level (freed as the test ends), the name's text outside it for
// the script primitives to look up, and the mission's event table and
// variables clear, as a mission's script finds them before it arms an event.
#include <cstdint>

#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "mission_frame/mission_frame.h"
#include "records/kind20.h"
#include "records/level.h"
#include "records/mission_core.h"

namespace kind20_test {

// Where the name's text is, for the callbacks that look the entry up.
inline constexpr std::uint32_t crate_name_text = 0x80598F00u;

template <class Base>
class NamedCrateLevel : public Base {
protected:
    // The level planted; `crate` the named entry, its fields the kind's
    // record size of zeros beside its kind and name.
    void plant_crate_level() {
        using translated::records::LevelObjectRecord;
        translated::testing::PlannedRecord entry =
            translated::testing::named_object("crate", translated::records::Kind20Data::kind);
        entry.size = LevelObjectRecord::kind20_record_size;
        const translated::testing::LevelPlan plan{{entry}, {}};
        level_file = this->call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        ASSERT_NE(level_file, 0u);
        crate = translated::testing::write_mission_level(this->rdram, level_file, plan).named.at("crate");
        this->write_cstring(crate_name_text, "crate");
        this->call_v0(ovl0_func_800EBCF4, {});
        using translated::records::MissionVariables;
        for (std::uint32_t i = 1; i <= MissionVariables::count; ++i) {
            this->write_u8(MissionVariables::byte_at(i), 0);
            this->write_u32(MissionVariables::word_at(i), 0);
        }
    }
    void TearDown() override {
        if (this->rdram != nullptr && level_file != 0) this->call_v0(func_8000227C, {level_file});
        Base::TearDown();
    }

    std::uint32_t level_file = 0, crate = 0;
};

}  // namespace kind20_test
