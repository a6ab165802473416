#pragma once
// One mod's options as a column of rows, each with the widget that fits its
// type (a radio group for an enumeration, a slider for a number, a text
// field for a string), a title, "Back" to the settings menu and a text
// beside the rows with the description of the option the pointer or the
// focus is on. It lives in a UI context of its own; the rows report every
// change of their value to the callback they were given and know nothing
// about mods.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "radio.h"
#include "slider.h"
#include "text_input.h"
#include "uiengine/element.h"
#include "widgets.h"

namespace vantorui {

// A row: its name, and navigation that reaches its input widget, so Up and
// Down move between the widgets of the rows.
class ConfigOptionElement : public Element {
public:
    explicit ConfigOptionElement(Element* parent);
    ~ConfigOptionElement() override;

    void set_nav_auto(NavDirection direction) override;
    void set_nav_none(NavDirection direction) override;
    void set_nav(NavDirection direction, Element* target) override;
    void set_nav_manual(NavDirection direction, std::string_view target) override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ConfigOptionElement"; }
    // What takes focus for the row; the row itself here.
    virtual Element* get_focus_element() { return this; }

    Label* name_label = nullptr;
    std::string option_id;
    std::string name;
    std::string description;
    std::function<void(ConfigOptionElement*, bool)> hover_callback;
    std::function<void(const std::string&, bool)> focus_callback;
};

class ConfigOptionSlider : public ConfigOptionElement {
public:
    ConfigOptionSlider(Element* parent, double value, double min, double max, double step, bool percent,
                       std::function<void(const std::string&, double)> callback);
    ~ConfigOptionSlider() override;
    std::string_view get_type_name() override { return "ConfigOptionSlider"; }
    Element* get_focus_element() override { return slider; }

    Slider* slider = nullptr;
    std::function<void(const std::string&, double)> value_changed_callback;
};

class ConfigOptionTextInput : public ConfigOptionElement {
public:
    ConfigOptionTextInput(Element* parent, std::string_view value,
                          std::function<void(const std::string&, const std::string&)> callback);
    ~ConfigOptionTextInput() override;
    std::string_view get_type_name() override { return "ConfigOptionTextInput"; }
    Element* get_focus_element() override { return text_input; }

    TextInput* text_input = nullptr;
    std::function<void(const std::string&, const std::string&)> value_changed_callback;
};

class ConfigOptionRadio : public ConfigOptionElement {
public:
    // A value that names no choice leaves the group without a selection.
    ConfigOptionRadio(Element* parent, std::uint32_t value, const std::vector<std::string>& choices,
                      std::function<void(const std::string&, std::uint32_t)> callback);
    ~ConfigOptionRadio() override;
    std::string_view get_type_name() override { return "ConfigOptionRadio"; }
    Element* get_focus_element() override { return radio; }

    Radio* radio = nullptr;
    std::function<void(const std::string&, std::uint32_t)> value_changed_callback;
};

class ConfigSubMenu : public Element {
public:
    explicit ConfigSubMenu(Element* parent);
    ~ConfigSubMenu() override;
    std::string_view get_type_name() override { return "ConfigSubMenu"; }

    // With the sub-menu's context open on the calling thread.
    void add_enum_option(std::string_view id, std::string_view name, std::string_view description,
                         std::uint32_t value, const std::vector<std::string>& choices,
                         std::function<void(const std::string&, std::uint32_t)> callback);
    void add_number_option(std::string_view id, std::string_view name, std::string_view description, double value,
                           double min, double max, double step, bool percent,
                           std::function<void(const std::string&, double)> callback);
    void add_string_option(std::string_view id, std::string_view name, std::string_view description,
                           std::string_view value, std::function<void(const std::string&, const std::string&)> callback);
    void clear_options();
    void set_title(std::string_view text);

    Container* header = nullptr;
    Button* back_button = nullptr;
    Label* title_label = nullptr;
    Container* body = nullptr;
    Label* description_label = nullptr;
    Container* config_container = nullptr;
    ScrollContainer* config_scroll_container = nullptr;
    std::vector<ConfigOptionElement*> config_option_elements;
    ConfigOptionElement* hover_option_element = nullptr;

private:
    void add_option(ConfigOptionElement* row, std::string_view id, std::string_view name, std::string_view description);
    void description_rule(ConfigOptionElement* row, bool on);
};

// The tag "vantor-config-sub-menu": builds the sub-menu in the context
// open while its document loads.
class ElementConfigSubMenu : public uiengine::Element {
public:
    explicit ElementConfigSubMenu(std::string_view tag);
    ~ElementConfigSubMenu() override;
    ConfigSubMenu* get_config_sub_menu() const { return config_sub_menu; }

    ConfigSubMenu* config_sub_menu = nullptr;
};

}  // namespace vantorui
