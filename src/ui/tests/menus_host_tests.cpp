// The program's launcher and settings menu on the UI host, drawn on
// lavapipe: their own documents loaded, clicks delivered to their buttons,
// and what the host shows afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "config_menu.h"
#include "host_fixture.h"
#include "launcher_menu.h"
#include "aesk_testing/ui/chromium_layout.h"
#include "aesk_testing/uiengine/rasteriser.h"
#include "ui_host_state.h"
#include "ui/input_routing.h"
#include "ui/ui_host.h"
#include "ui/program_menus.h"
#include "ui/settings.h"
#include "ui/prompt.h"
#include "uiengine/event.h"
#include "uiengine/input.h"
#include "uiengine/tabset.h"
#include "veskor/graphics_config.h"

namespace ui_host_test {
namespace {

using veskor::renderer::GraphicsConfig;

class Menus : public UiHost {
protected:
    void SetUp() override {
        UiHost::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        veskor::apply_graphics_config(GraphicsConfig{});
        vantorui::set_ui_menus(&vantorui::program_menus());
        init();
        frame();
        ASSERT_TRUE(shown_boxes().empty()) << shown_boxes().front();
    }

    // An event as the frame delivers a click or key: to the element of the
    // given id in the context's document, under the UI mutex.
    void send(vantorui::ContextId context, const char* id, uiengine::Event event) {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Element* element = context.get_document()->get_element_by_id(id);
        ASSERT_NE(element, nullptr) << id;
        element->dispatch_event(event);
    }
    void click(vantorui::ContextId context, const char* id) { send(context, id, uiengine::Event(uiengine::EventId::Click)); }
    void key(vantorui::ContextId context, const char* id, uiengine::Key which) {
        uiengine::Event event(uiengine::EventId::Keydown);
        event.set_parameter("key_identifier", static_cast<int>(which));
        send(context, id, event);
    }
    bool visible(vantorui::ContextId context, const char* id) {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Element* element = context.get_document()->get_element_by_id(id);
        return element != nullptr && element->is_visible();
    }
    vantorui::ContextId launcher() { return vantorui::get_launcher_context_id(); }
    // A frame of `width` x `height` with the launcher shown, the settings
    // closed.
    void launcher_at(unsigned width, unsigned height) {
        makeTarget(width, height);
        if (vantorui::is_context_shown(settings())) vantorui::close_config_menu();
        frame();
    }
    // Page `tab` shown (-1: the launcher, else that settings tab, the
    // settings opened by the launcher's button first), and the document
    // that holds it.
    uiengine::ElementDocument* show_page(int tab) {
        if (tab >= 0 && !vantorui::is_context_shown(settings())) click(launcher(), "launcher-settings");
        if (tab >= 0) vantorui::set_config_menu_tab(tab);
        frame();
        frame();
        return (tab >= 0 ? settings() : launcher()).get_document();
    }
    vantorui::ContextId settings() { return vantorui::get_config_menu_context_id(); }
    int active_tab() {
        uiengine::TabSet* tabs = vantorui::get_config_tabset();
        return tabs != nullptr ? tabs->active_tab() : -100;
    }

    // What the host's own engine context, as it stands, looks like drawn by
    // the engine's CPU rasteriser over the frame's game colour. The context
    // keeps the textures it made for the renderer: they are given back
    // first, and the rasteriser's after, so the next frame makes its own.
    uiengine_tests::Image cpu_picture() {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::UiState* state = vantorui::ui_state();
        uiengine::RenderInterface* device = state->render_interface->get_rml_interface();
        std::lock_guard engine(*state->context);
        state->context->release_textures(*device);
        uiengine_tests::Rasteriser cpu(int(targetWidth), int(targetHeight), 0x336699ffu);
        state->context->render(cpu);
        state->context->release_textures(cpu);
        return cpu.canvas();
    }

