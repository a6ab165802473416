#pragma once
// A context's input: the pointer's hover chain, the pressed element, the
// focus, and the events each input raises in the order a browser raises
// them (mouseout before mouseover before mousemove; mousedown, the focus
// change with blur before focus, mouseup, click on the element both the
// press and the release were over). Keys go to the focused element and then
// move the focus (Tab, nav-*), click it (Enter) or edit it (form controls).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/element.h"
#include "uiengine/event.h"

namespace uiengine {

class Context;
class ElementDocument;

// Values of the "key_identifier" parameter.
enum class Key : int {
    Unknown = 0,
    Tab, Enter, Escape, Space, Backspace, Delete,
    Left, Right, Up, Down, Home, End, PageUp, PageDown,
    A, C, V, X, Z,
    F8,
    F,
};

// Bits of the "modifiers" parameter.
namespace modifier {
inline constexpr int Ctrl = 1;
inline constexpr int Shift = 2;
inline constexpr int Alt = 4;
}  // namespace modifier

// Text that is not UTF-8 has each bad byte replaced by U+FFFD; what comes
// from outside (typed text, the clipboard) passes through it.
std::string sanitize_utf8(std::string_view text);

// The system clipboard as the engine uses it; the SDL adapter gives the real one.
class ClipboardInterface {
public:
    virtual ~ClipboardInterface() = default;
    virtual std::string get_text() = 0;
    virtual void set_text(std::string_view text) = 0;
};

class Input {
public:
    explicit Input(Context& context);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Each returns true when an element took the input (the pointer is over
    // a document; a document had the focus for a key).
    bool process_mouse_move(int x, int y, int modifiers = 0);
    bool process_mouse_button_down(int button, int modifiers = 0);
    bool process_mouse_button_up(int button, int modifiers = 0);
    // Positive moves the content up (the wheel turned towards the user).
    bool process_mouse_wheel(float delta_y, int modifiers = 0);
    // The pointer left the window: the hover chain empties.
    void process_mouse_leave();
    bool process_key_down(Key key, int modifiers = 0);
    bool process_key_up(Key key, int modifiers = 0);
    // Text typed into the focused element (bytes that are not UTF-8 become U+FFFD).
    bool process_text_input(std::string_view text);

    Element* hover() const;
    // The elements under the pointer, innermost first.
    std::vector<Element*> hover_chain() const;
    Element* focus() const { return focus_.get(); }
    // The focused element when it is in `document`.
    Element* focus_leaf(const ElementDocument& document) const;
    int mouse_x() const { return mouse_x_; }
    int mouse_y() const { return mouse_y_; }

    // Moves the focus (blur, then focus); false, nothing changed, when the
    // element is not visible or its focus property is none. Null blurs.
    bool focus_element(Element* element);
    // The topmost displayed, visible element under the point.
    Element* element_at_point(float x, float y);
    // The cursor name of the element under the pointer (inherited).
    std::string cursor() const;
    // Scrolls the boxes around the element so it is inside each of them.
    static void scroll_into_view(Element& element);

    // Pixels the pointer moves, pressed on a `drag` element, before a drag starts.
    void set_drag_threshold(int pixels) { drag_threshold_ = pixels; }
    void set_clipboard(ClipboardInterface* clipboard) { clipboard_ = clipboard; }
    ClipboardInterface* clipboard() const { return clipboard_; }

    // The tree of every document with its computed boxes and states, one
    // element a line (what F8 writes to the engine's log, a report a line,
    // while the key is enabled; when not, F8 is an ordinary key).
    std::string tree_dump();
    void set_dump_key_enabled(bool enabled) { dump_key_ = enabled; }

    // Used when a subtree leaves its document.
    void forget(Element& subtree);

private:
    void set_hover_chain(Element* leaf);
    Element* document_under_focus_or_pointer() const;
    bool navigate(Key key, int modifiers);
    // False when a listener prevented the default action.
    bool dispatch_mouse(Element& target, EventId id, int button, int modifiers);
    // A click and what it activates (a label's control).
    void click(Element& target, int modifiers);
    void end_tracking();

    Context& context_;
    std::vector<ElementHandle> hover_chain_;
    std::vector<ElementHandle> active_chain_;
    ElementHandle focus_;
    ElementHandle pressed_;
    ElementHandle drag_;
    // The range a press holds until the release.
    ElementHandle tracking_;
    bool dragging_ = false;
    int press_x_ = 0;
    int press_y_ = 0;
    int mouse_x_ = -1;
    int mouse_y_ = -1;
    int drag_threshold_ = 3;
    bool dump_key_ = true;
    ClipboardInterface* clipboard_ = nullptr;
};

// Focus search over the element tree (Tab order). The focus test: 0 the
// element can take focus (visible, focus auto, tab-index auto), 1 it cannot
// but its descendants may, 2 neither it nor anything below it can.
int focus_test(Element& element);
// The first element of the subtree that can take focus, in document order
// when `forward`, reverse otherwise; null when none.
Element* search_focus_subtree(Element& element, bool forward);
// The element Tab (forward) or Shift+Tab reaches from `current`, wrapping
// around the document; null when the document has nothing to focus.
Element* find_next_tab_element(Element& current, bool forward);

}  // namespace uiengine
