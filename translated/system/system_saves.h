#pragma once
// Save slots on the cartridge EEPROM or the controller pak. On the EEPROM a
// 32-byte signature describes the layout, then one slot per save follows,
// each a label and a data record under two Adler-32 checksums; on the pak
// each slot is a file of its own that holds the same slot. Failures go to
// the game's error callback, whose answer decides between trying again and
// giving up.
#include <cstdint>

#include "records/addresses.h"
#include "records/controller.h"
#include "records/saves.h"
#include "halden/context.h"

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

// The controller pak, one file per slot. a0 controller: v0 0 when its pak
// can be used, else an error code.
[[gnu::noinline]] void func_80006090(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller, a1 slot, a2 label, a3 data, sp+16 length; v0 0 or an error code.
[[gnu::noinline]] void func_800062CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller, a1 slot, a2 destination, a3 length; v0 0 or an error code.
[[gnu::noinline]] void func_80006648(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller, a1 output of 16 bytes per slot.
[[gnu::noinline]] void func_800068C8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::system {

// Bytes of the slot buffer beyond the record size, and of data it holds beyond it.
inline constexpr std::uint32_t slot_buffer_extra = 280;
inline constexpr std::uint32_t slot_room = slot_buffer_extra - records::SaveSlot::header_size;

// A slot's file on the controller pak.
struct PakFile {
    static constexpr std::uint32_t record_size = 104;  // the pak record handed to the console
    static constexpr std::uint32_t extension_base = 17;
    static constexpr std::uint32_t read = 0;
    static constexpr std::uint32_t write = 1;
    static constexpr std::uint32_t list_read = 32;       // the header, label included
    static constexpr std::uint16_t standard_type = 0x0005;
};

// Words in the pak routines' frames.
struct PakFrame {
    static constexpr std::int32_t extension = 0x28;
    static constexpr std::int32_t file_number = 0x2C;
};

// The answers of the console's controller-pak routines.
inline constexpr std::uint32_t pak_ok = 0;
inline constexpr std::uint32_t pak_no_pack = 1;
inline constexpr std::uint32_t pak_new_pack = 2;
inline constexpr std::uint32_t pak_inconsistent = 3;
inline constexpr std::uint32_t pak_controller_failed = 4;
inline constexpr std::uint32_t pak_invalid = 5;
inline constexpr std::uint32_t pak_bad_data = 6;
inline constexpr std::uint32_t pak_data_full = 7;
inline constexpr std::uint32_t pak_dir_full = 8;
inline constexpr std::uint32_t pak_exists = 9;
inline constexpr std::uint32_t pak_id_fatal = 10;
inline constexpr std::uint32_t pak_device = 11;

inline constexpr std::uint32_t medium_eeprom = 1;
inline constexpr std::uint32_t medium_pak = 2;

inline constexpr std::uint32_t save_ok = 0;
inline constexpr std::uint32_t save_no_pak = 1;
inline constexpr std::uint32_t save_layout_too_big = 2;  // also a full pak
inline constexpr std::uint32_t save_pak_find = 3;
inline constexpr std::uint32_t save_checksum = 4;
inline constexpr std::uint32_t save_pak_read_failed = 4;
inline constexpr std::uint32_t save_pak_write_failed = 5;
inline constexpr std::uint32_t save_pak_file_exists = 6;
inline constexpr std::uint32_t save_new_pak = 7;
inline constexpr std::uint32_t save_question_format = 8;
inline constexpr std::uint32_t save_transfer_failed = 9;
inline constexpr std::uint32_t save_bad_controller = 10;
inline constexpr std::uint32_t save_controller_absent = 11;
inline constexpr std::uint32_t save_not_standard = 12;
inline constexpr std::uint32_t save_pak_device = 13;

inline constexpr std::uint32_t answer_again = 1;
inline constexpr std::uint32_t answer_format = 2;

}  // namespace translated::system
