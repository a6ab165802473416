/*
 * Supplies a function table with no entries.
 */
#include "translated/video.h"

namespace translated {

std::span<const FunctionEntry> video_functions() {
    return {};
}

}  // namespace translated
