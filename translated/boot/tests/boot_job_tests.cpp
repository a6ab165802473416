// The game job on a job thread of its own, through the real font load (no
// font file in this file system), with the game's main routine as a
// stand-in that notes its calls; the sound API installs the image's engine
// callback table, quiet callbacks here, and the audio driver starts on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "records/debug_overlay.h"
#include "aesk_testing/translated/system_test_support.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "audio_driver/audio_driver.h"
#include "boot/boot.h"
#include "system/system_jobs.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

using mips::addr;

constexpr std::uint32_t rec = BootConfig::address;
constexpr std::uint32_t game_main = 0x80100F00u;
constexpr std::uint32_t periodic = 0x80100F40u;
constexpr std::uint32_t main_record = main_thread_record;
constexpr std::uint32_t done_queue = 0x80520000u;

constexpr std::uint32_t audio_arena = 0x80680000u;

std::vector<std::string> calls;

std::string hex(std::int64_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<std::uint32_t>(v));
    return text;
}

void main_routine(std::uint8_t* rdram, RegisterContext* ctx) {
    calls.push_back("main " + hex(ctx->r[mips::a0]));
    ctx->r[mips::a0] = addr(done_queue);
    ctx->r[mips::a1] = 0;
    ctx->r[mips::a2] = 0;
    osSendMesg_vantor(rdram, ctx);
}
// The main thread, started but never run before the game job stops it.
void main_stand_in(std::uint8_t*, RegisterContext*) { calls.push_back("main thread ran"); }

struct AudioCase {
    const char* name;
    std::uint8_t channels;
    bool running;
};

void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.name; }

class GameJobTest : public system_test::SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        calls.clear();
        // The quiet callbacks as the image's table that the job installs.
        translated::testing::bind_quiet_audio_engine(rdram, audio_arena);
        for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k) {
            const std::uint32_t slot = AudioCallbackTable::slot(k);
            write_u32(audio_callback_table_source + slot, read_u32(AudioDriver::callbacks + slot));
            write_u32(AudioDriver::callbacks + slot, 0);
        }
        vantor::bind_function_address(game_main, main_routine);
        vantor::bind_function_address(0x80100F80u, main_stand_in);
        write_u32(rec + 0x04, game_main);
        write_u32(rec + 0x08, periodic);
        write_u32(rec + 0x0C, 16);
        write_u32(rec + 0x1C, 32000);       // the rate
        write_u8(rec + 0x21, 0x22);         // music voices
        write_u8(rec + 0x22, 0x33);         // effect voices
        write_u16(rec + 0x24, 50);          // delay ms
        write_u32(rec + 0x28, 0x00100000);  // the large ring
        write_u8(audio_running, 0xFF);
        write_words(done_queue, {0, 0, 0, 0, 1, done_queue + 0x20});
    }

    // Starts the main thread and the game job from a thread of the job's
    // priority, which waits for the main routine's message.
    std::uint32_t run_job() {
        std::uint32_t job = 0;
        run([&] {
            veskor::make_thread(rdram, static_cast<std::int32_t>(main_record), 0, 0x80100F80u, 0, 0x80107FA0u, 9);
            veskor::launch_thread(rdram, static_cast<std::int32_t>(main_record));
            const std::uint32_t id = call_v0(func_80007358, {8, 0x2000, 10, game_job_entry});
            job = job_record(id);
            call_v0(func_800074CC, {id});
            call_v0(osRecvMesg_vantor, {done_queue, 0, 1});
        });
        return job;
    }
};

class GameJob : public GameJobTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(GameJob, StopsMainStartsServicesAndAudioThenRunsTheGame) {
    write_u8(rec + 0x20, GetParam().channels);
    write_u8(DebugOverlay::font_loaded, 0xAA);
    write_u16(DebugOverlay::font_slot, 0x1234);
    write_u16(DebugOverlay::count, 9);
    const std::uint32_t job = run_job();
    const std::uint32_t id = read_u32(job);
    EXPECT_EQ(read_u8(DebugOverlay::font_loaded), 0u) << "the font load ran and found no file";
    EXPECT_EQ(read_u16(DebugOverlay::font_slot), 0x1234u);
    EXPECT_EQ(read_u16(DebugOverlay::count), 0u);

    EXPECT_EQ(calls, std::vector<std::string>{"main " + hex(job)});
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k) {
        const std::uint32_t slot = AudioCallbackTable::slot(k);
        EXPECT_EQ(read_u32(AudioDriver::callbacks + slot),
                  GetParam().channels != 0 ? read_u32(audio_callback_table_source + slot) : 0u)
            << "callback " << k;
    }
    EXPECT_EQ(read_u32(game_job_id), id);
    EXPECT_EQ(read_u8(audio_running), GetParam().running ? 1u : 0u);
    // The driver started with the configuration's values: the rate, the
    // voices and the two limits, the delay, and the large ring its thread
    // made at once.
    EXPECT_EQ(read_u8(AudioDriver::initialised), GetParam().running ? 1u : 0u);
    if (GetParam().running) {
        const std::uint32_t rate = read_u32(AudioDriver::output_rate);
        EXPECT_NEAR(rate, 32000.0, 100.0);
        EXPECT_EQ(read_u8(AudioDriver::engine_voice_count), GetParam().channels);
        EXPECT_EQ(read_u8(AudioDriver::music_voice_limit), 0x22u);
        EXPECT_EQ(read_u8(AudioDriver::effect_voice_limit), 0x33u);
        EXPECT_EQ(read_u32(AudioDriver::delay_length), 50 * rate / 1000 / 192 * 192 + 192);
        EXPECT_EQ(read_u16(AudioDriver::ring_count), 24u);
    }
    EXPECT_EQ(veskor::os_thread::state(rdram, static_cast<std::int32_t>(main_record)), veskor::os_thread::state_stopped);
    EXPECT_EQ(veskor::os_thread::priority(rdram, static_cast<std::int32_t>(controller_thread)), 118) << "controller thread";
    EXPECT_EQ(read_u32(periodic_routine), periodic);
    EXPECT_EQ(read_u32(periodic_interval), 16u * 46875u);
}

INSTANTIATE_TEST_SUITE_P(Audio, GameJob,
                         ::testing::Values(AudioCase{"no_audio", 0, false}, AudioCase{"audio_started", 24, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameJobTest, NoPeriodicRoutineStartsNoTimerThread) {
    write_u32(rec + 0x08, 0);
    run_job();
    EXPECT_EQ(read_u32(periodic_routine), 0u);
    EXPECT_EQ(veskor::os_thread::priority(rdram, static_cast<std::int32_t>(periodic_thread)), 0);
}

}  // namespace
