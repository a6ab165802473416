#include "ui_context.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "ui_context_internal.h"
#include "uiengine/context.h"
#include "uiengine/log.h"
#include "uiengine/style_sheet.h"
#include "veskor/errors.h"

namespace vantorui {

namespace {

constexpr const char* source_file = "src/ui/core/ui_context.cpp";

constexpr std::string_view cause_texts[] = {
    "Attempted to open a UI context without closing another UI context",
    "Attempted to open an invalid UI context",
    "Attempted to close a UI context without one being open",
    "Attempted to close a different UI context than the one that's open",
    "Attempted to destroy an invalid UI element",
    "Attempted to get the current UI context with no UI context open",
    "Attempted to create a UI resource with no open UI context",
    "Attempted to create a UI resource in a different UI context than the one that's open",
    "Attempted to update a UI element with no open UI context",
    "Attempted to update a UI element in a different UI context than the one that's open",
    "Attempted to set the text of a UI element with no open UI context",
    "Attempted to set the text of a UI element in a different UI context than the one that's open",
    "Attempted to get a UI resource with no open UI context",
    "Failed to get a UI resource from the current open UI context",
    "Attempted to destroy a UI resource with no open UI context",
    "Attempted to destroy a UI resource in a different UI context than the one that's open",
    "Attempted to destroy a UI resource that doesn't exist in the current context",
    "Attempted to get the document of an invalid UI context",
    "Attempted to get the autofocus element of an invalid UI context",
    "Attempted to set the autofocus element of an invalid UI context",
    "Internal error in UI context",
};

// Errors as the line alone; there is no document to give without a host.
class LineOnlyHost final : public UiContextHost {
public:
    uiengine::ElementDocument* create_document() override { return nullptr; }
    uiengine::ElementDocument* load_document(const std::filesystem::path& path, std::string& error) override {
        error = path.string() + ":0: no UI host is registered to load it";
        return nullptr;
    }
    void hide_all_contexts() override {}
    void message_box(const char* text) override {
        std::printf("[ERROR] %s\n", text);
        std::fflush(stdout);
    }
};

UiContextHost& default_host() {
    static LineOnlyHost host;
    return host;
}

std::atomic<UiContextHost*> installed_host{nullptr};

UiContextHost& host() {
    UiContextHost* h = installed_host.load(std::memory_order_acquire);
    return h != nullptr ? *h : default_host();
}

// Process-wide state lives until exit and is never destroyed: records hold
// elements whose destruction needs an open context, which exit has not.
struct Registry {
    std::recursive_mutex context_mutex;
    SlotMap<UiContextRecord> contexts;
    std::unordered_map<const uiengine::ElementDocument*, ContextId> document_contexts;
    std::shared_ptr<const uiengine::StyleSheet> shared_style_sheet;
    std::unique_ptr<uiengine::ElementDocument> placeholder_document;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

uiengine::ElementDocument* placeholder_document() {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    if (!r.placeholder_document) r.placeholder_document = std::make_unique<uiengine::ElementDocument>(nullptr, "");
    return r.placeholder_document.get();
}

struct ThreadContext {
    UiContextRecord* record = nullptr;
    ContextId id;
    // The engine lock this open took.
    uiengine::Context* engine = nullptr;
    // Opened over locks this thread holds already (a frame hold, an event
    // delivery): closing it releases nothing.
    bool borrowed = false;
};

thread_local ThreadContext current;
thread_local const std::vector<UiContextRecord*>* held = nullptr;
// Records an event delivery on this thread keeps locked: the context open
// when the event came, and the one it was delivered in.
thread_local std::vector<UiContextRecord*> event_records;

bool in_frame_hold(const UiContextRecord* record) {
    return held != nullptr && std::find(held->begin(), held->end(), record) != held->end();
}

bool holds(const UiContextRecord* record) {
    return in_frame_hold(record) || std::find(event_records.begin(), event_records.end(), record) != event_records.end();
}

UiContextRecord* find_record(ContextId id) {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    return r.contexts.find(id.id);
}

uiengine::Context* engine_of(const UiContextRecord& record) {
    return record.document != nullptr ? record.document->owning_context() : nullptr;
}

[[noreturn]] void fatal(const std::string& message, const char* function, int line) {
    host().message_box(message.c_str());
    veskor::error_exit(source_file, line, function, 1);
}

UiContextRecord& open_record(ContextId id, std::uint32_t wrong_context_cause, std::uint32_t none_cause) {
    if (current.id.is_none()) context_error(none_cause);
    if (current.id != id) context_error(wrong_context_cause);
    return *current.record;
}

}  // namespace

void set_ui_context_host(UiContextHost* h) { installed_host.store(h, std::memory_order_release); }

std::string_view context_error_text(std::uint32_t cause) {
    if (cause < std::size(cause_texts)) return cause_texts[cause];
    return "Unknown UI context error";
}

void context_error(std::uint32_t cause) {
    fatal("Fatal error in mod - " + std::string(context_error_text(cause)) + ".", "context_error", __LINE__);
}

void slot_map_capacity_exceeded() {
    fatal("Fatal error in mod - Attempted to create more UI resources than a UI context can hold.", "insert",
          __LINE__);
}

UiContextRecord::UiContextRecord(uiengine::ElementDocument* doc) : document(doc), root_element(doc) {}

UiContextRecord::~UiContextRecord() = default;

// --- Opening and closing -------------------------------------------------

void ContextId::open() const {
    if (!current.id.is_none()) context_error(0);
    UiContextRecord* record = find_record(*this);
    if (record == nullptr) context_error(1);
    if (holds(record)) {
        current = {record, *this, nullptr, true};
        return;
    }
    record->mutex.lock();
    uiengine::Context* engine = engine_of(*record);
    if (engine != nullptr) engine->lock();
    current = {record, *this, engine, false};
}

void ContextId::close() const {
    if (current.id.is_none()) context_error(2);
    if (current.id != *this) context_error(3);
    const ThreadContext closing = current;
    current = {};
    if (!closing.borrowed) {
        if (closing.engine != nullptr) closing.engine->unlock();
        closing.record->mutex.unlock();
        // What the frame holds it draws anyway.
        host().contents_changed();
    }
}

bool ContextId::open_if_not_open() const {
    if (current.id == *this) return false;
    open();
    return true;
}

ContextId try_close_current_context() {
    const ContextId id = current.id;
    if (!id.is_none()) id.close();
    return id;
}

ContextId get_current_context() {
    if (current.id.is_none()) context_error(5);
    return current.id;
}

// --- Creating contexts ---------------------------------------------------

ContextId register_context(uiengine::ElementDocument* document) {
    Registry& r = registry();
    uiengine::ElementDocument* held_document = document != nullptr ? document : placeholder_document();
    std::lock_guard lock(r.context_mutex);
    const ContextId id{r.contexts.insert(held_document)};
    if (document != nullptr) r.document_contexts[document] = id;
    return id;
}

ContextId create_context() {
    uiengine::ElementDocument* document = host().create_document();
    if (document == nullptr) {
        fatal("Fatal error - the UI has no host to create documents for its contexts.", "create_context", __LINE__);
    }
    std::shared_ptr<const uiengine::StyleSheet> sheet;
    {
        std::lock_guard lock(registry().context_mutex);
        sheet = registry().shared_style_sheet;
    }
    if (sheet) {
        uiengine::Context* engine = document->owning_context();
        if (engine != nullptr) engine->lock();
        document->add_style_sheet(sheet);
        if (engine != nullptr) engine->unlock();
    }
    const uiengine::Property* display = document->local_property(uiengine::PropertyId::Display);
    const bool hidden_by_host = display != nullptr && display->as_keyword() == uiengine::keyword::DisplayNone;
    const ContextId id = register_context(document);
    Element* root = id.get_root_element();
    root->shim = false;
    id.open();
    root->set_width(100.0f, Unit::Percent);
    root->set_height(100.0f, Unit::Percent);
    root->set_display(Display::Flex);
    // The host keeps a document it has not shown out of the picture through
    // its display; the root's own display waits for the showing.
    if (hidden_by_host) {
        document->set_property(uiengine::PropertyId::Display, uiengine::Property::key(uiengine::keyword::DisplayNone));
    }
    id.close();
    return id;
}

ContextId create_context_from_file(const std::filesystem::path& path) {
    const ContextId id = register_context(nullptr);
    id.open();
    std::string error;
    uiengine::ElementDocument* document = host().load_document(path, error);
    if (document == nullptr) {
        fatal("Fatal error - the UI document " + path.string() + " could not be loaded: " + error + ".",
              "create_context_from_file", __LINE__);
    }
    UiContextRecord& record = *current.record;
    // From here on the context's document lives in the engine context, whose
    // lock goes with the open context as for any other.
    uiengine::Context* engine = document->owning_context();
    if (engine != nullptr) engine->lock();
    current.engine = engine;
    record.document = document;
    record.root_element.wrap(document);
    id.close();
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    r.document_contexts[document] = id;
    return id;
}

void load_style_sheet(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    std::shared_ptr<const uiengine::StyleSheet> sheet;
    if (!in || in.bad()) {
        uiengine::log_message(uiengine::LogLevel::Warning,
                              path.string() + ": the style sheet cannot be read; contexts get an empty sheet");
        sheet = uiengine::StyleSheet::parse("", path.filename().string());
    } else {
        sheet = uiengine::StyleSheet::parse(text.str(), path.filename().string());
    }
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    r.shared_style_sheet = std::move(sheet);
}

// --- Accessors by id -----------------------------------------------------

uiengine::ElementDocument* ContextId::get_document() const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    UiContextRecord* record = r.contexts.find(id);
    if (record == nullptr) context_error(17);
    return record->document;
}

Element* ContextId::get_root_element() const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    UiContextRecord* record = r.contexts.find(id);
    if (record == nullptr) context_error(17);
    return &record->root_element;
}

