#pragma once
// How long a service thread with nothing to do waits before it looks again
// (at its queue, at the exit flag): a millisecond while a game runs, to keep
// the console's pace; longer while none has started, so an idle program
// does not keep a core awake. The game's start is seen within that period.
#include <chrono>

#include "halden/games.h"

namespace veskor {

inline std::chrono::milliseconds idle_service_period() {
    return vantor::game_has_started() ? std::chrono::milliseconds(1) : std::chrono::milliseconds(20);
}

}  // namespace veskor
