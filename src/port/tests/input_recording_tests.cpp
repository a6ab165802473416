// A real recording: controller 1 is SDL's virtual joystick (the shell's test
// controller) read through the runtime's controller-read routine, the file is
// read back by Python's struct module, and a new process replays it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/own_process.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "input_fakes.h"
#include "port/input_hook.h"
#include "records/render_state.h"
#include "shell/config_files.h"
#include "shell/controller_state.h"
#include "shell/graphics_host.h"
#include "shell/input_devices.h"
#include "vantor/os_routines.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/callbacks.h"
#include "veskor/input.h"
#include "virtual_controller.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t frame_clock = translated::records::RenderState::at(translated::records::RenderState::view_stamp);
constexpr std::uint32_t pads = 0x80200000;
constexpr std::uint32_t status_array = 0x80200100;

// (tick, sub-tick) -> "buttons x y" of controller 1 as the game read it.
using PadLog = std::map<std::pair<int, int>, std::string>;

// The frame clocks of the reads: two or three reads in some frames.
constexpr std::int32_t clocks[] = {500, 500, 501, 502, 502, 502, 503, 505, 506, 506, 507, 510};

class InputRecording : public vantor::testing::RdramTest {
protected:
    // One read through the runtime's routine; the pad record is filled with
    // a pattern first, so what the game finds is what was written.
    std::string read_pad(std::int32_t clock) {
        write_u32(frame_clock, static_cast<std::uint32_t>(clock));
        write_u16(pads, 0xFFFF);
        write_u8(pads + 2, 0x55);
        write_u8(pads + 3, 0x55);
        ctx.r[mips::a0] = mips::addr(pads);
        osContGetReadData_vantor(rdram, &ctx);
        return std::to_string(read_u16(pads)) + " " + std::to_string(static_cast<std::int8_t>(read_u8(pads + 2))) +
               " " + std::to_string(static_cast<std::int8_t>(read_u8(pads + 3)));
    }
};

// Position of each read in `clocks`, as the hook numbers them.
std::vector<std::pair<int, int>> positions() {
    std::vector<std::pair<int, int>> out;
    int sub = 0, last = 0;
    for (std::size_t i = 0; i < std::size(clocks); ++i) {
        const int tick = clocks[i] - clocks[0];
        sub = (i == 0 || tick == last) ? sub + 1 : 0;
        if (i == 0) sub = 1;
        last = tick;
        out.emplace_back(tick, sub);
    }
    return out;
}

// The child: replays the file named by AESK_INPUT_REPLAY with no controller
// attached and writes "tick sub buttons x y" per read to the file named by
// AESK_REPLAY_CHILD_OUT.
TEST_F(InputRecording, ReplayChild) {
    const char* out_path = std::getenv("AESK_REPLAY_CHILD_OUT");
    if (out_path == nullptr) GTEST_SKIP() << "run by RecordedSegmentReplaysInANewProcess";
    vantor::install_input_tick_hook(tollan64::input_tick_hook);
    tollan64::start_input_segment();
    std::ofstream out(out_path);
    const auto at = positions();
    for (std::size_t i = 0; i < at.size(); ++i) {
        out << at[i].first << " " << at[i].second << " " << read_pad(clocks[i]) << "\n";
    }
    // The last tick + 120 still holds the last entry; the tick after is neutral.
    const int last = at.back().first;
    out << last + 120 << " 0 " << read_pad(clocks[0] + last + 120) << "\n";
    out << last + 121 << " 0 " << read_pad(clocks[0] + last + 121) << "\n";
}

