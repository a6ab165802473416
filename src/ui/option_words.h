#pragma once
// The option store's sound settings as the atomic words they are, for the
// sound page, which reads and writes them as the audio thread does.
#include <atomic>

namespace tollan64 {

std::atomic<int>& main_volume_word();
std::atomic<int>& bgm_volume_word();
// 0 or 1.
std::atomic<int>& low_health_beeps_word();

}  // namespace tollan64
