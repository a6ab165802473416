#pragma once
// The audio code's records that the audio task runner and the translated
// audio microcode read: the voice record array an audio task points at,
// its entries, and the slot area and effect block a record names.
#include <cstdint>

namespace translated::records {

// One record of an audio task's data: a 16-byte header, then `entry_count`
// voice entries of 80 bytes.
struct AudioVoiceRecord {
    static constexpr std::uint32_t size = 2576;
    static constexpr std::uint32_t entry_count = 0x0;       // u16, 1 to 32
    static constexpr std::uint32_t delay_position = 0x2;    // u16, in units of 192 samples
    static constexpr std::uint32_t slot_mask = 0x4;         // u32, bit k selects slot k
    static constexpr std::uint32_t slot_area = 0x8;         // u32, RDRAM address S
    static constexpr std::uint32_t effect_block = 0xC;      // u32, RDRAM address or 0
    static constexpr std::uint32_t header_size = 16;
    static constexpr std::uint32_t max_records = 8;
    static constexpr std::uint32_t max_entries = 32;

    // Offset of entry i.
    static constexpr std::uint32_t entry(std::uint32_t i) { return header_size + 80 * i; }
    // Offset of the output-buffer word in a record of n entries: +0x44 of the last.
    static constexpr std::uint32_t output_buffer(std::uint32_t n) { return entry(n - 1) + 0x44; }
};

// One voice entry of a record.
struct AudioVoiceEntry {
    static constexpr std::uint32_t size = 80;
    static constexpr std::uint32_t control = 0x00;          // u32, read by the voice stages
    // u32: RDRAM address of the voice's `AudioDecoderState` (table path), with
    // the flags below in its low three bits, which the RSP's DMA ignores.
    static constexpr std::uint32_t decoder_state = 0x04;
    static constexpr std::uint32_t voice_starts = 0x1;      // the history starts at zero
    static constexpr std::uint32_t loop_starts = 0x2;       // the first pair starts at the loop
    static constexpr std::uint32_t decoder_state_flags = 0x7;
    static constexpr std::uint32_t voice_params = 0x10;     // 4 × u32, one per voice-stage call
    static constexpr std::uint32_t first_piece = 0x24;      // u32 RDRAM address
    static constexpr std::uint32_t second_piece = 0x28;     // u32 RDRAM address
    static constexpr std::uint32_t first_length = 0x2C;     // u16; 0 ends the list
    static constexpr std::uint32_t second_length = 0x2E;    // u16; 0 = none
    static constexpr std::uint32_t extra_first_piece = 0x30;
    static constexpr std::uint32_t extra_second_piece = 0x34;
    static constexpr std::uint32_t extra_first_length = 0x38;   // u16
    static constexpr std::uint32_t extra_second_length = 0x3A;  // u16
    static constexpr std::uint32_t table_blocks = 0x3C;     // u8: 0 plain path, else blocks of 32 samples
    static constexpr std::uint32_t table_extra = 0x3D;      // u8: table path processes the second pair too
    static constexpr std::uint32_t sample_offset = 0x3E;    // u8
    static constexpr std::uint32_t sample_count = 0x40;     // u16 (plain path)
    static constexpr std::uint32_t table_address = 0x40;    // u32 (table path), 256-byte table
    static constexpr std::uint32_t fetch_extra = 0x42;      // u16 (plain path)
    static constexpr std::uint32_t output_buffer = 0x44;    // u32, nonzero only in the last entry
};

// A voice's table-decoder history, kept in RDRAM from one audio task to the
// next: a voice longer than one frame is coded as one stream, each block
// predicted from the samples before it. The driver gives each voice one,
// 8-byte aligned, and names it in every table-path entry of the voice.
struct AudioDecoderState {
    static constexpr std::uint32_t size = 64;
    static constexpr std::uint32_t history_samples = 16;
    // 16 × i16: the samples decoded just before the block where the voice's
    // next frame starts; the decoder predicts from the last two. The
    // microcode writes it after each entry.
    static constexpr std::uint32_t history = 0x00;
    // 16 × i16: the history at the block where the loop starts, as the
    // sample's loop data gives it. The driver writes it; the microcode only
    // reads it, for every second pair (played after the loop wraps) and for a
    // first pair flagged `AudioVoiceEntry::loop_starts`.
    static constexpr std::uint32_t loop_history = 0x20;
};

// A record's slot area: 32 slots of 8 bytes, then the mixer state.
struct AudioSlotArea {
    static constexpr std::uint32_t slot_bytes = 256;
    static constexpr std::uint32_t mixer_state = 256;
    static constexpr std::uint32_t mixer_state_size = 408;
};

// The effect block a record header may name.
struct AudioEffectBlock {
    static constexpr std::uint32_t size = 72;
    static constexpr std::uint32_t delay_line = 0x0;        // u32 RDRAM address of i16 samples
    static constexpr std::uint32_t delay_length = 0x4;      // u32, samples
    static constexpr std::uint32_t taps = 0x8;              // tap parameters from here
};

}  // namespace translated::records
