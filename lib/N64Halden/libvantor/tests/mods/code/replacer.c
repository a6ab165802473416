/* Replaces a game function. */
int rep_scale(int x) { return x * 10 + 1; }
