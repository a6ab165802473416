/* Data in a second object: words relocated to an import, to the mod's own
   code and to its zero-initialised state. */
extern void draw_hud(int x);
extern void sample_on_frame(int frame);
int sample_state;
static int sample_scratch[8];
void (*sample_handlers[2])(int) = {draw_hud, sample_on_frame};
int* sample_pointers[2] = {&sample_state, &sample_scratch[4]};
