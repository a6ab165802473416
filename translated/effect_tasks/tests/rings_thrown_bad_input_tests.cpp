// Ring and thrown-sprite blocks from game code or mods that point outside
// RDRAM stop with one line naming the handler, never a host fault.
#include <functional>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "aesk_testing/translated/bind_main_segment.h"
#include "effect_tasks/effect_tasks.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"

namespace {

using namespace translated::records;

// The address is 9 MiB above 0x80000000, so it lies past the end of RDRAM even at the expanded 8
// MiB, where the last byte is 0x807FFFFF.
constexpr std::uint32_t outside = 0x80900000u;
constexpr std::uint32_t record = 0x80590000u, data = 0x80590100u, args = 0x80590200u, colour = 0x80590300u;

// Builds one task record by hand and calls a handler on it directly, with no spawner in between,
// so that a case can spoil a single pointer.
class HandlerStops : public vantor::testing::RdramTest {
public:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::bind_main_segment();
        write_u32(record + GameTaskRecord::data, data);
        write_u16(record + GameTaskRecord::own, 5);
        write_u8(expanded_memory_flag, 1);
        // Clears 0x40 bytes of arguments, sixteen words, so that a case writes just the pointers
        // it is about.
        for (std::uint32_t w = 0; w < 0x40; w += 4) write_u32(args + w, 0);
    }
    void send(GeneratedFunction* handler, std::uint32_t message, std::uint32_t argument) {
        set_args({record, message, argument});
        call(handler);
    }
    using RdramTest::write_u32;
};

// The action takes the fixture as a parameter because the table is built outside any test, before
// a fixture object exists.
struct StopCase {
    const char* name;
    std::function<void(HandlerStops&)> act;
    const char* message;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Stops : public HandlerStops, public ::testing::WithParamInterface<StopCase> {};

// EXPECT_EXIT runs the statement in a child process and matches the pattern against its stderr,
// which is why stdout is redirected before the action. What the action writes to memory doesn't
// reach the parent.
TEST_P(Stops, WithOneLineNamingTheHandler) {
    const StopCase& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Stops,
    ::testing::Values(
        StopCase{"ring argument", [](HandlerStops& t) { t.send(func_800679C4, task_msg_create, outside); },
                 "func_800679C4.*record outside RDRAM at 0x80900000"},
        StopCase{"ring scale",
                 [](HandlerStops& t) {
                     // The argument block itself is valid here, so the stop has to come from the
                     // pointer stored inside it.
                     t.write_u32(args + RingEffectArgs::scale, outside);
                     t.send(func_800679C4, task_msg_create, args);
                 },
                 "func_800679C4.*record outside RDRAM at 0x80900000"},
        StopCase{"ring time step", [](HandlerStops& t) { t.send(func_800679C4, task_msg_step, outside); },
                 "func_800679C4.*record outside RDRAM at 0x80900000"},
        StopCase{"ring block",
                 [](HandlerStops& t) {
                     // Replaces the data pointer that SetUp stored, while the draw argument stays
                     // inside RDRAM.
                     t.write_u32(record + GameTaskRecord::data, outside);
                     t.send(func_800679C4, task_msg_draw, args);
                 },
                 "func_800679C4.*record outside RDRAM at 0x80900000"},
        StopCase{"thrown colour",
                 [](HandlerStops& t) {
                     t.write_u32(args + ThrownSpriteArgs::colour_1, outside);
                     t.send(func_80068C3C, task_msg_create, args);
                 },
                 "func_80068C3C.*record outside RDRAM at 0x80900000"},
        StopCase{"thrown position",
                 [](HandlerStops& t) {
                     // The colour pointer gets an address inside RDRAM, so that the address
                     // reported is the position's.
                     t.write_u32(args + ThrownSpriteArgs::colour_1, colour);
                     t.write_u32(args + ThrownSpriteArgs::position, outside);
                     t.send(func_80068C3C, task_msg_create, args);
                 },
                 "func_80068C3C.*record outside RDRAM at 0x80900000"},
        StopCase{"thrown draw context", [](HandlerStops& t) { t.send(func_80068C3C, task_msg_draw, outside); },
                 "func_80068C3C.*record outside RDRAM at 0x80900000"}));

}  // namespace
