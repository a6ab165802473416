/*
 * Watches the game's graphics tasks and screen updates, and prints or saves what was asked for.
 * begin_task numbers the tasks from 1 and decides from environment variables and marker files
 * whether a task is traced or saved; the outcome goes into atomics that the getters hand out, and
 * end_task switches the trace off again. screen_update separately measures how long frames stay on
 * screen. The free functions at the end share one instance. Its plain fields have no lock, so
 * tasks, and likewise screen updates, must come from one thread at a time.
 */
#include "port/task_diagnostics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "hostos/clock.h"
#include "hostos/developer_folder.h"
#include "hostos/environment.h"
#include "hostos/file.h"

namespace tollan64 {

namespace {

// The snapshot and the RAM dump each read this many bytes, 8,388,608, from the rdram pointer, so
// the caller's memory must be at least that large.
constexpr std::size_t rdram_dump_size = 8u << 20;
// Exactly eight characters without a terminator, so sizeof is also the length written to the file.
constexpr char snapshot_magic[8] = {'K', 'v', 'S', 'N', 'A', 'P', '0', '1'};
constexpr std::int64_t ram_dump_interval_ns = 250'000'000;
constexpr std::int64_t report_interval_ns = 1'000'000'000;

// The C library's decimal conversion: leading digits count, anything else reads as 0.
std::uint32_t decimal(const std::optional<std::string>& text) {
    return text ? static_cast<std::uint32_t>(std::strtoul(text->c_str(), nullptr, 10)) : 0;
}

// Numbers separated by runs of commas and blanks; any other character ends the list.
std::vector<std::uint32_t> task_list(const std::string& text) {
    // For "3, 17,40x5" this gives 3, 17 and 40: the x is neither separator nor digit, so the 5 is
    // never reached.
    std::vector<std::uint32_t> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ',' || text[at] == ' ')) ++at;
        // The cast matters because isdigit is undefined for a negative char.
        if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) break;
        std::uint32_t value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            ++at;
        }
        out.push_back(value);
    }
    return out;
}

// Puts the corners into one number so that a changed view shows in a single comparison. Corners
// 8,8 and 312,232 give 0x00080008013800E8; they stay apart as long as each fits 16 bits.
std::uint64_t packed(const ViewRectangle& view) {
    return std::uint64_t{view.x0} << 48 | std::uint64_t{view.y0} << 32 | std::uint64_t{view.x1} << 16 | view.y1;
}

}  // namespace

struct TaskDiagnostics::State {
    DiagnosticsEnvironment environment;

    // These atomics can be read or set from threads other than the one that runs the tasks. The
    // flags guard no other data, which is why relaxed order is enough for them.
    std::atomic<std::uint32_t> task_count{0};
    std::atomic<std::uint32_t> rdp_trace{0};
    std::atomic<std::uint32_t> snapshot_task{0};
    std::atomic<std::int64_t> ram_dump_checked{0};
    std::atomic<bool> routine_lines{false};

    bool view_letterboxed = false;
    std::uint64_t view_packed = 0;

    // Empty until first needed; after that the value is kept, so a later change of the variable
    // has no effect.
    std::optional<std::uint32_t> rdp_log_task;
    std::optional<std::uint32_t> rdp_log_count;
    std::optional<std::uint32_t> snapshot_count;
    // Both limits are exclusive: a task belongs to the window while its number is below the limit,
    // and 0 means no window.
    std::uint32_t rdp_trace_until = 0;
    std::uint32_t snapshot_until = 0;
    std::vector<std::uint32_t> snapshot_tasks;


    struct FrameStatistics {
        std::uint32_t screen_updates = 0;
        bool started = false;
        std::int64_t last_report = 0, last_vi = 0;
        double max_gap_ms = 0;
        std::uint32_t vis = 0, new_frames = 0, held = 0, last_origin = 0;
        // Indexed by the number of updates a frame was held, with 5 standing for five or more.
        // Slot 0 stays empty because held is raised before it is used.
        std::array<std::uint32_t, 6> histogram{};
    } frames;

    // A marker counts only in a folder that is the user's alone; looking for
    // one makes nothing.
    bool take(const char* marker) {
        return hostos::is_private_folder(environment.folder) && hostos::take_marker(environment.folder / marker);
    }

    std::uint32_t count_variable(std::optional<std::uint32_t>& slot, hostos::VariableName name, std::uint32_t fallback) {
        // An unset variable gives the fallback, but one that is set to something other than a
        // number gives 0, and a count of 0 makes an empty window.
        if (!slot) {
            const auto text = environment.variable(name);
            slot = text ? decimal(text) : fallback;
        }
        return *slot;
    }

