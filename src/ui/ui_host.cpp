#include "ui/ui_host.h"

#include <concurrentqueue/concurrentqueue.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "custom_elements.h"
#include "error_box.h"
#include "tarq/render_hooks.h"
#include "mod_installer.h"
#include "ui/prompt.h"
#include "ui/settings.h"
#include "ui/ui_shell.h"
#include "ui_context.h"
#include "ui_host_state.h"
#include "uiengine/input.h"
#include "uiengine/log.h"
#include "uiengine/property.h"
#include "vantor/game_registry.h"

namespace vantorui {

namespace {

// Process-wide objects live until exit and are never destroyed: threads of
// the runtime may still reach them while exit runs, and a state left over
// by a renderer that never ended holds objects of a device that is gone.
std::recursive_mutex& mutex_storage() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

moodycamel::ConcurrentQueue<SDL_Event>& event_queue() {
    static auto* queue = new moodycamel::ConcurrentQueue<SDL_Event>(1024);
    return *queue;
}

// Images queued by name from any thread; handed to the render interface by
// the next frame, in queue order, so that producers never wait for one.
struct QueuedImage {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    bool pixels = false;
};

moodycamel::ConcurrentQueue<QueuedImage>& image_queue() {
    static auto* queue = new moodycamel::ConcurrentQueue<QueuedImage>(1024);
    return *queue;
}

void hand_queued_images(RmlRenderInterface_Tarq& render_interface) {
    QueuedImage image;
    while (image_queue().try_dequeue(image)) {
        if (image.pixels) {
            render_interface.queue_image_from_pixels(image.name, std::move(image.bytes), image.width, image.height);
        } else {
            render_interface.queue_image_from_bytes(image.name, std::move(image.bytes));
        }
    }
}

struct PendingBoxes {
    std::mutex mutex;
    std::deque<std::string> texts;
};

PendingBoxes& pending_boxes() {
    static auto* boxes = new PendingBoxes;
    return *boxes;
}

UiState* current_state = nullptr;
std::atomic<UiShellServices*> installed_shell{nullptr};
std::atomic<UiMenus*> installed_menus{nullptr};

// How deep the calling thread is inside the UI mutex.
thread_local int ui_lock_depth = 0;

// The UI mutex for one host operation. The caller's open context is closed
// first: the frame holds every shown context's mutex while it waits for
// nothing but has the UI mutex, so waiting for the UI mutex with a context
// open could deadlock against it.
class UiLock {
public:
    UiLock() : previous_(try_close_current_context()) {
        mutex_storage().lock();
        ++ui_lock_depth;
    }
    ~UiLock() {
        --ui_lock_depth;
        mutex_storage().unlock();
        if (!previous_.is_none()) previous_.open();
    }
    UiLock(const UiLock&) = delete;
    UiLock& operator=(const UiLock&) = delete;

private:
    ContextId previous_;
};

// Shown, a document takes the display its context's root element asks for
// (a context's root is a flex box), or the default without one.
void set_document_shown(uiengine::ElementDocument* document, bool shown,
                        const std::optional<uiengine::Property>& root_display = std::nullopt) {
    if (document == nullptr) return;
    if (shown) {
        if (root_display) {
            document->set_property(uiengine::PropertyId::Display, *root_display);
        } else {
            document->remove_property(uiengine::PropertyId::Display);
        }
    } else {
        document->set_property(uiengine::PropertyId::Display, uiengine::Property::key(uiengine::keyword::DisplayNone));
    }
}

// Documents of contexts live in the one "main" context, hidden until shown.
class HostContextHost final : public UiContextHost {
public:
    uiengine::ElementDocument* create_document() override { return vantorui::create_empty_document(); }

    uiengine::ElementDocument* load_document(const std::filesystem::path& path, std::string& error) override {
        std::string last;
        auto previous = uiengine::set_log_sink([&](uiengine::LogLevel, std::string_view line) { last = line; });
        uiengine::ElementDocument* document = vantorui::load_document(path);
        uiengine::set_log_sink(previous);
        if (document == nullptr) error = last.empty() ? path.string() + ":0: the UI is not running" : last;
        return document;
    }

    void hide_all_contexts() override { vantorui::hide_all_contexts(); }

    void contents_changed() override { request_ui_frame(); }

