/*
 * Builds a page of option rows and keeps one shared description text in step with the row the
 * pointer or focus is on. The menu makes a typed row in its scroll container, then passes it to
 * one common step that fills in its texts, installs its hover and focus callbacks and links it
 * into the Up and Down chain. Value changes go from the widget through the row to the caller's
 * callback, with the option's id in front. Elements are added to the UI context current at the
 * time, so that context must be open before a page is built or extended.
 */
#include "config_sub_menu.h"

#include "config_menu.h"
#include "mod_menu.h"
#include "ui/ui_host.h"
#include "ui_context.h"

namespace vantorui {

namespace {

// The context takes the unique_ptr, so the pointer returned here is a plain reference that callers
// keep without ever deleting it.
template <typename T, typename... Args>
T* add_child(Args&&... args) {
    return get_current_context().add(std::make_unique<T>(std::forward<Args>(args)...));
}

void back_to_settings() {
    // The settings id is read before any context changes. Focus moves last, when the settings
    // context has already been shown again.
    const ContextId settings = get_config_menu_context_id();
    hide_context(get_config_sub_menu_context_id());
    show_context(settings);
    focus_mod_configure_button();
}

}  // namespace

// The mask asks for Hover events, which process_event needs. The name label is created in this
// base constructor, so it comes before the input widget that a derived constructor adds and stands
// above it in the column.
ConfigOptionElement::ConfigOptionElement(Element* parent) : Element(parent, event_mask(EventType::Hover), "div", false) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_gap(16, Unit::Dp);
    set_height(100, Unit::Dp);
    name_label = add_child<Label>(this, LabelStyle::Large);
}

ConfigOptionElement::~ConfigOptionElement() = default;

// The widget's own setters, so a Radio hands them on to its options.
void ConfigOptionElement::set_nav_auto(NavDirection direction) {
    // get_focus_element is virtual, so a slider row gets its slider here and a plain row gets
    // itself. In the second case the qualified base call is needed, because calling through target
    // would enter this same override again without end.
    Element* target = get_focus_element();
    if (target == this) {
        Element::set_nav_auto(direction);
    } else {
        target->set_nav_auto(direction);
    }
}

void ConfigOptionElement::set_nav_none(NavDirection direction) {
    Element* target = get_focus_element();
    if (target == this) {
        Element::set_nav_none(direction);
    } else {
        target->set_nav_none(direction);
    }
}

// Only the starting side is redirected to the input widget. The destination is used as given, so a
// caller linking two rows passes the other row's get_focus_element, not the row.
void ConfigOptionElement::set_nav(NavDirection direction, Element* to) {
    Element* target = get_focus_element();
    if (target == this) {
        Element::set_nav(direction, to);
    } else {
        target->set_nav(direction, to);
    }
}

void ConfigOptionElement::set_nav_manual(NavDirection direction, std::string_view to) {
    Element* target = get_focus_element();
    if (target == this) {
        Element::set_nav_manual(direction, to);
    } else {
        target->set_nav_manual(direction, to);
    }
}

void ConfigOptionElement::process_event(const Event& event) {
    // The type is tested before std::get, which throws if the variant holds another event. A row
    // without a hover callback ignores the event.
    if (event.type == EventType::Hover && hover_callback) {
        hover_callback(this, std::get<EventHover>(event.variant).active);
    }
}

ConfigOptionSlider::ConfigOptionSlider(Element* parent, double value, double min, double max, double step,
                                       bool percent, std::function<void(const std::string&, double)> callback)
    : ConfigOptionElement(parent), value_changed_callback(std::move(callback)) {
    slider = add_child<Slider>(this, percent ? SliderType::Percent : SliderType::Double);
    slider->set_max_width(380, Unit::Dp);
    slider->set_min_value(min);
    slider->set_max_value(max);
    slider->set_step_value(step);
    slider->set_value(value);
    // Added after set_value, so the starting value is set before this row listens for changes. The
    // lambda reads option_id when it runs, which lets add_option fill in the id after
    // construction.
    slider->add_value_changed_callback([this](double v) { value_changed_callback(option_id, v); });
    // focus_callback is called without a check for an empty function, so it must be set before the
    // widget can take focus; add_option does that.
    slider->set_focus_callback([this](bool on) { focus_callback(option_id, on); });
}

