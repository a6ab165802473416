#pragma once
// UI contexts: one engine document with the styles and elements built in
// it (its resources), a root element standing for the document, and the
// rule that a thread changes a context only while it has it open. At most
// one context is open per thread; the open context's mutex is held from
// open to close, and with it the lock of the engine context the document
// lives in, which guards the element tree every document shares. Misuse is
// fatal (`context_error`).
//
// Lock order: the UI mutex, then a context's mutex (ascending ids when
// several), then the engine context's lock, then `context_mutex`.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "element.h"
#include "slot_map.h"
#include "ui_ids.h"
#include "uiengine/document.h"

namespace vantorui {

// What contexts need of the UI host. The host registers its own at start-up;
// tests register a fake over a headless engine context.
class UiContextHost {
public:
    virtual ~UiContextHost() = default;
    // A new, hidden, empty document whose root tag is "body".
    virtual uiengine::ElementDocument* create_document() = 0;
    // Null when the file cannot be read or parsed, with `error` naming the
    // file, the line and the cause.
    virtual uiengine::ElementDocument* load_document(const std::filesystem::path& path, std::string& error) = 0;
    virtual void hide_all_contexts() = 0;
    // The error display: a box for the player and "[ERROR] " + the text on
    // standard output.
    virtual void message_box(const char* text) = 0;
    // A thread other than the frame's closed a context it may have changed,
    // or an element asked for an update or a new text: the next frame must
    // be drawn even if nothing else changed. Any thread.
    virtual void contents_changed() {}
};

// Null restores the default, which has no documents to give (a context
// cannot be created with it) and shows errors as the line alone.
void set_ui_context_host(UiContextHost* host);

struct UiContextRecord {
    explicit UiContextRecord(uiengine::ElementDocument* document);
    ~UiContextRecord();
    UiContextRecord(const UiContextRecord&) = delete;
    UiContextRecord& operator=(const UiContextRecord&) = delete;

    struct PendingText {
        std::string text;
        ResourceId resource;
        Element* element;
    };

    std::mutex mutex;
    SlotMap<std::unique_ptr<Style>> resources;
    uiengine::ElementDocument* document;
    Element root_element;
    Element* autofocus_element = nullptr;
    std::vector<Element*> top_level_elements;
    std::unordered_set<std::uint32_t> elements_to_update;
    std::vector<PendingText> pending_texts;
    bool captures_input = true;
    bool captures_mouse = true;
};

ContextId create_context();
// Fatal, after one error box naming the file, line and cause, when the
// document does not load: the menus load only the program's own assets.
ContextId create_context_from_file(const std::filesystem::path& path);
ContextId register_context(uiengine::ElementDocument* document);
// Replaces the sheet every context made afterwards shares; its rules name
// the file as their source. An unreadable file gives one warning and an
// empty sheet.
void load_style_sheet(const std::filesystem::path& path);
ContextId try_close_current_context();
ContextId get_current_context();
ContextId find_context_of_document(const uiengine::ElementDocument* document);
// At UI shutdown, when no other thread uses the UI: every element is
// destroyed once, then every context.
void destroy_all_contexts();

// The text of a cause (0..20; anything else "Unknown UI context error").
std::string_view context_error_text(std::uint32_t cause);
[[noreturn]] void context_error(std::uint32_t cause);

// The draw hook's hold for one frame: taken after the UI mutex, it locks
// every listed live context in ascending id order and the engine contexts
// of their documents, and keeps them through input, updates, layout and
// paint. While it lasts, `open` of a held context on this thread only makes
// it current and `close` leaves the lock in place; the thread must have no
// context open when the hold starts.
class ContextFrameHold {
public:
    explicit ContextFrameHold(std::vector<ContextId> shown);
    ~ContextFrameHold();
    ContextFrameHold(const ContextFrameHold&) = delete;
    ContextFrameHold& operator=(const ContextFrameHold&) = delete;

private:
    std::vector<UiContextRecord*> records_;
    std::vector<uiengine::Context*> engines_;
};

// Whether this thread holds the context for a frame.
bool is_context_held(ContextId id);

}  // namespace vantorui
