#pragma once
// The engine's side of speech and sound data: the eight speech voices and
// the request queue that share one state record, the keyed data slots, the
// sound description files, and the game image's tables and constants they
// read.
#include <cstdint>

#include "records/game_progress.h"

namespace translated::records {

// speech_state: the voices' ring, the request queue and the levels.
struct SpeechState {
    static constexpr std::uint32_t address = 0x8012A710;
    static constexpr std::uint32_t size = 0x120;
    static constexpr std::uint32_t stream_handle = 0x00;    // u32: the speech file's handle when streamed
    static constexpr std::uint32_t bank = 0x04;             // u32: the bank loaded whole, else 0
    static constexpr std::uint32_t slot_ids = 0x10;         // 8 x s32, slot n at 4 (n - 1); -1 empty
    static constexpr std::uint32_t slot_levels = 0x30;      // 8 bytes: the level each slot was started with
    static constexpr std::uint32_t ring_index = 0x38;       // u16 0..7: the slot started last, less one
    static constexpr std::uint32_t requests = 0x40;         // 16 SpeechRequest
    static constexpr std::uint32_t read_index = 0x100;      // byte
    static constexpr std::uint32_t write_index = 0x101;     // byte
    static constexpr std::uint32_t free_entries = 0x102;    // byte, 16 when empty
    static constexpr std::uint32_t current_slot = 0x103;    // byte: the queue's voice, 1..8, 0 none
    static constexpr std::uint32_t current_clip = 0x104;    // u16: the clip the queue started last
    static constexpr std::uint32_t delay_timer = 0x108;     // float
    static constexpr std::uint32_t fade_timer = 0x10C;      // float
    static constexpr std::uint32_t base_level = 0x110;      // float
    static constexpr std::uint32_t effective_level = 0x114; // float: base x master
    static constexpr std::uint32_t master_level = 0x118;    // float
    static constexpr std::uint32_t exclusive = 0x11C;       // byte
    static constexpr std::uint32_t hold = 0x11D;            // byte
    static constexpr std::uint32_t ignore = 0x11E;          // byte
    static constexpr std::uint32_t ducked = 0x11F;          // byte
    static constexpr std::uint32_t slot_count = 8;
    static constexpr std::uint32_t slot_id(std::uint32_t slot) { return address + slot_ids + 4 * (slot - 1); }
    static constexpr std::uint32_t slot_level(std::uint32_t slot) { return address + slot_levels + (slot - 1); }
    static constexpr std::uint32_t field(std::uint32_t offset) { return address + offset; }
};

// speech_request: one queued line.
struct SpeechRequest {
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t delay = 0x0;  // float
    static constexpr std::uint32_t clip = 0x4;   // u16
    static constexpr std::uint32_t flags = 0x6;  // u16, the speech_* bits below
    static constexpr std::uint32_t level = 0x8;  // byte
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t at(std::uint32_t i) { return SpeechState::address + SpeechState::requests + size * i; }
};
static_assert(SpeechState::requests + SpeechRequest::size * SpeechRequest::count == SpeechState::read_index);

inline constexpr std::uint32_t speech_caption = 0x01;
inline constexpr std::uint32_t speech_duck = 0x06;        // either bit
inline constexpr std::uint32_t speech_only_when_empty = 0x08;
inline constexpr std::uint32_t speech_flush = 0x10;
inline constexpr std::uint32_t speech_exclusive = 0x20;
inline constexpr std::uint32_t speech_passes_exclusive = 0x40;
inline constexpr std::uint32_t speech_passes_hold = 0x80;

// Bits of the settings word (GameProgress::flags) the queue reads.
inline constexpr std::uint32_t settings_speech_off = 0x08;
inline constexpr std::uint32_t settings_no_captions = 0x10;

// The game image's speech tables and constants.
struct SpeechData {
    static constexpr std::uint32_t clip_table = 0x800931E0;    // s16 per clip: its stream and caption index
    static constexpr std::uint32_t clip_count = 756;
    static constexpr std::uint32_t source_names = 0x800937C8;  // u32 names: 0 the speech file, n bank n
    static constexpr std::uint32_t unqueued_clip = 652;        // never appended, only pushed in front
    static constexpr std::uint32_t open_level_divisor = 0x80033518;
    static constexpr std::uint32_t open_master_level = 0x8003351C;
    static constexpr std::uint32_t start_level_step = 0x80033520;
    static constexpr std::uint32_t master_level_step = 0x80033524;
    static constexpr std::uint32_t append_min_delay = 0x80033528;
    static constexpr std::uint32_t front_min_delay = 0x8003352C;
    static constexpr std::uint32_t duck_delay = 0x80033530;
    static constexpr std::uint32_t quiet_time = 0x80033534;
    static constexpr std::uint32_t fade_level_step = 0x80033538;
    static constexpr std::uint32_t flush_fade = 0x8003353C;
    static constexpr std::uint32_t hold_fade = 0x80033540;
    static constexpr std::uint32_t base_level_divisor = 0x80033544;
    // The music's buses while speech plays: (level, ms, group).
    static constexpr std::uint32_t duck_first_level = 70, duck_second_level = 90, restore_level = 127;
    static constexpr std::uint32_t duck_ms = 600, restore_ms = 300;
    static constexpr std::uint32_t duck_first_group = 253, duck_second_group = 254, restore_group = 255;
};

// data_slot_table: up to 16 files kept in memory under a key.
struct DataSlot {
    static constexpr std::uint32_t address = 0x8012A5A0;
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t key = 0x0;    // s32, -1 free
    static constexpr std::uint32_t block = 0x4;  // u32 heap block
    static constexpr std::uint32_t at(std::uint32_t i) { return address + size * i; }
};

// The image's key table ({key, base name} pairs ended by key -1) and the
// name format of the keyed files.
struct DataSlotKeys {
    static constexpr std::uint32_t table = 0x80092ED4;
    static constexpr std::uint32_t entry_size = 8;
    static constexpr std::uint32_t name_format = 0x800334F4;
};

// The sound sets' three description files and the sample file.
struct SoundData {
    static constexpr std::uint32_t first_description = 0x8012A6F4;   // u32 block
    static constexpr std::uint32_t second_description = 0x8012A6F0; // u32 block
    static constexpr std::uint32_t third_description = 0x8012A6EC;  // u32 block
    static constexpr std::uint32_t first_name = 0x800334AC;
    static constexpr std::uint32_t second_name = 0x800334BC;
    static constexpr std::uint32_t third_name = 0x800334CC;
    static constexpr std::uint32_t sample_file = 0x80092ED0;         // u32 open handle
    static constexpr std::uint32_t sample_name = 0x800334DC;
    static constexpr std::uint32_t start_set = 36;
    static constexpr std::uint32_t effect_group = 254, music_group = 253;
    static constexpr std::uint32_t kept_loaded = game_cutscene_active;  // byte: the files stay while set
};

// The listener that follows view 0's camera, and the image's floats it uses.
struct ViewerListener {
    static constexpr std::uint32_t record = 0x8012A620;  // SoundListener
    static constexpr std::uint32_t distance = 0x800334F0;       // front and back
    static constexpr std::uint32_t speed_of_sound = 0x800334EC;
    static constexpr std::uint32_t speed_limit = 0x80033504;
    static constexpr std::uint32_t clamp_divisor = 0x80033508;
    static constexpr std::uint32_t clamp_speed = 0x8003350C;
    static constexpr std::uint32_t volume = 127;
};

}  // namespace translated::records
