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

// One voice entry of a record. Segment 1 is the run of sample data played
// from the voice's position, segment 2 the run played after a loop wrap.
struct AudioVoiceEntry {
    static constexpr std::uint32_t size = 80;
    static constexpr std::uint32_t channels = 4;            // left, right, effect send, mixer-state send
    static constexpr std::uint32_t gains = 0x00;            // s32[4], 16.16: the gain at the block's start
    static constexpr std::uint32_t gain_increments = 0x10;  // s32[4], 16.16 per output sample
    static constexpr std::uint32_t fraction = 0x20;         // u16, 0.16: the start position's fraction
    static constexpr std::uint32_t pitch = 0x22;            // u16, 4.12: source samples per output sample
    static constexpr std::uint32_t first_piece = 0x24;      // u32 RDRAM address
    static constexpr std::uint32_t second_piece = 0x28;     // u32 RDRAM address
    static constexpr std::uint32_t first_length = 0x2C;     // u16 bytes; 0 ends the list
    static constexpr std::uint32_t second_length = 0x2E;    // u16 bytes; 0 = none
    static constexpr std::uint32_t extra_first_piece = 0x30;   // segment 2 in the same form; 0 = none
    static constexpr std::uint32_t extra_second_piece = 0x34;
    static constexpr std::uint32_t extra_first_length = 0x38;  // u16
    static constexpr std::uint32_t extra_second_length = 0x3A; // u16
    static constexpr std::uint32_t table_blocks = 0x3C;     // u8: 0 the 16-bit path, else segment 1's 32-sample units
    static constexpr std::uint32_t table_extra = 0x3D;      // u8: segment 2's 32-sample units (coded path)
    static constexpr std::uint32_t sample_offset = 0x3E;    // u8: segment 1's first sample in its first unit
    static constexpr std::uint32_t extra_sample_offset = 0x3F;  // u8: the same for segment 2
    static constexpr std::uint32_t sample_count = 0x40;     // u16 (16-bit path): segment 1's length
    static constexpr std::uint32_t table_address = 0x40;    // u32 (coded path): the 256-byte sample header
    static constexpr std::uint32_t fetch_extra = 0x42;      // u16 (16-bit path): segment 2's length, 0 = none
    static constexpr std::uint32_t output_buffer = 0x44;    // u32, nonzero only in the last entry
    // u16: 0x4000 when the whole window lies inside segment 1; else the
    // sample index (counted from the segment's first fetched sample) where
    // segment 1's data ends.
    static constexpr std::uint32_t window_span = 0x48;
    static constexpr std::uint32_t whole_window = 0x4000;
    // u16: where reading goes on past the span: bit 15 set, the index in
    // segment 2; else the index in segment 1 (the loop start, or at a
    // one-shot's end the 32 samples after the end, played again).
    static constexpr std::uint32_t loop_point = 0x4A;
    static constexpr std::uint32_t loop_in_second = 0x8000;
    static constexpr std::uint32_t position_step = 0x4C;    // u16
    static constexpr std::uint32_t start_skip = 0x4E;       // u16: samples from segment 1's start to the position
};

// A sample in the coded format: a 256-byte header of eight 32-byte
// prediction tables, then frames of 64 samples. Each frame carries the two
// decoded samples before it, so decoding can start at any frame: a voice
// resumes where its last block ended, and the run after a loop wrap starts
// from the loop frame's own history, with no state kept between tasks.
struct CodedSampleFrame {
    static constexpr std::uint32_t size = 40;
    static constexpr std::uint32_t samples = 64;
    static constexpr std::uint32_t header_size = 256;
    static constexpr std::uint32_t history_2 = 0x00;        // s16: the sample two before the frame
    static constexpr std::uint32_t history_1 = 0x02;        // s16: the sample just before it
    // Two units of 32 samples: a byte whose high four bits choose the table
    // and whose low four bits give the shift, then 16 bytes of 4-bit codes.
    static constexpr std::uint32_t units = 0x04;
    static constexpr std::uint32_t unit_bytes = 17;
    static constexpr std::uint32_t unit_samples = 32;
    static constexpr std::uint32_t unit(std::uint32_t k) { return units + unit_bytes * k; }
    // The frame's last two bytes are not read.
};

// A record's slot area: 32 slots of 8 bytes, then the mixer state. Slot k
// holds what entry k of the last record sent on its four channels at its
// last sample (s16 each); when that voice is cut off, the next record folds
// them into the mixer state's offsets, which fade them out instead of a
// click.
struct AudioSlotArea {
    static constexpr std::uint32_t slot_bytes = 256;
    static constexpr std::uint32_t slot_size = 8;
    static constexpr std::uint32_t mixer_state = 256;
    static constexpr std::uint32_t mixer_state_size = 408;
    static constexpr std::uint32_t size = 664;  // the driver's state block
};