    // Pixels of the last frame more than 2 % away from `expected`, by
    // ImageMagick; both pictures are left in `folder`, named after `name`.
    // Uncompressed: a picture of the window's size takes seconds to encode.
    long differing_from(const uiengine_tests::Image& expected, const aesk_testing::TempFolder& folder, const std::string& name) {
        const std::string drawn_path = (folder / (name + "-drawn.ppm")).string();
        const std::string cpu_path = (folder / (name + "-cpu.ppm")).string();
        write_ppm(drawn_path, {int(targetWidth), int(targetHeight), pixels});
        write_ppm(cpu_path, expected);
        const aesk_testing::ShellResult compared =
            aesk_testing::shell_run("compare -metric AE -fuzz 2% '" + drawn_path + "' '" + cpu_path + "' null: 2>&1");
        try {
            return std::stol(compared.output);
        } catch (const std::exception&) {
            ADD_FAILURE() << "compare said: " << compared.output;
            return -1;
        }
    }

    static void write_ppm(const std::string& path, const uiengine_tests::Image& image) {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << image.width << " " << image.height << "\n255\n";
        for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) out.write(reinterpret_cast<const char*>(&image.rgba[i]), 3);
        EXPECT_TRUE(out.good()) << path;
    }

    // The shown elements of class `name` in the settings document.
    std::vector<uiengine::Element*> shown_of_class(const char* name) {
        std::lock_guard lock(vantorui::ui_mutex());
        std::vector<uiengine::Element*> found;
        std::vector<uiengine::Element*> pending{settings().get_document()};
        while (!pending.empty()) {
            uiengine::Element* element = pending.back();
            pending.pop_back();
            if (element->has_class(name) && element->box().present) found.push_back(element);
            for (const auto& child : element->children()) pending.push_back(child.get());
        }
        return found;
    }
};

TEST_F(Menus, TheLauncherComesUpAndItsStartButtonWaitsForAnImage) {
    EXPECT_TRUE(vantorui::is_context_shown(launcher()));
    EXPECT_FALSE(vantorui::is_context_shown(settings()));
    EXPECT_FALSE(visible(launcher(), "launcher-start"));
    // Without any check of the stored image.
    send(launcher(), "launcher-selected", uiengine::Event("rom_selected"));
    frame();
    EXPECT_TRUE(visible(launcher(), "launcher-start"));
}

TEST_F(Menus, TheLauncherOpensTheSettingsOnTheTabOfItsButton) {
    const struct {
        const char* button;
        int tab;
    } cases[] = {{"launcher-controls", 1}, {"launcher-settings", 0}, {"launcher-mods", 4}, {"launcher-controls", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        click(launcher(), c.button);
        frame();
        EXPECT_TRUE(vantorui::is_context_shown(settings()));
        EXPECT_FALSE(vantorui::is_context_shown(launcher()));
        EXPECT_EQ(active_tab(), c.tab);
        click(settings(), "config__close-menu-button");
        frame();
        EXPECT_FALSE(vantorui::is_context_shown(settings()));
        EXPECT_TRUE(vantorui::is_context_shown(launcher())) << "no game started: the launcher comes back";
    }
}

TEST_F(Menus, ATabNumberOutsideTheTabsSelectsTheFirst) {
    for (int tab : {3, 6, 5, -1}) {
        vantorui::set_config_menu_tab(tab);
        EXPECT_EQ(active_tab(), vantorui::config_tab_to_index(tab)) << tab;
    }
}

TEST_F(Menus, EditedGraphicsAskBeforeClosingAndDiscardRestoresThem) {
    click(launcher(), "launcher-settings");
    frame();
    {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::graphics_edit_copy() = veskor::read_graphics_config();
        vantorui::graphics_edit_copy().rr_manual_value = 144;
    }
    key(settings(), "window", uiengine::Key::Escape);
    frame();
    EXPECT_TRUE(vantorui::is_prompt_open());
    EXPECT_TRUE(vantorui::is_context_shown(settings())) << "the menu stays until the player chooses";
    key(settings(), "window", uiengine::Key::Escape);
    EXPECT_TRUE(vantorui::is_prompt_open()) << "Escape with the prompt open does nothing here";
    vantorui::close_prompt();  // the cancel button: Discard
    frame();
    EXPECT_FALSE(vantorui::is_context_shown(settings()));
    EXPECT_EQ(vantorui::graphics_edit_copy().rr_manual_value, veskor::read_graphics_config().rr_manual_value);
    EXPECT_EQ(veskor::read_graphics_config().rr_manual_value, 60) << "discarded, not applied";
}

TEST_F(Menus, TheFKeyAppliesTheEditsAndClosingThenNeedsNoAnswer) {
    click(launcher(), "launcher-settings");
    frame();
    {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::graphics_edit_copy() = veskor::read_graphics_config();
        vantorui::graphics_edit_copy().hr_option = veskor::renderer::HUDRatioMode::Full;
    }
    key(settings(), "window", uiengine::Key::F);
    EXPECT_EQ(veskor::read_graphics_config().hr_option, veskor::renderer::HUDRatioMode::Full);
    key(settings(), "window", uiengine::Key::Escape);
    frame();
    EXPECT_FALSE(vantorui::is_prompt_open());
    EXPECT_FALSE(vantorui::is_context_shown(settings()));
    EXPECT_TRUE(vantorui::is_context_shown(launcher()));
}

TEST_F(Menus, FullScreenFlipsTheCopyAndAppliesEveryPendingEdit) {
    {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::graphics_edit_copy() = veskor::read_graphics_config();
        vantorui::graphics_edit_copy().ds_option = 4;
    }
    vantorui::toggle_fullscreen();
    GraphicsConfig live = veskor::read_graphics_config();
    EXPECT_EQ(live.wm_option, veskor::renderer::WindowMode::Fullscreen);
    EXPECT_EQ(live.ds_option, 4);
    vantorui::toggle_fullscreen();
    EXPECT_EQ(veskor::read_graphics_config().wm_option, veskor::renderer::WindowMode::Windowed);
}

// A full screen the window never got goes back to windowed in the live
// configuration and in the copy alike, so closing the menu asks nothing and
// saves windowed; an edit still pending stays pending.
TEST_F(Menus, AFullScreenTheWindowDidNotGetGoesBackToWindowedEverywhere) {
    vantorui::toggle_fullscreen();
    {
        std::lock_guard lock(vantorui::ui_mutex());
        vantorui::graphics_edit_copy().ds_option = 3;
    }
    vantorui::window_stayed_windowed();
    GraphicsConfig live = veskor::read_graphics_config();
    EXPECT_EQ(live.wm_option, veskor::renderer::WindowMode::Windowed);
    EXPECT_NE(live.ds_option, 3);
    {
        std::lock_guard lock(vantorui::ui_mutex());
        EXPECT_EQ(vantorui::graphics_edit_copy().wm_option, veskor::renderer::WindowMode::Windowed);
        EXPECT_EQ(vantorui::graphics_edit_copy().ds_option, 3);
        vantorui::graphics_edit_copy().ds_option = live.ds_option;
    }
    click(launcher(), "launcher-settings");
    frame();
    vantorui::close_config_menu();
    frame();
    EXPECT_FALSE(vantorui::is_prompt_open());
    EXPECT_FALSE(vantorui::is_context_shown(settings()));
}

// Built with ThreadSanitizer, any unordered access fails the run: F11 and
// cancelled scans come from the main thread's pump and the renderer's start
// from its own thread, while the present thread draws the graphics page,
// which reads the same copy of the configuration and the same scan state.
TEST_F(Menus, FullScreenAndScanCancelsFromOtherThreadsRunBesideTheGraphicsPageDrawing) {
    click(launcher(), "launcher-settings");
    vantorui::set_config_menu_tab(2);
    frame();
    ASSERT_TRUE(visible(settings(), "config__apply"));
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::thread present([&] {
        while (!done.load()) {
            frame();
            ++frames;
        }
    });
    std::thread graphics_thread([&] {
        while (!done.load()) {
            vantorui::on_graphics_init(2, false);
            std::this_thread::yield();
        }
    });
    // At least a few frames, however fast the main thread is.
    int presses = 0;
    while (presses < 60 || frames.load() < 4) {
        ++presses;
        vantorui::toggle_fullscreen();
        vantorui::cancel_input_binding_scan();
        EXPECT_EQ(vantorui::get_scanned_input_index(), -1);
        std::this_thread::yield();
    }
    done.store(true);
    present.join();
    graphics_thread.join();
    frame();
    // Each press applied what the one before left: an even count is back.
    EXPECT_EQ(veskor::read_graphics_config().wm_option,
              presses % 2 == 0 ? veskor::renderer::WindowMode::Windowed : veskor::renderer::WindowMode::Fullscreen);
    EXPECT_TRUE(shown_boxes().empty()) << shown_boxes().front();
}

// Each tab at the program's window size as the renderer draws it and as
// the engine's CPU rasteriser draws the same context.
TEST_F(Menus, EveryTabIsDrawnAsTheCpuRasteriserDrawsTheSameState) {
    AESK_NEEDS_PROGRAM("compare", "imagemagick");
    makeTarget(1600, 960);
    click(launcher(), "launcher-settings");
    frame();
    aesk_testing::TempFolder folder("menus-tabs");
    // Both draw the same triangles from the same glyph atlases, sampled at
    // pixel centres; 2 % absorbs the rounding of blends. The budget allows a
    // few lone pixels where an edge falls exactly on a pixel centre (the
    // mods tab's rows show one), far below what a missing glyph or a
    // misplaced box would cost.
    constexpr long budget = 16;
    std::vector<uint8_t> previous;
    for (int tab = 0; tab <= 5; ++tab) {
        SCOPED_TRACE(tab);
        vantorui::set_config_menu_tab(tab);
        frame();
        ASSERT_EQ(active_tab(), tab);
        const long apart = differing_from(cpu_picture(), folder, "tab" + std::to_string(tab));
        EXPECT_GE(apart, 0);
        EXPECT_LE(apart, budget) << "pictures in " << folder.path();
        // The menu is drawn over the game, each tab its own page.
        std::size_t game = 0;
        for (std::size_t at = 0; at < pixels.size(); at += 4) {
            game += pixels[at] == 0x33 && pixels[at + 1] == 0x66 && pixels[at + 2] == 0x99 ? 1 : 0;
        }
        EXPECT_LT(game, pixels.size() / 4 / 10) << "the backdrop darkens the whole game picture";
        EXPECT_NE(pixels, previous);
        previous = pixels;
    }
}

// What a player sees of each page, at two window sizes, as laid out: every
// control shown has a size, no two controls side by side overlap, no text
// shows template markup, and nothing of a page shows under the footer (the
// page clips and scrolls what does not fit above it).
TEST_F(Menus, EveryPageShowsItsControlsWithoutOverlapTemplatesOrTheFooter) {
    for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        makeTarget(width, height);
        frame();
        struct Page {
            vantorui::ContextId context;
            int tab;
        };
        std::vector<Page> pages = {{launcher(), -1}};
        for (int tab = 0; tab <= 5; ++tab) pages.push_back({settings(), tab});
        bool settings_open = false;
        for (const Page& page : pages) {
            SCOPED_TRACE(page.tab);
            if (page.tab >= 0 && !settings_open) {
                click(launcher(), "launcher-settings");
                settings_open = true;
            }
            if (page.tab >= 0) vantorui::set_config_menu_tab(page.tab);
            frame();
            frame();
            std::lock_guard lock(vantorui::ui_mutex());
            uiengine::ElementDocument* document = page.context.get_document();
            uiengine::Element* footer = nullptr;
            uiengine::Element* panels = nullptr;
            std::vector<uiengine::Element*> pending{document};
            std::vector<uiengine::Element*> shown;
            while (!pending.empty()) {
                uiengine::Element* element = pending.back();
                pending.pop_back();
                if (!element->is_visible() || !element->box().present) continue;
                shown.push_back(element);
                if (element->has_class("config-footer")) footer = element;
                if (element->tag() == "panels") panels = element;
                for (const auto& child : element->children()) pending.push_back(child.get());
            }
            const auto control = [](uiengine::Element* e) {
                const std::string& tag = e->tag();
                return tag == "button" || tag == "input" || tag == "select" || tag == "tab";
            };
            for (uiengine::Element* element : shown) {
                if (element->is_text()) {
                    EXPECT_EQ(element->display_text().find("{{"), std::string::npos) << element->display_text();
                    // The text stays inside the box that holds it.
                    const uiengine::Element* holder = element->parent();
                    if (holder == nullptr || element->display_text().find_first_not_of(" \n\t") == std::string::npos) continue;
                    const uiengine::LayoutBox &t = element->box(), &h = holder->laid_out_box();
                    const bool inside = t.left >= h.left - 0.5f && t.left + t.width <= h.left + h.width + 0.5f &&
                                        t.top >= h.top - 0.5f && t.top + t.height <= h.top + h.height + 0.5f;
                    EXPECT_TRUE(inside) << "\"" << element->display_text() << "\" at " << t.left << "," << t.top << " "
                                        << t.width << "x" << t.height << " leaves its " << holder->tag() << " "
                                        << holder->id() << " at " << h.left << "," << h.top << " " << h.width << "x"
                                        << h.height;
                    continue;
                }
                if (!control(element)) continue;
                EXPECT_TRUE(vantorui::is_tabbable(element)) << "keys cannot reach " << element->tag() << " " << element->id();
                const uiengine::LayoutBox& box = element->box();
                EXPECT_GT(box.width, 0.0f) << element->tag() << " " << element->id();
                EXPECT_GT(box.height, 0.0f) << element->tag() << " " << element->id();
            }
            // Controls under one parent, side by side or one above another.
            for (uiengine::Element* a : shown) {
                if (!control(a)) continue;
                for (uiengine::Element* b : shown) {
                    if (b <= a || !control(b) || b->parent() != a->parent()) continue;
                    const uiengine::LayoutBox &p = a->box(), &q = b->box();
                    const bool apart = p.left + p.width <= q.left + 0.5f || q.left + q.width <= p.left + 0.5f ||
                                       p.top + p.height <= q.top + 0.5f || q.top + q.height <= p.top + 0.5f;
                    EXPECT_TRUE(apart) << a->tag() << " " << a->id() << " and " << b->tag() << " " << b->id();
                }
            }
            if (footer == nullptr || panels == nullptr) continue;
            // The page's own area ends above the footer, and a control that
            // runs past it is clipped by it.
            const uiengine::LayoutBox& area = panels->box();
            EXPECT_LE(area.top + area.height, footer->box().top + 0.5f);
            for (uiengine::Element* element : shown) {
                bool in_page = false;
                for (uiengine::Element* up = element; up != nullptr; up = up->parent()) in_page = in_page || up == panels;
                const uiengine::LayoutBox& box = element->box();
                if (!in_page || !control(element) || box.top + box.height <= area.top + area.height + 0.5f) continue;
                // Below the page's area: clipped there, never drawn over the footer.
                EXPECT_NE(panels->property(uiengine::PropertyId::OverflowY).as_keyword(), 0)
                    << element->tag() << " " << element->id() << " runs past the page unclipped";
            }
        }
    }
}

// Each page of the launcher and the settings, at two window sizes, laid out
// by Chromium from the same tree and the same sheets (and the styles the
// mods page's code sets on its elements): every box both draw is where the
// engine put it, within a pixel.
TEST_F(Menus, EveryPageLaysOutAsChromiumLaysOutTheSameDocument) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        launcher_at(width, height);
        ASSERT_TRUE(vantorui::is_context_shown(launcher()));
        for (const int tab : {-1, 0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(tab);
            uiengine::ElementDocument* document = show_page(tab);
            const char* const file = tab >= 0 ? "config_menu.rml" : "launcher.rml";
            aesk_testing::PageTree tree;
            float dp = 1.0f;
            {
                std::lock_guard lock(vantorui::ui_mutex());
                dp = document->context()->dp_ratio();
                aesk_testing::write_page_element(document, tree);
            }
            ASSERT_GT(tree.elements.size(), 5u);
            const auto values = aesk_testing::chromium_boxes(
                tree, aesk_testing::document_sheets(UI_TEST_ASSETS, file), UI_TEST_ASSETS, width, height, dp);
            ASSERT_TRUE(values.has_value());
            std::lock_guard lock(vantorui::ui_mutex());
            int compared = 0;
            EXPECT_EQ(aesk_testing::boxes_apart(tree, *values, dp, compared), "") << "in " << file;
            EXPECT_GT(compared, 5);
        }
    }
}

