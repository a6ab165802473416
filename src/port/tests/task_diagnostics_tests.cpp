// The graphics task diagnostics against a folder and clock of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "hostos/developer_folder.h"
#include "port/task_diagnostics.h"

namespace {

namespace fs = std::filesystem;
using tollan64::TaskDiagnostics;

// This is 8,388,608 bytes, and the sizes and offsets checked in the snapshot and RAM dump tests
// rest on it.
constexpr std::size_t rdram_size = 8u << 20;

// Holds the diagnostics together with the variables, clock and memory they work on. The lambdas
// handed to the diagnostics keep this object's address, so a Rig has to stay where it was built; a
// copy or move would leave them pointing at the old one.
struct Rig {
    explicit Rig(const fs::path& folder, std::map<std::string, std::string> variables = {})
        : variables(std::move(variables)),
          diagnostics(tollan64::DiagnosticsEnvironment{
              folder,
              [this](hostos::VariableName name) -> std::optional<std::string> {
                  // The plain name would mean the constructor's parameter, which has already been
                  // moved from; this-> reaches the member. The map is searched at the time of the
                  // call, so a test may still add a variable after building the Rig.
                  auto found = this->variables.find(name.variable().name);
                  if (found == this->variables.end()) return std::nullopt;
                  return found->second;
              },
              [this] { return now; },
          }) {
        // The tests that read the printed frame and view lines need this on; the test of the quiet
        // mode turns it off again itself.
        diagnostics.set_routine_lines(true);
    }

    // Runs the next task; true when its RDP commands were traced.
    bool task() {
        // The trace state is read between begin_task and end_task because it has to be back at 0
        // once the task has ended. The clock then moves 1 ms, so even the longest run of tasks
        // alone, 45 of them, stays well below the 250 ms between looks for the RAM dump marker.
        OSTask t{};
        t.type = 1;
        diagnostics.begin_task(rdram.data(), t);
        const bool traced = diagnostics.rdp_trace_enabled() != 0;
        diagnostics.end_task();
        EXPECT_EQ(diagnostics.rdp_trace_enabled(), 0u);
        now += 1'000'000;
        return traced;
    }