    void write_snapshot(std::uint8_t* rdram, const OSTask& task, std::uint32_t n) {
        if (!hostos::make_private_folder(environment.folder)) return;
        const std::filesystem::path folder = environment.folder / "aesk-gfxsnap";
        if (!hostos::make_private_folder(folder)) return;
        const std::filesystem::path path = folder / ("task_" + std::to_string(n) + ".bin");
        std::FILE* file = hostos::create_private_file(path);
        if (file == nullptr) return;
        // The file holds the eight magic bytes, then the task record as it lies in host memory,
        // then RDRAM. A reader has to know the size and layout of OSTask.
        std::fwrite(snapshot_magic, 1, sizeof snapshot_magic, file);
        std::fwrite(&task, 1, sizeof task, file);
        std::fwrite(rdram, 1, rdram_dump_size, file);
        std::fclose(file);
        std::printf("[aesk] graphics task %u saved to %s\n", n, path.c_str());
    }
};

TaskDiagnostics::TaskDiagnostics(DiagnosticsEnvironment environment) : state_(std::make_unique<State>()) {
    state_->environment = std::move(environment);
}

// Defined here because unique_ptr can delete State only where the type is complete.
TaskDiagnostics::~TaskDiagnostics() = default;

void TaskDiagnostics::set_routine_lines(bool on) { state_->routine_lines.store(on, std::memory_order_relaxed); }

void TaskDiagnostics::log_view_rectangle(bool frontend_active, const ViewRectangle& view, bool letterboxed) {
    if (frontend_active || !view.in_use) return;
    if (view.width < 1 || view.width > 1024 || view.height < 1 || view.height > 1024) return;
    State& s = *state_;
    const std::uint64_t rect = packed(view);
    if (letterboxed == s.view_letterboxed && rect == s.view_packed) return;
    // Remembered even while routine lines are off, so switching them on later prints the next
    // change and not the present view.
    s.view_letterboxed = letterboxed;
    s.view_packed = rect;
    if (!s.routine_lines.load(std::memory_order_relaxed)) return;
    std::printf("[aesk] view rect %u,%u-%u,%u in %ux%u%s\n", view.x0, view.y0, view.x1, view.y1, view.width,
                view.height, letterboxed ? " (letterboxed)" : "");
}

std::uint32_t TaskDiagnostics::begin_task(std::uint8_t* rdram, const OSTask& task) {
    State& s = *state_;
    const std::uint32_t n = s.task_count.fetch_add(1) + 1;
    if ((n <= 10 || n % 60 == 0) && s.routine_lines.load(std::memory_order_relaxed)) {
        std::printf("[aesk] gfx task %u: ucode 0x%08X data 0x%08X dl 0x%08X size 0x%X\n", n, task.ucode,
                    task.ucode_data, task.data_ptr, task.data_size);
    }

    // An unset variable reads as 0, which matches no task since numbering starts at 1.
    if (!s.rdp_log_task) s.rdp_log_task = decimal(s.environment.variable("AESK_RDP_LOG_TASK"));
    bool trace = n == *s.rdp_log_task;
    // take comes last because it removes the marker. Testing every tenth task keeps the folder
    // from being looked at on each one.
    if (n % 10 == 0 && n != *s.rdp_log_task && s.take("aesk-rdp-log-now")) {
        // With the default count of 8, a marker found at task 20 sets the limit to 28, so tasks 20
        // to 27 are traced.
        s.rdp_trace_until = n + s.count_variable(s.rdp_log_count, "AESK_RDP_LOG_COUNT", 8);
    }
    trace = trace || n < s.rdp_trace_until;
    s.rdp_trace.store(trace ? 1 : 0, std::memory_order_relaxed);
    if (trace) std::fprintf(stderr, "[rdp] ---- graphics task %u ----\n", n);

    check_ram_dump_marker(rdram);

    if (n == 1) {
        const auto text = s.environment.variable("AESK_GFX_SNAP_TASKS");
        if (text) s.snapshot_tasks = task_list(*text);
    }
    if (n % 10 == 0 && s.take("aesk-gfxsnap-now")) {
        // The default of 1 saves just the task that found the marker: at task 30 the limit becomes
        // 31.
        s.snapshot_until = n + s.count_variable(s.snapshot_count, "AESK_GFX_SNAP_COUNT", 1);
    }
    const bool snapshot = n < s.snapshot_until ||
                          std::find(s.snapshot_tasks.begin(), s.snapshot_tasks.end(), n) != s.snapshot_tasks.end();
    // Unlike the trace flag this is not cleared by end_task; it keeps its value until the next
    // task begins.
    s.snapshot_task.store(snapshot ? n : 0, std::memory_order_relaxed);
    if (snapshot) s.write_snapshot(rdram, task, n);
    return n;
}

void TaskDiagnostics::end_task() { state_->rdp_trace.store(0, std::memory_order_relaxed); }