// What is drawn of the texts of each page, at two window sizes, lies in the
// boxes that hold them: the frame with every text made transparent differs
// from the frame drawn before and after it only inside those boxes.
TEST_F(Menus, EveryTextIsDrawnInsideTheBoxThatHoldsIt) {
    for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        launcher_at(width, height);
        for (const int tab : {-1, 0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(tab);
            uiengine::ElementDocument* document = show_page(tab);
            const std::vector<uint8_t> before = pixels;
            struct Holder {
                uiengine::Element* element;
                std::optional<uiengine::Property> colour;
                uiengine::LayoutBox box;
            };
            std::vector<Holder> holders;
            {
                std::lock_guard lock(vantorui::ui_mutex());
                std::vector<uiengine::Element*> pending{document};
                while (!pending.empty()) {
                    uiengine::Element* element = pending.back();
                    pending.pop_back();
                    if (element->is_text()) {
                        uiengine::Element* holder = element->parent();
                        const bool seen = std::any_of(holders.begin(), holders.end(),
                                                      [&](const Holder& h) { return h.element == holder; });
                        if (holder != nullptr && !seen &&
                            element->display_text().find_first_not_of(" \n\t") != std::string::npos) {
                            const uiengine::Property* own = holder->local_property(uiengine::PropertyId::Color);
                            holders.push_back({holder, own ? std::optional(*own) : std::nullopt, holder->box()});
                        }
                        continue;
                    }
                    if (!element->is_visible() || !element->box().present) continue;
                    for (const auto& child : element->children()) pending.push_back(child.get());
                }
                for (const Holder& h : holders) h.element->set_property("color", "#00000000");
            }
            ASSERT_FALSE(holders.empty());
            frame();
            const std::vector<uint8_t> hidden = pixels;
            {
                std::lock_guard lock(vantorui::ui_mutex());
                for (const Holder& h : holders) {
                    if (h.colour) h.element->set_property(uiengine::PropertyId::Color, *h.colour);
                    else h.element->remove_property(uiengine::PropertyId::Color);
                }
            }
            frame();
            int changed = 0, outside = 0;
            int left = int(width), top = int(height), right = -1, bottom = -1;
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    const std::size_t at = (std::size_t(y) * width + x) * 4;
                    // Only what the texts changed: a pulsing focus changes by itself.
                    if (!std::equal(&pixels[at], &pixels[at + 4], &before[at]) ||
                        std::equal(&hidden[at], &hidden[at + 4], &before[at])) {
                        continue;
                    }
                    ++changed;
                    // A glyph's ink may reach a pixel past its advance (the
                    // side of an "A"), and the pen sits on whole pixels.
                    const bool inside = std::any_of(holders.begin(), holders.end(), [&](const Holder& h) {
                        return x + 2 >= h.box.left && x <= h.box.left + h.box.width + 1 && y + 2 >= h.box.top &&
                               y <= h.box.top + h.box.height + 1;
                    });
                    if (inside) continue;
                    ++outside;
                    left = std::min(left, int(x));
                    top = std::min(top, int(y));
                    right = std::max(right, int(x));
                    bottom = std::max(bottom, int(y));
                }
            }
            EXPECT_GT(changed, 100) << "the texts drew nothing";
            EXPECT_EQ(outside, 0) << "drawn outside their boxes, within " << left << "," << top << " to " << right << ","
                                  << bottom;
        }
    }
}