ConfigOptionSlider::~ConfigOptionSlider() = default;

ConfigOptionTextInput::ConfigOptionTextInput(Element* parent, std::string_view value,
                                             std::function<void(const std::string&, const std::string&)> callback)
    : ConfigOptionElement(parent), value_changed_callback(std::move(callback)) {
    text_input = add_child<TextInput>(this, true);
    text_input->set_max_width(400, Unit::Dp);
    text_input->set_text(value);
    text_input->add_text_changed_callback([this](const std::string& text) { value_changed_callback(option_id, text); });
    text_input->set_focus_callback([this](bool on) { focus_callback(option_id, on); });
}

ConfigOptionTextInput::~ConfigOptionTextInput() = default;

ConfigOptionRadio::ConfigOptionRadio(Element* parent, std::uint32_t value, const std::vector<std::string>& choices,
                                     std::function<void(const std::string&, std::uint32_t)> callback)
    : ConfigOptionElement(parent), value_changed_callback(std::move(callback)) {
    radio = add_child<Radio>(this);
    radio->set_focus_callback([this](bool on) { focus_callback(option_id, on); });
    radio->add_index_changed_callback([this](std::uint32_t index) { value_changed_callback(option_id, index); });
    for (const std::string& choice : choices) radio->add_option(choice);
    // The choices must be in the group before an index is selected. With three choices, values 0
    // to 2 select one and 3 or more goes to the other branch, as does every value when the list is
    // empty.
    if (value < choices.size()) {
        radio->set_index(value);
    } else {
        // The group would otherwise show its first choice as if stored.
        radio->select_none();
    }
}

ConfigOptionRadio::~ConfigOptionRadio() = default;

