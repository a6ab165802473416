// The audio engine's shared routines against host references: the host's
// sin() for the sine quarter, the LCG in host arithmetic, std::lower_bound,
// cross products in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "audio_driver/audio_driver.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/sound.h"

using translated::records::AudioCallbackTable;
using translated::records::AudioDriver;

namespace {

constexpr std::uint32_t table = 0x80200000u, vectors = 0x80210000u, word = 0x80220000u;

// The comparator the search calls through the lookup: the key against the
// element's first word, as unsigned values.
std::vector<std::uint32_t> compared;
// Follows the C comparator convention with the key in a0 and the element's address in a1. Each
// visited address is logged, so the tests can count the calls as well as check the result.
void compare_words(std::uint8_t* rdram, RegisterContext* ctx) {
    compared.push_back(mips::lo32(ctx->r[mips::a1]));
    const std::uint32_t key = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t element = mips::load_u32(rdram, ctx->r[mips::a1]);
    // Two comparisons instead of a subtraction: for a key of 0 and an element of 0xFFFFFFFF a
    // 32-bit difference would be 1 and give the wrong order.
    ctx->r[mips::v0] = key < element ? -1 : key > element ? 1 : 0;
}
constexpr std::uint32_t comparator = 0x80700000u;


std::vector<std::string> engine_calls;
void allocate_stand_in(std::uint8_t*, RegisterContext* ctx) {
    engine_calls.push_back("allocate " + std::to_string(ctx->r[mips::a0]) + " " + std::to_string(ctx->r[mips::a1]));
    ctx->r[mips::v0] = mips::addr(0x80400000u);
}
void release_stand_in(std::uint8_t*, RegisterContext* ctx) {
    // The low 32 bits are taken so that an address prints as an unsigned 32-bit number, 2151677952
    // for 0x80400000, which the expected string is also built from.
    engine_calls.push_back("release " + std::to_string(mips::lo32(ctx->r[mips::a0])));
}

class AudioRoutines : public vantor::testing::RdramTest {
protected:
    // Plants a quarter period of 1024 halfwords, where entry i is sin(2 pi i / 4096) scaled to
    // 32767. The two logs are globals that outlive a test, so they are emptied here, and the
    // comparator gets a code address that translated code can call.
    void SetUp() override {
        RdramTest::SetUp();
        for (std::uint32_t i = 0; i < 1024; ++i) {
            write_u16(AudioDriver::sine_table + 2 * i,
                      static_cast<std::uint16_t>(std::lround(32767.0 * std::sin(2.0 * M_PI * i / 4096.0))));
        }
        compared.clear();
        engine_calls.clear();
        vantor::bind_function_address(comparator, compare_words);
    }

    // The tempo of the voice the conversions name: one of no player.
    void tempo(std::uint32_t t) {
        // Player 0xFF marks the voice at 0x80300000 as belonging to no player, so the conversion
        // reads the unassigned tempo slot written next.
        write_u8(0x80300000u + translated::records::SoundVoiceRecord::player, 0xFF);
        using translated::records::SoundVoices;
        write_u32(SoundVoices::tempo(SoundVoices::unassigned_tempo), t);
    }

    std::int16_t sine(std::uint32_t phase) {
        set_args({phase});
        call(func_80086EB0);
        // The cast restores the sign: a result of -5 may arrive as 0xFFFFFFFB and has to compare
        // as -5.
        return static_cast<std::int16_t>(v0());
    }
    std::int16_t table_entry(std::uint32_t i) const {
        return static_cast<std::int16_t>(read_u16(AudioDriver::sine_table + 2 * i));
    }

