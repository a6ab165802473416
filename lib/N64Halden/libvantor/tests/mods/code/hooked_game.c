/* A test game's functions that mods hook. Built for the console twice, as two
   overlays sharing their load address (FACTOR tells them apart), and for the
   host as the reference of what they compute. game_tail ends in a sibling
   call: the console build keeps gcc's plain jump to game_leaf. */
#ifndef FACTOR
#error FACTOR names the overlay
#endif

__attribute__((noipa)) int game_leaf(int x) {
    return x * FACTOR + 1;
}

__attribute__((noipa)) int game_tail(int x) {
    return game_leaf(x + 5);
}

/* Two ways out. */
__attribute__((noipa)) int game_branchy(int x) {
    if (x < 0) {
        return -x;
    }
    return x * FACTOR - 2;
}

__attribute__((noipa)) int game_through(int (*f)(int), int x) {
    return f(x) + 1;
}

__attribute__((noipa)) int game_caller(int x) {
    return game_leaf(x) + 100;
}
