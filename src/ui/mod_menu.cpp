/*
 * Builds the mods page of the settings menu: a scrolling list of mods that can be dragged into a
 * new order, a panel for the selected mod, and a footer with install, refresh and folder buttons.
 * Requests from outside only set flags and queue an update; the Update event then does the work
 * with the menu's context open. A rescan runs on a worker thread that touches no UI element, and
 * the Update handler polls it, joins it and rebuilds the list. Rows, spacers and mod details are
 * parallel lists tied together by index, so they are rebuilt together, and the selection is an
 * index into them. Option changes go straight to the mod system's stored settings for the selected
 * mod.
 */
#include "mod_menu.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "config_menu.h"
#include "custom_elements.h"
#include "halden/games.h"
#include "hostos/spawn.h"
#include "launcher_menu.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "ui_context.h"
#include "uiengine/document.h"
#include "uiengine/tabset.h"
#include "vantor/mod_access.h"

namespace vantorui {

namespace {

using vantor::mods::ConfigOption;
using vantor::mods::ConfigOptionType;
using vantor::mods::ModConfigValue;
using vantor::mods::ModDetails;

// Compared with the tab set's active_tab(), so it has to follow the position of the mods tab in
// the settings document.
constexpr int mods_tab = 4;

// Set when the page's element is created and cleared by the menu's own destructor. It owns
// nothing; the context holds the menu.
std::atomic<ModMenu*> the_menu{nullptr};
// None until make_sub_menu has created the configuration page, and none again once the current
// menu is gone.
std::atomic<ContextId> sub_menu_context{ContextId::none()};
// Atomic because the install dialog's callback reads it from outside the menu's own code path.
// Null means chosen files are dropped without a word.
std::atomic<UiServices*> files_receiver{nullptr};

// Ownership goes to the context that is open now, so one must be open, and the returned pointer is
// only a view that lasts as long as that context keeps the element.
template <typename T, typename... Args>
T* add_child(Args&&... args) {
    return get_current_context().add(std::make_unique<T>(std::forward<Args>(args)...));
}

// Runs `body` with `context` open on this thread, whatever the thread had
// open before; that context is open again afterwards.
template <typename F>
void with_context_open(ContextId context, F body) {
    // Puts aside whatever this thread has open before opening another context, so two are not held
    // at once. A none id means nothing was open and nothing needs restoring.
    const ContextId previous = try_close_current_context();
    context.open();
    body();
    context.close();
    if (!previous.is_none()) previous.open();
}

// The game the launcher starts is the program's one registration.
std::string program_mod_game_id() {
    const std::string game = launcher_game_id();
    if (game.empty()) return {};
    const std::optional<vantor::GameRegistration> registration = vantor::find_game_registration(game);
    return registration ? registration->mod_game_id : std::string();
}

// A mod counts as on when it was enabled directly or when the mod system enabled it by itself; the
// dimming of rows rests on this, not on the stored switch alone.
bool mod_is_on(const std::string& mod_id) { return vantor::mod_enabled(mod_id) || vantor::mod_auto_enabled(mod_id); }

// The value a row shows: the stored one when it has the kind the option's
// type needs, the option's default when it holds another kind (a value
// kept from an older schema), and none when nothing is stored.
ModConfigValue value_for_row(const ConfigOption& option, const ModConfigValue& stored) {
    // Nothing stored stays nothing: the default is not filled in here, and the caller then leaves
    // the option out of the page.
    if (std::holds_alternative<std::monostate>(stored)) return stored;
    // The stored kind is checked against the option's type. A Number option with 2.5 stored
    // returns 2.5; the same option with a string stored falls through to its default_value.
    switch (option.type) {
        case ConfigOptionType::Enum:
            if (std::holds_alternative<std::uint32_t>(stored)) return stored;
            if (const auto* e = std::get_if<vantor::mods::ConfigOptionEnum>(&option.data)) return e->default_value;
            break;
        case ConfigOptionType::Number:
            if (std::holds_alternative<double>(stored)) return stored;
            if (const auto* n = std::get_if<vantor::mods::ConfigOptionNumber>(&option.data)) return n->default_value;
            break;
        case ConfigOptionType::String:
            if (std::holds_alternative<std::string>(stored)) return stored;
            if (const auto* s = std::get_if<vantor::mods::ConfigOptionString>(&option.data)) return s->default_value;
            break;
    }
    // Reached when the stored kind is wrong and the option's data does not match its type either,
    // so there is no default to take. The caller skips such an option.
    return std::monostate{};
}

// Looks at direct children only and returns the first match, or null; deeper elements with the
// same tag are not found.
uiengine::Element* find_child_by_tag(uiengine::Element& parent, std::string_view tag) {
    for (const auto& child : parent.children()) {
        if (child->tag() == tag) return child.get();
    }
    return nullptr;
}

}  // namespace

// Lays out the page but lists no mods; the rows come with the first refresh. The body and the
// empty state are alternatives, and create_mod_list decides which of them is displayed.
ModMenu::ModMenu(Element* parent) : Element(parent, 0, "div", false), game_mod_id(program_mod_game_id()) {
    set_display(Display::Flex);
    set_flex(1, 1, 100, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::FlexStart);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);