// A player with only a controller reaches every control of each page with
// the D-pad: from the page's tab (the launcher's first button), following
// each direction from each control, every control shown is reached. Left
// and right change a slider's, a list's or a text's value, so only up and
// down are followed from those.
TEST_F(Menus, EveryControlOfEachPageIsReachedWithTheDpadAlone) {
    for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        launcher_at(width, height);
        const auto pad = [&](int button) {
            for (const Uint32 type : {Uint32(SDL_CONTROLLERBUTTONDOWN), Uint32(SDL_CONTROLLERBUTTONUP)}) {
                SDL_Event event{};
                event.type = type;
                event.cbutton.button = Uint8(button);
                vantorui::queue_event(event);
            }
            frame();
        };
        // A button that moves nothing puts the menus in the controller's hands.
        pad(SDL_CONTROLLER_BUTTON_LEFTSTICK);
        const char* const tabs[] = {"tab_general", "tab_controls", "tab_graphics", "tab_sound", "tab_mods", "tab_debug"};
        for (const int tab : {-1, 0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(tab);
            uiengine::ElementDocument* document = show_page(tab);
            std::vector<uiengine::Element*> controls;
            uiengine::Element* start = nullptr;
            {
                std::lock_guard lock(vantorui::ui_mutex());
                std::vector<uiengine::Element*> pending{document};
                while (!pending.empty()) {
                    uiengine::Element* element = pending.back();
                    pending.pop_back();
                    if (!element->is_visible() || !element->box().present) continue;
                    if (vantorui::is_tabbable(element)) controls.push_back(element);
                    const auto& children = element->children();
                    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(child->get());
                }
                start = tab >= 0 ? document->get_element_by_id(tabs[tab]) : document->get_element_by_id("launcher-select-rom");
            }
            ASSERT_NE(start, nullptr);
            ASSERT_FALSE(controls.empty());
            const auto takes_left_and_right = [](uiengine::Element* e) {
                const std::string* type = e->get_attribute("type");
                return e->tag() == "select" || (e->tag() == "input" && type != nullptr && *type != "checkbox" && *type != "radio");
            };
            std::vector<uiengine::Element*> reached{start};
            for (std::size_t next = 0; next < reached.size(); ++next) {
                uiengine::Element* from = reached[next];
                for (const int button : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                         SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}) {
                    bool sideways = button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
                    {
                        std::lock_guard lock(vantorui::ui_mutex());
                        if (sideways && takes_left_and_right(from)) continue;
                        vantorui::main_context()->input().focus_element(from);
                    }
                    pad(button);
                    std::lock_guard lock(vantorui::ui_mutex());
                    uiengine::Element* to = vantorui::main_context()->input().focus();
                    if (to != nullptr && std::find(reached.begin(), reached.end(), to) == reached.end()) reached.push_back(to);
                }
            }
            std::string missed;
            std::lock_guard lock(vantorui::ui_mutex());
            for (uiengine::Element* control : controls) {
                if (std::find(reached.begin(), reached.end(), control) != reached.end()) continue;
                missed += " <" + control->tag() + (control->id().empty() ? "" : " #" + control->id()) + ">";
                for (const auto& child : control->children()) missed += child->display_text();
            }
            EXPECT_EQ(missed, "") << "the D-pad never reaches these";
        }
    }
}

