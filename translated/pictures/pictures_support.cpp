/*
 * Gives the nibble count of a pixel format code and tracks the heap blocks a routine takes: take
 * enters a block once it is allocated, free and give_back remove it. Blocks still listed when the
 * routine ends stay allocated and belong to whatever record holds them.
 */
#include "pictures/pictures_support.h"

#include <algorithm>

#include "heap/heap.h"

namespace translated::pictures {

std::uint32_t nibbles_of_format(std::uint32_t format) {
    switch (format) {
        case 2: return 4;
        case 3: return 8;
        case 4: return 1;
        case 5: return 2;
        default: return 0;
    }
}

mips::gpr Blocks::take(std::uint32_t size, bool clear) {
    const mips::gpr block = translated::support::call(rdram_, ctx_, func_800020C0, {mips::sx32(size), option_});
    if (!translated::support::allocated(routine_, block, size)) return 0;
    translated::support::checked(routine_, block, size);
    if (clear) {
        for (std::uint32_t i = 0; i < size; ++i) mips::sb(rdram_, block + i, 0);
    }
    taken_.push_back(block);
    return block;
}

void Blocks::give_back() {
    while (!taken_.empty()) {
        // Calling free also drops the entry, which ends this loop.
        free(taken_.back());
    }
}

void Blocks::free(mips::gpr block) {
    translated::support::call(rdram_, ctx_, func_8000227C, {block});
    taken_.erase(std::remove(taken_.begin(), taken_.end(), block), taken_.end());
}

}  // namespace translated::pictures