Element* ContextId::get_autofocus_element() const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    UiContextRecord* record = r.contexts.find(id);
    if (record == nullptr) context_error(18);
    return record->autofocus_element;
}

void ContextId::set_autofocus_element(Element* element) const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    UiContextRecord* record = r.contexts.find(id);
    if (record == nullptr) context_error(19);
    record->autofocus_element = element;
}

bool ContextId::captures_input() const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    const UiContextRecord* record = r.contexts.find(id);
    return record != nullptr && record->captures_input;
}

bool ContextId::captures_mouse() const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    const UiContextRecord* record = r.contexts.find(id);
    return record != nullptr && record->captures_mouse;
}

void ContextId::set_captures_input(bool captures) const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    if (UiContextRecord* record = r.contexts.find(id)) record->captures_input = captures;
}

void ContextId::set_captures_mouse(bool captures) const {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    if (UiContextRecord* record = r.contexts.find(id)) record->captures_mouse = captures;
}

ContextId find_context_of_document(const uiengine::ElementDocument* document) {
    Registry& r = registry();
    std::lock_guard lock(r.context_mutex);
    auto it = r.document_contexts.find(document);
    return it != r.document_contexts.end() ? it->second : ContextId::none();
}

// --- Resources -----------------------------------------------------------

Style* ContextId::add_resource(std::unique_ptr<Style> resource) const {
    UiContextRecord& record = open_record(*this, 7, 6);
    const bool element = resource->is_element();
    Style* object = resource.get();
    const std::uint32_t key = record.resources.insert(std::move(resource));
    std::uint32_t resource_id = key;
    if (element) {
        auto* e = static_cast<Element*>(object);
        e->set_id(std::string(e->get_type_name()) + "-" + std::to_string(key));
        resource_id = key | element_tag;
        record.elements_to_update.insert(resource_id);
    }
    object->resource_id = ResourceId{resource_id};
    return object;
}

