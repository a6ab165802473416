#pragma once
// The UI host driven as the renderer drives it, on lavapipe with the
// validation layer: the init hook on the test's device, frames of a cleared
// "game" picture with the draw hook over it read back, a shell whose
// bindings and scan the test sets, menus of empty contexts, and a recorder
// in place of the error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/strov/offscreen_frame.h"
#include "aesk_testing/ui/sdl_events.h"
#include "strov_validation.h"
#include "ui/menu_controller.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "ui_context.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/event.h"
#include "uiengine/input.h"
#include "vantor/game_registry.h"

namespace ui_host_test {

using namespace strov;


// The build's assets: the fonts, and no style sheet (an empty one).
class TestShell final : public vantorui::UiShellServices {
public:
    std::filesystem::path asset_path(const std::string& name) override {
        if (name == "vantor.rcss" && !sheet.empty()) return sheet;
        return std::filesystem::path(UI_TEST_ASSETS) / name;
    }
    SDL_Window* window() override { return nullptr; }
    void set_cursor_visible(bool visible) override {
        cursor_visible = visible;
        ++cursor_calls;
    }
    vantorui::UiInputBinding controller_binding(unsigned input, unsigned slot) override {
        return input < 21 && slot < 2 ? bindings[input][slot] : vantorui::UiInputBinding{};
    }
    std::uint32_t controller_button_type() override { return button_type; }
    bool input_scan_running() override { return scanning; }
    std::uint64_t take_scanned_input() override { return std::exchange(scanned, 0); }

    static constexpr std::uint32_t button_type = 3;
    static constexpr std::uint32_t axis_type = 4;
    vantorui::UiInputBinding bindings[21][2] = {};
    // The shared style sheet; none (an empty one) when not set.
    std::filesystem::path sheet;
    bool cursor_visible = false;
    int cursor_calls = 0;
    bool scanning = false;
    std::uint64_t scanned = 0;
};

// A launcher and a settings menu that are empty contexts, made when the
// menus load; the settings menu only when asked for.
class TestMenus final : public vantorui::UiMenus {
public:
    class Menu final : public vantorui::MenuController {
    public:
        explicit Menu(vantorui::ContextId& id) : id_(id) {}
        void load_document() override { id_ = vantorui::create_context(); }
        void register_events(vantorui::UiEventListenerInstancer&) override {}
        void make_bindings(uiengine::Context&) override {}

    private:
        vantorui::ContextId& id_;
    };
    std::unique_ptr<vantorui::MenuController> create_launcher() override { return std::make_unique<Menu>(launcher); }
    std::unique_ptr<vantorui::MenuController> create_config_menu() override {
        return with_config_menu ? std::make_unique<Menu>(config) : nullptr;
    }
    vantorui::ContextId launcher_context_id() override { return launcher; }
    vantorui::ContextId config_menu_context_id() override { return config; }
    vantorui::ContextId config_sub_menu_context_id() override { return vantorui::ContextId::none(); }
    void set_nav_help_focus_state(bool controller) override { nav_help_controller = controller; }
    void finish_input_binding_scan(std::uint64_t input) override { finished_scans.push_back(input); }

    bool with_config_menu = false;
    vantorui::ContextId launcher = vantorui::ContextId::none();
    vantorui::ContextId config = vantorui::ContextId::none();
    bool nav_help_controller = false;
    std::vector<std::uint64_t> finished_scans;
};

// The menu the input tests route into: two buttons in a "window" element
// that fills the document, with the controls' styles the program's sheets
// give them, and listeners recording what reaches the document.
struct InputMenu {
    // Writes the controls' sheet into `folder`; its path.
    static std::filesystem::path sheet(const std::filesystem::path& folder) {
        std::ofstream(folder / "vantor.rcss") << "button, select, input { tab-index: auto; focus: auto; }";
        return folder / "vantor.rcss";
    }

    // Writes the sheet and the document into `folder`, then makes the
    // context and shows it; the UI must exist.
    void show(const std::filesystem::path& folder) {
        sheet(folder);
        std::ofstream(folder / "menu.rml")
            << "<rml><head><link type=\"text/rcss\" href=\"vantor.rcss\"/></head><body><div id=\"window\" style=\"width: 100%; height: 100%\">"
               "<button id=\"first\" style=\"display: block; width: 20px; height: 10px\">A</button>"
               "<button id=\"second\" style=\"display: block; width: 20px; height: 10px\">B</button>"
               "</div></body></rml>";
        id = vantorui::create_context_from_file(folder / "menu.rml");
        vantorui::show_context(id);
        std::lock_guard lock(vantorui::ui_mutex());
        document = id.get_document();
        document->add_event_listener("keydown", [this](uiengine::Event& event) {
            keys.push_back(uiengine::Key(event.get_int("key_identifier")));
        }, true);
        document->add_event_listener("mousemove", [this](uiengine::Event&) { ++moves; }, true);
    }

