// The program's launcher and settings menu on the UI host, drawn on
// lavapipe: their own documents loaded, clicks delivered to their buttons,
// and what the host shows afterwards.
#include <gtest/gtest.h>

#include "config_menu.h"
#include "host_fixture.h"
#include "launcher_menu.h"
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
    vantorui::ContextId settings() { return vantorui::get_config_menu_context_id(); }
    int active_tab() {
        uiengine::TabSet* tabs = vantorui::get_config_tabset();
        return tabs != nullptr ? tabs->active_tab() : -100;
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