void TaskDiagnostics::check_ram_dump_marker(std::uint8_t* rdram) {
    State& s = *state_;
    const std::int64_t now = s.environment.now_ns();
    // Two game threads may both pass here; the marker's removal picks one.
    if (now - s.ram_dump_checked.load() < ram_dump_interval_ns) return;
    // Stored before the marker is looked for, so a missing marker also holds off the next look for
    // a quarter of a second.
    s.ram_dump_checked.store(now);
    // The marker is gone from here on, so if the file can't be created the dump has to be asked
    // for again.
    if (!s.take("aesk-ramdump-now")) return;
    std::FILE* file = hostos::create_private_file(s.environment.folder / "aesk-ram.bin");
    if (file == nullptr) return;
    std::fwrite(rdram, 1, rdram_dump_size, file);
    std::fclose(file);
    std::fprintf(stderr, "[aesk] RAM dumped\n");
}

// Reads words up to vi[13], so the caller must pass at least 14 of them.
void TaskDiagnostics::screen_update(const std::uint32_t* vi) {
    State::FrameStatistics& f = state_->frames;
    const bool print = state_->routine_lines.load(std::memory_order_relaxed);
    ++f.screen_updates;
    if (print && (f.screen_updates < 6 || f.screen_updates % 60 == 0)) {
        std::printf(
            "[aesk] screen update %u: VI status 0x%X origin 0x%X width %u hstart 0x%X vstart 0x%X xscale 0x%X "
            "yscale 0x%X\n",
            f.screen_updates, vi[0], vi[1], vi[2], vi[9], vi[10], vi[12], vi[13]);
    }
    const std::int64_t now = state_->environment.now_ns();
    // The first update only sets the starting times, which makes its gap zero instead of the whole
    // time since the clock began.
    if (!f.started) {
        f.started = true;
        f.last_report = f.last_vi = now;
    }
    f.max_gap_ms = std::max(f.max_gap_ms, static_cast<double>(now - f.last_vi) / 1'000'000.0);
    f.last_vi = now;
    ++f.vis;
    ++f.held;
    // A new origin means that another frame is shown, and held then tells how long the previous
    // one stayed. With origins A, A, B the third update finds held at 2 and counts A in slot 2.
    if (vi[1] != f.last_origin) {
        ++f.histogram[std::min<std::uint32_t>(f.held, 5)];
        ++f.new_frames;
        f.held = 0;
        f.last_origin = vi[1];
    }
    if (now - f.last_report >= report_interval_ns) {
        if (print) std::printf(
            "[aesk] frames: %u VIs, %u new frames, frame held 1/2/3/4/5+ VIs: %u/%u/%u/%u/%u, max VI gap %.1f ms\n",
            f.vis, f.new_frames, f.histogram[1], f.histogram[2], f.histogram[3], f.histogram[4], f.histogram[5],
            f.max_gap_ms);
        // Reset even when nothing was printed, so each report covers only its own interval. held
        // and last_origin are kept, because a frame may span two reports.
        f.vis = f.new_frames = 0;
        f.histogram = {};
        f.max_gap_ms = 0;
        f.last_report = now;
    }
}

std::uint32_t TaskDiagnostics::task_count() const { return state_->task_count.load(); }
std::uint32_t TaskDiagnostics::rdp_trace_enabled() const { return state_->rdp_trace.load(std::memory_order_relaxed); }
std::uint32_t TaskDiagnostics::snapshot_task() const { return state_->snapshot_task.load(std::memory_order_relaxed); }

// Built on the first call, which C++ makes once even if several threads arrive together.
TaskDiagnostics& task_diagnostics() {
    static TaskDiagnostics diagnostics(DiagnosticsEnvironment{
        hostos::developer_folder(),
        [](hostos::VariableName name) { return hostos::environment_value(name); },
        [] {
            return static_cast<std::int64_t>(hostos::perf_counter());
        },
    });
    return diagnostics;
}

void log_view_rectangle(bool frontend_active, const ViewRectangle& view, bool letterboxed) {
    task_diagnostics().log_view_rectangle(frontend_active, view, letterboxed);
}
std::uint32_t begin_gfx_task_diagnostics(std::uint8_t* rdram, const OSTask& task) {
    return task_diagnostics().begin_task(rdram, task);
}
void end_gfx_task_diagnostics() { task_diagnostics().end_task(); }
void check_ram_dump_marker(std::uint8_t* rdram) { task_diagnostics().check_ram_dump_marker(rdram); }
void screen_update_diagnostics(const std::uint32_t* vi_registers) { task_diagnostics().screen_update(vi_registers); }
void set_routine_diagnostics_lines(bool on) { task_diagnostics().set_routine_lines(on); }
std::uint32_t gfx_task_count() { return task_diagnostics().task_count(); }
std::uint32_t rdp_trace_enabled() { return task_diagnostics().rdp_trace_enabled(); }
std::uint32_t gfx_snapshot_task() { return task_diagnostics().snapshot_task(); }

}  // namespace tollan64
