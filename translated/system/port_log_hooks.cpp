/*
 * Prints the argument registers of two hooked routines to standard error. Each hook has its own
 * time stamp, so a busy one cannot silence the other.
 */
#include "system/port_log_hooks.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "records/game_job.h"
#include "vantor/translated.h"

namespace tollan64 {

namespace {

// True at most once every 500 ms per hook.
bool due(std::atomic<std::int64_t>& last) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t previous = last.load();
    // Zero marks a hook that has not logged yet, so its first call passes whatever the clock
    // reads.
    if (previous != 0 && now - previous < 500) return false;
    // If two threads read the same old stamp, one swap succeeds and the other thread gets false.
    return last.compare_exchange_strong(previous, now);
}

std::atomic<std::int64_t> last_job_poll{0};
std::atomic<std::int64_t> last_dma_enqueue{0};

}  // namespace

void log_job_poll(std::uint8_t*, RegisterContext* ctx) {
    if (!due(last_job_poll)) return;
    const std::uint32_t record = mips::lo32(ctx->r[mips::s0]);
    // A null record prints queue 0 instead of the bare field offset.
    std::fprintf(stderr, "[aesk] job poll: id 0x%08X record 0x%08X queue 0x%08X\n", mips::lo32(ctx->r[mips::a0]),
                 record, record == 0 ? 0u : record + translated::records::GameJob::queue);
}

void log_dma_enqueue(std::uint8_t*, RegisterContext* ctx) {
    if (!due(last_dma_enqueue)) return;
    std::fprintf(stderr, "[aesk] dma enqueue: a0 0x%08X a1 0x%08X a2 0x%08X\n", mips::lo32(ctx->r[mips::a0]),
                 mips::lo32(ctx->r[mips::a1]), mips::lo32(ctx->r[mips::a2]));
}

}  // namespace tollan64
