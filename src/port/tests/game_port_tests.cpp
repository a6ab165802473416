// The port's names for game threads and its choice of microcode per RSP task
// are what players and logs see.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "port/audio_tasks.h"
#include "port/game_port.h"
#include "veskor/threads.h"

namespace {

using tollan64::GamePort;

TEST(GamePort, NamesGameThreadsAfterTheirIdAndPriority) {
    struct Row {
        std::int32_t id;
        std::int32_t priority;
        const char* name;
    };
    for (const Row& row : {Row{5, 10, "[Game] 5 pri 10"}, Row{-1, 127, "[Game] -1 pri 127"},
                           Row{0, 0, "[Game] 0 pri 0"}}) {
        // A record as RDRAM holds it: words in host order; every other byte
        // is the game's and must not matter.
        std::array<std::uint8_t, 0x40> record;
        record.fill(0xA5);
        std::memcpy(record.data() + veskor::os_thread::id_offset, &row.id, sizeof(row.id));
        std::memcpy(record.data() + veskor::os_thread::priority_offset, &row.priority, sizeof(row.priority));
        GamePort port({});
        std::string name;
        port.get_game_thread_name(name, reinterpret_cast<const OSThread*>(record.data()));
        EXPECT_EQ(name, row.name);
    }
}

TEST(GamePort, RunsAudioTasksAndNamesEveryOtherTaskOnStandardError) {
    GamePort port({});
    for (const std::uint32_t type : {1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
        OSTask task{};
        task.type = type;
        testing::internal::CaptureStderr();
        EXPECT_EQ(port.get_rsp_microcode(&task), type == 2 ? &tollan64::run_audio_task : nullptr) << type;
        const std::string expected = type == 2 ? "" : "[aesk] unknown RSP task type: " + std::to_string(type) + "\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    }
}

}  // namespace
