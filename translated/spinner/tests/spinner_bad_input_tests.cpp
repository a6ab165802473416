// The spinner given records outside RDRAM stops with one line naming the
// routine, never a host fault; a heap without room for its block or a
// model it cannot make ends the object with one line; a burst slot that
// is neither piece's does nothing.
#include <functional>

#include "heap/heap.h"
#include "records/addresses.h"
#include "records/heap_block.h"
#include "spinner/tests/spinner_fixture.h"

namespace {

using namespace spinner_test;

// RDRAM of 8 MB ends at 0x80800000, so this address lies one megabyte past it.
constexpr std::uint32_t outside = 0x80900000u;

// The using lines make these fixture members public, because the lambdas in the case table are not
// members of the class and could not reach them otherwise.
class SpinnerInputs : public SpinnerTest {
public:
    using SpinnerTest::call_v0;
    using SpinnerTest::hit_at;
    using SpinnerTest::message;
    using SpinnerTest::motion;
    using SpinnerTest::record_of;
    using SpinnerTest::self;
    using SpinnerTest::step;
    using SpinnerTest::write_u32;
    // Builds a hit whose addresses are all valid, with a zeroed motion record, then lets plant
    // spoil one word before the message goes out. Plant has to run last, or the defaults would
    // overwrite what it wrote.
    void hit_with(std::function<void(SpinnerInputs&)> plant) {
        write_u16(hit_at + HitRecord::sender, none);
        write_u16(hit_at + HitRecord::kind, 9);
        write_u32(hit_at + HitRecord::motion, motion);
        for (std::uint32_t a = 0; a < CollisionHit::size; a += 4) write_u32(motion + a, 0);
        plant(*this);
        message(task_msg_hit, hit_at);
    }
};

// One row of the table: name becomes the test's suffix, act provokes the stop, and message is a
// regular expression for the line printed.
struct StopCase {
    const char* name;
    std::function<void(SpinnerInputs&)> act;
    const char* message;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SpinnerStops : public SpinnerInputs, public ::testing::WithParamInterface<StopCase> {};

// EXPECT_EXIT runs the block in a child process, so what a case spoils in memory does not reach
// the next one. It matches stderr alone, hence the redirection before act. Death by a signal fails
// the test, since exit code 1 is required.
TEST_P(SpinnerStops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

// Shared by the cases where func_8006C620 itself must be named. The hitters_motion case leaves the
// routine out of its pattern and checks the address alone.
constexpr const char* outside_line = "func_8006C620.*record outside RDRAM at 0x80900000";

INSTANTIATE_TEST_SUITE_P(
    Inputs, SpinnerStops,
    ::testing::Values(
        StopCase{"placement", [](SpinnerInputs& t) { t.message(task_msg_create, outside); }, outside_line},
        StopCase{"time_step", [](SpinnerInputs& t) { t.message(task_msg_step, outside); }, outside_line},
        StopCase{"draw_context", [](SpinnerInputs& t) { t.message(task_msg_draw, outside); }, outside_line},
        StopCase{"hit", [](SpinnerInputs& t) { t.message(task_msg_hit, outside); }, outside_line},
        StopCase{"hitters_motion",
                 [](SpinnerInputs& t) { t.hit_with([](SpinnerInputs& u) { u.write_u32(u.hit_at + HitRecord::motion, outside); }); },
                 "record outside RDRAM at 0x80900000"},
        StopCase{"part_name",
                 [](SpinnerInputs& t) {
                     // The motion record stays valid here and just its surface word points
                     // outside, so the stop has to come from following that word.
                     t.hit_with([](SpinnerInputs& u) { u.write_u32(u.motion + CollisionHit::surface, outside); });
                 },
                 outside_line},
        StopCase{"report", [](SpinnerInputs& t) { t.message(K::msg_report, outside); }, outside_line},
        StopCase{"block",
                 [](SpinnerInputs& t) {
                     // The end message carries no address of its own; the bad one is the block
                     // pointer held in the task record.
                     t.write_u32(t.record_of(t.self) + GameTaskRecord::data, outside);
                     t.message(task_msg_end);
                 },
                 outside_line},
        StopCase{"task_record",
                 [](SpinnerInputs& t) { t.call_v0(func_8006C620, {outside, task_msg_step, t.step}); }, outside_line},
        StopCase{"setting_word",
                 [](SpinnerInputs& t) {
                     // The word planted is an index, not an address. What falls outside is the
                     // address worked out from it, so the pattern gives no number.
                     t.write_u32(mission_setting_index, 0x00100000u);
                     t.call_v0(func_8006DD4C, {t.record_of(t.self)});
                 },
                 "func_8006DD4C.*record outside RDRAM"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// These cases return to the caller instead of leaving the process, so they run in the test's own
// process and capture stdout directly.
class SpinnerBadInput : public SpinnerTest {};

// Heap blocks and models follow the objects' rule: without one, one line
// and the object ends.
TEST_F(SpinnerBadInput, AFullHeapEndsTheObjectWithOneLine) {
    // A hand-made heap: one free block of 256 bytes, then an end marker straight after it. The
    // request is for 532 bytes, so the single free block is too small.
    constexpr std::uint32_t heap_area = 0x80620000u;
    const std::uint32_t fresh = create(100, 4);
    write_u32(record_of(fresh) + GameTaskRecord::data, 0);
    write_u16(heap_area + HeapBlock::flags, translated::heap::flag_free);
    write_u32(heap_area + HeapBlock::size, 256);
    const std::uint32_t end = heap_area + HeapBlock::header_size + 256;
    write_u16(end + HeapBlock::flags, translated::heap::flag_end);
    write_u32(end + HeapBlock::size, 0);
    // Both heads are replaced, the second with null, so that the search cannot find room in the
    // fixture's own heap.
    write_u32(heap_main_head, heap_area);
    write_u32(heap_second_head, 0);
    deliveries.clear();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(call_v0(func_8006C620, {record_of(fresh), task_msg_create, placement}), 1u);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_8006C620: the game heap has no block of 532 bytes"), std::string::npos) << out;
    EXPECT_TRUE(ended(fresh));
}

TEST_F(SpinnerBadInput, AModelItCannotMakeEndsTheObjectWithOneLine) {
    const std::uint32_t fresh = create(100, 4);
    write_u32(record_of(fresh) + GameTaskRecord::data, 0);
    write_cstring(names, "none");
    write_u32(placement + P::model_name, names);
    // With every bucket emptied, the lookup finds no model whichever bucket the name falls in.
    for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
    deliveries.clear();
    translated::testing::CallRecorder calls(rdram, ctx);
    // Recording starts after the set-up, so the list checked below holds calls from the creation
    // alone.
    calls.trace(true);
    ::testing::internal::CaptureStdout();
    call_v0(func_8006C620, {record_of(fresh), task_msg_create, placement});
    const std::string out = ::testing::internal::GetCapturedStdout();
    calls.trace(false);
    EXPECT_NE(out.find("[aesk] func_8006C620: no instance of the spinner's main model"), std::string::npos) << out;
    EXPECT_TRUE(ended(fresh));
    // The object has to end before creation goes any further: none of these four routines, the
    // overlay's among them, may be entered without a main model.
    EXPECT_TRUE(calls.named({"func_80050C98", "func_80036DE4", "func_800866C0", "ovl0_func_800DE048"}).empty());
}

TEST_F(SpinnerBadInput, ABurstSlotThatIsNeitherPiecesDoesNothing) {
    // The whole block is copied before the call and compared afterwards, so a stray write to any
    // field shows. Slot 2 is the first past the two pieces, 0 and 1; it gets a printed line and a
    // normal return.
    const auto block = read_bytes(D, B::size);
    ::testing::internal::CaptureStdout();
    call_v0(func_8006D96C, {D, 2});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_8006D96C: debris slot 2"), std::string::npos) << out;
    EXPECT_EQ(read_bytes(D, B::size), block);
}

}  // namespace
