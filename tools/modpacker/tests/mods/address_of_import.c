/* Takes an import's address in code (lui/addiu), which no loader can patch. */
extern void draw_hud(int x);
void* address_of_import(void) { return (void*)draw_hud; }
