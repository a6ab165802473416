// Sprites, carrier frames, positions and task arguments from game code or
// mods that point outside RDRAM stop with one line naming the routine,
// never a host fault; NaN heights pass the ordered comparisons without a
// host trap.
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "ground_sprites/ground_sprites.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "records/model_mesh.h"
#include "records/sky.h"

namespace {

using namespace translated::records;
using G = GroundSprite;

// Lies 9 MiB above 0x80000000, while RDRAM is at most 8 MiB, so the address is outside with or
// without the expansion memory.
constexpr std::uint32_t outside = 0x80900000u;
// Spaced so that the blocks do not overlap; the sprite has the most room, 0x400 bytes.
constexpr std::uint32_t sprite = 0x80590000u, frame = 0x80590400u, position = 0x80590500u;
constexpr std::uint32_t record = 0x80590600u, data = 0x80590700u;

// Gives the task record a valid data block, so the handlers get past their entry checks and reach
// the argument under test. write_u32 is made public because the cases below are lambdas outside
// the class.
class SpriteStops : public vantor::testing::RdramTest {
public:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::bind_main_segment();
        write_u32(record + GameTaskRecord::data, data);
        write_u16(record + GameTaskRecord::own, 5);
    }
    void routine(GeneratedFunction* fn, std::initializer_list<std::uint32_t> a) {
        set_args(a);
        call(fn);
    }
    using RdramTest::write_u32;
};

struct StopCase {
    const char* name;
    std::function<void(SpriteStops&)> act;
    const char* message;
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Stops : public SpriteStops, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Stops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    // The routine runs in a child process, so its exit does not end the test run. Only stderr is
    // matched, hence the redirection first. A host fault would end the child by a signal and not
    // with code 1, and so fail the case.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            k.act(*this);
        },
        ::testing::ExitedWithCode(1), k.message);
}

// Each case passes one bad address and keeps the pointers checked before it usable, so the stop
// comes from the check it names.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Stops,
    ::testing::Values(
        StopCase{"update sprite", [](SpriteStops& t) { t.routine(func_80060948, {0, 0, 0, outside}); },
                 "func_80060948.*record outside RDRAM at 0x80900000"},
        StopCase{"update carrier", [](SpriteStops& t) { t.routine(func_80060948, {0, 0, outside, sprite}); },
                 "func_80060948.*record outside RDRAM at 0x80900000"},
        StopCase{"footprint position", [](SpriteStops& t) { t.routine(func_800602C4, {outside, sprite, frame, 0}); },
                 "func_800602C4.*record outside RDRAM at 0x80900000"},
        StopCase{"footprint carrier", [](SpriteStops& t) { t.routine(func_800602C4, {position, sprite, outside, 0}); },
                 "func_800602C4.*record outside RDRAM at 0x80900000"},
        StopCase{"placed task argument", [](SpriteStops& t) { t.routine(func_80060DC8, {record, task_msg_create, outside}); },
                 "func_80060DC8.*record outside RDRAM at 0x80900000"},
        StopCase{"fading task argument", [](SpriteStops& t) { t.routine(func_80060F24, {record, task_msg_create, outside}); },
                 "func_80060F24.*record outside RDRAM at 0x80900000"},
        StopCase{"fading task step", [](SpriteStops& t) { t.routine(func_80060F24, {record, task_msg_step, outside}); },
                 "func_80060F24.*record outside RDRAM at 0x80900000"},
        StopCase{"task block",
                 [](SpriteStops& t) {
                     // Replaces the valid data block from SetUp. The argument can be 0, because
                     // the entry check stops the handler before any message is looked at.
                     t.write_u32(record + GameTaskRecord::data, outside);
                     t.routine(func_80060DC8, {record, task_msg_draw, 0});
                 },
                 "func_80060DC8.*record outside RDRAM at 0x80900000"}));

// A carrier of NaN: every ordered comparison is false, the conversion takes
// the MIPS rule, and the sprite is neither hidden by t < 0 nor trapped on.
TEST_F(SpriteStops, ANaNCarrierPassesTheComparisonsWithoutATrap) {
    translated::testing::plant_ground_game_data(rdram);
    translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(4, 4));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    translated::testing::plant(rdram, {translated::testing::float_datum(GroundSpriteData::height_fade, 1.0f, "full at the ground"),
                                       translated::testing::float_datum(GroundSpriteData::bound_carried, 2147483648.0f, "2^31"),
                                       translated::testing::float_datum(GroundSpriteData::half, 0.5f, "halfway")});
    // Lends the address of the position block as the light; the routine reads two of its floats
    // and only needs it to lie inside RDRAM.
    write_u32(terrain_first_light, frame + 0x100);
    for (std::uint32_t w = 0; w < G::size; w += 4) write_u32(sprite + w, 0);
    // The wait drops from 5 to 4, so no terrain test is due and no viewer has to be planted.
    write_u16(sprite + G::next_test, 5);
    write_u16(sprite + G::fade, 100);
    write_float(sprite + G::fade_divisor, nan);
    write_float(sprite + G::alpha_scale, 1.0f);
    write_u32(sprite + G::group + PrimitiveGroup::first, sprite + G::elements);
    write_u32(sprite + G::group + PrimitiveGroup::count, 4);
    const float v[9] = {2, 0, 2, 0, 0, 1, 0, nan, 0};
    for (std::uint32_t k = 0; k < 9; ++k) write_float(frame + 4 * k, v[k]);
    routine(func_80060948, {0, 0, frame, sprite});
    // The level 100 plus one step of 32. It is stored before the height fade is worked out, so the
    // NaN has no part in it.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(sprite + G::fade)), 132);
}

}  // namespace
