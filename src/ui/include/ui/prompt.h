#pragma once
// The one modal dialog: a dimmed overlay with a panel that shows a header,
// a text and up to two buttons, in a UI context of its own built when the
// UI starts and reused by every request. A choice has a confirm and a
// cancel button, a notice one button (run as the cancel button), a text
// none. Pressing a button hides the prompt and runs its action. A request
// while the prompt is shown changes it in place and runs the replaced
// prompt's cancel action once. While shown it captures input.
//
// Any thread may ask. Every operation closes the caller's open context and
// takes the UI mutex first, as the frame does, in which the button handlers
// run: the UI mutex keeps the prompt's operations apart. The prompt's own
// lock is the innermost, held only over its stored state, never while a
// context, the engine or the host is called; actions run without it, so an
// action may open a prompt.
#include <cstdint>
#include <functional>
#include <string_view>

#include "ui_ids.h"
#include "widgets.h"

namespace vantorui {

using PromptAction = std::function<void()>;

// Once, in the UI's start, after the shared style sheet is loaded.
void init_prompt_context();

// `focus`: 0 the confirm button, any other value the cancel button.
// `opener_id` names the element the request came from; when the prompt
// hides, focus goes back to it if it is in a context still shown.
void open_choice_prompt(std::string_view header, std::string_view content, std::string_view confirm_label,
                        std::string_view cancel_label, PromptAction confirm_action, PromptAction cancel_action,
                        ButtonStyle confirm_style, ButtonStyle cancel_style, std::uint8_t focus,
                        std::string_view opener_id = {});
void open_notice_prompt(std::string_view header, std::string_view content, std::string_view button_label,
                        PromptAction action, ButtonStyle style, std::string_view opener_id = {});
void open_text_prompt(std::string_view header, std::string_view content, std::string_view opener_id = {});
// Runs the shown prompt's cancel action (a notice's action) and hides it;
// nothing while it is hidden.
void close_prompt();
bool is_prompt_open();

// The prompt's context and widgets, for tests and benchmarks; none or null
// before `init_prompt_context`.
struct PromptParts {
    ContextId context;
    Label* header = nullptr;
    Label* content = nullptr;
    Element* button_row = nullptr;
    Button* confirm_button = nullptr;
    Button* cancel_button = nullptr;
};
PromptParts prompt_parts();

// The colour of a button style in the prompt: (255, 255, 255) for values
// without one of their own.
Color prompt_button_color(ButtonStyle style);

}  // namespace vantorui
