/* The test game's functions that the mods below call or replace; the test
   registers native functions at these addresses. */
extern int game_add(int a, int b);
extern int game_scale(int x);
