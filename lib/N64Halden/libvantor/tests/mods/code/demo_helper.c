/* The second mod that the demo mod's hook calls. */
int mix(int x) { return x * 5 + 2; }