    body = add_child<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    body->set_flex(1, 1, 100, Unit::Percent);
    body->set_width(100, Unit::Percent);
    body->set_height(100, Unit::Percent);

    list_column = add_child<Container>(body, FlexDirection::Column, JustifyContent::Center, 0u);
    list_column->set_display(Display::Block);
    list_column->set_flex_basis(100, Unit::Percent);
    list_column->set_align_items(AlignItems::Center);
    list_column->set_height(100, Unit::Percent);
    list_column->set_background_color({0, 0, 0, 89});
    list_column->set_border_bottom_left_radius(16, Unit::Dp);

    list = add_child<ScrollContainer>(list_column, ScrollDirection::Vertical);

    details_panel = add_child<ModDetailsPanel>(body);
    details_panel->set_mod_toggled_callback([this](bool enabled) { mod_toggled(enabled); });
    details_panel->set_mod_configure_pressed_callback([this] { mod_configure_requested(); });

    empty_state = add_child<Container>(this, FlexDirection::Column, JustifyContent::SpaceBetween, 0u);
    empty_state->set_flex(1, 1, 100, Unit::Percent);
    empty_state->set_display(Display::None);
    // The empty elements before and after the label make SpaceBetween put the label in the middle:
    // they take the two ends of the column.
    add_child<Element>(empty_state, 0u, "div", false);
    add_child<Label>(empty_state, "You have no mods. Go get some!", LabelStyle::ExtraLarge);
    add_child<Element>(empty_state, 0u, "div", false);

    footer = add_child<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    footer->set_width(100, Unit::Percent);
    footer->set_align_items(AlignItems::Center);
    footer->set_background_color({0, 0, 0, 89});
    footer->set_border_top_width(1.1f, Unit::Dp);
    footer->set_border_top_color({255, 255, 255, 25});
    footer->set_padding(20, Unit::Dp);
    footer->set_gap(20, Unit::Dp);
    footer->set_border_bottom_left_radius(16, Unit::Dp);
    footer->set_border_bottom_right_radius(16, Unit::Dp);

    install_button = add_child<Button>(footer, "Install Mods", ButtonStyle::Primary);
    install_button->add_pressed_callback([this] { open_install_dialog(); });
    // An empty element that takes all the free width, so Install Mods stays at the left while the
    // buttons added after it end up at the right.
    Element* push = add_child<Element>(footer, 0u, "div", false);
    push->set_flex_grow(1);
    push->set_flex_shrink(0);
    push->set_flex_basis_auto();
    refresh_button = add_child<Button>(footer, "Refresh", ButtonStyle::Primary);
    refresh_button->add_pressed_callback([this] { refresh_mods(true); });
    // A starting target for a page without a selection; mod_selected points it at the panel's
    // controls when there are any to reach.
    refresh_button->set_nav_manual(NavDirection::Up, "#tab_mods");
    open_folder_button = add_child<Button>(footer, "Open Mods Folder", ButtonStyle::Primary);
    open_folder_button->add_pressed_callback([] { open_mods_folder(); });
    open_folder_button->set_nav_manual(NavDirection::Up, "#tab_mods");

    // The copy of a row that follows the pointer during a drag. It is a child of the menu and not
    // of the list, so rebuilding the list does not destroy it, and being absolute it takes no room
    // in the layout.
    floating_entry_view = add_child<ModEntryView>(this);
    floating_entry_view->set_display(Display::None);
    floating_entry_view->set_position(Position::Absolute);
    floating_entry_view->set_style_enabled("checked", true);

}

