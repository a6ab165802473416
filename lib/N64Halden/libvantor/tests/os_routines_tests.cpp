/*
 * Runs single operating system routines against a test register context and RDRAM, and checks what
 * the game would see afterwards. A test puts the arguments in place with set_args, runs the
 * routine through call, then reads v0, v1 or the record the routine wrote. The stubs are invoked
 * directly on a prepared context instead. The controller test must store its input callbacks
 * first, because the routines answer from them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vantor/os_routines.h"
#include "veskor/callbacks.h"
#include "veskor/timers.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

class OsRoutines : public vantor::testing::RdramTest {};

TEST_F(OsRoutines, VirtualToPhysical) {
    struct Case { std::uint32_t in, out; };
    // Addresses from 0x80000000 to 0xBFFFFFFF lose their top three bits, so 0xA0001000 becomes
    // 0x00001000; the others come back unchanged. 0x7FFFFFFF and 0xC0000000 are the neighbours
    // just outside that range.
    const Case cases[] = {
        {0xA0001000, 0x00001000}, {0x80000400, 0x00000400}, {0xBFFFFFFF, 0x1FFFFFFF},
        {0x00001000, 0x00001000}, {0xC0000000, 0xC0000000}, {0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        set_args({c.in});
        call(osVirtualToPhysical_vantor);
        // 0xC0000000 must arrive as 0x00000000C0000000; a sign-extended answer would be
        // 0xFFFFFFFFC0000000 and fail.
        EXPECT_EQ(ctx.r[mips::v0], static_cast<std::int64_t>(c.out)) << std::hex << c.in << " (zero-extended)";
    }
}

TEST_F(OsRoutines, StubsAnswerOnlyInV0) {
    // None of these routines answers 55, so an untouched v0 can be told from one set to 0 or 1.
    ctx.r[mips::v0] = 55;
    const RegisterContext before = ctx;
    osInitialize_vantor(rdram, &ctx);
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof(ctx)), 0) << "a stub leaves v0 and everything else alone";
    for (GeneratedFunction* one : {osPfsAllocateFile_vantor, osPfsFindFile_vantor, os_return_one_unbound}) {
        ctx.r[mips::v0] = 55;
        one(rdram, &ctx);
        EXPECT_EQ(ctx.r[mips::v0], 1);
    }
    ctx.r[mips::v0] = 55;
    osSpTaskYielded_vantor(rdram, &ctx);
    EXPECT_EQ(ctx.r[mips::v0], 0);
}

TEST_F(OsRoutines, CreateMesgQueueLaysOutTheRecord) {
    // The sevens make the zero fields count: a field the routine skipped would still read 7.
    write_words(0x80300000u, {7, 7, 7, 7, 7, 7});
    set_args({0x80300000u, 0x80300100u, 8});
    call(osCreateMesgQueue_vantor);
    const std::uint32_t expected[] = {0, 0, 0, 0, 8, 0x80300100u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(read_u32(0x80300000u + 4 * i), expected[i]) << i;
}

TEST_F(OsRoutines, NonBlockingReceiveOfAnEmptyQueueAnswersMinusOne) {
    set_args({0x80300000u, 0x80300100u, 4});
    call(osCreateMesgQueue_vantor);
    // The last argument, 0, asks for a receive that does not block; nothing was sent, so there is
    // no message to deliver.
    set_args({0x80300000u, 0x80300200u, 0});
    call(osRecvMesg_vantor);
    EXPECT_EQ(ctx.r[mips::v0], -1);
}

bool two_pads(int port, std::uint16_t* buttons, float* x, float* y) {
    // A port without a controller answers false and leaves the outputs unset.
    if (port > 1) return false;
    *buttons = port == 0 ? 0x8001 : 0x0040;
    *x = port == 0 ? 1.0f : -0.5f;
    *y = 0.25f;
    return true;
}
std::uint64_t two_ports(int port) { return port < 2 ? 1 : 0; }

TEST_F(OsRoutines, ControllerRoutinesWriteTheGamesRecords) {
    veskor::InputCallbacks input;
    input.read_controller = two_pads;
    input.describe_port = two_ports;
    veskor::store_input_callbacks(input);
    set_args({0x80300000u, 0x80300100u, 0x80300200u});
    call(osContInit_vantor);
    EXPECT_EQ(read_u8(0x80300100u), 0x03) << "the presence pattern lands in the byte at a1";
    EXPECT_EQ(read_u16(0x80300200u), 5u);

    const std::uint32_t pads = 0x80300300u;
    // This is the third port's six-byte record, filled beforehand so that kept bytes can be seen.
    // Only byte 4, the error byte, may change: 0xEE becomes 8.
    write_bytes(pads + 12, std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    set_args({pads});
    call(osContGetReadData_vantor);
    // Stick values are scaled by 127 and cut towards zero: 1.0 gives 127, 0.25 gives 31 (from
    // 31.75) and -0.5 gives -63 (from -63.5).
    EXPECT_EQ(read_bytes(pads, 12), (std::vector<std::uint8_t>{0x80, 0x01, 127, 31, 0, 0, 0x00, 0x40,
                                                                static_cast<std::uint8_t>(-63), 31, 0, 0}));
    EXPECT_EQ(read_bytes(pads + 12, 6), (std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC, 0xDD, 8, 0xFF}))
        << "a port without a controller reports no response and keeps the rest of its record";
}

TEST_F(OsRoutines, SetTimerTakesItsSixtyFourBitArgumentsFromRegistersAndStack) {
    const std::uint32_t timer = 0x80300400u;
    // A 64-bit argument starts at an even register, so a1 is a filler 0. The delay
    // 0x0000000100000002 sits in a2 and a3; the interval 0x0000000300000004, the queue and the
    // message follow on the stack.
    set_args({timer, 0, 0x00000001u, 0x00000002u, 0x00000003u, 0x00000004u, 0x80300500u, 0x99});
    std::uint64_t before = veskor::tick_count64();
    call(osSetTimer_vantor);
    EXPECT_EQ(ctx.r[mips::v0], 0);
    std::uint64_t interval, fire;
    std::memcpy(&interval, mips::host_address(rdram, mips::addr(timer + 0x08)), 8);
    std::memcpy(&fire, mips::host_address(rdram, mips::addr(timer + 0x10)), 8);
    EXPECT_EQ(interval, 0x0000000300000004ull);
    // Only a lower bound can be checked, since ticks pass between reading the count and setting
    // the timer.
    EXPECT_GE(fire, before + 0x0000000100000002ull);
    EXPECT_EQ(read_u32(timer + 0x18), 0x80300500u);
    EXPECT_EQ(read_u32(timer + 0x1C), 0x99u);
}

// The time is the 64-bit tick count, high word in v0 and low word in v1,
// each sign-extended as 32-bit results are; the count is its low word,
// zero-extended. Both lie between the tick counts read around the call.
TEST_F(OsRoutines, TimeRoutinesSplitAndExtendAsTheGameExpects) {
    std::uint64_t before = veskor::tick_count64();
    call(osGetTime_vantor);
    std::uint64_t after = veskor::tick_count64();
    const std::int64_t high = ctx.r[mips::v0];
    const std::int64_t low = ctx.r[mips::v1];
    EXPECT_EQ(high, mips::sx32(mips::lo32(high))) << "a sign-extended word";
    EXPECT_EQ(low, mips::sx32(mips::lo32(low))) << "a sign-extended word";
    // lo32 drops the sign extension of both halves; without it a low word with its top bit set
    // would overwrite the high word with ones.
    const std::uint64_t time = (static_cast<std::uint64_t>(mips::lo32(high)) << 32) | mips::lo32(low);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);

    before = veskor::tick_count64();
    call(osGetCount_vantor);
    after = veskor::tick_count64();
    EXPECT_GE(ctx.r[mips::v0], 0) << "the count is zero-extended";
    EXPECT_GE(ctx.r[mips::v0], static_cast<std::int64_t>(mips::lo32(before)));
    EXPECT_LE(ctx.r[mips::v0], static_cast<std::int64_t>(mips::lo32(after)))
        << "the count wraps only after 91 s of the program";
}

TEST_F(OsRoutines, AiFrequencyAnswersTheRequestedRate) {
    set_args({32000});
    call(osAiSetFrequency_vantor);
    EXPECT_EQ(ctx.r[mips::v0], 32000);
}

}  // namespace
