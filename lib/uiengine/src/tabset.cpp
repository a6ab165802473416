/*
 * Shows one panel at a time, chosen by a click on its tab or by code. Tabs and panels are moved
 * into two inner containers as they are added and are paired by position there. Both ways of
 * choosing go through set_active_tab(), which refreshes the display before it dispatches the
 * event.
 */
#include "uiengine/tabset.h"

#include "uiengine/event.h"

namespace uiengine {

TabSet::TabSet(std::string tag) : Element(std::move(tag)) {
    tabs_ = append_child(std::make_unique<Element>("tabs"));
    panels_ = append_child(std::make_unique<Element>("panels"));
    add_event_listener("click", [this](Event& event) {
        for (Element* e = event.target(); e != nullptr && e != this; e = e->parent()) {
            // A click may land deep inside a tab, so the walk climbs to the direct child of the
            // tab container. From within a panel it ends at the set and changes nothing.
            if (e->parent() != tabs_) continue;
            for (std::size_t i = 0; i < tabs_->child_count(); ++i) {
                if (tabs_->child(i) == e) set_active_tab(static_cast<int>(i));
            }
            return;
        }
    });
}

void TabSet::on_child_added(Element& child) {
    Element* into = child.tag() == "tab" ? tabs_ : child.tag() == "panel" ? panels_ : nullptr;
    if (into == nullptr || child.parent() != this) return;
    into->append_child(take_child(&child));
    // The first tab becomes active without a Tabchange event.
    if (active_ < 0 && tab_count() > 0) active_ = 0;
    show_active();
}

void TabSet::show_active() {
    for (std::size_t i = 0; i < tabs_->child_count(); ++i) tabs_->child(i)->set_attribute("selected", static_cast<int>(i) == active_);
    for (std::size_t i = 0; i < panels_->child_count(); ++i) {
        Element* panel = panels_->child(i);
        const bool on = static_cast<int>(i) == active_;
        panel->set_attribute("selected", on);
        if (on) {
            // Without a local value the sheets decide the display again; the local one set below
            // overrides them.
            panel->remove_property(PropertyId::Display);
        } else {
            panel->set_property(PropertyId::Display, Property::key(keyword::DisplayNone));
        }
    }
}

void TabSet::set_active_tab(int index) {
    if (index < 0 || index >= tab_count() || index == active_) return;
    active_ = index;
    show_active();
    Event change(EventId::Tabchange);
    change.set_parameter("tab_index", index);
    dispatch_event(change);
}

}  // namespace uiengine
