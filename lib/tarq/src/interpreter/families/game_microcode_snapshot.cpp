// Snapshot lines of the game microcode's triangles and rectangles. A capture
// is flushed and closed when its task's walk ends, so a crash later on keeps
// it whole; files are created owner-only and never through a link.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <system_error>

#include "game_microcode.h"
#include "hostos/file.h"
#include "tarq/graphics_snapshot.h"

namespace Tarq {

namespace {

// Writes one tab-separated text line for each triangle or rectangle passed in, into a file chosen
// by the current task number. The task number and the folder are shared by the whole process,
// while the open file, its task and its line count live in the CustomUcodeState passed in. A write
// call re-reads the task number first; a change closes the old file and opens the next, and zero
// means that nothing is captured.
std::atomic<uint32_t> snapshotTask = 0;
std::mutex folderMutex;
std::filesystem::path snapshotFolder;

} // namespace

void setGraphicsSnapshotTask(uint32_t task) { snapshotTask.store(task, std::memory_order_relaxed); }
uint32_t graphicsSnapshotTask() { return snapshotTask.load(std::memory_order_relaxed); }

void setGraphicsSnapshotFolder(const std::filesystem::path &folder) {
    std::lock_guard lock(folderMutex);
    snapshotFolder = folder;
}

std::filesystem::path graphicsSnapshotFolder() {
    // The path is copied while the lock is held, so the caller keeps a whole value even if another
    // thread sets a new folder meanwhile.
    std::lock_guard lock(folderMutex);
    return snapshotFolder;
}

namespace GBICustom {

namespace {

std::FILE *openCapture(uint32_t task) {
    const std::filesystem::path folder = graphicsSnapshotFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        return nullptr;
    }
    const std::filesystem::path captures = folder / "aesk-gfxsnap";
    if (std::filesystem::create_directory(captures, error)) {
        // create_directory returns true only when it made the directory, so one that already
        // existed keeps its permissions.
        std::filesystem::permissions(captures, std::filesystem::perms::owner_all, error);
    }
    // is_directory follows links and would accept a link to a directory, hence the separate link
    // test.
    if (std::filesystem::is_symlink(captures, error) || !std::filesystem::is_directory(captures, error)) {
        return nullptr;
    }
    return hostos::create_private_file(captures / ("task_" + std::to_string(task) + ".hle.tsv"));
}

// The file of the current task, opened at its first line; null when the task
// is not captured or its file cannot be made.
std::FILE *lineFile(CustomUcodeState &s) {
    SnapshotFile &f = s.snapshot;
    const uint32_t task = graphicsSnapshotTask();
    // The numbers are compared, not the file handle. If opening failed, or closeSnapshot has
    // already run, further lines of the same task get null and the file is not made again.
    if (task != f.task) {
        closeSnapshot(s);
        f.task = task;
        f.lines = 0;
        if (task != 0) {
            f.file = openCapture(task);
        }
    }
    return f.file;
}

} // namespace

void closeSnapshot(CustomUcodeState &s) {
    if (s.snapshot.file != nullptr) {
        std::fclose(s.snapshot.file);
        s.snapshot.file = nullptr;
    }
}

void snapshotTriangle(State &, CustomUcodeState &s, uint32_t a, uint32_t b, uint32_t c, uint32_t flat) {
    std::FILE *file = lineFile(s);
    if (file == nullptr) {
        return;
    }
    uint32_t order[3] = {a, b, c};
    // Only the indices are sorted, by rising screenY; equal heights keep the order a, b, c, so the
    // output is repeatable.
    std::stable_sort(order, order + 3,
                     [&](uint32_t i, uint32_t j) { return s.vertices[i].screenY < s.vertices[j].screenY; });
    const uint32_t geometry = s.geometry();
    std::fprintf(file, "tri\t%u\t%02X\t%u", s.snapshot.lines, 0xC8u | (geometry & 7), s.u8(Dmem::TextureTile) & 7u);
    for (uint32_t index : order) {
        const CustomVertex &v = s.vertices[index];
        // Without GeoSmooth all three corners are written with the colour of the vertex named by
        // flat.
        const uint32_t color = (geometry & GeoSmooth) ? v.color : s.vertices[flat].color;
        std::fprintf(file, "\t%.3f %.3f %.3f %u %u %u %u %d %d 0", v.screenX / 4.0, v.screenY / 4.0,
                     (v.screenZ + v.screenZFrac / 65536.0) * 32.0, color >> 24, (color >> 16) & 0xFF,
                     (color >> 8) & 0xFF, color & 0xFF, v.s, v.t);
    }
    const CustomVertex &va = s.vertices[a], &vb = s.vertices[b], &vc = s.vertices[c];
    // Marked when all three vertices share a ClipSameX bit, or when at least one has a ClipNeeded
    // bit. The line is written either way.
    const bool clipped = ((va.clip & vb.clip & vc.clip) & ClipSameX) || ((va.clip | vb.clip | vc.clip) & ClipNeeded);
    std::fprintf(file, "\t%s\n", clipped ? "clipped" : "");
    s.snapshot.lines++;
}

void snapshotRect(CustomUcodeState &s, bool flipped, uint32_t tile, int32_t ulx, int32_t uly, int32_t lrx,
                  int32_t lry, int16_t st, int16_t tt, int16_t dsdx, int16_t dtdy) {
    std::FILE *file = lineFile(s);
    if (file == nullptr) {
        return;
    }
    // Corners are in quarter units, so an ulx of 5 is written as 1.25; the last four values go out
    // as raw integers. The line number is shared with the triangles.
    std::fprintf(file, "rect\t%u\t%02X\t%u\t%g %g %g %g %d %d %d %d\n", s.snapshot.lines, flipped ? 0xE5u : 0xE4u,
                 tile, ulx / 4.0, uly / 4.0, lrx / 4.0, lry / 4.0, st, tt, dsdx, dtdy);
    s.snapshot.lines++;
}

} // namespace GBICustom

} // namespace Tarq