Style* ContextId::create_style() const { return add_resource(std::make_unique<Style>()); }

Element* ContextId::create_element(Element* parent) const {
    return add<Element>(std::make_unique<Element>(parent, 0u, "div", false));
}

Style* ResourceId::operator->() const {
    if (current.id.is_none()) context_error(12);
    std::unique_ptr<Style>* slot = current.record->resources.find(id);
    if (slot == nullptr) context_error(13);
    return slot->get();
}

Style& ResourceId::operator*() const { return *operator->(); }

void ContextId::destroy_resource(ResourceId resource) const {
    UiContextRecord& record = open_record(*this, 15, 14);
    std::unique_ptr<Style>* slot = record.resources.find(resource.id);
    if (slot == nullptr) context_error(16);
    std::unique_ptr<Style> owned = std::move(*slot);
    record.resources.erase(resource.id);
    owned.reset();
}

void ContextId::destroy_resource(Element* element) const { destroy_resource(element->resource_id); }

void ContextId::add_top_level_element(Element* element) const {
    UiContextRecord& record = open_record(*this, 7, 6);
    record.top_level_elements.push_back(element);
    element->top_level_of_ = &record;
}

void ContextId::queue_update(ResourceId resource) const {
    if (current.id.is_none()) context_error(8);
    if (current.id != *this || current.record->resources.find(resource.id) == nullptr) context_error(9);
    current.record->elements_to_update.insert(resource.id);
    host().contents_changed();
}

