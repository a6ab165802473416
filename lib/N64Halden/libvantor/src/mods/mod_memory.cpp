/*
 * Moves text between host strings and emulated RDRAM, where the byte at offset A is stored at A
 * XOR 3. Reading stops at a zero byte and fails with empty text if none is found in range. Writing
 * takes a block from the emulated heap and returns its address, or 0 on failure. The escaping
 * helper works on host text alone.
 */
#include "vantor/mods/mod_memory.h"

#include <algorithm>
#include <cstdio>

#include "vantor/heap.h"
#include "halden/rdram.h"

namespace vantor::mods {

bool read_mod_string(const std::uint8_t* rdram, std::int64_t address, std::string& text, std::size_t limit) {
    text.clear();
    const std::uint64_t start = static_cast<std::uint32_t>(static_cast<std::uint32_t>(address) - 0x80000000u);
    if (start >= rdram_usable_size) {
        return false;
    }
    // The extra 1 leaves room for the terminator, so a text of exactly limit characters is still
    // accepted.
    const std::uint64_t end = std::min<std::uint64_t>(rdram_usable_size, start + limit + 1);
    for (std::uint64_t at = start; at < end; ++at) {
        const std::uint8_t byte = rdram[at ^ 3];
        if (byte == 0) {
            return true;
        }
        text.push_back(static_cast<char>(byte));
    }
    text.clear();
    return false;
}

std::int64_t new_mod_string(std::uint8_t* rdram, std::string_view text) {
    if (text.size() > rdram_usable_size) {
        return 0;
    }
    // Rounds up with room for the terminator: 15 characters take 16 bytes, 16 take 32.
    const std::uint64_t size = (text.size() & ~std::uint64_t{15}) + 16;
    auto* block = static_cast<std::uint8_t*>(heap_alloc(rdram, static_cast<std::uint32_t>(size)));
    if (block == nullptr) {
        return 0;
    }
    const std::uint64_t offset = static_cast<std::uint64_t>(block - rdram);
    for (std::size_t k = 0; k < text.size(); ++k) {
        rdram[(offset + k) ^ 3] = static_cast<std::uint8_t>(text[k]);
    }
    rdram[(offset + text.size()) ^ 3] = 0;
    // The cast sign-extends, so 0x80001000 is returned as 0xFFFFFFFF80001000.
    return static_cast<std::int32_t>(0x80000000u + static_cast<std::uint32_t>(offset));
}

std::string printable_mod_text(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace vantor::mods
