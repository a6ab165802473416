#pragma once
// Graphics snapshots of the game's own microcode: for selected graphics
// tasks every triangle and texture rectangle it draws becomes one line of
// "<folder>/aesk-gfxsnap/task_<number>.hle.tsv", to compare a task with a
// capture of the same task from elsewhere. The render context sets both
// values before each task; an unset folder or task 0 captures nothing.
#include <cstdint>
#include <filesystem>

namespace Tarq {

// The task's sequence number when it is captured, else 0.
void setGraphicsSnapshotTask(uint32_t task);
uint32_t graphicsSnapshotTask();
// The per-user folder the captures go under; it must exist (its
// "aesk-gfxsnap" folder is made when missing). Empty turns capture off.
void setGraphicsSnapshotFolder(const std::filesystem::path &folder);
std::filesystem::path graphicsSnapshotFolder();

} // namespace Tarq
