// The settings menu's general, graphics and sound pages on an engine
// context of their own: what each variable reads, what a write stores and
// which variables it brings up to date.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "config_menu.h"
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
        // The graphics configuration outlives a test, so it goes back to its defaults before the
        // bindings are made. The general and sound options are not reset here, which is why tests
        // write an option before they read it.
        veskor::apply_graphics_config(GraphicsConfig{});
        make_general_bindings(context);
        make_graphics_bindings(context);
        make_sound_bindings(context);
        general = context.data_model("general_model");
        graphics = context.data_model("graphics_model");
        sound = context.data_model("sound_options_model");
        ASSERT_TRUE(general && graphics && sound);
        // Takes out and drops the marks that the setup left, so a test sees just its own.
        marked(*graphics);
    }
    void TearDown() override {
        // The models belong to this fixture's context and end with it. Unregistering them keeps a
        // later setter from marking a model that is gone.
        for (MenuModel m : {MenuModel::general, MenuModel::graphics, MenuModel::sound}) set_menu_model(m, nullptr);
    }

    static uiengine::Variant read(uiengine::DataModel& model, const char* name) {
        uiengine::Variant out;
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. After a
        // failure the caller goes on with an empty variant.
        EXPECT_TRUE(model.variable(name).get(out)) << name;
        return out;
    }
    static void write(uiengine::DataModel& model, const char* name, const uiengine::Variant& value) {
        EXPECT_TRUE(model.variable(name).set(value)) << name;
    }
    static std::set<std::string> marked(uiengine::DataModel& model) {
        std::set<std::string, std::less<>> names;
        std::set<std::string> out;
        // "*" stands for the model being marked as a whole, so an exact comparison with a list of
        // names fails in that case. Taking the marks also clears them: a second call reports just
        // what was marked in between.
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
    // The rows run in order on one stored value. "Hold" comes back between the wrong spellings so
    // that falling back to Switch is a visible change and not the value left from the row before.
    // The number 1 is no name either, although it could be taken for an index.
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
    // A write to the general model marks variables of another model: these two and no others.
    EXPECT_EQ(marked(*graphics), (std::set<std::string>{"ds_info", "options_changed"}));
    write(*general, "rumble_strength", "40");
    EXPECT_EQ(tollan64::get_rumble_strength(), 40);
    // Written while 40 is stored, so the 0 can come just from this write.
    write(*general, "rumble_strength", "forty");
    EXPECT_EQ(tollan64::get_rumble_strength(), 0) << "what reads as no number stores 0";
}

TEST_F(Pages, TheDownsamplingTextFollowsResolutionAndFactor) {
    // The first height is the second times the factor: Original is 240p, so factor 2 gives 480p;
    // Original2x is 480p, so 2 gives 960p and 4 gives 1920 lines, which the text calls 4K. Factors
    // other than 2 and 4 give no text but read back as written. At Auto the factor reads as 1
    // whatever was written.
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
        // The resolution goes first because the text and the factor shown both depend on it.
        write(*graphics, "res_option", c.resolution);
        write(*graphics, "ds_option", c.factor);
        EXPECT_EQ(read(*graphics, "ds_info").to_string(), c.text);
        EXPECT_EQ(read(*graphics, "ds_option").to_int(), c.shown_factor);
    }
}

TEST_F(Pages, AResolutionChangeBringsTheFactorChoiceUpToDate) {
    write(*graphics, "res_option", "Original2x");
    EXPECT_EQ(config_state().edit_copy.res_option, Resolution::Original2x);
    // The factor is marked although it was not written, since what it reads as depends on the
    // resolution.
    EXPECT_EQ(marked(*graphics), (std::set<std::string>{"ds_info", "ds_option", "options_changed"}));
    // Lower case, so it matches no name. The edit copy holds Original2x at this point, which makes
    // the fall back to Original a real change.
    write(*graphics, "res_option", "auto");
    EXPECT_EQ(config_state().edit_copy.res_option, Resolution::Original) << "no exact name: the first";
}

