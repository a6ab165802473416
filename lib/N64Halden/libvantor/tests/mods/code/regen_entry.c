/* Entry hooks on the hooked test game: each logs its tag and the argument. */
extern void hook_log(int tag);

void leaf_entry(int x) {
    hook_log(0x1000 + x);
}

void tail_entry(int x) {
    hook_log(0x3000 + x);
}

void other_leaf_entry(int x) {
    hook_log(0x5000 + x);
}
