// Handlers and level data pass anything: a block, node, event list, world
// vector, body, wander area or box, hit normal, probe part or chooser
// result outside RDRAM stops with one line naming the routine,
// never a host fault; so do a path follower's frame over control points,
// an event list, a local or global event table or an event outside RDRAM.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_motion/tests/motion_fixture.h"
#include "records/level.h"

namespace {

using namespace mission_motion_testing;

// The first address after 8 MB of RDRAM seen from 0x80000000. Cases subtract a few bytes from it
// to get a record that starts inside RDRAM and runs over its end, which a check of the start
// address alone would let through.
constexpr std::uint32_t past_rdram = 0x80800000u;

// Declared ahead because the two types need each other: BadCase takes the fixture by reference,
// and the fixture's base class needs BadCase complete.
class MotionBadInput;

struct BadCase {
    // Becomes the test's name suffix, so it has to be unique and hold nothing but letters, digits
    // and underscores.
    const char* name;
    // Plants the case and calls the routine.
    std::function<void(MotionBadInput&)> run;
    // A regular expression searched for in the child's stderr, hence the escaped brackets. It may
    // match part of a line, so a shortened address leaves its last digits open.
    const char* message;
};
// Makes gtest show a case by its name; without it the std::function would be dumped as bytes.
void PrintTo(const BadCase& b, std::ostream* os) { *os << b.name; }

// The helpers are public, and the inherited members are made public again at the end, because the
// case lambdas call them from outside the class. They run in the death test's child process, so
// the records they spoil never reach another test.
class MotionBadInput : public MotionTest, public ::testing::WithParamInterface<BadCase> {
public:
    // Zeroes three stack arguments too, so that a routine taking more than four arguments reads
    // known values. Register arguments are not checked here: a bad address goes to the routine as
    // it is.
    void go(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        for (int i = 0; i < 3; ++i) set_stack_arg(i, 0);
        call_game(fn);
    }
    // The node itself is good and counts one event, so the list's address is the one thing wrong
    // with it.
    void node_with_events_at(std::uint32_t list) {
        make_node({0, 0, 0}, {0, 0, 30}, 30.0f);
        write_u32(node + PathRecord::event_count, 1);
        write_u32(node + PathRecord::events, list);
    }
    // Clears the object pointer but leaves the owner's task record valid, so the stop reports the
    // body's address, 0x00000000.
    void without_body() { write_u32(record_of(owner_) + GameTaskRecord::object, 0); }
    // A path follower inside a straight node whose one event is due this
    // frame, its list and tables as good as the case leaves them: the
    // event list at `events`, the local table naming global event 0, the
    // level's global table at `table` holding `event`.
    void following(std::uint32_t table = scratch_start + 0xC00, std::uint32_t event = scratch_start + 0xD00) {
        make_node({0, 0, 0}, {0, 0, 30}, 30.0f, {0.0f});
        // The local table starts 0x10 bytes after local_events_base in the node. The list's event
        // has local number 0, and the halfword 2 bytes into the table gives its global number,
        // also 0.
        write_u32(node + PathRecord::local_events_offset, 0x10);
        write_u16(events + PathEventEntry::local_event, 0);
        write_u16(node + PathRecord::local_events_base + 0x10 + 2, 0);
        write_u32(ObjectGrid::at(ObjectGrid::level), level);
        write_u32(level + LevelFile::placed_records, table);
        // The table or event address may be the very one a case wants to be bad. Writing there
        // from the test would go outside the RDRAM buffer before the routine ran, so addresses
        // outside the scratch area, such as poison_word, are passed on but not written to.
        if (table >= scratch_start && table < scratch_end) write_u32(table, event);
        if (event >= scratch_start && event < scratch_end) write_u16(event, 0);  // a type that does nothing
        // The game's own entry routine sets up the follower. Cases that spoil the node, its list
        // or the level pointer do so after this call, so that the stop comes from the next frame
        // and not from the entry.
        set_args({block, node, fbits(10.0f), fbits(0.5f)});
        for (int i = 0; i < 3; ++i) set_stack_arg(i, 0);
        call_game(ovl0_func_800EB1FC);
        // Has to follow the entry call, so that the event is due whatever the entry left in this
        // field.
        write_float(field(PM::next_event_param), 0.0f);
        write_u16(block + MissionObjectBlock::object_flags, 0);
        // With these terms zero the frame works on known numbers, and the address planted by the
        // case is what stops it.
        for (std::uint32_t f : {PM::sway_amplitude_base, PM::sway_amplitude_override, PM::sway_amplitude, PM::kick_strength,
                                PM::radial_offset, PM::loop_angle, PM::loop_rate, PM::hold_time})
            write_float(field(f), 0.0f);
        write_u8(field(PM::hold_byte_var), 0);
        write_u8(field(PM::hold_word_var), 0);
    }
    // Runs one step of 0.1 through the dispatcher, which picks the routine by the block's mode.
    // The expected messages therefore name the routine that met the bad record, not the
    // dispatcher, unless the block itself is bad.
    void frame() { go(ovl0_func_800EB59C, {block, fbits(0.1f)}); }
    // A wanderer of the mode whose area record is at `area`.
    void wandering(std::uint32_t mode, std::uint32_t area) {
        // The mode decides which routine reads the area: wander_centre is expected to stop in
        // ovl0_func_800E69C4 and wander_box in ovl0_func_800E6EF4.
        set_mode(mode);
        write_u32(field(WanderMotion::wander_area), area);
        frame();
    }
    // An estimate from a flat hit, the normal at `normal`, the probe part at
    // `probe_part`.
    void estimating(GeneratedFunction* fn, std::uint32_t normal, std::uint32_t probe_part) {
        // The good normal is planted even when the case passes another address; a case that passes
        // hit_normal thus has its probe part as the only bad address.
        put(hit_normal, {0, 1, 0});
        go(fn, {0, normal, fbits(10.0f), probe_part});
    }
    static constexpr std::uint32_t hit_normal = scratch_start + 0xF00;
    // This part lies inside the block, so the chooser, which is handed just the block, reads the
    // grid written through this address.
    static constexpr std::uint32_t probe_part = block + MissionObjectBlock::motion_block + PursuitMotion::probe_parameters;
    static constexpr std::uint32_t level = scratch_start + 0xE00;
    using MotionTest::block;
    using MotionTest::make_node;
    using MotionTest::node;
    using MotionTest::set_mode;
    using MotionTest::field;
    using MotionTest::write_u32;
    using MotionTest::write_u8;
};

TEST_P(MotionBadInput, StopsWithOneLine) {
    // The threadsafe style starts the test binary afresh for the child instead of carrying on from
    // a fork, so the fixture is set up again there before the case runs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadCase& b = GetParam();
    // Exit code 1 together with the message tells an orderly stop from a host fault, which would
    // end the child by a signal; a routine that simply returns fails as well. Only stderr is
    // searched, so stdout has to be redirected before the case runs.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

// The address in a message is the start of the record, even if only its tail is outside: a node at
// 0x80800000 - 0x10 is reported as 0x807FFFF0.
INSTANTIATE_TEST_SUITE_P(
    Records, MotionBadInput,
    ::testing::Values(
        BadCase{"dispatch_block_past_rdram", [](MotionBadInput& t) { t.go(ovl0_func_800EB59C, {past_rdram, 0}); },
                "\\[aesk\\] ovl0_func_800EB59C: record outside RDRAM at 0x80800000"},
        BadCase{"setter_block_past_rdram", [](MotionBadInput& t) { t.go(ovl0_func_800EB67C, {past_rdram - 8, 1, 0}); },
                "\\[aesk\\] ovl0_func_800EB67C: record outside RDRAM at 0x807FFFF8"},
        BadCase{"node_past_rdram",
                [](MotionBadInput& t) { t.go(ovl0_func_800EB004, {MotionBadInput::block, past_rdram - 0x10, 0, 0}); },
                "\\[aesk\\] ovl0_func_800EB004: record outside RDRAM at 0x807FFFF0"},
        BadCase{"node_at_zero", [](MotionBadInput& t) { t.go(ovl0_func_800EB1FC, {MotionBadInput::block, 0, 0, 0}); },
                "\\[aesk\\] ovl0_func_800EB1FC: record outside RDRAM at 0x00000000"},
        BadCase{"event_list_outside_rdram",
                [](MotionBadInput& t) {
                    // The poison word, 0x7FBADBAD, lies below 0x80000000 and so outside RDRAM at
                    // the lower end, where the past_rdram cases test the upper one.
                    t.node_with_events_at(MissionTest::poison_word);
                    t.go(ovl0_func_800EB004, {MotionBadInput::block, MotionBadInput::node, 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB004: record outside RDRAM at 0x7FBADBAD"},
        BadCase{"entry_without_a_body",
                [](MotionBadInput& t) {
                    // The node is good here, so the zero in the message is the missing body's
                    // address, unlike in node_at_zero.
                    t.make_node({0, 0, 0}, {0, 0, 30}, 30.0f);
                    t.without_body();
                    t.go(ovl0_func_800EB1FC, {MotionBadInput::block, MotionBadInput::node, 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB1FC: record outside RDRAM at 0x00000000"},
        BadCase{"wander_entry_without_a_body",
                [](MotionBadInput& t) {
                    t.without_body();
                    t.go(ovl0_func_800EB4A0, {MotionBadInput::block, 0, 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB4A0: record outside RDRAM at 0x00000000"},
        BadCase{"speed_change_without_a_node",
                [](MotionBadInput& t) {
                    // The stored speed of 0 differs from the requested 5, so there is a real
                    // change to make when the routine meets the null path.
                    t.set_mode(1);
                    t.write_u32(t.field(PM::speed), 0);
                    t.write_u32(t.field(PM::path), 0);
                    t.go(ovl0_func_800EB6BC, {MotionBadInput::block, fbits(5.0f), 0, 0});
                },
                "\\[aesk\\] ovl0_func_800EB6BC: record outside RDRAM at 0x00000000"},
        BadCase{"kick_vector_past_rdram",
                [](MotionBadInput& t) {
                    // The vector's x would fill the last word of RDRAM, with y and z beyond it.
                    t.set_mode(1);
                    t.write_u32(t.field(PM::kick_strength), 0);
                    t.go(ovl0_func_800EB7B8, {MotionBadInput::block, past_rdram - 4});
                },
                "\\[aesk\\] ovl0_func_800EB7B8: record outside RDRAM at 0x807FFFFC"},
        BadCase{"sweep_without_a_body",
                [](MotionBadInput& t) {
                    t.without_body();
                    t.go(ovl0_func_800EB8F0, {MotionBadInput::block, fbits(1.0f), 0});
                },
                "\\[aesk\\] ovl0_func_800EB8F0: record outside RDRAM at 0x00000000"},
        BadCase{"control_points_outside_rdram",
                [](MotionBadInput& t) {
                    // The address is held both in the motion's fields and in the node, so both are
                    // spoilt. The message leaves the last two digits open, which also admits an
                    // address a little way into the points.
                    t.following();
                    t.write_u32(t.field(PM::points), MissionTest::poison_word);
                    t.write_u32(MotionBadInput::node + PathRecord::points, MissionTest::poison_word);
                    t.frame();
                },
                "\\[aesk\\] func_800139E8: record outside RDRAM at 0x7FBADB"},
        BadCase{"frame_event_list_outside_rdram",
                [](MotionBadInput& t) {
                    t.following();
                    t.write_u32(MotionBadInput::node + PathRecord::events, MissionTest::poison_word);
                    t.frame();
                },
                "\\[aesk\\] ovl0_func_800E5C24: record outside RDRAM at 0x7FBADBAD"},
        BadCase{"local_event_table_past_rdram",
                [](MotionBadInput& t) {
                    // The offset is added to an address inside the node, so the address reported
                    // depends on where the node lies; the message fixes only its first digits.
                    t.following();
                    t.write_u32(MotionBadInput::node + PathRecord::local_events_offset, 0x00200000u);
                    t.frame();
                },
                "\\[aesk\\] ovl0_func_800E5C24: record outside RDRAM at 0x80"},
        BadCase{"no_level_for_the_global_table",
                [](MotionBadInput& t) {
                    // The level pointer itself is null, so the stop comes before any table address
                    // can be read from the level.
                    t.following();
                    t.write_u32(ObjectGrid::at(ObjectGrid::level), 0);
                    t.frame();
                },
                "\\[aesk\\] ovl0_func_800E5C24: record outside RDRAM at 0x00000000"},
        BadCase{"global_event_table_outside_rdram",
                [](MotionBadInput& t) {
                    // The level record is good and holds the bad table address; following() leaves
                    // the table unwritten.
                    t.following(MissionTest::poison_word);
                    t.frame();
                },
                "\\[aesk\\] ovl0_func_800E5C24: record outside RDRAM at 0x7FBADBAD"},
        BadCase{"event_outside_rdram",
                [](MotionBadInput& t) {
                    // The event's type halfword just fits into the last two bytes of RDRAM and the
                    // rest does not. The lookup through both tables succeeds, so the stop names a
                    // different routine from the table cases.
                    t.following(MissionTest::scratch_start + 0xC00, past_rdram - 2);
                    t.frame();
                },
                "\\[aesk\\] ovl0_func_800E57C8: record outside RDRAM at 0x807FFFFE"},
        // Wandering: the area and box records are level data.
        BadCase{"wander_block_past_rdram", [](MotionBadInput& t) { t.go(ovl0_func_800E69C4, {past_rdram, 0}); },
                "\\[aesk\\] ovl0_func_800E69C4: record outside RDRAM at 0x80800000"},
        BadCase{"area_past_rdram", [](MotionBadInput& t) { t.wandering(MotionMode::wander_centre, past_rdram - 0x10); },
                "\\[aesk\\] ovl0_func_800E69C4: record outside RDRAM at 0x807FFFF0"},
        BadCase{"area_at_zero", [](MotionBadInput& t) { t.wandering(MotionMode::wander_centre, 0); },
                "\\[aesk\\] ovl0_func_800E69C4: record outside RDRAM at 0x00000000"},
        BadCase{"box_past_rdram", [](MotionBadInput& t) { t.wandering(MotionMode::wander_box, past_rdram - 0x30); },
                "\\[aesk\\] ovl0_func_800E6EF4: record outside RDRAM at 0x807FFFD0"},
        BadCase{"box_at_zero", [](MotionBadInput& t) { t.wandering(MotionMode::wander_box, 0); },
                "\\[aesk\\] ovl0_func_800E6EF4: record outside RDRAM at 0x00000000"},
        // The probe grid: no write past its 21 cells, no result out of RDRAM.
        BadCase{"level_normal_outside_rdram",
                [](MotionBadInput& t) {
                    t.estimating(ovl0_func_800E78B4, MissionTest::poison_word, MotionBadInput::probe_part);
                },
                "\\[aesk\\] ovl0_func_800E78B4: record outside RDRAM at 0x7FBADBAD"},
        BadCase{"level_grid_past_rdram",
                [](MotionBadInput& t) { t.estimating(ovl0_func_800E78B4, MotionBadInput::hit_normal, past_rdram - 0x20); },
                "\\[aesk\\] ovl0_func_800E78B4: record outside RDRAM at 0x807FFFE0"},
        BadCase{"lower_grid_past_rdram",
                [](MotionBadInput& t) { t.estimating(ovl0_func_800E84D4, MotionBadInput::hit_normal, past_rdram - 0x24); },
                "\\[aesk\\] ovl0_func_800E84D4: record outside RDRAM at 0x807FFFDC"},
        BadCase{"chooser_block_past_rdram",
                [](MotionBadInput& t) {
                    // Both results point at valid scratch memory, which leaves the block as the
                    // only bad address.
                    t.go(ovl0_func_800E97F4, {past_rdram - 8, 0, MotionBadInput::hit_normal, MotionBadInput::hit_normal});
                },
                "\\[aesk\\] ovl0_func_800E97F4: record outside RDRAM at 0x807FFFF8"},
        BadCase{"chooser_result_past_rdram",
                [](MotionBadInput& t) {
                    // A centre cell of 0xFF is the clear way, so the chooser has a result to
                    // store. The pitch address leaves room for two of the float's four bytes,
                    // while the yaw address is good.
                    t.write_u8(MotionBadInput::probe_part + ProbeParameters::grid + ProbeGrid::centre, 0xFF);
                    t.go(ovl0_func_800E97F4, {MotionBadInput::block, 0, past_rdram - 2, MotionBadInput::hit_normal});
                },
                "\\[aesk\\] ovl0_func_800E97F4: record outside RDRAM at 0x807FFFFE"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
