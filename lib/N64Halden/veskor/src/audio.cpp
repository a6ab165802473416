#include "veskor/audio.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "hostos/clock.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/queues.h"
#include "veskor/threads.h"
#include "halden/games.h"
#include "halden/translated.h"
#include "service_pace.h"

namespace veskor {

namespace {

std::mutex audio_mutex;
std::deque<PendingAudioBuffer> pending;
std::uint32_t next_rate = 0;
std::uint32_t applied_rate = 0;
std::uint8_t* audio_rdram = nullptr;
std::atomic<std::uint32_t> last_frames{0};

std::uint64_t last_message_time = 0;
std::thread ai_thread;

// Called with audio_mutex held.
void apply_rate(std::uint32_t rate) {
    if (audio_callbacks().change_sample_rate != nullptr) {
        audio_callbacks().change_sample_rate(rate);
    }
    applied_rate = rate;
}

}  // namespace

void forget_audio_buffers() {
    std::lock_guard lock(audio_mutex);
    pending.clear();
    next_rate = 0;
    applied_rate = 0;
    audio_rdram = nullptr;
    last_frames.store(0);
    last_message_time = 0;
}

void change_audio_rate(std::uint32_t rate) {
    std::lock_guard lock(audio_mutex);
    next_rate = rate;
    if (pending.empty() && rate != applied_rate) {
        apply_rate(rate);
    }
}

void default_audio_rate_48k() {
    change_audio_rate(48000);
}

void append_audio_buffer(std::uint8_t* rdram, std::uint32_t address, std::uint32_t size) {
    std::lock_guard lock(audio_mutex);
    audio_rdram = rdram;
    if (pending.size() >= max_pending_audio_buffers) {
        pending.pop_front();
    }
    pending.push_back({address, size / 2, next_rate});
    last_frames.store(size / 4);
}

bool release_next_audio_buffer() {
    std::lock_guard lock(audio_mutex);
    if (pending.empty()) {
        return false;
    }
    PendingAudioBuffer buffer = pending.front();
    pending.pop_front();
    if (buffer.sample_rate != applied_rate) {
        apply_rate(buffer.sample_rate);
    }
    // The address and size come from the game: a buffer that does not lie
    // wholly inside RDRAM is released without being played.
    const bool inside = mips::in_rdram(mips::addr(buffer.address), 2ull * buffer.sample_count);
    if (buffer.sample_count != 0 && inside && audio_callbacks().push_samples != nullptr) {
        auto* samples = reinterpret_cast<const std::int16_t*>(mips::host_address(audio_rdram, mips::addr(buffer.address)));
        audio_callbacks().push_samples(samples, buffer.sample_count);
    }
    return true;
}

std::uint32_t last_audio_buffer_frames() {
    return last_frames.load();
}

std::uint32_t host_frames_queued() {
    return audio_callbacks().host_frames_queued ? audio_callbacks().host_frames_queued() : 0;
}

void ai_pass(std::uint8_t* rdram, std::uint64_t now) {
    if (!vantor::game_has_started()) {
        return;
    }
    if (now - last_message_time >= 100000000ull) {
        // The message that keeps a game going when it queued nothing is
        // held back while the last one has not reached it: the game does
        // not run meanwhile (a thread of it stalls the rest), and it answers
        // every message it finds with its next buffer, so held messages
        // would have it queue buffers beyond the ones it owes when it runs
        // again, and take those still waiting here as played.
        if (!release_next_audio_buffer() && event_message_waiting(event_ai)) {
            return;
        }
    } else {
        std::uint32_t limit = 3 * std::max<std::uint32_t>(64, last_audio_buffer_frames());
        if (host_frames_queued() >= limit || !release_next_audio_buffer()) {
            return;
        }
    }
    // Only a message actually sent restarts the 100 ms clock.
    if (send_event(rdram, event_ai)) {
        last_message_time = now;
    }
}

void start_ai_thread(std::uint8_t* rdram) {
    ai_thread = std::thread([rdram] {
        name_host_thread("AI Thread");
        last_message_time = hostos::perf_counter();
        while (!vantor::exit_requested()) {
            hostos::sleep_ms(static_cast<std::uint32_t>(idle_service_period(std::chrono::milliseconds(1)).count()));
            ai_pass(rdram, hostos::perf_counter());
        }
    });
}

void join_ai_thread() {
    if (ai_thread.joinable()) {
        ai_thread.join();
    }
}

}  // namespace veskor
