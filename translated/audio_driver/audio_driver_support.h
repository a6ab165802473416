#pragma once
// What the driver's routines share: calls of the engine's callbacks, the
// allocations start-up makes, and the sizing constants of the image.
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "halden/context.h"
#include "halden/reported_once.h"
#include "halden/translated.h"
#include "records/addresses.h"

namespace translated::audio_driver {

// v0 of engine callback `slot`, called through the function lookup.
mips::gpr call_engine(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot,
                      std::initializer_list<mips::gpr> args);

// A block of `size` bytes from callback slot 6; a block the engine cannot
// give stops with the routine and the size, never an address 0.
mips::gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t size,
                   std::uint32_t alignment);

// Hands a block back through callback slot 7.
void release(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr block);

// The byte, halfword and word globals of the driver.
inline std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t address) {
    return static_cast<std::uint32_t>(mips::lbu(rdram, mips::addr(address)));
}
inline void set_byte(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::sb(rdram, mips::addr(address), value);
}
inline std::uint32_t half_at(std::uint8_t* rdram, std::uint32_t address) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, mips::addr(address)));
}
inline void set_half(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::sh(rdram, mips::addr(address), value);
}
inline mips::gpr word_at(std::uint8_t* rdram, std::uint32_t address) {
    return mips::lw(rdram, mips::addr(address));
}
inline void set_word(std::uint8_t* rdram, std::uint32_t address, mips::gpr value) {
    mips::sw(rdram, mips::addr(address), value);
}


// Synthesizer voice i; an index past the voices stops with the routine.
mips::gpr voice_at(std::uint8_t* rdram, const char* routine, std::uint32_t i);

// A warning line that is printed once per audio frame: the frame is told
// apart by the record array and record the driver is writing.
class FrameWarning {
public:
    // The value is printed in hex when it is an address.
    explicit FrameWarning(const char* text, bool address = false) : text_(text), address_(address) {}
    void note(std::uint8_t* rdram, const char* routine, std::uint32_t value);

private:
    const char* text_;
    bool address_;
    std::uint32_t array_ = 0, record_ = 0;
    vantor::ReportedOnce said_;
};

// Where the image's sizing constants lie: three floats, the truncation
// threshold after them, and the double that reads a rate with bit 31 set.
struct SizingConstants {
    std::uint32_t rate_correction;
    std::uint32_t first;
    std::uint32_t threshold;
};
// Records per frame (plain and large ring), header-cache nodes, ticks: the
// image keeps them in this order from its sizing constants on.
inline constexpr std::uint32_t sizing = translated::records::AudioDriver::sizing_constants;
inline constexpr SizingConstants records_sizing{sizing + 0x00, sizing + 0x08, sizing + 0x14};
inline constexpr SizingConstants records_sizing_large{sizing + 0x18, sizing + 0x20, sizing + 0x2C};
inline constexpr SizingConstants header_sizing{sizing + 0x30, sizing + 0x38, sizing + 0x44};
inline constexpr SizingConstants header_sizing_large{sizing + 0x48, sizing + 0x50, sizing + 0x5C};
inline constexpr SizingConstants tick_sizing{sizing + 0x100, sizing + 0x108, sizing + 0x114};

// The engine callbacks' bodies of this driver, by slot 2 to 7.
void register_frame_function(std::uint8_t* rdram, RegisterContext* ctx);
void unregister_frame_function(std::uint8_t* rdram, RegisterContext* ctx);
void run_dma_list(std::uint8_t* rdram, RegisterContext* ctx);
void map_address(std::uint8_t* rdram, RegisterContext* ctx);
void allocate_block(std::uint8_t* rdram, RegisterContext* ctx);
void release_block(std::uint8_t* rdram, RegisterContext* ctx);
// Binds each callback slot whose word names no routine to this driver's
// body for it, with one line each.
void bind_missing_callbacks(std::uint8_t* rdram);

// R, H and blocks per tick for a rate.
std::uint32_t records_per_frame(std::uint8_t* rdram, std::uint32_t rate, bool large_ring);
std::uint32_t header_nodes(std::uint8_t* rdram, std::uint32_t rate, bool large_ring, std::uint32_t voices);
std::uint32_t blocks_per_tick(std::uint8_t* rdram, std::uint32_t rate);
// Samples of a delay: whole blocks of 192, one more block than fits.
std::uint32_t delay_samples(std::uint32_t milliseconds, std::uint32_t rate);

}  // namespace translated::audio_driver
