// The cutscene's effect spawner: each kind's launch record over the
// effects' own defaults, kinds past 6 as kind 0, a position without a
// direction framed by the actor but free-standing, an actor's second effect
// ending the first before the new task exists, the follow pass moving a
// live effect with its actor and forgetting an ended one in the frame it
// sees it gone, the colour tables against their formula computed in Python
// and built by the first kind-6 effect of a cutscene that has none, and
// the bad actor index's stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "cutscene/tests/cutscene_effects_fixture.h"
#include "effects/effects.h"
#include "math/math.h"

namespace {

using namespace cutscene_effects_test;
using R = ParticleEmitterBlock;
using K = CutsceneSpawnData;
using S = CutsceneActorState;

class Spawner : public CutsceneEffectsTest {
protected:
    // Scratch records for the defaults, apart from what the spawner itself fills, so working out
    // the expected block does not disturb the tested one.
    static constexpr std::uint32_t frame = 0x80631000u, expected = 0x80632000u;

    // The planted float at an overlay address.
    float f(std::uint32_t at) const { return read_float(at); }

    // The launch record func_8003908C is handed, as it starts.
    struct Launch {
        // The block is a byte copy of the record as it was handed over; the order lists just the
        // watched routines, in the sequence they were entered.
        std::vector<std::uint8_t> block;
        std::vector<std::string> order;
    };
    // Runs the spawner once under the recorder. A position or direction of 0 means that none is
    // given, and the spawner then takes the actor's.
    Launch spawn(std::uint32_t actor, std::uint32_t kind, std::uint32_t position, std::uint32_t direction) {
        Launch l;
        CallRecorder recorder(rdram, ctx);
        recorder.entered = [&](std::string_view name) {
            // The record is copied at the entry, from the address in a0, before the effect can
            // change it. Only the first launch is kept, as the block is no longer empty after it.
            if (name == "func_8003908C" && l.block.empty()) l.block = read_bytes(static_cast<std::uint32_t>(ctx.r[mips::a0]), R::size);
            for (const char* n : {"ovl2_func_8009FF10", "func_800390BC", "func_80036498", "func_8003908C", "func_80037558",
                                  "func_80051578", "func_800390D8", "ovl2_func_8009D554"})
                if (name == n) l.order.emplace_back(name);
        };
        recorder.trace(true);
        set_args({actor, kind, position, direction});
        call(ovl2_func_8009D73C);
        recorder.trace(false);
        return l;
    }

    // The effects' own defaults for the frame of a position and direction.
    std::vector<std::uint8_t> defaults(std::uint32_t position, std::uint32_t direction) {
        // The frame is 48 bytes: the position at 0, the direction at 12 and an up vector at 24, of
        // which only y, at 28, is set. The rest must be zero, since the memory still holds the
        // frame of the call before.
        for (std::uint32_t w = 0; w < 48; w += 4) write_u32(frame + w, 0);
        for (std::uint32_t k = 0; k < 3; ++k) {
            write_u32(frame + 4 * k, read_u32(position + 4 * k));
            write_u32(frame + 12 + 4 * k, read_u32(direction + 4 * k));
        }
        write_float(frame + 28, f(K::up));
        // The expected block starts from what the effects' own routine fills in, so the fields a
        // kind does not set are compared as well.
        set_args({expected, frame});
        call(func_80038F5C);
        return read_bytes(expected, R::size);
    }

    static void put_u8(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) { b[at] = static_cast<std::uint8_t>(v); }
    static void put_u16(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) {
        // The block is a copy of the console's big-endian memory, so the high byte goes first:
        // 7680, or 0x1E00, is stored as 1E 00.
        b[at] = static_cast<std::uint8_t>(v >> 8), b[at + 1] = static_cast<std::uint8_t>(v);
    }
    static std::uint32_t u32(const std::vector<std::uint8_t>& b, std::uint32_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    }
    static std::uint32_t u16(const std::vector<std::uint8_t>& b, std::uint32_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }
    static void put_u32(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    }
    static void put_f(std::vector<std::uint8_t>& b, std::uint32_t at, float v) { put_u32(b, at, bits(v)); }

