// The falling piece and the node world matrix given records outside RDRAM
// stop with one line naming the routine, never a host fault.
#include <functional>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "effect_tasks/effect_tasks.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;

// 0x80900000 lies 9 MB above the base 0x80000000, past the 8 MB the console holds even with its
// expansion memory. Each case plants this one address, and the expected messages repeat it as
// text.
constexpr std::uint32_t outside = 0x80900000u;
constexpr std::uint32_t record = 0x80590000u, data = 0x80590100u, node = 0x80590300u, matrix = 0x80590400u;

class PieceStops : public vantor::testing::RdramTest {
public:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::bind_main_segment();
        write_u32(record + GameTaskRecord::data, data);
        write_u16(record + GameTaskRecord::own, 5);
        // With the block and the node zeroed, the address a case plants is the only bad one in
        // reach, so the message can only come from it.
        for (std::uint32_t w = 0; w < DetachedPartBlock::size; w += 4) write_u32(data + w, 0);
        for (std::uint32_t w = 0; w < ModelNode::size; w += 4) write_u32(node + w, 0);
    }
    // Calls the handler directly rather than through the task system, so the record it gets is the
    // one SetUp filled in.
    void send(std::uint32_t message, std::uint32_t argument) {
        set_args({record, message, argument});
        call(func_8006DDD0);
    }
    void world(std::uint32_t n, std::uint32_t out) {
        set_args({n, out});
        call(func_8006E510);
    }
    using RdramTest::write_u32;
};

struct StopCase {
    const char* name;
    std::function<void(PieceStops&)> act;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class DetachedPartStops : public PieceStops, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DetachedPartStops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    // The statement runs in a child process, so the routine's exit with code 1 does not end the
    // test run. The pattern is matched against the child's stderr, which is why stdout is
    // redirected first. A death by signal fails the exit code check.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DetachedPartStops,
    ::testing::Values(
        StopCase{"create argument", [](PieceStops& t) { t.send(task_msg_create, outside); },
                 "func_8006DDD0.*record outside RDRAM at 0x80900000"},
        StopCase{"time step", [](PieceStops& t) { t.send(task_msg_step, outside); },
                 "func_8006DDD0.*record outside RDRAM at 0x80900000"},
        StopCase{"block",
                 [](PieceStops& t) {
                     // The end message carries argument 0, so the bad address is the block's and
                     // not the argument's.
                     t.write_u32(record + GameTaskRecord::data, outside);
                     t.send(task_msg_end, 0);
                 },
                 "func_8006DDD0.*record outside RDRAM at 0x80900000"},
        StopCase{"placed node",
                 [](PieceStops& t) {
                     t.write_u32(data + DetachedPartBlock::node, outside);
                     t.send(DetachedPartData::msg_place, 0);
                 },
                 "func_8006DDD0.*record outside RDRAM at 0x80900000"},
        StopCase{"node", [](PieceStops& t) { t.world(outside, matrix); },
                 "func_8006E510.*record outside RDRAM at 0x80900000"},
        StopCase{"parent",
                 [](PieceStops& t) {
                     // The node itself is readable here; the stop must come from following its
                     // parent link.
                     t.write_u32(node + ModelNode::parent, outside);
                     t.world(node, matrix);
                 },
                 "func_8006E510.*record outside RDRAM at 0x80900000"},
        StopCase{"matrix out", [](PieceStops& t) { t.world(node, outside); },
                 "func_8006E510.*record outside RDRAM at 0x80900000"}));

}  // namespace