// Not in the constructor: that runs while the settings document is read,
// under the engine's lock, and a context opened there would take its mutex
// after the engine's, the reverse of every other open.
void ModMenu::make_sub_menu(ContextId settings) {
    // The new context is opened directly, without putting another one aside, so the caller comes
    // here with none open on this thread. `settings` has to be the context this menu lives in,
    // because its configure button is changed there.
    const ContextId sub = create_context_from_file(ui_shell().asset_path("ui/config_sub_menu.rml"));
    sub_menu_context.store(sub);
    sub.open();
    uiengine::ElementDocument* document = sub.get_document();
    // Null both when the id is missing and when the element has another type; config_sub_menu then
    // stays null, which mod_selected and mod_configure_requested both check.
    auto* element = dynamic_cast<ElementConfigSubMenu*>(document->get_element_by_id("config_sub_menu"));
    if (element != nullptr) config_sub_menu = element->get_config_sub_menu();
    // Closed before the settings context is opened further down, so that one is never opened
    // inside the other.
    sub.close();
    if (config_sub_menu == nullptr) {
        std::printf("[aesk] The mod configuration document has no element \"config_sub_menu\"; mods cannot be "
                    "configured.\n");
        std::fflush(stdout);
        settings.open();
        details_panel->configure_button->set_enabled(false);
        settings.close();
    }
}

ModMenu::~ModMenu() {
    ModMenu* self = this;
    // Clears the shared pointer only if it still names this menu, so a newer menu that has already
    // registered keeps its place and its sub menu. The exchange needs a modifiable variable for
    // the expected value, hence `self`.
    if (the_menu.compare_exchange_strong(self, nullptr)) sub_menu_context.store(ContextId::none());
    // The worker writes to a member of this object, and destroying a joinable std::thread ends the
    // program. Closing the page can therefore wait for a running scan.
    if (rescan_thread.joinable()) rescan_thread.join();
}

bool ModMenu::has_valid_selection() const {
    // The sign is tested before the casts, as -1 would become a huge unsigned number. Both lists
    // are checked because callers index either one: with two mods, 0 and 1 are valid, while -1 and
    // 2 are not.
    return active_mod_index >= 0 && static_cast<std::size_t>(active_mod_index) < mod_details.size() &&
           static_cast<std::size_t>(active_mod_index) < mod_entry_buttons.size();
}

// Fills list rows and the floating view alike, so a dragged mod looks the same as in its row.
void ModMenu::show_mod_in_view(ModEntryView& view, const ModDetails& details) {
    view.name_label->set_text(details.display_name);
    view.description_label->set_text(details.short_description);
    view.thumbnail_image->set_src(get_mod_thumbnail_name(details));
    view.set_opacity(mod_is_on(details.mod_id) ? 1.0f : 0.5f);
}

// The rows under a drag are about to go: the drag ends where it is, with
// nothing moved.
void ModMenu::cancel_drag() {
    // With -1 stored, later Move and End events of the same drag fail their check against
    // dragged_row and do nothing.
    if (dragged_row < 0) return;
    dragged_row = -1;
    floating_entry_view->set_display(Display::None);
}

