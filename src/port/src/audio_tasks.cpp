/*
 * Runs the game's audio RSP tasks on the host and holds the audio output back from sample buffers
 * that are not finished. The task side collects the output buffers that the voice records name,
 * runs the microcode and then stamps those buffers as produced. The output side compares that
 * stamp with the time the same buffer was last queued and sleeps for a while if it is still old.
 * Both share the maps, the list of buffers being written and the RDRAM base under
 * audio_buffer_mutex_.
 */
#include "port/audio_tasks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "hostos/clock.h"
#include "hostos/environment.h"
#include "records/audio.h"
#include "rsp/aspKv.h"
#include "halden/rdram.h"
#include "vantor/rsp.h"
#include "veskor/threads.h"

namespace tollan64 {

namespace {

using translated::records::AudioVoiceRecord;

constexpr std::uint32_t audio_task_type = 2;
constexpr std::uint32_t dmem_data_address = 0xFF0;
constexpr std::uint32_t dmem_record_count = 0xFF4;

// Compared with <=, so a task counts as recent for less than 50 ms and a queued buffer for less
// than 500 ms.
constexpr std::int64_t recent_task_ns = 49'999'999;
constexpr std::int64_t recent_queue_ns = 499'999'999;
constexpr std::int64_t late_wait_ms = 6;
constexpr std::int64_t longest_wait_ms = 86'400'000;

class SteadyAudioClock final : public AudioClock {
public:
    std::int64_t now_ns() override { return static_cast<std::int64_t>(hostos::perf_counter()); }
    // May come back early, by a notification or spuriously, so callers check their condition
    // again.
    void wait(std::condition_variable& produced, std::unique_lock<std::mutex>& lock, std::int64_t ms) override {
        produced.wait_for(lock, std::chrono::milliseconds(ms));
    }
};

std::uint32_t dmem_word(std::uint32_t address) {
    std::uint32_t value;
    std::memcpy(&value, vantor::rsp_dmem() + address, 4);
    return value;
}

// Task data comes from game memory: a record is read only when all of it
// lies in RDRAM, at the physical address of what the task names.
bool record_in_rdram(std::uint32_t physical) {
    return std::uint64_t{physical} + AudioVoiceRecord::size <= vantor::rdram_usable_size;
}

// Drops the segment bits: 0x80123450 and 0xA0123450 both become 0x00123450.
std::uint32_t physical(std::uint32_t address) {
    return address & 0x1FFFFFFFu;
}

// RDRAM keeps each 32-bit word in host byte order, which swaps the two halfwords of a word: the
// one at 0x10 is read at offset 0x12. Whole words need no such change.
std::uint16_t rdram_u16(const std::uint8_t* rdram, std::uint32_t physical_address) {
    std::uint16_t value;
    std::memcpy(&value, rdram + (physical_address ^ 2), 2);
    return value;
}

std::uint32_t rdram_u32(const std::uint8_t* rdram, std::uint32_t physical_address) {
    std::uint32_t value;
    std::memcpy(&value, rdram + physical_address, 4);
    return value;
}

}  // namespace

AudioClock& steady_audio_clock() {
    static SteadyAudioClock clock;
    return clock;
}

AudioTaskRunner::AudioTaskRunner(AudioClock& clock, Microcode* microcode, std::filesystem::path dump_file)
    : clock_(clock), microcode_(microcode), dump_file_(std::move(dump_file)) {}

// A dump entry is the data address and the record count as host-order words, then the records'
// bytes. Index ^ 3 undoes the swap within each word, so the bytes come out in the game's
// big-endian order. Records that reach past the usable RDRAM drop the whole entry.
void AudioTaskRunner::append_dump(std::uint8_t* rdram, std::uint32_t data_address, std::uint32_t record_count) {
    const std::uint32_t start = physical(data_address);
    const std::uint32_t length = AudioVoiceRecord::size * record_count;
    if (std::uint64_t{start} + length > vantor::rdram_usable_size) {
        return;
    }
    dump_bytes_.resize(8 + length);
    std::memcpy(dump_bytes_.data(), &data_address, 4);
    std::memcpy(dump_bytes_.data() + 4, &record_count, 4);
    for (std::uint32_t k = 0; k < length; ++k) {
        dump_bytes_[8 + k] = rdram[(start + k) ^ 3];
    }
    dump_.write(reinterpret_cast<const char*>(dump_bytes_.data()), static_cast<std::streamsize>(dump_bytes_.size()));
}

std::uint32_t AudioTaskRunner::run_audio_task(std::uint8_t* rdram, std::uint32_t ucode_address) {
    audio_task_count.fetch_add(1);
    if (!dump_decided_) {
        dump_decided_ = true;
        if (hostos::environment_value("AESK_AUDIO_TASK_DUMP")) {
            dump_.open(dump_file_, std::ios::binary | std::ios::trunc);
        }
    }
    const std::uint32_t data_address = dmem_word(dmem_data_address);
    const std::uint32_t record_count = dmem_word(dmem_record_count);
    const bool count_valid = record_count >= 1 && record_count <= AudioVoiceRecord::max_records;
    if (dump_.is_open() && count_valid) {
        append_dump(rdram, data_address, record_count);
    }
    std::uint32_t buffers[AudioVoiceRecord::max_records];
    std::uint32_t buffer_count = 0;
    // A count outside 1 to max_records names no buffers, but the microcode still runs.
    if (count_valid) {
        for (std::uint32_t i = 0; i < record_count; ++i) {
            const std::uint32_t record = physical(data_address + AudioVoiceRecord::size * i);
            if (!record_in_rdram(record)) {
                continue;
            }
            const std::uint32_t entries = rdram_u16(rdram, record + AudioVoiceRecord::entry_count);
            // The entry count decides where the record keeps its output address, so it is checked
            // before it is used as an offset.
            if (entries >= 1 && entries <= AudioVoiceRecord::max_entries) {
                buffers[buffer_count++] = rdram_u32(rdram, record + AudioVoiceRecord::output_buffer(entries));
            }
        }
    }
    {
        // The audio interface hands the ring's buffers out on its own clock,
        // so a buffer may come due while this task writes it: it is marked
        // so that the output waits for the whole buffer, never reads half.
        std::lock_guard lock(audio_buffer_mutex_);
        rdram_base_ = rdram;
        writing_.assign(buffers, buffers + buffer_count);
    }
    // Runs without the mutex, so the output can take it meanwhile, find its buffer in writing_ and
    // sleep.
    const std::uint32_t reason = microcode_(rdram, ucode_address);
    {
        std::lock_guard lock(audio_buffer_mutex_);
        writing_.clear();
        last_task_end_ = clock_.now_ns();
        // Done under the same lock as clearing writing_, so a woken reader sees the buffer both
        // whole and produced. After an earlier timeout the buffer becomes worth waiting for again.
        for (std::uint32_t b = 0; b < buffer_count; ++b) {
            produced_at_[buffers[b]] = last_task_end_;
            given_up_[buffers[b]] = false;
        }
    }
    audio_buffer_produced_.notify_all();
    return reason;
}

std::int64_t AudioTaskRunner::produced_at(std::uint32_t key) {
    std::lock_guard lock(audio_buffer_mutex_);
    const auto produced = produced_at_.find(key);
    return produced == produced_at_.end() ? -1 : produced->second;
}

// The caller holds the mutex. Strictly later: a buffer filled at 100 and queued at 120 is still
// old, and only a task ending after 120 makes it new.
bool AudioTaskRunner::produced_since(std::uint32_t key, std::int64_t queued_at) const {
    const auto produced = produced_at_.find(key);
    return produced != produced_at_.end() && produced->second > queued_at;
}

// The lock must be held on entry. The wait gives it up so that the task can store its stamp, and
// it is held again on return.
bool AudioTaskRunner::wait_buffer_produced_until(std::unique_lock<std::mutex>& lock, std::int64_t timeout_ms,
                                                 std::uint32_t key, std::int64_t queued_at) {
    const std::int64_t start = clock_.now_ns();
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // A timeout too long to add to start becomes the largest time instead of overflowing.
    const std::int64_t deadline =
        timeout_ms > (largest - start) / 1'000'000 ? largest : start + timeout_ms * 1'000'000;
    for (;;) {
        if (produced_since(key, queued_at)) {
            return true;
        }
        const std::int64_t now = clock_.now_ns();
        if (now >= deadline) {
            return produced_since(key, queued_at);
        }
        // Rounded up: with 1 ns left this asks for 1 ms, where rounding down would ask for 0 and
        // spin.
        std::int64_t remaining_ms = (deadline - now + 999'999) / 1'000'000;
        if (remaining_ms > longest_wait_ms) {
            remaining_ms = longest_wait_ms;
        }
        clock_.wait(audio_buffer_produced_, lock, remaining_ms);
    }
}

void AudioTaskRunner::wait_for_audio_buffer(const void* samples) {
    std::unique_lock lock(audio_buffer_mutex_);
    if (rdram_base_ == nullptr) {
        return;
    }
    // Turns the host pointer into the address form used as key for the records' buffers:
    // rdram_base_ + 0x200000 gives 0x80200000.
    const auto offset = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(samples) - rdram_base_);
    const auto key = static_cast<std::uint32_t>(offset + 0x80000000u);
    // Whatever the bookkeeping below decides (no task for a while, a buffer
    // given up, a task slower than the short wait), a buffer that the running
    // task writes is read only once it is whole: a task always ends.
    while (std::find(writing_.begin(), writing_.end(), key) != writing_.end()) {
        clock_.wait(audio_buffer_produced_, lock, longest_wait_ms);
    }
    const std::int64_t now = clock_.now_ns();
    // The short wait is only for a stream that is running: a task ended recently, and the buffer
    // was queued recently and has not been filled since. A buffer at its first use has no queue
    // time and passes at once.
    if (now - last_task_end_ <= recent_task_ns) {
        bool& given_up = given_up_[key];
        const auto queued = queued_at_.find(key);
        if (!given_up && queued != queued_at_.end() && now - queued->second <= recent_queue_ns &&
            !produced_since(key, queued->second)) {
            late_buffer_waits.fetch_add(1);
            // After 6 ms without a new fill the buffer is given up, and later calls skip this wait
            // until a task writes it again.
            if (!wait_buffer_produced_until(lock, late_wait_ms, key, queued->second)) {
                late_buffer_timeouts.fetch_add(1);
                given_up_[key] = true;
            }
        }
    }
    // Read afresh, as the waits above may have taken time; the next call for this buffer looks for
    // a fill later than this.
    queued_at_[key] = clock_.now_ns();
}

AudioTaskRunner& audio_task_runner() {
    static AudioTaskRunner runner(steady_audio_clock(), rsp::aspKv, "aesk-audio-tasks.raw");
    return runner;
}

std::uint32_t run_audio_task(std::uint8_t* rdram, std::uint32_t ucode_address) {
    return audio_task_runner().run_audio_task(rdram, ucode_address);
}

void wait_for_audio_buffer(const void* samples) {
    audio_task_runner().wait_for_audio_buffer(samples);
}

veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task) {
    if (task->type == audio_task_type) {
        return run_audio_task;
    }
    std::fprintf(stderr, "[aesk] unknown RSP task type: %u\n", task->type);
    return nullptr;
}

void get_game_thread_name(std::string& out, const OSThread* thread) {
    out = "[Game] " + std::to_string(veskor::os_thread::id(thread)) + " pri " +
          std::to_string(veskor::os_thread::priority(thread));
}

}  // namespace tollan64
