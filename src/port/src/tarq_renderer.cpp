#include "port/tarq_renderer.h"

#include <array>

#include "halden/games.h"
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
    // A quit stops the renderer's set-up and waits for no pipeline compile.
    core.quitRequested = vantor::exit_requested;
    return core;
}

}  // namespace

std::unique_ptr<Tarq::Application> make_tarq_renderer(std::uint8_t* rdram, veskor::HostWindowRef window,
                                                      Tarq::ApplicationWindow::Host* window_host) {
    Tarq::ApplicationConfiguration config;
    config.appId = "tarq";
    // Every setting comes from the game's own graphics configuration, so the
    // renderer keeps no file and is given no folder to make.
    config.appDataPath.clear();
    config.detectDataPath = false;
    config.useConfigurationFile = false;
    return Tarq::createApplication(core_record(rdram, window), config, window_host);
}

}  // namespace tollan64::renderer
