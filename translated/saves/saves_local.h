#pragma once
// What the save routines share among themselves: bytes and words of the
// fixed records by address, and the synchronous write of both copies.
#include <cstdint>

#include "common/routine_support.h"
#include "records/game_progress.h"
#include "records/save_data.h"
#include "halden/context.h"

namespace translated::saves {

inline std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t address) {
    return static_cast<std::uint32_t>(mips::lbu(rdram, mips::addr(address)));
}
inline void set_byte(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::sb(rdram, mips::addr(address), value);
}
inline std::uint32_t word_at(std::uint8_t* rdram, std::uint32_t address) { return support::load(rdram, address); }
inline void set_word(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) { support::store(rdram, address, value); }
inline void clear(std::uint8_t* rdram, std::uint32_t address, std::uint32_t size) {
    for (std::uint32_t i = 0; i < size; ++i) set_byte(rdram, address + i, 0);
}

inline constexpr std::uint32_t settings_word = records::GameProgress::address + records::GameProgress::flags;
inline constexpr std::uint32_t progress_word = records::ProgressRecord::address + records::ProgressRecord::unlock_flag_word;
inline constexpr std::uint32_t items_word = records::GameProgress::address + records::GameProgress::second_flags;
inline constexpr std::uint32_t save_state_byte = records::GameProgress::address + records::GameProgress::save_state;
inline constexpr std::uint32_t volume_bytes = records::GameProgress::address + records::GameProgress::volumes;
inline constexpr std::uint32_t open_identifier_byte =
    records::GamePlayState::address + records::GamePlayState::open_slot_identifier;
inline constexpr std::uint32_t player_name = records::GameProgress::address + records::GameProgress::player_name;
inline constexpr std::uint32_t no_writer = 0xFFFFFFFFu;

// The validity mark, the memory byte and the kept word, as every save sets them.
void refresh_marks(std::uint8_t* rdram);
// Writes the image to copy 0 and then copy 1 from the calling thread; a
// write that fails, or a device never set up, sets the save state byte.
void write_both_copies(std::uint8_t* rdram, RegisterContext* ctx);
// Copies a slot's name into the progress record: at most three characters
// and a zero, whatever the source holds.
void copy_player_name(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr name);
// A slot number from a caller: true for 0..2; another logs one line.
bool slot_in_range(const char* routine, mips::gpr slot);

// The boot between its two runs of blank frames: the save device and the
// save data, read or made new, with the file system mounted meanwhile; and
// after them the input-off byte and the progress record from the image.
void boot_save_data(std::uint8_t* rdram, RegisterContext* ctx);
void boot_progress(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace translated::saves
