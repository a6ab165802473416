/* Builds the shared hooks to log 0x2000 + a0 and 0x2800. */
#define TAG 2
#include "hooker.c"