void ModMenu::create_mod_list() {
    // Ends the drag first, while the spacers and rows it refers to still exist. The pointer lists
    // are emptied right after the children, since their entries would otherwise point at removed
    // elements.
    cancel_drag();
    list->clear_children();
    mod_entry_buttons.clear();
    mod_entry_spacers.clear();
    for (std::size_t i = 0; i < mod_details.size(); ++i) {
        const ModDetails& details = mod_details[i];
        const std::vector<char>& bytes = vantor::mod_thumbnail(details.mod_id);
        const std::string name = get_mod_thumbnail_name(details);
        // A mod without thumbnail bytes still gets the name as its image source, but nothing is
        // queued or remembered under it, so there is nothing to release later.
        if (!bytes.empty()) {
            queue_image_from_bytes(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            loaded_thumbnails.insert(name);
        }
        // One spacer goes above each row and one more after the last, so spacer i is the gap above
        // row i. Three rows have spacers 0 to 3, and 3 is the gap at the end of the list;
        // mod_dragged counts on this.
        mod_entry_spacers.push_back(add_child<ModEntrySpacer>(list));
        auto* row = add_child<ModEntryButton>(list, static_cast<std::uint32_t>(i));
        // The callbacks know a row only by its index, which stays right because reordering
        // rewrites what the rows show and leaves the rows themselves in place.
        row->selected_callback = [this](std::uint32_t index) { mod_selected(static_cast<std::int32_t>(index)); };
        row->dragged_callback = [this](std::uint32_t index, const EventDrag& drag) { mod_dragged(index, drag); };
        show_mod_in_view(*row->view, details);
        mod_entry_buttons.push_back(row);
    }
    if (!mod_entry_buttons.empty()) {
        mod_entry_buttons.front()->set_nav_manual(NavDirection::Up, "#tab_mods");
        mod_entry_buttons.back()->set_nav(NavDirection::Down, install_button);
        install_button->set_nav(NavDirection::Up, mod_entry_buttons.back());
    } else {
        install_button->set_nav_manual(NavDirection::Up, "#tab_mods");
    }
    // The down target is set on all tabs at once, so it is pointed at the first mod only while the
    // mods tab is the active one.
    if (uiengine::TabSet* tabs = get_config_tabset(); tabs != nullptr && tabs->active_tab() == mods_tab) {
        update_mod_tab_navigation();
    }
    mod_entry_spacers.push_back(add_child<ModEntrySpacer>(list));
    // Sized here so that a drag can write by index; the zeros are replaced with measured positions
    // when a drag begins.
    mod_entry_middles.assign(mod_entry_buttons.size(), 0.0f);
    const bool any = !mod_details.empty();
    body->set_display(any ? Display::Flex : Display::None);
    empty_state->set_display(any ? Display::None : Display::Flex);
    // The old index belonged to the previous rows. Resetting it keeps mod_selected from clearing
    // the highlight of an unrelated new row; after a rebuild the first mod is selected.
    active_mod_index = -1;
    if (any) mod_selected(0);
}

// With `rescan` true this only starts the worker, and the list stays as it is; finish_rescan comes
// back with false to do the rebuild. With false it rebuilds at once from what the mod system
// knows.
void ModMenu::refresh_mods(bool rescan) {
    if (rescan) {
        start_rescan();
        return;
    }
    // Released before create_mod_list queues images again under the same names, so a thumbnail
    // changed on disk can replace the old one.
    for (const std::string& name : loaded_thumbnails) release_image(name);
    mod_details = vantor::all_mod_details(game_mod_id);
    // Names of mods no longer listed are released above and kept no longer.
    std::unordered_set<std::string> listed;
    for (const ModDetails& details : mod_details) listed.insert(get_mod_thumbnail_name(details));
    std::erase_if(loaded_thumbnails, [&](const std::string& name) { return listed.count(name) == 0; });
    create_mod_list();
}

void ModMenu::start_rescan() {
    // The thread stays joinable after its work is done, until finish_rescan joins it. Starting
    // another before that would assign to a joinable std::thread, which ends the program.
    if (rescan_thread.joinable()) {
        // The folder may have changed after the running scan read it: one
        // more scan follows it.
        refresh_pending = true;
        rescan_pending = true;
        return;
    }
    ++rescans_begun;
    refresh_button->set_enabled(false);
    // Reset before the thread starts: a leftover true from the last scan would make the next
    // update join a worker that is still scanning and hold up the UI.
    rescan_done.store(false);
    rescan_thread = std::thread([this] {
        vantor::rescan_mod_folder();
        // The worker's last step, so the join that follows in finish_rescan has next to nothing to
        // wait for.
        rescan_done.store(true);
    });
    // Starts the polling: process_event queues another update each time until it sees rescan_done.
    queue_update();
}

void ModMenu::finish_rescan() {
    // After the join the thread is no longer joinable, which is what lets start_rescan begin
    // another scan.
    rescan_thread.join();
    // A game may have started during the scan, and the button must then stay disabled.
    refresh_button->set_enabled(!vantor::game_has_started());
    refresh_mods(false);
}

void ModMenu::mod_selected(std::int32_t index) {
    // The index can be -1 after a rebuild, so the old highlight is removed only from a row that
    // exists.
    if (active_mod_index >= 0 && static_cast<std::size_t>(active_mod_index) < mod_entry_buttons.size()) {
        mod_entry_buttons[static_cast<std::size_t>(active_mod_index)]->view->set_style_enabled("checked", false);
    }
    active_mod_index = index;
    // The index is stored even when it is out of range; the selection then counts as invalid and
    // the other handlers return early.
    if (!has_valid_selection()) return;
    const ModDetails& details = mod_details[static_cast<std::size_t>(index)];
    ModEntryButton* row = mod_entry_buttons[static_cast<std::size_t>(index)];
    const bool required = vantor::mod_auto_enabled(details.mod_id);
    const bool checked = vantor::mod_enabled(details.mod_id) || required;
    // A required mod cannot be switched at all. Any other can be switched until a game starts, and
    // afterwards only if it is runtime_toggleable.
    const bool toggle_enabled = !required && (details.runtime_toggleable || !vantor::game_has_started());
    // The configure button needs both a configuration page and at least one option in the mod's
    // schema.
    const bool configurable = config_sub_menu != nullptr && !vantor::mod_config_schema(details.mod_id).options.empty();
    details_panel->set_mod_details(details, get_mod_thumbnail_name(details), checked, toggle_enabled, required,
                                   configurable);
    row->view->set_style_enabled("checked", true);
    details_panel->setup_mod_navigation(row);
    Element* configure = details_panel->configure_button;
    Element* toggle = details_panel->enable_toggle;
    // Directional navigation must lead only to controls that can be used. Moving right from the
    // row prefers the toggle, moving up from the footer prefers the configure button; with neither
    // available, the footer leads to the tab and the row leads nowhere.
    if (configurable) {
        refresh_button->set_nav(NavDirection::Up, configure);
        open_folder_button->set_nav(NavDirection::Up, configure);
        row->set_nav(NavDirection::Right, toggle_enabled ? toggle : configure);
    } else if (toggle_enabled) {
        refresh_button->set_nav(NavDirection::Up, toggle);
        open_folder_button->set_nav(NavDirection::Up, toggle);
        row->set_nav(NavDirection::Right, toggle);
    } else {
        refresh_button->set_nav_manual(NavDirection::Up, "#tab_mods");
        open_folder_button->set_nav_manual(NavDirection::Up, "#tab_mods");
        row->set_nav_none(NavDirection::Right);
    }
}

void ModMenu::mod_toggled(bool enabled) {
    if (!has_valid_selection()) return;
    vantor::set_mod_enabled(mod_details[static_cast<std::size_t>(active_mod_index)].mod_id, enabled);
    // All rows are looked at again, not just the toggled one, because mod_is_on also counts mods
    // enabled automatically.
    for (std::size_t i = 0; i < mod_entry_buttons.size() && i < mod_details.size(); ++i) {
        mod_entry_buttons[i]->view->set_opacity(mod_is_on(mod_details[i].mod_id) ? 1.0f : 0.5f);
    }
}

void ModMenu::mod_dragged(std::uint32_t index, const EventDrag& drag) {
    // A row of a list that has since been rebuilt, or a drag the rebuild
    // ended: nothing to move.
    if (index >= mod_entry_buttons.size() || index >= mod_details.size()) return;
    const std::size_t rows = mod_entry_buttons.size();
    switch (drag.phase) {
        case DragPhase::Begin: {
            // Measured before the row is hidden and its gap opened, since both shift the layout.
            // The middles are then kept for the whole drag, so gaps opening and closing do not
            // move the targets under the pointer.
            for (std::size_t i = 0; i < rows; ++i) {
                ModEntryButton* r = mod_entry_buttons[i];
                mod_entry_middles[i] = r->get_absolute_top() + r->get_client_height() * 0.5f;
            }
            ModEntryButton* row = mod_entry_buttons[index];
            // Size and position have to be read before display is set to None, after which the row
            // has no box to measure.
            const float width = row->get_client_width();
            const float height = row->get_client_height();
            const float left = row->get_absolute_left();
            const float top = row->get_absolute_top();
            const float menu_left = get_absolute_left();
            row->set_display(Display::None);
            row->view->set_style_enabled("focus", false);
            row->view->queue_update();
            floating_entry_view->set_display(Display::Flex);
            show_mod_in_view(*floating_entry_view, mod_details[index]);
            // The menu's left edge is subtracted because the floating view is placed relative to
            // the menu, while the row's position is absolute.
            const float start_left = left - menu_left;
            const float start_top = top - height * 0.5f;
            floating_entry_view->set_left(start_left, Unit::Px);
            floating_entry_view->set_top(start_top, Unit::Px);
            floating_entry_view->set_width(width, Unit::Px);
            floating_entry_view->set_height(height, Unit::Px);
            drag_start_x = drag.x;
            drag_start_y = drag.y;
            drag_view_start_left = start_left;
            drag_view_start_top = start_top;
            drag_index = index;
            dragged_row = static_cast<std::int32_t>(index);
            // Snapped open without animation, so the gap takes the hidden row's place at once and
            // the rows below do not jump.
            mod_entry_spacers[index]->snap_to(ModEntrySpacer::open_height);
            break;
        }
        case DragPhase::Move: {
            // Ignores a drag that a rebuild has ended, and one of another row than the one picked
            // up.
            if (dragged_row != static_cast<std::int32_t>(index)) return;
            // The first middle below the pointer; one equal to it counts as above.
            const auto first_below = std::upper_bound(mod_entry_middles.begin(), mod_entry_middles.end(), drag.y);
            // The number of middles at or above the pointer, which is also the spacer to open.
            // With middles 50, 150 and 250, a pointer at 160 gives 2, the gap above the third row;
            // below 250 it gives 3, the last spacer.
            const auto target = static_cast<std::uint32_t>(first_below - mod_entry_middles.begin());
            floating_entry_view->set_left(drag.x - drag_start_x + drag_view_start_left, Unit::Px);
            floating_entry_view->set_top(drag.y - drag_start_y + drag_view_start_top, Unit::Px);
            // Unchanged gap: the spacer animations are left running instead of being started
            // again.
            if (target == drag_index) return;
            mod_entry_spacers[drag_index]->move_to(0.0f);
            mod_entry_spacers[target]->move_to(ModEntrySpacer::open_height);
            drag_index = target;
            break;
        }
        case DragPhase::End: {
            if (dragged_row != static_cast<std::int32_t>(index)) return;
            dragged_row = -1;
            ModEntryButton* row = mod_entry_buttons[index];
            row->set_display(Display::Block);
            row->view->set_style_enabled("checked", false);
            // Uses drag_index while it still names a spacer; the next step turns it into a
            // position in the list.
            mod_entry_spacers[drag_index]->snap_to(0.0f);
            floating_entry_view->set_display(Display::None);
            // Gaps are counted with the dragged row still in the list, so a gap below it is one
            // too high once the row is taken out. Dragging row 0 of A, B, C to gap 2 gives
            // position 1, hence B, A, C; gaps 0 and 1 both leave it where it was.
            if (drag_index > index) --drag_index;
            vantor::move_mod_in_order(game_mod_id, mod_details[index].mod_id, drag_index);
            mod_details = vantor::all_mod_details(game_mod_id);
            // The row elements keep their places and only their contents are rewritten in the new
            // order. Both bounds are checked because the fresh list may be shorter than the rows
            // on screen.
            for (std::size_t i = 0; i < rows && i < mod_details.size(); ++i) {
                show_mod_in_view(*mod_entry_buttons[i]->view, mod_details[i]);
            }
            // The scan may have lost mods meanwhile; the selection follows only
            // a row that exists.
            if (drag_index < rows) {
                mod_entry_buttons[drag_index]->view->set_style_enabled("checked", true);
                active_mod_index = static_cast<std::int32_t>(drag_index);
            }
            break;
        }
        default: break;
    }
}

void ModMenu::mod_configure_requested() {
    if (!has_valid_selection() || config_sub_menu == nullptr) return;
    const ModDetails details = mod_details[static_cast<std::size_t>(active_mod_index)];
    const ContextId sub = sub_menu_context.load();
    // The button press arrives in the settings context, but the option controls belong to the
    // configuration page, so its context must be open while they are built.
    with_context_open(sub, [&] {
        config_sub_menu->clear_options();
        // A copy: storing a value may not change the schema, but the
        // reference would not outlive a rescan.
        const vantor::mods::ConfigSchema schema = vantor::mod_config_schema(details.mod_id);
        for (const ConfigOption& option : schema.options) {
            const ModConfigValue value =
                value_for_row(option, vantor::mod_option_value_by_id(details.mod_id, option.id));
            // An option with no value to show gets no row.
            if (std::holds_alternative<std::monostate>(value)) continue;
            if (handle_special_config_options(option, value)) continue;
            switch (option.type) {
                case ConfigOptionType::Enum: {
                    const auto& e = std::get<vantor::mods::ConfigOptionEnum>(option.data);
                    // The callbacks carry the option id but not the mod: a change is stored for
                    // the mod selected at that moment, so the selection has to stay put while this
                    // page is up.
                    config_sub_menu->add_enum_option(
                        option.id, option.name, option.description, std::get<std::uint32_t>(value), e.options,
                        [this](const std::string& id, std::uint32_t index) { mod_enum_option_changed(id, index); });
                    break;
                }
                case ConfigOptionType::Number: {
                    const auto& n = std::get<vantor::mods::ConfigOptionNumber>(option.data);
                    config_sub_menu->add_number_option(
                        option.id, option.name, option.description, std::get<double>(value), n.min, n.max, n.step,
                        n.percent, [this](const std::string& id, double v) { mod_number_option_changed(id, v); });
                    break;
                }
                case ConfigOptionType::String:
                    config_sub_menu->add_string_option(
                        option.id, option.name, option.description, std::get<std::string>(value),
                        [this](const std::string& id, const std::string& v) { mod_string_option_changed(id, v); });
                    break;
            }
        }
        config_sub_menu->set_title(details.display_name);
    });
    hide_context(get_config_menu_context_id());
    show_context(sub);
}

// Returns true only when it has added the control itself; on false the caller adds the ordinary
// one, so an option gets exactly one row.
bool ModMenu::handle_special_config_options(const ConfigOption& option, const ModConfigValue& value) {
    if (!ui_shell().is_texture_pack_enable_option(option)) return false;
    const auto* e = std::get_if<vantor::mods::ConfigOptionEnum>(&option.data);
    const auto* index = std::get_if<std::uint32_t>(&value);
    if (e == nullptr || index == nullptr) return false;
    config_sub_menu->add_enum_option(option.id, option.name, option.description, *index, e->options,
                                     [this](const std::string& id, std::uint32_t chosen) {
                                         // The choice is stored first and the texture pack change
                                         // queued after it. Index 0 disables the pack and every
                                         // other index enables it.
                                         mod_enum_option_changed(id, chosen);
                                         if (!has_valid_selection()) return;
                                         const std::string& mod_id =
                                             mod_details[static_cast<std::size_t>(active_mod_index)].mod_id;
                                         if (chosen != 0) {
                                             ui_shell().queue_secondary_texture_pack_enable(mod_id);
                                         } else {
                                             ui_shell().queue_secondary_texture_pack_disable(mod_id);
                                         }
                                     });
    return true;
}

// This and the two handlers below store at once, with no separate save step. Without a valid
// selection there is no mod to store for, and the change is dropped.
void ModMenu::mod_enum_option_changed(const std::string& option_id, std::uint32_t index) {
    if (!has_valid_selection()) return;
    vantor::store_mod_option(mod_details[static_cast<std::size_t>(active_mod_index)].mod_id, option_id, index);
}

void ModMenu::mod_number_option_changed(const std::string& option_id, double value) {
    if (!has_valid_selection()) return;
    vantor::store_mod_option(mod_details[static_cast<std::size_t>(active_mod_index)].mod_id, option_id, value);
}

void ModMenu::mod_string_option_changed(const std::string& option_id, const std::string& value) {
    if (!has_valid_selection()) return;
    vantor::store_mod_option(mod_details[static_cast<std::size_t>(active_mod_index)].mod_id, option_id,
                             std::string(value));
}

void ModMenu::open_install_dialog() {
    // On the dialog thread: the dialog holds its caller until it is closed,
    // and the frames must go on meanwhile.
    run_on_dialog_thread([] {
        ui_shell().open_file_dialog_multiple([](bool success, const std::vector<std::filesystem::path>& paths) {
            if (!success) return;
            // Read when the dialog closes, not when it opens, so a receiver that has been removed
            // in the meantime is seen as null.
            UiServices* receiver = files_receiver.load();
            if (receiver == nullptr) return;
            // The receiver is called with no context open on this thread, leaving it free to open
            // its own; the earlier one is restored afterwards.
            const ContextId remember = try_close_current_context();
            receiver->drop_files(paths);
            if (!remember.is_none()) remember.open();
        });
    });
}

// The order matters: a finished scan is joined first, so that a rescan waiting behind it can start
// in the same update, and the game state is applied last, over whatever the rebuild enabled.
void ModMenu::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    if (rescan_thread.joinable()) {
        // Joins only after the worker has reported its end, so a frame does not wait for the disk.
        if (rescan_done.load()) {
            finish_rescan();
        } else {
            // Looked at again next frame, until the worker is done.
            queue_update();
        }
    }
    // A rescan asked for while one runs waits for it; a plain rebuild needs
    // no wait.
    if (refresh_pending && !(rescan_pending && rescan_thread.joinable())) {
        const bool rescan = rescan_pending;
        refresh_pending = false;
        rescan_pending = false;
        refresh_mods(rescan);
    }
    const bool started = vantor::game_has_started();
    // Applied on each update after the start, which also covers a rescan begun above; neither
    // button is enabled again while the game counts as started.
    if (started) {
        install_button->set_enabled(false);
        refresh_button->set_enabled(false);
    }
    if (has_valid_selection()) {
        const ModDetails& details = mod_details[static_cast<std::size_t>(active_mod_index)];
        // Checked again here because these conditions can change after the mod was selected. This
        // only disables the toggle; mod_selected is what sets it anew.
        if (vantor::mod_auto_enabled(details.mod_id) || (!details.runtime_toggleable && started)) {
            details_panel->disable_toggle();
        }
    }
}

