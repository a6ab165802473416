#pragma once
// The mod packer: a linked big-endian MIPS ELF of a code mod plus a small JSON
// side file become the mod's "mod_syms.bin", "mod_binary.bin" and "mod.json",
// written as a folder of loose files or zipped as a ".vtm".
//
// The side file (numbers may be JSON numbers or "0x..." strings):
//   "manifest":      the mod.json object, written as it is
//   "dependencies":  ["*", ".", "other_mod", ...] in index order; ids named by
//                    imports and callbacks but not listed are appended
//   "imports":       [{"name", "dependency", "symbol"?}]  symbol defaults to name
//   "events":        ["name", ...]  events this mod declares
//   "exports":       ["function", ...] or [{"function", "name"}]
//   "callbacks":     [{"dependency", "event", "function"}]
//   "hooks":         [{"function", "target", "at_return"?}]
//   "replacements":  [{"function", "target", "force"?}]
//   "game_sections": [{"rom", "vram", "symbols": {"name": address, ...}}]
//                    in the order of the runtime's code-section table
// Imports and events are linked at dummy addresses the packer chooses (see
// linker_script); game symbols at their own addresses.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "N64Vantor/context.h"

namespace modpacker {

// Where the linker script puts the dummy symbols: inside the mods' 256 MiB
// segment, so a jal reaches them, and clear of the mods themselves.
constexpr std::uint32_t kImportBase = 0x8E000000;
constexpr std::uint32_t kEventBase = 0x8E800000;
constexpr std::uint32_t kDummyStride = 8;
constexpr std::uint32_t kModBase = 0x81000000;

struct PackedMod {
    N64Vantor::Context context;  // what the symbol file describes
    std::vector<std::uint8_t> symbols;
    std::vector<std::uint8_t> binary;
    std::string manifest;
};

// The script to link the mod's objects with: sections from kModBase,
// .text, .rodata and .data contiguous, game symbols, imports and events at
// their addresses. False with a message when the side file is malformed.
bool linker_script(const nlohmann::json& side, std::string& script, std::string& error);

// False with a message naming the symbol, relocation or entry that is wrong.
bool pack_mod(std::span<const std::uint8_t> elf, const nlohmann::json& side, PackedMod& out, std::string& error);

// The runtime's section map for the side file's game sections: ROM address to
// position, as the loader gives it to the symbol-file reader.
std::unordered_map<std::uint32_t, std::uint16_t> game_section_map(const nlohmann::json& side);

// The symbol file that describes a Context. game_section_roms[i] is the ROM
// address of the runtime's code section i. False for a Context no symbol file
// can hold (an absolute target, a game section not in the list).
bool write_mod_symbols(const N64Vantor::Context& context, std::span<const std::uint32_t> game_section_roms,
                       std::vector<std::uint8_t>& out, std::string& error);

// A path ending in ".vtm" is written as a zip archive, anything else as a
// folder holding the three files.
bool write_mod(const PackedMod& mod, const std::filesystem::path& path, std::string& error);

}  // namespace modpacker