    // These three members stand before the diagnostics so that they are constructed first and
    // destroyed last; the lambdas reach into them.
    std::map<std::string, std::string> variables;
    std::int64_t now = 5'000'000'000;
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(rdram_size);
    TaskDiagnostics diagnostics;
};

TEST(TaskDiagnostics, RdpLogMarkerTracesItsCountFromTheNextTenth) {
    struct Case {
        const char* log_task;  // AESK_RDP_LOG_TASK, or null
        std::set<std::uint32_t> traced;
        // The number of the first task after which the marker must no longer exist.
        std::uint32_t marker_gone_after;
    };
    // The marker appears just before task 20. Without the variable, task 20 takes it and the trace
    // covers 8 tasks, 20 to 27. With the variable at 20, that task is traced on its own account,
    // the marker waits for the next tenth task, and its 8 tasks are 30 to 37.
    const Case cases[] = {
        {nullptr, {20, 21, 22, 23, 24, 25, 26, 27}, 20},
        {"20", {20, 30, 31, 32, 33, 34, 35, 36, 37}, 30},
    };
    for (const Case& c : cases) {
        aesk_testing::TempFolder folder("rdp_marker");
        std::map<std::string, std::string> variables;
        if (c.log_task) variables["AESK_RDP_LOG_TASK"] = c.log_task;
        Rig rig(folder.path(), variables);
        const fs::path marker = folder / "aesk-rdp-log-now";
        std::set<std::uint32_t> traced;
        // Running on to 45 passes task 40, another tenth task, which shows that a marker already
        // taken does not start a second trace.
        for (std::uint32_t n = 1; n <= 45; ++n) {
            if (n == 20) {
                ASSERT_TRUE(hostos::put_marker(marker));
            }
            if (rig.task()) traced.insert(n);
            // Looked at after the task has run: in the first case the marker is already gone after
            // task 20, in the second it is there after tasks 20 to 29 and gone after 30.
            EXPECT_EQ(fs::exists(marker), n >= 20 && n < c.marker_gone_after) << "task " << n;
        }
        EXPECT_EQ(traced, c.traced) << (c.log_task ? c.log_task : "unset");
    }
}

TEST(TaskDiagnostics, SnapshotsListedTasksWithTheWholeMemory) {
    struct Case {
        const char* list;
        std::set<std::uint32_t> snapshotted;
    };
    // Blanks and an empty entry between commas are passed over. "7x9" gives 7 alone; the loop also
    // runs task 9, so a snapshot of it would be noticed.
    const Case cases[] = {{"5, 12,,40", {5, 12, 40}}, {"7x9", {7}}};
    for (const Case& c : cases) {
        aesk_testing::TempFolder folder("gfx_snap");
        Rig rig(folder.path(), {{"AESK_GFX_SNAP_TASKS", c.list}});
        // The bytes repeat every 256, but the second term shifts them by one from each 4096-byte
        // block to the next, so neighbouring blocks swapped or written twice would fail the
        // comparison.
        for (std::size_t i = 0; i < rig.rdram.size(); ++i) rig.rdram[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
        std::set<std::uint32_t> seen;
        for (std::uint32_t n = 1; n <= 41; ++n) {
            OSTask t{};
            t.type = 1;
            // A different pointer for each task lets the comparison below tell this task's
            // structure from another's.
            t.data_ptr = 0x80200000 + n;
            // The capture spans begin_task alone, and the file is checked before end_task, so the
            // snapshot has to be complete when begin_task returns.
            testing::internal::CaptureStdout();
            rig.diagnostics.begin_task(rig.rdram.data(), t);
            const std::string printed = testing::internal::GetCapturedStdout();
            if (rig.diagnostics.snapshot_task() != 0) {
                EXPECT_EQ(rig.diagnostics.snapshot_task(), n);
                seen.insert(n);
                const fs::path file = folder / "aesk-gfxsnap" / ("task_" + std::to_string(n) + ".bin");
                EXPECT_NE(printed.find("[aesk] graphics task " + std::to_string(n) + " saved to " + file.string()),
                          std::string::npos);
                // 8 bytes of tag, 64 bytes of task structure and 8,388,608 bytes of memory make
                // 8,388,680; the memory therefore starts at offset 72.
                ASSERT_EQ(fs::file_size(file), 8'388'680u);
                // Group and others must get no access to the file, since it holds the whole
                // memory.
                EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write);
                std::ifstream in(file, std::ios::binary);
                std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
                EXPECT_EQ(std::string(bytes.data(), 8), "KvSNAP01");
                EXPECT_EQ(std::memcmp(bytes.data() + 8, &t, sizeof t), 0);
                EXPECT_EQ(std::memcmp(bytes.data() + 72, rig.rdram.data(), rig.rdram.size()), 0);
            }
            rig.diagnostics.end_task();
        }
        EXPECT_EQ(seen, c.snapshotted) << c.list;
        std::set<std::string> files;
        // Counting the directory's entries also catches a leftover or additional file that the
        // checks per task would miss.
        for (const auto& entry : fs::directory_iterator(folder / "aesk-gfxsnap")) files.insert(entry.path().filename());
        EXPECT_EQ(files.size(), c.snapshotted.size());
    }
}

TEST(TaskDiagnostics, MarkersThroughLinksAreNoRequests) {
    aesk_testing::TempFolder folder("linked_markers");
    const fs::path elsewhere = folder / "elsewhere";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // anything can follow a link to it.
    std::ofstream(elsewhere) << "keep";
    Rig rig(folder.path());
    fs::create_symlink(elsewhere, folder / "aesk-ramdump-now");
    fs::create_symlink(elsewhere, folder / "aesk-rdp-log-now");
    // A snapshot file prepared as a link is not written through either.
    fs::create_directory(folder / "aesk-gfxsnap");
    fs::permissions(folder / "aesk-gfxsnap", fs::perms::owner_all);
    fs::create_symlink(elsewhere, folder / "aesk-gfxsnap" / "task_3.bin");
    // Set after the Rig was built, which works because the lookup reads the map when it is asked.
    rig.variables["AESK_GFX_SNAP_TASKS"] = "3";
    // Twenty tasks take in the first one, which looks for the RAM dump marker, the listed task 3,
    // and the tenth tasks 10 and 20, which look for the trace marker.
    for (int n = 1; n <= 20; ++n) EXPECT_FALSE(rig.task());
    EXPECT_FALSE(fs::exists(folder / "aesk-ram.bin"));
    // is_symlink examines the link itself, whereas exists would follow it and report on the
    // target.
    EXPECT_TRUE(fs::is_symlink(folder / "aesk-rdp-log-now"));
    std::ifstream in(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST(TaskDiagnostics, RamDumpMarkerIsLookedForEvery250ms) {
    aesk_testing::TempFolder folder("ram_dump");
    Rig rig(folder.path());
    // Marking the first and last byte makes a dump that is shifted or cut short differ from the
    // memory.
    rig.rdram[0] = 0x5A;
    rig.rdram[rdram_size - 1] = 0xA5;
    // This first look finds nothing and starts the 250 ms wait. The marker put down next is still
    // ignored 249,999,999 ns later and found one nanosecond after that.
    rig.diagnostics.check_ram_dump_marker(rig.rdram.data());
    ASSERT_TRUE(hostos::put_marker(folder / "aesk-ramdump-now"));
    rig.now += 249'999'999;
    rig.diagnostics.check_ram_dump_marker(rig.rdram.data());
    EXPECT_FALSE(fs::exists(folder / "aesk-ram.bin"));
    rig.now += 1;
    testing::internal::CaptureStderr();
    rig.diagnostics.check_ram_dump_marker(rig.rdram.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[aesk] RAM dumped\n");
    EXPECT_FALSE(fs::exists(folder / "aesk-ramdump-now"));
    std::ifstream in(folder / "aesk-ram.bin", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), rdram_size);
    EXPECT_EQ(std::memcmp(bytes.data(), rig.rdram.data(), rdram_size), 0);
}

TEST(TaskDiagnostics, FramePacingCountsHeldVisAndTheWorstGapOfEachSecond) {
    aesk_testing::TempFolder folder("frame_pacing");
    Rig rig(folder.path());
    std::uint32_t vi[14] = {};
    // Origins per VI: A once, B for 3 VIs, C for 7, then D; the fourth VI
    // comes 33.4 ms after the third.
    const std::uint32_t origins[] = {1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 4};
    testing::internal::CaptureStdout();
    for (std::size_t i = 0; i < std::size(origins); ++i) {
        vi[1] = origins[i];
        // The twelve steps come to 217.1 ms in all, so no second is over inside the loop and no
        // frames line is due yet.
        rig.now += i == 3 ? 33'400'000 : 16'700'000;
        rig.diagnostics.screen_update(vi);
    }
    // This VI completes the second and brings the first line. Its own gap of 1000.0 ms is the
    // largest and hides the 33.4 ms one, which has a test of its own further down.
    rig.now += 1'000'000'000;
    vi[1] = 4;
    rig.diagnostics.screen_update(vi);
    // The next second knows only its own gaps.
    rig.now += 20'000'000;
    rig.diagnostics.screen_update(vi);
    // With the 20 ms before it this makes 1010 ms, enough for the second line. Its largest gap is
    // 990.0 and not 1000.0, so the maximum starts afresh after a line is printed.
    rig.now += 990'000'000;
    rig.diagnostics.screen_update(vi);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The output also contains screen update lines. The dot does not match a line break, so a
    // match ends with its own line.
    std::regex line("\\[aesk\\] frames: .*\n");
    std::vector<std::string> lines;
    for (std::sregex_iterator it(printed.begin(), printed.end(), line), end; it != end; ++it) lines.push_back(it->str());
    ASSERT_EQ(lines.size(), 2u) << printed;
    // B's 3 VIs are counted in the third place and C's 7 in the last, which gathers 5 and more.
    EXPECT_EQ(lines[0],
              "[aesk] frames: 13 VIs, 4 new frames, frame held 1/2/3/4/5+ VIs: 2/0/1/0/1, max VI gap 1000.0 ms\n");
    EXPECT_EQ(lines[1], "[aesk] frames: 2 VIs, 0 new frames, frame held 1/2/3/4/5+ VIs: 0/0/0/0/0, max VI gap 990.0 ms\n");
    EXPECT_NE(printed.find("[aesk] screen update 1: VI status 0x0 origin 0x1 width 0"), std::string::npos);
    EXPECT_EQ(printed.find("[aesk] screen update 6:"), std::string::npos);
}

// Outside developer mode a player sees none of the routine lines, though
// they go on counting.
TEST(TaskDiagnostics, RoutineLinesAreOffUntilDeveloperModeTurnsThemOn) {
    aesk_testing::TempFolder folder("routine_lines");
    Rig rig(folder.path());
    // Undoes what the Rig's constructor switched on.
    rig.diagnostics.set_routine_lines(false);
    std::uint32_t vi[14] = {};
    testing::internal::CaptureStdout();
    rig.diagnostics.log_view_rectangle(false, {true, 320, 240, 0, 16, 320, 224}, true);
    // Each round moves the clock 17.7 ms, 16.7 here and 1 in task(), so 130 rounds last about 2.3
    // seconds. Frames lines would have come due in that time, and still nothing may be printed.
    for (int i = 0; i < 130; ++i) {
        vi[1] = static_cast<std::uint32_t>(i);
        rig.now += 16'700'000;
        rig.task();
        rig.diagnostics.screen_update(vi);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(rig.diagnostics.task_count(), 130u);

    rig.diagnostics.set_routine_lines(true);
    testing::internal::CaptureStdout();
    rig.now += 1'000'000'000;
    rig.diagnostics.screen_update(vi);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[aesk] frames: "), std::string::npos);
}

TEST(TaskDiagnostics, FramePacingReportsAGapWithinItsSecond) {
    aesk_testing::TempFolder folder("frame_gap");
    Rig rig(folder.path());
    std::uint32_t vi[14] = {};
    testing::internal::CaptureStdout();
    // After the first update the other 63 steps add up to 1025.4 ms, so a line is printed before
    // the loop ends. The long step falls in the middle of that second, where it must stand out
    // from gaps of 16.0 ms.
    for (int i = 0; i < 64; ++i) {
        vi[1] = static_cast<std::uint32_t>(i);
        rig.now += i == 30 ? 33'400'000 : 16'000'000;
        rig.diagnostics.screen_update(vi);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("max VI gap 33.4 ms\n"), std::string::npos) << printed;
}

TEST(TaskDiagnostics, ViewRectangleIsPrintedWhenItOrTheLetterboxChanges) {
    aesk_testing::TempFolder folder("view_rect");
    Rig rig(folder.path());
    using tollan64::ViewRectangle;
    const ViewRectangle game{true, 320, 240, 0, 16, 320, 224};
    struct Step {
        bool frontend;
        ViewRectangle view;
        bool letterboxed;
        const char* printed;
    };
    // The steps share one Rig, so their order matters: a step is compared with what earlier ones
    // left behind. The 1024x1024 step shows that the upper limit is included, and the last step
    // that a new size with the same rectangle and letterbox prints nothing.
    const Step steps[] = {
        {false, game, true, "[aesk] view rect 0,16-320,224 in 320x240 (letterboxed)\n"},
        {false, game, true, ""},
        {false, game, false, "[aesk] view rect 0,16-320,224 in 320x240\n"},
        // A front end, an unused rectangle and sizes outside 1..1024 are not looked at.
        {true, {true, 320, 240, 1, 2, 3, 4}, true, ""},
        {false, {false, 320, 240, 1, 2, 3, 4}, true, ""},
        {false, {true, 0, 240, 1, 2, 3, 4}, true, ""},
        {false, {true, 320, 1025, 1, 2, 3, 4}, true, ""},
        {false, {true, 1024, 1024, 1, 2, 3, 4}, true, "[aesk] view rect 1,2-3,4 in 1024x1024 (letterboxed)\n"},
        {false, {true, 640, 480, 1, 2, 3, 4}, true, ""},
    };
    for (const Step& step : steps) {
        testing::internal::CaptureStdout();
        rig.diagnostics.log_view_rectangle(step.frontend, step.view, step.letterboxed);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), step.printed);
    }
}

// The child of the strace test: 35 tasks, each closed by a probe of a path
// that names it, so the trace shows which task touched which file.
TEST(TaskDiagnosticsChild, TasksBetweenProbes) {
    const char* folder = std::getenv("AESK_DIAGNOSTICS_CHILD_FOLDER");
    // In an ordinary run of all tests the variable is not set and this test has nothing to do.
    if (folder == nullptr) GTEST_SKIP() << "run by FilesAreTouchedOnlyAtMarkerChecks";
    Rig rig(folder);
    for (int n = 1; n <= 35; ++n) {
        rig.task();
        // The result does not matter; the call is made so that its path appears in the trace.
        access(("/aesk-probe-after-task/" + std::to_string(n)).c_str(), F_OK);
    }
}

TEST(TaskDiagnostics, FilesAreTouchedOnlyAtMarkerChecks) {
    AESK_NEEDS_PROGRAM("strace", "strace");
    aesk_testing::TempFolder folder("diag_strace");
    const fs::path log = folder / "strace.log";
    const fs::path dev = folder / "dev";
    fs::create_directory(dev);
    fs::permissions(dev, fs::perms::owner_all);
    // The leak checker stops a traced program with an error of its own, so
    // the traced child runs without it.
    const std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                "AESK_DIAGNOSTICS_CHILD_FOLDER='" + dev.string() + "' strace -f -qq -e trace=%file -o '" +
                                log.string() + "' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=TaskDiagnosticsChild.TasksBetweenProbes >/dev/null 2>&1";
    // The command names this process by its pid, because /proc/self would mean whichever program
    // opens it. strace passes on the exit code of the program it ran, so 0 also says that the
    // child's test did not fail.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(log);
    std::set<int> touched;
    // Whatever happens before the first probe, the construction of the Rig included, is counted as
    // task 1.
    int task = 1;
    for (std::string line; std::getline(in, line);) {
        const auto probe = line.find("/aesk-probe-after-task/");
        if (probe != std::string::npos) {
            // The searched text is 23 characters long, so the number starts right behind it. The
            // probe closes its task, and the lines that follow belong to the next: after probe 9
            // they count for task 10.
            task = std::atoi(line.c_str() + probe + 23) + 1;
        } else if (line.find(dev.string()) != std::string::npos) {
            touched.insert(task);
        }
    }
    // The first task looks for the RAM dump; after that only every tenth task
    // looks, and the 1 ms steps never reach 250 ms.
    EXPECT_EQ(touched, (std::set<int>{1, 10, 20, 30}));
}

}  // namespace
