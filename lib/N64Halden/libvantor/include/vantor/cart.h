#pragma once
// Cartridge DMA and EEPROM, served synchronously: a DMA copies at once and
// then posts its completion message; EEPROM requests copy between RDRAM and
// the save memory. The running game's save type decides which save memories
// exist. Every request is checked against the game image, the save memory and
// the RDRAM window, since the game computes them.
#include <cstdint>

#include "halden/context.h"

namespace vantor {

inline constexpr std::uint32_t cartridge_sram_base = 0x08000000u;

// direction 0: cartridge to RDRAM; any other value: RDRAM to cartridge.
// Posts message 0 to `queue` (without blocking) once the transfer is done.
void do_dma(std::uint8_t* rdram, std::int32_t queue, std::uint32_t rdram_address, std::uint32_t physical_address,
            std::uint32_t size, std::uint32_t direction);

}  // namespace vantor

// The console's DMA start: a2 direction, a3 cartridge ROM offset, sp+16 RDRAM
// address, sp+20 size, sp+24 completion queue; v0 = 0.
void osPiStartDma_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the EEPROM kind of the running save type.
void osEepromProbe_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// a1 block (low 8 bits; block n at save offset 8n), a2 RDRAM buffer; 8 bytes.
void osEepromRead_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osEepromWrite_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// As above with a3 = number of bytes.
void osEepromLongRead_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osEepromLongWrite_vantor(std::uint8_t* rdram, RegisterContext* ctx);
