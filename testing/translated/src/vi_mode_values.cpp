/*
 * Builds the list of values that fill the video mode table and the lookup bytes beside it.
 */
#include "aesk_testing/translated/vi_mode_values.h"

#include "records/addresses.h"
#include "records/vi_mode.h"

namespace translated::testing {

std::vector<GameDatum> vi_mode_values(std::uint32_t records) {
    using namespace translated::records;
    std::vector<GameDatum> d;
    for (std::uint32_t k = 0; k < records; ++k) {
        // Each record gets the same twenty 4-byte words: word 3 of record 2 goes to vi_mode_table
        // + 2 * ViMode::size + 12.
        for (std::uint32_t i = 0; i < 20; ++i) d.push_back({vi_mode_table + ViMode::size * k + 4 * i, ntsc_mode[i], 4, "a video mode"});
    }
    for (std::uint32_t b = 0; b < 40; ++b) d.push_back({mode_rows + b, 0, 1, "every row picks the first record"});
    d.push_back(float_datum(other_multiplier, 1.0f, "NTSC: the scale and lines as given"));
    return d;
}

}  // namespace translated::testing
