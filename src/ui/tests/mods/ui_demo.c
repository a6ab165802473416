/* A mod's UI, built by gcc for the console: a context with a button and a
   slider, both reporting to one callback, which keeps what it was given and
   the slider's value as it reads it back. The test reads the record through
   `seen_word`. A second context shows a 2x2 texture, its pixels one byte
   past a word boundary, in an image view. */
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
extern void vantorui_show_context(unsigned int context);
extern void vantorui_hide_context(unsigned int context);
extern void vantorui_set_context_captures_input(unsigned int context, unsigned int captures);
extern void vantorui_set_context_captures_mouse(unsigned int context, unsigned int captures);
extern void vantorui_set_width(unsigned int resource, float width, unsigned int unit);
extern void vantorui_set_height(unsigned int resource, float height, unsigned int unit);
extern void vantorui_set_margin(unsigned int resource, float margin, unsigned int unit);
extern void vantorui_set_display(unsigned int resource, unsigned int display);
extern unsigned int vantorui_create_texture_rgba32(const void* pixels, unsigned int width, unsigned int height);
extern unsigned int vantorui_create_imageview(unsigned int context, unsigned int parent, unsigned int texture);

enum { unit_px = 0, display_block = 1 };

enum { max_seen = 256 };

static unsigned int context, button, slider;
static unsigned int count;
static unsigned int seen[max_seen][8];

static void on_event(unsigned int resource, const VantoruiEvent* event, unsigned int userdata) {
    /* A focused widget's pulse updates it every frame: those are not kept. */
    if (event->type == VANTORUI_EVENT_UPDATE || count >= max_seen) return;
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

/* Shown as a menu is: it takes the keys and the mouse. */
void show_ui(void) {
    vantorui_set_context_captures_input(context, 1);
    vantorui_set_context_captures_mouse(context, 1);
    vantorui_show_context(context);
}

void hide_ui(void) { vantorui_hide_context(context); }

/* Red, green / blue, white. */
static const unsigned char picture_bytes[1 + 16] = {0,   255, 0, 0,   255, 0,   255, 0,   255,
                                                    0,   0,   255, 255, 255, 255, 255, 255};
static unsigned int picture_context, picture_view;

/* The picture's context, shown: the view is 64 pixels square at the
   context's top left. */
unsigned int show_picture(void) {
    const unsigned int texture = vantorui_create_texture_rgba32(picture_bytes + 1, 2, 2);
    picture_context = vantorui_create_context();
    vantorui_open_context(picture_context);
    const unsigned int root = vantorui_context_root();
    vantorui_set_margin(root, 0.0f, unit_px);
    picture_view = vantorui_create_imageview(picture_context, root, texture);
    vantorui_set_display(picture_view, display_block);
    vantorui_set_width(picture_view, 64.0f, unit_px);
    vantorui_set_height(picture_view, 64.0f, unit_px);
    vantorui_close_context(picture_context);
    vantorui_show_context(picture_context);
    return picture_view;
}

unsigned int picture_context_id(void) { return picture_context; }
unsigned int button_id(void) { return button; }
unsigned int slider_id(void) { return slider; }
unsigned int seen_count(void) { return count; }
unsigned int seen_word(unsigned int index, unsigned int word) { return seen[index][word]; }
