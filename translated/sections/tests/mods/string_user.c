/* Calls two of the game's string routines by their addresses, on strings of
   its own data. */
extern int game_strlen(const char* s);
extern int game_strcmp(const char* a, const char* b);

static const char* const words[] = {"", "a", "hello", "hello world", "abc", "abd", "ab"};

int string_score(int i, int j) {
    return game_strlen(words[i]) * 16 + (game_strcmp(words[i], words[j]) + 1);
}