ElementModMenu::ElementModMenu(std::string_view tag) : uiengine::Element(std::string(tag)) {
    set_property("width", "100%");
    set_property("height", "100%");
    // A temporary handle around this engine element that gives the menu its parent. The menu
    // itself is handed to the open context and outlives the handle.
    vantorui::Element wrapper(this);
    the_menu.store(get_current_context().add(std::make_unique<ModMenu>(&wrapper)));
}

// Nothing to free: the menu belongs to its context and takes itself out of the_menu when it is
// destroyed.
ElementModMenu::~ElementModMenu() = default;

// Has to run before a document using these tags is loaded, since the elements are created while
// the document is read.
void install_mod_menu_elements() {
    set_custom_element_instancer("vantor-mod-menu",
                                 [](std::string_view tag) { return std::make_unique<ElementModMenu>(tag); });
    set_custom_element_instancer("vantor-config-sub-menu",
                                 [](std::string_view tag) { return std::make_unique<ElementConfigSubMenu>(tag); });
}

ModMenu* get_mod_menu() { return the_menu.load(); }

void make_mod_sub_menu(ContextId settings) {
    if (ModMenu* menu = the_menu.load()) menu->make_sub_menu(settings);
}

// The mod menu is built while the settings document loads, before that
// document's context is known: until then there is no context to queue the
// update in, and the settings menu asks for one itself once it has loaded.
// The context is read first, so that a menu read after it is the one built
// in it.
void request_mod_menu_refresh(bool rescan) {
    const ContextId settings = get_config_menu_context_id();
    if (settings.is_none()) return;
    ModMenu* menu = the_menu.load();
    if (menu == nullptr) return;
    // Only flags are set here; the rebuild or scan happens in the menu's next update, so a caller
    // on another thread does not touch the rows itself.
    with_context_open(settings, [&] {
        menu->refresh_pending = true;
        // A rebuild asked for after a rescan does not cancel it.
        menu->rescan_pending = menu->rescan_pending || rescan;
        menu->queue_update();
    });
}

