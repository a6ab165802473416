#pragma once
// The player's graphics settings. The application shell reads and writes them
// as "graphics.json"; the console OS services keep the live copy, read its
// first field (the developer flag) and hand the rest to the render context.
#include <cstdint>

namespace veskor::renderer {

enum class Resolution : std::int32_t { Original, Original2x, Auto };
enum class WindowMode : std::int32_t { Windowed, Fullscreen };
enum class HUDRatioMode : std::int32_t { Original, Clamp16x9, Full };
enum class GraphicsApi : std::int32_t { Auto, D3D12, Vulkan, Metal };
enum class AspectRatio : std::int32_t { Original, Expand, Manual };
enum class Antialiasing : std::int32_t { None, MSAA2X, MSAA4X, MSAA8X };
enum class RefreshRate : std::int32_t { Original, Display, Manual };
// Precision of the renderer's colour targets: On high, Off standard, Auto the
// renderer's choice.
enum class HighPrecisionFramebuffer : std::int32_t { Auto, On, Off };

class GraphicsConfig {
public:
    GraphicsConfig() = default;
    GraphicsConfig(const GraphicsConfig&) = default;
    GraphicsConfig& operator=(const GraphicsConfig&) = default;
    virtual ~GraphicsConfig() = default;

    friend bool operator==(const GraphicsConfig&, const GraphicsConfig&) = default;

    bool developer_mode = false;
    Resolution res_option = Resolution::Auto;
    WindowMode wm_option = WindowMode::Windowed;
    HUDRatioMode hr_option = HUDRatioMode::Original;
    GraphicsApi api_option = GraphicsApi::Auto;
    AspectRatio ar_option = AspectRatio::Original;
    Antialiasing msaa_option = Antialiasing::MSAA2X;
    RefreshRate rr_option = RefreshRate::Original;
    HighPrecisionFramebuffer hpfb_option = HighPrecisionFramebuffer::Auto;
    std::int32_t rr_manual_value = 60;  // Hz, used when rr_option is Manual
    std::int32_t ds_option = 1;         // downsampling multiplier
};

}  // namespace veskor::renderer

namespace veskor {

// The live copy, guarded by the configuration mutex. Applying posts a
// configuration update for the renderer and works before the renderer exists.
void apply_graphics_config(const renderer::GraphicsConfig& config);
renderer::GraphicsConfig read_graphics_config();

}  // namespace veskor
