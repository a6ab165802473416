// The option store: what each setter keeps and which page variable it
// brings up to date, with and without the settings menu's models.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/own_process.h"
#include "menu_models.h"
#include "ui/settings.h"
#include "uiengine/data_model.h"

namespace {

using namespace tollan64;
using vantorui::MenuModel;

// One store variable: its name in the page, the model it belongs to, a setter call, and a check
// that the value was kept. Adding a row to setter_cases also binds the name in Models and puts the
// setter through both setter tests.
struct SetterCase {
    const char* variable;
    MenuModel model;
    std::function<void()> set;
    std::function<bool()> took;
};

std::vector<SetterCase> setter_cases() {
    using vantor::BackgroundInputMode;
    // The numbers all differ, so a setter that wrote to a neighbour's place would fail its own
    // check: the mouse must read 63, not 62 or 64.
    return {
        {"rumble_strength", MenuModel::general, [] { set_rumble_strength(61); }, [] { return get_rumble_strength() == 61; }},
        {"gyro_sensitivity", MenuModel::general, [] { set_gyro_sensitivity(62); }, [] { return get_gyro_sensitivity() == 62; }},
        {"mouse_sensitivity", MenuModel::general, [] { set_mouse_sensitivity(63); }, [] { return get_mouse_sensitivity() == 63; }},
        {"joystick_deadzone", MenuModel::general, [] { set_joystick_deadzone(64); }, [] { return get_joystick_deadzone() == 64; }},
        {"targeting_mode", MenuModel::general, [] { set_targeting_mode(TargetingMode::Hold); },
         [] { return get_targeting_mode() == TargetingMode::Hold; }},
        {"background_input_mode", MenuModel::general, [] { set_background_input_mode(BackgroundInputMode::Off); },
         [] { return get_background_input_mode() == BackgroundInputMode::Off; }},
        {"autosave_mode", MenuModel::general, [] { set_autosave_mode(AutosaveMode::Off); },
         [] { return get_autosave_mode() == AutosaveMode::Off; }},
        {"camera_invert_mode", MenuModel::general, [] { set_camera_invert_mode(CameraInvertMode::InvertBoth); },
         [] { return get_camera_invert_mode() == CameraInvertMode::InvertBoth; }},
        {"analog_cam_mode", MenuModel::general, [] { set_analog_cam_mode(AnalogCamMode::Off); },
         [] { return get_analog_cam_mode() == AnalogCamMode::Off; }},
        {"analog_camera_invert_mode", MenuModel::general,
         [] { set_analog_camera_invert_mode(CameraInvertMode::InvertX); },
         [] { return get_analog_camera_invert_mode() == CameraInvertMode::InvertX; }},
        {"main_volume", MenuModel::sound, [] { set_main_volume(7); }, [] { return get_main_volume() == 7; }},
        {"bgm_volume", MenuModel::sound, [] { set_bgm_volume(8); }, [] { return get_bgm_volume() == 8; }},
        {"low_health_beeps_enabled", MenuModel::sound, [] { set_low_health_beeps_enabled(false); },
         [] { return !get_low_health_beeps_enabled(); }},
        {"debug_enabled", MenuModel::debug, [] { set_debug_enabled(true); }, [] { return get_debug_enabled(); }},
    };
}

// A model with every store variable bound, so that marking can be seen.
struct Models {
    uiengine::DataModel general{"general_model"};
    uiengine::DataModel sound{"sound_options_model"};
    uiengine::DataModel debug{"debug_model"};
    // Every name is bound to this one int, because the tests look only at which names are marked
    // and not at the bound value.
    int dummy = 0;

