/* Imports from another mod, from the runtime (plainly and with its own mod
   index) and from an optional dependency that is absent; counts events. */
extern int triple(int x);
extern int host_value(void);
extern int caller_index(void);
extern int absent_fn(int x);

int imp_ticks;
int imp_last;

int imp_compute(int x) { return triple(x) + host_value(); }
int imp_index(void) { return caller_index(); }
int imp_call_absent(int x) { return absent_fn(x) + 1; }
void imp_on_tick(int v) {
    imp_ticks += 1;
    imp_last = v;
}
void imp_on_gone(void) { imp_ticks += 100; }
int imp_counter(void) { return imp_ticks * 1000 + imp_last; }