// The help glyphs of the icon font are drawn, and inside the boxes the
// layout gave them: hiding one glyph changes pixels, and only within its box.
TEST_F(Menus, TheHelpGlyphsAreDrawnInTheirBoxes) {
    makeTarget(1600, 960);
    click(launcher(), "launcher-settings");
    vantorui::set_config_menu_tab(2);
    for (const bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "controller" : "keyboard");
        // The frame takes the help's mode from the last input: a key, or a
        // controller button that moves nothing.
        SDL_Event event{};
        if (controller) {
            event.type = SDL_CONTROLLERBUTTONDOWN;
            event.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSTICK;
        } else {
            event.type = SDL_KEYDOWN;
            event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
            event.key.keysym.sym = SDLK_LSHIFT;
        }
        vantorui::queue_event(event);
        frame();
        frame();
        const std::vector<uint8_t> base = pixels;
        const std::vector<uiengine::Element*> glyphs = shown_of_class("prompt-glyph");
        // Navigate, accept, exit and apply; the test shell's controller has
        // no bindings, so only navigate shows a glyph then.
        int with_text = 0;
        for (uiengine::Element* glyph : glyphs) {
            uiengine::LayoutBox box;
            std::string text;
            {
                std::lock_guard lock(vantorui::ui_mutex());
                box = glyph->box();
                for (const auto& child : glyph->children()) text += child->display_text();
                glyph->set_property("visibility", "hidden");
            }
            frame();
            {
                std::lock_guard lock(vantorui::ui_mutex());
                glyph->set_property("visibility", "visible");
            }
            if (text.find_first_not_of(' ') == std::string::npos) continue;
            ++with_text;
            SCOPED_TRACE(text);
            int changed = 0, outside = 0;
            for (uint32_t y = 0; y < targetHeight; ++y) {
                for (uint32_t x = 0; x < targetWidth; ++x) {
                    const std::size_t at = (std::size_t(y) * targetWidth + x) * 4;
                    if (std::equal(&pixels[at], &pixels[at + 4], &base[at])) continue;
                    ++changed;
                    const bool inside = x + 1 >= box.left && x <= box.left + box.width && y + 1 >= box.top &&
                                        y <= box.top + box.height;
                    outside += inside ? 0 : 1;
                }
            }
            // A glyph the font lacks would come from no face and leave
            // nothing, or a fallback's box.
            EXPECT_GT(changed, int(box.height * box.width / 10)) << "the glyph was not drawn";
            EXPECT_EQ(outside, 0) << "box " << box.left << "," << box.top << " " << box.width << "x" << box.height;
        }
        EXPECT_EQ(with_text, controller ? 1 : 4);
        frame();
        EXPECT_EQ(pixels, base);
    }
}

