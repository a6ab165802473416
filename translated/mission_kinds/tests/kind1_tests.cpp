// The class-1 kind's set-up: its constants, energy and cleared state, the
// turret's block, and its turret node found by name (or, when the model has
// none, left unposed with one line); its update's throttle.
#include "mission_kinds/tests/kinds_fixture.h"

#include <algorithm>
#include <string>

#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/camera.h"
#include "records/craft_effect_set.h"
#include "records/mission_flight.h"

namespace {

using namespace kinds_testing;
using K1 = Kind1Constants;

class Kind1Test : public CommonSetUpTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000;
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3800;
    static constexpr std::uint32_t names = scratch_start + 0x3900, index = scratch_start + 0x3A00;
    static constexpr std::uint32_t rest = scratch_start + 0x3B00;
    static constexpr std::uint32_t turret_part = 2, part_count = 3;

    void SetUp() override {
        CommonSetUpTest::SetUp();
        if (HasFatalFailure()) return;
        for (const KindStateConstant& c : K1::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K1::energy, 30.0f);
        write_float(K1::energy_option, 45.0f);
        write_cstring(K1::turret_name, "turret");
        // A three-part instance whose part 2 is named "turret"; the node
        // index block gives each part its rest record.
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, 0);
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, part_count);
        for (std::uint32_t p = 0; p < part_count; ++p)
            write_u32(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, rest + ModelTreeNode::size * p);
        write_u32(model + ModelRecord::part_names, names);
        name_parts({"hull", "turret"});
    }
    void name_parts(const std::vector<std::string>& parts) {
        std::uint32_t e = names;
        std::uint32_t p = 1;
        for (const std::string& n : parts) {
            for (std::uint32_t c = 0; c < PartNameEntry::size; ++c) write_u8(e + c, 0);
            write_cstring(e + PartNameEntry::name, n);
            write_u8(e + PartNameEntry::part, p++);
            e += PartNameEntry::size;
        }
        write_u8(e, 0);
    }
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 8.0f; }
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800A8C50);
    }
};

TEST_F(Kind1Test, TheSetUpGivesTheClassItsConstantsAndTurret) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 3);
        write_words(block, {9, 0x00120000, 0x3F800000, 0x40000000, 0, 0});
        write_u32(record + R::fire_mode, 1);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 1u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 45.0f : 30.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 45.0f : 30.0f);
        for (const KindStateConstant& c : K1::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 1u) << "the re-set-up keeps the fire mode";
        EXPECT_EQ(read_u32(block + Kind1Block::object_index), 0u);
        EXPECT_EQ(read_u16(block + Kind1Block::target), Kind1Block::no_target);
        EXPECT_EQ(read_u32(block + Kind1Block::yaw_goal), 0u);
        EXPECT_EQ(read_u32(block + Kind1Block::yaw), 0u);
        EXPECT_EQ(read_u32(block + Kind1Block::turret_node), instance + ModelInstance::part(turret_part));
        EXPECT_EQ(read_u32(block + Kind1Block::turret_rest), rest + ModelTreeNode::size * turret_part);
    }
}

TEST_F(Kind1Test, AModelWithoutATurretLeavesItUnposedWithOneLine) {
    name_parts({"hull", "gun"});
    testing::internal::CaptureStdout();
    set_up(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_u32(block + Kind1Block::turret_node), 0u);
    EXPECT_NE(out.find("[aesk] ovl0_func_800A8C50: the model has no turret part"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// The update's throttle, with the flight control held by a frozen mission
// end and the cameras held still, so that only the kind's own work shows.
class Kind1Update : public KindTest {
protected:
    using G = CameraGlobals;
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr std::uint32_t decelerate = 0x0100, accelerate = 0x0004, both = decelerate | accelerate;
    static constexpr std::uint32_t entry = CraftEffectSet::at(0);

    void add_stand_ins(translated::testing::StandIns& s) override {
        KindTest::add_stand_ins(s);
        add_mode_request_stand_ins(s);
    }
    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + Kind1Block::object_index, 0);
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        write_u16(G::camera_button_bindings + G::decelerate_mask, decelerate);
        write_u16(G::camera_button_bindings + G::accelerate_mask, accelerate);
        write_float(K1::decelerate_step, 0.5f);
        write_float(K1::lowest_target, 2.0f);
        write_float(K1::accelerate_step, 0.75f);
        write_float(K1::highest_target, 10.0f);
        write_float(record + R::speed_rise, 0.25f);
        write_float(record + R::speed_fall, 1.5f);
    }
    void update(std::uint32_t buttons, float target, float speed) {
        write_u16(G::player_buttons_table, buttons);
        write_float(record + R::target_speed, target);
        write_float(record + R::speed, speed);
        write_u8(entry + CraftEffectSet::current_mode, 0);
        stand_ins.clear();
        set_args({block, dt_bits});
        call_game(ovl0_func_800A8E50);
    }
    std::vector<std::string> requests() const { return mode_requests(stand_ins); }
};

TEST_F(Kind1Update, TheButtonsMoveTheTargetWithinItsLimitsAndTheSpeedFollows) {
    struct Case {
        std::uint32_t buttons;
        float target, speed, want_target, want_speed;
    };
    const Case cases[] = {
        {0, 5.0f, 5.0f, 5.0f, 5.0f},               // nothing held: kept
        {decelerate, 5.0f, 5.0f, 4.5f, 4.5f},      // within the fall
        {both, 5.0f, 5.0f, 5.75f, 5.25f},          // accelerate wins; the rise limits the speed
        {decelerate, 2.25f, 4.0f, 2.0f, 2.5f},     // the lowest target; the fall limits the speed
        {0, 1.0f, 2.0f, 2.0f, 2.0f},               // below the lowest with nothing held
        {accelerate, 1.0f, 2.75f, 2.75f, 2.75f},   // raised to the lowest, then the step
        {accelerate, 9.5f, 10.0f, 10.0f, 10.0f},   // the highest target
    };
    for (const Case& c : cases) {
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        update(c.buttons, c.target, c.speed);
        EXPECT_EQ(read_float(record + R::target_speed), c.want_target) << "buttons " << c.buttons << " target " << c.target;
        EXPECT_EQ(read_float(record + R::speed), c.want_speed) << "buttons " << c.buttons << " target " << c.target;
        const std::vector<std::string> want = (c.buttons & accelerate) != 0 ? std::vector<std::string>{"request(0x0, 0x1, 0x0)"}
                                                                            : std::vector<std::string>{};
        EXPECT_EQ(requests(), want) << "buttons " << c.buttons;
    }
}

TEST_F(Kind1Update, WithoutPlayerControlTheThrottleIsLeftAlone) {
    write_u16(record + R::camera_flags, 0);
    update(both, 1.0f, 7.0f);
    EXPECT_EQ(read_float(record + R::target_speed), 1.0f);
    EXPECT_EQ(read_float(record + R::speed), 7.0f);
    EXPECT_TRUE(requests().empty());
}

}  // namespace
