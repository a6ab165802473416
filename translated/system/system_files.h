#pragma once
// The file system: archives on the cartridge named by a table header, a
// directory tree per archive, handles of open files, and the loader job that
// completes open, close and read requests one after the other.
#include <cstdint>

#include "vantor/context.h"

// a0 cache size; v0 = 1.
[[gnu::noinline]] void fs_init_guess(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cache block, a1 its size; v0 = 1, or 0 when a0 is 0.
[[gnu::noinline]] void func_80005AB0(std::uint8_t* rdram, RegisterContext* ctx);
// Ends the loader job and frees the cache block; v0 = 1.
[[gnu::noinline]] void func_80005708(std::uint8_t* rdram, RegisterContext* ctx);
// a0 archive name; v0 = the archive index used.
[[gnu::noinline]] void func_80004F24(std::uint8_t* rdram, RegisterContext* ctx);
// a0 archive index or -1 for all: unmounts; v0 = 1.
[[gnu::noinline]] void func_800050C4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 archive index, a1 base path or 0; v0 = 0 for index -1, else 1.
[[gnu::noinline]] void func_80005748(std::uint8_t* rdram, RegisterContext* ctx);
// a0 archive index, a1 path; v0 = the entry's address or 0.
[[gnu::noinline]] void func_8000413C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 archive index or -1, a1 path; v0 = 0 not found, 1 a file, 2 a directory.
[[gnu::noinline]] void func_800057B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 archive index or -1, a1 path; v0 = the file's size or 0.
[[gnu::noinline]] void func_80005864(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8000548C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle; v0 = cartridge address of the file's data.
[[gnu::noinline]] void func_80005A24(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8000604C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 priority (32 when not above 0) of the loader job.
[[gnu::noinline]] void func_80005A7C(std::uint8_t* rdram, RegisterContext* ctx);
// Open: a0 job id, a1 reply record or 0, a2 archive or -1, a3 path, sp+16 kept word.
[[gnu::noinline]] void func_800051DC(std::uint8_t* rdram, RegisterContext* ctx);
// Close: a0 job id, a1 handle; v0 = 1.
[[gnu::noinline]] void func_800053A0(std::uint8_t* rdram, RegisterContext* ctx);
// Read: a0 job id, a1 reply record or 0, a2 handle, a3 offset, sp+16 count, sp+20 destination.
[[gnu::noinline]] void func_800055A0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80005700(std::uint8_t* rdram, RegisterContext* ctx);
// The loader job's entry: a0 its GameJob.
[[gnu::noinline]] void fs_loader_thread_guess(std::uint8_t* rdram, RegisterContext* ctx);
// a0 request: queues it into the loader ring; v0 = 1.
[[gnu::noinline]] void func_800042FC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 word for the handle number: takes a handle for the current open; v0 = 1.
[[gnu::noinline]] void func_800043C8(std::uint8_t* rdram, RegisterContext* ctx);
// The read step: a0 result byte; v0 = 1 when the current read is complete.
[[gnu::noinline]] void fs_read_compressed_guess(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::system {

// The table header on the cartridge and its entries.
struct FsTable {
    static constexpr std::uint32_t cartridge = 0xB0131EA0;
    static constexpr std::uint32_t size = 64;
    static constexpr std::uint32_t base = 0xB0131EE0;
    static constexpr std::uint32_t name = 0x00;
    static constexpr std::uint32_t not_mountable = 0x18;
    static constexpr std::uint32_t archive_offset = 0x1C;
    static constexpr std::uint32_t entry_size = 32;
};

// The head of an archive on the cartridge.
struct FsArchiveHead {
    static constexpr std::uint32_t directory_offset = 0x0;
    static constexpr std::uint32_t directory_size = 0x4;  // bit 31 is no part of it
    static constexpr std::uint32_t size = 8;
};

struct FsDirEntry {
    static constexpr std::uint32_t data_offset = 0x00;
    static constexpr std::uint32_t size = 0x04;
    static constexpr std::uint32_t stored_size = 0x08;  // 0xFFFFFFFF: stored raw
    static constexpr std::uint32_t flags = 0x0C;        // byte
    static constexpr std::uint32_t span = 0x0E;         // u16: 32 x entries with the subtree
    static constexpr std::uint32_t name = 0x10;
    static constexpr std::uint32_t name_length = 16;
    static constexpr std::uint32_t record_size = 32;
};

inline constexpr std::uint32_t dir_flag_directory = 0x80;
inline constexpr std::uint32_t dir_flag_raw = 0x04;
inline constexpr std::uint32_t stored_raw = 0xFFFFFFFF;

struct FsArchive {
    static constexpr std::uint32_t base = 0x80102670;
    static constexpr std::uint32_t record_size = 80;
    static constexpr std::uint32_t count = 4;
    static constexpr std::uint32_t first = 0x00;
    static constexpr std::uint32_t base_path = 0x20;
    static constexpr std::uint32_t base_path_size = 44;
    static constexpr std::uint32_t directory = 0x40;
    static constexpr std::uint32_t start = 0x44;
    static constexpr std::uint32_t entry_count = 0x48;
    static constexpr std::uint32_t reserved = 0x4C;  // u16
    static constexpr std::uint32_t mounted = 0x4E;   // byte
};

struct FsHandle {
    static constexpr std::uint32_t base = 0x801027B0;
    static constexpr std::uint32_t record_size = 24;
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t in_use = 0x00;  // byte
    static constexpr std::uint32_t entry = 0x04;
    static constexpr std::uint32_t word8 = 0x08;
    static constexpr std::uint32_t kept = 0x0C;  // u16: the open's fifth argument
    static constexpr std::uint32_t archive = 0x10;
    static constexpr std::uint32_t word14 = 0x14;
};

// A request to the loader; a JobMessage header first.
struct FsRequest {
    static constexpr std::uint32_t base = 0x80102CF0;
    static constexpr std::uint32_t record_size = 40;
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t reply = 0x10;
    static constexpr std::uint32_t requester = 0x14;
    static constexpr std::uint32_t target = 0x18;  // open: entry; close, read: handle
    static constexpr std::uint32_t place = 0x1C;   // open: archive; read: offset
    static constexpr std::uint32_t amount = 0x20;  // open: u16 kept word; read: u32 count
    static constexpr std::uint32_t destination = 0x24;
};

inline constexpr std::uint32_t request_open = 0x8000;
inline constexpr std::uint32_t request_close = 0x8001;
inline constexpr std::uint32_t request_read = 0x8002;
inline constexpr std::uint32_t reply_waited = 0x80FF;
inline constexpr std::uint32_t reply_later = 0xFFFF;

// The loader's work record, and the read step's state in it.
struct FsLoaderSlot {
    static constexpr std::uint32_t base = 0x80102950;
    static constexpr std::uint32_t record_size = 116;
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t kind = 0x00;     // byte: 0 open, 1 close, 2 read
    static constexpr std::uint32_t pending = 0x01;  // byte
    static constexpr std::uint32_t request = 0x04;
    static constexpr std::uint32_t flags = 0x08;  // u16
    static constexpr std::uint32_t dma_slot = 0x0C;
    static constexpr std::uint32_t stream = 0x10;  // InflateStream
    static constexpr std::uint32_t block = 0x48;
    static constexpr std::uint32_t cartridge = 0x50;
    static constexpr std::uint32_t fetched = 0x54;
    static constexpr std::uint32_t to_fetch = 0x58;
    static constexpr std::uint32_t chunk = 0x5C;
    static constexpr std::uint32_t decoded = 0x60;
    static constexpr std::uint32_t window = 0x64;
    static constexpr std::uint32_t previous_total = 0x68;
    static constexpr std::uint32_t to_deliver = 0x6C;
    static constexpr std::uint32_t odd = 0x70;  // byte
};

// Read step flags.
inline constexpr std::uint32_t read_in_flight = 0x8000;
inline constexpr std::uint32_t read_compressed_set_up = 0x4000;
inline constexpr std::uint32_t read_input_ready = 0x2000;
inline constexpr std::uint32_t read_offset_nonzero = 0x1000;
inline constexpr std::uint32_t read_odd_next = 0x0800;  // compressed: keep the skip window
inline constexpr std::uint32_t read_bounce_started = 0x0400;
inline constexpr std::uint32_t read_skip_over = 0x0200;

struct FsGlobals {
    static constexpr std::uint32_t header_block = 0x80102664;
    static constexpr std::uint32_t header_count = 0x80102930;
    static constexpr std::uint32_t table_base = 0x80102934;
    static constexpr std::uint32_t cache_size = 0x80102938;
    static constexpr std::uint32_t requested_cache_size = 0x8010293C;
    static constexpr std::uint32_t cache_block = 0x80102940;
    static constexpr std::uint32_t loader_id = 0x80102944;
    static constexpr std::uint32_t current_slot = 0x80102E30;
    static constexpr std::uint32_t slot_write = 0x80102E34;
    static constexpr std::uint32_t request_write = 0x80102E38;
    static constexpr std::uint32_t free_slots = 0x80102E3C;
    static constexpr std::uint32_t free_requests = 0x80102E40;
    static constexpr std::uint32_t cache_record = 0x80102E50;  // block, end header, free size, size - 54
    static constexpr std::uint32_t separator_text = 0x80000470;
    static constexpr std::uint32_t version_text = 0x80000474;
    static constexpr std::uint32_t boot_cache_byte = 0x31;  // of the boot configuration
    static constexpr std::uint32_t loader_capacity = 8;
    static constexpr std::uint32_t loader_stack = 8192;
    static constexpr std::uint32_t loader_priority = 32;
    static constexpr std::uint32_t path_buffer_size = 256;
    static constexpr std::uint32_t component_buffer_size = 24;
};

}  // namespace translated::system
