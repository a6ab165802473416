/* A mod on the hooked test game: an entry and a return hook on game_leaf.
   The return hook reads the result the game function returned, its own
   option, asks a second mod, and moves the game to its own save file. */
extern void hook_log(int tag);
extern int vantorhook_get_return_s32(void);
extern unsigned vantor_get_config_u32(const char* option);
extern void vantor_change_save_file(const char* name);
extern int mix(int x);

void demo_leaf_entry(int x) {
    hook_log(0x1000 + x);
}

void demo_leaf_return(void) {
    int result = vantorhook_get_return_s32();
    hook_log(0x2000 + result);
    hook_log((int)vantor_get_config_u32("bonus"));
    hook_log(mix(result));
    vantor_change_save_file("extra");
}
