/* Freestanding MIPS program, built as the game's code is (-march=vr4300 -O2
 * -ffp-contract=off), whose output is the reference for the shine's
 * arithmetic: the view-direction and reflection texture coordinates of
 * every polygon corner of the cases' mesh (transform, eye subtraction and
 * normalisation in single precision, then the unsigned conversion with the
 * image's threshold), and the speed term t with the amplitude n, where
 * single and double precision mix. Prints "name<case>=XXXXXXXX" lines. */
#include "aesk_testing/mips_linux_syscalls.h"
#include "shine_reference_cases.h"

static u32 bits(float f) { union { float f; u32 u; } v; v.f = f; return v.u; }
static float from_bits(u32 u) { union { float f; u32 u; } v; v.u = u; return v.f; }
static double from_words(u32 high, u32 low) { union { double d; u32 u[2]; } v; v.u[0] = high; v.u[1] = low; return v.d; }

/* A float to an unsigned word: truncated, or with bit 31 set at or above t. */
static u32 unsigned_of(float v, float t) {
    if (t <= v) return (u32)(int)(v - t) | 0x80000000u;
    return (u32)(int)v;
}

static void normalise(float* v) {
    float n = __builtin_sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] = v[0] / n;
    v[1] = v[1] / n;
    v[2] = v[2] / n;
}

/* The eye-to-vertex direction of vertex i seen through m from e. */
__attribute__((noinline)) static void direction(const volatile u32* m, const volatile u32* e, u32 i, float scale, float* d) {
    float p[3];
    for (int c = 0; c < 3; c++) p[c] = (float)shine_vertices[i][c] * scale;
    for (int r = 0; r < 3; r++) {
        d[r] = from_bits(m[3 * r]) * p[0] + from_bits(m[3 * r + 1]) * p[1] + from_bits(m[3 * r + 2]) * p[2] +
               from_bits(m[9 + r]);
    }
    for (int c = 0; c < 3; c++) d[c] = d[c] - from_bits(e[c]);
    normalise(d);
}

__attribute__((noinline)) static void shine(const volatile u32* m, const volatile u32* e, const volatile u32* k, u32 v,
                                            u32* s, u32* t) {
    float d[3];
    direction(m, e, v, from_bits(k[0]), d);
    float o = from_bits(k[1]), th = from_bits(k[2]);
    *s = unsigned_of(from_bits(k[4]) * (from_bits(k[3]) * (o - d[0])), th);
    *t = unsigned_of(from_bits(k[6]) * (from_bits(k[5]) * (o - d[2])), th);
}

__attribute__((noinline)) static void reflect(const volatile u32* m, const volatile u32* e, const volatile u32* k, u32 v,
                                              u32 nk, u32* s, u32* t) {
    float d[3], n[3], r[3];
    direction(m, e, v, from_bits(k[7]), d);
    for (int c = 0; c < 3; c++) n[c] = (float)shine_normals[nk][c];
    normalise(n);
    float twice = 2.0f * (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
    for (int c = 0; c < 3; c++) r[c] = d[c] - twice * n[c];
    normalise(r);
    float g = from_bits(k[8]), th = from_bits(k[9]);
    *s = unsigned_of(g * r[0], th);
    *t = unsigned_of(g * r[2], th);
}

__attribute__((noinline)) static void speed(const volatile u32* c, u32* t_out, u32* n_out) {
    float s = from_bits(c[0]), low = from_bits(c[1]), high = from_bits(c[2]);
    double offset = from_words(c[3], c[4]);
    float span = high - low;
    float t = (float)(((double)s + offset - (double)low) / (double)span);
    if (t < 0.0f) t = 0.0f;
    *t_out = bits(t);
    *n_out = unsigned_of(t * from_bits(c[5]) + from_bits(c[6]), from_bits(c[7]));
}

static u32 view_case(u32 matrix, u32 eye, u32 set) { return (set * SHINE_MATRIX_COUNT + matrix) * SHINE_EYE_COUNT + eye; }

void __start(void) {
    for (u32 set = 0; set < SHINE_CONSTANT_SETS; set++) {
        for (u32 mi = 0; mi < SHINE_MATRIX_COUNT; mi++) {
            for (u32 ei = 0; ei < SHINE_EYE_COUNT; ei++) {
                /* Results numbered case * 64 + polygon * 4 + corner. */
                u32 base = view_case(mi, ei, set) * 64;
                for (u32 p = 0; p < SHINE_POLYGON_COUNT; p++) {
                    for (u32 i = 0; i < shine_polygons[p][0]; i++) {
                        u32 s, t;
                        u32 v = shine_polygons[p][1 + 2 * i], n = shine_polygons[p][2 + 2 * i];
                        shine((volatile const u32*)shine_matrices[mi], (volatile const u32*)shine_eyes[ei],
                              (volatile const u32*)shine_constants[set], v, &s, &t);
                        put_indexed("shine_s", base + 4 * p + i, s);
                        put_indexed("shine_t", base + 4 * p + i, t);
                        reflect((volatile const u32*)shine_matrices[mi], (volatile const u32*)shine_eyes[ei],
                                (volatile const u32*)shine_constants[set], v, n, &s, &t);
                        put_indexed("reflect_s", base + 4 * p + i, s);
                        put_indexed("reflect_t", base + 4 * p + i, t);
                    }
                }
            }
        }
    }
    for (u32 i = 0; i < SPEED_CASE_COUNT; i++) {
        u32 t, n;
        speed((volatile const u32*)speed_cases[i], &t, &n);
        put_indexed("t", i, t);
        put_indexed("n", i, n);
    }
    sys_exit(0);
}
