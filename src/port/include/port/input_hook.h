#pragma once
// Input segments, recording and replay. A segment starts at each load of the
// missions overlay; within it every controller read of the game gets a
// (tick, sub-tick) position from the game's frame clock. Controller 1 can be
// recorded to one file per segment and a recording replayed over it in a
// chosen segment, for reproducible runs of one mission.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tollan64 {

// One entry of a recording file: 12 bytes, little-endian, no header.
struct InputRecordEntry {
    std::int32_t tick = 0;
    std::uint16_t sub_tick = 0;
    std::uint16_t buttons = 0;
    std::int8_t stick_x = 0;
    std::int8_t stick_y = 0;
    std::uint16_t zero = 0;
};
static_assert(sizeof(InputRecordEntry) == 12);

struct InputHookSettings {
    // AESK_INPUT_RECORD: path prefix of the recording files ("<prefix>_seg<n>.bin").
    std::optional<std::string> record_prefix;
    // AESK_INPUT_REPLAY and AESK_INPUT_REPLAY_SEG.
    std::optional<std::string> replay_path;
    std::int32_t replay_segment = 0;
    // AESK_RDP_LOG_AT_TICKS: comma-separated ticks at which a replay asks for an RDP trace.
    std::optional<std::string> rdp_log_ticks;
    // Where the RDP-log marker goes; empty for nowhere.
    std::filesystem::path developer_folder;

    // From the process's environment and developer folder.
    static InputHookSettings from_environment();
};

class InputHook {
public:
    explicit InputHook(InputHookSettings settings);
    ~InputHook();

    // The missions overlay is being loaded.
    void start_segment();
    // After a controller read; `pad` is the emulated address of controller 1's record.
    void tick(std::uint8_t* rdram, std::uint32_t pad);

    std::int32_t segment() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The process's input hook, set from the environment at first use.
InputHook& input_hook();

// What the runtime calls after each controller read: the input hook, then
// the consumer, on the game thread that read the controllers.
void input_tick_hook(std::uint8_t* rdram, std::uint32_t pad_address);
// Work that must run on a game thread once per input tick, after the pad
// records are written (the UI runs the mods' callbacks here). Set at
// start-up; null for none.
using InputTickConsumer = void(std::uint8_t* rdram);
void set_input_tick_consumer(InputTickConsumer* consumer);
// What the overlay hook calls when the missions overlay is loaded.
void start_input_segment();

// The ticks of AESK_RDP_LOG_AT_TICKS-style text: split at commas, each piece
// read as a decimal number (anything else reads as 0).
std::vector<std::int32_t> parse_rdp_log_ticks(const std::string& text);

}  // namespace tollan64
