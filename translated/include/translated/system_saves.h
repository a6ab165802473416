#pragma once
// Save slots on the cartridge EEPROM: a 32-byte signature that describes the
// layout, then one slot per save, each a label and a data record under two
// Adler-32 checksums. Failures go to the game's error callback, whose answer
// decides between trying again and giving up.
#include <cstdint>

#include "vantor/context.h"

// a0 SaveConfig, a1 error callback; v0 = 1 ready, 0 not.
[[gnu::noinline]] void func_80006A68(std::uint8_t* rdram, RegisterContext* ctx);
// a0 medium (0 current), a1 controller, a2 slot, a3 label, sp+16 data, sp+20 length.
[[gnu::noinline]] void func_80006EC8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 medium, a1 controller, a2 slot, a3 destination, sp+16 length; v0 0, 4 or an error code.
[[gnu::noinline]] void func_80007064(std::uint8_t* rdram, RegisterContext* ctx);
// a0 medium, a1 controller, a2 output of 16 bytes per slot.
[[gnu::noinline]] void func_800071CC(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the slot buffer; v0 = 1.
[[gnu::noinline]] void func_80006E94(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::system {

struct SaveConfig {
    static constexpr std::uint32_t game_code = 0x00;
    static constexpr std::uint32_t eeprom_size = 0x04;
    static constexpr std::uint32_t record_size = 0x08;
    static constexpr std::uint32_t company = 0x0C;     // u16
    static constexpr std::uint32_t slot_count = 0x0E;  // u16
    static constexpr std::uint32_t game_name = 0x10;
    static constexpr std::uint32_t size = 32;
};

struct SaveSlot {
    static constexpr std::uint32_t data_check = 0x00;
    static constexpr std::uint32_t label_check = 0x04;
    static constexpr std::uint32_t label = 0x08;
    static constexpr std::uint32_t label_size = 16;
    static constexpr std::uint32_t data = 0x18;
    static constexpr std::uint32_t header_size = 24;
};

struct SaveGlobals {
    static constexpr std::uint32_t config = 0x801042B0;
    static constexpr std::uint32_t serial_queue_word = 0x801042D0;
    static constexpr std::uint32_t presence_word = 0x801042D4;
    static constexpr std::uint32_t statuses_word = 0x801042D8;
    static constexpr std::uint32_t eeprom_present = 0x801042DC;  // byte
    static constexpr std::uint32_t not_ready = 0x801042DD;       // byte
    static constexpr std::uint32_t callback = 0x801042E0;
    static constexpr std::uint32_t signature_read = 0x801042F0;
    static constexpr std::uint32_t medium = 0x80104310;
    static constexpr std::uint32_t slot_buffer = 0x80104314;
    static constexpr std::uint32_t slot_size = 0x80104318;
    static constexpr std::uint32_t initialised = 0x8010431C;  // byte
    static constexpr std::uint32_t serial_queue = 0x80102360;
    static constexpr std::uint32_t presence = 0x80102388;
    static constexpr std::uint32_t statuses = 0x80102378;
    static constexpr std::uint32_t signature_size = 32;
    static constexpr std::uint32_t slot_buffer_extra = 280;
};

inline constexpr std::uint32_t medium_eeprom = 1;
inline constexpr std::uint32_t medium_pak = 2;

inline constexpr std::uint32_t save_ok = 0;
inline constexpr std::uint32_t save_layout_too_big = 2;
inline constexpr std::uint32_t save_checksum = 4;
inline constexpr std::uint32_t save_question_format = 8;
inline constexpr std::uint32_t save_transfer_failed = 9;
inline constexpr std::uint32_t save_bad_controller = 10;

inline constexpr std::uint32_t answer_again = 1;
inline constexpr std::uint32_t answer_format = 2;

// The controller-bus lock of the controller thread's group.
inline constexpr std::uint32_t bus_lock_take = 0x800039B4;
inline constexpr std::uint32_t bus_lock_give = 0x80003A10;

}  // namespace translated::system
