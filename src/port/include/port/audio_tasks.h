#pragma once
// The RSP task dispatch and the audio task runner: audio tasks run the
// translated audio microcode over RDRAM and time-stamp the output buffers
// they fill, and the audio output waits briefly for a buffer it is handed
// again before its task ran. Also the names of the game threads' host threads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "veskor/callbacks.h"
#include "veskor/os_task.h"

struct OSThread;

namespace tollan64 {

// The steady clock of the buffer bookkeeping and the waits on it; tests give
// one of their own that moves only when they say.
class AudioClock {
public:
    virtual ~AudioClock() = default;
    virtual std::int64_t now_ns() = 0;
    // Waits on `produced` for at most `ms` milliseconds (spurious wake-ups allowed).
    virtual void wait(std::condition_variable& produced, std::unique_lock<std::mutex>& lock, std::int64_t ms) = 0;
};

// The host's performance counter and a real timed wait.
AudioClock& steady_audio_clock();

class AudioTaskRunner {
public:
    using Microcode = std::uint32_t(std::uint8_t* rdram, std::uint32_t ucode_address);

    // `dump_file` is where the task dump goes when AESK_AUDIO_TASK_DUMP is set
    // at the first task.
    AudioTaskRunner(AudioClock& clock, Microcode* microcode, std::filesystem::path dump_file);

    // Runs one audio task whose record DMEM holds; returns the microcode's exit reason.
    std::uint32_t run_audio_task(std::uint8_t* rdram, std::uint32_t ucode_address);
    // Waits up to 6 ms when the buffer at `samples` is known to be stale.
    void wait_for_audio_buffer(const void* samples);
    // With `lock` held on the bookkeeping mutex: waits until a task produced
    // `key` after `queued_at`, or `timeout_ms` passed; true when produced.
    bool wait_buffer_produced_until(std::unique_lock<std::mutex>& lock, std::int64_t timeout_ms, std::uint32_t key,
                                    std::int64_t queued_at);

    std::mutex& buffer_mutex() { return audio_buffer_mutex_; }
    // When a task last produced the buffer `key`; -1 when none did.
    std::int64_t produced_at(std::uint32_t key);

    std::atomic<std::uint32_t> audio_task_count{0};
    std::atomic<std::uint32_t> late_buffer_waits{0};
    std::atomic<std::uint32_t> late_buffer_timeouts{0};

private:
    bool produced_since(std::uint32_t key, std::int64_t queued_at) const;
    void append_dump(std::uint8_t* rdram, std::uint32_t data_address, std::uint32_t record_count);

    AudioClock& clock_;
    Microcode* microcode_;
    std::filesystem::path dump_file_;

    std::mutex audio_buffer_mutex_;
    std::condition_variable audio_buffer_produced_;
    std::uint8_t* rdram_base_ = nullptr;
    std::int64_t last_task_end_ = 0;
    std::unordered_map<std::uint32_t, std::int64_t> queued_at_;
    std::unordered_map<std::uint32_t, std::int64_t> produced_at_;
    std::unordered_map<std::uint32_t, bool> given_up_;
    // The output buffers of the task now running; never more than a task's records.
    std::vector<std::uint32_t> writing_;

    // Touched only by the thread that runs the tasks.
    bool dump_decided_ = false;
    std::ofstream dump_;
    std::vector<std::uint8_t> dump_bytes_;
};

// The process's runner: the translated audio microcode, the steady clock and
// "aesk-audio-tasks.raw" in the working directory.
AudioTaskRunner& audio_task_runner();

// The RSP callback: the routine for a task's type, or null (with a line on
// standard error) for every type but an audio task.
veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task);
// The routine of audio tasks, on the process's runner.
std::uint32_t run_audio_task(std::uint8_t* rdram, std::uint32_t ucode_address);
// The audio output's wait, on the process's runner.
void wait_for_audio_buffer(const void* samples);

// "[Game] <id> pri <priority>" for a game thread's record.
void get_game_thread_name(std::string& out, const OSThread* thread);

}  // namespace tollan64
