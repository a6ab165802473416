#pragma once
// The right-hand side of the mod menu: the selected mod's thumbnail, name,
// version, authors and description, with its enable toggle and its
// "Configure" button. It never talks to the mod system: the menu fills it
// and hears the two controls through callbacks. Setting the details never
// runs the toggle's callback.
#include <functional>
#include <string>
#include <string_view>

#include "toggle.h"
#include "vantor/mods/mod_context.h"
#include "widgets.h"

namespace vantorui {

class ModDetailsPanel : public Element {
public:
    explicit ModDetailsPanel(Element* parent);
    ~ModDetailsPanel() override;

    std::string_view get_type_name() override { return "ModDetailsPanel"; }

    void set_mod_details(const vantor::mods::ModDetails& details, std::string_view thumbnail, bool mod_enabled,
                         bool toggle_enabled, bool required_by_other, bool configurable);
    // Left from the toggle and the button back to the selected row.
    void setup_mod_navigation(Element* selected_row);
    void disable_toggle();
    void set_mod_toggled_callback(std::function<void(bool)> callback);
    void set_mod_configure_pressed_callback(std::function<void()> callback);

    // "Authors:" then the names, the first after a blank, the others after ", ".
    static std::string authors_text(const std::vector<std::string>& authors);

    vantor::mods::ModDetails current_details;
    Container* thumbnail_container = nullptr;
    Image* thumbnail_image = nullptr;
    Container* header = nullptr;
    Container* header_details_container = nullptr;
    Label* title_label = nullptr;
    Label* version_label = nullptr;
    ScrollContainer* body_container = nullptr;
    Label* description_label = nullptr;
    Label* authors_label = nullptr;
    Container* buttons_container = nullptr;
    Container* enable_container = nullptr;
    Toggle* enable_toggle = nullptr;
    Label* enable_label = nullptr;
    Button* configure_button = nullptr;
    std::function<void(bool)> mod_toggled_callback;
    std::function<void()> mod_configure_callback;
};

}  // namespace vantorui
