/*
 * Provides printf-style formatting into a std::string and strict conversion from UTF-8 to UTF-16.
 * Malformed input is never replaced or skipped: the conversion throws, and no partial result is
 * returned.
 */
#include "tarq/string_conversion.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace Tarq {

namespace {

// Being noreturn, it lets the decoder leave its variables unset on the branch that rejects a lead
// byte.
[[noreturn]] void throwInvalidUtf8() {
    throw win32::Utf8ConversionException("Invalid UTF-8 sequence found in input string.",
                                         win32::ErrorNoUnicodeTranslation);
}

}  // namespace

// Formats twice: once to measure, once to write. Measuring consumes its argument list, hence the
// copy. For "%d" with 42 the length is 2, the buffer grows to 3 and is cut back to 2. An empty
// result or a formatting error gives an empty string.
std::string formatString(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string result;
    if (length > 0) {
        // One more for the terminator vsnprintf always writes.
        result.resize(size_t(length) + 1);
        vsnprintf(result.data(), result.size(), format, arguments);
        result.resize(size_t(length));
    }
    va_end(arguments);
    return result;
}

std::u16string utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    if (utf8.size() > std::size_t(INT_MAX)) {
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
    }
    std::u16string wide;
    // Enough for any input: one to three bytes become one unit, four bytes become two.
    wide.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            wide.push_back(char16_t(lead));
            i++;
            continue;
        }
        std::size_t length;
        char32_t code;
        char32_t smallest;
        // C0 and C1 could only start overlong two-byte forms, F5 and above
        // only code points beyond U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            throwInvalidUtf8();
        }
        // Catches a sequence cut off by the end of the input before its bytes are read.
        if (n - i < length) {
            throwInvalidUtf8();
        }
        for (std::size_t k = 1; k < length; k++) {
            const unsigned char byte = static_cast<unsigned char>(utf8[i + k]);
            if (!isUtf8Continuation(byte)) {
                throwInvalidUtf8();
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (byte & 0x3F);
        }
        // Rejects what the lead byte can't reveal: overlong forms such as E0 80 80, encoded
        // surrogates, and F4 90 80 80, which would be 0x110000.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            throwInvalidUtf8();
        }
        // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            wide.push_back(char16_t(0xD800 + (code >> 10)));
            wide.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            wide.push_back(char16_t(code));
        }
        i += length;
    }
    return wide;
}

}  // namespace Tarq
