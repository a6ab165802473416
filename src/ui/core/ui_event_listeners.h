#pragma once
// The menus' inline event handlers: an attribute "on" + type whose value is
// a handler name, optionally followed by ':' and a parameter. The instancer
// maps handler names to plain callbacks (registered before any document is
// read) and hands the engine one listener per distinct attribute value.
#include <string>
#include <string_view>
#include <unordered_map>

#include "uiengine/event.h"

namespace vantorui {

using UiEventCallback = void (*)(const std::string& parameter, uiengine::Event& event);

class UiEventListener final : public uiengine::EventListener {
public:
    UiEventListener(UiEventCallback callback, std::string parameter)
        : callback(callback), parameter(std::move(parameter)) {}
    ~UiEventListener() override = default;
    void process_event(uiengine::Event& event) override { callback(parameter, event); }
    void on_attach(uiengine::Element&) override {}
    void on_detach(uiengine::Element&) override {}

    UiEventCallback callback;
    std::string parameter;
};

class UiEventListenerInstancer final : public uiengine::EventListenerInstancer {
public:
    ~UiEventListenerInstancer() override = default;
    // Null when the value names no registered handler.
    UiEventListener* InstanceEventListener(std::string_view value, uiengine::Element& element);
    uiengine::EventListener* instance_event_listener(std::string_view value, uiengine::Element& element) override {
        return InstanceEventListener(value, element);
    }

    std::unordered_map<std::string, UiEventCallback> callbacks;
    // Node-based: the engine keeps pointers to these listeners while the
    // map grows, so they must never move.
    std::unordered_map<std::string, UiEventListener> listeners;
};

// A name registered twice keeps its first callback.
void register_event(UiEventListenerInstancer& instancer, const std::string& name, UiEventCallback callback);

}  // namespace vantorui
