// Channel controllers and modulation slots: the 14-bit pairs, switches and
// single values, the channel reset and slot defaults, the macro codes, and
// the slot evaluation's modes and limits.
#include <gtest/gtest.h>

#include <cstdint>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/translated.h"
#include "records/sound.h"
#include "sound/sound.h"

using namespace translated::records;

namespace {

// Slot 3 rather than slot 0, so an address computed without the slot number would not hit this
// record by luck.
constexpr std::uint32_t voice = SoundVoiceRecord::table + SoundVoiceRecord::size * 3;

// The helpers agree on one place: controller() writes to channel 2 of player 1, and evaluate()
// puts the voice on that same channel, so a route reads what the test has just written.
class Controllers : public vantor::testing::RdramTest {
protected:
    std::uint32_t v0_of(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        return v0();
    }
    // Sets lie one after another, each holding its channels in order, and a channel holds one byte
    // for each controller number. Set 8 is the one that player 0xFF reaches.
    static std::uint32_t byte_of(std::uint32_t player_set, std::uint32_t channel, std::uint32_t n) {
        return ChannelControllers::sets_base + ChannelControllers::set_size * player_set + ChannelControllers::size * channel + n;
    }
    // A voice on channel 2 of player 1 whose slot 0 gets the given routes.
    struct Route {
        std::uint8_t source, mode;
        std::int16_t amount;
    };
    // The count is passed apart from the routes so that a test can claim more or fewer than it
    // wrote. Routes left by an earlier call stay in the slot beyond those given.
    std::uint32_t evaluate(std::initializer_list<Route> routes, std::uint32_t count) {
        write_u8(voice + SoundVoiceRecord::channel, 2);
        write_u8(voice + SoundVoiceRecord::player, 1);
        const std::uint32_t slot = voice + SoundVoiceRecord::volume_slot;
        std::uint32_t k = 0;
        for (const Route& r : routes) {
            write_u8(slot + 4 * k, r.source);
            write_u8(slot + 4 * k + 1, r.mode);
            // An amount is a signed factor in 256ths: 256 is 1, 128 a half. The cast keeps the
            // bits of a negative one, so -512 is stored as 0xFE00 and means -2.
            write_u16(slot + 4 * k + 2, static_cast<std::uint16_t>(r.amount));
            ++k;
        }
        write_u8(slot + ModulationSlot::route_count, static_cast<std::uint8_t>(count));
        return v0_of(func_80087F14, {voice, slot});
    }
    void controller(std::uint32_t n, std::uint32_t value) { v0_of(func_80087360, {n, 2, 1, value}); }
};

TEST_F(Controllers, PairsSwitchesAndSingleValuesReadAsTheirKind) {
    // A pair holds 7 bits in each byte: 0x1234 >> 7 is 0x24 for controller 7, and the low 7 bits,
    // 0x34, go to controller 39, which is 7 + 32.
    v0_of(func_80087360, {7, 4, 2, 0x1234});
    EXPECT_EQ(read_u8(byte_of(2, 4, 7)), 0x24u);
    EXPECT_EQ(read_u8(byte_of(2, 4, 39)), 0x34u);
    struct Case {
        std::uint32_t n, byte, value, expected;
    };
    // A byte of 0 means the row writes nothing and reads the pair set above, which 7 and 39 both
    // give whole. Single values come back shifted up by 7, so 0x24 reads 0x1200. Switch 64 turns
    // from 0 to 0x3FFF between 63 and 64, and 98 reads 0 whatever its byte holds.
    const Case cases[] = {
        {7, 0, 0, 0x1234}, {39, 0, 0, 0x1234},  {70, 70, 0x24, 0x1200}, {64, 64, 63, 0},
        {64, 64, 64, 0x3FFF}, {98, 98, 0x7F, 0}, {0x82, 0x82, 0x10, 0x800}, {0x85, 0x85, 1, 0x80},
    };
    for (const Case& c : cases) {
        if (c.byte != 0) write_u8(byte_of(2, 4, c.byte), static_cast<std::uint8_t>(c.value));
        EXPECT_EQ(v0_of(func_80087C48, {c.n, 4, 2}), c.expected) << c.n;
    }
    // The pitch bend pair, written through 0x81 and read through 0x80.
    v0_of(func_80087360, {0x81, 4, 2, 0x2ABC});
    EXPECT_EQ(v0_of(func_80087C48, {0x80, 4, 2}), 0x2ABCu);
    // Player 0xFF is the ninth set, with a channel for each voice slot.
    v0_of(func_80087360, {10, 15, 0xFF, 0x3F80});
    EXPECT_EQ(read_u8(byte_of(8, 15, 10)), 0x7Fu);
    v0_of(func_80087654, {31, 0xFF});
    EXPECT_EQ(v0_of(func_80087C48, {7, 31, 0xFF}), 0x3F80u);
    // The last channel block ends where the legato table begins, so stepping back one block from
    // there reaches voice slot 31 of the ninth set.
    EXPECT_EQ(read_u8(ChannelControllers::legato - ChannelControllers::size + 7), 127u);
    // The eight players take 16 bytes each, so the row for player 0xFF starts at 128 and slot 31
    // is byte 159.
    EXPECT_EQ(read_u8(ChannelControllers::last_key + 16 * 8 + 31), 255u);
}

TEST_F(Controllers, ChannelsPlayersAndNumbersOutsideTheSetsWriteNothingAndReadZero) {
    // Fill the whole area around the sets to see any stray write.
    const std::uint32_t from = ChannelControllers::last_key - 0x40;
    const std::uint32_t to = ChannelControllers::legato + 0x100;
    for (std::uint32_t a = from; a < to; a += 4) write_u32(a, 0x5A5A5A5A);
    // Each row is number, channel, player. The first four have a good number with a channel or
    // player out of range (32 is past even the ninth set); the last three have a number past the
    // stored ones on a channel that exists.
    const std::uint32_t bad[][3] = {{7, 16, 0},    {7, 0, 8},       {7, 3, 0xFE}, {7, 32, 0xFF},
                                    {0x86, 0, 0}, {0x9F, 15, 0xFF}, {0xA0, 0, 0}};
    for (const auto& b : bad) {
        v0_of(func_80087360, {b[0], b[1], b[2], 0x3FFF});
        v0_of(func_80088194, {b[0], b[1], b[2], 0x7F});
        // The memory is full of 0x5A, so a 0 cannot be a byte read from it: it shows that the read
        // was refused.
        EXPECT_EQ(v0_of(func_80087C48, {b[0], b[1], b[2]}), 0u) << b[0] << " " << b[1] << " " << b[2];
    }
    for (GeneratedFunction* fn : {func_8008821C, func_800882B4}) v0_of(fn, {16, 0, 1});
    v0_of(func_80087654, {17, 0});
    EXPECT_EQ(v0_of(func_80088264, {16, 0}), 0u);
    EXPECT_EQ(v0_of(func_800882FC, {0, 9}), 0u);
    // The assertion ends at the first changed word, which names the stray address without a
    // failure for every word after it.
    for (std::uint32_t a = from; a < to; a += 4) ASSERT_EQ(read_u32(a), 0x5A5A5A5Au) << std::hex << a;
}

TEST_F(Controllers, AChannelResetLeavesTheCentredDefaults) {
    // The three writes give the reset something to undo; without them the zero and 255 checks
    // below could pass on memory never touched.
    write_u8(byte_of(3, 5, 64), 127);
    v0_of(func_8008821C, {5, 3, 60});
    v0_of(func_800882B4, {5, 3, 1});
    v0_of(func_80087654, {5, 3});
    // The defaults are single bytes seen through the pair: 127 << 7 is 0x3F80 and the centre, 64
    // << 7, is 0x2000.
    EXPECT_EQ(v0_of(func_80087C48, {7, 5, 3}), 0x3F80u);
    EXPECT_EQ(v0_of(func_80087C48, {10, 5, 3}), 0x2000u);
    EXPECT_EQ(v0_of(func_80087C48, {0x80, 5, 3}), 0x2000u);
    EXPECT_EQ(v0_of(func_80087C48, {0x84, 5, 3}), 0x2000u);
    EXPECT_EQ(v0_of(func_80087C48, {64, 5, 3}), 0u);
    EXPECT_EQ(v0_of(func_80088264, {5, 3}), 255u);
    EXPECT_EQ(v0_of(func_800882FC, {5, 3}), 0u);
    EXPECT_EQ(read_u8(ChannelControllers::last_key + 16 * 3 + 5), 255u);
}

TEST_F(Controllers, SlotRoutesCombineByModeWithinTheLimits) {
    struct Case {
        const char* what;
        std::uint32_t value7, value10;
        std::initializer_list<Route> routes;
        std::uint32_t count, expected;
    };
    // Controller 10 is centred: 0x2000 is taken off, the routes are combined, and it is added
    // back. 0x3000 at 128 gives 0x1000 / 2 + 0x2000 = 0x2800. Controller 7 is unsigned: 0x1000
    // plus -2 times 0x1000 falls below zero, wraps to a huge value and is lowered to 0x3FFF, not
    // raised to 0.
    const Case cases[] = {
        {"a centred route at half amount", 0, 0x3000, {{10, 0, 128}}, 1, 0x2800},
        {"a centred add as first route adds to -0x2000", 0, 0x3000, {{10, 1, 256}}, 1, 0x1000},
        {"a centred multiply", 0, 0x3000, {{10, 0, 256}, {10, 2, 256}}, 2, 0x2000 + ((0x1000 * 0x1000) >> 13)},
        {"a centred value clamps at 0x1FFF", 0, 0x3FFF, {{10, 0, 0x200}}, 1, 0x3FFF},
        {"an unsigned route with a negative amount underflows to 0x3FFF", 0x1000, 0, {{7, 0, 256}, {7, 1, -512}}, 2, 0x3FFF},
        {"an unsigned add above the limit", 0x3000, 0, {{7, 0, 256}, {7, 1, 256}}, 2, 0x3FFF},
        {"an unsigned multiply", 0x2000, 0, {{7, 0, 256}, {7, 2, 256}}, 2, (0x2000 * 0x2000) >> 14},
        {"an unsigned value is lowered to 0x3FFF", 0x3000, 0, {{7, 0, 512}}, 1, 0x3FFF},
        {"an unknown mode keeps the accumulator", 0x1000, 0, {{7, 0, 256}, {7, 9, 256}}, 2, 0x1000},
        {"count 0 gives 0, not the centre", 0x1000, 0x3000, {{10, 0, 256}}, 0, 0},
        {"the default route gives the controller", 0x1234, 0, {{7, 0, 256}}, 1, 0x1234},
        {"a count past four routes reads four", 0x0100, 0, {{7, 0, 256}, {7, 1, 256}, {7, 1, 256}, {7, 1, 256}}, 200, 0x0400},
    };
    for (const Case& c : cases) {
        // Both controllers are written for every row, so no value is left over from the row
        // before.
        controller(7, c.value7);
        controller(10, c.value10);
        EXPECT_EQ(evaluate(c.routes, c.count), c.expected) << c.what;
    }
}

TEST_F(Controllers, LfoSourcesAreCentredAndTwiceTheirValue) {
    // The sources double the value around the centre: 2 * 0x0800 + 0x2000 is 0x3000, and 2 *
    // -0x0400 + 0x2000 is 0x1800.
    write_u16(voice + SoundVoiceRecord::lfo0_value, 0x0800);
    write_u16(voice + SoundVoiceRecord::lfo1_value, static_cast<std::uint16_t>(-0x0400));
    EXPECT_EQ(evaluate({{0xA0, 0, 256}}, 1), 0x3000u);
    EXPECT_EQ(evaluate({{0xA1, 0, 256}}, 1), 0x1800u);
    // The macro read: 2 x LFO + 0x2000.
    EXPECT_EQ(v0_of(func_80088588, {voice, 0x82}), 0x3000u);
    EXPECT_EQ(v0_of(func_80088588, {voice, 0x83}), 0x1800u);
}

TEST_F(Controllers, DefaultsAccessorsAndMacroCodes) {
    write_u8(voice + SoundVoiceRecord::channel, 2);
    write_u8(voice + SoundVoiceRecord::player, 1);
    v0_of(func_80087654, {2, 1});
    v0_of(func_8008834C, {voice});
    // The sources stand in slot order, as do the accessors and their results below; all three
    // lists must keep the same order.
    const std::uint32_t sources[] = {7, 10, 0x83, 0x80, 0x84, 1, 64, 65, 91};
    for (std::uint32_t k = 0; k < 9; ++k) {
        const std::uint32_t slot = voice + SoundVoiceRecord::modulation_slot(k);
        EXPECT_EQ(read_u8(slot), sources[k]) << k;
        EXPECT_EQ(read_u16(slot + 2), 256u) << k;
        EXPECT_EQ(read_u8(slot + ModulationSlot::route_count), 1u) << k;
    }
    GeneratedFunction* const accessors[] = {func_80088408, func_80088428, func_80088448, func_80088468, func_80088488,
                                            func_800884A8, func_800884C8, func_800884E8, func_80088508};
    // With one route at amount 256 each slot passes its controller through unchanged, so these are
    // the channel reset's own defaults.
    const std::uint32_t after_reset[] = {0x3F80, 0x2000, 0, 0x2000, 0x2000, 0, 0, 0, 0};
    for (std::uint32_t k = 0; k < 9; ++k) EXPECT_EQ(v0_of(accessors[k], {voice}), after_reset[k]) << k;
    const std::uint32_t codes[][2] = {{0x80, 0x80}, {0x81, 0x82}, {0x82, 0xA0}, {0x83, 0xA1}, {0x84, 0x83}, {0x85, 0x84}, {7, 7}};
    for (const auto& c : codes) EXPECT_EQ(v0_of(func_80088528, {c[0]}), c[1]) << c[0];
    // The macro write takes the code as given and clamps the value.
    v0_of(func_80088664, {voice, 0x84, 0x7FFF});
    EXPECT_EQ(read_u8(ChannelControllers::sets_base + ChannelControllers::set_size + ChannelControllers::size * 2 + 132), 0x7Fu);
    // 0xFFFF counts as -1 and is raised to 0. The controller held 0x3F80 from the reset, so
    // reading 0 shows that the write took place.
    v0_of(func_80088664, {voice, 7, 0xFFFF});
    EXPECT_EQ(v0_of(func_80087C48, {7, 2, 1}), 0u);
    // In macro codes 0x82 is an LFO, which cannot be written. Controller 0x82 has the same number
    // and must not receive the value.
    v0_of(func_80088664, {voice, 0x82, 0x1000});
    EXPECT_EQ(v0_of(func_80087C48, {0x82, 2, 1}), 0u);
    // No channel: the macro read gives 0 and the write does nothing.
    write_u8(voice + SoundVoiceRecord::channel, 0xFF);
    EXPECT_EQ(v0_of(func_80088588, {voice, 7}), 0u);
}

}  // namespace
