// The UI's end picture through the renderer's own present path: the host's
// hooks set as the render context sets them, the renderer set up in a real
// SDL window (Xvfb) on lavapipe with the validation layer, a game frame in
// the game's microcode shown by VI updates, and a document drawn over it by
// the present thread. The window is read back from the X server and
// compared with the engine's CPU rasteriser drawing the same document over
// the game frame the window showed without it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/tarq/game_picture_support.h"
#include "host_fixture.h"
#include "aesk_testing/uiengine/rasteriser.h"
#include "strov_validation.h"
#include "tarq/application.h"
#include "tarq/render_hooks.h"
#include "ui/ui_host.h"
#include "uiengine/context.h"
#include "vantor/game_registry.h"

// After the renderer's headers: Xlib's macros would reach them.
#include <SDL_syswm.h>

#include "aesk_testing/tarq/window_picture.h"

namespace {

using namespace game_picture;
using ui_host_test::TestMenus;
using ui_host_test::TestShell;

constexpr std::uint32_t image_address = 0x100000;
// 16:9, so the 4:3 game frame has black bars beside it that the document
// reaches over as well.
constexpr int window_width = 640, window_height = 360;

class UiPresent : public testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("compare", "imagemagick");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("ui present test", 0, 0, window_width, window_height, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window_, &info), SDL_TRUE);
        x_display_ = info.info.x11.display;
        x_window_ = info.info.x11.window;
        window_picture::keepContents(x_display_, x_window_);

        std::ofstream(folder_ / "empty.rcss") << "";
        shell_.sheet = folder_ / "empty.rcss";
        vantorui::set_ui_shell_services(&shell_);
        vantorui::set_ui_menus(&menus_);
        ASSERT_TRUE(vantor::begin_game("test"));
        // As the render context does before the renderer's set-up.
        vantorui::set_render_hooks();

        registerMicrocode();
        writeMicrocode(rdram_.data());
        writeQuadrantList(rdram_.data(), image_address);
        writeVIRegisters(vi_.data(), image_address);
        strov::test::startValidation();
        validating_ = true;
        app_ = Tarq::createApplication(core(), config(), nullptr);
        app_->userConfiguration().refreshRate = Tarq::UserConfiguration::RefreshRate::Manual;
        app_->userConfiguration().refreshRateTarget = 60;
        app_->userConfiguration().filtering = Tarq::UserConfiguration::Filtering::Nearest;
        app_->enhancementConfiguration().removeBlackBorders = false;
        ASSERT_EQ(app_->setup(0), Tarq::Application::SetupResult::Success);
    }

    void TearDown() override {
        if (app_ != nullptr) app_->end();
        app_.reset();
        Tarq::setRenderHooks(nullptr, nullptr, nullptr);
        vantorui::set_ui_menus(nullptr);
        vantorui::set_ui_shell_services(nullptr);
        vantor::reset_game_state_to_idle();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
        if (validating_) strov::test::expectNoValidationErrors();
    }

    Tarq::Application::Core core() {
        Tarq::Application::Core c;
        c.windowHandle = window_;
        c.romHeader = rom_header_.data();
        c.rdram = rdram_.data();
        c.rdramSize = std::uint32_t(rdram_.size());
        c.dmem = dmem_.data();
        c.imem = imem_.data();
        c.miIntrReg = &mi_intr_;
        std::uint32_t** dpc[] = {&c.dpcStartReg, &c.dpcEndReg,   &c.dpcCurrentReg,  &c.dpcStatusReg,
                                 &c.dpcClockReg, &c.dpcBufBusyReg, &c.dpcPipeBusyReg, &c.dpcTmemReg};
        for (std::size_t i = 0; i < dpc_.size(); ++i) *dpc[i] = &dpc_[i];
        std::uint32_t** vi[] = {&c.viStatusReg, &c.viOriginReg, &c.viWidthReg,  &c.viIntrReg,   &c.viVCurrentReg,
                                &c.viTimingReg, &c.viVSyncReg,  &c.viHSyncReg,  &c.viLeapReg,   &c.viHStartReg,
                                &c.viVStartReg, &c.viVBurstReg, &c.viXScaleReg, &c.viYScaleReg};
        for (std::size_t i = 0; i < vi_.size(); ++i) *vi[i] = &vi_[i];
        return c;
    }

    Tarq::ApplicationConfiguration config() {
        Tarq::ApplicationConfiguration c;
        c.appDataPath = folder_ / "renderer";
        c.detectDataPath = false;
        c.useConfigurationFile = false;
        return c;
    }

    // The game's graphics task, as the render context hands it over.
    void game_task() {
        app_->resetRSP();
        app_->loadMicrocode(TextAddress, DataAddress);
        app_->processDisplayLists(ListAddress);
    }

    std::vector<std::uint8_t> window_pixels() {
        window_picture::keepContents(x_display_, x_window_);
        return window_picture::readWindow(x_display_, x_window_, window_width, window_height);
    }

    static std::uint32_t pixel_at(const std::vector<std::uint8_t>& shot, int x, int y) {
        const std::uint8_t* p = &shot[(std::size_t(y) * window_width + x) * 3];
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }

    // VI updates, as the VI thread makes them, until the window shows what
    // `shows` looks for; the last picture read back.
    std::vector<std::uint8_t> screen_until(const std::function<bool(const std::vector<std::uint8_t>&)>& shows) {
        std::vector<std::uint8_t> shot;
        const bool shown = aesk_testing::wait_until(
            [&] {
                app_->updateScreen();
                shot = window_pixels();
                return !shot.empty() && shows(shot);
            },
            std::chrono::minutes(2));
        EXPECT_TRUE(shown) << "the window never showed it";
        return shot;
    }

    aesk_testing::TempFolder folder_{"ui-present"};
    TestShell shell_;
    TestMenus menus_;
    SDL_Window* window_ = nullptr;
    Display* x_display_ = nullptr;
    Window x_window_ = 0;
    std::array<std::uint8_t, 64> rom_header_{};
    std::vector<std::uint8_t> rdram_ = std::vector<std::uint8_t>(4 << 20);
    std::vector<std::uint8_t> dmem_ = std::vector<std::uint8_t>(4096);
    std::vector<std::uint8_t> imem_ = std::vector<std::uint8_t>(4096);
    std::uint32_t mi_intr_ = 0;
    std::array<std::uint32_t, 8> dpc_{};
    std::array<std::uint32_t, 14> vi_{};
    std::unique_ptr<Tarq::Application> app_;
    bool validating_ = false;
};

