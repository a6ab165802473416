#pragma once
// The file system: archives on the cartridge named by a table header, a
// directory tree per archive, handles of open files, and the loader job that
// completes open, close and read requests one after the other.
#include <cstdint>

#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/file_system.h"
#include "records/game_job.h"
#include "records/inflate.h"
#include "halden/context.h"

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

inline constexpr std::uint32_t dir_flag_directory = 0x80;
inline constexpr std::uint32_t dir_flag_raw = 0x04;
inline constexpr std::uint32_t stored_raw = 0xFFFFFFFF;

inline constexpr std::uint32_t request_open = 0x8000;
inline constexpr std::uint32_t request_close = 0x8001;
inline constexpr std::uint32_t request_read = 0x8002;
inline constexpr std::uint32_t reply_waited = 0x80FF;
inline constexpr std::uint32_t reply_later = 0xFFFF;

// Read step flags.
inline constexpr std::uint32_t read_in_flight = 0x8000;
inline constexpr std::uint32_t read_compressed_set_up = 0x4000;
inline constexpr std::uint32_t read_input_ready = 0x2000;
inline constexpr std::uint32_t read_offset_nonzero = 0x1000;
inline constexpr std::uint32_t read_odd_next = 0x0800;  // compressed: keep the skip window
inline constexpr std::uint32_t read_bounce_started = 0x0400;
inline constexpr std::uint32_t read_skip_over = 0x0200;

}  // namespace translated::system
