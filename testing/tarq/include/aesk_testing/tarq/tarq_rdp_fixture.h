#pragma once
// A State, its interpreter and a small test RDRAM that tools/dlasm writes
// commands into, so every test walks the console's word order; the same
// machine without a test for helpers that walk lists of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/tarq/blank_microcode_support.h"
#include "dlasm/dlasm.h"
#include "tarq/frame_pipeline.h"
#include "tarq/interpreter.h"
#include "tarq/state.h"

namespace tarq_test {

// The State, its interpreter and the RDRAM, ready to walk lists, without
// a test around them.
class RDPMachine {
public:
    explicit RDPMachine(std::uint32_t rdramSize = 1 << 20)
        : rdram(rdramSize), state{rdram.data(), std::uint32_t(rdram.size()), &miIntrReg, nullptr} {
        interpreter.setup(&state);
        Tarq::State::Core core;
        core.interpreter = &interpreter;
        core.workloadQueue = &queue;
        core.enhancementConfig = &enhancement;
        core.userConfig = &userConfig;
        state.setup(core);
        state.rdp->setGBIForRDP();
        registerBlankMicrocode();
        interpreter.loadUCodeGBI(0x100, 0x200, true);
    }

    dlasm::Rdram rdram;
    std::uint32_t miIntrReg = 0;
    Tarq::EnhancementConfiguration enhancement;
    Tarq::UserConfiguration userConfig;
    Tarq::WorkloadQueue queue;
    Tarq::State state;
    Tarq::Interpreter interpreter;
};

class RDPFixture : public ::testing::Test, protected RDPMachine {
public:
    static constexpr std::uint32_t ListAddress = 0x1000;
    static constexpr std::uint32_t RawAddress = 0x8000;

protected:
    dlasm::Assembler list(std::uint32_t address = ListAddress) { return dlasm::Assembler(rdram, address); }
    dlasm::Assembler raw(std::uint32_t address = RawAddress) {
        return dlasm::Assembler(rdram, address, dlasm::Assembler::Form::Raw);
    }
    void walkList(std::uint32_t address = ListAddress) { interpreter.processDisplayLists(address, rdram.at(address)); }
    void walkRaw(std::uint32_t start, std::uint32_t end) {
        interpreter.processRDPLists(start, rdram.at(start), rdram.at(end));
    }
    // A "ramp" from `start` to the end: every byte is its console address
    // & 0xFF, so bytes copied elsewhere show where they came from.
    void fillRamp(std::uint32_t start) {
        for (std::uint32_t a = start; a < rdram.size(); a++) {
            rdram.byte(a, std::uint8_t(a & 0xFF));
        }
    }
    // Ends a display list with the end-of-list command.
    static void end(dlasm::Assembler &dl) { dl.command(0xB8000000u, 0); }

    Tarq::Workload &workload() { return state.currentWorkload(); }
    Tarq::FramebufferPair &pair() { return workload().currentFramebufferPair(); }
    // Draw calls close when the next group opens; a flush closes the last.
    std::vector<Tarq::DrawCall> calls() {
        state.flushDrawGroup();
        std::vector<Tarq::DrawCall> out;
        Tarq::Workload &w = workload();
        for (std::uint32_t p = 0; p < w.framebufferPairCount; p++) {
            const Tarq::FramebufferPair &fp = w.framebufferPairs[p];
            for (std::uint32_t j = 0; j < fp.projectionCount; j++) {
                const Tarq::Projection &projection = fp.projections[j];
                out.insert(out.end(), projection.drawCalls.begin(),
                           projection.drawCalls.begin() + projection.drawCallCount);
            }
        }
        return out;
    }

};

// Other mode H of each cycle type.
constexpr std::uint32_t OneCycle = 0x000000, TwoCycle = 0x100000, CopyMode = 0x200000, FillMode = 0x300000;
constexpr std::uint32_t Perspective = 0x80000;

}  // namespace tarq_test
