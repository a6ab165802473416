/* The view pyramids of the footprint tests, shared by the MIPS reference
 * program and the test program: an eye over a 96 x 96 map at three heights,
 * five pitches and twelve headings, its four far corners at distance 24
 * along the view axis, the horizontal spread widened by a factor. Built
 * with single-precision products only, so both builds give the same bits. */
#ifndef FOOTPRINT_CASES_H
#define FOOTPRINT_CASES_H

#define FOOTPRINT_HEADINGS 12
#define FOOTPRINT_PITCHES 5
#define FOOTPRINT_HEIGHTS 3
#define FOOTPRINT_CASE_COUNT (FOOTPRINT_HEADINGS * FOOTPRINT_PITCHES * FOOTPRINT_HEIGHTS)

/* Headings 7, 37, ... 337 degrees; pitches -15, -35, -60, -85 and +10. */
static const float footprint_heading_cos[FOOTPRINT_HEADINGS] = {
    9.925461516e-01f, 7.986355100e-01f, 3.907311285e-01f, -1.218693434e-01f, -6.018150232e-01f, -9.205048535e-01f,
    -9.925461516e-01f, -7.986355100e-01f, -3.907311285e-01f, 1.218693434e-01f, 6.018150232e-01f, 9.205048535e-01f};
static const float footprint_heading_sin[FOOTPRINT_HEADINGS] = {
    1.218693434e-01f, 6.018150232e-01f, 9.205048535e-01f, 9.925461516e-01f, 7.986355100e-01f, 3.907311285e-01f,
    -1.218693434e-01f, -6.018150232e-01f, -9.205048535e-01f, -9.925461516e-01f, -7.986355100e-01f, -3.907311285e-01f};
static const float footprint_pitch_cos[FOOTPRINT_PITCHES] = {9.659258263e-01f, 8.191520443e-01f, 5.000000000e-01f,
                                                             8.715574275e-02f, 9.848077530e-01f};
static const float footprint_pitch_sin[FOOTPRINT_PITCHES] = {-2.588190451e-01f, -5.735764364e-01f, -8.660254038e-01f,
                                                             -9.961946981e-01f, 1.736481777e-01f};
static const float footprint_heights[FOOTPRINT_HEIGHTS] = {3.0f, 10.0f, 25.0f};

/* The game image's constants the reference uses, as the tests plant them. */
#define FOOTPRINT_FLAT_HIGH 0.02
#define FOOTPRINT_FLAT_LOW (-0.02)
#define FOOTPRINT_AREA_HIGH 0.5f
#define FOOTPRINT_AREA_LOW 0.0f
#define FOOTPRINT_UPPER 126.0f
#define FOOTPRINT_LOWER (-127.0f)
#define FOOTPRINT_HEIGHT_UNITS 8.0f
#define FOOTPRINT_VERTICAL_SCALE 2.0f

/* Case i: the eye, then the corners (-,+), (+,+), (+,-), (-,-) of right
 * and up, as 15 floats. */
static void footprint_case(unsigned i, float widen, float* p) {
    unsigned h = i % FOOTPRINT_HEADINGS, k = (i / FOOTPRINT_HEADINGS) % FOOTPRINT_PITCHES;
    unsigned y = i / (FOOTPRINT_HEADINGS * FOOTPRINT_PITCHES);
    float ch = footprint_heading_cos[h], sh = footprint_heading_sin[h];
    float cp = footprint_pitch_cos[k], sp = footprint_pitch_sin[k];
    float fx = cp * sh, fy = sp, fz = cp * ch;
    float rx = ch, rz = -sh;
    float ux = -sp * sh, uy = cp, uz = -sp * ch;
    const float distance = 24.0f, spread = 0.75f * widen, rise = 0.5f;
    static const float sx[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static const float sy[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    unsigned c;
    p[0] = 48.3f + 0.1f * (float)h;
    p[1] = footprint_heights[y];
    p[2] = 47.6f + 0.05f * (float)k;
    for (c = 0; c < 4; c++) {
        float a = sx[c] * spread, b = sy[c] * rise;
        p[3 + 3 * c] = p[0] + distance * ((fx + a * rx) + b * ux);
        p[4 + 3 * c] = p[1] + distance * (fy + b * uy);
        p[5 + 3 * c] = p[2] + distance * ((fz + a * rz) + b * uz);
    }
}

#endif
