/*
 * Carries out the game's cartridge transfers as plain memory copies. do_dma picks the path by
 * physical address: ROM reads come from the loaded image, while SRAM reads and writes go through
 * save memory. Each copy is finished before the message is posted to the game's queue, so a thread
 * woken by that message finds its data in place. The EEPROM calls share eeprom_transfer and post
 * no message. The functions with the _vantor suffix unpack their arguments from the MIPS registers
 * and stack, and leave the result in v0.
 */
#include "vantor/cart.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "rdram_span.h"
#include "vantor/rom.h"
#include "vantor/saves.h"
#include "halden/translated.h"
#include "veskor/errors.h"
#include "veskor/queues.h"

namespace vantor {

namespace {

// __LINE__ here is the line inside this helper whoever calls it, so the function name passed in is
// what tells the callers apart.
[[noreturn]] void fatal(const char* text, const char* function) {
    veskor::show_error_message(text);
    veskor::error_exit(__FILE__, __LINE__, function, 1);
}

// Ends the program when the game's save type has no SRAM, so code after this call can rely on SRAM
// being there.
void require_sram() {
    if (!save_type_has_sram()) {
        fatal("Attempted to use SRAM saving with other save type", "do_dma");
    }
}

void require_eeprom(const char* function) {
    if (!save_type_has_eeprom()) {
        fatal("Attempted to use EEPROM saving with other save type", function);
    }
}

void complete(std::uint8_t* rdram, std::int32_t queue) {
    veskor::post_message(rdram, queue, 0, 0);
}

// A transfer that would cross RDRAM, the image or the save memory copies
// nothing, but it still completes: its caller waits for the message, and
// the warning says what went wrong.
void refuse(std::uint8_t* rdram, std::int32_t queue, const char* what, std::uint32_t physical_address,
            std::uint32_t rdram_address, std::uint32_t size) {
    std::fprintf(stderr, "[WARN] PI DMA %s refused, phys address 0x%08X, RDRAM address 0x%08X, size 0x%X\n", what,
                 physical_address, rdram_address, size);
    complete(rdram, queue);
}

// ROM bytes past the image's end read as zero: the transfer is clipped to
// the image, never read beyond it.
bool read_rom(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t physical_address, std::uint32_t size) {
    // The whole range is checked before a byte is copied, which covers the zero fill below as well
    // as the copy.
    std::uint64_t target = 0;
    if (!detail::rdram_offset(rdram_address, size, target)) {
        return false;
    }
    std::span<const std::uint8_t> image = rom_image_span();
    // do_dma calls this only for addresses at or above cartridge_rom_base, so the subtraction
    // cannot go below zero.
    std::uint64_t source = physical_address - cartridge_rom_base;
    // With an image of 0x1000 bytes, a read of 0x20 from 0xFF0 has 0x10 available: 0x10 bytes are
    // copied and the other 0x10 are zeroed. A source past the end gives 0, and everything is
    // zeroed.
    std::uint64_t available = source < image.size() ? image.size() - source : 0;
    std::uint64_t copied = std::min<std::uint64_t>(size, available);
    if (copied > 0) {
        detail::copy_into_rdram(rdram, target, image.data() + source, copied);
    }
    detail::zero_rdram(rdram, target + copied, size - copied);
    return true;
}

std::uint32_t stack_word(std::uint8_t* rdram, RegisterContext* ctx, int offset) {
    // The MIPS calling convention passes four arguments in registers; the fifth starts at sp + 16,
    // above the space reserved for those four.
    return mips::load_u32(rdram, ctx->r[mips::sp] + offset);
}

std::uint32_t eeprom_offset(RegisterContext* ctx) {
    // EEPROM is addressed in blocks of 8 bytes and only the low byte of a1 counts: block 5 is
    // offset 40, and the highest reachable offset is 2040.
    return 8u * (static_cast<std::uint32_t>(ctx->r[mips::a1]) & 0xFFu);
}

void eeprom_transfer(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t count, bool write, const char* function) {
    require_eeprom(function);
    std::uint32_t buffer = static_cast<std::uint32_t>(ctx->r[mips::a2]);
    std::uint32_t offset = eeprom_offset(ctx);
    bool done = write ? save_memory_store(rdram, buffer, offset, count) : save_memory_load(rdram, buffer, offset, count);
    if (!done) {
        std::fprintf(stderr, "[WARN] %s refused: save offset 0x%X, size 0x%X, buffer 0x%08X\n", function, offset,
                     count, buffer);
    }
    // v0 is 0 after a refused range too; the warning above is then the only trace of it.
    ctx->r[mips::v0] = 0;
}

}  // namespace

void do_dma(std::uint8_t* rdram, std::int32_t queue, std::uint32_t rdram_address, std::uint32_t physical_address,
            std::uint32_t size, std::uint32_t direction) {
    if (direction == 0) {
        if (physical_address >= cartridge_rom_base) {
            if (!read_rom(rdram, rdram_address, physical_address, size)) {
                refuse(rdram, queue, "read", physical_address, rdram_address, size);
                return;
            }
            complete(rdram, queue);
        } else if (physical_address >= cartridge_sram_base) {
            // Checked before save memory is touched, because a game with another save type has a
            // different layout there.
            require_sram();
            if (!save_memory_load(rdram, rdram_address, physical_address - cartridge_sram_base, size)) {
                refuse(rdram, queue, "read", physical_address, rdram_address, size);
                return;
            }
            complete(rdram, queue);
        } else {
            std::fprintf(stderr, "[WARN] PI DMA read from unknown region, phys address 0x%08X\n", physical_address);
        }
        return;
    }
    if (physical_address >= cartridge_rom_base) {
        fatal("ROM DMA write unimplemented", "do_dma");
    }
    if (physical_address < cartridge_sram_base) {
        std::fprintf(stderr, "[WARN] PI DMA write to unknown region, phys address 0x%08X\n", physical_address);
        return;
    }
    require_sram();
    if (!save_memory_store(rdram, rdram_address, physical_address - cartridge_sram_base, size)) {
        refuse(rdram, queue, "write", physical_address, rdram_address, size);
        return;
    }
    complete(rdram, queue);
}

}  // namespace vantor

