#pragma once
// Cartridge reads: eight transfer slots that move data in chunks, and the DMA
// service, a job that works through a ring of queued transfers. The two hand
// the cartridge over through two RDRAM flags.
#include <cstdint>

#include "records/addresses.h"
#include "records/file_system.h"
#include "halden/context.h"

// a0 cartridge address, a1 RDRAM destination, a2 byte count; v0 = the slot.
[[gnu::noinline]] void fs_dma_start_guess(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: returns once the whole transfer is done.
[[gnu::noinline]] void fs_dma_wait_guess(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: v0 = 1 when the whole transfer is done, else 0.
[[gnu::noinline]] void func_80003F54(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cartridge address, a1 RDRAM destination, a2 byte count: a whole copy.
[[gnu::noinline]] void dma_rom_to_ram_guess(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the chunk-in-flight byte.
[[gnu::noinline]] void func_80005A6C(std::uint8_t* rdram, RegisterContext* ctx);
// The DMA service job's entry routine.
[[gnu::noinline]] void func_80005CA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 request triples, a1 triple count, a2 queue to notify; v0 = 1 queued, 0 refused.
[[gnu::noinline]] void func_80005DCC(std::uint8_t* rdram, RegisterContext* ctx);
// Creates and starts the DMA service; v0 = 1.
[[gnu::noinline]] void func_80005F80(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 1 when the service's ring holds requests (waking an idle service), else 0.
[[gnu::noinline]] void func_80005FF0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::system {

inline constexpr std::uint32_t dma_slot_count = 8;
inline constexpr std::uint32_t os_io_mesg_size = 24;
inline constexpr std::uint32_t os_mesg_queue_size = 24;

}  // namespace translated::system
