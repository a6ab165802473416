/* The values the colour reference program and its test share. */
#ifndef LEVEL_OBJECTS_COLOUR_REFERENCE_CASES_H
#define LEVEL_OBJECTS_COLOUR_REFERENCE_CASES_H
#define COLOUR_WORD 0xC0FFEE04u
#define CANARY_WORD 0xA5A5A5A5u
#endif
