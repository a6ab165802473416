#pragma once
// The speech player's records: the decoder state (GSM 06.10 full rate), the
// stream record that holds it with the clip's input ring, the player's
// globals, and the clip directory and clip header the game image supplies.
#include <cstdint>

#include "halden/rdram.h"

namespace translated::records {

// The decoder's routines call this record the speech decoder state; it is
// the first field of SpeechStream.
struct GsmDecoderState {
    static constexpr std::uint32_t residual = 0x000;      // 160 × i16, 120-159 the newest sub-block
    static constexpr std::uint32_t lattice = 0x140;       // 8 × i32, short-term filter state v[0..7]
    static constexpr std::uint32_t deemphasis = 0x164;    // i16 msr
    static constexpr std::uint32_t last_lag = 0x166;      // i16 nrp
    static constexpr std::uint32_t lar_sets = 0x168;      // 2 × 8 × i16, LARpp[0] and LARpp[1]
    static constexpr std::uint32_t lar_set_size = 16;
    static constexpr std::uint32_t current_set = 0x188;   // i16 j
    static constexpr std::uint32_t speech_run_left = 0x18A;   // u16 speech frames still to come in the run
    static constexpr std::uint32_t silence_run_left = 0x18C;  // u16 silent frames still to come in the run
    static constexpr std::uint32_t size = 0x190;
    static constexpr std::uint32_t initial_lag = 40;
};

// One clip being streamed: the decoder, the 4096-byte input ring and the
// positions of reader, decoder and voice.
struct SpeechStream {
    static constexpr std::uint32_t base = 0x80144B20;
    static constexpr std::uint32_t size = 0x1228;
    static constexpr std::uint32_t count = 1;

    static constexpr std::uint32_t decoder = 0x000;           // GsmDecoderState
    static constexpr std::uint32_t reader = 0x190;            // u32 code address of the chunk reader
    static constexpr std::uint32_t source = 0x194;            // u32 the clip's first byte
    static constexpr std::uint32_t pcm_ring = 0x198;          // u32
    static constexpr std::uint32_t pcm_ring_samples = 0x19C;  // u32, a multiple of 160
    static constexpr std::uint32_t input_ring = 0x1A0;        // 4096 bytes of clip
    static constexpr std::uint32_t input_ring_size = 4096;
    static constexpr std::uint32_t frames_left = 0x11A0;      // u16
    static constexpr std::uint32_t header_aux = 0x11A2;       // u16
    static constexpr std::uint32_t words_left = 0x11A4;       // u32 words not yet requested
    static constexpr std::uint32_t drain_left = 0x11A8;       // s32
    static constexpr std::uint32_t dma_queue = 0x11AC;        // message queue, one slot
    static constexpr std::uint32_t dma_msg = 0x11C4;          // u32
    static constexpr std::uint32_t read_bit = 0x11C8;         // u32 bit of the clip decoded next
    static constexpr std::uint32_t consumed_bytes = 0x11CC;   // u32
    static constexpr std::uint32_t fetched_bytes = 0x11D0;    // u32
    static constexpr std::uint32_t consumed_samples = 0x11D4; // u32
    static constexpr std::uint32_t produced_samples = 0x11D8; // u32
    static constexpr std::uint32_t dma_pending = 0x11DC;      // byte
    static constexpr std::uint32_t decoder_state = 0x11DD;    // byte: idle, priming, primed, playing, finished
    static constexpr std::uint32_t frames_per_service = 0x11DE;  // byte
    // The port's own guard in the record's reserved bytes: the clip's length
    // in bytes as its header gives it, so that a header whose frame count
    // runs past its data ends the clip there.
    static constexpr std::uint32_t clip_end = 0x11E0;         // u32
    static constexpr std::uint32_t slot_state = 0x1200;       // byte: free, starting, playing, ending
    static constexpr std::uint32_t voice_volume = 0x1201;     // byte
    static constexpr std::uint32_t voice_pan = 0x1202;        // byte
    static constexpr std::uint32_t voice_effect = 0x1203;     // byte
    static constexpr std::uint32_t voice_priority = 0x1204;   // byte
    static constexpr std::uint32_t sample_rate = 0x1208;      // u32 Hz
    static constexpr std::uint32_t voice_handle = 0x120C;     // s32, -1 none
    static constexpr std::uint32_t pcm_block = 0x1210;        // u32
    static constexpr std::uint32_t ring_samples = 0x1214;     // u32
    static constexpr std::uint32_t end_countdown = 0x1218;    // byte
    static constexpr std::uint32_t voice_send = 0x1219;       // byte
    static constexpr std::uint32_t played_samples = 0x121C;   // u32
    static constexpr std::uint32_t duration = 0x1220;         // float seconds
    static constexpr std::uint32_t id = 0x1224;               // u32

