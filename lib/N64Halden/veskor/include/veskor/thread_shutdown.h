#pragma once
// What the runtime needs of the game threads after stop_game_threads: the
// names of those that did not stop, and the way back for the next game.
#include <string>
#include <vector>

namespace veskor {

// The names of the game host threads that have not ended yet; after a
// stop_game_threads that timed out, the ones stuck outside translated code.
std::vector<std::string> live_game_thread_names();

// For the next game start in this process: threads made from now on run
// again (game_threads_stopping() is false), the run queue is empty, no host
// message of the last game waits, its events are forgotten
// (forget_game_events), no controller port is open and no audio buffer
// waits (forget_audio_buffers).
// Refused (false) while any game host thread from before still lives.
bool allow_game_threads_again();

}  // namespace veskor
