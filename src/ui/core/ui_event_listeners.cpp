/*
 * Turns an attribute value into a listener: the text before the first ':' picks the callback, and
 * the finished listener is cached under the whole value, so equal values share one.
 */
#include "ui_event_listeners.h"

namespace vantorui {

void register_event(UiEventListenerInstancer& instancer, const std::string& name, UiEventCallback callback) {
    instancer.callbacks.try_emplace(name, callback);
}

UiEventListener* UiEventListenerInstancer::InstanceEventListener(std::string_view value, uiengine::Element&) {
    const std::string key(value);
    if (const auto it = listeners.find(key); it != listeners.end()) return &it->second;
    const std::size_t colon = value.find(':');
    const std::string name(value.substr(0, colon));
    const std::string parameter = colon == std::string_view::npos ? std::string() : std::string(value.substr(colon));
    const auto callback = callbacks.find(name);
    // A miss is not cached, so the same value resolves once its name is registered.
    if (callback == callbacks.end()) return nullptr;
    return &listeners.try_emplace(key, callback->second, parameter).first->second;
}

}  // namespace vantorui
