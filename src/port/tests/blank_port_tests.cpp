// The blank port answers as the program did before a port layer existed: the
// lines it prints and the names it gives are what players and logs see.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "port/audio_tasks.h"
#include "port/blank_port.h"
#include "veskor/graphics_config.h"
#include "veskor/threads.h"

namespace {

using tollan64::BlankPort;

int refresh_rate_seen = 0;

TEST(BlankPort, NamesGameThreadsAfterTheirIdAndPriority) {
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
        BlankPort port([] { return 0; });
        std::string name;
        port.get_game_thread_name(name, reinterpret_cast<const OSThread*>(record.data()));
        EXPECT_EQ(name, row.name);
    }
}

TEST(BlankPort, RunsAudioTasksAndNamesEveryOtherTaskOnStandardError) {
    BlankPort port([] { return 0; });
    for (const std::uint32_t type : {1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
        OSTask task{};
        task.type = type;
        testing::internal::CaptureStderr();
        EXPECT_EQ(port.get_rsp_microcode(&task), type == 2 ? &tollan64::run_audio_task : nullptr) << type;
        const std::string expected = type == 2 ? "" : "[aesk] unknown RSP task type: " + std::to_string(type) + "\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    }
}

TEST(BlankPort, ItsRenderContextRunsAtTheWindowsRateOrSixty) {
    BlankPort port([] { return refresh_rate_seen; });
    std::unique_ptr<veskor::renderer::RendererContext> context;
    port.create_tarq_context(context, nullptr, {}, 0);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->valid());
    for (const auto& [window_rate, reported] : {std::pair{144, 144}, std::pair{0, 60}, std::pair{-1, 60}}) {
        refresh_rate_seen = window_rate;
        EXPECT_EQ(context->display_refresh_rate(), reported) << window_rate;
    }
    // A changed setting is taken as changed, an equal one is not.
    veskor::renderer::GraphicsConfig old_config, next;
    EXPECT_FALSE(context->update_config(old_config, next));
    next.wm_option = veskor::renderer::WindowMode::Fullscreen;
    EXPECT_TRUE(context->update_config(old_config, next));
}

}  // namespace
