/* The view model's constants as its tests plant them, shared with the
 * reference program, and the cases the program computes: stick values and
 * sways around the double gates and limits, and light phases at three
 * points of their duration. */
#ifndef VIEW_MODEL_CASES_H
#define VIEW_MODEL_CASES_H
#define FADE_ONE 1.0f
#define FADE_IN 255.0f
#define FADE_OUT 254.0f
#define STICK_GATE 0.1
#define SWAY_X_LIMIT 2.0
#define SWAY_Y_LIMIT 1.0
#define SWAY_X_GAIN 0.5f
#define SWAY_X_LOW -1.5f
#define SWAY_X_HIGH 1.25f
#define SWAY_Y_GAIN 0.25f
#define SWAY_Y_LOW -0.75f
#define SWAY_Y_HIGH 0.625f
#define SWAY_Z_GAIN 3.0f
#define DECAY_X_DOWN 0.0625f
#define DECAY_X_UP 0.125f
#define DECAY_Y_DOWN 0.03125f
#define DECAY_Y_UP 0.046875f

/* One frame's sway from the stick (sx, sy) and the sway (x, y) before. */
struct sway_case {
    float sx, sy, x, y;
};
/* The floats either side of the gates and limits as doubles: 0.1 lies
 * between 0x3DCCCCCC and 0x3DCCCCCD; the sums land either side of 2 and 1. */
#define SWAY_CASES                                                                                                    \
    {0.099999994f, 0.0f, 1.0f, 0.0f}, {0.1f, 0.0f, 1.0f, 0.0f}, {-0.1f, 0.0f, 1.0f, 0.0f},                            \
        {-0.099999994f, 0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 1.4999999f, 0.0f}, {1.0f, 0.0f, 1.5000001f, 0.0f},         \
        {-1.0f, 0.0f, -1.5000001f, 0.0f}, {1.0f, 0.0f, 1.9999999f, 0.0f}, {1.0f, 0.0f, 2.0f, 0.0f},                  \
        {0.3f, 1.0f, 0.0f, 0.74999994f}, {0.3f, 1.0f, 0.0f, 0.75000006f}, {0.3f, -1.0f, 0.0f, -0.75000006f},         \
        {0.3f, 0.7f, 0.3f, 0.1f}, {0.0f, 0.0f, 0.03125f, -0.03125f}, {0.2f, -0.3f, -0.0625f, 0.015625f}
#define SWAY_CASE_COUNT 15

/* A light's phase and timer before a frame of dt, every phase lasting
 * DURATION: the frame ends each phase 0..3 with the timer at its whole
 * duration (f = 1, just entered), at half of it and at one float above 0. */
#define DURATION 1.0f
struct alpha_case {
    unsigned phase;
    float timer, dt;
};
#define ALPHA_CASES                                                                                                    \
    {3, 0.5f, 1.0f}, {0, 1.0f, 0.5f}, {0, 1.0f, 0.99999994f}, {0, 0.5f, 1.0f}, {1, 1.0f, 0.5f}, {1, 1.0f, 0.99999994f}, \
        {1, 0.5f, 1.0f}, {2, 1.0f, 0.5f}, {2, 1.0f, 0.99999994f}, {2, 0.5f, 1.0f}, {3, 1.0f, 0.5f},                  \
        {3, 1.0f, 0.99999994f}, {1, 1.0f, 0.7f}, {3, 1.0f, 0.3f}
#define ALPHA_CASE_COUNT 14
#endif
