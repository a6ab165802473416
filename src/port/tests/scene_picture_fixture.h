#pragma once
// The fixture of the model scene's picture tests: the scene's pictures
// drawn, a frame cycle session open with Vulkan's validation layer watching
// it, and on the frame thread, after the scene's set-up, the test's own;
// the layer's errors fail the test once the session has closed.
#include <gtest/gtest.h>

#include <cstdint>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "frame_cycle_models.h"
#include "strov_validation.h"

namespace frame_cycle_models {

class ScenePictureTest : public testing::Test {
protected:
    // `folder`: the temporary folder's name; `title`: the session window's.
    ScenePictureTest(const char* folder, const char* title) : folder_(folder), title_(title) {}

    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        ASSERT_TRUE(draw_pictures(folder_.path(), parts_, pictures_)) << "the font's cartridge";
        ASSERT_EQ(session_.open(title_, 640, 480, folder_.path()), "");
        rdram_ = session_.rdram;
        strov::test::startValidation();
        validating_ = true;
        before_frames = [this](std::uint8_t* r, RegisterContext* ctx) {
            set_up_scene(r, ctx, pictures_, parts_);
            set_up_more(r, ctx);
        };
        session_.start(bits);
    }

    void TearDown() override {
        session_.close();
        if (validating_) strov::test::expectNoValidationErrors();
    }

    // On the frame thread, after the scene's set-up, before each frame.
    virtual void set_up_more(std::uint8_t*, RegisterContext*) {}

    aesk_testing::TempFolder folder_;
    const char* title_;
    SceneParts parts_;
    Pictures pictures_;
    CycleSession session_;
    std::uint8_t* rdram_ = nullptr;
    bool validating_ = false;
};

}  // namespace frame_cycle_models