ConfigSubMenu::ConfigSubMenu(Element* parent) : Element(parent, 0, "div", false) {
    set_display(Display::Flex);
    set_flex(1, 1, 100, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_height(100, Unit::Percent);

    header = add_child<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    header->set_flex_grow(0);
    header->set_align_items(AlignItems::Center);
    header->set_padding(12, Unit::Dp);
    header->set_gap(24, Unit::Dp);

    back_button = add_child<Button>(header, "Back", ButtonStyle::Secondary);
    back_button->add_pressed_callback(back_to_settings);
    title_label = add_child<Label>(header, "Title", LabelStyle::ExtraLarge);

    body = add_child<Container>(this, FlexDirection::Row, JustifyContent::SpaceEvenly, 0u);
    body->set_padding(32, Unit::Dp);

    config_container = add_child<Container>(body, FlexDirection::Column, JustifyContent::Center, 0u);
    config_container->set_display(Display::Block);
    config_container->set_flex_basis(100, Unit::Percent);
    config_container->set_align_items(AlignItems::Center);

    config_scroll_container = add_child<ScrollContainer>(config_container, ScrollDirection::Vertical);

    // The text is empty whenever no option is active, and the minimum width keeps this column from
    // shrinking then.
    description_label = add_child<Label>(body, "", LabelStyle::Normal);
    description_label->set_min_width(800, Unit::Dp);
    description_label->set_padding_left(16, Unit::Dp);
    description_label->set_padding_right(16, Unit::Dp);

    // Back exists even when no option has been added, so the page has something to focus from the
    // start.
    get_current_context().set_autofocus_element(back_button);
}

ConfigSubMenu::~ConfigSubMenu() = default;

void ConfigSubMenu::add_enum_option(std::string_view id, std::string_view name, std::string_view description,
                                    std::uint32_t value, const std::vector<std::string>& choices,
                                    std::function<void(const std::string&, std::uint32_t)> callback) {
    // The constructor only sets up the widget and its value; the row has no id, texts or focus
    // callback until add_option has run.
    auto* row = add_child<ConfigOptionRadio>(config_scroll_container, value, choices, std::move(callback));
    add_option(row, id, name, description);
}

void ConfigSubMenu::add_number_option(std::string_view id, std::string_view name, std::string_view description,
                                      double value, double min, double max, double step, bool percent,
                                      std::function<void(const std::string&, double)> callback) {
    auto* row =
        add_child<ConfigOptionSlider>(config_scroll_container, value, min, max, step, percent, std::move(callback));
    add_option(row, id, name, description);
}

void ConfigSubMenu::add_string_option(std::string_view id, std::string_view name, std::string_view description,
                                      std::string_view value,
                                      std::function<void(const std::string&, const std::string&)> callback) {
    auto* row = add_child<ConfigOptionTextInput>(config_scroll_container, value, std::move(callback));
    add_option(row, id, name, description);
}

void ConfigSubMenu::add_option(ConfigOptionElement* row, std::string_view id, std::string_view name,
                               std::string_view description) {
    // The row keeps its own copies, since the views need not outlive this call and the description
    // is read again at each later hover or focus.
    row->option_id = std::string(id);
    row->name = std::string(name);
    row->description = std::string(description);
    row->name_label->set_text(name);
    // Both callbacks hold raw pointers to the menu, and the second also to the row, so rows must
    // not outlive the menu they report to.
    row->hover_callback = [this](ConfigOptionElement* reporting, bool on) { description_rule(reporting, on); };
    row->focus_callback = [this, row](const std::string&, bool on) { description_rule(row, on); };
    // For rows A and B added in that order, the links are Back down to A, A up to Back, A down to
    // B and B up to A.
    if (config_option_elements.empty()) {
        back_button->set_nav(NavDirection::Down, row->get_focus_element());
        row->set_nav(NavDirection::Up, back_button);
    } else {
        ConfigOptionElement* last = config_option_elements.back();
        last->set_nav(NavDirection::Down, row->get_focus_element());
        row->set_nav(NavDirection::Up, last->get_focus_element());
    }
    // Appended only after linking, because back() above has to return the previous row.
    config_option_elements.push_back(row);
}

// The row that last reported on owns the text. Moving from A to B may report B on before A off; A
// no longer matches then, so B's description stays. If A off comes first, the text is cleared and
// B on fills it again.
void ConfigSubMenu::description_rule(ConfigOptionElement* row, bool on) {
    if (on) {
        hover_option_element = row;
    } else if (row == hover_option_element) {
        hover_option_element = nullptr;
        description_label->set_text("");
        return;
    }
    description_label->set_text(hover_option_element != nullptr ? std::string_view(hover_option_element->description)
                                                                 : std::string_view());
}

void ConfigSubMenu::clear_options() {
    // Removing the children ends the rows, so the list and the hovered row, which only point at
    // them, are reset in the same call. With the list empty, the next row added is linked to Back
    // as the first one.
    config_scroll_container->clear_children();
    config_option_elements.clear();
    hover_option_element = nullptr;
}

void ConfigSubMenu::set_title(std::string_view text) { title_label->set_text(text); }

ElementConfigSubMenu::ElementConfigSubMenu(std::string_view tag) : uiengine::Element(std::string(tag)) {
    set_property("display", "flex");
    set_property("width", "100%");
    set_property("height", "100%");
    // The namespace is needed here: inside this class plain Element would name its base,
    // uiengine::Element, and not the wrapper type that ConfigSubMenu takes as parent.
    vantorui::Element wrapper(this);
    config_sub_menu = get_current_context().add(std::make_unique<ConfigSubMenu>(&wrapper));
}

ElementConfigSubMenu::~ElementConfigSubMenu() = default;

}  // namespace vantorui
