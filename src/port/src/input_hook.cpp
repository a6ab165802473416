/*
 * Records the pad input of each segment to a file and can play a recording back by overwriting the
 * pad record in game memory. start_input_segment opens a segment, its record file and its replay;
 * input_tick_hook then places each call on a time line counted from the segment's first frame
 * clock, replaying before it records. Calls before the first segment leave the pad alone. One
 * process-wide InputHook keeps this state under a mutex, while the optional tick consumer is an
 * atomic pointer called after that mutex is released.
 */
#include "port/input_hook.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "hostos/developer_folder.h"
#include "hostos/environment.h"
#include "hostos/file.h"
#include "records/render_state.h"
#include "halden/translated.h"

namespace tollan64 {

namespace {

// How long the last entry is held after its own tick: a recording that ends at tick 1000 still
// drives the pad at tick 1120 and is finished at 1121.
constexpr std::int32_t replay_tail_ticks = 120;
constexpr std::int32_t tick_print_interval = 12;
// The game's frame clock, a word of its render state.
constexpr std::uint32_t frame_clock = translated::records::RenderState::at(translated::records::RenderState::view_stamp);

void print_tick_line(std::int32_t tick) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::fprintf(stderr, "[tick] %02u%02u%02u_%03u %d\n", static_cast<unsigned>(local.tm_hour),
                 static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec), static_cast<unsigned>(ms),
                 tick);
}

// A record is 12 bytes: tick at 0, sub-tick at 4, buttons at 6, stick at 8 and 9, and two bytes
// that are skipped. The layout and the host byte order must match what InputHook::tick writes. A
// file that cannot be opened gives the same empty list as an empty one.
std::vector<InputRecordEntry> read_recording(const std::string& path) {
    std::vector<InputRecordEntry> entries;
    // The path is the developer's own choice, so a link there is theirs too.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return entries;
    unsigned char bytes[12];
    // A partial record at the end, say 5 bytes, stops the loop and is dropped.
    while (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
        InputRecordEntry entry;
        std::memcpy(&entry.tick, bytes, 4);
        std::memcpy(&entry.sub_tick, bytes + 4, 2);
        std::memcpy(&entry.buttons, bytes + 6, 2);
        entry.stick_x = static_cast<std::int8_t>(bytes[8]);
        entry.stick_y = static_cast<std::int8_t>(bytes[9]);
        entries.push_back(entry);
    }
    std::fclose(file);
    return entries;
}

// Compares the tick first and the sub-tick only on a tie: entry (10, 2) is at or before (10, 2)
// and (11, 0), but not (10, 1).
bool at_or_before(const InputRecordEntry& entry, std::int32_t tick, std::uint16_t sub_tick) {
    return entry.tick < tick || (entry.tick == tick && entry.sub_tick <= sub_tick);
}

}  // namespace

