#pragma once
// The program's menu documents as the UI host drives them, and what the
// host's frame asks of the menus: which contexts are the launcher, the
// settings menu and its per-mod sub-menu, the navigation help's prompts and
// the end of a binding scan. The program registers its menus at start-up.
#include <cstdint>
#include <memory>

#include "ui_ids.h"

namespace uiengine {
class Context;
}

namespace vantorui {

class UiEventListenerInstancer;

// Driven in this order at the UI's start: both menus register their
// events, then make their data models, then (once the shared style sheet
// is loaded) load their documents.
class MenuController {
public:
    virtual ~MenuController() = default;
    virtual void load_document() = 0;
    virtual void register_events(UiEventListenerInstancer& instancer) = 0;
    virtual void make_bindings(uiengine::Context& context) = 0;
};

class UiMenus {
public:
    virtual ~UiMenus() = default;
    // Either may be null: that menu does not exist.
    virtual std::unique_ptr<MenuController> create_launcher() = 0;
    virtual std::unique_ptr<MenuController> create_config_menu() = 0;
    virtual ContextId launcher_context_id() = 0;
    virtual ContextId config_menu_context_id() = 0;
    virtual ContextId config_sub_menu_context_id() = 0;
    // Whether the settings menu shows controller or keyboard prompts.
    virtual void set_nav_help_focus_state(bool controller) = 0;
    // On the present thread, with what `take_scanned_input` gave.
    virtual void finish_input_binding_scan(std::uint64_t scanned) = 0;
};

// The menus live as long as any UI runs with them. Null takes them away.
void set_ui_menus(UiMenus* menus);
// Null while none are installed: no launcher and no settings menu, so the
// toggle input opens nothing and a finished scan is dropped.
UiMenus* ui_menus();

}  // namespace vantorui
