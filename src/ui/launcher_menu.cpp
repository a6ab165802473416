/*
 * Runs the launcher page: it tracks whether the game's ROM is stored, offers a file dialog to pick
 * one, and turns the page's named events into starting the game, opening a settings tab or
 * exiting. The page reads its state through a data model bound to variables at namespace scope, so
 * a change shows only after the variable is also marked. A chosen file is checked and stored on
 * the dialog's own thread, and the result comes back under the UI mutex.
 */
#include "launcher_menu.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "config_menu.h"
#include "halden/games.h"
#include "hostos/thread.h"
#include "menu_models.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "ui_context.h"
#include "ui_event_listeners.h"
#include "uiengine/context.h"
#include "uiengine/data_model.h"
#include "vantor/rom.h"
#include "vantor/runtime.h"

namespace vantorui {

namespace {

ContextId launcher_context = ContextId::none();
// Read by the frame, written under the UI mutex.
bool rom_valid = false;
// Kept at namespace scope because the data model is given its address, not a copy.
std::string version_text;
std::atomic<bool> dialog_open{false};

// Also reached from a page event, where the frame may already hold the UI mutex; that mutex is
// recursive, so locking it again here does not block.
void set_rom_valid() {
    std::lock_guard lock(ui_mutex());
    rom_valid = true;
    mark_menu_variable(MenuModel::launcher, "tl_rom_valid");
}

// On the dialog thread: the store reads and hashes the whole file, which
// must not stop the frames.
void take_chosen_rom(bool success, const std::filesystem::path& path) {
    if (!success) return;
    const std::uint32_t code = vantor::store_chosen_rom(path, launcher_game_id());
    if (code == vantor::rom_accepted) {
        set_rom_valid();
        return;
    }
    const std::string_view text = rom_choice_message(code);
    // An unlisted code gives an empty text, and then no box appears.
    if (!text.empty()) message_box(std::string(text).c_str());
}

// Hiding comes before showing, as the reverse order would hide the settings menu too.
void open_settings_on(int tab) {
    set_config_menu_tab(tab);
    hide_all_contexts();
    show_context(get_config_menu_context_id());
}

}  // namespace

std::unique_ptr<MenuController> LauncherMenu::create() {
    // Settled before the model is bound, so the page starts with the right state.
    rom_valid = vantor::stored_rom_ok(launcher_game_id());
    return std::make_unique<LauncherMenu>();
}

LauncherMenu::~LauncherMenu() {
    std::lock_guard lock(ui_mutex());
    set_menu_model(MenuModel::launcher, nullptr);
    launcher_context = ContextId::none();
}

void LauncherMenu::load_document() {
    launcher_context = create_context_from_file(ui_shell().asset_path("ui/launcher.rml"));
}

void LauncherMenu::register_events(UiEventListenerInstancer& instancer) {
    register_event(instancer, "select_rom", [](const std::string&, uiengine::Event&) { select_rom(); });
    register_event(instancer, "rom_selected", [](const std::string&, uiengine::Event&) { set_rom_valid(); });
    register_event(instancer, "start_game", [](const std::string&, uiengine::Event&) {
        vantor::begin_game(launcher_game_id());
        hide_all_contexts();
    });
    register_event(instancer, "open_controls", [](const std::string&, uiengine::Event&) { open_settings_on(1); });
    register_event(instancer, "open_settings", [](const std::string&, uiengine::Event&) { open_settings_on(0); });
    register_event(instancer, "open_mods", [](const std::string&, uiengine::Event&) { open_settings_on(4); });
    register_event(instancer, "exit_game", [](const std::string&, uiengine::Event&) { vantor::request_exit(); });
}

void LauncherMenu::make_bindings(uiengine::Context& context) {
    uiengine::DataModel* model = context.create_data_model("launcher_model");
    if (model == nullptr) return;
    model->bind("tl_rom_valid", &rom_valid);
    version_text = vantor::runtime_project_version().to_string();
    model->bind("version_number", &version_text);
    set_menu_model(MenuModel::launcher, model);
}

ContextId get_launcher_context_id() {
    return launcher_context;
}

// The first registered game, or an empty string when none is registered.
std::string launcher_game_id() {
    const std::vector<std::string> ids = vantor::registered_game_ids();
    return ids.empty() ? std::string() : ids.front();
}

bool launcher_rom_valid() {
    std::lock_guard lock(ui_mutex());
    return rom_valid;
}

std::string_view rom_choice_message(std::uint32_t code) {
    switch (code) {
        case vantor::rom_unreadable: return "Failed to open ROM file.";
        case vantor::rom_not_an_image: return "This is not a valid ROM file.";
        case vantor::rom_other_game: return "This ROM is not the correct game.";
        case 4: return "This game isn't supported yet.";
        case vantor::rom_other_version:
            return "This ROM is the correct game, but the wrong version.\n"
                   "This project requires the NTSC-U N64 version of the game.";
        case vantor::rom_game_unknown: return "An unknown error has occurred.";
        // The image matched, but its copy could not be kept: without a word
        // the player would think it was taken.
        case vantor::rom_store_failed: return "Failed to store the ROM file.";
        default: return {};
    }
}

// Runs one body at a time: the exchange from false to true succeeds for a single caller, and a
// second call before the first body ends returns false and drops its body. True means the thread
// was started, not that a file was chosen.
bool run_on_dialog_thread(std::function<void()> body) {
    bool expected = false;
    if (!dialog_open.compare_exchange_strong(expected, true)) return false;
    // Detached: a dialog left open at exit must not hold the program.
    std::thread([body = std::move(body)] {
        hostos::set_current_thread_name("UI File Dialog");
        body();
        // Cleared after the body returns, so for a ROM the storing counts as part of the open
        // dialog.
        dialog_open.store(false);
    }).detach();
    return true;
}

bool file_dialog_open() {
    return dialog_open.load();
}

// The dialog blocks its calling thread until the player closes it, hence the separate thread.
bool select_rom() {
    return run_on_dialog_thread([] { ui_shell().open_file_dialog(take_chosen_rom); });
}

}  // namespace vantorui
