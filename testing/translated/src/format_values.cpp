#include "aesk_testing/translated/format_values.h"

#include <cmath>
#include <string>

#include "records/addresses.h"
#include "sdk/sdk_format.h"

namespace translated::testing {

std::vector<GameDatum> format_values() {
    using namespace translated::records;
    using namespace translated::sdk;
    std::vector<GameDatum> data;
    add_text(data, flag_characters, " +-#0", "the flag characters");
    // Matched to the characters by position: '-' is at index 2, so flag_left must be the third
    // word, 8 bytes in.
    add_words(data, flag_values, {flag_space, flag_plus, flag_left, flag_alternate, flag_zero_pad},
              "the flag bit of each flag character, in their order");
    // The exponents are 1, 2, 4 up to 256, so products of entries reach any power a double can
    // hold: 10^13 is 10^8 times 10^4 times 10^1. A tenth entry, 10^512, would overflow to
    // infinity.
    for (std::uint32_t i = 0; i < 9; ++i) {
        data.push_back(double_datum(powers_of_ten + 8 * i, std::pow(10.0, 1 << i), "10^(2^i)"));
    }
    data.push_back(double_datum(double_one, 1.0, "one"));
    data.push_back(double_datum(double_1e8, 1e8, "10^8: eight digits at a time"));
    add_text(data, qualifier_characters, "hlL", "the size qualifiers");
    // One character longer than a padding piece, so a full piece is copied before the terminator
    // is reached.
    static const std::string spaces(padding_piece + 1, ' '), zeros(padding_piece + 1, '0');
    add_text(data, padding_spaces, spaces, "a run of padding spaces");
    add_text(data, padding_zeros, zeros, "a run of padding zeros");
    add_text(data, lower_digits, "0123456789abcdef", "the lower-case digits");
    add_text(data, upper_digits, "0123456789ABCDEF", "the upper-case digits");
    add_text(data, nan_text, "nan", "not a number");
    add_text(data, inf_text, "inf", "infinity");
    add_text(data, zero_digit_text, "0", "the zero digit");
    return data;
}

}  // namespace translated::testing
