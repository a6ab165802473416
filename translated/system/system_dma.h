#pragma once
// Cartridge reads: eight transfer slots that move data in chunks, and the DMA
// service, a job that works through a ring of queued transfers. The two hand
// the cartridge over through two RDRAM flags.
#include <cstdint>

#include "vantor/context.h"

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

// Slot i's records are arrays indexed by the slot.
struct DmaSlots {
    static constexpr std::uint32_t io_message = 0x801023D0;     // OSIoMesg, 24 bytes each
    static constexpr std::uint32_t queue_buffer = 0x80102490;   // u32 each
    static constexpr std::uint32_t queue = 0x801024B0;          // OSMesgQueue, 24 bytes each
    static constexpr std::uint32_t lock_buffer = 0x80102570;
    static constexpr std::uint32_t lock = 0x80102580;           // OSMesgQueue holding one token
    static constexpr std::uint32_t next_slot = 0x80102598;
    static constexpr std::uint32_t free_count = 0x8010259C;
    static constexpr std::uint32_t destination = 0x801025A0;
    static constexpr std::uint32_t total = 0x801025C0;
    static constexpr std::uint32_t cartridge = 0x801025E0;
    static constexpr std::uint32_t done = 0x80102600;
    static constexpr std::uint32_t left = 0x80102620;
    static constexpr std::uint32_t chunk = 0x80102640;
    static constexpr std::uint32_t chunk_in_flight = 0x80102660;  // byte
    static constexpr std::uint32_t chunk_limit = 0x80102E44;
};

// The DMA service.
struct DmaService {
    static constexpr std::uint32_t io_message = 0x80102E60;
    static constexpr std::uint32_t queue_buffer = 0x80102E78;
    static constexpr std::uint32_t queue = 0x80102E80;
    static constexpr std::uint32_t ring = 0x80102EA0;  // DmaRequest entries
    static constexpr std::uint32_t ring_size = 256;
    static constexpr std::uint32_t read_index = 0x801042A0;
    static constexpr std::uint32_t write_index = 0x801042A4;
    static constexpr std::uint32_t busy = 0x801042A8;
    static constexpr std::uint32_t job_id = 0x801042AC;
    static constexpr std::uint32_t job_capacity = 4;
    static constexpr std::uint32_t job_stack = 512;
    static constexpr std::uint32_t job_priority = 120;
};

// One ring entry.
struct DmaRequest {
    static constexpr std::uint32_t count = 0x00;
    static constexpr std::uint32_t cartridge = 0x04;
    static constexpr std::uint32_t destination = 0x08;
    static constexpr std::uint32_t notify_queue = 0x0C;
    static constexpr std::uint32_t kind = 0x10;  // byte: 0 transfer, 1 notification
    static constexpr std::uint32_t record_size = 20;
    static constexpr std::uint32_t triple_size = 12;  // {count, cartridge, destination} of a batch
};

}  // namespace translated::system
