/*
 * Lists the constant tables that an inflate decoder reads, as addresses with the values to put
 * there. A base table and its extra-bits table share one index, so their entries must stay in
 * step.
 */
#include "aesk_testing/translated/inflate_game_tables.h"

#include "records/addresses.h"

namespace translated::testing {

std::vector<GameDatum> inflate_game_tables() {
    using namespace translated::records;
    std::vector<GameDatum> data;
    add_words(data, length_order, {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15},
              "the order of the code-length code lengths");
    // Index 0 stands for length code 257. Code 265 is index 8: base 11 with 1 extra bit, so
    // lengths 11 and 12.
    add_words(data, length_bases, {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23, 27, 31,
                                   35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0},
              "the base lengths of the length codes");
    add_words(data, length_extra, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 112, 112},
              "extra bits of the length codes; 112 makes the two codes deflate does not use invalid");
    add_words(data, distance_bases, {1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,    49,    65,    97,    129,
                                     193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577},
              "the base distances of the distance codes");
    add_words(data, distance_extra, {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13},
              "extra bits of the distance codes");
    // The index is the bit count itself: j = 3 puts 7 at bit_masks + 12, and j = 16 puts 0xFFFF.
    for (std::uint32_t j = 0; j <= 16; ++j) data.push_back({bit_masks + 4 * j, (1u << j) - 1, 4, "the masks of 0 to 16 low bits"});
    return data;
}

}  // namespace translated::testing
