#pragma once
// How long a service thread with nothing to do waits before it looks again
// (at its queue, at the exit flag): its own period while a game runs, to
// keep the console's pace; 50 ms while none has started, so an idle program
// does not keep a core awake. The game's start is seen within that time.
#include <chrono>

#include "halden/games.h"

namespace veskor {

inline std::chrono::milliseconds idle_service_period(std::chrono::milliseconds while_a_game_runs) {
    return vantor::game_has_started() ? while_a_game_runs : std::chrono::milliseconds(50);
}

}  // namespace veskor