    // The launch record by the kind's column: the defaults with the
    // column's fields.
    std::vector<std::uint8_t> by_table(std::uint32_t kind, std::vector<std::uint8_t> b, const float d[3], std::uint32_t table) {
        // Sets the fields that each kind has under the same names. One range goes into both
        // range_a and range_b.
        const auto shape = [&](std::uint32_t fc, std::uint32_t cc, std::uint32_t birth, std::uint32_t death, std::uint32_t range) {
            put_u8(b, R::frame_count, fc), put_u8(b, R::colour_count, cc);
            put_u16(b, R::size_birth, birth), put_u16(b, R::size_death, death);
            put_u16(b, R::range_a, range), put_u16(b, R::range_b, range);
        };
        const std::uint32_t colours = colour_file, frames = texture_file;
        const auto vel = [&](float x, float y, float z) { put_f(b, R::velocity, x), put_f(b, R::velocity + 4, y), put_f(b, R::velocity + 8, z); };
        switch (kind) {
        case 0:
        case 1: {
            shape(2, 16, 12, 85, 15);
            put_u32(b, R::frames, frames + 24), put_u32(b, R::colours, colours);
            // The flag is added to those the defaults already have; a plain store would lose them.
            put_u16(b, R::flags, u16(b, R::flags) | 8);
            const bool one = kind == 1;
            put_f(b, R::position_spread, f(one ? K::k1_spread : K::k0_spread));
            put_f(b, R::rate, f(one ? K::k1_rate : K::k0_rate));
            put_f(b, R::rate_decay, f(one ? K::k1_decay : K::k0_decay));
            put_f(b, R::drag, f(one ? K::k1_drag : K::k0_drag));
            put_f(b, R::draw_a, f(one ? K::k1_draw : K::k0_draw));
            if (one) {
                const float s = f(K::k1_speed);
                // The fall is a double, so the sum is made in double and rounded to float once at
                // the end. Doing it in float could change the last bit, and the records are
                // compared byte by byte. Kind 0 has no speed factor and subtracts in float.
                vel(s * -d[0], static_cast<float>(s * (static_cast<double>(-d[1]) - read_double(K::k1_fall))), s * -d[2]);
            } else {
                vel(-d[0], -d[1] - f(K::k0_fall), -d[2]);
            }
            break;
        }
        case 3: {
            shape(20, 0, 64, 85, 0);
            put_u16(b, R::frame_rate, 0), put_u16(b, R::budget, 100);
            put_u32(b, R::frames, SpriteParticleData::flash_frames), put_u32(b, R::colours, 0);
            put_u32(b, R::mesh_flags, u32(b, R::mesh_flags) | 0x09000000), put_u16(b, R::flags, u16(b, R::flags) | 8);
            put_f(b, R::position_spread, 0), put_f(b, R::rate, f(K::k3_rate)), put_f(b, R::life, f(K::k3_life));
            // The draw value below takes the same constant as the life, so the two stay equal for
            // this kind.
            put_f(b, R::drag, f(K::k3_drag)), put_f(b, R::draw_a, f(K::k3_life));
            const float s = f(K::k3_speed);
            vel(s * -d[0], static_cast<float>(s * (static_cast<double>(-d[1]) - read_double(K::k3_fall))), s * -d[2]);
            break;
        }
        case 6: {
            shape(1, 32, 30, 1, 28);
            put_u16(b, R::frame_rate, 0), put_u16(b, R::budget, 30);
            put_u32(b, R::frames, frames + 32), put_u32(b, R::colours, table);
            put_u32(b, R::mesh_flags, u32(b, R::mesh_flags) | 0x09000000), put_u16(b, R::flags, u16(b, R::flags) | 8);
            put_f(b, R::position_spread, f(K::k6_spread)), put_f(b, R::rate, f(K::k6_rate)), put_f(b, R::life, f(K::k6_life));
            put_f(b, R::drag, 0), put_f(b, R::draw_a, f(K::k6_draw));
            // The direction plays no part here: the effect rises straight up whatever it is
            // handed.
            vel(0, f(K::k6_rise), 0);
            // All the bytes from axis_a to the spread are cleared first, as the defaults filled
            // them from the direction. Then only the first float of axis_a and the third of axis_b
            // are set.
            for (std::uint32_t w = R::axis_a; w < R::position_spread; w += 4) put_u32(b, w, 0);
            put_f(b, R::axis_a, f(K::k6_axis)), put_f(b, R::axis_b + 8, f(K::k6_axis));
            break;
        }
        default: {
            // Only kinds 2, 4 and 5 come here, as the caller turns kinds past 6 into 0. They take
            // the places 0, 1 and 2 in the arrays and in the sprays.
            const std::uint32_t which = kind == 2 ? 0 : kind == 4 ? 1 : 2;
            const std::uint32_t births[3] = {64, 704, 560}, deaths[3] = {85, 2816, 2240}, budgets[3] = {100, 100, 150};
            // A spray is four floats: the life at 0, the drag at 4, the speed at 8 and the rate at
            // 12. The life also serves as the draw value.
            const std::uint32_t at = K::sprays[which];
            shape(11, 16, births[which], deaths[which], 0);
            put_u16(b, R::frame_rate, 7680), put_u16(b, R::budget, budgets[which]);
            put_u32(b, R::frames, SpriteParticleData::flash_frames), put_u32(b, R::colours, colours + 64);
            put_u32(b, R::mesh_flags, u32(b, R::mesh_flags) | 0x09000000), put_u16(b, R::flags, u16(b, R::flags) | 0x18);
            put_f(b, R::position_spread, 0), put_f(b, R::rate, f(at + 12)), put_f(b, R::life, f(at));
            put_f(b, R::drag, f(at + 4)), put_f(b, R::draw_a, f(at));
            const float c = f(at + 8);
            vel(c * -d[0], c * -d[1], c * -d[2]);
            break;
        }
        }
        return b;
    }
};

TEST_F(Spawner, EachKindsLaunchRecordIsItsColumnOverTheDefaults) {
    // Three different values with mixed signs, so a swapped axis or a lost minus shows; each is
    // exact in binary.
    const float dir[3] = {0.25f, -0.5f, 0.75f};
    const std::uint32_t position = vec(0, 4.0f, 5.0f, 6.0f), direction = vec(1, dir[0], dir[1], dir[2]);
    for (std::uint32_t kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        const std::vector<std::uint8_t> base = defaults(position, direction);
        // Read before the spawn, because kind 6 picks its colour table by the next draw from this
        // seed, taken modulo 3.
        const std::uint32_t seed = read_u32(random_seed);
        const Launch l = spawn(0, kind, position, direction);
        ASSERT_EQ(l.block.size(), R::size);
        // Read after the spawn, since the first effect of kind 6 is what builds the tables. For
        // the other kinds the value is not used.
        const std::uint32_t table = read_u32(K::colour_tables + 4 * (RandomDraws::draw(seed, 1) % 3));
        // Kinds 7, 8 and 9 have no column and must give the record of kind 0.
        const std::uint32_t column = kind > 6 ? 0 : kind;
        const std::vector<std::uint8_t> want = by_table(column, base, dir, table);
        for (std::uint32_t at = 0; at < R::size; ++at) EXPECT_EQ(l.block[at], want[at]) << "byte " << at;
        EXPECT_EQ(read_u16(actor(0) + S::effect_task), S::no_handle) << "free-standing";
    }
}

TEST_F(Spawner, KindSixHandsItsForceRecordAndBuildsMissingTables) {
    const std::uint32_t position = vec(0, 1, 2, 3), direction = vec(1, 0, 1, 0);
    // The tables have to exist before the launch, as the record points to one of them. The force
    // record is handed over after the launch.
    const Launch l = spawn(1, 6, position, direction);
    EXPECT_EQ(l.order, (std::vector<std::string>{"ovl2_func_8009D554", "func_8003908C", "func_800390D8"}));
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_NE(read_u32(K::colour_tables + 4 * t), 0u);
    EXPECT_EQ(read_float(K::force + K::force_b), f(K::force_b_value));
    EXPECT_EQ(read_float(K::force + K::force_a), 0.0f);
    EXPECT_EQ(read_u8(K::force + K::force_flag), 0u);
    // The table pointers are set by now, so the builder must not run again.
    const Launch again = spawn(1, 6, position, direction);
    EXPECT_EQ(again.order, (std::vector<std::string>{"func_8003908C", "func_800390D8"})) << "built once";
}

TEST_F(Spawner, APositionWithoutADirectionTakesTheActorsFrameButStaysFree) {
    const Launch l = spawn(2, 0, vec(0, 1, 2, 3), 0);
    EXPECT_EQ(l.order, (std::vector<std::string>{"func_80051578", "func_8003908C"}));
    // The record holds the actor's x of 20 and not the 1 that was passed: without a direction the
    // passed position only keeps the effect from being tied to the actor.
    EXPECT_EQ(u32(l.block, R::position + 0), bits(20.0f)) << "actor 2's place";
    EXPECT_EQ(read_u16(actor(2) + S::effect_task), S::no_handle);
}

TEST_F(Spawner, ASecondActorEffectEndsTheFirstBeforeTheNewTaskExists) {
    // With neither a position nor a direction the effect belongs to the actor, whose state keeps
    // its handle.
    spawn(1, 1, 0, 0);
    const std::uint32_t first = read_u16(actor(1) + S::effect_task);
    ASSERT_NE(first, S::no_handle);
    // Turns the handle into its task; no_task would mean that the effect is already gone and the
    // test has nothing to end.
    const std::uint32_t first_task = call_v0(func_800375E8, {first});
    ASSERT_NE(first_task, no_task);
    const Launch l = spawn(1, 2, 0, 0);
    // The ending releases slots of its own on the way: the first of each
    // name tells the order.
    std::vector<std::string> firsts;
    // Keeps the first appearance of each name, so repeated calls during the ending do not disturb
    // the compare.
    for (const std::string& n : l.order)
        if (std::find(firsts.begin(), firsts.end(), n) == firsts.end()) firsts.push_back(n);
    EXPECT_EQ(firsts, (std::vector<std::string>{"func_80051578", "ovl2_func_8009FF10", "func_800390BC", "func_80036498",
                                                "func_8003908C", "func_80037558"}));
    const std::uint32_t second = read_u16(actor(1) + S::effect_task);
    ASSERT_NE(second, S::no_handle);
    EXPECT_NE(call_v0(func_800375E8, {second}), no_task);
}

TEST_F(Spawner, TheFollowPassMovesALiveEffectAndForgetsAnEndedOne) {
    spawn(0, 0, 0, 0);
    spawn(2, 3, 0, 0);
    const std::uint32_t live = read_u16(actor(0) + S::effect_task), ending = read_u16(actor(2) + S::effect_task);
    const std::uint32_t live_task = call_v0(func_800375E8, {live}), ending_task = call_v0(func_800375E8, {ending});
    // The effect is ended directly, not through the spawner's stop, so actor 2 still has its
    // handle and the pass itself must notice that the task is gone.
    call_v0(func_800390BC, {ending_task});
    // Moved after the effect was launched, so only the follow pass can bring the effect to the new
    // place.
    place_actor(0, 7.0f, 8.0f, 9.0f);
    const auto calls = recorded([&] { call_v0(ovl2_func_8009FDF4, {data, bits(0.1f)}); }, {"func_8003921C", "func_80036498"});
    // One call for each of the two actors with an effect, in the order of the actors; actor 1 has
    // none and causes no call.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "func_8003921C");
    EXPECT_EQ(calls[0].a[0], live_task);
    const float want[3] = {7.0f, 8.0f + f(K::follow_offset_y), 9.0f + f(K::follow_offset_z)};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(calls[0].at_a1[k], want[k]);
    // The position is checked in the effect's own object too, so the call must have had its effect
    // and not only the right arguments.
    const std::uint32_t object = call_v0(func_8003927C, {live_task});
    ASSERT_NE(object, 0u);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(object + 4 + 4 * k), want[k]) << "the group moved";
    EXPECT_EQ(calls[1].name, "func_80036498");
    // The handle of the ended effect is released before it is forgotten; the live one is left as
    // it was.
    EXPECT_EQ(calls[1].a[0], ending);
    EXPECT_EQ(read_u16(actor(2) + S::effect_task), S::no_handle) << "forgotten in the frame it was seen gone";
    EXPECT_EQ(read_u16(actor(0) + S::effect_task), live);
}

