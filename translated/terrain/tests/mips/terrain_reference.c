/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the float steps of
 * the terrain's visibility whose order matters: the view footprint (edge
 * slopes, each face's plane, its heights in the bound grids), the drawing
 * positions of the visible cells and the height value of a tile record.
 * Prints "name=XXXXXXXX" lines: per footprint case the rectangle and a hash
 * of both grids over it and of the span tables. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "footprint_cases.h"

typedef int s32;
typedef short s16;
typedef signed char s8;

/* The name may have at most 44 characters: ten digits, the equals sign, eight hex digits and the
   newline fill the rest of the 64 bytes. put("x", 12, 31) writes "x12=0000001F". */
static void put(const char* name, u32 index, u32 value) {
    char line[64];
    char digits[12];
    u32 n = 0, d = 0;
    while (name[n]) { line[n] = name[n]; n++; }
    /* The digits come out lowest first and are reversed on the way into the line. The do loop
       gives index 0 its one digit. */
    do { digits[d++] = (char)('0' + index % 10); index /= 10; } while (index);
    while (d) line[n++] = digits[--d];
    line[n++] = '=';
    for (int shift = 28; shift >= 0; shift -= 4) line[n++] = "0123456789ABCDEF"[(value >> shift) & 15];
    line[n++] = '\n';
    sys_write(line, n);
}

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }

/* Truncating conversions, as trunc.w.s does them. */
static s32 tr(float v) { return (s32)v; }

/* Entry n is the span of the nth row below a triangle's first corner. The tables are not cleared
   between triangles or cases, so what earlier ones left behind is part of the hash. */
static s16 span_left[80], span_right[80];
static s8 bound_high[64 * 64], bound_low[64 * 64];
static s32 rect[4];

typedef struct { float x, y, z; } P;

/* Writes the smallest x of each row the edge crosses, from entry n on, and returns the last entry
   used, so that a second edge can carry on from there. An edge that does not advance in z writes
   nothing. */
__attribute__((noinline)) static s32 left_edge(const P* f, const P* t, s32 n) {
    if (t->z <= f->z) return n;
    float g = (t->x - f->x) / (t->z - f->z);
    s32 zs = tr(f->z), ze = tr(t->z), z;
    /* An edge running left is leftmost where it leaves a row. From x 10, z 2.5 to x 6, z 4.5 the
       slope is -2, the entries become 9, 7 and 6, and the last index is 2. */
    if (g < 0.0f) {
        for (z = zs + 1; z <= ze; z++) { span_left[n] = (s16)tr(((float)z - f->z) * g + f->x); n++; }
        span_left[n] = (s16)tr(t->x);
        return n;
    }
    /* On a second edge the joint's row already holds a value from the first, and the smaller of
       the two is kept. */
    if (n == 0) span_left[0] = (s16)tr(f->x);
    else if (f->x < (float)span_left[n]) span_left[n] = (s16)tr(f->x);
    for (z = zs + 1; z <= ze; z++) { n++; span_left[n] = (s16)tr(((float)z - f->z) * g + f->x); }
    return n;
}

/* The mirror of left_edge, keeping the largest x. A slope of exactly zero takes the first branch
   here and the second one there. */
__attribute__((noinline)) static s32 right_edge(const P* f, const P* t, s32 n) {
    if (t->z <= f->z) return n;
    float g = (t->x - f->x) / (t->z - f->z);
    s32 zs = tr(f->z), ze = tr(t->z), z;
    if (g >= 0.0f) {
        for (z = zs + 1; z <= ze; z++) { span_right[n] = (s16)tr(((float)z - f->z) * g + f->x); n++; }
        span_right[n] = (s16)tr(t->x);
        return n;
    }
    if (n == 0) span_right[0] = (s16)tr(f->x);
    else if ((float)span_right[n] < f->x) span_right[n] = (s16)tr(f->x);
    for (z = zs + 1; z <= ze; z++) { n++; span_right[n] = (s16)tr(((float)z - f->z) * g + f->x); }
    return n;
}

