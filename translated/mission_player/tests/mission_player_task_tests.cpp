// The player's set-up for a life: every tuning word from its own constant
// (the engaged flag choosing the pairs, the option bit the energy), the
// words it clears, the part lookups, and the closing bytes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/marker_chain.h"
#include "records/object_state_record.h"
#include "records/player_task.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::MissionTest;
using translated::testing::RecordedCall;
using D = PlayerTaskData;
using K = PlayerSetUpConstants;
using R = ObjectStateRecord;

// Fixed addresses for the records the routine reaches: the player's data block, the model instance
// that entry 0 of the object state table points to, and the model that instance points to.
constexpr std::uint32_t data_at = 0x80600100u, instance_at = 0x80600300u, model_at = 0x80600400u;
// One camera set record shared by every class: each table entry is made to point here, so
// whichever class the set-up looks up finds the same zeroed entries.
constexpr std::uint32_t camera_sets = 0x80601000u;

// Each constant of the tuning block its own value, its address's offset.
float value_at(std::uint32_t constant) { return static_cast<float>(constant - 0x80096000u); }

// Plants entry 0 of the object state table and the records behind it, so that each test only
// chooses the data block, the option words and the flags before it calls set_up.
class PlayerSetUp : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // The bound is inclusive, so the reload word is planted too. Each word holds its own
        // offset as a float (a word at 0x80096010 would hold 16.0), so a field filled from the
        // wrong constant shows a different number.
        for (std::uint32_t a = K::energy; a <= K::reload; a += 4) write_float(a, value_at(a));
        // Poison first: a field later found to be 0 must then have been written by the set-up and
        // not left over. The definite values below have to follow this loop, which would overwrite
        // them.
        for (std::uint32_t a = 0; a < R::size; a += 4) write_u32(R::at(0) + a, poison_word);
        // Besides giving the set-up a definite start, this value tells TearDown whether a group
        // was made.
        write_u16(R::at(0) + R::child_group, none);
        write_u8(R::at(0) + R::looping_sound_linked, 0);
        write_u32(R::at(0) + R::object_index, 0);
        write_u32(R::at(0) + R::camera_choice, 4);
        write_u32(R::at(0) + R::model_instance, instance_at);
        // A zeroed model has no part names, which is why the part lookups end in 0.
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(model_at + a, 0);
        // Closes the path from the record to the instance to the model.
        write_u32(instance_at + ModelInstance::model, model_at);
        // The chain starts in the laying state and the tracking flag starts at 1, so the change to
        // idle and the clearing can be seen.
        write_u8(MarkerChain::at(MarkerChain::state), MarkerChain::laying);
        write_u8(CameraGlobals::camera_tracking_flag, 1);
        // The common set-up's camera: every class's set six plain entries.
        for (std::uint32_t k = 0; k < CameraSetDescription::table_entries; ++k)
            write_u32(CameraGlobals::camera_set_table + 4 * k, camera_sets);
        for (std::uint32_t a = camera_sets; a < camera_sets + CameraSetDescription::size; a += 4) write_u32(a, 0);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, PresetCameraBank::at(0, 2));
    }
    // Gives back what a set-up made, while the bench is still up: the base TearDown has to come
    // last because the release is itself a game call.
    void TearDown() override {
        // The common set-up's fresh child group.
        const std::uint32_t group = read_u16(R::at(0) + R::child_group);
        // A test whose set-up ran only in a death test's child process still has none here, and
        // nothing is released.
        if (group != none) call_v0(func_80036498, {group});
        MissionTest::TearDown();
    }
    // Runs the routine with the data block in a0, the table index in a1 and the flags in a2. The
    // data block is not planted by SetUp, so a test that depends on its engaged byte writes it
    // first.
    void set_up(std::uint32_t index, std::uint32_t flags) {
        set_args({data_at, index, flags});
        call_game(ovl0_func_8009BDC0);
    }
    float field(std::uint32_t f) const { return read_float(R::at(0) + f); }
};

// One expectation: the offset of a field in the record and the address of the constant it must
// equal. The name only labels a failure.
struct Fixed {
    const char* name;
    std::uint32_t field, constant;
};