void osPiStartDma_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    using namespace vantor;
    std::uint32_t direction = static_cast<std::uint32_t>(ctx->r[mips::a2]);
    std::uint32_t device = static_cast<std::uint32_t>(ctx->r[mips::a3]);
    std::uint32_t rdram_address = stack_word(rdram, ctx, 16);
    std::uint32_t size = stack_word(rdram, ctx, 20);
    std::int32_t queue = static_cast<std::int32_t>(stack_word(rdram, ctx, 24));
    // The mask drops the top four bits of the device address and the OR puts in the ROM base. The
    // result is never below cartridge_rom_base, so a call from here takes the ROM branch of
    // do_dma, and a nonzero direction ends in its fatal error.
    do_dma(rdram, queue, rdram_address, (device & 0x0FFFFFFFu) | cartridge_rom_base, size, direction);
    ctx->r[mips::v0] = 0;
}

void osEepromProbe_vantor(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[mips::v0] = vantor::eeprom_kind();
}

void osEepromRead_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    vantor::eeprom_transfer(rdram, ctx, 8, false, __func__);
}

void osEepromWrite_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    vantor::eeprom_transfer(rdram, ctx, 8, true, __func__);
}

void osEepromLongRead_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    vantor::eeprom_transfer(rdram, ctx, static_cast<std::uint32_t>(ctx->r[mips::a3]), false, __func__);
}

void osEepromLongWrite_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    vantor::eeprom_transfer(rdram, ctx, static_cast<std::uint32_t>(ctx->r[mips::a3]), true, __func__);
}