TEST_F(InputRecording, RecordedSegmentReplaysInANewProcess) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    // The recording switch is read once per process, and the segments are
    // counted for its life: the recording runs alone, in a process that had
    // the switch from its start, into a folder that outlives that run.
    if (!hostos::environment_value("AESK_INPUT_RECORD")) {
        const aesk_testing::TempFolder outer("input_recording");
        AESK_ALONE_WITH("AESK_INPUT_RECORD", (outer / "run").string());
    }
    const fs::path prefix = *hostos::environment_value("AESK_INPUT_RECORD");
    const fs::path folder = prefix.parent_path();

    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    tollan64::reset_keyboard_bindings_to_defaults();
    tollan64::reset_controller_bindings_to_defaults();
    input_testing::install_recording_ui();
    PadLog recorded;
    {
        input_testing::VirtualController pad;
        ASSERT_TRUE(pad.attached()) << SDL_GetError();
        tollan64::pump_sdl_events_impl();
        tollan64::poll_input();
        veskor::store_input_callbacks({.refresh_input = tollan64::poll_input,
                                       .read_controller = tollan64::get_n64_input,
                                       .drive_rumble = nullptr,
                                       .describe_port = tollan64::get_connected_device_info});
        std::uint8_t pattern = 0;
        veskor::input_controller_init(rdram, 0, &pattern, static_cast<std::int32_t>(status_array));
        vantor::install_input_tick_hook(tollan64::input_tick_hook);
        testing::internal::CaptureStderr();
        tollan64::start_input_segment();
        testing::internal::GetCapturedStderr();

        const auto at = positions();
        for (std::size_t i = 0; i < at.size(); ++i) {
            // A and the stick move as the run goes on.
            pad.set_button(SDL_CONTROLLER_BUTTON_A, i % 3 == 1);
            pad.set_button(SDL_CONTROLLER_BUTTON_START, i == 7);
            pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(i % 2 ? 32767 : -32768 + 2000 * i));
            pad.set_axis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-3000 * static_cast<int>(i)));
            tollan64::pump_sdl_events_impl();
            tollan64::poll_input();
            recorded[at[i]] = read_pad(clocks[i]);
        }
    }
    tollan64::pump_sdl_events_impl();
    SDL_Quit();
    // The live reads did change.
    std::set<std::string> distinct;
    for (const auto& [position, words] : recorded) distinct.insert(words);
    EXPECT_GE(distinct.size(), 4u);

    // The file, as Python's struct module reads it.
    const fs::path file = folder / "run_seg0.bin";
    const fs::path script = folder / "read.py";
    std::ofstream(script) << "import struct,sys\n"
                             "for e in struct.iter_unpack('<iHHbbH',open(sys.argv[1],'rb').read()):\n"
                             "  assert e[5]==0\n"
                             "  print(e[0],e[1],e[2],e[3],e[4])\n";
    const aesk_testing::ShellResult reader =
        aesk_testing::shell_run("python3 '" + script.string() + "' '" + file.string() + "'");
    ASSERT_EQ(reader.exit_code, 0);
    PadLog from_file;
    std::istringstream lines(reader.output);
    for (std::string line; std::getline(lines, line);) {
        int tick = 0, sub = 0;
        int used = 0;
        std::sscanf(line.c_str(), "%d %d %n", &tick, &sub, &used);
        from_file[{tick, sub}] = line.substr(used);
    }
    EXPECT_EQ(from_file, recorded);

    // A new process replays it in its segment 0, with no controller at all.
    const fs::path replayed = folder / "replayed.txt";
    const std::string command = "env -u AESK_INPUT_RECORD AESK_INPUT_REPLAY='" + file.string() +
                                "' AESK_INPUT_REPLAY_SEG=0 AESK_REPLAY_CHILD_OUT='" + replayed.string() + "' /proc/" +
                                std::to_string(getpid()) +
                                "/exe --gtest_filter=InputRecording.ReplayChild >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(replayed);
    PadLog replay;
    std::vector<std::string> tail;
    for (std::string text; std::getline(in, text);) {
        std::istringstream fields(text);
        int tick = 0, sub = 0;
        fields >> tick >> sub;
        std::string rest;
        std::getline(fields >> std::ws, rest);
        if (replay.size() < recorded.size()) {
            replay[{tick, sub}] = rest;
        } else {
            tail.push_back(rest);
        }
    }
    EXPECT_EQ(replay, recorded);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0], recorded.rbegin()->second);
    EXPECT_EQ(tail[1], "0 0 0");
}

}  // namespace
