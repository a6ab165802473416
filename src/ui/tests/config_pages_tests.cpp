// The settings menu's general, graphics and sound pages on an engine
// context of their own: what each variable reads, what a write stores and
// which variables it brings up to date.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config_pages.h"
#include "ui/settings.h"
#include "ui/ui_shell.h"
#include "uiengine/context.h"
#include "uiengine/data_model.h"
#include "uiengine/document.h"
#include "uiengine/event.h"
#include "veskor/graphics_config.h"

namespace {

using namespace vantorui;
using veskor::renderer::GraphicsConfig;
using veskor::renderer::Resolution;

class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        veskor::apply_graphics_config(GraphicsConfig{});
        make_general_bindings(context);
        make_graphics_bindings(context);
        make_sound_bindings(context);
        general = context.data_model("general_model");
        graphics = context.data_model("graphics_model");
        sound = context.data_model("sound_options_model");
        ASSERT_TRUE(general && graphics && sound);
        marked(*graphics);
    }
    void TearDown() override {
        for (MenuModel m : {MenuModel::general, MenuModel::graphics, MenuModel::sound}) set_menu_model(m, nullptr);
    }

    static uiengine::Variant read(uiengine::DataModel& model, const char* name) {
        uiengine::Variant out;
        EXPECT_TRUE(model.variable(name).get(out)) << name;
        return out;
    }
    static void write(uiengine::DataModel& model, const char* name, const uiengine::Variant& value) {
        EXPECT_TRUE(model.variable(name).set(value)) << name;
    }
    static std::set<std::string> marked(uiengine::DataModel& model) {
        std::set<std::string, std::less<>> names;
        std::set<std::string> out;
        if (model.take_dirty(names)) out.insert("*");
        out.insert(names.begin(), names.end());
        return out;
    }

    uiengine::Context context{"pages", 800, 600};
    uiengine::DataModel* general = nullptr;
    uiengine::DataModel* graphics = nullptr;
    uiengine::DataModel* sound = nullptr;
};

TEST_F(Pages, AnOptionIsChosenByItsExactNameAndAnythingElseIsTheFirst) {
    const struct {
        uiengine::Variant written;
        tollan64::TargetingMode stored;
        const char* reads;
    } cases[] = {
        {"Hold", tollan64::TargetingMode::Hold, "Hold"},
        {"hold", tollan64::TargetingMode::Switch, "Switch"},
        {"Hold", tollan64::TargetingMode::Hold, "Hold"},
        {"HOLD ", tollan64::TargetingMode::Switch, "Switch"},
        {"Hold", tollan64::TargetingMode::Hold, "Hold"},
        {1, tollan64::TargetingMode::Switch, "Switch"},
        {"", tollan64::TargetingMode::Switch, "Switch"},
    };
    for (const auto& c : cases) {
        write(*general, "targeting_mode", c.written);
        EXPECT_EQ(tollan64::get_targeting_mode(), c.stored) << c.written.to_string();
        EXPECT_EQ(read(*general, "targeting_mode").to_string(), c.reads);
    }
    // A value no table row has reads as the first name.
    tollan64::set_camera_invert_mode(static_cast<tollan64::CameraInvertMode>(9));
    EXPECT_EQ(read(*general, "camera_invert_mode").to_string(), "InvertNone");
}

TEST_F(Pages, AGeneralOptionChangeReevaluatesTheGraphicsChangeMarker) {
    write(*general, "autosave_mode", "Off");
    EXPECT_EQ(tollan64::get_autosave_mode(), tollan64::AutosaveMode::Off);
    EXPECT_EQ(marked(*graphics), (std::set<std::string>{"ds_info", "options_changed"}));
    write(*general, "rumble_strength", "40");
    EXPECT_EQ(tollan64::get_rumble_strength(), 40);
    write(*general, "rumble_strength", "forty");
    EXPECT_EQ(tollan64::get_rumble_strength(), 0) << "what reads as no number stores 0";
}

TEST_F(Pages, TheDownsamplingTextFollowsResolutionAndFactor) {
    const struct {
        const char* resolution;
        int factor;
        const char* text;
        int shown_factor;
    } cases[] = {
        {"Original", 2, "Rendered in 480p and scaled to 240p", 2},
        {"Original", 4, "Rendered in 960p and scaled to 240p", 4},
        {"Original2x", 2, "Rendered in 960p and scaled to 480p", 2},
        {"Original2x", 4, "Rendered in 4K and scaled to 480p", 4},
        {"Original", 1, "", 1},
        {"Original", 3, "", 3},
        {"Original2x", 0, "", 0},
        {"Auto", 4, "Downsampling is not available at auto resolution", 1},
        {"Auto", 2, "Downsampling is not available at auto resolution", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + " " + std::to_string(c.factor));
        write(*graphics, "res_option", c.resolution);
        write(*graphics, "ds_option", c.factor);
        EXPECT_EQ(read(*graphics, "ds_info").to_string(), c.text);
        EXPECT_EQ(read(*graphics, "ds_option").to_int(), c.shown_factor);
    }
}

