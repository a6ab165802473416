/*
 * Keeps one prompt context for the whole program and refits it for each request.
 * `init_prompt_context` builds the elements once; the three open functions then go through
 * `open_prompt`, which stores the actions, sets texts and colours and shows the context. A pressed
 * button or `close_prompt` hides it, gives the focus back to the opener and then runs the stored
 * action. Where both locks are needed, the UI mutex is taken before the prompt's own, and actions
 * run with the prompt's lock released, so they may open another prompt.
 */
#include "ui/prompt.h"

#include <mutex>
#include <string>
#include <utility>

#include "ui/ui_host.h"
#include "ui_context.h"
#include "ui_host_state.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/input.h"

namespace vantorui {

namespace {

// The mutex guards the fields below it. The opener's id is a string of its own because requests
// carry just a view, and it is needed again when the prompt closes.
struct PromptState {
    std::mutex mutex;
    PromptParts parts;
    PromptAction confirm_action;
    PromptAction cancel_action;
    std::string opener_id;
};

// Lives until exit, like the host's state: a thread may still ask while
// exit runs.
PromptState& prompt_state() {
    static auto* state = new PromptState;
    return *state;
}

// Derives the button's look from one colour by changing the alpha: border 204 (80%) and background
// 12 (about 5%) at rest, 255 and 76 (about 30%) under hover or focus. It runs at each opening that
// shows the button and replaces the border and background colours given by `make_prompt_button`;
// the text colours for hover and focus stay.
void apply_prompt_button_colors(Button& button, ButtonStyle style) {
    const Color c = prompt_button_color(style);
    button.set_border_color({c.r, c.g, c.b, 204});
    button.set_background_color({c.r, c.g, c.b, 12});
    for (Style* member : {&button.hover_style, &button.focus_style}) {
        member->set_border_color({c.r, c.g, c.b, 255});
        member->set_background_color({c.r, c.g, c.b, 76});
    }
    button.disabled_style.set_color({255, 255, 255, 153});
    // Member styles take effect when they are applied.
    button.apply_styles();
}

// Focus back on the element the prompt was opened from, if a shown
// context has it. Under the UI mutex.
void return_focus(const std::string& opener_id) {
    // A prompt opened without an opener leaves the focus alone.
    if (opener_id.empty()) return;
    UiState* state = ui_state();
    if (state == nullptr) return;
    // The engine's context is locked while its documents are searched and the focus is moved.
    std::lock_guard engine(*state->context);
    // The first shown document that has the id wins. If none has it, for example because the
    // opener's menu has closed meanwhile, the focus is not touched.
    for (const ShownContext& shown : state->shown_contexts) {
        if (shown.document == nullptr) continue;
        if (uiengine::Element* element = shown.document->get_element_by_id(opener_id)) {
            state->context->input().focus_element(element);
            return;
        }
    }
}

// Under the UI mutex, with the prompt's lock not held.
void hide_shown_prompt() {
    PromptState& s = prompt_state();
    ContextId context;
    std::string opener;
    {
        // Copies are taken and the lock is let go before the context is hidden, so the prompt's
        // lock is not held during calls into the host and the engine.
        std::lock_guard lock(s.mutex);
        context = s.parts.context;
        opener = s.opener_id;
    }
    // With the prompt already hidden there is no focus to give back, and moving it would take it
    // from whatever has it now.
    if (!is_context_shown(context)) return;
    hide_context(context);
    return_focus(opener);
}

// A button's handler, run inside the frame: hides the prompt first, so an
// action may open the next prompt, which then stays on screen.
void run_button(bool confirm) {
    PromptState& s = prompt_state();
    PromptAction action;
    {
        std::lock_guard lock(s.mutex);
        // The action is moved out and an empty one left in its place, so a second press before the
        // next request runs nothing. The other button's action stays stored until a request
        // replaces it.
        action = std::exchange(confirm ? s.confirm_action : s.cancel_action, nullptr);
    }
    hide_shown_prompt();
    // An empty action is allowed; the button then just closes the prompt.
    if (action) action();
}

Button* make_prompt_button(ContextId context, Element* row, bool confirm) {
    auto* button = context.add(std::make_unique<Button>(row, "", ButtonStyle::Primary));
    button->set_min_width(185, Unit::Dp);
    button->set_margin_top(0, Unit::Dp);
    button->set_margin_bottom(0, Unit::Dp);
    button->set_margin_left(12, Unit::Dp);
    button->set_margin_right(12, Unit::Dp);
    button->set_text_align(TextAlign::Center);
    button->set_color({204, 204, 204, 255});
    // The callback captures nothing but which button it is. The action is looked up at the press,
    // so the same two buttons serve all requests.
    button->add_pressed_callback([confirm] { run_button(confirm); });
    // These hover and focus colours hold until `apply_prompt_button_colors` first sets the
    // button's style.
    const Color accent = confirm ? Color{69, 208, 67, 255} : Color{248, 96, 57, 255};
    for (Style* member : {&button->hover_style, &button->focus_style}) {
        member->set_border_color(accent);
        member->set_background_color({accent.r, accent.g, accent.b, 76});
        member->set_color({242, 242, 242, 255});
    }
    return button;
}

// Choice shows both buttons, Notice just the cancel button, and Text none, so a text prompt has no
// button to close it and is left to `close_prompt`.
enum class Form { Choice, Notice, Text };

// The views borrow the caller's text, which therefore has to live until `open_prompt` returns.
struct Request {
    Form form;
    std::string_view header, content, confirm_label, cancel_label;
    PromptAction confirm_action, cancel_action;
    ButtonStyle confirm_style = ButtonStyle::Primary, cancel_style = ButtonStyle::Primary;
    bool focus_cancel = false;
    std::string_view opener_id;
};

void open_prompt(Request request) {
    // Held to the end of the function, so no other thread's request can mix its texts and buttons
    // with these.
    UiMutexHold ui;
    PromptState& s = prompt_state();
    PromptAction previous;
    PromptParts p;
    {
        std::lock_guard lock(s.mutex);
        // Takes out the cancel action of the prompt that this request may be replacing, before the
        // switch overwrites it.
        previous = std::exchange(s.cancel_action, nullptr);
        switch (request.form) {
            case Form::Choice:
                s.confirm_action = std::move(request.confirm_action);
                s.cancel_action = std::move(request.cancel_action);
                break;
            case Form::Notice:
                s.confirm_action = nullptr;
                // The one button of a notice is the cancel button, so its action is stored as the
                // cancel action; `close_prompt` runs it as well.
                s.cancel_action = std::move(request.cancel_action);
                break;
            case Form::Text:
                s.confirm_action = nullptr;
                s.cancel_action = nullptr;
                break;
        }
        s.opener_id = std::string(request.opener_id);
        // The element pointers are copied so that the prompt's lock can be dropped before the
        // elements are changed.
        p = s.parts;
    }
    // Before `init_prompt_context` this names no context: fatal.
    const ContextId context = p.context;
    context.open();
    p.header->set_text(request.header);
    p.content->set_text(request.content);
    Button* focus_button = p.confirm_button;
    switch (request.form) {
        case Form::Choice:
            // Every form sets the display of the row and of both buttons, since the previous
            // request may have hidden them.
            p.button_row->set_display(Display::Flex);
            p.confirm_button->set_display(Display::Block);
            p.cancel_button->set_display(Display::Block);
            p.confirm_button->set_text(request.confirm_label);
            p.cancel_button->set_text(request.cancel_label);
            apply_prompt_button_colors(*p.confirm_button, request.confirm_style);
            apply_prompt_button_colors(*p.cancel_button, request.cancel_style);
            if (request.focus_cancel) focus_button = p.cancel_button;
            break;
        case Form::Notice:
            p.button_row->set_display(Display::Flex);
            p.confirm_button->set_display(Display::None);
            p.cancel_button->set_display(Display::Block);
            p.cancel_button->set_text(request.cancel_label);
            apply_prompt_button_colors(*p.cancel_button, request.cancel_style);
            focus_button = p.cancel_button;
            break;
        case Form::Text:
            p.button_row->set_display(Display::None);
            p.confirm_button->set_display(Display::None);
            p.cancel_button->set_display(Display::None);
            break;
    }
    context.close();
    context.set_autofocus_element(focus_button);
    if (is_context_shown(context)) {
        // It replaces a prompt still on screen, which stays, with the focus
        // where it is.
        if (previous) previous();
    } else {
        // Not on screen, so a cancel action left in the state belongs to a prompt that has already
        // closed; it is dropped without being run.
        show_context(context);
    }
}

}  // namespace

// The opaque base colour of a style; `apply_prompt_button_colors` uses its red, green and blue
// with alphas of its own. A style without a case gets white.
Color prompt_button_color(ButtonStyle style) {
    switch (style) {
        case ButtonStyle::Primary: return {185, 125, 242, 255};
        case ButtonStyle::Secondary: return {23, 214, 232, 255};
        case ButtonStyle::Tertiary: return {242, 242, 242, 255};
        case ButtonStyle::Success: return {69, 208, 67, 255};
        case ButtonStyle::Danger: return {248, 96, 57, 255};
        case ButtonStyle::Warning: return {233, 205, 53, 255};
        default: return {255, 255, 255, 255};
    }
}

void init_prompt_context() {
    // Has to run before the first request, because `open_prompt` works on the parts stored here.
    UiMutexHold ui;
    PromptState& s = prompt_state();
    const ContextId context = create_context();
    context.open();

    Element* overlay = context.create_element(context.get_root_element());
    overlay->set_display(Display::Flex);
    overlay->set_flex_direction(FlexDirection::Column);
    overlay->set_background_color({0, 0, 0, 0});

    // Pins an element to the four edges of the overlay, so the backdrop and the centring layer
    // both cover all of it.
    const auto fill = [](Element* e) {
        e->set_position(Position::Absolute);
        e->set_top(0, Unit::Dp);
        e->set_right(0, Unit::Dp);
        e->set_bottom(0, Unit::Dp);
        e->set_left(0, Unit::Dp);
    };
    Element* backdrop = context.create_element(overlay);
    backdrop->set_background_color({190, 184, 219, 25});
    fill(backdrop);

    Element* centring = context.create_element(overlay);
    centring->set_display(Display::Flex);
    fill(centring);
    centring->set_align_items(AlignItems::Center);
    centring->set_justify_content(JustifyContent::Center);

    Element* panel = context.create_element(centring);
    panel->set_display(Display::Flex);
    panel->set_position(Position::Relative);
    panel->set_flex(1, 1);
    panel->set_flex_basis(100, Unit::Percent);
    panel->set_flex_direction(FlexDirection::Column);
    panel->set_width(100, Unit::Percent);
    // The panel takes the full width up to this limit: 500dp on a screen 500dp wide, 700dp on one
    // 1200dp wide.
    panel->set_max_width(700, Unit::Dp);
    panel->set_height_auto();
    panel->set_margin_auto();
    panel->set_border_width(1.1f, Unit::Dp);
    panel->set_border_radius(16, Unit::Dp);
    panel->set_border_color({255, 255, 255, 51});
    panel->set_background_color({8, 7, 13, 229});

    PromptParts p;
    p.context = context;
    p.header = context.add(std::make_unique<Label>(panel, "", LabelStyle::ExtraLarge));
    p.header->set_margin(24, Unit::Dp);
    p.content = context.add(std::make_unique<Label>(panel, "", LabelStyle::Normal));
    p.content->set_margin(24, Unit::Dp);
    // The header already leaves 24dp below itself; a top margin here would add to it and make the
    // gap 48dp.
    p.content->set_margin_top(0, Unit::Dp);

    p.button_row = context.create_element(panel);
    p.button_row->set_display(Display::Flex);
    p.button_row->set_flex_direction(FlexDirection::Row);
    p.button_row->set_justify_content(JustifyContent::Center);
    p.button_row->set_padding_top(24, Unit::Dp);
    p.button_row->set_padding_bottom(24, Unit::Dp);
    // With the buttons' own side margin of 12dp this makes 24dp, in line with the margin of the
    // header and content labels.
    p.button_row->set_padding_left(12, Unit::Dp);
    p.button_row->set_padding_right(12, Unit::Dp);
    p.button_row->set_border_top_width(1.1f, Unit::Dp);
    p.button_row->set_border_top_color({255, 255, 255, 25});

    p.confirm_button = make_prompt_button(context, p.button_row, true);
    p.cancel_button = make_prompt_button(context, p.button_row, false);
    context.close();

    // The parts are published together when the tree is finished, so `prompt_parts` hands out
    // either the old set or the complete new one.
    std::lock_guard lock(s.mutex);
    s.parts = p;
    s.confirm_action = nullptr;
    s.cancel_action = nullptr;
    s.opener_id.clear();
}

void open_choice_prompt(std::string_view header, std::string_view content, std::string_view confirm_label,
                        std::string_view cancel_label, PromptAction confirm_action, PromptAction cancel_action,
                        ButtonStyle confirm_style, ButtonStyle cancel_style, std::uint8_t focus,
                        std::string_view opener_id) {
    // A `focus` of 0 puts the first focus on the confirm button, any other number on the cancel
    // button.
    open_prompt({Form::Choice, header, content, confirm_label, cancel_label, std::move(confirm_action),
                 std::move(cancel_action), confirm_style, cancel_style, focus != 0, opener_id});
}

void open_notice_prompt(std::string_view header, std::string_view content, std::string_view button_label,
                        PromptAction action, ButtonStyle style, std::string_view opener_id) {
    // The single label and style go into the cancel places, matching the button a notice shows.
    open_prompt({Form::Notice, header, content, {}, button_label, nullptr, std::move(action), ButtonStyle::Primary,
                 style, true, opener_id});
}

void open_text_prompt(std::string_view header, std::string_view content, std::string_view opener_id) {
    open_prompt({Form::Text, header, content, {}, {}, nullptr, nullptr, ButtonStyle::Primary, ButtonStyle::Primary,
                 false, opener_id});
}

void close_prompt() {
    UiMutexHold ui;
    PromptState& s = prompt_state();
    PromptAction action;
    ContextId context;
    {
        std::lock_guard lock(s.mutex);
        context = s.parts.context;
        // It stays stored: a later request takes it out.
        action = s.cancel_action;
    }
    // Before the context exists, or with no prompt on screen, nothing is hidden and no action
    // runs, although one may still be stored.
    if (context.is_none() || !is_context_shown(context)) return;
    hide_shown_prompt();
    // Closing counts as cancelling. The prompt is hidden first, so a prompt opened by the action
    // is shown afresh and stays.
    if (action) action();
}

bool is_prompt_open() {
    UiMutexHold ui;
    const ContextId context = prompt_parts().context;
    // Before `init_prompt_context` there is no context and the answer is false.
    return !context.is_none() && is_context_shown(context);
}

// Returns a copy made under the prompt's lock alone. The lock does not cover the elements that the
// copy points to.
PromptParts prompt_parts() {
    PromptState& s = prompt_state();
    std::lock_guard lock(s.mutex);
    return s.parts;
}

}  // namespace vantorui
