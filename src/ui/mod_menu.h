#pragma once
// The settings menu's mods tab: the installed mods of the game in load
// order, the selected one in the details panel, enabling and disabling,
// dragging a mod to another place in the load order, its configuration
// sub-menu, installing mods from files, rescanning the mods folder and
// opening it in the file browser.
//
// The menu is the tag "vantor-mod-menu" of the settings document; there is
// one per process. Everything it does runs on the thread that has the
// settings menu's context open; the two requests other threads make
// (`request_mod_menu_refresh`, `refresh_mod_menu`) only set flags and queue
// an update, so the list is always rebuilt on the UI thread. A rescan reads
// every archive of the folder, so it runs on a worker thread of its own and
// the list is rebuilt when it is done.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "config_sub_menu.h"
#include "mod_details_panel.h"
#include "mod_entry.h"
#include "ui/ui_services.h"
#include "uiengine/element.h"
#include "vantor/mods/mod_context.h"

namespace vantorui {

class ModMenu : public Element {
public:
    explicit ModMenu(Element* parent);
    ~ModMenu() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModMenu"; }

    void create_mod_list();
    void refresh_mods(bool rescan);
    void mod_selected(std::int32_t index);
    void mod_toggled(bool enabled);
    void mod_dragged(std::uint32_t index, const EventDrag& drag);
    void mod_configure_requested();
    bool handle_special_config_options(const vantor::mods::ConfigOption& option,
                                       const vantor::mods::ModConfigValue& value);
    void mod_enum_option_changed(const std::string& option_id, std::uint32_t index);
    void mod_number_option_changed(const std::string& option_id, double value);
    void mod_string_option_changed(const std::string& option_id, const std::string& value);
    void open_install_dialog();
    // Makes the configuration sub-menu's context, once the settings
    // document (`settings`) has loaded and with no context open.
    void make_sub_menu(ContextId settings);

    // Whether `active_mod_index` names a listed mod.
    bool has_valid_selection() const;
    bool drag_in_progress() const { return dragged_row >= 0; }
    bool rescan_running() const { return rescan_thread.joinable(); }

    Container* body = nullptr;
    Container* list_column = nullptr;
    ScrollContainer* list = nullptr;
    ModDetailsPanel* details_panel = nullptr;
    Container* empty_state = nullptr;
    Container* footer = nullptr;
    Button* install_button = nullptr;
    Button* refresh_button = nullptr;
    Button* open_folder_button = nullptr;
    std::int32_t active_mod_index = -1;
    std::vector<ModEntryButton*> mod_entry_buttons;
    std::vector<ModEntrySpacer*> mod_entry_spacers;
    std::vector<float> mod_entry_middles;
    ModEntryView* floating_entry_view = nullptr;
    float drag_start_x = 0.0f;
    float drag_start_y = 0.0f;
    float drag_view_start_left = 0.0f;
    float drag_view_start_top = 0.0f;
    std::uint32_t drag_index = 0;
    // The row being dragged; -1 while no drag runs.
    std::int32_t dragged_row = -1;
    std::vector<vantor::mods::ModDetails> mod_details;
    std::unordered_set<std::string> loaded_thumbnails;
    std::string game_mod_id;
    bool refresh_pending = false;
    bool rescan_pending = false;
    // Rescans begun since the menu was made (the Refresh button's and those
    // asked through `request_mod_menu_refresh`).
    std::uint32_t rescans_begun = 0;
    ConfigSubMenu* config_sub_menu = nullptr;

private:
    void show_mod_in_view(ModEntryView& view, const vantor::mods::ModDetails& details);
    void cancel_drag();
    void start_rescan();
    void finish_rescan();

    std::thread rescan_thread;
    std::atomic<bool> rescan_done{false};
};

// The tag "vantor-mod-menu": builds the process's mod menu in the context
// open while the settings document loads.
class ElementModMenu : public uiengine::Element {
public:
    explicit ElementModMenu(std::string_view tag);
    ~ElementModMenu() override;
};

// Puts the two tags' factories in the custom element table; before the
// settings document loads.
void install_mod_menu_elements();

// The one menu; null until the settings document made it and after the UI
// shut down.
ModMenu* get_mod_menu();

// The menu's configuration sub-menu, made once the settings document that
// holds the menu has loaded into `settings`; with no context open.
void make_mod_sub_menu(ContextId settings);

void request_mod_menu_refresh(bool rescan);
// The game state may have changed: the menu looks again at its next update.
void refresh_mod_menu();
ContextId get_config_sub_menu_context_id();
void focus_mod_configure_button();
// Down from a settings tab lands on the first mod row while there is one.
void update_mod_tab_navigation();
std::string get_mod_thumbnail_name(const vantor::mods::ModDetails& details);
// The file browser on the mods folder: "xdg-open" with the path as its one
// argument, never through a shell; started without waiting for it.
void open_mods_folder();

// Where Install hands the chosen files: the UI's services, whose drop_files
// hands them to the installer as a drop would. Null (the default) installs
// nothing.
void set_mod_files_receiver(UiServices* services);

}  // namespace vantorui
