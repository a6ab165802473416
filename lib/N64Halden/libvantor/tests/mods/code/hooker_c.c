/* Builds the shared hooks to log 0x3000 + a0 and 0x3800. */
#define TAG 3
#include "hooker.c"
