#include "aesk_testing/translated/math_game_data.h"

#include <cmath>

#include "records/math_constants.h"

namespace translated::testing {

std::vector<GameDatum> trig_game_data() {
    using namespace translated::records;
    const double pi_hi = static_cast<double>(static_cast<float>(M_PI));
    const struct {
        double value;
        const char* why;
    } entries[] = {
        {1.0, "the series' first term"},
        {-1.0 / 6, "Taylor coefficient P1"},
        {1.0 / 120, "Taylor coefficient P2"},
        {-1.0 / 5040, "Taylor coefficient P3"},
        {1.0 / 362880, "Taylor coefficient P4"},
        {1.0 / M_PI, "1/pi, for the number of half turns"},
        {pi_hi, "pi's float-sized high part"},
        {M_PI - pi_hi, "the rest of pi"},
    };
    std::vector<GameDatum> data;
    // After each table's unread first entry.
    for (const std::uint32_t table : {cosine_constants.p1 - 8, sine_constants.p1 - 8}) {
        std::uint32_t at = table;
        for (const auto& e : entries) {
            data.push_back(double_datum(at, e.value, e.why));
            at += 8;
        }
    }
    for (const std::uint32_t a : {cosine_constants.round_add, cosine_phase, sine_constants.round_add, sine_constants.round_sub}) {
        data.push_back(double_datum(a, 0.5, "a half, the reduction's rounding"));
    }
    data.push_back({quiet_nan_result, 0x7FBFFFFFu, 4, "the quiet NaN the routines answer for a NaN"});
    return data;
}

}  // namespace translated::testing
