/*
 * Parses an ELF image held in memory into section, symbol and relocation records for the packer.
 * read_elf checks the header first, then the section table, then resolves section names and
 * collects symbols; rels and word decode further data on request from the same bytes. Elf keeps
 * only a view of those bytes, so the caller's buffer has to outlive it.
 */
#include "elf.h"

#include <fmt/format.h>

namespace modpacker {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Compares size with what is left after offset, so the sum is never formed and cannot wrap. For
// 100 bytes, offset 96 with size 4 fits and size 5 does not.
bool fits(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// Stops at a NUL or at the end of the table, whichever comes first; an offset past the table gives
// an empty string.
std::string c_string(std::span<const std::uint8_t> bytes, const ElfSection& table, std::uint32_t at) {
    std::string s;
    for (std::uint64_t i = std::uint64_t{table.offset} + at; i < std::uint64_t{table.offset} + table.size && bytes[i];
         ++i)
        s.push_back(static_cast<char>(bytes[i]));
    return s;
}

}  // namespace

std::uint32_t Elf::word(std::uint32_t file_offset) const { return be32(bytes.data() + file_offset); }

std::vector<ElfRel> Elf::rels(const ElfSection& section) const {
    std::vector<ElfRel> out;
    // A trailing piece shorter than one 8-byte entry is ignored.
    for (std::uint32_t at = 0; at + 8 <= section.size; at += 8) {
        const std::uint8_t* p = bytes.data() + section.offset + at;
        // The upper 24 bits are the symbol index and the low byte the type: 0x00000504 is symbol
        // 5, type 4.
        std::uint32_t info = be32(p + 4);
        out.push_back({be32(p), info >> 8, static_cast<std::uint8_t>(info)});
    }
    return out;
}

bool read_elf(std::span<const std::uint8_t> bytes, Elf& elf, std::string& error) {
    elf = Elf{};
    elf.bytes = bytes;
    const std::uint8_t* b = bytes.data();
    if (bytes.size() < 52 || b[0] != 0x7F || b[1] != 'E' || b[2] != 'L' || b[3] != 'F') {
        error = "not an ELF file";
        return false;
    }
    if (b[4] != 1 || b[5] != 2 || be16(b + 18) != 8) {
        error = "not a 32-bit big-endian MIPS ELF file";
        return false;
    }
    const std::uint32_t shoff = be32(b + 32);
    const std::uint16_t shentsize = be16(b + 46), shnum = be16(b + 48), shstrndx = be16(b + 50);
    // An index not below shnum is refused, which also turns away a file with no sections.
    if (shentsize != 40 || !fits(bytes, shoff, std::uint64_t{shnum} * 40) || shstrndx >= shnum) {
        error = "the section header table does not fit in the file";
        return false;
    }
    for (std::uint16_t i = 0; i < shnum; ++i) {
        const std::uint8_t* h = b + shoff + 40u * i;
        ElfSection s;
        s.name = std::to_string(be32(h));  // replaced by the name below
        s.type = be32(h + 4);
        s.flags = be32(h + 8);
        s.addr = be32(h + 12);
        s.offset = be32(h + 16);
        s.size = be32(h + 20);
        s.link = be32(h + 24);
        s.info = be32(h + 28);
        s.addralign = be32(h + 32);
        // A NOBITS section has no bytes in the file, so its offset and size are not held against
        // the file's length.
        if (s.type != kShtNobits && !fits(bytes, s.offset, s.size)) {
            error = fmt::format("section {} lies outside the file", i);
            return false;
        }
        elf.sections.push_back(s);
    }
    const ElfSection names = elf.sections[shstrndx];
    // Names wait until all headers are read, because the name table may come after the sections it
    // names. Until then name holds the offset as decimal text.
    for (ElfSection& s : elf.sections) s.name = c_string(bytes, names, std::stoul(s.name));

    for (const ElfSection& s : elf.sections) {
        if (s.type == kShtRela) {
            error = fmt::format("{} has RELA relocations; MIPS o32 objects carry REL", s.name);
            return false;
        }
        if (s.type != kShtSymtab) continue;
        if (s.link >= elf.sections.size()) {
            error = "the symbol table names no string table";
            return false;
        }
        const ElfSection& strtab = elf.sections[s.link];
        // The null symbol is kept, so a relocation's symbol number indexes elf.symbols directly.
        for (std::uint32_t at = 0; at + 16 <= s.size; at += 16) {
            const std::uint8_t* p = b + s.offset + at;
            ElfSymbol sym;
            sym.name = c_string(bytes, strtab, be32(p));
            sym.value = be32(p + 4);
            sym.size = be32(p + 8);
            sym.type = p[12] & 0xF;
            sym.shndx = be16(p + 14);
            elf.symbols.push_back(sym);
        }
    }
    if (elf.symbols.empty()) {
        error = "the file has no symbol table";
        return false;
    }
    return true;
}

}  // namespace modpacker
