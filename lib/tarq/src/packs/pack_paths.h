#pragma once
// Pack paths use "/" whatever system wrote them: archives made on Windows
// and hand-written "tarq.json" files may use "\".
#include <algorithm>
#include <string>

namespace Tarq {

inline std::string withForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace Tarq
