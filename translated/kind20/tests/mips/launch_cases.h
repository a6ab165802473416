/* The constants the launch reference program and the destructible
 * object's tests share: the game image's numbers as the tests plant them,
 * and the spread and speed of the destruction the debris test makes. */
#ifndef KIND20_LAUNCH_CASES_H
#define KIND20_LAUNCH_CASES_H
#define SPARK_CENTRE 64.0f
#define SPARK_RATE_DIVISOR 8.0f
#define SPARK_RATE_BASE 10.0
#define SPARK_SIZE_SCALE 0.01f
#define SPARK_SIZE_BASE 0.5
#define SPARK_LIFE_DIVISOR 32.0f
#define SPARK_LIFE_BASE 1.0
#define DEBRIS_CENTRE 64.0f
#define DEBRIS_RATE_DIVISOR 16.0f
#define DEBRIS_RATE_BASE 8.0
#define DEBRIS_SIZE_SCALE 0.0078125f
#define DEBRIS_SIZE_BASE 0.25
#define DEBRIS_LIFE_DIVISOR 64.0f
#define DEBRIS_LIFE_BASE 0.5
#define SMOKE_CENTRE 64.0f
#define SMOKE_UNIT 0.01f
#define SMOKE_BASE 1.0
/* The destruction of the debris test: an explosion of 1.5, so a spread of
 * 1.5 and a speed of 1.5 x 0.75. */
#define DEBRIS_SPREAD 1.5f
#define DEBRIS_SPEED 1.125f
#endif
