// Dense switches as gcc -O2 compiles them to jump tables; the second
// function has two tables behind one branch.
int g;
int pick(int x, int y) {
    switch (x) {
    case 0: return y + 1;
    case 1: return y * 3;
    case 2: g = y; return 7;
    case 3: return y - 9;
    case 4: return y << 2;
    case 5: return y ^ 0x55;
    case 6: return g + y;
    case 7: return 100;
    default: return -1;
    }
}
int twice(int x, int y) {
    int r = 0;
    if (y > 3) {
        switch (x) {
        case 0: r = 5; break; case 1: r = y; break; case 2: r = g; break; case 3: r = y * 7; break;
        case 4: r = 11; break; case 5: r = y + g; break; case 6: r = 3; break;
        }
    } else {
        switch (x) {
        case 10: r = 1; break; case 11: r = 2; break; case 12: r = y; break; case 13: r = g * 2; break;
        case 14: r = 9; break; case 15: r = y - g; break;
        }
    }
    return r + 1;
}
