/*
 * Lists the constants of the sine, cosine and arcsine routines, worked out from M_PI where they
 * depend on pi. The sine and cosine tables get the same entries at two addresses.
 */
#include "aesk_testing/translated/math_game_data.h"

#include <cmath>

#include "records/math_constants.h"

namespace translated::testing {

std::vector<GameDatum> trig_game_data() {
    using namespace translated::records;
    // Pi is split in two so that a multiple of the 24-bit high part stays exact in a double. The
    // float lies above pi, so the rest is negative, about -8.7e-8.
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
        // The array's order is the table's layout, 8 bytes apart: 1.0 lands at p1 - 8, P1 at p1
        // and 1/pi at p1 + 32.
        for (const auto& e : entries) {
            data.push_back(double_datum(at, e.value, e.why));
            at += 8;
        }
    }
    for (const std::uint32_t a : {cosine_constants.round_add, cosine_phase, sine_constants.round_add, sine_constants.round_sub}) {
        data.push_back(double_datum(a, 0.5, "a half, the reduction's rounding"));
    }
    // Given as raw bits, since many hosts take this pattern for a signalling NaN and could change
    // it in a float.
    data.push_back({quiet_nan_result, 0x7FBFFFFFu, 4, "the quiet NaN the routines answer for a NaN"});
    return data;
}

std::vector<GameDatum> asin_game_data() {
    using namespace translated::records;
    std::vector<GameDatum> data;
    const float half_pi = static_cast<float>(M_PI / 2);
    add_floats(data, asin_constants::upper_bound,
               {1.0f, half_pi, -1.0f, -half_pi, 0.70711f, -0.70711f, 1.0f, 1.0f, 1.0f / 4096, -1.0f / 4096, 0.16628759f,
                0.08164544f, 0.00976007f, 0.09502302f, -half_pi, half_pi},
               "the arcsine's bounds, reflection and fitted series");
    return data;
}

}  // namespace translated::testing
