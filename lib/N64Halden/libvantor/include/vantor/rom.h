#pragma once
// The game image: checked and normalised once when the player supplies it,
// kept in the user folder as the game id + ".z64", checked again at every
// start and loaded into memory at game start. In memory it is held in
// big-endian cartridge order: cartridge address 0x10000000 + k is byte k.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vantor/game_registry.h"

namespace vantor {

// Results of store_chosen_rom.
inline constexpr std::uint32_t rom_accepted = 0;
inline constexpr std::uint32_t rom_unreadable = 1;         // cannot be read, empty or too large
inline constexpr std::uint32_t rom_not_an_image = 2;       // the first word is no known byte order
inline constexpr std::uint32_t rom_other_game = 3;         // hash and header name differ
inline constexpr std::uint32_t rom_other_version = 5;      // hash differs, header name matches
inline constexpr std::uint32_t rom_game_unknown = 6;       // the game id is not registered
inline constexpr std::uint32_t rom_store_failed = 7;       // matched, but the stored copy could not be written

// No cartridge image is larger; bigger files are not read into memory.
inline constexpr std::uintmax_t max_rom_file_size = 64ull << 20;

inline constexpr std::uint32_t cartridge_rom_base = 0x10000000u;

// Checks the chosen file and, when it is the registered game, stores its
// normalised copy. Does not change the set of valid stored images.
std::uint32_t store_chosen_rom(const std::filesystem::path& path, const std::string& game_id);

// Where the stored image of a game id lives.
std::filesystem::path stored_rom_path(const std::string& game_id);

// True when the stored image exists and matches; a mismatching one is moved
// aside after a line on standard error that names it and says why. A
// registration with no_rom_hash matches nothing and moves nothing.
bool check_stored_rom(const GameRegistration& registration);

// Runs check_stored_rom for every registered game and records which pass.
void check_stored_roms();

// Whether the start-time check found a valid stored image for the game id.
bool stored_rom_ok(const std::string& game_id);

// Reads the stored image of a registered game into memory when it matches;
// a mismatching one is moved aside as check_stored_rom does, and the image
// in memory stays as it was. On failure `problem`, when given, receives
// what a player is told: what is wrong, where the program looked, and what
// to do about it.
bool load_stored_rom(const std::string& game_id, std::string* problem = nullptr);

bool rom_hash_matches(std::span<const std::uint8_t> bytes, std::uint64_t expected_hash);

// The whole file; empty when it cannot be read or exceeds max_rom_file_size.
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);

// True only when every byte reached the file.
bool write_rom_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Copies `size` image bytes from the cartridge address into RDRAM (byte k to
// host((rdram_address + k) XOR 3)). Refuses, copying nothing, a source range
// outside the image or a destination outside the RDRAM window.
bool copy_rom_to_rdram(std::uint8_t* rdram, std::uint32_t rdram_address, std::uint32_t cartridge_address,
                       std::uint32_t size);

// The image in memory (empty before a load and after a release).
std::span<const std::uint8_t> rom_image_span();

// Once the game that read the image has ended: its memory goes back, and the
// next start loads the image it chose.
void release_rom_image();

}  // namespace vantor
