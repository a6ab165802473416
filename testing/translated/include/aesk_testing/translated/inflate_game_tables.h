#pragma once
// The decoder's tables as the game image holds them, with the values of
// RFC 1951, for tests and benchmarks to plant in RDRAM.
#include <cstdint>
#include <vector>

#include "inflate/inflate.h"

namespace inflate_test {

using namespace translated::records;

struct GameTable {
    std::uint32_t address;
    std::vector<std::uint32_t> words;
};

inline std::vector<GameTable> game_tables() {
    using namespace translated::inflate;
    std::vector<std::uint32_t> masks;
    for (std::uint32_t j = 0; j <= 16; ++j) masks.push_back((1u << j) - 1);
    return {
        {length_order, {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15}},
        {length_bases, {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23, 27, 31,
                        35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0}},
        // 112 makes the two codes deflate does not use invalid entries.
        {length_extra, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 112, 112}},
        {distance_bases, {1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,    49,    65,    97,    129,
                          193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577}},
        {distance_extra, {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13}},
        {bit_masks, masks},
    };
}

}  // namespace inflate_test