TEST_F(Pages, EditingOnlyTheManualRefreshRateCountsAsAChange) {
    EXPECT_FALSE(read(*graphics, "options_changed").to_bool());
    write(*graphics, "rr_manual_value", 144);
    EXPECT_TRUE(read(*graphics, "options_changed").to_bool());
    EXPECT_EQ(marked(*graphics), std::set<std::string>{"options_changed"});
    // The write went to the edit copy; the live configuration keeps its 60.
    EXPECT_EQ(veskor::read_graphics_config().rr_manual_value, 60) << "nothing is applied by an edit";
    // Putting the old value back clears the marker, so it has to come from comparing the two
    // configurations and not from a flag set by the first write.
    write(*graphics, "rr_manual_value", 60);
    EXPECT_FALSE(read(*graphics, "options_changed").to_bool());
}

TEST_F(Pages, EveryFieldTakesPartInTheChangeMarker) {
    using namespace veskor::renderer;
    // Each row changes one field away from its default, so a comparison that leaves a field out
    // fails in that field's row and names it. A new field of the configuration needs a row here.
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
        // Set back after the live configuration is applied, so the two differ in the row's field
        // and nothing else.
        config_state().edit_copy = GraphicsConfig{};
        EXPECT_TRUE(read(*graphics, "options_changed").to_bool()) << c.field;
        EXPECT_TRUE(graphics_options_changed()) << c.field;
    }
}

TEST_F(Pages, TheApplyHelpFollowsTheInputMode) {
    config_state().controller_navigation = false;
    EXPECT_EQ(read(*graphics, "gfx_help__apply").to_string(), " \uFF26");
    // Navigation by controller takes the text from the bindings of the apply input, and there are
    // none in this fixture.
    config_state().controller_navigation = true;
    EXPECT_EQ(read(*graphics, "gfx_help__apply").to_string(), "") << "no binding on the apply input";
}

TEST_F(Pages, ASoundWriteReachesTheAudioAtOnce) {
    write(*sound, "main_volume", 35);
    EXPECT_EQ(tollan64::get_main_volume(), 35);
    EXPECT_EQ(marked(*sound), std::set<std::string>{"main_volume"});
    // The menu writes a number and the option is a bool: 0 reads as off.
    write(*sound, "low_health_beeps_enabled", 0);
    EXPECT_FALSE(tollan64::get_low_health_beeps_enabled());
    // Text that is no number stores 0, as for the general options.
    write(*sound, "bgm_volume", "loud");
    EXPECT_EQ(tollan64::get_bgm_volume(), 0);
    // Calls the setter directly, past the model. The variable has to read the store each time and
    // not keep a copy of the 35 written through it.
    tollan64::set_main_volume(80);
    EXPECT_EQ(read(*sound, "main_volume").to_int(), 80);
}

TEST_F(Pages, ARowsMouseoutClearsTheIndexButOneBubbledFromAChildDoesNot) {
    // The handlers sit on the row alone. The child has none, so an event sent to it can reach them
    // just by bubbling.
    uiengine::ElementDocument* doc = context.load_document_from_memory(
        R"rml(<rml><body data-model="general_model"><div id="row" data-event-mouseover="set_cur_config_index(3)"
           data-event-mouseout="set_cur_config_index(-1)"><span id="child">x</span></div>
           <p id="shown">{{ cur_config_index }}</p></body></rml>)rml",
        "rows.rml");
    ASSERT_NE(doc, nullptr);
    uiengine::Element* row = doc->get_element_by_id("row");
    uiengine::Element* child = doc->get_element_by_id("child");
    // Dispatches the event to the given element without a real pointer, so each test step decides
    // exactly which element is the target.
    const auto send = [](uiengine::Element* target, uiengine::EventId id) {
        uiengine::Event event(id);
        target->dispatch_event(event);
    };
    send(row, uiengine::EventId::Mouseover);
    EXPECT_EQ(config_state().cur_config_index, 3);
    // This event does arrive at the row's handler, but its target is the child. Clearing here
    // would make the description flicker whenever the pointer crosses a label inside the row.
    send(child, uiengine::EventId::Mouseout);
    EXPECT_EQ(config_state().cur_config_index, 3) << "the pointer only left a child";
    send(row, uiengine::EventId::Mouseout);
    EXPECT_EQ(config_state().cur_config_index, -1);
}

}  // namespace