void ContextId::queue_set_text(Element* element, std::string text) const {
    UiContextRecord& record = open_record(*this, 11, 10);
    record.pending_texts.push_back({std::move(text), element->resource_id, element});
    host().contents_changed();
}

void ContextId::process_updates() const {
    if (current.id.is_none() || current.id != *this) context_error(20);
    UiContextRecord& record = *current.record;
    const std::unordered_set<std::uint32_t> updates = std::move(record.elements_to_update);
    record.elements_to_update.clear();
    for (const std::uint32_t resource : updates) {
        if (!ResourceId{resource}.is_element()) continue;
        std::unique_ptr<Style>* slot = record.resources.find(resource);
        if (slot == nullptr) continue;
        static_cast<Element*>(slot->get())->handle_event(Event{EventType::Update, std::monostate{}});
    }
    const std::vector<UiContextRecord::PendingText> texts = std::move(record.pending_texts);
    record.pending_texts.clear();
    // Texts set before their element was registered are found by one scan
    // of the live resources, however many there are.
    std::unordered_set<const Style*> live_unregistered;
    bool scanned = false;
    for (const auto& pending : texts) {
        Element* target = nullptr;
        if (!pending.resource.is_none()) {
            if (std::unique_ptr<Style>* slot = record.resources.find(pending.resource.id)) {
                target = static_cast<Element*>(slot->get());
            }
        } else {
            if (!scanned) {
                for (const auto& other : texts) {
                    if (other.resource.is_none()) live_unregistered.insert(other.element);
                }
                std::unordered_set<const Style*> found;
                record.resources.for_each([&](std::uint32_t, std::unique_ptr<Style>& value) {
                    if (live_unregistered.count(value.get()) != 0) found.insert(value.get());
                });
                live_unregistered = std::move(found);
                scanned = true;
            }
            if (live_unregistered.count(pending.element) != 0) target = pending.element;
        }
        if (target != nullptr && target->has_base()) target->base->set_inner_rml(pending.text);
    }
}

// --- Shutdown ------------------------------------------------------------

