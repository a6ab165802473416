/* A code mod that uses every kind of link the loader knows: imports from the
   runtime and from another mod, an event of its own, game functions and game
   data, switch code with a jump table, and data that points at code. */
extern void draw_hud(int x);
extern int other_value(void);
extern void sample_ready(int value);
extern void game_print(const char* text);
extern void game_update(void);
extern int game_counter;
extern int game_table[16];

extern int sample_state;
extern void (*sample_handlers[2])(int);

int sample_tick(int x, int y) {
    switch (x) {
    case 0: return y + 1;
    case 1: return y * 3;
    case 2: game_counter = y; return 7;
    case 3: return y - 9;
    case 4: return y << 2;
    case 5: return y ^ 0x55;
    case 6: return game_table[y & 15] + y;
    default: return -1;
    }
}

void sample_init(void) {
    draw_hud(game_counter);
    game_print("sample ready");
    sample_state = other_value();
    sample_ready(sample_state);
    game_table[3] = 5;
}

void sample_on_frame(int frame) {
    sample_state += frame;
    sample_handlers[0](frame);
    game_update();
}

void sample_after_update(void) { sample_state ^= game_table[0]; }

int sample_replacement(int a) { return a * 2 + sample_tick(a & 7, a); }
