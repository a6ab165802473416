/* Return hooks on the hooked test game: each logs its tag and the result the
   hooked function left in v0, which a return hook is entered with. */
extern void hook_log(int tag);

static inline int hooked_result(void) {
    register int v0 __asm__("$2");
    __asm__ volatile("" : "=r"(v0));
    return v0;
}

void leaf_return(void) {
    hook_log(0x2000 + hooked_result());
}

void tail_return(void) {
    hook_log(0x4000 + hooked_result());
}

void branchy_return(void) {
    hook_log(0x6000 + hooked_result());
}
