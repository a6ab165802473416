#pragma once
// Shared set-up of the front end's tests: fresh RDRAM with the progress
// record's words named, the mission table's group bytes planted per test,
// and, for the routines that reach others by address, overlay 1 bound with
// stand-ins for the routines not written yet.
#include <cstdint>
#include <memory>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "frontend/frontend.h"
#include "records/addresses.h"
#include "records/frontend.h"
#include "records/game_progress.h"

namespace frontend_test {

using namespace translated::records;

inline constexpr std::uint32_t selection = GameProgress::address + GameProgress::mission_index;
inline constexpr std::uint32_t chosen_option = GameProgress::address + GameProgress::scene_variant;
inline constexpr std::uint32_t list_result = GameProgress::address + GameProgress::mission_setting;
inline constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;
inline constexpr std::uint32_t code_word = GameProgress::address + GameProgress::second_flags;
inline constexpr std::uint32_t unlock_word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
inline constexpr std::uint32_t reached = GamePlayState::address + GamePlayState::missions_reached;
inline constexpr std::uint32_t grades = GamePlayState::address + GamePlayState::grades;
inline constexpr std::uint32_t grade_news = GamePlayState::address + GamePlayState::ending_pending;

class FrontendTest : public vantor::testing::RdramTest {
protected:
    void set_group(std::uint32_t mission, std::uint8_t group) {
        write_u8(cutscene_sequence_table + cutscene_sequence_entry * mission + cutscene_sequence_variant, group);
    }
    std::uint32_t run(GeneratedFunction* f, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(f);
        return v0();
    }
};

// The same with the lookup: the test adds its stand-ins, then binds.
class BoundFrontendTest : public FrontendTest {
protected:
    void TearDown() override {
        binder_.reset();
        FrontendTest::TearDown();
    }
    void bind() {
        binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins.entries());
        binder_->install();
        binder_->bind_overlay(1);
        write_u32(current_overlay, 1);  // as load_overlay leaves it
    }
    translated::testing::StandIns stand_ins;
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

}  // namespace frontend_test
