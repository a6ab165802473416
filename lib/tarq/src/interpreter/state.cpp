#include "tarq/state.h"

#include <atomic>

#include "tarq/shader_library.h"

namespace Tarq {

RDP::RDP(State *state) : state(state) {}

void RDP::setGBIForRDP() { usesRDPInstructionSet = true; }

State::State(uint8_t *rdram, uint32_t *miIntrReg, void (*checkInterrupts)())
    : rdram(rdram), miIntrReg(miIntrReg), checkInterrupts(checkInterrupts), rdp(std::make_unique<RDP>(this)) {}

State::~State() = default;

void State::setup(const Core &setupCore) { core = setupCore; }

namespace {

void raiseInterrupt(uint32_t *miIntrReg, uint32_t bit, void (*checkInterrupts)()) {
    if (miIntrReg != nullptr) {
        // The console's threads read and clear the register meanwhile.
        std::atomic_ref<uint32_t>(*miIntrReg).fetch_or(bit);
    }
    if (checkInterrupts != nullptr) {
        checkInterrupts();
    }
}

} // namespace

void State::dpInterrupt() { raiseInterrupt(miIntrReg, MI_INTR_DP, checkInterrupts); }

void State::spInterrupt() { raiseInterrupt(miIntrReg, MI_INTR_SP, checkInterrupts); }

void State::updateScreen(const VIRegisters &vi, bool) {
    lastScreenVI = vi;
    if (core.workloadQueue == nullptr || core.presentQueue == nullptr) {
        return;
    }
    Workload &workload = core.workloadQueue->currentWorkload();
    workload.begin(0);
    workload.workloadId = ++lastWorkloadId;
    workload.presentId = lastPresentId;
    core.workloadQueue->advanceToNextWorkload();
    core.presentQueue->submit({++lastPresentId, lastWorkloadId, vi});
}

void State::updateMultisampling() {
    if (core.userConfig == nullptr || core.device == nullptr) {
        return;
    }
    multisampling = generateMultisamplingPattern(core.userConfig->msaaSampleCount(),
                                                 core.device->getCapabilities().sampleLocations);
}

// The game editor is not built yet; with nothing edited there is nothing to
// flag for saving.
void State::inspect() {}

} // namespace Tarq