// Each context is opened as any caller opens it, so the locks are taken in
// their usual order; nothing else may use the UI meanwhile.
void destroy_all_contexts() {
    try_close_current_context();
    host().hide_all_contexts();
    Registry& r = registry();
    std::vector<ContextId> ids;
    {
        std::lock_guard lock(r.context_mutex);
        r.contexts.for_each([&](std::uint32_t key, UiContextRecord&) { ids.push_back(ContextId{key}); });
    }
    for (const ContextId id : ids) {
        id.open();
        UiContextRecord* record = current.record;
        record->root_element.clear_children();
        // Each element leaves this list when it is destroyed, whoever
        // destroys it, so what is left here is alive.
        while (!record->top_level_elements.empty()) {
            Element* element = record->top_level_elements.front();
            if (record->resources.find(element->resource_id.id) == nullptr) context_error(16);
            id.destroy_resource(element->resource_id);
        }
        // Whatever has no parent in the tree goes while the context is still
        // open, as an element destroying its children needs.
        std::vector<std::uint32_t> keys;
        record->resources.for_each([&](std::uint32_t key, std::unique_ptr<Style>&) { keys.push_back(key); });
        for (const std::uint32_t key : keys) {
            if (record->resources.find(key) != nullptr) id.destroy_resource(ResourceId{key});
        }
        id.close();
    }
    std::lock_guard lock(r.context_mutex);
    r.contexts.clear();
    r.document_contexts.clear();
}

// --- The frame hold ------------------------------------------------------

ContextFrameHold::ContextFrameHold(std::vector<ContextId> shown) {
    if (!current.id.is_none()) context_error(0);
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    for (const ContextId id : shown) {
        UiContextRecord* record = find_record(id);
        if (record == nullptr) continue;
        record->mutex.lock();
        records_.push_back(record);
    }
    for (UiContextRecord* record : records_) {
        uiengine::Context* engine = engine_of(*record);
        if (engine == nullptr || std::find(engines_.begin(), engines_.end(), engine) != engines_.end()) continue;
        engine->lock();
        engines_.push_back(engine);
    }
    held = &records_;
}

ContextFrameHold::~ContextFrameHold() {
    if (current.borrowed) current = {};
    held = nullptr;
    for (auto it = engines_.rbegin(); it != engines_.rend(); ++it) (*it)->unlock();
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) (*it)->mutex.unlock();
}

bool is_context_held(ContextId id) {
    if (held == nullptr) return false;
    UiContextRecord* record = find_record(id);
    return record != nullptr && in_frame_hold(record);
}

// --- Event delivery ------------------------------------------------------

namespace detail {

bool enter_event_context(const uiengine::ElementDocument* document, EventScope& scope) {
    const ContextId target = document != nullptr ? find_context_of_document(document) : ContextId::none();
    if (target == current.id) return true;
    UiContextRecord* record = target.is_none() ? nullptr : find_record(target);
    ThreadContext next{};
    if (record != nullptr) {
        if (!holds(record) && record != current.record) {
            // Waiting here, inside the engine with the tree locked, could
            // deadlock with the thread that has it open.
            if (!record->mutex.try_lock()) return false;
            uiengine::Context* engine = engine_of(*record);
            if (engine != nullptr && !engine->try_lock()) {
                record->mutex.unlock();
                return false;
            }
            scope.locked_record = record;
            scope.locked_engine = engine;
        }
        next = {record, target, nullptr, true};
    }
    scope.saved_record = current.record;
    scope.saved_id = current.id;
    scope.saved_engine = current.engine;
    scope.saved_borrowed = current.borrowed;
    scope.pushed = 0;
    if (current.record != nullptr) {
        event_records.push_back(current.record);
        ++scope.pushed;
    }
    if (scope.locked_record != nullptr) {
        event_records.push_back(scope.locked_record);
        ++scope.pushed;
    }
    scope.switched = true;
    current = next;
    return true;
}

void leave_event_context(EventScope& scope) {
    if (!scope.switched) return;
    // The hook may have closed the context it ran in and opened another.
    if (current.record != nullptr && !current.borrowed) {
        if (current.engine != nullptr) current.engine->unlock();
        current.record->mutex.unlock();
    }
    event_records.resize(event_records.size() - scope.pushed);
    if (scope.locked_engine != nullptr) scope.locked_engine->unlock();
    if (scope.locked_record != nullptr) scope.locked_record->mutex.unlock();
    current = {scope.saved_record, scope.saved_id, scope.saved_engine, scope.saved_borrowed};
}

}  // namespace detail

}  // namespace vantorui
