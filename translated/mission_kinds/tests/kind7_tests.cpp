// The class-7 kind: its set-up's constants, energy and the accelerate
// button's analog entry (none while the action is unbound), and the step's
// gates, cool-down and selector.
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <string>
#include <vector>

#include "mission_kinds/mission_kinds.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"

namespace {

using namespace kinds_testing;
using translated::testing::StandIns;
using K7 = Kind7Constants;
using G = CameraGlobals;

class Kind7Test : public CommonSetUpTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr float dt = 1.0f / 30.0f;

    void add_stand_ins(StandIns& s) override {
        CommonSetUpTest::add_stand_ins(s);
        s.add({"advance", mode_request_advance_entry, translated::section_overlay0, 0, {}, {}, {}, {}});
    }
    void SetUp() override {
        CommonSetUpTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + Kind7Block::object_index, 0);
        write_u32(record + R::object_index, 0);
        write_u16(G::player_buttons_table, 0);
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        for (const KindStateConstant& c : K7::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K7::energy, 40.0f);
        write_float(K7::energy_option, 60.0f);
        write_float(K7::first_scale, 0.75f);
    }
    // A value of its own for each image float, from its address.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 16.0f; }
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800AE2E0);
    }
    void step() {
        set_args({block, dt_bits});
        call_game(ovl0_func_800AE8F4);
    }
    std::vector<std::string> calls() const { return stand_ins.trace(2); }
};

TEST_F(Kind7Test, TheSetUpGivesTheClassItsConstantsAndFlags) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 1);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 7u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_u32(block + Kind7Block::object_index), 0u);
        EXPECT_EQ(read_float(block + Kind7Block::speed_scale), 0.75f);
        EXPECT_EQ(read_float(record + R::energy), option ? 60.0f : 40.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 60.0f : 40.0f);
        for (const KindStateConstant& c : K7::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
    }
}

TEST_F(Kind7Test, TheSetUpClearsOnlyTheAccelerateButtonsAnalogEntry) {
    write_u16(G::camera_button_bindings + G::accelerate_mask, 0x0010);
    set_up(1);
    for (std::uint32_t b = 0; b < 16; ++b) EXPECT_EQ(read_float(ButtonHoldCounters::at(0, b)), b == 4 ? 0.0f : 1.0f) << b;
}

TEST_F(Kind7Test, AnUnboundAccelerateActionClearsNoAnalogEntry) {
    write_u16(G::camera_button_bindings + G::accelerate_mask, 0);
    set_up(1);
    for (std::uint32_t b = 0; b < 16; ++b) EXPECT_EQ(read_float(ButtonHoldCounters::at(0, b)), 1.0f) << b;
}

TEST_F(Kind7Test, AnInactiveObjectOnlyAdvancesTheModeRequest) {
    set_up(0);
    write_u16(G::camera_button_bindings + G::fire_mask, 0x8000);
    write_u16(G::camera_button_bindings + G::fire_mode_mask, 0x4000);
    write_u16(G::player_buttons_table, 0xC000);
    write_float(record + R::refire_timer, 0.0f);
    write_u32(record + R::fire_mode, 2);
    stand_ins.clear();
    step();
    EXPECT_EQ(calls(), (std::vector<std::string>{"advance(0x0, 0x3D088889)"}));
    EXPECT_EQ(read_float(record + R::refire_timer), 0.0f);
    EXPECT_EQ(read_u32(record + R::fire_mode), 2u);
    EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
}

TEST_F(Kind7Test, ACoolDownRunsWhileTheToggleStepsTheSelector) {
    set_up(1);
    write_u16(G::camera_button_bindings + G::fire_mask, 0x8000);
    write_u16(G::camera_button_bindings + G::fire_mode_mask, 0x4000);
    write_u16(G::player_buttons_table, 0xC000);
    write_u16(record + R::gun_alternation, 1);
    float cool = 5.0f;
    write_float(record + R::refire_timer, cool);
    for (std::uint32_t frame = 1; frame <= 6; ++frame) {
        step();
        cool = cool - dt;
        EXPECT_EQ(read_float(record + R::refire_timer), cool) << frame;
        EXPECT_EQ(read_u32(record + R::fire_mode), frame % 4) << frame;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u) << frame;
    }
}

TEST_F(Kind7Test, AJustPositiveCoolDownFiresNothing) {
    set_up(1);
    write_u16(G::camera_button_bindings + G::fire_mask, 0x8000);
    write_u16(G::player_buttons_table, 0x8000);
    write_float(record + R::refire_timer, 0.001f);
    stand_ins.clear();
    step();
    EXPECT_EQ(read_float(record + R::refire_timer), 0.001f - dt);
    EXPECT_EQ(read_u16(record + R::gun_alternation), 0u) << "no shot: the side is kept";
    EXPECT_EQ(calls(), (std::vector<std::string>{"advance(0x0, 0x3D088889)"}));
}

}  // namespace