    int count(uiengine::Key key) const { return int(std::count(keys.begin(), keys.end(), key)); }

    uiengine::Element* focused() {
        std::lock_guard lock(vantorui::ui_mutex());
        return vantorui::main_context()->input().focus_leaf(*document);
    }

    bool mouse_active() {
        std::lock_guard lock(vantorui::ui_mutex());
        return document->get_element_by_id("window")->has_attribute("mouse-active");
    }

    void focus(const char* element) {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::main_context()->input().focus_element(document->get_element_by_id(element));
    }

    vantorui::ContextId id;
    uiengine::ElementDocument* document = nullptr;
    std::vector<uiengine::Key> keys;
    int moves = 0;
};

inline std::mutex box_mutex;
inline std::vector<std::string> boxes;

inline void record_box(const char* text) {
    std::lock_guard lock(box_mutex);
    boxes.emplace_back(text);
}

inline std::vector<std::string> shown_boxes() {
    std::lock_guard lock(box_mutex);
    return boxes;
}

inline int lines_with(const std::string& text, const std::string& line) {
    int count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

class UiHost : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vantorui::set_ui_shell_services(&shell);
        vantorui::set_ui_menus(&menus);
        {
            std::lock_guard lock(box_mutex);
            boxes.clear();
        }
        vantorui::set_message_box_display(record_box);
        makeTarget(64, 36);
    }

    void TearDown() override {
        vantorui::deinit_hook();
        vantorui::set_ui_menus(nullptr);
        vantorui::set_ui_shell_services(nullptr);
        vantorui::set_message_box_display(nullptr);
        vantor::reset_game_state_to_idle();
        target.reset();
        ValidatedDeviceTest::TearDown();
    }

    void makeTarget(uint32_t width, uint32_t height) {
        if (target == nullptr) {
            target = std::make_unique<aesk_testing::OffscreenFrame>(device.get(), width, height);
        } else {
            target->resize(width, height);
        }
        targetWidth = width;
        targetHeight = height;
    }

    void init() { vantorui::init_hook(renderInterface.get(), device.get()); }

    // One presented frame: the game's picture (a clear), the UI's draw
    // hook, then the target read back as RGBA.
    void frame(std::array<float, 4> game = {0.2f, 0.4f, 0.6f, 1.0f}) {
        target->run(game, [](RenderCommandList* list, RenderFramebuffer* framebuffer) { vantorui::draw_hook(list, framebuffer); });
        pixels = target->pixels;
    }

    // The centre of a widget as last laid out, in frame pixels.
    std::pair<int, int> centre(vantorui::Element* element) {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Context& engine = *vantorui::main_context();
        std::lock_guard engine_lock(engine);
        uiengine::Element* base = element->base;
        return {int(base->absolute_left() + base->client_width() / 2),
                int(base->absolute_top() + base->client_height() / 2)};
    }

    // A left click at the widget's centre, delivered by the next frame.
    void click(vantorui::Element* element) {
        const auto [x, y] = centre(element);
        vantorui::queue_event(aesk_testing::motion(x, y));
        vantorui::queue_event(aesk_testing::mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y));
        vantorui::queue_event(aesk_testing::mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y));
        frame();
    }

    // Enter on the focused element, as a keyboard or controller player
    // presses a button (a mouse click leaves nothing focused).
    void press_enter() {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = SDLK_RETURN;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            vantorui::queue_event(e);
        }
        frame();
    }

    // The element's markup as the engine holds it.
    std::string inner(vantorui::Element* element) {
        std::lock_guard lock(vantorui::ui_mutex());
        std::lock_guard engine_lock(*vantorui::main_context());
        return element->base->inner_rml();
    }

    TestShell shell;
    TestMenus menus;
    std::unique_ptr<aesk_testing::OffscreenFrame> target;
    uint32_t targetWidth = 0, targetHeight = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace ui_host_test