TEST_F(Menus, TheRendererStartTakesItsSupportAndTheLiveConfiguration) {
    GraphicsConfig live;
    live.msaa_option = veskor::renderer::Antialiasing::MSAA4X;
    veskor::apply_graphics_config(live);
    vantorui::on_graphics_init(2, false);
    EXPECT_EQ(vantorui::graphics_edit_copy(), live);
}

}  // namespace
}  // namespace ui_host_test

namespace ui_host_test {
namespace {

TEST_F(Menus, AfterTheUiIsGoneTheStoreAndTheShellsCallsReachNoMenu) {
    vantorui::deinit_hook();
    EXPECT_EQ(vantorui::get_config_tabset(), nullptr);
    EXPECT_TRUE(vantorui::get_config_menu_context_id().is_none());
    EXPECT_TRUE(vantorui::get_launcher_context_id().is_none());
    // Each would touch a model or a context that no longer exists.
    tollan64::set_main_volume(10);
    tollan64::set_targeting_mode(tollan64::TargetingMode::Hold);
    vantorui::set_config_menu_tab(2);
    vantorui::toggle_fullscreen();
    vantorui::cancel_input_binding_scan();
    EXPECT_EQ(tollan64::get_main_volume(), 10);
}

}  // namespace
}  // namespace ui_host_test
