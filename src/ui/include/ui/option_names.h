#pragma once
// How each enumeration of the options and the graphics configuration is
// named, in the configuration files and on the settings menu's pages alike:
// a fixed table in value order. An unknown value writes the first name; a
// name that matches no entry exactly (case matters, a number never matches)
// reads as the first value.
#include <nlohmann/json.hpp>

#include "ui/settings.h"
#include "veskor/graphics_config.h"

namespace vantor {
NLOHMANN_JSON_SERIALIZE_ENUM(BackgroundInputMode, {{BackgroundInputMode::On, "On"}, {BackgroundInputMode::Off, "Off"}})
}  // namespace vantor

namespace tollan64 {
NLOHMANN_JSON_SERIALIZE_ENUM(TargetingMode, {{TargetingMode::Switch, "Switch"}, {TargetingMode::Hold, "Hold"}})
NLOHMANN_JSON_SERIALIZE_ENUM(AutosaveMode, {{AutosaveMode::On, "On"}, {AutosaveMode::Off, "Off"}})
NLOHMANN_JSON_SERIALIZE_ENUM(CameraInvertMode, {{CameraInvertMode::InvertNone, "InvertNone"},
                                                {CameraInvertMode::InvertX, "InvertX"},
                                                {CameraInvertMode::InvertY, "InvertY"},
                                                {CameraInvertMode::InvertBoth, "InvertBoth"}})
NLOHMANN_JSON_SERIALIZE_ENUM(AnalogCamMode, {{AnalogCamMode::On, "On"}, {AnalogCamMode::Off, "Off"}})
}  // namespace tollan64

namespace veskor::renderer {
NLOHMANN_JSON_SERIALIZE_ENUM(Resolution, {{Resolution::Original, "Original"},
                                          {Resolution::Original2x, "Original2x"},
                                          {Resolution::Auto, "Auto"}})
NLOHMANN_JSON_SERIALIZE_ENUM(WindowMode, {{WindowMode::Windowed, "Windowed"}, {WindowMode::Fullscreen, "Fullscreen"}})
NLOHMANN_JSON_SERIALIZE_ENUM(HUDRatioMode, {{HUDRatioMode::Original, "Original"},
                                            {HUDRatioMode::Clamp16x9, "Clamp16x9"},
                                            {HUDRatioMode::Full, "Full"}})
NLOHMANN_JSON_SERIALIZE_ENUM(GraphicsApi, {{GraphicsApi::Auto, "Auto"},
                                           {GraphicsApi::D3D12, "D3D12"},
                                           {GraphicsApi::Vulkan, "Vulkan"},
                                           {GraphicsApi::Metal, "Metal"}})
NLOHMANN_JSON_SERIALIZE_ENUM(AspectRatio, {{AspectRatio::Original, "Original"},
                                           {AspectRatio::Expand, "Expand"},
                                           {AspectRatio::Manual, "Manual"}})
NLOHMANN_JSON_SERIALIZE_ENUM(Antialiasing, {{Antialiasing::None, "None"},
                                            {Antialiasing::MSAA2X, "MSAA2X"},
                                            {Antialiasing::MSAA4X, "MSAA4X"},
                                            {Antialiasing::MSAA8X, "MSAA8X"}})
NLOHMANN_JSON_SERIALIZE_ENUM(RefreshRate, {{RefreshRate::Original, "Original"},
                                           {RefreshRate::Display, "Display"},
                                           {RefreshRate::Manual, "Manual"}})
NLOHMANN_JSON_SERIALIZE_ENUM(HighPrecisionFramebuffer, {{HighPrecisionFramebuffer::Auto, "Auto"},
                                                        {HighPrecisionFramebuffer::On, "On"},
                                                        {HighPrecisionFramebuffer::Off, "Off"}})
}  // namespace veskor::renderer
