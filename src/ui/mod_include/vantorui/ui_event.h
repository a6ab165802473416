/* The event block a mod's UI callback receives: callback(resource, event,
 * userdata) with a0 = the element's resource id, a1 = the emulated address of
 * this 32-byte block, a2 = the user data given at registration. The block and
 * any text it points to are freed when the callback returns. Fields are
 * 32-bit words; floats are their IEEE-754 bits. C and C++, for mods. */
#ifndef VANTORUI_UI_EVENT_H
#define VANTORUI_UI_EVENT_H

#include <stdint.h>

enum {
    VANTORUI_EVENT_NONE = 0,
    VANTORUI_EVENT_CLICK = 1,        /* x, y */
    VANTORUI_EVENT_FOCUS = 2,        /* active */
    VANTORUI_EVENT_HOVER = 3,        /* active */
    VANTORUI_EVENT_ENABLE = 4,       /* active */
    VANTORUI_EVENT_DRAG = 5,         /* x, y, phase */
    VANTORUI_EVENT_TEXT = 6,         /* text address, text length */
    VANTORUI_EVENT_UPDATE = 7,
    VANTORUI_EVENT_NAVIGATE = 8,     /* direction */
    VANTORUI_EVENT_MOUSE_BUTTON = 9  /* x, y, button, pressed */
};

typedef struct VantoruiEvent {
    uint32_t type;    /* +0 */
    uint32_t word1;   /* +4: x bits, active, direction, or the text's address */
    uint32_t word2;   /* +8: y bits, or the text's length */
    uint32_t word3;   /* +12: drag phase, or the mouse button */
    uint32_t word4;   /* +16: pressed */
    uint32_t unused[3];
} VantoruiEvent;

#define VANTORUI_EVENT_SIZE 32

#endif
