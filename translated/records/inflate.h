#pragma once
// The zlib decoder's records in RDRAM: the caller's stream, the top-level
// state, the block decoder, the code decoder and one Huffman table entry.
#include <cstdint>

namespace translated::records {

// The caller's stream record.
struct InflateStream {
    static constexpr std::uint32_t next_in = 0x00;
    static constexpr std::uint32_t avail_in = 0x04;
    static constexpr std::uint32_t total_in = 0x08;
    static constexpr std::uint32_t next_out = 0x0C;
    static constexpr std::uint32_t avail_out = 0x10;
    static constexpr std::uint32_t total_out = 0x14;
    static constexpr std::uint32_t message = 0x18;
    static constexpr std::uint32_t state = 0x1C;
    static constexpr std::uint32_t alloc_routine = 0x20;
    static constexpr std::uint32_t release_routine = 0x24;
    static constexpr std::uint32_t opaque = 0x28;
    static constexpr std::uint32_t data_type = 0x2C;
    static constexpr std::uint32_t check = 0x30;
    static constexpr std::uint32_t record_size = 56;
};

// The top-level decoder state.
struct InflateState {
    static constexpr std::uint32_t mode = 0x00;
    static constexpr std::uint32_t method = 0x04;  // also the output's Adler-32 after the last block, and the resync marker count
    static constexpr std::uint32_t expected = 0x08;
    static constexpr std::uint32_t raw = 0x0C;
    static constexpr std::uint32_t window_bits = 0x10;
    static constexpr std::uint32_t blocks = 0x14;
    static constexpr std::uint32_t record_size = 24;
};

// The block decoder's record.
struct BlockState {
    static constexpr std::uint32_t mode = 0x00;
    static constexpr std::uint32_t sub = 0x04;      // stored bytes left / table sizes / literal chain
    static constexpr std::uint32_t index = 0x08;    // next code length / distance chain
    static constexpr std::uint32_t lengths = 0x0C;  // code-length array / code state
    static constexpr std::uint32_t length_width = 0x10;
    static constexpr std::uint32_t length_table = 0x14;
    static constexpr std::uint32_t last = 0x18;
    static constexpr std::uint32_t bit_count = 0x1C;
    static constexpr std::uint32_t bit_buffer = 0x20;
    static constexpr std::uint32_t window = 0x24;
    static constexpr std::uint32_t window_end = 0x28;
    static constexpr std::uint32_t read = 0x2C;
    static constexpr std::uint32_t write = 0x30;
    static constexpr std::uint32_t check_routine = 0x34;
    static constexpr std::uint32_t check = 0x38;
    static constexpr std::uint32_t record_size = 60;
};

// The code decoder's record, one per compressed block.
struct CodeState {
    static constexpr std::uint32_t mode = 0x00;
    static constexpr std::uint32_t length = 0x04;
    static constexpr std::uint32_t sub = 0x08;             // table / literal / extra bits
    static constexpr std::uint32_t need = 0x0C;            // index width / distance
    static constexpr std::uint32_t literal_width = 0x10;   // byte
    static constexpr std::uint32_t distance_width = 0x11;  // byte
    static constexpr std::uint32_t literal_table = 0x14;
    static constexpr std::uint32_t distance_table = 0x18;
    static constexpr std::uint32_t record_size = 28;
};

// One table entry.
struct HuffEntry {
    static constexpr std::uint32_t operation = 0x0;  // byte
    static constexpr std::uint32_t bits = 0x1;       // byte
    static constexpr std::uint32_t base = 0x4;
    static constexpr std::uint32_t size = 8;
};

}  // namespace translated::records
