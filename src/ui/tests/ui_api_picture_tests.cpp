// A mod's texture in a mod's image view, drawn by the UI host on lavapipe:
// the pixels the mod wrote into RDRAM, from an address that is not a
// multiple of four, are the pixels of the frame.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "halden/rdram.h"
#include "halden/translated.h"
#include "host_fixture.h"
#include "ui/ui_api.h"
#include "ui_context.h"
#include "vantor/exports.h"
#include "vantor/game_registry.h"

namespace {

using namespace ui_host_test;

class ModPicture : public UiHost {
protected:
    void SetUp() override {
        UiHost::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        rdram = vantor::reserve_rdram();
        ASSERT_NE(rdram, nullptr);
        vantor::init_context(&regs);
        regs.r[mips::sp] = mips::addr(0x807FF000u);
        vantorui::register_ui_api_exports();
    }
    void TearDown() override {
        vantorui::try_close_current_context();
        UiHost::TearDown();
        if (rdram != nullptr) vantor::release_rdram(rdram);
    }

    std::uint32_t call(const char* name, std::initializer_list<std::uint32_t> args) {
        int reg = mips::a0;
        for (std::uint32_t a : args) regs.r[reg++] = mips::sx32(a);
        GeneratedFunction* function = vantor::find_runtime_export(name);
        EXPECT_NE(function, nullptr) << name;
        if (function != nullptr) function(rdram, &regs);
        return mips::lo32(regs.r[mips::v0]);
    }

    std::uint8_t* rdram = nullptr;
    RegisterContext regs{};
};

TEST_F(ModPicture, ARgbaTextureInAnImageViewHasItsPixelsOnScreen) {
    init();
    ASSERT_TRUE(vantor::begin_game("test"));
    // Red, green / blue, white, one byte past a word boundary.
    const std::vector<std::uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    constexpr std::uint32_t at = 0x80100001u;
    for (std::uint32_t i = 0; i < texels.size(); ++i) mips::sb(rdram, mips::sx32(at + i), texels[i]);
    const std::uint32_t texture = call("vantorui_create_texture_rgba32", {at, 2, 2});

    const std::uint32_t context = call("vantorui_create_context", {});
    call("vantorui_open_context", {context});
    call("vantorui_set_margin", {0xFFFFFFFEu, 0, 0});
    const std::uint32_t view = call("vantorui_create_imageview", {context, 0xFFFFFFFEu, texture});
    call("vantorui_set_display", {view, 1});
    call("vantorui_set_width", {view, std::bit_cast<std::uint32_t>(32.0f), 0});
    call("vantorui_set_height", {view, std::bit_cast<std::uint32_t>(32.0f), 0});
    call("vantorui_close_context", {context});
    call("vantorui_show_context", {context});
    frame();
    frame();

    // The corners lie inside one texel each, whatever the filter.
    struct Corner {
        int x, y;
        std::uint8_t r, g, b;
    };
    for (const Corner c :
         {Corner{0, 0, 255, 0, 0}, Corner{31, 0, 0, 255, 0}, Corner{0, 31, 0, 0, 255}, Corner{31, 31, 255, 255, 255}}) {
        const std::size_t p = (static_cast<std::size_t>(c.y) * targetWidth + static_cast<std::size_t>(c.x)) * 4;
        EXPECT_EQ(pixels[p + 0], c.r) << c.x << "," << c.y;
        EXPECT_EQ(pixels[p + 1], c.g) << c.x << "," << c.y;
        EXPECT_EQ(pixels[p + 2], c.b) << c.x << "," << c.y;
    }
    // Past the view, the game's picture.
    const std::size_t outside = (2 * targetWidth + 40) * 4;
    EXPECT_EQ(pixels[outside + 0], 51);
}

}  // namespace
