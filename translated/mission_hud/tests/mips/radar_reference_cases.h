/* Cases of the radar's disc and arc arithmetic, shared by the MIPS reference
 * program and the test that runs the routines on the same inputs: player
 * places and headings of both signs, the centre cells, the opacities, and
 * constants whose every unsigned conversion has a threshold of its own
 * that some case reaches. The disc's angles are 0 here (sine 0, cosine 1)
 * so that the program needs no trigonometry of its own. */
#ifndef RADAR_REFERENCE_CASES_H
#define RADAR_REFERENCE_CASES_H

/* {x, z, heading x, heading z, opacity}, then {column, row}. */
#define RADAR_DISC_CASES 10
static const float radar_disc_cases[RADAR_DISC_CASES][5] = {
    {3.3f, 7.9f, 0.0f, 1.0f, 0.75f},      {-3.3f, -7.9f, 0.0f, -1.0f, 0.5f},  {1.99f, -0.01f, 0.6f, 0.8f, 1.0f},
    {-1.99f, 0.01f, -0.6f, 0.8f, 0.25f},  {100.75f, -100.25f, 0.8f, -0.6f, 0.9f}, {-0.5f, 0.5f, -1.0f, 0.0f, 0.0f},
    {41.2f, 63.7f, 0.28f, -0.96f, 0.6f},   {-63.7f, 41.2f, -0.96f, -0.28f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f, 0.3f},
    {7.6f, -7.6f, 0.7071f, 0.7071f, 0.8f},
};
static const int radar_disc_cells[RADAR_DISC_CASES][2] = {
    {1, 3}, {-1, -4}, {0, -1}, {-1, 0}, {50, -51}, {-1, 0}, {20, 31}, {-32, 20}, {0, 0}, {3, -4},
};

/* The disc's constants: the centre's fraction scale, two scales and
 * threshold for u and for v; the first rim point's two scales and
 * threshold for u and for v; the rim points' two scales and threshold; the
 * alpha's scale. */
static const float radar_disc_constants[18] = {
    0.5f,   32.0f, 2.0f, 64.0f,   /* u */
    0.5f,   16.0f, 4.0f, 96.0f,   /* v */
    300.0f, 2.0f,  4400.0f,       /* first u */
    2.0f,   310.0f, 5000.0f,      /* first v */
    290.0f, 2.0f,  4700.0f,       /* rim */
    210.0f,                       /* alpha */
};

/* The arc: {time, intensity} for the alpha and {at, start, end} for a
 * texture coordinate; the fade's time, limit and scale and its threshold,
 * the alpha's threshold, the coordinates' scale and threshold. */
#define RADAR_ARC_CASES 8
static const float radar_arc_alpha_cases[RADAR_ARC_CASES][2] = {
    {0.0f, 1.0f}, {0.1f, 0.9f}, {0.25f, 0.5f}, {0.4f, 1.0f}, {0.49f, 0.99f}, {0.5f, 0.75f}, {3.0f, 0.2f}, {0.3f, 0.0f},
};
/* The arcs {start, end} whose every crossing lands on a whole number: the
 * coordinates at start, at each whole position after it and at end. */
#define RADAR_ARC_SPANS 3
#define RADAR_ARC_POINTS 13
static const float radar_arc_spans[RADAR_ARC_SPANS][2] = {{1.5f, 2.25f}, {0.25f, 3.75f}, {6.5f, 9.25f}};
static const float radar_arc_u_cases[RADAR_ARC_POINTS][3] = {
    {1.5f, 1.5f, 2.25f},   {2.0f, 1.5f, 2.25f},   {2.25f, 1.5f, 2.25f}, {0.25f, 0.25f, 3.75f}, {1.0f, 0.25f, 3.75f},
    {2.0f, 0.25f, 3.75f},  {3.0f, 0.25f, 3.75f},  {3.75f, 0.25f, 3.75f}, {6.5f, 6.5f, 9.25f},  {7.0f, 6.5f, 9.25f},
    {8.0f, 6.5f, 9.25f},   {9.0f, 6.5f, 9.25f},   {9.25f, 6.5f, 9.25f},
};
static const float radar_arc_constants[6] = {0.5f, 1.0f, 255.0f, 128.0f, 160.0f, 2048.0f};
static const float radar_arc_u_scale = 4096.0f;

#endif
