#pragma once
// The front end's picture decoder: its parameter block, its state with the
// per-component and Huffman table records inside it, and the tables of the
// front-end overlay's data block that it reads.
// address-check: overlay 1
#include <cstdint>

namespace translated::records {

// What a picture's opener is asked for (48 bytes, copied into the state).
struct JpegDecoderParams {
    static constexpr std::uint32_t size = 48;
    static constexpr std::uint32_t tile_width = 0x00;        // u16, output pixels
    static constexpr std::uint32_t tile_height = 0x02;       // u16
    static constexpr std::uint32_t flags = 0x04;             // u16
    static constexpr std::uint32_t format = 0x08;            // u32: 2..5
    static constexpr std::uint32_t heap_option = 0x0C;       // u32: 0 or 4
    static constexpr std::uint32_t heap_option_low = 0x0E;   // u16: the option argument of every allocation
    static constexpr std::uint32_t reference_width = 0x28;   // u16, scaled pictures
    static constexpr std::uint32_t reference_height = 0x2A;  // u16

    static constexpr std::uint32_t flag_tile_limit = 0x100;
    static constexpr std::uint32_t flag_scaled = 0x80;
    static constexpr std::uint32_t flag_loader = 0x40;
    static constexpr std::uint32_t flag_dithered = 0x10;
    static constexpr std::uint32_t tile_limit = 2048;  // pixels

    static constexpr std::uint32_t format_rgb16 = 2;
    static constexpr std::uint32_t format_rgb24 = 3;
    static constexpr std::uint32_t format_grey4 = 4;
    static constexpr std::uint32_t format_grey8 = 5;
};

// One component of the frame (44 bytes).
struct JpegComponent {
    static constexpr std::uint32_t size = 44;
    static constexpr std::uint32_t id = 0x00;            // byte: c + 1
    static constexpr std::uint32_t h = 0x01;             // byte
    static constexpr std::uint32_t v = 0x02;             // byte
    static constexpr std::uint32_t quant = 0x03;         // byte: 0..3
    static constexpr std::uint32_t dc_table = 0x04;      // byte Td
    static constexpr std::uint32_t ac_table = 0x05;      // byte Ta
    static constexpr std::uint32_t predictor = 0x06;     // s16
    static constexpr std::uint32_t width = 0x08;         // u32, samples
    static constexpr std::uint32_t height = 0x0C;        // u32, samples
    static constexpr std::uint32_t band = 0x10;          // u32: band buffer
    static constexpr std::uint32_t mcu_blocks_x = 0x14;  // u32
    static constexpr std::uint32_t mcu_blocks_y = 0x18;  // u32
    static constexpr std::uint32_t mcu_width = 0x20;     // u32, samples
};

// One Huffman table (168 bytes).
struct JpegHuffmanTable {
    static constexpr std::uint32_t size = 168;
    static constexpr std::uint32_t counts = 0x00;   // u32: the 16 counts, in the file buffer
    static constexpr std::uint32_t sizes = 0x04;    // u32: code sizes, heap, 0-terminated
    static constexpr std::uint32_t codes = 0x08;    // u32: codes, heap, u32 each
    static constexpr std::uint32_t symbols = 0x10;  // u32: symbol values, in the file buffer
    static constexpr std::uint32_t maxcode(std::uint32_t l) { return 0x14 + 4 * l; }    // s32, l = 1..17
    static constexpr std::uint32_t valoffset(std::uint32_t l) { return 0x5C + 4 * l; }  // s32, l = 1..16
    static constexpr std::uint32_t maxcode_end = 0xFFFFF;
};

// The decoder's state (8176 bytes, heap).
struct JpegDecoderState {
    static constexpr std::uint32_t size = 8176;
    static constexpr std::uint32_t file = 0x030;           // u32: the whole file
    static constexpr std::uint32_t position = 0x034;       // u32: read position
    static constexpr std::uint32_t data_start = 0x038;     // u32: first entropy-coded byte
    static constexpr std::uint32_t width = 0x03C;          // u16 X
    static constexpr std::uint32_t height = 0x03E;         // u16 Y
    static constexpr std::uint32_t tile_columns = 0x040;   // u16: source columns per tile
    static constexpr std::uint32_t tile_rows = 0x042;      // u16: source rows per tile
    static constexpr std::uint32_t bit_buffer = 0x044;     // u16
    static constexpr std::uint32_t bits_left = 0x046;      // u16
    static constexpr std::uint32_t tables_present = 0x048; // byte: bit i for table i
    static constexpr std::uint32_t hmax = 0x04A;           // byte
    static constexpr std::uint32_t vmax = 0x04B;           // byte
    static constexpr std::uint32_t components = 0x04C;     // byte: 1 or 3
    static constexpr std::uint32_t data_end = 0x04D;       // byte: EOI met
    static constexpr std::uint32_t range_limit = 0x050;    // u32: R8 entry 0
    // The reserved word keeps the end of the file buffer: every read of the
    // file is bounded by it.
    static constexpr std::uint32_t file_end = 0x054;       // u32
    static constexpr std::uint32_t huffman = 0x058;        // 4 x JpegHuffmanTable
    static constexpr std::uint32_t quant = 0x2F8;          // 4 x 64 floats
    static constexpr std::uint32_t component = 0x6F8;      // 3 x JpegComponent
    static constexpr std::uint32_t blocks = 0x77C;         // 16 x u32
    static constexpr std::uint32_t block_components = 0x7BC;  // 16 bytes
    static constexpr std::uint32_t mcus_per_row = 0x7CC;   // u16
    static constexpr std::uint32_t blocks_per_mcu = 0x7CE; // u16
    static constexpr std::uint32_t mcu_rows = 0x7D0;       // u16
    static constexpr std::uint32_t mcu_rows_done = 0x7D2;  // u16
    static constexpr std::uint32_t band_height = 0x7D4;    // u16
    static constexpr std::uint32_t cr_r = 0x7D8;           // u32: 256 s32
    static constexpr std::uint32_t cb_b = 0x7DC;
    static constexpr std::uint32_t cr_g = 0x7E0;
    static constexpr std::uint32_t cb_g = 0x7E4;
    static constexpr std::uint32_t tile_x = 0x7E8;         // u16: source column of the next tile
    static constexpr std::uint32_t tile_y = 0x7EA;         // u16: source row of the tile row
    static constexpr std::uint32_t fill_row = 0x7EC;       // u16
    static constexpr std::uint32_t rows_done = 0x7EE;      // u16
    static constexpr std::uint32_t errors = 0x7F0;         // 6144 bytes
    static constexpr std::uint32_t error_size = 6144;

