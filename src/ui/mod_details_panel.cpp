/*
 * Builds the panel as a column of three parts: a header with thumbnail, title and version, a
 * scrolling body with authors and description, and a bottom row with the toggle and the configure
 * button. The constructor creates every child once, and set_mod_details later only rewrites their
 * content and state. Presses travel the other way, through lambdas that forward to whichever
 * callbacks are stored at that moment. Controller navigation is set partly in the constructor,
 * partly with the details, and finally by setup_mod_navigation, which depends on the toggle state
 * the details left behind.
 */
#include "mod_details_panel.h"

#include "ui_context.h"

namespace vantorui {

namespace {

// Passes ownership of the new element to the current UI context and returns a plain pointer, so
// the panel's child pointers own nothing. A context must therefore be current while the panel is
// constructed. In the calls below the first argument is the parent element.
template <typename T, typename... Args>
T* add_child(Args&&... args) {
    return get_current_context().add(std::make_unique<T>(std::forward<Args>(args)...));
}

constexpr Color bar_colour{0, 0, 0, 89};
constexpr Color rule_colour{255, 255, 255, 25};

}  // namespace

ModDetailsPanel::ModDetailsPanel(Element* parent) : Element(parent, 0, "div", false) {
    set_flex(1, 1, 200, Unit::Percent);
    set_height(100, Unit::Percent);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_background_color({190, 184, 219, 25});

    header = add_child<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    // Neither growing nor shrinking keeps the header at the size of its content. The button row
    // gets the same setting, so a long description has to scroll in the body instead of squeezing
    // either bar.
    header->set_flex_grow(0);
    header->set_flex_shrink(0);
    header->set_flex_basis_auto();
    header->set_padding(16, Unit::Dp);
    header->set_gap(16, Unit::Dp);
    header->set_background_color(bar_colour);
    header->set_border_bottom_width(1.1f, Unit::Dp);
    header->set_border_bottom_color(rule_colour);

    thumbnail_container = add_child<Container>(header, FlexDirection::Column, JustifyContent::SpaceEvenly, 0u);
    thumbnail_container->set_flex_grow(0);
    thumbnail_container->set_flex_shrink(0);
    thumbnail_container->set_flex_basis_auto();

    thumbnail_image = add_child<Image>(thumbnail_container, "");
    thumbnail_image->set_width(100, Unit::Dp);
    thumbnail_image->set_height(100, Unit::Dp);
    thumbnail_image->set_background_color({190, 184, 219, 25});

    header_details_container = add_child<Container>(header, FlexDirection::Column, JustifyContent::SpaceEvenly, 0u);
    header_details_container->set_flex_grow(1);
    header_details_container->set_flex_shrink(1);
    header_details_container->set_flex_basis_auto();
    header_details_container->set_flex_basis(100, Unit::Percent);
    header_details_container->set_text_align(TextAlign::Left);

    title_label = add_child<Label>(header_details_container, LabelStyle::ExtraLarge);
    version_label = add_child<Label>(header_details_container, LabelStyle::Large);

    body_container = add_child<ScrollContainer>(this, ScrollDirection::Vertical);
    body_container->set_text_align(TextAlign::Left);
    body_container->set_padding(16, Unit::Dp);

    authors_label = add_child<Label>(body_container, LabelStyle::Large);
    authors_label->set_margin_bottom(16, Unit::Dp);
    description_label = add_child<Label>(body_container, LabelStyle::Large);

    buttons_container = add_child<Container>(this, FlexDirection::Row, JustifyContent::SpaceAround, 0u);
    buttons_container->set_flex_grow(0);
    buttons_container->set_flex_shrink(0);
    buttons_container->set_flex_basis_auto();
    buttons_container->set_padding(16, Unit::Dp);
    buttons_container->set_justify_content(JustifyContent::SpaceBetween);
    buttons_container->set_border_top_width(1.1f, Unit::Dp);
    buttons_container->set_border_top_color(rule_colour);
    buttons_container->set_background_color(bar_colour);

    enable_container = add_child<Container>(buttons_container, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    enable_container->set_align_items(AlignItems::Center);
    enable_container->set_gap(16, Unit::Dp);

    enable_toggle = add_child<Toggle>(enable_container);
    // The member is looked up on each change, so the callback may be set or replaced after
    // construction. The test is needed because calling an empty std::function throws. The lambda
    // captures the panel itself, so the panel has to be alive whenever the toggle reports a
    // change.
    enable_toggle->add_checked_callback([this](bool checked) {
        if (mod_toggled_callback) mod_toggled_callback(checked);
    });
    enable_toggle->set_nav_manual(NavDirection::Up, "#tab_mods");

    enable_label = add_child<Label>(enable_container, "A currently enabled mod requires this mod", LabelStyle::Small);

    configure_button = add_child<Button>(buttons_container, "Configure", ButtonStyle::Secondary);
    configure_button->add_pressed_callback([this] {
        if (mod_configure_callback) mod_configure_callback();
    });
    configure_button->set_nav_manual(NavDirection::Up, "#tab_mods");

    // With no row selected yet, left leads nowhere from either control; setup_mod_navigation
    // replaces both settings once there is a row to return to.
    enable_toggle->set_nav_none(NavDirection::Left);
    configure_button->set_nav_none(NavDirection::Left);
}

ModDetailsPanel::~ModDetailsPanel() = default;

// The separator is chosen before each name, so none trails at the end: {"A", "B"} gives "Authors:
// A, B", and an empty list gives just "Authors:".
std::string ModDetailsPanel::authors_text(const std::vector<std::string>& authors) {
    std::string text = "Authors:";
    for (std::size_t i = 0; i < authors.size(); ++i) {
        text += i == 0 ? " " : ", ";
        text += authors[i];
    }
    return text;
}

void ModDetailsPanel::set_mod_details(const vantor::mods::ModDetails& details, std::string_view thumbnail,
                                      bool mod_enabled, bool toggle_enabled, bool required_by_other,
                                      bool configurable) {
    // Keeps a full copy, so current_details stays usable after the caller's object is gone.
    current_details = details;
    thumbnail_image->set_src(thumbnail);
    title_label->set_text(details.display_name);
    version_label->set_text(details.version.to_string());
    authors_label->set_text(authors_text(details.authors));
    description_label->set_text(details.description);
    // Checked and enabled are independent: a mod can be shown as on while its toggle is locked.
    enable_toggle->set_checked(mod_enabled);
    enable_toggle->set_enabled(toggle_enabled);
    configure_button->set_enabled(configurable);
    // The label's text is fixed at construction, so only its visibility changes. Display::None
    // also takes it out of the layout, leaving no gap beside the toggle.
    enable_label->set_display(required_by_other ? Display::Block : Display::None);
    // Right from the toggle leads to the button only while the button is enabled. The other branch
    // has to clear the link, or the one set for a previously shown mod would remain.
    if (configurable) {
        enable_toggle->set_nav(NavDirection::Right, configure_button);
    } else {
        enable_toggle->set_nav_none(NavDirection::Right);
    }
}

void ModDetailsPanel::setup_mod_navigation(Element* selected_row) {
    enable_toggle->set_nav(NavDirection::Left, selected_row);
    // The toggle's state is read once, here, so call this after set_mod_details. With the toggle
    // enabled, left steps from the button to the toggle and then to the row; with it disabled,
    // left goes from the button straight to the row.
    configure_button->set_nav(NavDirection::Left, enable_toggle->is_enabled() ? static_cast<Element*>(enable_toggle)
                                                                               : selected_row);
}

void ModDetailsPanel::disable_toggle() { enable_toggle->set_enabled(false); }

void ModDetailsPanel::set_mod_toggled_callback(std::function<void(bool)> callback) {
    mod_toggled_callback = std::move(callback);
}

void ModDetailsPanel::set_mod_configure_pressed_callback(std::function<void()> callback) {
    mod_configure_callback = std::move(callback);
}

}  // namespace vantorui