__attribute__((noinline)) static void triangle(P a, P b, P c, float m) {
    int turns;
    /* Brings the corner with the smallest z to the front. Turning the corners round, and not
       swapping two, keeps the winding and with it the sign of the normal. */
    for (turns = 0; turns < 3 && (a.z > b.z || a.z > c.z); turns++) { P t = a; a = b; b = c; c = t; }
    P e1 = {b.x - a.x, b.y - a.y, b.z - a.z}, e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
    P n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    float len = __builtin_sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
    n.x = n.x / len;
    n.y = n.y / len;
    n.z = n.z / len;
    double ny = (double)n.y;
    float area = __builtin_fabsf(e2.x * e1.z - e2.z * e1.x);
    if (ny > FOOTPRINT_FLAT_LOW && ny < FOOTPRINT_FLAT_HIGH && area > FOOTPRINT_AREA_LOW && area < FOOTPRINT_AREA_HIGH) return;
    float k = -((n.y * -a.y + n.x * -a.x) + n.z * -a.z);
    s32 s, j;
    float to_b = (b.x - a.x) / (b.z - a.z), to_c = (c.x - a.x) / (c.z - a.z);
    /* The edge from a to the farther of b and c spans all rows and forms one side; the two shorter
       edges form the other. The slopes tell which side is left, and s is the last row of the left
       side. */
    if (b.z <= c.z) {
        if (to_c < to_b) { s = left_edge(&a, &c, 0); j = right_edge(&a, &b, 0); right_edge(&b, &c, j); }
        else { j = left_edge(&a, &b, 0); s = left_edge(&b, &c, j); right_edge(&a, &c, 0); }
    } else {
        if (to_b - to_c >= 0.0f) { j = left_edge(&a, &c, 0); s = left_edge(&c, &b, j); right_edge(&a, &b, 0); }
        else { s = left_edge(&a, &b, 0); j = right_edge(&a, &c, 0); right_edge(&c, &b, j); }
    }
    s8* grid = n.y <= 0.0f ? bound_high : bound_low;
    float upper = FOOTPRINT_UPPER, lower = FOOTPRINT_LOWER;
    s32 i, x, row0 = tr(a.z);
    for (i = 0; i <= s; i++) {
        s32 r = row0 + i, l = span_left[i], h = span_right[i];
        if (l > h) continue;
        /* The corner of the cell is picked by the sign of the normal, which gives the plane's
           lowest height in the cell for bound_low and its highest for bound_high. */
        float zf = (float)(n.z > 0.0f ? r + 1 : r);
        for (x = l; x <= h; x++) {
            float xf = (float)(n.x > 0.0f ? x + 1 : x);
            float y = (((k / n.y) - (n.x * xf) / n.y) - (zf * n.z) / n.y) * m;
            y = (float)tr(y);
            /* The limits of -127 and 126 keep -128 free, the value footprint fills both grids
               with, so an uncovered cell stays distinct. */
            if (y > upper) y = upper;
            else if (y < lower) y = lower;
            grid[64 * r + x] = (s8)tr(y);
        }
    }
}

