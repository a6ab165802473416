#pragma once
// Overlay loading: the three code overlays share one load address; switching
// copies the chosen one in from the cartridge and clears its zero area.
#include <cstdint>

#include "vantor/context.h"

// a0 overlay id.
[[gnu::noinline]] void load_overlay(std::uint8_t* rdram, RegisterContext* ctx);
// a0 segment list; v0 = 1.
[[gnu::noinline]] void dma_segment_list_guess(std::uint8_t* rdram, RegisterContext* ctx);

namespace tollan64 {
// At the entry of load_overlay (a0 the id): registers the overlay's functions
// in the shared range unless it is the one registered last.
void register_overlay_hook(std::uint8_t* rdram, RegisterContext* ctx);
}  // namespace tollan64

namespace translated::system {

inline constexpr std::uint32_t current_overlay = 0x8002E520;
inline constexpr std::uint32_t overlay_area = 0x800960E0;
inline constexpr std::uint32_t overlay_flush_size = 0xAFCB0;

// The segment list load_overlay builds in its frame.
struct SegmentList {
    static constexpr std::uint32_t cartridge = 0x00;    // 8 x u32
    static constexpr std::uint32_t destination = 0x20;  // 8 x u32
    static constexpr std::uint32_t size = 0x40;         // 8 x u32
    static constexpr std::uint32_t count = 0x60;
    static constexpr std::uint32_t zero_start = 0x64;
    static constexpr std::uint32_t zero_size = 0x68;
    static constexpr std::uint32_t record_size = 108;
};

}  // namespace translated::system
