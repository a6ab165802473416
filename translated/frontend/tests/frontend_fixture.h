#pragma once
// Shared set-up of the front end's tests: fresh RDRAM with the progress
// record's words named and the mission table's group bytes planted per
// test, on the front-end harness for the routines that reach others by
// address.
#include <cstdint>

#include "aesk_testing/translated/frontend_harness.h"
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

class FrontendTest : public translated::testing::FrontendHarness {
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

}  // namespace frontend_test