namespace {

// A shell with two small input tables and a warp table, recording the
// requests the pages make.
class PageShell final : public vantorui::UiShellServices {
public:
    std::filesystem::path asset_path(const std::string& name) override { return name; }
    SDL_Window* window() override { return nullptr; }
    void set_cursor_visible(bool) override {}
    // The first index of the table is the device: 0 for the controller, 1 for the keyboard. The
    // members that take a `keyboard` flag use the bool itself as that index.
    UiInputBinding controller_binding(unsigned input, unsigned slot) override { return table[0][input][slot]; }
    std::uint32_t controller_button_type() override { return 3; }
    bool input_scan_running() override { return false; }
    std::uint64_t take_scanned_input() override { return 0; }

    std::string binding_display_name(UiInputBinding b) override {
        // An `input_type` of 0 means that nothing is bound and gives an empty name; {3, 9} gives
        // "3:9".
        return b.input_type == 0 ? std::string() : std::to_string(b.input_type) + ":" + std::to_string(b.input_id);
    }
    void start_input_scan(bool keyboard) override { scans.push_back(keyboard); }
    int input_count() override { return 21; }
    std::string input_name(int input) override { return "Input " + std::to_string(input); }
    std::string input_enum_name(int input) override { return input == 20 ? "APPLY_MENU" : "IN" + std::to_string(input); }
    int input_from_enum_name(const std::string& name) override {
        for (int i = 0; i < 21; ++i) {
            if (input_enum_name(i) == name) return i;
        }
        // One past the last input, equal to `input_count`, is the answer for a name that no input
        // has.
        return 21;
    }
    UiInputBinding input_binding(unsigned input, unsigned slot, bool keyboard) override { return table[keyboard][input][slot]; }
    void set_input_binding(unsigned input, unsigned slot, bool keyboard, UiInputBinding b) override {
        table[keyboard][input][slot] = b;
    }
    std::vector<UiWarpArea> debug_warp_table() override { return warps; }
    void post_debug_warp_request(std::uint32_t area, std::uint32_t scene, std::uint32_t entrance) override {
        // The numbers are kept in the order of the arguments, so a test can compare a request with
        // a single array.
        warp_posts.push_back({area, scene, entrance});
    }
    void post_debug_time_request(std::uint8_t day, std::uint8_t hour, std::uint8_t minute) override {
        time_posts.push_back({day, hour, minute});
    }

    // Indexed by device, input and slot. The empty braces zero it, so each slot starts unbound.
    UiInputBinding table[2][21][2] = {};
    std::vector<bool> scans;
    // The areas differ in their number of scenes, and the scenes in their number of entrances, so
    // a list left over from another choice cannot pass for the right one.
    std::vector<UiWarpArea> warps = {
        {"Field", {{1, "Meadow", {"North", "South"}}, {2, "Lake", {"Shore"}}}},
        {"Town", {{7, "Square", {"Gate", "Well", "Inn"}}}},
    };
    std::vector<std::array<std::uint32_t, 3>> warp_posts;
    std::vector<std::array<std::uint32_t, 3>> time_posts;
};

class ControlsAndDebug : public ::testing::Test {
protected:
    void SetUp() override {
        // The same input and slot get a different binding on each device, so reading the wrong
        // device shows up as the wrong text.
        shell.table[0][20][1] = {3, 9};
        shell.table[1][20][1] = {1, 44};
        shell.table[1][5][0] = {1, 5};
        shell.table[0][5][0] = {3, 5};
        // Set before the bindings are made: the area, scene and entrance lists are expected to be
        // filled from its warp table when the setup is done.
        vantorui::set_ui_shell_services(&shell);
        // The menu's state is shared by the whole process, so choices from an earlier test are
        // wiped here.
        config_state() = ConfigMenuState{};
        make_controls_bindings(context);
        make_debug_bindings(context);
        controls = context.data_model("controls_model");
        debug = context.data_model("debug_model");
        ASSERT_TRUE(controls && debug);
    }
    void TearDown() override {
        for (MenuModel m : {MenuModel::controls, MenuModel::debug}) set_menu_model(m, nullptr);
        // The shell is a member of this fixture, so the pointer to it has to be withdrawn before
        // the fixture ends.
        vantorui::set_ui_shell_services(nullptr);
    }
    std::string binding_text(const uiengine::DataAddress& address) {
        uiengine::Variant out;
        const uiengine::DataVariable v = controls->resolve(address);
        // An address that leads nowhere and a variable that cannot be read both give "(none)",
        // which keeps them apart from an unbound slot with its empty text.
        if (!v || !v.get(out)) return "(none)";
        return out.to_string();
    }
    static uiengine::DataArguments args(std::vector<uiengine::Variant> values) {
        return uiengine::DataArguments("test", std::move(values));
    }
    void call(uiengine::DataModel& model, const char* event, std::vector<uiengine::Variant> values) {
        const uiengine::DataEventCallback* callback = model.event_callback(event);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // the call still run.
        ASSERT_NE(callback, nullptr) << event;
        uiengine::Element& any = *dummy_element();
        (*callback)(any, args(std::move(values)));
    }
    // A callback takes the element its event came from, and these tests have none. The small
    // document is loaded at the first need and used again after that.
    uiengine::Element* dummy_element() {
        if (doc == nullptr) doc = context.load_document_from_memory("<rml><body><p id=\"e\">x</p></body></rml>", "e.rml");
        return doc->get_element_by_id("e");
    }