TEST_F(PlayerSetUp, EveryTuningWordTakesItsConstant) {
    // With the byte at 0 the four speed rows below expect the plain constants and not the engaged
    // ones.
    write_u8(data_at + D::engaged, 0);
    set_up(0, 1);
    // Several fields may share a constant: the ceiling, the decay of spin a and the gain of spin b
    // all come from one word, and energy and its maximum from another. The table therefore proves
    // the source of each field, not that the sources differ.
    const std::vector<Fixed> fixed = {
        {"rate", R::rate_multiplier, K::rate_multiplier},   {"roll response", R::roll_response, K::roll_response},
        {"handling a", R::handling_a, K::handling_a},  {"ceiling", R::ceiling, K::ceiling_and_spins},
        {"spin a decay", R::spin_a_decay, K::ceiling_and_spins}, {"spin b gain", R::spin_b_gain, K::ceiling_and_spins},
        {"handling b", R::handling_b, K::handling_b},  {"roll rate", R::roll_rate, K::turn_rates},
        {"pitch rate", R::pitch_rate, K::turn_rates},  {"yaw rate", R::yaw_rate, K::yaw_and_limits},
        {"bank limit", R::bank_limit, K::yaw_and_limits},  {"pitch limit", R::pitch_limit, K::yaw_and_limits},
        {"dead zone x", R::dead_zone_x, K::dead_zone_x}, {"dead zone y", R::dead_zone_y, K::dead_zone_y},
        {"pitch levelling", R::pitch_levelling, K::pitch_levelling}, {"roll levelling", R::roll_levelling, K::roll_levelling},
        {"spin a gain", R::spin_a_gain, K::spin_a_gain}, {"handling c", R::handling_c, K::handling_c},
        {"spin b decay", R::spin_b_decay, K::spin_b_decay}, {"handling d", R::handling_d, K::handling_d},
        {"reload", R::refire_interval, K::reload},
        {"speed", R::speed, K::speed}, {"target speed", R::target_speed, K::target_speed},
        {"rise", R::speed_rise, K::speed_rise}, {"fall", R::speed_fall, K::speed_fall},
        {"energy", R::energy, K::energy}, {"energy maximum", R::energy_maximum, K::energy},
    };
    // The comparison is exact because the values are expected to arrive unchanged.
    for (const Fixed& f : fixed) EXPECT_EQ(field(f.field), value_at(f.constant)) << f.name;
    // Read as raw words, so both leftover poison and a negative zero would fail.
    for (std::uint32_t f : {R::attitude_step, R::attitude_step + 4, R::attitude_step + 8, R::cleared_value, R::spin_a,
                            R::spin_b, R::refire_timer, R::twin_refire_interval, R::handling_e, R::handling_f})
        EXPECT_EQ(read_u32(R::at(0) + f), 0u) << std::hex << f;
    EXPECT_EQ(read_u16(R::at(0) + R::gun_alternation), 0u);
    EXPECT_EQ(read_u16(R::at(0) + R::camera_set), K::class_code);
    EXPECT_EQ(read_u32(R::at(0) + R::set_up_four), 4u);
    EXPECT_EQ(read_u16(R::at(0) + R::camera_flags), 1u);
}

// Runs all four combinations on the same record without poisoning it again. The energy changes at
// every step and the speeds when engaged changes, so a run that failed to write them would show
// the previous run's values.
TEST_F(PlayerSetUp, TheEngagedFlagChoosesThePairsAndTheOptionBitTheEnergy) {
    for (bool engaged : {false, true}) {
        for (bool option : {false, true}) {
            SCOPED_TRACE(testing::Message() << engaged << " " << option);
            write_u8(data_at + D::engaged, engaged ? 1 : 0);
            // The word holds either the energy bit alone or every bit except it, so a routine
            // testing any other bit would pick the wrong energy in both cases.
            write_u32(K::option_word, option ? K::option_energy_bit : ~K::option_energy_bit);
            set_up(0, 0x40);
            EXPECT_EQ(field(R::speed), value_at(engaged ? K::speed_engaged : K::speed));
            EXPECT_EQ(field(R::target_speed), value_at(engaged ? K::target_speed_engaged : K::target_speed));
            EXPECT_EQ(field(R::speed_rise), value_at(engaged ? K::speed_rise_engaged : K::speed_rise));
            EXPECT_EQ(field(R::speed_fall), value_at(engaged ? K::speed_fall_engaged : K::speed_fall));
            // The current energy and its maximum must start equal. With engaged set and the option
            // clear, the speeds are the engaged ones but the energy is still the plain one.
            const float energy = value_at(option ? K::energy_option : K::energy);
            EXPECT_EQ(field(R::energy), energy);
            EXPECT_EQ(field(R::energy_maximum), energy);
            // The flag is cleared at the end, for the next life.
            EXPECT_EQ(read_u8(data_at + D::engaged), 0u);
        }
    }
}