// The document over the game frame as the CPU rasteriser draws it over the
// window's own picture of that frame, RGB rows.
std::vector<std::uint8_t> rasterised_over(const std::filesystem::path& rml, const std::vector<std::uint8_t>& game) {
    uiengine_tests::Image background{window_width, window_height, {}};
    for (std::size_t i = 0; i < game.size(); i += 3) background.rgba.insert(background.rgba.end(), {game[i], game[i + 1], game[i + 2], 255});
    uiengine::Context reference("reference", window_width, window_height);
    EXPECT_TRUE(reference.load_font_face(std::filesystem::path(UI_TEST_ASSETS) / "LatoLatin-Regular.ttf"));
    EXPECT_NE(reference.load_document(rml), nullptr);
    uiengine_tests::Rasteriser cpu(std::move(background));
    reference.render(cpu);
    std::vector<std::uint8_t> rgb;
    const std::vector<std::uint8_t>& canvas = cpu.canvas().rgba;
    for (std::size_t i = 0; i < canvas.size(); i += 4) rgb.insert(rgb.end(), {canvas[i], canvas[i + 1], canvas[i + 2]});
    return rgb;
}

// Pixels of `shot` more than 2 % away from `expected`, by ImageMagick.
long differing(const std::vector<std::uint8_t>& shot, const std::vector<std::uint8_t>& expected,
               const aesk_testing::TempFolder& folder) {
    const std::string expected_path = (folder / "expected.ppm").string();
    std::ofstream out(expected_path, std::ios::binary);
    out << "P6\n" << window_width << " " << window_height << "\n255\n";
    out.write(reinterpret_cast<const char*>(expected.data()), std::streamsize(expected.size()));
    out.close();
    return window_picture::differingFromImage(shot, window_width, window_height, expected_path, "2%", folder);
}

TEST_F(UiPresent, ADocumentOverTheGameFrameReachesTheWindowAsTheCpuDrawsItAndGoesWithItsContext) {
    // The game frame alone: the four quadrants in the middle 480 columns.
    game_task();
    const std::vector<std::uint8_t> game = screen_until([](const std::vector<std::uint8_t>& shot) {
        return pixel_at(shot, 80 + 120, 90) == 0xFF0000 && pixel_at(shot, 80 + 360, 270) == 0xFFFFFF &&
               pixel_at(shot, 10, 180) == 0;
    });

    const std::filesystem::path rml = folder_ / "panel.rml";
    std::ofstream(rml) << "<rml><body style=\"margin: 0\">"
                          "<div style=\"position: absolute; left: 20px; top: 30px; width: 260px; height: 120px; "
                          "background-color: #c03060; border: 6px #ffffff;\"/>"
                          "<div style=\"position: absolute; left: 200px; top: 100px; width: 300px; height: 200px; "
                          "background-color: rgba(20, 200, 90, 0.5);\"/>"
                          "<div style=\"position: absolute; left: 520px; top: 12px; width: 110px; height: 60px; "
                          "background-color: #203040; opacity: 0.5;\"/>"
                          "<div style=\"position: absolute; left: 40px; top: 200px; font-family: Lato; "
                          "font-size: 28px; color: #ffe040;\">Aeskyra 0123</div>"
                          "</body></rml>";
    const vantorui::ContextId id = vantorui::create_context_from_file(rml);
    vantorui::show_context(id);
    // Nothing of the game changed: the UI's own request brings the present.
    const std::vector<std::uint8_t> drawn =
        screen_until([](const std::vector<std::uint8_t>& shot) { return pixel_at(shot, 100, 80) == 0xC03060; });
    const std::vector<std::uint8_t> expected = rasterised_over(rml, game);
    EXPECT_EQ(differing(drawn, expected, folder_), 0);
    // Where no box is, the game frame: a quadrant, the black bar.
    for (const auto [x, y] : {std::array<int, 2>{400, 40}, std::array<int, 2>{500, 330}, std::array<int, 2>{10, 340}}) {
        EXPECT_EQ(pixel_at(drawn, x, y), pixel_at(game, x, y)) << x << "," << y;
    }

    vantorui::hide_context(id);
    const std::vector<std::uint8_t> hidden =
        screen_until([](const std::vector<std::uint8_t>& shot) { return pixel_at(shot, 100, 80) == 0xFF0000; });
    EXPECT_EQ(differing(hidden, game, folder_), 0) << "the game frame alone again";
}

}  // namespace
