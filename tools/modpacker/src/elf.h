#pragma once
// Just enough of a 32-bit big-endian MIPS ELF for the packer: section
// headers, the symbol table and the REL relocation sections.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace modpacker {

constexpr std::uint32_t kShtProgbits = 1, kShtSymtab = 2, kShtRela = 4, kShtNobits = 8, kShtRel = 9;
constexpr std::uint32_t kShfAlloc = 2;
constexpr std::uint16_t kShnUndef = 0, kShnAbs = 0xFFF1;
constexpr std::uint8_t kSttFunc = 2, kSttSection = 3;

struct ElfSection {
    std::string name;
    std::uint32_t type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0, info = 0, addralign = 0;
};

struct ElfSymbol {
    std::string name;
    std::uint32_t value = 0, size = 0;
    std::uint8_t type = 0;
    std::uint16_t shndx = 0;
};

struct ElfRel {
    std::uint32_t offset = 0;
    std::uint32_t symbol = 0;
    std::uint8_t type = 0;
};

struct Elf {
    std::span<const std::uint8_t> bytes;
    std::vector<ElfSection> sections;
    std::vector<ElfSymbol> symbols;  // index 0 is the null symbol

    // The relocations of a REL section, in file order.
    std::vector<ElfRel> rels(const ElfSection& section) const;
    // Big-endian word at a file offset.
    std::uint32_t word(std::uint32_t file_offset) const;
};

// False with a message for anything but a well-formed ELF32 big-endian MIPS
// file whose tables lie inside it.
bool read_elf(std::span<const std::uint8_t> bytes, Elf& elf, std::string& error);

}  // namespace modpacker
