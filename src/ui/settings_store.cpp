// The plain store of the options: the settings menu will keep them once it
// exists, and this file goes with its coming.
#include <atomic>

#include "ui/settings.h"

// Makes one setting from four arguments: an atomic in an unnamed namespace, named after the
// getter, and the two functions around it. `get_debug_enabled` gives the variable
// `get_debug_enabled_value`, so two settings cannot collide. The same functions are defined in
// options.cpp, so a program can link just one of the two stores.
#define AESK_SETTING(type, getter, setter, initial)         \
    namespace {                                              \
    std::atomic<type> getter##_value{initial};               \
    }                                                        \
    type getter() { return getter##_value.load(); }          \
    void setter(type value) { getter##_value.store(value); }

namespace tollan64 {

// The last argument is the value read until a setter is called. The setters do nothing but store:
// no range is checked and no menu is told.
AESK_SETTING(TargetingMode, get_targeting_mode, set_targeting_mode, TargetingMode::Switch)
AESK_SETTING(vantor::BackgroundInputMode, get_background_input_mode, set_background_input_mode,
             vantor::BackgroundInputMode::On)
AESK_SETTING(int, get_rumble_strength, set_rumble_strength, 25)
AESK_SETTING(int, get_gyro_sensitivity, set_gyro_sensitivity, 50)
AESK_SETTING(int, get_mouse_sensitivity, set_mouse_sensitivity, 0)
AESK_SETTING(int, get_joystick_deadzone, set_joystick_deadzone, 5)
AESK_SETTING(AutosaveMode, get_autosave_mode, set_autosave_mode, AutosaveMode::On)
AESK_SETTING(CameraInvertMode, get_camera_invert_mode, set_camera_invert_mode, CameraInvertMode::InvertY)
AESK_SETTING(AnalogCamMode, get_analog_cam_mode, set_analog_cam_mode, AnalogCamMode::Off)
AESK_SETTING(CameraInvertMode, get_analog_camera_invert_mode, set_analog_camera_invert_mode,
             CameraInvertMode::InvertNone)
AESK_SETTING(bool, get_debug_enabled, set_debug_enabled, false)
AESK_SETTING(int, get_main_volume, set_main_volume, 100)
AESK_SETTING(int, get_bgm_volume, set_bgm_volume, 100)
AESK_SETTING(bool, get_low_health_beeps_enabled, set_low_health_beeps_enabled, true)

void reset_sound_settings() {
    // The same values as the three initial ones above; they have to be changed together.
    set_main_volume(100);
    set_bgm_volume(100);
    set_low_health_beeps_enabled(true);
}

}  // namespace tollan64