TEST_F(Spawner, TheStopEndsTheEffectAndClearsTheHandle) {
    spawn(1, 0, 0, 0);
    const std::uint32_t h = read_u16(actor(1) + S::effect_task);
    // The task is looked up while the handle is still held, because the stop clears it and the
    // check afterwards needs the task.
    const std::uint32_t task = call_v0(func_800375E8, {h});
    call_v0(ovl2_func_8009FF10, {1});
    EXPECT_EQ(read_u16(actor(1) + S::effect_task), S::no_handle);
    EXPECT_EQ(call_v0(func_8003927C, {task}), 0u);
    // With the handle cleared, the second stop must return before it looks anything up or releases
    // anything.
    const auto calls = recorded([&] { call_v0(ovl2_func_8009FF10, {1}); }, {"func_800375E8", "func_80036498"});
    EXPECT_TRUE(calls.empty()) << "no effect, nothing to stop";
}

TEST_F(Spawner, TheColourTablesFollowTheirFormula) {
    call(ovl2_func_8009D554);
    // Even entries are fixed and odd ones fade with c. Entry 1 has c = 248, which gives (248, 82,
    // 0, 255) in table 2, as 248 // 3 is 82. The smallest c is 255 - 7 * 31 = 38, so the mask with
    // 0xFF cuts nothing off.
    const std::string script =
        "for t in range(3):\n"
        "  for d in range(32):\n"
        "    c = (255 - 7 * d) & 0xFF\n"
        "    e = [(0,0,0,0),(0,0,0,0),(80,80,200,200)][t] if d % 2 == 0 else [(c,c,c,c),(0,c,0,255),(c,(c & 0xFE)//3,0,255)][t]\n"
        "    print(*e)\n";
    aesk_testing::TempFolder folder{"colour_tables"};
    const std::string path = folder.path().string() + "/tables.py";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(path) << script;
    // The script prints 3 * 32 * 4 = 384 numbers by table, entry and byte; the loops below must
    // read them in that same order.
    std::istringstream want(aesk_testing::checked_shell_output("python3 " + path));
    for (std::uint32_t t = 0; t < 3; ++t) {
        const std::uint32_t table = read_u32(K::colour_tables + 4 * t);
        ASSERT_NE(table, 0u);
        for (std::uint32_t d = 0; d < 32; ++d) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                unsigned v = 0;
                want >> v;
                EXPECT_EQ(read_u8(table + 4 * d + k), v) << "table " << t << " entry " << d << " byte " << k;
            }
            // States the rule for the fourth byte apart from the script: zero at the even entries
            // of table 0, never zero in table 2.
            if (t == 0 && d % 2 == 0) EXPECT_EQ(read_u8(table + 4 * d + 3), 0u);
            if (t == 2) EXPECT_NE(read_u8(table + 4 * d + 3), 0u);
        }
    }
}

TEST_F(Spawner, AnActorPastTheCutscenesActorsStops) {
    // In this style the child process starts the test program afresh and does not go on from a
    // plain fork, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Index 3 is the first one past the actors 0 to 2. The stop must end with code 1 and name the
    // index in its message.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({3, 0, 0, 0});
            call(ovl2_func_8009D73C);
        },
        ::testing::ExitedWithCode(1), "ovl2_func_8009D73C: an actor index past the cutscene's actors: 0x00000003");
}

}  // namespace
