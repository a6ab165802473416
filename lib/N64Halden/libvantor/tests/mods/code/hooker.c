/* One entry and one return hook on the replaced game function: each appends
   its tag to a log the test reads, and clobbers a0 and v0 to show that the
   next callback and the hooked code never see the change. */
#ifndef TAG
#error TAG names the hooking mod
#endif
extern void log_tag(int tag);

void hook_entry(int a0) {
    log_tag(TAG * 0x1000 + a0);
}

void hook_return(void) {
    log_tag(TAG * 0x1000 + 0x800);
}
