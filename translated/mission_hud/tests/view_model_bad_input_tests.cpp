// Light lists and their names are mission data that mods can change: a
// list, a name or a name's letter outside RDRAM stops with one line naming
// the routine that reads it (a name the part finder's own), and a craft type past the per-craft tables reads what RDRAM
// holds there.
#include "mission_hud/tests/view_model_fixture.h"

#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using namespace view_model_test;

constexpr std::uint32_t outside = 0x80900000u;

class ViewModelBadInput;

struct BadLights {
    const char* name;
    std::function<void(ViewModelBadInput&)> plant;
    bool step;  // the frame's light step, else the set-up
    const char* message;
};
void PrintTo(const BadLights& b, std::ostream* o) { *o << b.name; }

class ViewModelBadInput : public ViewModelTest, public ::testing::WithParamInterface<BadLights> {
public:
    void list_at(std::uint32_t a) { write_u32(D::light_list(lit_craft), a); }
    // A light whose name is at a, with a part for the finder to compare it
    // with (no part: the finder reads no name).
    void name_at(std::uint32_t a, const std::string& part = "lamp0r") {
        add_light(0, "lamp0r", 0);
        add_part(0, part);
        write_u32(list + LightListEntry::name, a);
    }
    // Four letters and no end before RDRAM's, a part name they begin.
    void unterminated_name() {
        for (std::uint32_t a = 0x80800000u - 4; a < 0x80800000u; ++a) write_u8(a, 'l');
        name_at(0x80800000u - 4, "llllllll");
    }
    void one_light() {
        style(0, {1.0f, 1.0f, 1.0f, 1.0f});
        add_light(0, "lamp0r", 0);
        add_part(0, "lamp0r");
        lights_set_up(lit_craft);
        ASSERT_EQ(read_u8(block + B::light_count), 1u);
    }
    using ViewModelTest::write_u32;
    void run(bool step) {
        if (step)
            lights_step(lit_craft, 0.25f);
        else
            lights_set_up(lit_craft);
    }
};

TEST_P(ViewModelBadInput, StopsWithOneLineNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadLights& b = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.plant(*this);
            run(b.step);
        },
        ::testing::ExitedWithCode(1), b.message);
}

INSTANTIATE_TEST_SUITE_P(
    Lights, ViewModelBadInput,
    ::testing::Values(
        BadLights{"set_up_list_outside",
                  [](ViewModelBadInput& t) { t.list_at(outside); }, false,
                  "\\[aesk\\] ovl0_func_800B7D60: record outside RDRAM at 0x80900000"},
        BadLights{"step_list_outside",
                  [](ViewModelBadInput& t) {
                      t.one_light();
                      t.list_at(outside);
                  },
                  true, "\\[aesk\\] ovl0_func_800B7E7C: record outside RDRAM at 0x80900000"},
        BadLights{"list_running_past_rdram",
                  [](ViewModelBadInput& t) { t.list_at(0x80800000u - 4); }, false,
                  "\\[aesk\\] ovl0_func_800B7D60: record outside RDRAM at 0x807FFFFC"},
        BadLights{"set_up_name_outside",
                  [](ViewModelBadInput& t) { t.name_at(outside); },
                  false, "\\[aesk\\] func_80050D5C: record outside RDRAM at 0x80900000"},
        BadLights{"set_up_name_unterminated_at_the_end",
                  [](ViewModelBadInput& t) { t.unterminated_name(); },
                  false, "\\[aesk\\] func_80050D5C: record outside RDRAM at 0x80800000"},
        BadLights{"step_letter_outside",
                  [](ViewModelBadInput& t) {
                      t.one_light();
                      t.write_u32(t.list + LightListEntry::name, 0x80800000u - 2);
                  },
                  true, "\\[aesk\\] ovl0_func_800B7E7C: record outside RDRAM at 0x80800003"}),
    [](const ::testing::TestParamInfo<BadLights>& i) { return std::string(i.param.name); });

// The craft type is a byte: its table entries all lie in RDRAM, and a type
// past the six craft reads whatever list pointer RDRAM holds there.
TEST_F(ViewModelTest, ACraftTypePastTheTablesReadsWhatRdramHoldsThere) {
    style(0, {1.0f, 1.0f, 1.0f, 1.0f});
    add_light(0, "lamp0w", 0);
    add_part(0, "lamp0w");
    write_u32(D::light_list(255), list);
    lights_set_up(255);
    EXPECT_EQ(read_u8(block + B::light_count), 1u);
    lights_step(255, 2.0f);
    EXPECT_EQ(read_u8(block + B::phase(0)), 1u);
    write_u32(D::light_list(255), 0);
}

}  // namespace
