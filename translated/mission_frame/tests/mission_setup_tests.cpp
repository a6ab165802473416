// The set-up's first services in their order, in the cameras' world: from
// the random seed to the render state's blends, up to the text file's open,
// which needs the game's files (the test ends there, in a child process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/game_progress.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::CallRecorder;

// Runs ovl0_func_800EBE10 in a child process and checks which of a fixed set of routines it
// enters, and in what order, before it reaches func_8004D080. SetUp builds the mission world and
// plants the progress bytes, then each test writes the screen depth or progress flags that steer
// the run. services_of builds the expected list for that choice, and expect_first_services
// compares it with the recorded one.
class SetUpOrder : public MissionWorld {
protected:
    void add_world_stand_ins() override {
        // Has to be added through this hook, because the base set-up binds the world right after
        // calling it.
        stand_ins.add({"WORD RESET", mission_word_reset_entry, translated::section_overlay0, 0, {}, {}, {}, {}});
    }
    void SetUp() override {
        MissionWorld::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is checked
        // here before memory is written.
        if (HasFatalFailure()) return;
        write_u8(GameProgress::address + GameProgress::scene_variant, 0);
        write_u8(GameProgress::address + GameProgress::mission_index, 1);
        write_u8(GameProgress::address + GameProgress::mission_setting, 1);
    }
    // The set-up's calls of these routines until the text file's open; the
    // child process ends 0 when they are `expected`, else 1 with the list.
    void expect_first_services(const std::vector<std::string>& expected) {
        // Calls outside this set are ignored. The seeding and deep-colour routines are listed even
        // for runs that should not make them, so an unwanted call breaks the comparison.
        static const std::vector<std::string_view> services = {
            "func_80003B90", "func_80035930",      "func_80037124",      "func_80053E30",      "func_8004DBE0",
            "func_80012988", "func_8004C218",      "func_8004C454",      "func_8005AE00",      "ovl0_func_800EBAEC",
            "ovl0_func_800DDF98", "ovl0_func_800EBCF4", "func_800376E0", "func_800610F8",      "func_80012A50",
            "func_80012A78"};
        // In this style the child starts the test program afresh and runs the test's set-up again
        // before the statement below.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                std::vector<std::string> seen;
                CallRecorder recorder(rdram, ctx);
                recorder.entered = [&](std::string_view name) {
                    for (std::string_view s : services) {
                        // Repeated calls are kept, so func_80012A50 entered twice gives two
                        // entries.
                        if (name == s) seen.emplace_back(name);
                    }
                    // The hook acts on entry, so the child ends before this routine does any work.
                    // A run that never gets here returns from the statement and fails the test.
                    if (name != "func_8004D080") return;
                    if (seen == expected) {
                        std::fprintf(stderr, "the first services in their order\n");
                        std::_Exit(0);
                    }
                    // The child's stderr appears in the failure message, which shows the order
                    // actually seen.
                    for (const std::string& s : seen) std::fprintf(stderr, "%s\n", s.c_str());
                    std::_Exit(1);
                };
                recorder.trace(true);
                call(ovl0_func_800EBE10);
            },
            ::testing::ExitedWithCode(0), "the first services in their order");
    }
    // Gives 14 names for a plain run, 15 when seeded, with the seed first, and 16 for deep colour,
    // with two more at the end.
    static std::vector<std::string> services_of(bool seeded, bool deep_colour) {
        std::vector<std::string> s;
        if (seeded) s.push_back("func_80003B90");
        for (const char* n : {"func_80035930", "func_80037124", "func_80053E30", "func_8004DBE0", "func_80012988", "func_8004C218",
                              "func_8004C454", "func_8005AE00", "ovl0_func_800EBAEC", "ovl0_func_800DDF98", "ovl0_func_800EBCF4",
                              "func_800376E0", "func_800610F8", "func_80012A50"}) {
            s.push_back(n);
        }
        if (deep_colour) {
            s.push_back("func_80012A50");
            s.push_back("func_80012A78");
        }
        return s;
    }
};

TEST_F(SetUpOrder, ThePlainSetUpsFirstServices) {
    write_u16(BootConfig::address + BootConfig::bits_per_pixel, 16);
    expect_first_services(services_of(false, false));
}

TEST_F(SetUpOrder, ADemoSeedsTheRandomNumbersFirst) {
    write_u16(BootConfig::address + BootConfig::bits_per_pixel, 16);
    // The world's set-up cleared the flags, so this bit alone makes the difference from the plain
    // case.
    write_u32(GameProgress::address + GameProgress::flags, progress_recorded_mode);
    expect_first_services(services_of(true, false));
}

TEST_F(SetUpOrder, AMenuMissionSeedsTheRandomNumbersFirst) {
    write_u16(BootConfig::address + BootConfig::bits_per_pixel, 16);
    write_u32(GameProgress::address + GameProgress::flags, progress_menu_mission);
    expect_first_services(services_of(true, false));
}

TEST_F(SetUpOrder, ADeeperScreenBlendsPlainly) {
    write_u16(BootConfig::address + BootConfig::bits_per_pixel, 32);
    expect_first_services(services_of(false, true));
}

}  // namespace
