#pragma once
// Version numbers of the program and of mods: major.minor.patch with an
// optional suffix that starts with '-' or '+'.
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

struct Version {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;
    std::string suffix;

    // True and the parsed version in out; false leaves out unchanged.
    static bool from_string(std::string_view text, Version& out);
    std::string to_string() const;

    // Ordered by major, minor, then patch; the suffix does not order.
    friend auto operator<=>(const Version& a, const Version& b) {
        if (auto c = a.major <=> b.major; c != 0) return c;
        if (auto c = a.minor <=> b.minor; c != 0) return c;
        return a.patch <=> b.patch;
    }
    friend bool operator==(const Version& a, const Version& b) {
        return a.major == b.major && a.minor == b.minor && a.patch == b.patch;
    }
};

}  // namespace vantor
