#pragma once
// A tab set: `tabset` with `tab` and `panel` children, kept as a child
// "tabs" holding the tabs and a child "panels" holding the panels. Only the
// active tab's panel is displayed; a click on a tab, or set_active_tab,
// makes it active and raises "tabchange" with "tab_index". The active tab
// and panel carry the attribute "selected".
#include "uiengine/element.h"

namespace uiengine {

class TabSet : public Element {
public:
    explicit TabSet(std::string tag);

    Element* tabs() const { return tabs_; }
    Element* panels() const { return panels_; }
    int active_tab() const { return active_; }
    int tab_count() const { return tabs_ != nullptr ? static_cast<int>(tabs_->child_count()) : 0; }
    // Out of range is ignored; choosing the active tab again raises nothing.
    void set_active_tab(int index);

protected:
    void on_child_added(Element& child) override;
    // The tabs, then the panels: read back, each goes to its holder again.
    void markup_children(std::vector<const Element*>& out) const override {
        for (const Element* holder : {tabs_, panels_}) {
            for (const auto& c : holder->children()) out.push_back(c.get());
        }
    }

private:
    void show_active();

    Element* tabs_ = nullptr;
    Element* panels_ = nullptr;
    int active_ = -1;
};

}  // namespace uiengine
