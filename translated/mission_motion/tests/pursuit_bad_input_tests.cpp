// Level and game data hand pursuit flight anything: an area name, a body, a
// view's camera outside RDRAM, a probe group outside the list heads or a
// group list without its end each stop with one line naming the routine;
// a NaN target is flown at by the float rules, with no host trap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_motion/tests/pursuit_fixture.h"
#include "records/camera.h"
#include "records/object_state_record.h"

namespace {

using namespace mission_motion_testing;
using M = PursuitMotion;

// The first address after 8 MB of RDRAM mapped from 0x80000000, so a record that starts here lies
// wholly outside.
constexpr std::uint32_t past_rdram = 0x80800000u;
constexpr std::uint32_t no_name = MissionTest::scratch_start + 0x6200;
constexpr std::uint32_t target_frame = ObjectStateRecord::at(0) + ObjectStateRecord::position;

// Declared ahead because BadCase::run takes a reference to the fixture, while the fixture's
// parameter type is BadCase.
class PursuitBadInput;
// The message is a regular expression searched for in the child's stderr, so the brackets of the
// "[aesk]" prefix are escaped in the cases.
struct BadCase {
    const char* name;
    std::function<void(PursuitBadInput&)> run;
    const char* message;
};
void PrintTo(const BadCase& b, std::ostream* os) { *os << b.name; }

// The using declarations make protected members of PursuitTest public, since the cases' lambdas
// are not members and could not call them otherwise.
class PursuitBadInput : public PursuitTest, public ::testing::WithParamInterface<BadCase> {
public:
    using PursuitTest::block;
    using PursuitTest::call_game;
    using PursuitTest::group_list;
    void fan_frame() {
        set_args({block, 0});
        call_game(ovl0_func_800E8CB0);
    }
    // The empty string is written at no_name whatever address is passed: no_name enters with an
    // empty name, another address tests the read of the name.
    void enter(std::uint32_t name) {
        write_u8(no_name, 0);
        set_args({block, name, fbits(20.0f), fbits(2.0f)});
        set_stack_arg(0, 0);
        call_game(ovl0_func_800E75B0);
    }
    // Fills most_entries entries with a valid group and writes no end byte, so only the walk's own
    // bound can stop it.
    void endless_group_list() {
        for (std::uint32_t i = 0; i < ProbeGroupList::most_entries; ++i) {
            write_u8(ProbeGroupList::address + ProbeGroupList::entry_size * i + ProbeGroupList::group, probe_group);
            write_u8(ProbeGroupList::address + ProbeGroupList::entry_size * i + ProbeGroupList::test, 1);
        }
    }
    void without_body() { write_u32(record_of(owner_) + GameTaskRecord::object, 0); }
    // Asks for the objects test alone, which walks the group list; the distance and normal outs
    // are zero here, unlike in PursuitTest::cast.
    void cast_objects() {
        put(origin, {0, 900, 200});
        put(direction, {1, 0, 0});
        set_args({origin, direction, owner_, handle_out});
        const std::uint32_t words[] = {fbits(length), 0, 0, 0, RayCast::objects, flags_out};
        for (int i = 0; i < 6; ++i) set_stack_arg(i, words[i]);
        call_game(ovl0_func_800E3610);
    }
    // A live target just ahead: the close-pursuit rules read the camera.
    void fly_at_a_target(std::uint32_t camera) {
        // Entry comes first with a usable name, so that the stop is reported by the flight routine
        // and not by the entry.
        enter(no_name);
        const std::uint32_t t = create(5);
        tasks_.push_back(t);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(t));
        put(target_frame, {50, 900, 200});
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        set_args({block, fbits(0.05f)});
        call_game(ovl0_func_800E9F18);
    }
};

TEST_P(PursuitBadInput, StopsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadCase& b = GetParam();
    // The statement runs in a child process, so the stop ends the child and not the test program.
    // Only stderr is matched, hence the redirection first; exit code 1 tells an orderly stop from
    // a signal.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

// The last camera starts inside RDRAM, at 0x80800000 - 8 = 0x807FFFF8, but has only 8 bytes before
// the end: the check must cover what is read of the record, not just its start.
INSTANTIATE_TEST_SUITE_P(
    Records, PursuitBadInput,
    ::testing::Values(
        BadCase{"area_name_past_rdram", [](PursuitBadInput& t) { t.enter(past_rdram); },
                "\\[aesk\\] ovl0_func_800E75B0: record outside RDRAM at 0x80800000"},
        BadCase{"entry_without_a_body",
                [](PursuitBadInput& t) {
                    t.without_body();
                    t.enter(no_name);
                },
                "\\[aesk\\] ovl0_func_800E75B0: record outside RDRAM at 0x00000000"},
        BadCase{"fan_without_a_body",
                [](PursuitBadInput& t) {
                    t.without_body();
                    t.fan_frame();
                },
                "\\[aesk\\] ovl0_func_800E8CB0: record outside RDRAM at 0x00000000"},
        BadCase{"group_outside_the_list_heads",
                [](PursuitBadInput& t) {
                    // The count is the first index after the heads: 0x20 in the message, so groups
                    // 0 to 31 have a head.
                    t.group_list({{ObjectListHeads::count, 1}});
                    t.cast_objects();
                },
                "\\[aesk\\] ovl0_func_800E3610: probe group outside the list heads 0x00000020"},
        BadCase{"group_list_without_its_end",
                [](PursuitBadInput& t) {
                    t.endless_group_list();
                    t.cast_objects();
                },
                "\\[aesk\\] ovl0_func_800E3610: probe group list without its end at 0x800FCF30"},
        BadCase{"view_camera_at_zero", [](PursuitBadInput& t) { t.fly_at_a_target(0); },
                "\\[aesk\\] ovl0_func_800E9F18: record outside RDRAM at 0x00000000"},
        BadCase{"view_camera_past_rdram", [](PursuitBadInput& t) { t.fly_at_a_target(past_rdram - 8); },
                "\\[aesk\\] ovl0_func_800E9F18: record outside RDRAM at 0x807FFFF8"}),
    [](const auto& info) { return std::string(info.param.name); });

using PursuitNaN = PursuitBadInput;

// PursuitNaN is the parameterised fixture under another suite name; a plain TEST_F has no
// parameter, so GetParam must not be called here.
TEST_F(PursuitNaN, ATargetAtNaNIsFlownAtByTheFloatRules) {
    enter(no_name);
    const std::uint32_t t = create(5);
    tasks_.push_back(t);
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(t));
    put(target_frame, {std::nanf(""), 900, 200});
    constexpr std::uint32_t camera = MissionTest::scratch_start + 0x6000;
    write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
    write_u32(camera + CameraRecord::slot, 9);
    write_u16(camera + CameraRecord::flags, 0);
    // Several frames, so that whatever the first one stores from the NaN is read again by the
    // next.
    for (int i = 0; i < 5; ++i) {
        set_args({block, fbits(0.05f)});
        call_game(ovl0_func_800E9F18);
    }
    EXPECT_EQ(mode(), MotionMode::pursuit);
}

}  // namespace
