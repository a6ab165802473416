#pragma once
// Developer diagnostics of graphics tasks and screen updates: numbered task
// and screen-update logs, the RDP command trace for chosen tasks, a RAM dump
// on request, task snapshots with the whole emulated memory for offline
// replay, and once-a-second frame-pacing statistics. The routine lines
// (tasks, screen updates, frame pacing, the view rectangle) are printed only
// in developer mode; the rest are quiet unless an "AESK_" variable or a
// marker file in the developer folder asks for them.
// The render context calls them at fixed points of send_dl and update_screen,
// on the Gfx Thread; check_ram_dump_marker is also called from a game thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostos/environment.h"
#include "veskor/os_task.h"

namespace tollan64 {

// What the letterbox decision of send_dl read of the game's render state.
struct ViewRectangle {
    bool in_use = false;  // the render state's flag byte is non-zero
    std::uint16_t width = 0, height = 0;
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What the diagnostics reach of the world; tests give their own.
struct DiagnosticsEnvironment {
    // The developer folder; empty turns every marker and file off.
    std::filesystem::path folder;
    // An environment variable's value, or nothing when unset.
    std::function<std::optional<std::string>(hostos::VariableName)> variable;
    // The monotonic clock, in ns.
    std::function<std::int64_t()> now_ns;
};

class TaskDiagnostics {
public:
    explicit TaskDiagnostics(DiagnosticsEnvironment environment);
    ~TaskDiagnostics();

    // Whether the routine lines are printed (off at first): developer mode.
    // What they count goes on either way.
    void set_routine_lines(bool on);

    // Inside the letterbox decision: prints the view rectangle when it (or
    // the letterbox flag) changed, for a game view in 1..1024 on each side
    // while no front-end overlay is active.
    void log_view_rectangle(bool frontend_active, const ViewRectangle& view, bool letterboxed);

    // After the widening ratio is set: counts the task, logs it, switches
    // the RDP trace, looks at the markers and snapshots it when asked.
    // Returns the task's number (1 for the first).
    std::uint32_t begin_task(std::uint8_t* rdram, const OSTask& task);
    // After the task's display lists ran: the RDP trace goes off again.
    void end_task();

    // Dumps the first 8 MiB of RDRAM when the RAM-dump marker is there;
    // looks at most every 250 ms.
    void check_ram_dump_marker(std::uint8_t* rdram);

    // Before the renderer's screen update, with the 14 current VI registers.
    void screen_update(const std::uint32_t* vi_registers);

    std::uint32_t task_count() const;
    // Non-zero while the current task's RDP commands are traced.
    std::uint32_t rdp_trace_enabled() const;
    // The number of the task being snapshotted, 0 for none.
    std::uint32_t snapshot_task() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The process's diagnostics: the developer folder, the real environment
// and the monotonic clock.
TaskDiagnostics& task_diagnostics();

// The same, on the process's diagnostics.
void log_view_rectangle(bool frontend_active, const ViewRectangle& view, bool letterboxed);
std::uint32_t begin_gfx_task_diagnostics(std::uint8_t* rdram, const OSTask& task);
void end_gfx_task_diagnostics();
void check_ram_dump_marker(std::uint8_t* rdram);
void screen_update_diagnostics(const std::uint32_t* vi_registers);
void set_routine_diagnostics_lines(bool on);
std::uint32_t gfx_task_count();
std::uint32_t rdp_trace_enabled();
std::uint32_t gfx_snapshot_task();

}  // namespace tollan64
