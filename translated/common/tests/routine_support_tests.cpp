// How a routine's stop ends the program, whatever thread it runs on, and
// where a record's address stops it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "aesk_testing/child_process.h"
#include "common/routine_support.h"

namespace {

// A game thread stops while the program still holds it, as the runtime
// holds its threads: the process ends with the message and status 1, where
// exit() on that thread used to abort on the still-joinable thread.
TEST(RoutineStop, OnAGameThreadEndsTheProcessWithItsStatusNeverAnAbort) {
    const aesk_testing::ChildResult child = aesk_testing::run_in_child([] {
        static std::thread game([] { translated::support::stop("func_80012345", "record outside RDRAM at", 0x10u); });
        game.join();
    });
    EXPECT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exit_code, 1);
    EXPECT_EQ(child.output, "[aesk] func_80012345: record outside RDRAM at 0x00000010\n");
}

// The console has 8 MiB of RDRAM (the runtime gives the game the expansion):
// a record in its last bytes is fine, one byte further stops, though the
// host's window behind it is mapped.
TEST(RoutineChecked, StopsAtTheEndOfTheConsolesRdram) {
    struct Case {
        std::uint32_t address;
        std::uint32_t size;
        const char* output;  // empty: accepted
    };
    const Case cases[] = {
        {0x80000000u, 4, ""},
        {0x807FFFFCu, 4, ""},
        {0x807FFFFDu, 4, "[aesk] func_80012345: record outside RDRAM at 0x807FFFFD\n"},
        {0x80800000u, 1, "[aesk] func_80012345: record outside RDRAM at 0x80800000\n"},
        {0x81000000u, 16, "[aesk] func_80012345: record outside RDRAM at 0x81000000\n"},
        {0x7FFFFFFCu, 4, "[aesk] func_80012345: record outside RDRAM at 0x7FFFFFFC\n"},
    };
    for (const Case& c : cases) {
        const aesk_testing::ChildResult child = aesk_testing::run_in_child([&] {
            const mips::gpr address = translated::support::checked("func_80012345", mips::addr(c.address), c.size);
            std::exit(address == mips::addr(c.address) ? 0 : 2);
        });
        const bool accepted = std::string(c.output).empty();
        EXPECT_EQ(child.signal, 0) << std::hex << c.address;
        EXPECT_EQ(child.exit_code, accepted ? 0 : 1) << std::hex << c.address;
        EXPECT_EQ(child.output, c.output) << std::hex << c.address;
    }
}

}  // namespace