    // Returns the address of the element found, or 0 for none. The comparator is the fifth
    // argument and so goes on the stack, after the four held in registers.
    std::uint32_t search(std::uint32_t key, std::uint32_t count, std::uint32_t size) {
        set_args({key, table, count, size});
        set_stack_arg(0, comparator);
        call(func_80086FBC);
        return v0();
    }
};

TEST_F(AudioRoutines, TheSineMirrorsItsQuarterAcrossThePeriod) {
    struct Row {
        std::uint32_t phase;
        std::uint32_t entry;
        bool negative;
    };
    // The rows sit on both sides of each quarter's edge. 0x3FF and 0x400 both read entry 0x3FF,
    // because the second quarter runs backwards, and from 0x800 the sign flips. The last two show
    // that the low 12 bits count: 0x1801 acts as 0x801, entry 1 negated, and 0xFFFFF123 as 0x123.
    for (const Row row : {Row{0, 0, false}, Row{0x3FF, 0x3FF, false}, Row{0x400, 0x3FF, false}, Row{0x7FF, 0, false},
                          Row{0x800, 0, true}, Row{0xBFF, 0x3FF, true}, Row{0xC00, 0x3FF, true}, Row{0xFFF, 0, true},
                          Row{0x1801, 1, true}, Row{0xFFFFF123, 0x123, false}}) {
        const std::int16_t expected = row.negative ? static_cast<std::int16_t>(-table_entry(row.entry)) : table_entry(row.entry);
        EXPECT_EQ(sine(row.phase), expected) << std::hex << row.phase;
    }
    // Over a whole period it is the host's sine within a table step.
    for (std::uint32_t p = 0; p < 4096; ++p) {
        // The mirror reads a neighbouring entry, so the result may be off by one table step. At
        // phase 0x7FF the routine gives 0 where the host gives about 50, and 32767 * 2 pi / 4096
        // is about 50.3; the extra 1 covers rounding.
        ASSERT_NEAR(sine(p), 32767.0 * std::sin(2.0 * M_PI * p / 4096.0), 32767.0 * 2 * M_PI / 4096.0 + 1) << p;
    }
}

TEST_F(AudioRoutines, RandomNumbersAreTheLcgsBitsSixToTwentyOne) {
    std::uint32_t state = 0x2545F491u;
    write_u32(AudioDriver::random_state, state);
    for (int i = 0; i < 1000; ++i) {
        // The state advances before the output is taken, so the first number already comes from
        // the multiplied seed. Unsigned arithmetic wraps at 32 bits like the routine's own.
        state *= 0xA8351D63u;
        call(func_80086F4C);
        ASSERT_EQ(v0(), (state >> 6) & 0xFFFFu) << i;
    }
    // The stored state must also match after 1000 steps, since bits 0 to 5 and 22 to 31 never show
    // in a returned number.
    EXPECT_EQ(read_u32(AudioDriver::random_state), state);
}

TEST_F(AudioRoutines, TheCrossProductIsTheDoubleOneInSinglePrecision) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (int i = 0; i < 200; ++i) {
        float u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = value(rng);
            v[k] = value(rng);
            // u lies at offset 0, v at 16 and the result at 32, so in this loop the output
            // overlaps neither input.
            write_float(vectors + 4 * k, u[k]);
            write_float(vectors + 16 + 4 * k, v[k]);
        }
        set_args({vectors + 32, vectors, vectors + 16});
        call(func_80086E4C);
        const double exact[3] = {double(u[1]) * v[2] - double(u[2]) * v[1], double(u[2]) * v[0] - double(u[0]) * v[2],
                                 double(u[0]) * v[1] - double(u[1]) * v[0]};
        for (int k = 0; k < 3; ++k) {
            // Two rounded products and a rounded difference: a few ulps of
            // the terms' size.
            ASSERT_NEAR(read_float(vectors + 32 + 4 * k), exact[k], 4e6 * std::ldexp(1.0, -23)) << i << " " << k;
        }
    }
    // The result over u: each component from u as it stands by then.
    write_float(vectors + 0, 1.0f), write_float(vectors + 4, 2.0f), write_float(vectors + 8, 3.0f);
    write_float(vectors + 16, 4.0f), write_float(vectors + 20, 5.0f), write_float(vectors + 24, 6.0f);
    set_args({vectors, vectors, vectors + 16});
    call(func_80086E4C);
    // The output address is u itself, so later components read results already written: x = 12 -
    // 15 = -3, y = 12 - (-3 * 6) = 30, z = -15 - 120 = -135. With a separate output the same
    // vectors would give (-3, 6, -3).
    const float x = 2.0f * 6 - 3.0f * 5, y = 3.0f * 4 - x * 6, z = x * 5 - y * 4;
    EXPECT_EQ(read_float(vectors + 0), x);
    EXPECT_EQ(read_float(vectors + 4), y);
    EXPECT_EQ(read_float(vectors + 8), z);
}

TEST_F(AudioRoutines, TheSearchAgreesWithLowerBoundAndCallsTheComparatorAsOften) {
    // No element: the comparator is never called.
    EXPECT_EQ(search(5, 0, 8), 0u);
    EXPECT_TRUE(compared.empty());
    // One element: called once, found or not.
    write_u32(table, 7);
    EXPECT_EQ(search(7, 1, 8), table);
    EXPECT_EQ(compared.size(), 1u);
    compared.clear();
    EXPECT_EQ(search(8, 1, 8), 0u);
    EXPECT_EQ(compared.size(), 1u);

    std::mt19937 rng(11);
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < 700; ++i) keys.push_back(rng() % 5000);
    std::sort(keys.begin(), keys.end());
    // Duplicates are removed so that each key has one address. With equal keys the search could
    // rightly return another element than lower_bound does.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (std::uint32_t i = 0; i < keys.size(); ++i) write_u32(table + 12 * i, keys[i]);
    for (int i = 0; i < 1000; ++i) {
        compared.clear();
        const std::uint32_t key = rng() % 5000;
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        const bool present = at != keys.end() && *at == key;
        const std::uint32_t found = search(key, static_cast<std::uint32_t>(keys.size()), 12);
        ASSERT_EQ(found, present ? table + 12 * static_cast<std::uint32_t>(at - keys.begin()) : 0u) << key;
        // This is the bound of a binary search: for 512 to 700 keys it allows 1 + 9 = 10
        // comparator calls.
        ASSERT_LE(compared.size(), 1 + static_cast<std::size_t>(std::log2(keys.size()))) << key;
    }
}

