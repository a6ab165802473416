#pragma once
// The option store: the general, sound and debug options that the settings
// menu shows and the configuration files store, each behind a getter and a
// setter, safe from any thread. A setter stores and brings the settings
// menu's page up to date once that exists; it checks no range (the file
// reader does) and saves nothing. Before the configuration is read the
// general options are 0, the volumes 100, the beeps on and debug off.
#include <cstdint>

namespace vantor {
enum class BackgroundInputMode : std::int32_t { On, Off };
}  // namespace vantor

namespace tollan64 {

enum class TargetingMode : std::int32_t { Switch, Hold };
enum class AutosaveMode : std::int32_t { On, Off };
enum class CameraInvertMode : std::int32_t { InvertNone, InvertX, InvertY, InvertBoth };
enum class AnalogCamMode : std::int32_t { On, Off };

TargetingMode get_targeting_mode();
void set_targeting_mode(TargetingMode mode);
vantor::BackgroundInputMode get_background_input_mode();
// Also lets controllers reach the program while its window is in the
// background (On) or not (Off).
void set_background_input_mode(vantor::BackgroundInputMode mode);
int get_rumble_strength();  // percent
void set_rumble_strength(int percent);
int get_gyro_sensitivity();
void set_gyro_sensitivity(int value);
int get_mouse_sensitivity();  // 0 switches mouse capture off
void set_mouse_sensitivity(int value);
int get_joystick_deadzone();  // percent
void set_joystick_deadzone(int percent);
AutosaveMode get_autosave_mode();
void set_autosave_mode(AutosaveMode mode);
CameraInvertMode get_camera_invert_mode();
void set_camera_invert_mode(CameraInvertMode mode);
AnalogCamMode get_analog_cam_mode();
void set_analog_cam_mode(AnalogCamMode mode);
CameraInvertMode get_analog_camera_invert_mode();
void set_analog_camera_invert_mode(CameraInvertMode mode);
bool get_debug_enabled();
void set_debug_enabled(bool enabled);
int get_main_volume();  // percent
void set_main_volume(int percent);
int get_bgm_volume();  // percent
void set_bgm_volume(int percent);
bool get_low_health_beeps_enabled();
void set_low_health_beeps_enabled(bool enabled);

// Main and music volume 100, low-health beeps on.
void reset_sound_settings();

}  // namespace tollan64
