#pragma once
// Whether an environment value names an absolute path: the XDG rules ignore
// a relative one, and so does every folder of the user's derived from one.
#include <optional>
#include <string>

namespace hostos::detail {

inline bool absolute_text(const std::optional<std::string>& value) {
    return value && !value->empty() && value->front() == '/';
}

}  // namespace hostos::detail