TEST_F(AudioRoutines, ATableOutsideRdramStopsWithTheElement) {
    // The check matches the child's stderr, so stdout is redirected there first. The table address
    // lies just below the start of RDRAM at 0x80000000.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({1, 0x7FFFFFF0u, 1, 16});
            set_stack_arg(0, comparator);
            call(func_80086FBC);
        },
        ::testing::ExitedWithCode(1), "func_80086FBC: record outside RDRAM at 0x7FFFFFF0");
}

TEST_F(AudioRoutines, VoiceClockConversions) {
    write_u32(word, 5);
    set_args({word});
    call(func_80087084);
    // 5 becomes 5 * 256 = 1280, both returned and written back over the input word.
    EXPECT_EQ(v0(), 1280u);
    EXPECT_EQ(read_u32(word), 1280u);
    set_args({0xFFFFFFFFu});
    call(func_800870F4);
    // The shift back by 8 bits is a logical one: the top byte is filled with zeros, not with
    // copies of the sign bit.
    EXPECT_EQ(v0(), 0x00FFFFFFu);

    // Musical time against the host's 32-bit unsigned arithmetic: the rows
    // where the shift and the product wrap, then 1000 random keys.
    struct Row {
        std::uint32_t value, tempo;
    };
    // 0x20000 shifted left by 16 wraps to 0, so that row expects 0. For 0xFFFF at tempo 3 the
    // quotient is 0x55550000, and its product with 1000 wraps.
    std::vector<Row> rows = {{1, 0x10000}, {0x1234, 0x8000}, {0xFFFF, 3}, {0x20000, 0x10000}, {0xFFFFFFFF, 1}};
    std::mt19937 rng(67);
    // The tempo runs from 1 to 0x3FFFF and never hits 0, which would stop the process in the
    // division.
    for (int i = 0; i < 1000; ++i) rows.push_back({static_cast<std::uint32_t>(rng()), 1 + static_cast<std::uint32_t>(rng() % 0x3FFFF)});
    for (const Row row : rows) {
        tempo(row.tempo);
        write_u32(word, row.value);
        set_args({word, 0x80300000u});
        call(func_80087094);
        // The order matters: dividing before multiplying drops the quotient's fraction. 0x1234 at
        // tempo 0x8000 gives 0x2468 = 9320, times 1000, then shifted right by 5, which is 291250.
        const std::uint32_t expected = (((row.value << 16) / row.tempo) * 1000u) >> 5;
        ASSERT_EQ(v0(), expected) << row.value << " at tempo " << row.tempo;
        ASSERT_EQ(read_u32(word), expected) << row.value << " at tempo " << row.tempo;
    }
    tempo(0x10000);
    write_u32(word, 1);
    set_args({word, 0x80300000u});
    call(func_80087094);
    // 1 at tempo 0x10000 gives a quotient of 1, and 1000 >> 5 is 31, with the fraction of 31.25
    // dropped.
    EXPECT_EQ(v0(), 31u);
}

TEST_F(AudioRoutines, AZeroTempoBreaks) {
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            tempo(0);
            write_u32(word, 1);
            set_args({word, 0x80300000u});
            call(func_80087094);
        },
        ::testing::ExitedWithCode(1), "Encountered break at original vram 0x80087094");
}

TEST_F(AudioRoutines, MemoryGoesThroughTheEngineCallbacks) {
    vantor::bind_function_address(0x80710000u, allocate_stand_in);
    vantor::bind_function_address(0x80710100u, release_stand_in);
    // Each callback takes two steps: a code address is bound to a host function, then that address
    // is stored in the table slot the routine calls through.
    write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(AudioCallbackTable::allocate), 0x80710000u);
    write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(AudioCallbackTable::release), 0x80710100u);
    set_args({300});
    call(func_80086F74);
    EXPECT_EQ(v0(), 0x80400000u);
    set_args({0x80400000u});
    call(func_80086F98);
    EXPECT_EQ(engine_calls, (std::vector<std::string>{"allocate 300 0", "release " + std::to_string(0x80400000u)}));
}

}  // namespace
