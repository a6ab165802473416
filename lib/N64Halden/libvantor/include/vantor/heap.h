#pragma once
// The heap inside RDRAM for mods and for the mod-facing native code: from the
// end of the mods' data to the end of the usable RDRAM window. A constant-time
// bin allocator with power-of-two fragments whose bookkeeping lives in the
// heap itself as 32-bit offsets from its base, so translated code can address
// every block.
#include <cstdint>

#include "halden/context.h"

namespace vantor {

inline constexpr std::uint32_t heap_header_size = 160;
inline constexpr std::uint32_t heap_min_size = 192;
inline constexpr std::uint32_t heap_max_capacity = std::uint32_t{1} << 31;  // 2 GiB, a size and no address

// Sets up the heap at the emulated address `start` (rounded up to 16 bytes)
// up to the end of the RDRAM window.
void setup_rdram_heap(std::uint8_t* rdram, std::uint32_t start);

// The heap on any host memory: `base` 16-byte aligned, `size` at least
// heap_min_size, else null.
void* heap_init_core(void* base, std::uint32_t size);
// A 16-byte aligned block of at least `amount` bytes, or null.
void* heap_alloc_core(void* base, std::uint32_t amount);
// Frees a block. Anything that is not a live block of this heap (a foreign
// or misaligned pointer, a block freed already) is ignored, so a faulty mod
// cannot corrupt the heap through it.
void heap_free_core(void* base, void* block);

// The RDRAM heap in the native form; null when nothing could be given.
void* heap_alloc(std::uint8_t* rdram, std::uint32_t amount);
// Null is ignored.
void heap_free(std::uint8_t* rdram, void* block);

// The mods' calling form: a0 = amount, v0 = the block's emulated address or 0.
void vantor_alloc(std::uint8_t* rdram, RegisterContext* ctx);
// a0 = a block's emulated address; 0 is ignored.
void vantor_free(std::uint8_t* rdram, RegisterContext* ctx);

// Exports "vantor_alloc" and "vantor_free", in that order.
void add_heap_exports();

}  // namespace vantor
