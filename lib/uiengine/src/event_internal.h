#pragma once
// The listeners an element holds, and how they outlive an element that a
// listener destroys while its event is still being delivered.
#include <memory>
#include <string>
#include <vector>

#include "uiengine/event.h"

namespace uiengine {

struct ElementListeners {
    struct Entry {
        EventId id;
        std::string type;  // for custom types only
        EventListener* listener;  // null once removed while delivering
        bool capture;
        std::unique_ptr<EventListener> owned;
        std::string attribute;  // the "on…" attribute that made it, if any
    };
    std::vector<Entry> entries;
    int delivering = 0;
    bool removed = false;
};

// Called by the element's destructor: detaches every listener and frees the
// list, or keeps it until the outermost dispatch returns when an event is
// being delivered (the running listener may be one of them).
void release_listeners(Element& element, std::unique_ptr<ElementListeners> listeners);

}  // namespace uiengine
