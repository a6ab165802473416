/*
 * Parses version text, three dot-separated numbers with an optional suffix, into a Version and
 * formats it back, splitting at the first two dots.
 */
#include "vantor/version.h"

#include <optional>

namespace vantor {

namespace {

constexpr std::int32_t max_component = 65535;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits only, at least one, value at most 65535 (leading zeros allowed).
std::optional<std::int32_t> parse_component(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    for (char c : digits) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value below 655360, so a long run of digits cannot
        // overflow.
        if (value > max_component) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

bool Version::from_string(std::string_view text, Version& out) {
    if (text.empty()) {
        return false;
    }
    std::size_t d = text.find('.');
    if (d == std::string_view::npos || d + 1 >= text.size()) {
        return false;
    }
    std::size_t h = text.find('.', d + 1);
    if (h == std::string_view::npos) {
        return false;
    }
    auto major = parse_component(text.substr(0, d));
    auto minor = parse_component(text.substr(d + 1, h - d - 1));
    if (!major || !minor) {
        return false;
    }
    std::size_t patch_end = h + 1;
    while (patch_end < text.size() && is_digit(text[patch_end])) {
        ++patch_end;
    }
    auto patch = parse_component(text.substr(h + 1, patch_end - h - 1));
    if (!patch) {
        return false;
    }
    std::string_view suffix = text.substr(patch_end);
    if (!suffix.empty() && suffix.front() != '-' && suffix.front() != '+') {
        return false;
    }
    // Assigned only after every check has passed, so a failed parse leaves out unchanged.
    out.major = *major;
    out.minor = *minor;
    out.patch = *patch;
    out.suffix = std::string(suffix);
    return true;
}

std::string Version::to_string() const {
    // The suffix carries its own - or +; leading zeros are lost, so 01.2.3 becomes 1.2.3.
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + suffix;
}

}  // namespace vantor
