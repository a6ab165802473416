/* Builds the shared hooks to log 0x1000 + a0 and 0x1800. */
#define TAG 1
#include "hooker.c"
