/* Exports a function that calls into the game, and fires an event of its own. */
#include "game_sections.h"

extern void tick_event(int value);

int exp_triple(int x) { return 3 * x + game_add(x, 1); }

int exp_fire(int x) {
    tick_event(x);
    return x + 1;
}
