#pragma once
// The end of a quit, for the runtime alone: after it ended every thread of the
// quit game, the process may choose and start another game.

namespace vantor {

// The quit is over: exit_requested() is false again, the game state is idle,
// no game is running (running_game_id) and begin_game may choose the next
// game in this process.
void return_to_idle_after_quit();

}  // namespace vantor
