// Framebuffer transfers on the real device (lavapipe) with the validation
// layer: a test RDRAM, pictures drawn by ImageMagick and packed into the
// console's pixel formats, and GPU images for uploads and read-backs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "strov_validation.h"
#include "tarq/framebuffer_transfer.h"
#include "tarq/render_worker.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"

namespace tarq_test {

// The console's byte `i` of an image at `address`, as RDRAM holds it.
inline std::uint8_t &consoleByte(std::vector<std::uint8_t> &rdram, std::uint32_t address, std::uint32_t i) {
    return rdram[(address + i) ^ 3];
}

inline void placeImage(std::vector<std::uint8_t> &rdram, std::uint32_t address, const std::vector<std::uint8_t> &bytes) {
    for (std::uint32_t i = 0; i < bytes.size(); i++) {
        consoleByte(rdram, address, i) = bytes[i];
    }
}

inline std::vector<std::uint8_t> imageOf(std::vector<std::uint8_t> &rdram, std::uint32_t address, std::uint32_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; i++) {
        bytes[i] = consoleByte(rdram, address, i);
    }
    return bytes;
}

// ImageMagick's RGBA8 pixels of a few rectangles over a transparent
// background.
inline std::vector<std::uint8_t> magickRectangles(std::uint32_t width, std::uint32_t height) {
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " xc:none -fill '#ff8000' -draw 'rectangle 1,1 150,90'"
                                " -fill '#20c0a0' -draw 'rectangle 40,60 300,200'"
                                " -fill '#f0f0f0' -draw 'rectangle 0,3 2,4'"
                                " -fill '#3070ff' -draw 'rectangle 250,5 319,239' -depth 8 rgba:-";
    return aesk_testing::checked_shell_bytes(command, std::size_t(width) * height * 4);
}

enum class Packing { RGBA5551, RGBA8, I8 };

// RGBA8 pixels packed into the console's bytes of one pixel format.
inline std::vector<std::uint8_t> pack(const std::vector<std::uint8_t> &rgba, Packing packing) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t p = 0; p + 4 <= rgba.size(); p += 4) {
        const std::uint8_t r = rgba[p], g = rgba[p + 1], b = rgba[p + 2], a = rgba[p + 3];
        switch (packing) {
        case Packing::RGBA5551: {
            const std::uint16_t v = std::uint16_t((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >= 128 ? 1 : 0));
            bytes.push_back(std::uint8_t(v >> 8));
            bytes.push_back(std::uint8_t(v));
            break;
        }
        case Packing::RGBA8:
            bytes.insert(bytes.end(), {r, g, b, a});
            break;
        case Packing::I8:
            bytes.push_back(r);
            break;
        }
    }
    return bytes;
}

// A compute-writable colour image with its change mask, bound as the upload
// program's outputs and as the read-back program's input.
struct GPUImage {
    std::unique_ptr<strov::RenderTexture> color, depth, changeMask;
    std::unique_ptr<Tarq::FbReadChangesDescriptorSet> writeSet;
    std::unique_ptr<Tarq::FbWriteInputDescriptorSet> readSet;

    // The depth output, unused by colour uploads, is put in the general
    // layout on `worker` once.
    GPUImage(Tarq::RenderWorker &worker, std::uint32_t width, std::uint32_t height) {
        strov::RenderDevice *device = worker.device;
        using namespace strov;
        const uint32_t flags = RenderTextureFlag::STORAGE | RenderTextureFlag::UNORDERED_ACCESS;
        color = device->createTexture(RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R8G8B8A8_UNORM, flags));
        depth = device->createTexture(RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R32_FLOAT, flags));
        RenderTextureBarrier general = {depth.get(), RenderTextureLayout::GENERAL};
        worker.commandList->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &general, 1);
        changeMask = device->createTexture(RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R8_UINT, flags));
        writeSet = std::make_unique<Tarq::FbReadChangesDescriptorSet>(device);
        writeSet->descriptorSet->setTexture(writeSet->gOutputChangeColor, color.get(), RenderTextureLayout::GENERAL);
        writeSet->descriptorSet->setTexture(writeSet->gOutputChangeDepth, depth.get(), RenderTextureLayout::GENERAL);
        writeSet->descriptorSet->setTexture(writeSet->gOutputChangeBoolean, changeMask.get(), RenderTextureLayout::GENERAL);
        readSet = std::make_unique<Tarq::FbWriteInputDescriptorSet>(device);
        readSet->descriptorSet->setTexture(readSet->gInput, color.get(), RenderTextureLayout::SHADER_READ);
    }
    Tarq::FramebufferUploadTarget target() const {
        return {color.get(), changeMask.get(), writeSet->descriptorSet.get()};
    }
    Tarq::FramebufferReadbackSource source() const { return {color.get(), readSet->descriptorSet.get(), 1}; }
};

class TransferDeviceTest : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        library = std::make_unique<Tarq::ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        worker = std::make_unique<Tarq::RenderWorker>(device.get(), "Transfer Test", strov::RenderCommandListType::DIRECT);
        worker->commandList->begin();
    }

    void TearDown() override {
        if (worker != nullptr) {
            finish();
        }
        worker.reset();
        library.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Runs what the worker recorded and opens its list again.
    void finish() {
        worker->commandList->end();
        worker->execute();
        worker->wait();
        worker->commandList->begin();
    }

public:
    std::unique_ptr<Tarq::ShaderLibrary> library;
    std::unique_ptr<Tarq::RenderWorker> worker;
};

// Runs `body` and returns what it printed to standard error.
template <typename Body> std::string stderrOf(Body body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace tarq_test