TEST_F(Pages, AResolutionChangeBringsTheFactorChoiceUpToDate) {
    write(*graphics, "res_option", "Original2x");
    EXPECT_EQ(config_state().edit_copy.res_option, Resolution::Original2x);
    EXPECT_EQ(marked(*graphics), (std::set<std::string>{"ds_info", "ds_option", "options_changed"}));
    write(*graphics, "res_option", "auto");
    EXPECT_EQ(config_state().edit_copy.res_option, Resolution::Original) << "no exact name: the first";
}

TEST_F(Pages, EditingOnlyTheManualRefreshRateCountsAsAChange) {
    EXPECT_FALSE(read(*graphics, "options_changed").to_bool());
    write(*graphics, "rr_manual_value", 144);
    EXPECT_TRUE(read(*graphics, "options_changed").to_bool());
    EXPECT_EQ(marked(*graphics), std::set<std::string>{"options_changed"});
    EXPECT_EQ(veskor::read_graphics_config().rr_manual_value, 60) << "nothing is applied by an edit";
    write(*graphics, "rr_manual_value", 60);
    EXPECT_FALSE(read(*graphics, "options_changed").to_bool());
}

TEST_F(Pages, EveryFieldTakesPartInTheChangeMarker) {
    using namespace veskor::renderer;
    const struct {
        const char* field;
        void (*change)(GraphicsConfig&);
    } cases[] = {
        {"developer_mode", [](GraphicsConfig& c) { c.developer_mode = true; }},
        {"res_option", [](GraphicsConfig& c) { c.res_option = Resolution::Original; }},
        {"wm_option", [](GraphicsConfig& c) { c.wm_option = WindowMode::Fullscreen; }},
        {"hr_option", [](GraphicsConfig& c) { c.hr_option = HUDRatioMode::Full; }},
        {"api_option", [](GraphicsConfig& c) { c.api_option = GraphicsApi::Vulkan; }},
        {"ar_option", [](GraphicsConfig& c) { c.ar_option = AspectRatio::Expand; }},
        {"msaa_option", [](GraphicsConfig& c) { c.msaa_option = Antialiasing::MSAA4X; }},
        {"rr_option", [](GraphicsConfig& c) { c.rr_option = RefreshRate::Display; }},
        {"hpfb_option", [](GraphicsConfig& c) { c.hpfb_option = HighPrecisionFramebuffer::On; }},
        {"rr_manual_value", [](GraphicsConfig& c) { c.rr_manual_value = 75; }},
        {"ds_option", [](GraphicsConfig& c) { c.ds_option = 2; }},
    };
    for (const auto& c : cases) {
        // Changed in the live configuration, as another part of the program would.
        GraphicsConfig live;
        c.change(live);
        veskor::apply_graphics_config(live);
        config_state().edit_copy = GraphicsConfig{};
        EXPECT_TRUE(read(*graphics, "options_changed").to_bool()) << c.field;
        EXPECT_TRUE(graphics_options_changed()) << c.field;
    }
}

TEST_F(Pages, TheApplyHelpFollowsTheInputMode) {
    config_state().controller_navigation = false;
    EXPECT_EQ(read(*graphics, "gfx_help__apply").to_string(), " \uFF26");
    config_state().controller_navigation = true;
    EXPECT_EQ(read(*graphics, "gfx_help__apply").to_string(), "") << "no binding on the apply input";
}

TEST_F(Pages, ASoundWriteReachesTheAudioAtOnce) {
    write(*sound, "main_volume", 35);
    EXPECT_EQ(tollan64::get_main_volume(), 35);
    EXPECT_EQ(marked(*sound), std::set<std::string>{"main_volume"});
    write(*sound, "low_health_beeps_enabled", 0);
    EXPECT_FALSE(tollan64::get_low_health_beeps_enabled());
    write(*sound, "bgm_volume", "loud");
    EXPECT_EQ(tollan64::get_bgm_volume(), 0);
    tollan64::set_main_volume(80);
    EXPECT_EQ(read(*sound, "main_volume").to_int(), 80);
}

TEST_F(Pages, ARowsMouseoutClearsTheIndexButOneBubbledFromAChildDoesNot) {
    uiengine::ElementDocument* doc = context.load_document_from_memory(
        R"rml(<rml><body data-model="general_model"><div id="row" data-event-mouseover="set_cur_config_index(3)"
           data-event-mouseout="set_cur_config_index(-1)"><span id="child">x</span></div>
           <p id="shown">{{ cur_config_index }}</p></body></rml>)rml",
        "rows.rml");
    ASSERT_NE(doc, nullptr);
    uiengine::Element* row = doc->get_element_by_id("row");
    uiengine::Element* child = doc->get_element_by_id("child");
    const auto send = [](uiengine::Element* target, uiengine::EventId id) {
        uiengine::Event event(id);
        target->dispatch_event(event);
    };
    send(row, uiengine::EventId::Mouseover);
    EXPECT_EQ(config_state().cur_config_index, 3);
    send(child, uiengine::EventId::Mouseout);
    EXPECT_EQ(config_state().cur_config_index, 3) << "the pointer only left a child";
    send(row, uiengine::EventId::Mouseout);
    EXPECT_EQ(config_state().cur_config_index, -1);
}

}  // namespace
