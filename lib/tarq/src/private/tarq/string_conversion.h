#pragma once
// Strings the renderer builds and converts: printf-style formatting and
// strict UTF-8 to UTF-16 conversion.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Tarq {

// printf-style formatting into a string of exactly the formatted length. A
// format the C library rejects gives an empty string.
std::string formatString(const char *format, ...) __attribute__((format(printf, 1, 2)));

namespace win32 {

// The system error code of a UTF-8 sequence that has no UTF-16 form.
inline constexpr std::uint32_t ErrorNoUnicodeTranslation = 1113;

class Utf8ConversionException : public std::exception {
public:
    Utf8ConversionException(std::string message, std::uint32_t errorCode)
        : message_(std::move(message)), errorCode_(errorCode) {}
    ~Utf8ConversionException() override = default;
    const char *what() const noexcept override { return message_.c_str(); }
    std::uint32_t errorCode() const { return errorCode_; }

private:
    std::string message_;
    std::uint32_t errorCode_;
};

}  // namespace win32

// Strict UTF-8 to UTF-16: overlong forms, surrogates, code points above
// U+10FFFF, stray continuation bytes and cut-off sequences throw
// win32::Utf8ConversionException; input above 2147483647 bytes throws
// std::overflow_error.
std::u16string utf8ToWide(std::string_view utf8);

// Whether `byte` continues a UTF-8 sequence rather than starting one.
inline bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace Tarq
