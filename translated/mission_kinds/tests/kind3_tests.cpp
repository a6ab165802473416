// The class-3 kind's set-up: its constants, energy and cleared state, the
// boost and heat ended, the lock dropped, and its two flap nodes found by
// name (or, when the model lacks one, left unposed with one line).
#include "mission_kinds/tests/kinds_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/game_progress.h"

namespace {

using namespace kinds_testing;
using K3 = Kind3Constants;
using B3 = Kind3Block;

class Kind3Test : public CommonSetUpTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000;
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3800;
    static constexpr std::uint32_t names = scratch_start + 0x3900, index = scratch_start + 0x3A00;
    static constexpr std::uint32_t rest = scratch_start + 0x3B00;
    static constexpr std::uint32_t part_count = 4;
    // Parts 2 and 3 are the flaps, named in the order the set-up asks.
    static constexpr std::uint32_t flap_parts[B3::flap_count] = {3, 2};

    void SetUp() override {
        CommonSetUpTest::SetUp();
        if (HasFatalFailure()) return;
        for (const KindStateConstant& c : K3::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K3::energy, 30.0f);
        write_float(K3::energy_option, 45.0f);
        write_cstring(K3::flap_names[0], "flap_l");
        write_cstring(K3::flap_names[1], "flap_r");
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, 0);
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, part_count);
        for (std::uint32_t p = 0; p < part_count; ++p)
            write_u32(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, rest + ModelTreeNode::size * p);
        write_u32(model + ModelRecord::part_names, names);
        name_parts({"hull", "flap_r", "flap_l"});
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
        call_game(ovl0_func_800AA080);
    }
};

TEST_F(Kind3Test, TheSetUpGivesTheClassItsConstantsAndFlaps) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_float(record + R::boost_timer, 2.0f);
        write_u16(record + R::gun_alternation, 3);
        write_u32(record + R::fire_mode, 1);
        for (std::uint32_t c = 0; c < B3::size; c += 4) write_u32(block + c, 0x01010101);
        write_u32(block + B3::object_index, 9);
        write_float(block + B3::heat, 1.5f);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 3u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 45.0f : 30.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 45.0f : 30.0f);
        for (const KindStateConstant& c : K3::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u32(record + R::boost_timer), 0u) << "a re-set-up ends a boost";
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 1u) << "the re-set-up keeps the fire mode";
        EXPECT_EQ(read_u32(block + B3::object_index), 0u);
        EXPECT_EQ(read_u32(block + B3::heat), 0u);
        EXPECT_EQ(read_u8(block + B3::overheated), 0u);
        EXPECT_EQ(read_u8(block + B3::fire_blocked), 0u);
        EXPECT_EQ(read_u16(block + B3::target), B3::no_target);
        // The spin and the shot counter are the block's own: kept.
        EXPECT_EQ(read_u32(block + B3::spin), 0x01010101u);
        EXPECT_EQ(read_u8(block + B3::shot_counter), 1u);
        EXPECT_EQ(read_u32(block + B3::aim), 0x01010101u);
        for (std::uint32_t f = 0; f < B3::flap_count; ++f) {
            EXPECT_EQ(read_u32(block + B3::flap_node + 4 * f), instance + ModelInstance::part(flap_parts[f])) << "flap " << f;
            EXPECT_EQ(read_u32(block + B3::flap_rest + 4 * f), rest + ModelTreeNode::size * flap_parts[f]) << "flap " << f;
        }
    }
}

// The kind's block is handed over cleared, so the first twin shot starts
// with the barrels' spin and the counter at 0.
TEST_F(Kind3Test, AClearedBlockStartsTheSpinAndCounterAtZero) {
    for (std::uint32_t c = 0; c < B3::size; c += 4) write_u32(block + c, 0);
    set_up(1);
    EXPECT_EQ(read_u32(block + B3::spin), 0u);
    EXPECT_EQ(read_u8(block + B3::shot_counter), 0u);
}

TEST_F(Kind3Test, AModelWithoutAFlapLeavesItUnposedWithOneLine) {
    struct Case {
        std::vector<std::string> parts;
        std::uint32_t first, second;
    };
    const Case cases[] = {{{"hull", "gun", "flap_l"}, instance + ModelInstance::part(3), 0},
                          {{"hull", "flap_r", "gun"}, 0, instance + ModelInstance::part(2)},
                          {{"hull", "gun", "tail"}, 0, 0}};
    for (const Case& c : cases) {
        name_parts(c.parts);
        testing::internal::CaptureStdout();
        set_up(1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(read_u32(block + B3::flap_node), c.first);
        EXPECT_EQ(read_u32(block + B3::flap_node + 4), c.second);
        EXPECT_NE(out.find("[aesk] ovl0_func_800AA080: the model lacks a flap part"), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

}  // namespace