// A piece without a leading number becomes 0, so "5,,9" gives 5, 0, 9 and an empty text gives a
// single 0. The order is kept as written, and InputHook::tick works through it front to back.
std::vector<std::int32_t> parse_rdp_log_ticks(const std::string& text) {
    std::vector<std::int32_t> ticks;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        ticks.push_back(static_cast<std::int32_t>(std::strtol(piece.c_str(), nullptr, 10)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ticks;
}

InputHookSettings InputHookSettings::from_environment() {
    InputHookSettings settings;
    settings.record_prefix = hostos::environment_value("AESK_INPUT_RECORD");
    settings.replay_path = hostos::environment_value("AESK_INPUT_REPLAY");
    // Without the variable the default segment stands; a text with no leading number selects
    // segment 0.
    if (const auto segment = hostos::environment_value("AESK_INPUT_REPLAY_SEG")) {
        settings.replay_segment = static_cast<std::int32_t>(std::strtol(segment->c_str(), nullptr, 10));
    }
    settings.rdp_log_ticks = hostos::environment_value("AESK_RDP_LOG_AT_TICKS");
    settings.developer_folder = hostos::developer_folder();
    return settings;
}

struct InputHook::State {
    InputHookSettings settings;
    std::mutex mutex;

    // -1 means that no segment has begun; the first start_segment makes it 0.
    std::int32_t segment = -1;
    bool clock_started = false;
    std::int32_t base_clock = 0;
    std::int32_t last_tick = 0;
    // Tells apart calls that see the same frame clock, so that each has its own place in a
    // recording.
    std::uint16_t sub_tick = 0;
    // Low enough that the first change of tick is printed: 1 - (-1000) is 1001, well above the
    // interval of 12.
    std::int32_t last_printed_tick = -1000;
    std::FILE* record = nullptr;

    bool replay_active = false;
    std::vector<InputRecordEntry> replay;
    std::size_t cursor = 0;
    bool finished_noticed = false;

    bool ticks_parsed = false;
    std::vector<std::int32_t> rdp_log_ticks;
    // Not reset by start_segment, so a listed tick fires at most once in the hook's life.
    std::size_t rdp_log_position = 0;
};

InputHook::InputHook(InputHookSettings settings) : state_(std::make_unique<State>()) {
    state_->settings = std::move(settings);
}

InputHook::~InputHook() {
    if (state_->record != nullptr) std::fclose(state_->record);
}

std::int32_t InputHook::segment() const {
    std::lock_guard lock(state_->mutex);
    return state_->segment;
}

void InputHook::start_segment() {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    ++s.segment;
    // The next tick call takes the frame clock it finds as the new zero; game memory is not at
    // hand here.
    s.clock_started = false;
    if (s.settings.record_prefix) {
        // The previous segment's file is closed before its pointer is replaced. With the prefix
        // "run" the third segment goes to "run_seg2.bin".
        if (s.record != nullptr) std::fclose(s.record);
        const std::string path = *s.settings.record_prefix + "_seg" + std::to_string(s.segment) + ".bin";
        s.record = hostos::create_private_file(path);
        std::fprintf(stderr, "[input] recording segment %d to %s\n", s.segment, path.c_str());
    }
    s.replay_active = false;
    if (s.settings.replay_path && s.segment == s.settings.replay_segment) {
        s.replay = read_recording(*s.settings.replay_path);
        s.cursor = 0;
        s.finished_noticed = false;
        // InputHook::tick indexes the list and calls back() without a check, so replay may be
        // active only when there is at least one entry.
        s.replay_active = !s.replay.empty();
        std::fprintf(stderr, "[input] replaying %zu entries from %s in segment %d\n", s.replay.size(),
                     s.settings.replay_path->c_str(), s.segment);
    }
}

void InputHook::tick(std::uint8_t* rdram, std::uint32_t pad) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.segment < 0) return;
    const auto clock = static_cast<std::int32_t>(mips::load_u32(rdram, mips::addr(frame_clock)));
    std::int32_t tick = 0;
    if (!s.clock_started) {
        s.clock_started = true;
        s.base_clock = clock;
        s.last_tick = 0;
        s.sub_tick = 0;
    } else {
        // Subtracting as unsigned keeps the distance right when the clock passes the signed limit:
        // base 0x7FFFFFFF and clock 0x80000001 give 2, where signed arithmetic would overflow.
        tick = static_cast<std::int32_t>(static_cast<std::uint32_t>(clock) - static_cast<std::uint32_t>(s.base_clock));
        // The clock went backwards, so counting restarts from here. A last tick of -1 makes tick 0
        // count as new below, which sets the sub-tick to 0.
        if (tick < s.last_tick) {
            s.base_clock = clock;
            s.last_tick = -1;
            std::fprintf(stderr, "[input] game clock reset, rebased\n");
            tick = 0;
        }
    }
    // The first call of a segment arrives with both at 0 and so gets sub-tick 1, not 0. Recording
    // and replay share this numbering and therefore line up.
    if (tick == s.last_tick) {
        // Stops at 65535; wrapping to 0 would sort later calls before earlier ones in
        // at_or_before.
        if (s.sub_tick < 0xFFFF) ++s.sub_tick;
    } else {
        s.last_tick = tick;
        s.sub_tick = 0;
        // The difference is taken in 64 bits because a tick near the 32-bit maximum less -1000
        // would overflow.
        if (static_cast<std::int64_t>(tick) - s.last_printed_tick >= tick_print_interval) {
            s.last_printed_tick = tick;
            print_tick_line(tick);
        }
    }

    if (!s.ticks_parsed) {
        s.ticks_parsed = true;
        if (s.settings.rdp_log_ticks) s.rdp_log_ticks = parse_rdp_log_ticks(*s.settings.rdp_log_ticks);
    }

    // The pad record may come from a bad a0; nothing is read or written outside RDRAM.
    const bool pad_readable = mips::in_rdram(mips::addr(pad), 4);
    if (s.replay_active) {
        // One listed tick fires per call, so two that were passed together take two calls.
        if (s.rdp_log_position < s.rdp_log_ticks.size() && tick >= s.rdp_log_ticks[s.rdp_log_position]) {
            ++s.rdp_log_position;
            const std::filesystem::path& folder = s.settings.developer_folder;
            if (hostos::make_private_folder(folder)) hostos::put_marker(folder / "aesk-rdp-log-now");
            std::fprintf(stderr, "[input] RDP log requested at tick %d\n", tick);
        }
        while (s.cursor + 1 < s.replay.size() && at_or_before(s.replay[s.cursor + 1], tick, s.sub_tick)) ++s.cursor;
        InputRecordEntry chosen;
        // The loop never tests the entry under the cursor itself, so this one may still lie ahead
        // of the current tick.
        const InputRecordEntry& entry = s.replay[s.cursor];
        if (!at_or_before(entry, tick, s.sub_tick)) {
            // Before the recording's first entry: neutral.
        } else if (static_cast<std::int64_t>(tick) > static_cast<std::int64_t>(s.replay.back().tick) + replay_tail_ticks) {
            if (!s.finished_noticed) {
                s.finished_noticed = true;
                std::fprintf(stderr, "[input] replay finished at tick %d\n", tick);
            }
        } else {
            chosen = entry;
        }
        if (pad_readable) {
            mips::sh(rdram, mips::addr(pad), chosen.buttons);
            mips::sb(rdram, mips::addr(pad) + 2, chosen.stick_x);
            mips::sb(rdram, mips::addr(pad) + 3, chosen.stick_y);
        }
    }

    // This runs after the replay has written the pad, so recording during a replay stores the
    // replayed input.
    if (s.record != nullptr && pad_readable) {
        unsigned char bytes[12] = {};
        const auto buttons = static_cast<std::uint16_t>(mips::lhu(rdram, mips::addr(pad)));
        std::memcpy(bytes, &tick, 4);
        std::memcpy(bytes + 4, &s.sub_tick, 2);
        std::memcpy(bytes + 6, &buttons, 2);
        bytes[8] = static_cast<unsigned char>(mips::lbu(rdram, mips::addr(pad) + 2));
        bytes[9] = static_cast<unsigned char>(mips::lbu(rdram, mips::addr(pad) + 3));
        std::fwrite(bytes, 1, sizeof bytes, s.record);
        // Flushed on each call so that a crash of the program does not take buffered records with
        // it.
        std::fflush(s.record);
    }
}

// The environment is read once, on the first call from whichever hook comes first; later changes
// to it have no effect.
InputHook& input_hook() {
    static InputHook hook(InputHookSettings::from_environment());
    return hook;
}

namespace {
std::atomic<InputTickConsumer*> tick_consumer{nullptr};
}  // namespace

void input_tick_hook(std::uint8_t* rdram, std::uint32_t pad_address) {
    input_hook().tick(rdram, pad_address);
    // The acquire pairs with the release in set_input_tick_consumer, so the consumer sees what was
    // written before it was set. As the mutex is free again, the consumer may call segment()
    // without a deadlock.
    if (InputTickConsumer* consumer = tick_consumer.load(std::memory_order_acquire)) consumer(rdram);
}

void set_input_tick_consumer(InputTickConsumer* consumer) { tick_consumer.store(consumer, std::memory_order_release); }

void start_input_segment() { input_hook().start_segment(); }

}  // namespace tollan64
