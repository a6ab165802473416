#pragma once
// The ids of UI contexts and of the resources inside one: slot-map keys
// (slot_map.h). An element's resource id carries tag 1 (bit 30); a plain
// style's and every context id tag 0. All bits set means none; the mods'
// functions use -2 for the root element of a context.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace uiengine {
class ElementDocument;
}

namespace vantorui {

class Element;
class Style;

inline constexpr std::uint32_t element_tag = 0x40000000u;

struct ResourceId {
    std::uint32_t id = 0xFFFFFFFFu;

    static constexpr ResourceId none() { return {0xFFFFFFFFu}; }
    static constexpr ResourceId root() { return {0xFFFFFFFEu}; }
    constexpr bool is_none() const { return id == 0xFFFFFFFFu; }
    constexpr bool is_element() const { return (id & 0xC0000000u) == element_tag; }
    friend constexpr bool operator==(ResourceId, ResourceId) = default;

    // The resource of the context open on the calling thread; fatal when
    // none is open or the id is not live there.
    Style* operator->() const;
    Style& operator*() const;
};

struct ContextId {
    std::uint32_t id = 0xFFFFFFFFu;

    static constexpr ContextId none() { return {0xFFFFFFFFu}; }
    constexpr bool is_none() const { return id == 0xFFFFFFFFu; }
    friend constexpr bool operator==(ContextId, ContextId) = default;
    friend constexpr bool operator<(ContextId a, ContextId b) { return a.id < b.id; }

    // Waits while another thread has it open; fatal when this thread has a
    // context open or the id is not live.
    void open() const;
    void close() const;
    // False, nothing done, when it is already this thread's open context.
    bool open_if_not_open() const;

    uiengine::ElementDocument* get_document() const;
    Element* get_root_element() const;
    Element* get_autofocus_element() const;
    void set_autofocus_element(Element* element) const;
    bool captures_input() const;
    bool captures_mouse() const;
    void set_captures_input(bool captures) const;
    void set_captures_mouse(bool captures) const;

    // Hands the object to this context, which must be the open one.
    Style* add_resource(std::unique_ptr<Style> resource) const;
    template <typename T>
    T* add(std::unique_ptr<T> resource) const {
        return static_cast<T*>(add_resource(std::unique_ptr<Style>(std::move(resource))));
    }
    Style* create_style() const;
    Element* create_element(Element* parent) const;
    void destroy_resource(ResourceId resource) const;
    void destroy_resource(Element* element) const;
    void add_top_level_element(Element* element) const;
    void queue_update(ResourceId resource) const;
    void queue_set_text(Element* element, std::string text) const;
    // Sends the queued updates and applies the queued texts.
    void process_updates() const;
};

}  // namespace vantorui
