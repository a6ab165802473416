#pragma once
// The UI's services as the shell receives them: the UI host's own for
// events, captures, the input mode, hiding, errors and the renderer's
// hooks, and the mods' UI functions; for what the menus will bring, the behaviour without menus.
#include "ui/no_menu_ui.h"

namespace vantorui {

class HostUi final : public NoMenuUi {
public:
    using NoMenuUi::NoMenuUi;

    void queue_event(const SDL_Event& event) override;
    bool is_context_capturing_input() override;
    bool is_context_capturing_mouse() override;
    void refresh_input_mode() override;
    void message_box(const char* text) override;
    void show_pending_message_boxes() override;
    void hide_all_contexts() override;
    void set_render_hooks() override;
    void register_ui_api_exports() override;
};

}  // namespace vantorui