    // All names are bound before the models are registered, so a setter finds either no model or a
    // complete one.
    Models() {
        for (const SetterCase& c : setter_cases()) model(c.model).bind(c.variable, &dummy);
        vantorui::set_menu_model(MenuModel::general, &general);
        vantorui::set_menu_model(MenuModel::sound, &sound);
        vantorui::set_menu_model(MenuModel::debug, &debug);
    }
    // Runs before the members are destroyed, so the store has let go of the models by the time
    // they end. Otherwise the next setter would reach a dead model.
    ~Models() {
        for (MenuModel m : {MenuModel::general, MenuModel::sound, MenuModel::debug}) vantorui::set_menu_model(m, nullptr);
    }
    uiengine::DataModel& model(MenuModel m) {
        return m == MenuModel::general ? general : m == MenuModel::sound ? sound : debug;
    }
    // Gathers the marks of all three models and takes them away, so a second call reports only
    // what was marked since. A model marked as a whole appears as "*" and its name, a single
    // variable under its own name.
    std::set<std::string> marked() {
        std::set<std::string> out;
        for (uiengine::DataModel* m : {&general, &sound, &debug}) {
            std::set<std::string, std::less<>> names;
            if (m->take_dirty(names)) out.insert("*" + m->name());
            out.insert(names.begin(), names.end());
        }
        return out;
    }
};

TEST(OptionStore, BeforeTheConfigurationIsReadTheStoreHoldsItsStartValues) {
    // The start values are what a fresh process holds: beside other tests,
    // or run again, the test runs itself alone in a fresh copy of the program.
    static int runs = 0;
    // In a process with this test alone and on its first run, both conditions are false and the
    // checks below are made. In any other case run_test_alone does the work. The copy runs one
    // test only, so it does not start another.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1 || runs++ > 0) {
        // The name is spelled out and must match this test's own; renaming the test means changing
        // it here too.
        const aesk_testing::AloneRun alone =
            aesk_testing::run_test_alone("OptionStore.BeforeTheConfigurationIsReadTheStoreHoldsItsStartValues", {});
        if (alone.skipped) GTEST_SKIP() << alone.report;
        EXPECT_TRUE(alone.passed) << alone.report;
        // Without this return the checks would go on in a process where other tests may have
        // changed the store.
        return;
    }
    EXPECT_EQ(get_rumble_strength(), 0);
    EXPECT_EQ(get_joystick_deadzone(), 0);
    EXPECT_EQ(get_targeting_mode(), TargetingMode::Switch);
    EXPECT_EQ(get_camera_invert_mode(), CameraInvertMode::InvertNone);
    // The volumes start at full, unlike the strength and dead zone above, which start at 0.
    EXPECT_EQ(get_main_volume(), 100);
    EXPECT_EQ(get_bgm_volume(), 100);
    EXPECT_TRUE(get_low_health_beeps_enabled());
    EXPECT_FALSE(get_debug_enabled());
}

TEST(OptionStore, EachSetterStoresAndMarksOnlyItsOwnVariable) {
    for (const SetterCase& c : setter_cases()) {
        // Made anew for each case, so no mark is left over from the case before.
        Models models;
        c.set();
        EXPECT_TRUE(c.took()) << c.variable;
        // The set covers all three models, so an extra name, a mark on another page or a
        // whole-page mark fails as well.
        EXPECT_EQ(models.marked(), std::set<std::string>{c.variable}) << c.variable;
    }
}

TEST(OptionStore, ASetterBeforeTheModelsExistStoresAndMarksNothing) {
    for (const SetterCase& c : setter_cases()) {
        // No Models object is alive in this loop, so the setter has no model to mark and must
        // still store its value.
        c.set();
        EXPECT_TRUE(c.took()) << c.variable;
    }
    // Made afterwards, the models have nothing marked from before.
    Models models;
    EXPECT_TRUE(models.marked().empty());
}

TEST(OptionStore, ResettingTheSoundMarksTheWholeSoundPage) {
    Models models;
    set_main_volume(3);
    set_bgm_volume(4);
    set_low_health_beeps_enabled(false);
    // Throws away the marks of the three setters above, leaving only those made by the reset.
    models.marked();
    reset_sound_settings();
    EXPECT_EQ(get_main_volume(), 100);
    EXPECT_EQ(get_bgm_volume(), 100);
    EXPECT_TRUE(get_low_health_beeps_enabled());
    // The reset marks the page once as a whole, so no single variable name is listed beside it.
    EXPECT_EQ(models.marked(), std::set<std::string>{"*sound_options_model"});
}

TEST(OptionStore, TheBackgroundModeDecidesWhetherControllersReachABackgroundWindow) {
    // Off comes first, so the hint must be written as "0" and not just left unset. The second Off
    // shows that the setter can also take back a "1".
    const struct {
        vantor::BackgroundInputMode mode;
        const char* hint;
    } cases[] = {{vantor::BackgroundInputMode::Off, "0"}, {vantor::BackgroundInputMode::On, "1"},
                 {vantor::BackgroundInputMode::Off, "0"}};
    for (const auto& c : cases) {
        set_background_input_mode(c.mode);
        const char* hint = SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
        // SDL gives null for a hint that was never set, and the string comparison needs a real
        // string.
        ASSERT_NE(hint, nullptr);
        EXPECT_STREQ(hint, c.hint);
    }
}

TEST(OptionStore, TheAudioThreadReadsTheVolumeWhileTheMenuWritesIt) {
    // Clean under ThreadSanitizer: the volume is one atomic word.
    std::thread reader([] {
        // The assertions return from this lambda only: a bad value ends the reader early while the
        // writer goes on.
        for (int i = 0; i < 20000; ++i) {
            const int v = get_main_volume();
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 100);
        }
    });
    // The remainder runs from 0 to 100 and starts over, 101 giving 0 again, so any value the
    // reader sees outside that range was never written. The loop leaves the volume at 1, since
    // 19999 is 198 times 101 plus 1.
    for (int i = 0; i < 20000; ++i) set_main_volume(i % 101);
    // The thread has to be joined before it goes out of scope, as destroying a joinable
    // std::thread ends the program.
    reader.join();
}

}  // namespace