    static constexpr std::uint32_t huffman_at(std::uint32_t i) { return huffman + JpegHuffmanTable::size * i; }
    static constexpr std::uint32_t quant_at(std::uint32_t q) { return quant + 256 * q; }
    static constexpr std::uint32_t component_at(std::uint32_t c) { return component + JpegComponent::size * c; }

    static constexpr std::uint32_t block_bytes = 128;
    static constexpr std::uint32_t block_count = 16;
    static constexpr std::uint32_t range_limit_bytes = 1408;
    static constexpr std::uint32_t range_limit_offset = 256;  // entry 0 inside its block
    static constexpr std::uint32_t colour_table_bytes = 1024;
};

// The decoder's tables in the front-end overlay's data block.
struct JpegOverlayData {
    static constexpr std::uint32_t order = 0x80096DA0;       // 64 bytes: stream position -> natural
    static constexpr std::uint32_t scales = 0x80096DF0;      // 8 doubles
    static constexpr std::uint32_t identifier = 0x80096F2C;  // 5 bytes
    static constexpr std::uint32_t identifier_size = 5;
    // The transform's multipliers: columns, then rows.
    static constexpr std::uint32_t column_z5 = 0x80096F34;
    static constexpr std::uint32_t column_z12 = 0x80096F38;
    static constexpr std::uint32_t column_root2 = 0x80096F3C;
    static constexpr std::uint32_t column_z10 = 0x80096F40;
    static constexpr std::uint32_t row_z5 = 0x80096F44;
    static constexpr std::uint32_t row_root2 = 0x80096F48;
    static constexpr std::uint32_t row_z10 = 0x80096F4C;
    static constexpr std::uint32_t row_z12 = 0x80096F50;
    // The colour conversion's coefficients and their fixed-point scale.
    static constexpr std::uint32_t cr_r = 0x80096F54;
    static constexpr std::uint32_t cb_b = 0x80096F58;
    static constexpr std::uint32_t cr_g = 0x80096F5C;
    static constexpr std::uint32_t cb_g = 0x80096F60;
    static constexpr std::uint32_t fixed_scale = 0x80096F64;
    static constexpr std::uint32_t fixed_round = 0x80096F68;
};

// What the opener leaves in its status byte.
enum JpegStatus : std::uint8_t {
    jpeg_ok = 0,
    jpeg_no_file = 1,
    jpeg_read_failed = 2,
    jpeg_no_marker = 3,
    jpeg_bad_version = 4,
    jpeg_not_baseline = 5,
    jpeg_no_memory = 6,
    jpeg_thumbnail = 7,
    jpeg_bad_app0_length = 8,
    jpeg_bad_quant = 9,
    jpeg_bad_precision = 10,
    jpeg_bad_marker = 11,
    jpeg_bad_components = 12,
    jpeg_bad_huffman_class = 13,
    jpeg_bad_scan = 14,
    jpeg_missing_table = 15,
    jpeg_bad_huffman_codes = 16,
    jpeg_too_many_blocks = 17,
    jpeg_bad_params = 18,
    jpeg_bad_frame_ids = 19,
    jpeg_bad_format = 22,
};

}  // namespace translated::records