    // Only fatal errors come here, and the program ends after them: the box
    // is shown at once, whichever thread raises it.
    void message_box(const char* text) override { show_error_box(text); }
};

HostContextHost& context_host() {
    static auto* host = new HostContextHost;
    return *host;
}

// The background input option as last applied; neither value at first, so
// the first frame always applies it.
std::atomic<int> applied_background_input{-1};

void apply_background_input() {
    const int mode = static_cast<int>(tollan64::get_background_input_mode());
    if (applied_background_input.exchange(mode) == mode) return;
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", mode == static_cast<int>(vantor::BackgroundInputMode::On) ? "1" : "0");
}

// Lato in its four styles; the emoji slot holds Debian's Symbola where
// Debian installs it, under its own name; the icon font of the binding
// prompts is the program's own.
struct FontFile {
    const char* name;
    bool fallback;
    bool system;
};
constexpr FontFile font_files[] = {
    {"LatoLatin-Regular.ttf", false, false},
    {"LatoLatin-Italic.ttf", false, false},
    {"LatoLatin-Bold.ttf", false, false},
    {"LatoLatin-BoldItalic.ttf", false, false},
    {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf", true, true},
    {"promptfont/promptfont.ttf", false, false},
};

bool in_list(const UiState& state, ContextId id) {
    return std::any_of(state.shown_contexts.begin(), state.shown_contexts.end(),
                       [&](const ShownContext& shown) { return shown.id == id; });
}

}  // namespace

struct UiMutexHold::Held {
    UiLock lock;
};

UiMutexHold::UiMutexHold() : held_(std::make_unique<Held>()) {}
UiMutexHold::~UiMutexHold() = default;

UiState::UiState() = default;
UiState::~UiState() = default;

UiState* ui_state() {
    return current_state;
}

void request_ui_frame() {
    Tarq::requestRepaint();
}

std::recursive_mutex& ui_mutex() {
    return mutex_storage();
}

void set_ui_shell_services(UiShellServices* services) {
    installed_shell.store(services, std::memory_order_release);
}

UiShellServices& ui_shell() {
    static NoShellServices none;
    UiShellServices* services = installed_shell.load(std::memory_order_acquire);
    return services != nullptr ? *services : none;
}

void set_ui_menus(UiMenus* menus) {
    installed_menus.store(menus, std::memory_order_release);
}

UiMenus* ui_menus() {
    return installed_menus.load(std::memory_order_acquire);
}

void set_render_hooks() {
    Tarq::setRenderHooks(init_hook, draw_hook, deinit_hook);
}

void init_hook(strov::RenderInterface* render_interface, strov::RenderDevice* device) {
    UiShellServices& shell = ui_shell();
    UiMenus* menus = ui_menus();
    auto state = std::make_unique<UiState>();
    if (menus != nullptr) {
        state->launcher_menu = menus->create_launcher();
        state->config_menu = menus->create_config_menu();
    }
    state->render_interface = std::make_unique<RmlRenderInterface_Tarq>();
    state->render_interface->init(render_interface, device);
    for (MenuController* menu : {state->launcher_menu.get(), state->config_menu.get()}) {
        if (menu != nullptr) menu->register_events(state->listener_instancer);
    }
    uiengine::set_event_listener_instancer(&state->listener_instancer);
    register_custom_elements();

    int width = 0, height = 0;
    if (SDL_Window* window = shell.window()) SDL_GetWindowSizeInPixels(window, &width, &height);
    state->context = std::make_unique<uiengine::Context>("main", width, height);
    for (MenuController* menu : {state->launcher_menu.get(), state->config_menu.get()}) {
        if (menu != nullptr) menu->make_bindings(*state->context);
    }
    state->context->input().set_dump_key_enabled(tollan64::get_debug_enabled());
    for (const FontFile& font : font_files) {
        const std::filesystem::path path = font.system ? std::filesystem::path(font.name) : shell.asset_path(font.name);
        if (!state->context->load_font_face(path, font.fallback)) {
            // The engine has said why; the faces before it serve.
            continue;
        }
    }

    // Built whole, then published: the main thread asks the capture query
    // from the first pump on.
    {
        UiLock lock;
        UiState* previous = current_state;
        current_state = state.release();
        delete previous;
    }
    request_ui_frame();
    set_ui_context_host(&context_host());

    load_style_sheet(shell.asset_path("vantor.rcss"));
    UiState* published = current_state;
    for (MenuController* menu : {published->launcher_menu.get(), published->config_menu.get()}) {
        if (menu != nullptr) menu->load_document();
    }
    init_prompt_context();
    // Requests are taken once there are menus and a prompt to show them.
    start_mod_installer();
}

void draw_hook(strov::RenderCommandList* command_list, strov::RenderFramebuffer* framebuffer) {
    apply_background_input();
    UiMenus* menus = ui_menus();
    {
        UiLock lock;
        if (current_state == nullptr) return;
        if (menus != nullptr && current_state->shown_contexts.empty() && !vantor::game_has_started()) {
            const ContextId launcher = menus->launcher_context_id();
            if (!launcher.is_none()) show_context(launcher);
        }
    }

    UiLock lock;
    UiState* state = current_state;
    if (state == nullptr) return;
    const ContextId config = menus != nullptr ? menus->config_menu_context_id() : ContextId::none();
    const ContextId sub_menu = menus != nullptr ? menus->config_sub_menu_context_id() : ContextId::none();
    const bool menu_open = (!config.is_none() && in_list(*state, config)) || (!sub_menu.is_none() && in_list(*state, sub_menu));

    auto shown_ids = [&] {
        std::vector<ContextId> ids;
        for (const ShownContext& entry : state->shown_contexts) ids.push_back(entry.id);
        return ids;
    };
    // The shown contexts are held from input to paint, so that no other
    // thread changes a tree while the engine routes, lays out and draws it.
    // A context the input phase shows joins the hold before anything of it
    // is drawn.
    const std::vector<ContextId> routed = shown_ids();
    auto hold = std::make_unique<ContextFrameHold>(routed);
    if (run_input_phase(*state, menu_open)) request_ui_frame();
    const std::vector<ContextId> drawn = shown_ids();
    if (drawn.empty()) return;
    if (drawn != routed) {
        hold.reset();
        hold = std::make_unique<ContextFrameHold>(drawn);
    }
    for (ContextId id : drawn) {
        id.open();
        id.process_updates();
        id.close();
    }
    const int width = int(framebuffer->getWidth());
    const int height = int(framebuffer->getHeight());
    hand_queued_images(*state->render_interface);
    state->render_interface->start(command_list, width, height);
    if (width != state->drawn_width || height != state->drawn_height) {
        state->context->set_dimensions(width, height);
        state->drawn_width = width;
        state->drawn_height = height;
    }
    if (uiengine::RenderInterface* render = state->render_interface->get_rml_interface()) {
        state->context->update();
        state->context->render(*render);
    }
    state->render_interface->end(command_list, framebuffer);
}

void deinit_hook() {
    // The installer asks for prompts from its own thread: it ends before the
    // prompt's context goes.
    stop_mod_installer();
    destroy_all_contexts();
    UiLock lock;
    UiState* state = current_state;
    if (state == nullptr) return;
    if (uiengine::RenderInterface* render = state->render_interface->get_rml_interface()) {
        state->context->release_textures(*render);
    }
    uiengine::set_event_listener_instancer(nullptr);
    set_ui_context_host(nullptr);
    current_state = nullptr;
    delete state;
}

void show_context(ContextId id) {
    UiLock lock;
    UiState* state = current_state;
    if (state == nullptr) return;
    request_ui_frame();
    if (in_list(*state, id)) message_box("Attemped to show the same context twice");
    uiengine::ElementDocument* document = id.get_document();
    state->shown_contexts.push_back({id, document});
    if (document != nullptr) {
        state->context->pull_to_front(document);
        // Read with the context open: its owner may be restyling the root.
        std::optional<uiengine::Property> root_display;
        id.open();
        const uiengine::PropertyMap& own = id.get_root_element()->property_map();
        if (const auto it = own.find(uiengine::PropertyId::Display); it != own.end()) root_display = it->second;
        id.close();
        set_document_shown(document, true, root_display);
    }
    if (Element* autofocus = id.get_autofocus_element()) autofocus->focus();
}

void hide_context(ContextId id) {
    UiLock lock;
    UiState* state = current_state;
    if (state == nullptr) return;
    auto& shown = state->shown_contexts;
    const auto kept = std::remove_if(shown.begin(), shown.end(), [&](const ShownContext& entry) { return entry.id == id; });
    const bool removed = kept != shown.end();
    shown.erase(kept, shown.end());
    request_ui_frame();
    if (!removed) message_box("Attemped to hide a context that isn't shown");
    set_document_shown(id.get_document(), false);
}

bool is_context_shown(ContextId id) {
    UiLock lock;
    return current_state != nullptr && in_list(*current_state, id);
}

void hide_all_contexts() {
    // The caller's open context stays open: nothing here waits on it.
    std::lock_guard lock(mutex_storage());
    UiState* state = current_state;
    if (state == nullptr) return;
    for (const ShownContext& entry : state->shown_contexts) set_document_shown(entry.document, false);
    if (!state->shown_contexts.empty()) request_ui_frame();
    state->shown_contexts.clear();
}

bool is_context_capturing_input() {
    UiLock lock;
    if (current_state == nullptr) return false;
    for (const ShownContext& entry : current_state->shown_contexts) {
        if (entry.id.captures_input()) return true;
    }
    return false;
}

bool is_context_capturing_mouse() {
    UiLock lock;
    if (current_state == nullptr) return false;
    for (const ShownContext& entry : current_state->shown_contexts) {
        if (entry.id.captures_mouse()) return true;
    }
    return false;
}

uiengine::ElementDocument* load_document(const std::filesystem::path& path) {
    const ContextId loading = try_close_current_context();
    uiengine::ElementDocument* document = nullptr;
    {
        UiLock lock;
        if (current_state != nullptr) {
            uiengine::Context& context = *current_state->context;
            // The document's custom elements build their parts as resources
            // of the context it is read for, so that context is open again
            // while the engine reads (the UI mutex first, as everywhere).
            if (!loading.is_none()) loading.open();
            {
                std::lock_guard engine(context);
                document = context.load_document(path);
                set_document_shown(document, false);
            }
            if (!loading.is_none()) loading.close();
        }
    }
    if (!loading.is_none()) loading.open();
    return document;
}

uiengine::ElementDocument* create_empty_document() {
    UiLock lock;
    if (current_state == nullptr) return nullptr;
    uiengine::Context& context = *current_state->context;
    std::lock_guard engine(context);
    uiengine::ElementDocument* document = context.create_document("body");
    set_document_shown(document, false);
    return document;
}

void queue_event(const SDL_Event& event) {
    event_queue().enqueue(event);
    request_ui_frame();
}

bool take_queued_event(SDL_Event& event) {
    return event_queue().try_dequeue(event);
}

void message_box(const char* text) {
    if (ui_lock_depth > 0) {
        // A box here would stop the frame, and with it presentation and
        // every thread waiting for the UI, until the player closed it.
        print_error_line(text);
        PendingBoxes& boxes = pending_boxes();
        std::lock_guard lock(boxes.mutex);
        boxes.texts.emplace_back(text);
        return;
    }
    show_error_box(text);
}

void show_pending_message_boxes() {
    PendingBoxes& boxes = pending_boxes();
    for (;;) {
        std::string text;
        {
            std::lock_guard lock(boxes.mutex);
            if (boxes.texts.empty()) return;
            text = std::move(boxes.texts.front());
            boxes.texts.pop_front();
        }
        // Its line was printed when it was raised.
        show_error_box_only(text.c_str());
    }
}

void queue_image_from_bytes(const std::string& name, std::vector<std::uint8_t> bytes) {
    image_queue().enqueue({name, std::move(bytes), 0, 0, false});
    request_ui_frame();
}

void queue_image_from_pixels(const std::string& name, std::vector<std::uint8_t> pixels, int width, int height) {
    image_queue().enqueue({name, std::move(pixels), width, height, true});
    request_ui_frame();
}

bool release_image(const std::string& name) {
    UiLock lock;
    if (current_state == nullptr) return false;
    uiengine::RenderInterface* render = current_state->render_interface->get_rml_interface();
    if (render == nullptr) return false;
    uiengine::Context& context = *current_state->context;
    std::lock_guard engine(context);
    // The next frame loads the name again, whether or not it had a texture.
    request_ui_frame();
    return context.release_image(*render, name);
}

std::uint64_t ui_buffer_regrowths() {
    UiLock lock;
    return current_state != nullptr ? current_state->render_interface->stats().buffer_regrowths : 0;
}

uiengine::Context* main_context() {
    return current_state != nullptr ? current_state->context.get() : nullptr;
}

}  // namespace vantorui