// The effect block a record header may name: the active delay effect.
struct AudioEffectBlock {
    static constexpr std::uint32_t size = 72;
    static constexpr std::uint32_t delay_line = 0x0;        // u32 RDRAM address of i16 samples
    static constexpr std::uint32_t delay_length = 0x4;      // u32, samples, a multiple of 192
    static constexpr std::uint32_t taps = 0x8;              // tap parameters from here
    static constexpr std::uint32_t tap_count = 0x8;         // u16, 0 to 8
    static constexpr std::uint32_t level = 0xA;             // u16, the parameters' level << 8: a 0.16 gain
    static constexpr std::uint32_t tap_delays = 0xC;        // u32[8], samples, multiples of 4
    static constexpr std::uint32_t tap_gains = 0x2C;        // u16[8], 0.16
    static constexpr std::uint32_t filter = 0x40;           // s16[4], Q15; the last weighs the sample itself
    static constexpr std::uint32_t filter_taps = 4;
    static constexpr std::uint32_t max_taps = 8;
};

// What a caller hands the delay-effect set-up; read only.
struct AudioEffectParams {
    static constexpr std::uint32_t delay_ms = 0x00;         // u16
    static constexpr std::uint32_t tap_ms = 0x02;           // u16[8]
    static constexpr std::uint32_t tap_gains = 0x12;        // u8[8]
    static constexpr std::uint32_t tap_count = 0x1A;        // u8
    static constexpr std::uint32_t level = 0x1B;            // u8
    static constexpr std::uint32_t filter_on = 0x1C;        // u8: 1 takes the coefficients
    static constexpr std::uint32_t filter = 0x1E;           // s16[4]
};

// The engine's eight callbacks the driver calls through the function lookup.
struct AudioCallbackTable {
    static constexpr std::uint32_t size = 32;
    static constexpr std::uint32_t submit_task = 0;   // a0 = task record
    static constexpr std::uint32_t wait_task = 1;     // returns once the last task finished
    static constexpr std::uint32_t register_frame = 2;    // a0 = frame function
    static constexpr std::uint32_t unregister_frame = 3;  // a0 = frame function
    static constexpr std::uint32_t run_dma_list = 4;  // a0 = list, a1 = count, a2 = queue to notify
    static constexpr std::uint32_t map_address = 5;   // a0 = address; v0 = one the driver can use
    static constexpr std::uint32_t allocate = 6;      // a0 = size, a1 = alignment; v0 = block
    static constexpr std::uint32_t release = 7;       // a0 = block
    static constexpr std::uint32_t slots = 8;
    static constexpr std::uint32_t slot(std::uint32_t k) { return 4 * k; }
};

// The heap block of the game thread that runs the frame function registered
// through callback slot 2: its thread record, timer, queue and the routine
// it calls, then its stack.
struct FrameThreadBlock {
    static constexpr std::uint32_t thread = 0x000;
    static constexpr std::uint32_t timer = 0x1B0;
    static constexpr std::uint32_t queue = 0x1D0;
    static constexpr std::uint32_t queue_buffer = 0x1E8;
    static constexpr std::uint32_t routine = 0x1F0;
    static constexpr std::uint32_t stack_bottom = 0x200;
    static constexpr std::uint32_t size = 0x1200;
};

// A node of the sample-block cache: node k owns buffer k of 1536 bytes.
struct SampleBlockNode {
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;
    static constexpr std::uint32_t source = 0x08;
    static constexpr std::uint32_t key = 0x0C;
    static constexpr std::uint32_t valid_bytes = 0x10;
    static constexpr std::uint32_t buffer = 0x14;
    static constexpr std::uint32_t buffer_size = 1536;
};

// A node of the sample-header cache: a 256-byte buffer each.
struct SampleHeaderNode {
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;
    static constexpr std::uint32_t buffer = 0x08;
    static constexpr std::uint32_t key = 0x0C;
    static constexpr std::uint32_t age = 0x10;  // u16
    static constexpr std::uint32_t buffer_size = 256;
};

// One request of the frame's DMA list.
struct AudioDmaRequest {
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t bytes = 0x0;
    static constexpr std::uint32_t source = 0x4;
    static constexpr std::uint32_t destination = 0x8;
    // The list holds this many requests per header-cache node.
    static constexpr std::uint32_t per_header_node = 2;
};