// As above: a game started (or a quit asked for) while the settings menu
// still loads needs nothing here, as its first update reads the game state.
void refresh_mod_menu() {
    const ContextId settings = get_config_menu_context_id();
    if (settings.is_none()) return;
    ModMenu* menu = the_menu.load();
    if (menu == nullptr) return;
    // No flag is set, so the list is left alone and the update just applies the game state to the
    // buttons and the toggle.
    with_context_open(settings, [&] { menu->queue_update(); });
}

ContextId get_config_sub_menu_context_id() { return sub_menu_context.load(); }

// Opens no context itself, so the caller must have the settings context open.
void focus_mod_configure_button() {
    ModMenu* menu = the_menu.load();
    if (menu == nullptr || menu->details_panel == nullptr || menu->details_panel->configure_button == nullptr) return;
    menu->details_panel->configure_button->focus();
}

void update_mod_tab_navigation() {
    ModMenu* menu = the_menu.load();
    if (menu == nullptr) return;
    uiengine::TabSet* tabset = get_config_tabset();
    if (tabset == nullptr) return;
    uiengine::Element* tabs = find_child_by_tag(*tabset, "tabs");
    if (tabs == nullptr) return;
    // Rows are new elements after each rebuild, so the target must be set again then. Without
    // rows, "auto" leaves the choice to the engine.
    const std::string target =
        menu->mod_entry_buttons.empty() ? std::string("auto") : "#" + menu->mod_entry_buttons.front()->get_id();
    for (const auto& tab : tabs->children()) tab->set_property("nav-down", target);
}

// Built from the id alone: "abc" gives "?/mods/abc/thumb". Queueing, showing and releasing an
// image all rely on getting the same name for the same mod.
std::string get_mod_thumbnail_name(const ModDetails& details) { return "?/mods/" + details.mod_id + "/thumb"; }

void open_mods_folder() {
    // The player sees the folder open or not; there is nothing to add.
    (void)hostos::start_program({"xdg-open", vantor::mods_folder_path().string()});
}

// The receiver is not owned; pass null before it is destroyed, and a dialog closed later does
// nothing.
void set_mod_files_receiver(UiServices* services) { files_receiver.store(services); }

}  // namespace vantorui
