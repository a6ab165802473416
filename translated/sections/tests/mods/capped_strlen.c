/* Stands in for the game's strlen: lengths count at most two bytes. */
int capped_strlen(const char* s) {
    int n = 0;
    while (n < 2 && s[n] != 0) ++n;
    return n;
}
