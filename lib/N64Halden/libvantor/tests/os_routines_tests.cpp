#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "vantor/os_routines.h"
#include "vantor/testing/rdram_fixture.h"

namespace {

class OsRoutines : public vantor::testing::RdramTest {};

TEST_F(OsRoutines, VirtualToPhysical) {
    struct Case { std::uint32_t in, out; };
    const Case cases[] = {
        {0xA0001000, 0x00001000}, {0x80000400, 0x00000400}, {0xBFFFFFFF, 0x1FFFFFFF},
        {0x00001000, 0x00001000}, {0xC0000000, 0xC0000000}, {0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        set_args({c.in});
        call(osVirtualToPhysical_vantor);
        EXPECT_EQ(ctx.r[mips::v0], static_cast<std::int64_t>(c.out)) << std::hex << c.in << " (zero-extended)";
    }
}

TEST_F(OsRoutines, StubsAnswerOnlyInV0) {
    ctx.r[mips::v0] = 55;
    const RegisterContext before = ctx;
    os_stub_80025E20(rdram, &ctx);
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof(ctx)), 0) << "a stub leaves v0 and everything else alone";
    for (GeneratedFunction* one : {os_return_one_80027500, os_return_one_80029B70, os_return_one_unbound}) {
        ctx.r[mips::v0] = 55;
        one(rdram, &ctx);
        EXPECT_EQ(ctx.r[mips::v0], 1);
    }
    ctx.r[mips::v0] = 55;
    os_return_zero_8002BA60(rdram, &ctx);
    EXPECT_EQ(ctx.r[mips::v0], 0);
}

TEST(OsRoutineBindings, AddressesAreDistinctAndInsideTheReplacedRange) {
    std::set<std::uint32_t> addresses;
    std::set<GeneratedFunction*> functions;
    for (const auto& b : vantor::os_routine_bindings()) {
        EXPECT_TRUE(addresses.insert(b.address).second) << std::hex << b.address;
        EXPECT_TRUE(functions.insert(b.function).second) << std::hex << b.address;
        EXPECT_GE(b.address, 0x80023EF0u);
        EXPECT_LE(b.address, 0x8002CC30u);
    }
}

}  // namespace
