// The option store: the general, sound and debug settings while the program
// runs. Every setter stores and then marks the variable of the same name in
// the settings menu's model, when that exists. Every value is atomic: the
// rumble, the mouse, the controller reader and the audio output read them
// on their own threads while the menu writes them.
#include <SDL.h>

#include <atomic>

#include "menu_models.h"
#include "option_words.h"
#include "ui/settings.h"

namespace tollan64 {

namespace {

using vantorui::MenuModel;

// One option: the atomic value together with the model and the variable name that the menu knows
// it by. A reader on another thread gets the old or the new value whole, but reading two options
// is two separate steps and may straddle a change.
template <typename T>
struct Setting {
    std::atomic<T> value;
    MenuModel model;
    const char* name;

    T get() const { return value.load(); }
    void set(T next) {
        // The value goes in before the mark, so a menu that reads the variable because of the mark
        // finds the new value. The old value that the exchange returns is not needed.
        value.exchange(next);
        vantorui::mark_menu_variable(model, name);
    }
};

// The initialisers are constants, so these objects are ready before any dynamic initialisation
// runs. An enum written as `TargetingMode{}` starts at the value 0, whichever enumerator has it.
Setting<int> rumble_strength{0, MenuModel::general, "rumble_strength"};
Setting<int> gyro_sensitivity{0, MenuModel::general, "gyro_sensitivity"};
Setting<int> mouse_sensitivity{0, MenuModel::general, "mouse_sensitivity"};
Setting<int> joystick_deadzone{0, MenuModel::general, "joystick_deadzone"};
Setting<TargetingMode> targeting_mode{TargetingMode{}, MenuModel::general, "targeting_mode"};
Setting<vantor::BackgroundInputMode> background_input_mode{vantor::BackgroundInputMode{}, MenuModel::general,
                                                           "background_input_mode"};
Setting<AutosaveMode> autosave_mode{AutosaveMode{}, MenuModel::general, "autosave_mode"};
Setting<CameraInvertMode> camera_invert_mode{CameraInvertMode{}, MenuModel::general, "camera_invert_mode"};
Setting<AnalogCamMode> analog_cam_mode{AnalogCamMode{}, MenuModel::general, "analog_cam_mode"};
Setting<CameraInvertMode> analog_camera_invert_mode{CameraInvertMode{}, MenuModel::general,
                                                    "analog_camera_invert_mode"};
// The starting values of the three sound settings are the ones `reset_sound_settings` puts back;
// change both together.
Setting<int> main_volume{100, MenuModel::sound, "main_volume"};
Setting<int> bgm_volume{100, MenuModel::sound, "bgm_volume"};
// An int although its getter and setter speak bool, because `low_health_beeps_word` hands the
// value out as an atomic int.
Setting<int> low_health_beeps{1, MenuModel::sound, "low_health_beeps_enabled"};
Setting<bool> debug_enabled{false, MenuModel::debug, "debug_enabled"};

}  // namespace

int get_rumble_strength() { return rumble_strength.get(); }
// The number setters store what they are given without clamping it, so a range has to be kept by
// the caller.
void set_rumble_strength(int percent) { rumble_strength.set(percent); }
int get_gyro_sensitivity() { return gyro_sensitivity.get(); }
void set_gyro_sensitivity(int value) { gyro_sensitivity.set(value); }
int get_mouse_sensitivity() { return mouse_sensitivity.get(); }
void set_mouse_sensitivity(int value) { mouse_sensitivity.set(value); }
int get_joystick_deadzone() { return joystick_deadzone.get(); }
void set_joystick_deadzone(int percent) { joystick_deadzone.set(percent); }
TargetingMode get_targeting_mode() { return targeting_mode.get(); }
void set_targeting_mode(TargetingMode mode) { targeting_mode.set(mode); }

vantor::BackgroundInputMode get_background_input_mode() { return background_input_mode.get(); }
void set_background_input_mode(vantor::BackgroundInputMode mode) {
    background_input_mode.set(mode);
    // Storing the mode does not reach SDL, which takes it from this hint: "1" lets joystick events
    // through while the window is in the background. A mode other than On gives "0".
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, mode == vantor::BackgroundInputMode::On ? "1" : "0");
}

AutosaveMode get_autosave_mode() { return autosave_mode.get(); }
void set_autosave_mode(AutosaveMode mode) { autosave_mode.set(mode); }
CameraInvertMode get_camera_invert_mode() { return camera_invert_mode.get(); }
void set_camera_invert_mode(CameraInvertMode mode) { camera_invert_mode.set(mode); }
AnalogCamMode get_analog_cam_mode() { return analog_cam_mode.get(); }
void set_analog_cam_mode(AnalogCamMode mode) { analog_cam_mode.set(mode); }
CameraInvertMode get_analog_camera_invert_mode() { return analog_camera_invert_mode.get(); }
void set_analog_camera_invert_mode(CameraInvertMode mode) { analog_camera_invert_mode.set(mode); }
bool get_debug_enabled() { return debug_enabled.get(); }
void set_debug_enabled(bool enabled) { debug_enabled.set(enabled); }
int get_main_volume() { return main_volume.get(); }
void set_main_volume(int percent) { main_volume.set(percent); }
int get_bgm_volume() { return bgm_volume.get(); }
void set_bgm_volume(int percent) { bgm_volume.set(percent); }
// Reads any nonzero word as on, while the setter writes just 0 or 1.
bool get_low_health_beeps_enabled() { return low_health_beeps.get() != 0; }
void set_low_health_beeps_enabled(bool enabled) { low_health_beeps.set(enabled ? 1 : 0); }

void reset_sound_settings() {
    // Stores to the values directly instead of through `set`, which would mark the variables one
    // by one; the single call at the end marks the whole sound model once the three values are in
    // place.
    main_volume.value.exchange(100);
    bgm_volume.value.exchange(100);
    low_health_beeps.value.exchange(1);
    vantorui::mark_all_menu_variables(MenuModel::sound);
}

// The references stay valid until exit, since the settings are objects of namespace scope. A write
// through one skips `set` and so marks nothing in the menu; whoever writes this way has to see to
// the mark.
std::atomic<int>& main_volume_word() { return main_volume.value; }
std::atomic<int>& bgm_volume_word() { return bgm_volume.value; }
std::atomic<int>& low_health_beeps_word() { return low_health_beeps.value; }

}  // namespace tollan64
