/*
 * Checks the graphics settings by moving them between JSON files in temporary folders and the one
 * current config that veskor::apply_graphics_config sets and veskor::read_graphics_config returns.
 * That config outlives a single test, so the tests that load a file first apply values unlike the
 * expected ones; what they read back afterwards must then come from the load. The defaults
 * themselves are pinned on a freshly constructed GraphicsConfig, without touching the current one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "aesk_testing/temp_folder.h"
#include "shell/config_files.h"
#include "shell/graphics_config_file.h"
#include "test_files.h"

namespace {

using namespace tollan64;
using namespace veskor::renderer;
using shell_testing::read_file;
using aesk_testing::TempFolder;
using shell_testing::write_file;

// The function edits a default-constructed config into the expected one, so an empty body means
// that the file must give plain defaults.
struct GraphicsCase {
    const char* file;
    std::function<void(GraphicsConfig&)> expect;
};

TEST(GraphicsConfigFile, ValuesFallbacksAndValidation) {
    // An unknown name does not always give the default: "msaa4x", in the wrong case, gives None
    // although the default is MSAA2X, and "Huge" gives Original although the default is Auto. A
    // fractional number loses its fraction, 2.7 becoming 2.
    const GraphicsCase cases[] = {
        {"{}", [](GraphicsConfig&) {}},
        {R"({"msaa_option": "msaa4x"})", [](GraphicsConfig& c) { c.msaa_option = Antialiasing::None; }},
        {R"({"msaa_option": "MSAA8X", "api_option": "Vulkan", "wm_option": "Fullscreen"})",
         [](GraphicsConfig& c) {
             c.msaa_option = Antialiasing::MSAA8X;
             c.api_option = GraphicsApi::Vulkan;
             c.wm_option = WindowMode::Fullscreen;
         }},
        {R"({"api_option": "OpenGL", "res_option": "Huge", "hpfb_option": 1})",
         [](GraphicsConfig& c) { c.res_option = Resolution::Original; }},
        {R"({"ds_option": 2.7, "rr_manual_value": 144, "developer_mode": true})",
         [](GraphicsConfig& c) { c.ds_option = 2; c.rr_manual_value = 144; c.developer_mode = true; }},
        // Wrong types are missing keys.
        {R"({"ds_option": "2", "developer_mode": 1, "rr_manual_value": null})", [](GraphicsConfig&) {}},
        // The renderer divides and allocates by these: nonsense gives the default.
        {R"({"ds_option": 0, "rr_manual_value": -5})", [](GraphicsConfig&) {}},
        {R"({"ds_option": -3, "rr_manual_value": 0})", [](GraphicsConfig&) {}},
        {R"({"ds_option": 100000, "rr_manual_value": 1e12})", [](GraphicsConfig&) {}},
        {R"("Fullscreen")", [](GraphicsConfig&) {}},
    };
    TempFolder folder;
    const std::filesystem::path path = folder / "graphics.json";
    for (const GraphicsCase& c : cases) {
        // Each value set here differs from its default, so a key that a load left alone would
        // show: after "{}", a ds_option still at 9 would fail against the default 1.
        GraphicsConfig scrambled;
        scrambled.res_option = Resolution::Original2x;
        scrambled.ds_option = 9;
        scrambled.rr_manual_value = 9;
        scrambled.developer_mode = true;
        veskor::apply_graphics_config(scrambled);

        write_file(path, c.file);
        // Loading succeeds for every case, even the last, whose JSON is a bare string and not an
        // object.
        ASSERT_TRUE(load_graphics_config_file(path)) << c.file;
        GraphicsConfig expected;
        c.expect(expected);
        EXPECT_TRUE(veskor::read_graphics_config() == expected) << c.file;
        EXPECT_EQ(read_file(path), c.file) << "a file that was read is not rewritten";
    }
}

TEST(GraphicsConfigFile, DefaultsMatchTheDocumentedRecord) {
    GraphicsConfig c;
    EXPECT_FALSE(c.developer_mode);
    EXPECT_EQ(c.res_option, Resolution::Auto);
    // The number is pinned as well as the name, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(c.res_option), 2);
    EXPECT_EQ(c.msaa_option, Antialiasing::MSAA2X);
    EXPECT_EQ(c.rr_manual_value, 60);
    EXPECT_EQ(c.ds_option, 1);
    // With no negative enumerators, a sum of 0 means that each of these six options defaults to
    // its enumerator numbered 0.
    EXPECT_EQ(static_cast<int>(c.wm_option) + static_cast<int>(c.hr_option) + static_cast<int>(c.api_option) +
                  static_cast<int>(c.ar_option) + static_cast<int>(c.rr_option) + static_cast<int>(c.hpfb_option),
              0);
}

TEST(GraphicsConfigFile, EveryValueRoundTripsByName) {
    TempFolder folder;
    const std::filesystem::path path = folder / "graphics.json";
    GraphicsConfig config;
    config.res_option = Resolution::Original2x;
    config.wm_option = WindowMode::Fullscreen;
    config.hr_option = HUDRatioMode::Clamp16x9;
    config.api_option = GraphicsApi::Metal;
    config.ar_option = AspectRatio::Manual;
    config.msaa_option = Antialiasing::MSAA4X;
    config.rr_option = RefreshRate::Display;
    config.hpfb_option = HighPrecisionFramebuffer::Off;
    config.rr_manual_value = 120;
    config.ds_option = 4;
    config.developer_mode = true;
    veskor::apply_graphics_config(config);
    ASSERT_TRUE(save_graphics_config_file(path));
    const std::string text = read_file(path);
    // Fixes the layout of the saved file as well as its values.
    EXPECT_EQ(text, shell_testing::python_json_format(path));
    // The quotes are part of the search, so an option saved as a number fails.
    for (const char* name : {"\"Original2x\"", "\"Fullscreen\"", "\"Clamp16x9\"", "\"Metal\"", "\"Manual\"",
                             "\"MSAA4X\"", "\"Display\"", "\"Off\""}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    // Puts defaults in place between saving and loading; without this the final comparison would
    // pass even if the load did nothing.
    veskor::apply_graphics_config(GraphicsConfig{});
    ASSERT_TRUE(load_graphics_config_file(path));
    EXPECT_TRUE(veskor::read_graphics_config() == config);
}

TEST(GraphicsConfigFile, StartUpWithoutAFileAppliesAndWritesTheDefaults) {
    TempFolder data_home;
    // Must come before load_config, which is expected to find its folder under this path.
    setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
    GraphicsConfig scrambled;
    // Moves ds_option off its default of 1, so the comparison below shows that load_config applied
    // the defaults itself.
    scrambled.ds_option = 5;
    veskor::apply_graphics_config(scrambled);
    load_config();
    EXPECT_TRUE(veskor::read_graphics_config() == GraphicsConfig{});
    const std::filesystem::path path = data_home / "AeskyraVantored" / "graphics.json";
    EXPECT_EQ(read_file(path), shell_testing::python_json_format(path));
}

}  // namespace
