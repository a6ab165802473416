#include "port/tarq_renderer.h"

#include <array>
#include <mutex>

#include "tarq/application.h"
#include "tarq/interpreter.h"
#include "tarq/rsp.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/state.h"
#include "veskor/vi.h"

namespace tollan64::renderer {

namespace {

// What the renderer's core record asks for beyond RDRAM and the VI
// registers: the game never runs its own RSP or RDP registers here, so these
// stay zero and nothing in the port reads them.
std::array<std::uint8_t, 64> header_block{};
std::array<std::uint8_t, 4096> dmem_block{};
std::array<std::uint8_t, 4096> imem_block{};
std::array<std::uint32_t, 9> register_words{};

void no_interrupts_to_check() {}

Tarq::Application::Core core_record(std::uint8_t* rdram, veskor::HostWindowRef window) {
    Tarq::Application::Core core;
    core.windowHandle = static_cast<SDL_Window*>(window.window);
    core.romHeader = header_block.data();
    core.rdram = rdram;
    core.dmem = dmem_block.data();
    core.imem = imem_block.data();
    std::uint32_t** registers[] = {&core.miIntrReg,     &core.dpcStartReg,   &core.dpcEndReg,
                                   &core.dpcCurrentReg, &core.dpcStatusReg,  &core.dpcClockReg,
                                   &core.dpcBufBusyReg, &core.dpcPipeBusyReg, &core.dpcTmemReg};
    for (std::size_t i = 0; i < register_words.size(); i++) {
        *registers[i] = &register_words[i];
    }
    veskor::ViRegisters* vi = veskor::current_vi_registers();
    core.viStatusReg = &vi->status;
    core.viOriginReg = &vi->origin;
    core.viWidthReg = &vi->width;
    core.viIntrReg = &vi->v_intr;
    core.viVCurrentReg = &vi->v_current;
    core.viTimingReg = &vi->burst;
    core.viVSyncReg = &vi->v_sync;
    core.viHSyncReg = &vi->h_sync;
    core.viLeapReg = &vi->leap;
    core.viHStartReg = &vi->h_start;
    core.viVStartReg = &vi->v_start;
    core.viVBurstReg = &vi->v_burst;
    core.viXScaleReg = &vi->x_scale;
    core.viYScaleReg = &vi->y_scale;
    core.checkInterrupts = no_interrupts_to_check;
    return core;
}

class TarqRenderer final : public Renderer {
public:
    TarqRenderer(std::uint8_t* rdram, veskor::HostWindowRef window, Tarq::ApplicationWindow::Host* window_host) {
        Tarq::ApplicationConfiguration config;
        config.appId = "tarq";
        config.appDataPath.clear();
        config.detectDataPath = true;
        // Every setting comes from the game's own graphics configuration.
        config.useConfigurationFile = false;
        application_ = std::make_unique<Tarq::Application>(core_record(rdram, window), config);
        application_->windowHost = window_host;
    }

    Tarq::UserConfiguration& user_config() override { return application_->userConfig; }
    Tarq::EnhancementConfiguration& enhancement_config() override { return application_->enhancementConfig; }

    SetupResult setup(std::uint32_t window_thread_id) override {
        return static_cast<SetupResult>(application_->setup(window_thread_id));
    }

    Tarq::UserConfiguration::GraphicsAPI chosen_api() override { return application_->chosenGraphicsAPI; }

    MultisamplingSupport multisampling_support() override {
        strov::RenderDevice& device = *application_->device;
        return {.sample_locations = device.getCapabilities().sampleLocations,
                .color_sample_counts = device.getSampleCountsSupported(strov::RenderFormat::R8G8B8A8_UNORM),
                .depth_sample_counts = device.getSampleCountsSupported(strov::RenderFormat::D32_FLOAT)};
    }

    void set_full_screen(bool on) override { application_->setFullScreen(on); }
    void update_user_config(bool discard_framebuffers) override {
        application_->updateUserConfig(discard_framebuffers);
    }
    void update_multisampling() override { application_->updateMultisampling(); }
    void update_enhancement_config() override { application_->updateEnhancementConfig(); }

    SwapChain swap_chain() override {
        Tarq::SharedQueueResources* shared = application_->sharedQueueResources.get();
        if (shared == nullptr) {
            return {};
        }
        std::lock_guard lock(shared->configurationMutex);
        return {.width = shared->swapChainWidth, .height = shared->swapChainHeight};
    }

    std::uint32_t display_refresh_rate() override {
        Tarq::SharedQueueResources* shared = application_->sharedQueueResources.get();
        if (shared == nullptr) {
            return 0;
        }
        std::lock_guard lock(shared->configurationMutex);
        return shared->displayRefreshRate;
    }

    bool exchange_letterbox(bool letterboxed) override {
        Tarq::SharedQueueResources* shared = application_->sharedQueueResources.get();
        return shared != nullptr && shared->letterboxed.exchange(letterboxed);
    }

    void reset_rsp() override {
        if (application_->state != nullptr && application_->state->rsp != nullptr) {
            application_->state->rsp->reset();
        }
    }

    void load_microcode(std::uint32_t text_address, std::uint32_t data_address) override {
        if (application_->interpreter != nullptr) {
            application_->interpreter->loadUCodeGBI(text_address, data_address, true);
        }
    }

    void process_display_lists(std::uint8_t* rdram, std::uint32_t display_list) override {
        application_->processDisplayLists(rdram, display_list, 0, true);
    }

    void update_screen() override { application_->updateScreen(); }

    void set_texture_packs(const std::vector<Tarq::ReplacementDirectory>& packs) override {
        Tarq::TextureCache* cache = application_->textureCache.get();
        if (cache == nullptr) {
            return;
        }
        if (packs.empty()) {
            cache->clearReplacementDirectories();
        } else {
            cache->loadReplacementDirectories(packs);
        }
    }

    void end() override { application_->end(); }

private:
    std::unique_ptr<Tarq::Application> application_;
};

}  // namespace

std::unique_ptr<Renderer> make_tarq_renderer(std::uint8_t* rdram, veskor::HostWindowRef window,
                                             Tarq::ApplicationWindow::Host* window_host) {
    return std::make_unique<TarqRenderer>(rdram, window, window_host);
}

}  // namespace tollan64::renderer
