// The bench's Python model of the game's random generator, which tests take
// their expected draws from, gives the draws and the seed the game's own
// generator does.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "frame/frame_services.h"
#include "records/addresses.h"

namespace {

using namespace translated::records;

class RandomModel : public vantor::testing::RdramTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomModel, DrawsAsTheGamesGenerator) {
    const std::uint32_t seed = GetParam();
    constexpr int count = 40;
    std::ostringstream expected;
    write_u32(random_seed, seed);
    for (int i = 0; i < count; ++i) {
        call(func_80003B60);
        char line[16];
        std::snprintf(line, sizeof line, "%04X\n", v0());
        expected << line;
    }
    char tail[32];
    std::snprintf(tail, sizeof tail, "seed %08X\n", read_u32(random_seed));
    expected << tail;
    const std::string out = aesk_testing::checked_shell_output("PYTHONDONTWRITEBYTECODE=1 python3 " + std::string(AESK_GAME_RANDOM) + " " +
                                                               std::to_string(seed) + " " + std::to_string(count));
    EXPECT_EQ(out, expected.str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomModel, ::testing::Values(0u, 1u, 0xA8351D63u, 0x12345678u, 0xFFFFFFFFu));

}  // namespace
