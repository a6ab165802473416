/*
 * Builds the settings menu's document and data models, and carries its actions out on the graphics
 * copy, the option store and the shell. make_bindings creates the models, load_document opens the
 * document and publishes its context, and the registered events then drive the free functions
 * below. Nearly all of them work on the one shared state from config_state(), so a change there
 * shows only after the matching model variable is marked. Functions that shell threads may call
 * take a UiMutexHold first, while the event lambdas rely on the frame already holding the mutex.
 */
#include "config_menu.h"

#include <atomic>
#include <mutex>
#include <string>

#include "halden/games.h"
#include "launcher_menu.h"
#include "config_pages.h"
#include "menu_models.h"
#include "mod_menu.h"
#include "ui/prompt.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "ui_context.h"
#include "ui_event_listeners.h"
#include "uiengine/context.h"
#include "uiengine/data_model.h"
#include "uiengine/event.h"
#include "uiengine/input.h"
#include "uiengine/tabset.h"

namespace vantorui {

namespace {

using veskor::renderer::GraphicsConfig;
using veskor::renderer::WindowMode;

// Tab index of the mods page in the document's tab set. The tab listener compares against it, so
// it has to follow the order of the tabs in the document.
constexpr int mods_tab = 4;

// Read by other threads (the shell's pump, the installer) while the render
// thread builds the menu: stored only once the document, with the mod menu
// inside it, is loaded.
std::atomic<ContextId> config_context{ContextId::none()};
// A reference to the state that the page models bind to, so edits here and there meet in one
// object.
ConfigMenuState& state = config_state();

// Runs `body` with the settings document's context open on this thread,
// the caller's own context closed meanwhile.
template <typename F>
auto with_config_document(F body) {
    // Remembers what this thread had open. It is none when nothing was, and then nothing is
    // reopened at the end.
    const ContextId reopen = try_close_current_context();
    struct Reopen {
        ContextId id;
        ~Reopen() {
            if (!id.is_none()) id.open();
        }
    } restore{reopen};
    // Needs a published context: load_document stores it before calling this, and the other
    // callers test for none first.
    const ContextId settings = config_context.load();
    settings.open();
    struct Close {
        ContextId id;
        ~Close() { id.close(); }
    } close{settings};
    // The result is computed before the guards run. They then unwind in reverse order, closing the
    // settings first and reopening the caller's context last, also when body throws, so two
    // contexts are never open at once here.
    return body(settings.get_document());
}

// Looks at direct children only and returns the first match, or null. The element stays owned by
// its parent.
uiengine::Element* find_child_by_tag(uiengine::Element& parent, std::string_view tag) {
    for (const auto& child : parent.children()) {
        if (child->tag() == tag) return child.get();
    }
    return nullptr;
}

// Goes back one layer at a time: while the mod sub-menu is shown only that is hidden, and the
// settings context is hidden by the next call.
void hide_config_menu() {
    const ContextId sub_menu = get_config_sub_menu_context_id();
    if (!sub_menu.is_none() && is_context_shown(sub_menu)) {
        hide_context(sub_menu);
    } else {
        hide_context(config_context.load());
    }
    // Runs after either branch. Before a game has started there is nothing to return to but the
    // launcher.
    if (!vantor::game_has_started()) show_context(get_launcher_context_id());
}

// A finished or cancelled scan touches three models: the controls page lists the bindings and the
// scan's target, while the navigation and apply hints print the names of controller bindings.
void mark_binding_scan_variables() {
    for (const char* name : {"inputs", "active_binding_input", "active_binding_slot"}) {
        mark_menu_variable(MenuModel::controls, name);
    }
    mark_menu_variable(MenuModel::nav_help, "nav_help__accept");
    mark_menu_variable(MenuModel::nav_help, "nav_help__exit");
    mark_menu_variable(MenuModel::graphics, "gfx_help__apply");
}

// The options_changed getter compares the live configuration with the copy, so applying the copy
// alters its answer although no field was edited. That is why it is marked here.
void apply_options() {
    mark_menu_variable(MenuModel::graphics, "options_changed");
    veskor::apply_graphics_config(state.edit_copy);
}

// The controller's texts of an input's two bindings, slot 0 first.
std::string controller_binding_texts(unsigned input, bool spaced) {
    // Unbound slots have an empty name and are skipped. With the names X and Y the result is "XY",
    // or "X Y " with a trailing space when spaced.
    std::string out;
    for (unsigned slot = 0; slot < 2; ++slot) {
        std::string text = ui_shell().binding_display_name(ui_shell().controller_binding(input, slot));
        if (text.empty()) continue;
        out += text;
        if (spaced) out += ' ';
    }
    return out;
}

}  // namespace

// Keeps downward navigation from the tab bar in step with the page shown. The mods page sets its
// own targets; any other page gets the automatic ones back. ConfigMenu owns the listener, so
// attaching and detaching have nothing to do.
struct ConfigMenu::TabListener final : uiengine::EventListener {
    void process_event(uiengine::Event& event) override {
        if (event.type() != "tabchange") return;
        // A missing index reads as -1, which is not the mods tab, so it falls through to the
        // automatic navigation.
        if (event.get_int("tab_index", -1) == mods_tab) {
            update_mod_tab_navigation();
            return;
        }
        // The listener sits on the tab set, so the current element is the tab set even when the
        // event started deeper in the tree.
        uiengine::Element* tabset = event.current_element();
        uiengine::Element* tabs = tabset != nullptr ? find_child_by_tag(*tabset, "tabs") : nullptr;
        if (tabs == nullptr) return;
        for (const auto& tab : tabs->children()) tab->set_property("nav-down", "auto");
    }
    void on_attach(uiengine::Element&) override {}
    void on_detach(uiengine::Element&) override {}
};

std::unique_ptr<MenuController> ConfigMenu::create() {
    return std::make_unique<ConfigMenu>();
}

ConfigMenu::ConfigMenu() : listener_(std::make_unique<TabListener>()) {}
// With the UI: the context and the models are gone, so the option store's
// setters and the shell's calls must find none.
ConfigMenu::~ConfigMenu() {
    std::lock_guard lock(ui_mutex());
    for (MenuModel model : {MenuModel::nav_help, MenuModel::general, MenuModel::controls, MenuModel::graphics,
                            MenuModel::sound, MenuModel::debug}) {
        set_menu_model(model, nullptr);
    }
    config_context.store(ContextId::none());
}

void ConfigMenu::load_document() {
    // Must come before the document is parsed, since the mod menu inside it is made of these
    // elements.
    install_mod_menu_elements();
    const ContextId settings = create_context_from_file(ui_shell().asset_path("ui/config_menu.rml"));
    // Published before the call of with_config_document below, which reads the context from here.
    config_context.store(settings);
    make_mod_sub_menu(settings);
    request_mod_menu_refresh(false);
    with_config_document([this](uiengine::ElementDocument* document) {
        if (uiengine::Element* tabset = document->get_element_by_id("config_tabset")) {
            tabset->add_event_listener("tabchange", listener_.get());
        }
        return 0;
    });
}

void ConfigMenu::register_events(UiEventListenerInstancer& instancer) {
    register_event(instancer, "apply_options", [](const std::string&, uiengine::Event&) { apply_options(); });
    register_event(instancer, "config_keydown", [](const std::string&, uiengine::Event& event) {
        // An open prompt keeps its keys to itself: without this test Escape would also close the
        // menu behind it, and F would apply the graphics.
        if (is_prompt_open() || event.type() != "keydown") return;
        const int key = event.get_int("key_identifier");
        if (key == static_cast<int>(uiengine::Key::F)) {
            apply_options();
        } else if (key == static_cast<int>(uiengine::Key::Escape)) {
            close_config_menu();
        }
    });
    register_event(instancer, "close_config_menu_backdrop", [](const std::string&, uiengine::Event& event) {
        // Only a click on the backdrop itself is in the target phase. One that bubbled up from the
        // menu's content arrives in another phase and must not close it.
        if (event.phase() == uiengine::EventPhase::Target) close_config_menu();
    });
    register_event(instancer, "close_config_menu", [](const std::string&, uiengine::Event&) { close_config_menu(); });
    register_event(instancer, "open_quit_game_prompt",
                   [](const std::string&, uiengine::Event&) { open_quit_game_prompt(); });
    register_event(instancer, "toggle_input_device", [](const std::string&, uiengine::Event&) {
        state.keyboard_device = !state.keyboard_device;
        mark_menu_variable(MenuModel::controls, "input_device_is_keyboard");
        // Every binding text depends on the device shown, so the whole list is read anew.
        mark_menu_variable(MenuModel::controls, "inputs");
    });
    register_event(instancer, "area_index_changed", [](const std::string&, uiengine::Event& event) {
        // An absent parameter is told apart from a real 0 by passing null. The pointer is to a
        // local and is good for the call only.
        const bool given = event.parameter("value") != nullptr;
        const int value = event.get_int("value");
        area_index_changed(given ? &value : nullptr);
    });
    register_event(instancer, "scene_index_changed", [](const std::string&, uiengine::Event& event) {
        const bool given = event.parameter("value") != nullptr;
        const int value = event.get_int("value");
        scene_index_changed(given ? &value : nullptr);
    });
    register_event(instancer, "do_warp", [](const std::string&, uiengine::Event&) { do_warp(); });
    register_event(instancer, "set_time", [](const std::string&, uiengine::Event&) { set_time(); });
}

void ConfigMenu::make_bindings(uiengine::Context& context) {
    uiengine::DataModel* nav_help = context.create_data_model("nav_help_model");
    if (nav_help == nullptr) throw std::runtime_error("Failed to make RmlUi data model for nav help");
    // These getters run whenever the variable is evaluated. Controller texts are looked up then,
    // so a new binding needs a mark, not a new model.
    nav_help->bind_function("nav_help__navigate", [](uiengine::Variant& out) {
        out = state.controller_navigation ? "\u21CE" : "\u2424\u242B";
    });
    nav_help->bind_function("nav_help__accept", [](uiengine::Variant& out) {
        out = state.controller_navigation ? controller_binding_texts(accept_menu_input, false) : "\u242E";
    });
    nav_help->bind_function("nav_help__exit", [](uiengine::Variant& out) {
        out = state.controller_navigation ? controller_binding_texts(toggle_menu_input, false) : "\u242F";
    });
    set_menu_model(MenuModel::nav_help, nav_help);
    make_general_bindings(context);
    make_controls_bindings(context);
    make_graphics_bindings(context);
    make_sound_bindings(context);
    make_debug_bindings(context);
}

ContextId get_config_menu_context_id() {
    return config_context.load();
}

int config_tab_to_index(int tab) {
    return tab >= 1 && tab <= 5 ? tab : 0;
}

void set_config_menu_tab(int tab) {
    // None before the document is loaded and after the menu is destroyed; the request is then
    // dropped.
    if (config_context.load().is_none()) return;
    with_config_document([tab](uiengine::ElementDocument* document) {
        auto* tabset = dynamic_cast<uiengine::TabSet*>(document->get_element_by_id("config_tabset"));
        if (tabset != nullptr) tabset->set_active_tab(config_tab_to_index(tab));
        return 0;
    });
}

uiengine::TabSet* get_config_tabset() {
    if (config_context.load().is_none()) return nullptr;
    return with_config_document([](uiengine::ElementDocument* document) {
        // Null both when the element is missing and when it is not a tab set.
        return dynamic_cast<uiengine::TabSet*>(document->get_element_by_id("config_tabset"));
    });
}

void close_config_menu() {
    UiMutexHold lock;
    // Reached from menu events as well as from shell threads, hence the hold.
    if (!graphics_options_changed()) {
        ui_shell().save_config();
        hide_config_menu();
        return;
    }
    // The menu stays up until the prompt is answered. The answers run later, outside this hold, so
    // each takes its own.
    open_choice_prompt(
        "Graphics options have changed", "Would you like to apply or discard the changes?", "Apply", "Discard",
        [] {
            UiMutexHold inner;
            veskor::apply_graphics_config(state.edit_copy);
            mark_all_menu_variables(MenuModel::graphics);
            ui_shell().save_config();
            hide_config_menu();
        },
        [] {
            UiMutexHold inner;
            // Discarding means reading the live configuration back over the copy, after which the
            // two compare equal.
            state.edit_copy = veskor::read_graphics_config();
            mark_all_menu_variables(MenuModel::graphics);
            ui_shell().save_config();
            hide_config_menu();
        },
        ButtonStyle::Success, ButtonStyle::Danger, 1);
}

void open_quit_game_prompt() {
    open_choice_prompt("Are you sure you want to quit?", "Any progress since your last save will be lost.", "Quit",
                       "Cancel", [] { vantor::request_exit(); }, [] {}, ButtonStyle::Danger, ButtonStyle::Tertiary, 1);
}

void toggle_fullscreen() {
    UiMutexHold lock;
    state.edit_copy.wm_option = state.edit_copy.wm_option == WindowMode::Windowed ? WindowMode::Fullscreen : WindowMode::Windowed;
    // Applies the whole copy, so other pending graphics edits go live together with the window
    // mode.
    veskor::apply_graphics_config(state.edit_copy);
    mark_menu_variable(MenuModel::graphics, "wm_option");
}

void window_stayed_windowed() {
    UiMutexHold lock;
    state.edit_copy.wm_option = WindowMode::Windowed;
    // Starts from the live configuration instead of the copy, so a resolution edited but not
    // applied stays in the copy alone.
    GraphicsConfig live = veskor::read_graphics_config();
    if (live.wm_option != WindowMode::Windowed) {
        live.wm_option = WindowMode::Windowed;
        veskor::apply_graphics_config(live);
    }
    mark_menu_variable(MenuModel::graphics, "wm_option");
}

void on_graphics_init(std::uint32_t msaa_support, bool sample_positions) {
    UiMutexHold lock;
    // The support level is a step, not a sample count: 0 gives none, 1 gives 2x, 2 adds 4x and 3
    // or more adds 8x.
    state.msaa2x_supported = msaa_support > 0;
    state.msaa4x_supported = msaa_support >= 2;
    state.msaa8x_supported = msaa_support >= 3;
    state.sample_positions_supported = sample_positions;
    // Replaces whatever the copy held before the renderer came up, so every graphics variable is
    // marked.
    state.edit_copy = veskor::read_graphics_config();
    mark_all_menu_variables(MenuModel::graphics);
}

int get_scanned_input_index() {
    UiMutexHold lock;
    return state.active_binding_input;
}

void finish_input_binding_scan(std::uint64_t scanned) {
    UiMutexHold lock;
    // A result that arrives after a cancel finds -1 here and is dropped, leaving the bindings
    // alone.
    if (state.active_binding_input < 0 || state.active_binding_slot < 0) return;
    // Two 32-bit halves in one word: 0x0000000500000002 gives 2 for the first field and 5 for the
    // second, which is signed.
    const UiInputBinding binding{static_cast<std::uint32_t>(scanned), static_cast<std::int32_t>(scanned >> 32)};
    ui_shell().set_input_binding(static_cast<unsigned>(state.active_binding_input),
                                 static_cast<unsigned>(state.active_binding_slot), state.keyboard_device, binding);
    // Cleared only after the binding is stored, since the call above needs both indices.
    state.active_binding_input = -1;
    state.active_binding_slot = -1;
    mark_binding_scan_variables();
}

void cancel_input_binding_scan() {
    UiMutexHold lock;
    ui_shell().stop_input_scan();
    state.active_binding_input = -1;
    state.active_binding_slot = -1;
    mark_binding_scan_variables();
}

void set_nav_help_focus_state(bool controller) {
    UiMutexHold lock;
    // Repeated reports of the same device cost nothing; only a switch re-evaluates the hints.
    if (controller == state.controller_navigation) return;
    state.controller_navigation = controller;
    mark_all_menu_variables(MenuModel::nav_help);
    // The apply hint lives in the graphics model but also depends on the navigation device.
    mark_menu_variable(MenuModel::graphics, "gfx_help__apply");
}

GraphicsConfig& graphics_edit_copy() {
    return state.edit_copy;
}

}  // namespace vantorui
