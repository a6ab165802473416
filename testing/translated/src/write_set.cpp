/*
 * Finds which emulated bytes changed between two moments, apart from the ranges a caller allows. A
 * snapshot copies the whole memory when constructed, and changed_outside later compares live
 * memory with that copy. Results are emulated addresses, while the comparison walks host offsets.
 */
#include "aesk_testing/translated/write_set.h"

#include <algorithm>
#include <cstring>

#include "halden/console_rdram.h"

namespace translated::testing {

namespace {

constexpr std::uint32_t base = 0x80000000u;

// The host offset of an emulated byte: bytes lie in their words' lanes.
std::uint32_t host_offset(std::uint32_t address) { return (address - base) ^ 3u; }

}  // namespace

void fill_canary(std::uint8_t* rdram, AddressRange range, std::uint8_t canary) {
    for (std::uint32_t i = 0; i < range.size; ++i) rdram[host_offset(range.first + i)] = canary;
}

RdramSnapshot::RdramSnapshot(const std::uint8_t* rdram) : copy_(rdram, rdram + vantor::console_rdram_size) {}

std::vector<std::uint32_t> RdramSnapshot::changed_outside(const std::uint8_t* rdram,
                                                          std::initializer_list<AddressRange> allowed,
                                                          std::size_t limit) const {
    std::vector<std::uint32_t> out;
    std::uint32_t o = 0;
    while (o < vantor::console_rdram_size && out.size() < limit) {
        // Whole equal blocks are skipped at once.
        const std::uint32_t block = std::min<std::uint32_t>(4096, vantor::console_rdram_size - o);
        if (std::memcmp(rdram + o, copy_.data() + o, block) == 0) {
            o += block;
            continue;
        }
        for (std::uint32_t i = o; i < o + block && out.size() < limit; ++i) {
            if (rdram[i] == copy_[i]) continue;
            // The same XOR turns a host offset back into an address: host offset 2 is 0x80000001.
            const std::uint32_t address = base + (i ^ 3u);
            const bool declared = std::any_of(allowed.begin(), allowed.end(), [&](const AddressRange& r) {
                // Subtracting after the lower bound check avoids first + size, which could wrap
                // past 32 bits; an empty range matches nothing.
                return address >= r.first && address - r.first < r.size;
            });
            if (!declared) out.push_back(address);
        }
        o += block;
    }
    // Host order reverses the bytes within a word, so addresses are found as 3, 2, 1, 0. The limit
    // applies before this sort, so a cut-off list need not hold the lowest addresses.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace translated::testing
