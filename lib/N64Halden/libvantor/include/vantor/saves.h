#pragma once
// The game's save data (EEPROM or SRAM contents) as a byte array in memory,
// sized by the save type. Stores update it at once and wake a writer thread,
// which writes the whole array to the save file once the stores pause for
// 10 ms (or after 129 of them), through safe file writing. The game never
// waits for the disk.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vantor {

// Save memory size of a save type (0 for types without save memory).
std::size_t save_memory_size(std::uint32_t save_type);

// The running game's save type, copied from its registration at game start.
void set_running_save_type(std::uint32_t save_type);
std::uint32_t running_save_type();
bool save_type_has_eeprom();
bool save_type_has_sram();
// The EEPROM kind the console's probe reports: 1 (4 Kbit), 2 (16 Kbit), else 0.
std::uint32_t eeprom_kind();

// Sets the save path to "saves" in the user folder, the subfolder when not
// empty, and name + ".bin". Refuses, changing nothing, a subfolder that is
// absolute or climbs out with "..", and a name that is empty, "." or ".." or
// holds a separator: mods choose these and must stay inside "saves".
bool compose_save_path(const std::string& subfolder, const std::string& name);
std::filesystem::path current_save_path();

// Copies between RDRAM (emulated address, byte order of the game) and save
// memory at `offset`. A range outside either is refused and copies nothing.
// A store wakes the writer.
bool save_memory_store(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t offset, std::uint32_t count);
bool save_memory_load(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t offset, std::uint32_t count);

// Creates the save folder, then reads the save file, or its backup, into
// save memory; bytes the file does not cover are zero. A folder that cannot
// be made (a file in the way, no permission) is told to the player once and
// leaves blank save memory with no save path: play goes on, nothing is kept.
void load_save_from_disk();

// Writes save memory to the save file; false (after telling the player) when
// it could not be written. The memory is copied under the save mutex and
// written outside it.
bool flush_save_to_disk();

// Game start: the default save file of the running game, save memory sized
// for the running save type and loaded, the writer thread started unless it
// runs already (each game start after end_save_writer starts a new one). The
// writer ends when the program's exit flag is set, writing any
// stores still pending; it also writes them when the process ends on a fatal
// error.
void begin_save_writer(std::uint8_t* rdram);

// Writes pending stores to the current file, then moves to the new one and
// loads it. Never hangs: without a running writer the calling thread writes.
// False, changing nothing, for names compose_save_path refuses.
bool switch_save_file(const std::string& subfolder, const std::string& name);

// Joins the writer thread when it was started (after the exit flag was set),
// then writes what was stored after it ended: call it once the game threads
// have stopped.
void end_save_writer();

}  // namespace vantor