__attribute__((noinline)) static void footprint(const float* p) {
    float m = FOOTPRINT_HEIGHT_UNITS / FOOTPRINT_VERTICAL_SCALE;
    float min_x = p[0], max_x = p[0], min_z = p[2], max_z = p[2];
    int i, r, c;
    for (i = 1; i < 5; i++) {
        float x = p[3 * i], z = p[3 * i + 2];
        if (x < min_x) min_x = x; else if (x > max_x) max_x = x;
        if (z < min_z) min_z = z; else if (z > max_z) max_z = z;
    }
    /* Truncation rounds towards zero, so negative values are moved down by one: -2.5 gives -3 as
       the lower bound and -2 as the upper one. */
    s32 x0 = tr(min_x) - (min_x < 0.0f), x1 = tr(max_x) + 1 - (max_x < 0.0f);
    s32 z0 = tr(min_z) - (min_z < 0.0f), z1 = tr(max_z) + 1 - (max_z < 0.0f);
    rect[0] = x0; rect[1] = x1 - x0; rect[2] = z0; rect[3] = z1 - z0;
    P q[5];
    /* Relative to the rectangle's corner the coordinates are not negative, so truncating them
       later rounds down. */
    for (i = 0; i < 5; i++) { q[i].x = p[3 * i] - (float)x0; q[i].y = p[3 * i + 1]; q[i].z = p[3 * i + 2] - (float)z0; }
    for (r = 0; r < rect[3]; r++)
        for (c = 0; c < rect[1]; c++) { bound_low[64 * r + c] = (s8)0x80; bound_high[64 * r + c] = (s8)0x80; }
    /* Four sides from the eye, then the far face in two triangles. A later triangle overwrites
       cells of an earlier one in the same grid, so the order shows in the result. */
    triangle(q[0], q[1], q[2], m);
    triangle(q[0], q[2], q[3], m);
    triangle(q[0], q[3], q[4], m);
    triangle(q[0], q[4], q[1], m);
    triangle(q[1], q[4], q[3], m);
    triangle(q[3], q[2], q[1], m);
}

static u32 fnv(u32 h, u32 byte) { return (h ^ (byte & 0xFF)) * 16777619u; }

/* The drawing position of cell v: ((base + 2v) - origin) * J * I. */
__attribute__((noinline)) static s32 position(float base, s32 v, float origin) {
    float fv = (float)v;
    return (s32)(s16)tr(((base + (fv + fv)) - origin) * 16.0f * 0.5f);
}

/* The height value of a record: v = h0 + (h1 - h0) K1; ((scale v) K2) K1. */
__attribute__((noinline)) static float height_value(s32 h0, s32 h1, float k1, float k2, float scale) {
    float v = (float)h0 + (float)(h1 - h0) * k1;
    return ((scale * v) * k2) * k1;
}

void __start(void) {
    u32 i, k;
    for (i = 0; i < FOOTPRINT_CASE_COUNT; i++) {
        float p[15];
        footprint_case(i, 1.0f, p);
        footprint(p);
        u32 h = 2166136261u;
        s32 r, c;
        for (r = 0; r < rect[3]; r++)
            for (c = 0; c < rect[1]; c++) { h = fnv(h, (u32)bound_high[64 * r + c]); h = fnv(h, (u32)bound_low[64 * r + c]); }
        for (k = 0; k < 80; k++) {
            /* The 16-bit entry goes in as two bytes, low byte first; fnv masks off the sign
               extension. */
            h = fnv(h, (u32)span_left[k]); h = fnv(h, (u32)span_left[k] >> 8);
            h = fnv(h, (u32)span_right[k]); h = fnv(h, (u32)span_right[k] >> 8);
        }
        put("x", i, (u32)rect[0]);
        put("w", i, (u32)rect[1]);
        put("z", i, (u32)rect[2]);
        put("d", i, (u32)rect[3]);
        put("grids", i, h);
    }
    for (i = 0; i < 64; i++) {
        put("px", i, (u32)position(-96.7f, (s32)i - 4, 3.3f));
        put("pz", i, (u32)position(-64.2f, (s32)i - 4, -5.9f));
    }
    static const s32 h0s[6] = {-128, -20, 0, 17, -3, 90};
    static const s32 h1s[6] = {-100, 5, 30, 101, 127, 91};
    for (i = 0; i < 6; i++) put("height", i, bits(height_value(h0s[i], h1s[i], 0.37f, 1.9f, 2.3f)));
    /* A freestanding entry point has no caller to return to, so the program has to end through
       this call. */
    sys_exit(0);
}
