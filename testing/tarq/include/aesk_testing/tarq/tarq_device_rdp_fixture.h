#pragma once
// The RDP fixture with its State on the real device (lavapipe, validation
// layer on): the worker, shader library and uploaders that a full sync with
// "Render to RAM" renders with, and, for textured draws, the texture cache
// and the raster programs. Every message of the validation layer fails the
// test.
#include <memory>

#include "tarq/buffer_uploader.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"
#include "aesk_testing/tarq/tarq_framebuffer_transfer_support.h"
#include "aesk_testing/tarq/state_device_release_support.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

namespace tarq_test {

class DeviceRDPFixture : public RDPFixture {
protected:
    void SetUp() override {
        AESK_NEEDS_VULKAN_DEVICE();
        strov::test::startValidation();
        renderInterface = strov::createInterface(strov::Api::Vulkan);
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        shaders = std::make_unique<Tarq::ShaderLibrary>(false, false);
        shaders->setupCommonShaders(renderInterface.get(), device.get());
        worker = std::make_unique<Tarq::RenderWorker>(device.get(), "Framebuffer Graphics",
                                                      strov::RenderCommandListType::DIRECT);
        for (auto &uploader : uploaders) {
            uploader = std::make_unique<Tarq::BufferUploader>(device.get());
        }
        Tarq::State::Core core = state.core;
        core.device = device.get();
        core.framebufferGraphicsWorker = worker.get();
        core.shaderLibrary = shaders.get();
        core.bufferUploaders = {uploaders[0].get(), uploaders[1].get(), uploaders[2].get()};
        core.emulatorConfig = &emulator;
        state.setup(core);
        shaders->setupMultisamplingShaders(renderInterface.get(), device.get(), state.multisampling);
    }

    // The texture cache and the raster programs, as the application makes
    // them: textured draws upload their TMEM and draw with the uber
    // pipelines until their specialised ones are built.
    void enableTexturedDraws() {
        textureDirect = std::make_unique<Tarq::RenderWorker>(device.get(), "Texture Direct",
                                                             strov::RenderCommandListType::DIRECT);
        textureCopy = std::make_unique<Tarq::RenderWorker>(device.get(), "Texture Copy",
                                                           strov::RenderCommandListType::COPY);
        textureCache = std::make_unique<Tarq::TextureCache>(textureDirect.get(), textureCopy.get(), 0, shaders.get());
        rasterShaders = std::make_unique<Tarq::RasterShaderCache>(1, 2);
        rasterShaders->setup(device.get(), strov::RenderShaderFormat::SPIRV, shaders.get(), state.multisampling);
        ASSERT_TRUE(rasterShaders->getUberShaders()->waitForPipelineCreation());
        state.core.textureCache = textureCache.get();
        state.core.rasterShaderCache = rasterShaders.get();
    }

    void TearDown() override {
        if (rasterShaders != nullptr) {
            rasterShaders->waitForAll();
        }
        // The State's GPU objects and the workloads' buffers go before the
        // device.
        releaseDeviceObjects(state, queue);
        state.core.device = nullptr;
        state.core.framebufferGraphicsWorker = nullptr;
        state.core.bufferUploaders = {};
        state.core.textureCache = nullptr;
        state.core.rasterShaderCache = nullptr;
        rasterShaders.reset();
        textureCache.reset();
        textureCopy.reset();
        textureDirect.reset();
        for (auto &uploader : uploaders) {
            uploader.reset();
        }
        worker.reset();
        shaders.reset();
        device.reset();
        renderInterface.reset();
        if (!IsSkipped()) {
            strov::test::expectNoValidationErrors();
        }
    }

    Tarq::EmulatorConfiguration emulator;
    std::unique_ptr<strov::RenderInterface> renderInterface;
    std::unique_ptr<strov::RenderDevice> device;
    std::unique_ptr<Tarq::ShaderLibrary> shaders;
    std::unique_ptr<Tarq::RenderWorker> worker;
    std::unique_ptr<Tarq::BufferUploader> uploaders[3];
    std::unique_ptr<Tarq::RenderWorker> textureDirect, textureCopy;
    std::unique_ptr<Tarq::TextureCache> textureCache;
    std::unique_ptr<Tarq::RasterShaderCache> rasterShaders;
};

}  // namespace tarq_test
