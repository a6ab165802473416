#pragma once
// The state of one run of the translated audio microcode and the pieces its
// program is made of. The program's tests drive single stages and the
// indirect-jump dispatcher through this header.
#include <cstdint>

#include "rsp/vector_unit.h"

namespace tollan64::rsp {

struct AspKvMachine {
    AspKvMachine(std::uint8_t* rdram, std::uint8_t* dmem) : rdram(rdram), dmem(dmem) {}

    std::uint8_t* rdram;
    std::uint8_t* dmem;
    std::uint32_t r[32] = {};
    VectorState vu{};
    std::uint32_t dma_mem = 0;   // SP DMA DMEM address register
    std::uint32_t dma_dram = 0;  // SP DMA RDRAM address register
    int jump_line = 0;           // source line of the latest indirect jump
    // Called as the slot, table, voice, effect and final stages begin, with
    // the stage's IMEM address: tests see the DMEM state each one starts from.
    void (*stage_entered)(std::uint32_t imem, const AspKvMachine& m) = nullptr;
    void entered(std::uint32_t imem) const {
        if (stage_entered) stage_entered(imem, *this);
    }

    // Scalar accesses: big-endian, byte by byte, every address wrapping in DMEM.
    std::uint8_t lbu(std::uint32_t a) const { return dmem[(a & 0xFFF) ^ 3]; }
    void sb(std::uint32_t a, std::uint32_t v) { dmem[(a & 0xFFF) ^ 3] = static_cast<std::uint8_t>(v); }
    std::uint16_t lhu(std::uint32_t a) const { return static_cast<std::uint16_t>(lbu(a) << 8 | lbu(a + 1)); }
    std::int16_t lh(std::uint32_t a) const { return static_cast<std::int16_t>(lhu(a)); }
    std::uint32_t lw(std::uint32_t a) const {
        return std::uint32_t{lbu(a)} << 24 | std::uint32_t{lbu(a + 1)} << 16 | std::uint32_t{lbu(a + 2)} << 8 | lbu(a + 3);
    }
    void sh(std::uint32_t a, std::uint32_t v) {
        sb(a, v >> 8);
        sb(a + 1, v);
    }
    void sw(std::uint32_t a, std::uint32_t v) {
        sb(a, v >> 24);
        sb(a + 1, v >> 16);
        sb(a + 2, v >> 8);
        sb(a + 3, v);
    }

    // LQV/SQV of a 16-byte aligned block: byte k of the register is the high
    // (even k) or low half of element k / 2.
    void lqv(unsigned vt, std::uint32_t a) {
        for (unsigned k = 0; k < 16; ++k) {
            const std::uint32_t byte = lbu(a + k);
            Lanes& reg = vu.vr[vt & 31];
            std::uint16_t e = reg.element(k / 2);
            e = (k & 1) ? static_cast<std::uint16_t>((e & 0xFF00) | byte) : static_cast<std::uint16_t>((e & 0x00FF) | byte << 8);
            reg.set_element(k / 2, e);
        }
    }
    void sqv(unsigned vt, std::uint32_t a) {
        for (unsigned k = 0; k < 16; ++k) {
            const std::uint16_t e = vu.vr[vt & 31].element(k / 2);
            sb(a + k, (k & 1) ? e & 0xFF : e >> 8);
        }
    }

    // Writing the read-length register: RDRAM to DMEM, value + 1 bytes.
    void dma_read(std::uint32_t length_value);
    // Writing the write-length register: DMEM to RDRAM, value + 1 bytes.
    void dma_write(std::uint32_t length_value);

    // Runs the program from `pc` to its end; the exit reason.
    std::uint32_t run(std::uint32_t pc);
};

// aspKv on a machine of the caller's: the entry code, then the program.
std::uint32_t run_task(AspKvMachine& m);

// The stages whose arithmetic lives in the game's microcode, each reached at
// its address through the dispatcher.
// 0x1910: folds the selected slots into the four mixer-state values.
void slot_stage(AspKvMachine& m);
// 0x11A4 and 0x11E0: decodes segment r25's coded units (40-byte frames of
// two units from DMEM 0xA00, r22 + r24 bytes of them) into the samples
// below 0xA00, segment 2's after segment 1's; r7 the units decoded, r26/r27
// the predictor history after the last.
void table_stage(AspKvMachine& m);
// 0x15F8: resamples the entry's samples at its pitch and mixes them into the
// left, right, effect-send and mixer-state buffers, each channel's gain
// (r11..r14) ramped by its increment (r15..r18) per sample.
void voice_mix_stage(AspKvMachine& m);
// 0x1DE8: filters one tap's 192 delay-line samples (DMEM 0x7D0) into the
// effect output (0x650), with the tap at effect-block offset r19.
void effect_tap_stage(AspKvMachine& m);

// The voice's resampling filter: four taps per output position.
void resampling_taps(std::uint32_t fraction, std::int32_t taps[4]);

}  // namespace tollan64::rsp