// Where a run of sample data will be: at most two pieces, the one with the
// lower source first. An entry's two segments each have one (at
// `AudioVoiceEntry::first_piece` and `extra_first_piece`).
struct SamplePieces {
    static constexpr std::uint32_t first = 0x0;          // u32 RDRAM address
    static constexpr std::uint32_t second = 0x4;         // u32 RDRAM address
    static constexpr std::uint32_t first_length = 0x8;   // u16 bytes
    static constexpr std::uint32_t second_length = 0xA;  // u16 bytes, 0 = one piece
    static constexpr std::uint32_t max_pieces = 2;
};

// What a voice is set up from: where its sample lies and how it loops.
struct SampleDescriptor {
    static constexpr std::uint32_t size = 0x1C;
    static constexpr std::uint32_t base = 0x04;          // u32 sample data address
    static constexpr std::uint32_t start = 0x08;         // u32 start position in samples
    static constexpr std::uint32_t length = 0x0C;        // u32 samples
    static constexpr std::uint32_t loop_start = 0x10;    // u32
    static constexpr std::uint32_t loop_length = 0x14;   // u32, 0 = none
    static constexpr std::uint32_t format = 0x18;        // u8, SynthVoice::format_*
};

// A voice's envelope times and sustain as the voice layer gives them.
struct EnvelopeParams {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t attack_ms = 0x0;      // u16
    static constexpr std::uint32_t decay_ms = 0x2;       // u16
    static constexpr std::uint32_t sustain = 0x4;        // u16, scaled by the image's sustain factor
    static constexpr std::uint32_t release_ms = 0x6;     // u16
};

// One synthesizer voice.
struct SynthVoice {
    static constexpr std::uint32_t size = 104;
    static constexpr std::uint32_t state = 0x00;            // u8: 0 silent, 1 started, 2 sounding
    static constexpr std::uint32_t held = 0x01;             // u8
    static constexpr std::uint32_t flags = 0x02;            // u16; bit 0: data outside RDRAM
    static constexpr std::uint32_t pitch = 0x04;            // u16, 4.12
    static constexpr std::uint32_t position = 0x08;         // double, source samples
    static constexpr std::uint32_t latched_position = 0x10; // u32
    static constexpr std::uint32_t previous_position = 0x14;  // u32
    static constexpr std::uint32_t current_gains = 0x18;    // s16[4]
    static constexpr std::uint32_t attack_ms = 0x20;        // u16
    static constexpr std::uint32_t decay_ms = 0x22;         // u16
    static constexpr std::uint32_t sustain = 0x24;          // float
    static constexpr std::uint32_t release_ms = 0x28;       // u16
    static constexpr std::uint32_t sample_base = 0x2C;      // u32
    static constexpr std::uint32_t sample_length = 0x30;    // u32 samples
    static constexpr std::uint32_t loop_start = 0x34;       // u32
    static constexpr std::uint32_t loop_length = 0x38;      // u32, 0 = no loop
    static constexpr std::uint32_t tail = 0x3C;             // u32
    static constexpr std::uint32_t target_gains = 0x40;     // s16[4]
    static constexpr std::uint32_t phase_ms = 0x48;         // u16
    static constexpr std::uint32_t level = 0x4C;            // float
    static constexpr std::uint32_t phase_clock = 0x50;      // u32
    static constexpr std::uint32_t phase_target = 0x54;     // float
    static constexpr std::uint32_t phase_start = 0x58;      // float
    static constexpr std::uint32_t phase = 0x5C;            // u8: attack, decay, sustain, release
    static constexpr std::uint32_t format = 0x5D;           // u8: 0 16-bit, 3 table-coded frames
    static constexpr std::uint32_t slot = 0x60;             // u8, 0xFF after start-up
    static constexpr std::uint32_t reset_request = 0x61;    // u8
    static constexpr std::uint32_t max_voices = 32;
    // States, envelope phases and sample formats.
    static constexpr std::uint32_t silent = 0, started = 1, sounding = 2;
    static constexpr std::uint32_t attack = 0, decay = 1, sustaining = 2, releasing = 3;
    static constexpr std::uint32_t format_pcm16 = 0, format_frames = 3;  // frames: CodedSampleFrame
    static constexpr std::uint32_t outside_rdram = 0x1;     // flags bit 0
    static constexpr std::uint32_t max_pitch = 0x2000;      // the controls hold the pitch at or below it
    static constexpr std::uint32_t stop_fade_ms = 20;       // release time of a stop and of a reset envelope
    static constexpr std::uint32_t min_tail = 10;           // shorter tails count as none
};


}  // namespace translated::records