TEST_F(PlayerSetUp, TheBlocksClosingBytesThePartLookupsAndTheChain) {
    // With all bits set in both words, the check below can tell that one bit of the first is
    // cleared and that the second is left alone.
    write_u32(CameraGlobals::option_words, 0xFFFFFFFFu);
    write_u32(CameraGlobals::option_words + 4, 0xFFFFFFFFu);
    // Every byte becomes 1, so a cleared byte, halfword or word reads 0 while an untouched byte
    // still reads 1.
    for (std::uint32_t a = 0; a < D::size; a += 4) write_u32(data_at + a, 0x01010101u);
    CallRecorder recorder(rdram, ctx);
    // Traced only around the set-up, so no other game call enters the recorded order.
    recorder.trace(true);
    set_up(0, 1);
    recorder.trace(false);
    EXPECT_EQ(read_u32(data_at + D::object_index), 0u);
    EXPECT_EQ(read_u32(data_at + D::throttle_timer), 0u);
    EXPECT_EQ(read_u32(data_at + D::brake_timer), 0u);
    EXPECT_EQ(read_u8(data_at + D::attaches_left), D::unlimited_attaches);
    EXPECT_EQ(read_u8(data_at + D::attached), 0u);
    EXPECT_EQ(read_u8(data_at + D::engaged), 0u);
    EXPECT_EQ(read_u8(data_at + D::button_latch), 0u);
    EXPECT_EQ(read_u16(data_at + D::lock_on_task), D::no_task);
    // Untouched: the pass bytes and the voice line's flag.
    EXPECT_EQ(read_u8(data_at + D::pass_line_played), 1u);
    EXPECT_EQ(read_u8(data_at + D::pass_count), 1u);
    EXPECT_EQ(read_u8(CameraGlobals::camera_tracking_flag), 0u);
    EXPECT_EQ(read_u8(MarkerChain::at(MarkerChain::state)), MarkerChain::idle);
    EXPECT_EQ(read_u32(CameraGlobals::option_words), ~option_centring);
    EXPECT_EQ(read_u32(CameraGlobals::option_words + 4), 0xFFFFFFFFu);
    const std::vector<RecordedCall> lookups = recorder.named({"func_80050C98"});
    // Fatal on a mismatch, since the loop below indexes four recorded calls.
    ASSERT_EQ(lookups.size(), 4u);
    // Lookup k takes the instance, the k-th part name and the address of the k-th node in the data
    // block, and the matching part word ends as 0 over the planted 0x01010101.
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(lookups[k].a[0], instance_at);
        EXPECT_EQ(lookups[k].a[1], K::part_names[k]);
        EXPECT_EQ(lookups[k].a[2], data_at + D::node(k));
        EXPECT_EQ(read_u32(data_at + D::part(k)), 0u) << "a model without part names";
    }
    // The common set-up comes after the class code and before the lookups.
    std::vector<std::string> order;
    // Keeps three routines of the whole trace in call order; the calls they make in between are
    // dropped.
    for (const RecordedCall& c : recorder.calls)
        if (c.name == "ovl0_func_800A4E48" || c.name == "func_80050C98" || c.name == "ovl0_func_8009F4EC") order.push_back(c.name);
    // The comparison covers the full sequence, so a repeated or missing call fails as well as a
    // swapped one.
    EXPECT_EQ(order, (std::vector<std::string>{"ovl0_func_800A4E48", "func_80050C98", "func_80050C98", "func_80050C98",
                                               "func_80050C98", "ovl0_func_8009F4EC"}));
}

TEST_F(PlayerSetUp, AnIndexOutsideTheTableStops) {
    // The statement runs in a child process, and gtest matches the message against stderr, hence
    // the redirection of stdout first.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_up(1, 1);
        },
        "ovl0_func_8009BDC0: object index outside the object state table");
}

}  // namespace