    // Declared before the context, so it is destroyed after it.
    PageShell shell;
    uiengine::Context context{"controls", 800, 600};
    uiengine::DataModel* controls = nullptr;
    uiengine::DataModel* debug = nullptr;
    uiengine::ElementDocument* doc = nullptr;
};

TEST_F(ControlsAndDebug, ABindingIsReadByIndexOrByNameForTheShownDevice) {
    using uiengine::DataAddressEntry;
    EXPECT_EQ(binding_text({{"inputs"}, {"array"}, {"", 20}, {"", 1}}), "3:9");
    // A name takes the place of "array" and the index together, and the slot follows it directly.
    EXPECT_EQ(binding_text({{"inputs"}, {"APPLY_MENU"}, {"", 1}}), "3:9");
    call(*controls, "set_input_binding", {3});  // a document missing an argument: one line, nothing else
    EXPECT_TRUE(shell.scans.empty());
    EXPECT_EQ(config_state().active_binding_input, -1);
    config_state().keyboard_device = true;
    EXPECT_EQ(binding_text({{"inputs"}, {"array"}, {"", 20}, {"", 1}}), "1:44") << "the other device's binding";
    EXPECT_EQ(binding_text({{"inputs"}, {"NOSUCH"}, {"", 0}}), "(none)") << "an unknown member reads as nothing";
    // There are 21 inputs, so 21 is the first index outside; likewise slot 2 below, with two slots
    // per input.
    EXPECT_EQ(binding_text({{"inputs"}, {"array"}, {"", 21}, {"", 0}}), "(none)");
    EXPECT_EQ(binding_text({{"inputs"}, {"array"}, {"", 3}, {"", 2}}), "(none)");
}

TEST_F(ControlsAndDebug, ClearingRemovesBothSlotsOfTheShownDeviceOnly) {
    config_state().keyboard_device = true;
    // The setup binds just the first slot of input 5, so the second is filled here to give the
    // clearing something to remove.
    shell.table[1][5][1] = {1, 6};
    call(*controls, "clear_input_bindings", {5});
    EXPECT_EQ(shell.table[1][5][0].input_type, 0u);
    EXPECT_EQ(shell.table[1][5][1].input_type, 0u);
    EXPECT_EQ(shell.table[0][5][0].input_type, 3u) << "the controller's binding stays";
    call(*controls, "clear_input_bindings", {99});  // no such input: nothing
}

TEST_F(ControlsAndDebug, ABindingScanStartsForTheShownDeviceAndEndsMarkingItsVariables) {
    config_state().keyboard_device = true;
    call(*controls, "set_input_binding", {3, 1});
    EXPECT_EQ(shell.scans, std::vector<bool>{true});
    EXPECT_EQ(config_state().active_binding_input, 3);
    EXPECT_EQ(config_state().active_binding_slot, 1);
    uiengine::Variant out;
    ASSERT_TRUE(controls->variable("active_binding_input").get(out));
    // The variable reads as the input's enum name, although the state holds the index 3.
    EXPECT_EQ(out.to_string(), "IN3");
    std::set<std::string, std::less<>> names;
    controls->take_dirty(names);
    // A scanned input is packed into 64 bits: here 1 in the low half and 77 from bit 32 up. The 77
    // has to come out as the id of the binding.
    finish_input_binding_scan(std::uint64_t{1} | (std::uint64_t{77} << 32));
    // Keyboard, input 3, slot 1: the place remembered when the scan was started, since the result
    // itself does not say where it belongs.
    EXPECT_EQ(shell.table[1][3][1].input_id, 77);
    EXPECT_EQ(config_state().active_binding_input, -1);
    controls->take_dirty(names);
    EXPECT_EQ(names, (std::set<std::string, std::less<>>{"active_binding_input", "active_binding_slot", "inputs"}));
    ASSERT_TRUE(controls->variable("active_binding_input").get(out));
    EXPECT_EQ(out.to_string(), "NONE");
}

TEST_F(ControlsAndDebug, AnAreaChoiceRebuildsTheSceneListsAndAnUnknownOneChangesNothing) {
    // No area has been chosen yet, so the lists show the first area and its first scene.
    EXPECT_EQ(config_state().area_names, (std::vector<std::string>{"Field", "Town"}));
    EXPECT_EQ(config_state().scene_names, (std::vector<std::string>{"Meadow", "Lake"}));
    EXPECT_EQ(config_state().entrance_names, (std::vector<std::string>{"North", "South"}));
    const int town = 1;
    area_index_changed(&town);
    EXPECT_EQ(config_state().scene_names, std::vector<std::string>{"Square"});
    EXPECT_EQ(config_state().entrance_names, (std::vector<std::string>{"Gate", "Well", "Inn"}));
    // Moved off 0 so that a refused area that still reset the entrance would be noticed.
    config_state().entrance_index = 2;
    // With two areas, 2 is the first index past the end, -1 lies below the range and 1000 far
    // above it.
    for (int bad : {2, -1, 1000}) {
        area_index_changed(&bad);
        EXPECT_EQ(config_state().area_index, 1) << bad;
        EXPECT_EQ(config_state().entrance_index, 2) << bad;
        EXPECT_EQ(config_state().scene_names, std::vector<std::string>{"Square"}) << bad;
    }
    area_index_changed(nullptr);
    // A null pointer is no bad index: it chooses area 0 and sets the scene and the entrance back
    // to 0 as well.
    EXPECT_EQ(config_state().area_index, 0) << "no value: the first area";
    EXPECT_EQ(config_state().scene_index, 0);
    EXPECT_EQ(config_state().entrance_index, 0);
    const int lake = 1;
    scene_index_changed(&lake);
    EXPECT_EQ(config_state().entrance_names, std::vector<std::string>{"Shore"});
    // Field has two scenes, so 2 is one past the last, and Lake at index 1 stays chosen.
    const int beyond = 2;
    scene_index_changed(&beyond);
    EXPECT_EQ(config_state().scene_index, 1) << "a scene outside the area changes nothing";
}

TEST_F(ControlsAndDebug, WarpAndTimeRequestsCarryTheChoice) {
    const int town = 1;
    area_index_changed(&town);
    config_state().entrance_index = 2;
    do_warp();
    ASSERT_EQ(shell.warp_posts.size(), 1u);
    // The request carries positions in the lists: Town is 1, its only scene is 0 and Inn is 2. The
    // 7 in Square's table row is not what is sent.
    EXPECT_EQ(shell.warp_posts[0], (std::array<std::uint32_t, 3>{1, 0, 2}));
    config_state().debug_time_day = 258;
    config_state().debug_time_hour = 13;
    config_state().debug_time_minute = -1;
    set_time();
    ASSERT_EQ(shell.time_posts.size(), 1u);
    // The day 258 is 256 + 2 and leaves 2, the hour 13 fits as it is, and the minute -1 becomes
    // 255. Nothing is clamped to a real time of day on the way.
    EXPECT_EQ(shell.time_posts[0], (std::array<std::uint32_t, 3>{2, 13, 255})) << "each cut to its low 8 bits";
}

}  // namespace