    // Slot states.
    static constexpr std::uint8_t slot_free = 0, slot_starting = 1, slot_playing = 2, slot_ending = 3;
    // Decoder states.
    static constexpr std::uint8_t decoder_idle = 0, decoder_priming = 1, decoder_primed = 2, decoder_playing = 3,
                                  decoder_finished = 4;
    // Clip bytes per chunk request, frames per service, samples per frame.
    static constexpr std::uint32_t chunk_bytes = 1024;
    static constexpr std::uint32_t frame_samples = 160;
    // Services from the start of an ending until the voice stops, and until
    // the stream is free.
    static constexpr std::uint8_t end_services = 4;

    static constexpr std::uint32_t at(std::uint32_t i) { return base + size * i; }
};

// The player's globals.
struct SpeechPlayer {
    static constexpr std::uint32_t ready = 0x800960D1;        // byte
    static constexpr std::uint32_t dir_owned = 0x800960D0;    // byte
    static constexpr std::uint32_t next_id = 0x80145D48;      // u32
    static constexpr std::uint32_t lock_queue = 0x80145D50;   // one-slot message queue
    static constexpr std::uint32_t lock_buffer = 0x80145D68;
    static constexpr std::uint32_t clip_count = 0x80145D70;   // u32
    static constexpr std::uint32_t pcm_block = 0x80145D74;    // u32
    static constexpr std::uint32_t dir_table = 0x80145D7C;    // u32, 0 none
    static constexpr std::uint32_t data_base = 0x80145D84;    // u32
    // The PCM block holds the largest ring (16000 Hz) and the voice's guard.
    static constexpr std::uint32_t largest_ring = 4320;
    static constexpr std::uint32_t pcm_block_size = largest_ring * 2 + 8;
    // The duration of one frame in samples, from the image.
    static constexpr std::uint32_t frame_constant = 0x80035270;  // float K
    // The routines the player hands out by address.
    static constexpr std::uint32_t service = 0x8008F578;
    static constexpr std::uint32_t consumption = 0x8008FD4C;
    static constexpr std::uint32_t chunk_reader = 0x8008FDD8;
    // Directory places in this range are RDRAM addresses; others are file handles.
    static constexpr std::uint32_t rdram_place_low = vantor::rdram_window_start;
    static constexpr std::uint32_t rdram_place_high = 0x8FFFFFFFu;
};

// The directory: a u32 count, then per clip rate flag << 24 | byte offset.
struct SpeechClipDirectory {
    static constexpr std::uint32_t count = 0x0;
    static constexpr std::uint32_t entries = 0x4;
    static constexpr std::uint32_t rate_shift = 24;
    static constexpr std::uint32_t offset_mask = 0x00FFFFFF;
};

// A clip's 12-byte header; the frame bitstream starts at bit 96.
struct SpeechClipHeader {
    static constexpr std::uint32_t frames = 0x4;   // u16
    static constexpr std::uint32_t aux = 0x6;      // u16
    static constexpr std::uint32_t words = 0x8;    // u32, low 24 bits: length in words, header included
    static constexpr std::uint32_t word_mask = 0x00FFFFFF;
    static constexpr std::uint32_t size = 12;
    static constexpr std::uint32_t first_bit = 96;
};

}  // namespace translated::records
