/* A mod's UI, built by gcc for the console: a context with a button and a
   slider, both reporting to one callback, which keeps what it was given and
   the slider's value as it reads it back. The test reads the record through
   `seen_word`. */
#include "../../mod_include/vantorui/ui_event.h"

extern unsigned int vantorui_create_context(void);
extern void vantorui_open_context(unsigned int context);
extern void vantorui_close_context(unsigned int context);
extern unsigned int vantorui_context_root(void);
extern unsigned int vantorui_create_button(unsigned int context, unsigned int parent, const char* text, unsigned int style);
extern unsigned int vantorui_create_slider(unsigned int context, unsigned int parent, unsigned int type, float minimum,
                                           float maximum, float step, float value);
extern void vantorui_register_callback(unsigned int resource, void (*callback)(unsigned int, const VantoruiEvent*, unsigned int),
                                       unsigned int userdata);
extern float vantorui_get_input_value_float(unsigned int resource);

enum { max_seen = 64 };

static unsigned int context, button, slider;
static unsigned int count;
static unsigned int seen[max_seen][8];

static void on_event(unsigned int resource, const VantoruiEvent* event, unsigned int userdata) {
    if (count >= max_seen) return;
    unsigned int* record = seen[count++];
    record[0] = resource;
    record[1] = userdata;
    record[2] = event->type;
    record[3] = event->word1;
    record[4] = event->word2;
    record[5] = event->word3;
    record[6] = event->word4;
    union { float f; unsigned int u; } value;
    value.f = vantorui_get_input_value_float(slider);
    record[7] = value.u;
}

unsigned int build_ui(void) {
    context = vantorui_create_context();
    vantorui_open_context(context);
    const unsigned int root = vantorui_context_root();
    button = vantorui_create_button(context, root, "Press", 0);
    slider = vantorui_create_slider(context, root, 2, 0.0f, 100.0f, 10.0f, 47.0f);
    vantorui_register_callback(button, on_event, 0xB0);
    vantorui_register_callback(slider, on_event, 0x51);
    vantorui_close_context(context);
    return context;
}

unsigned int button_id(void) { return button; }
unsigned int slider_id(void) { return slider; }
unsigned int seen_count(void) { return count; }
unsigned int seen_word(unsigned int index, unsigned int word) { return seen[index][word]; }
