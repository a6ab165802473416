/*
 * Trims, compares and lowers text for the readers by plain byte tests, so results do not depend on
 * the locale and bytes outside ASCII pass unchanged.
 */
#pragma once
// Small text helpers of the readers; ASCII only, as the grammars are.
#include <cctype>
#include <string>
#include <string_view>

namespace uiengine {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The result is a view into the caller's characters and must not outlive them; text of nothing but
// spaces gives an empty view.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

inline char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equals_nocase(std::string_view a, std::string_view b) {
    // Unequal lengths end the comparison here, which also keeps b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    }
    return true;
}

inline bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equals_nocase(s.substr(s.size() - suffix.size()), suffix);
}

inline std::string to_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_ascii(c);
    return out;
}

}  // namespace uiengine
