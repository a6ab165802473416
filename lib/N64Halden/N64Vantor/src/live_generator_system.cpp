// System operations: COP0 status and FPU control, syscall, break, pause and
// events; each hands the context to the host.
#include <cfenv>
#include <cstdint>
#include <cstdio>

#include "hostos/process.h"
#include "live_generator_context.h"

namespace N64Vantor {

namespace {

[[noreturn]] void syscall_without_handler(const char* mod_id, std::uint32_t vram) {
    std::printf("Mod %s reached a syscall at 0x%08X; mod code cannot make system calls\n", mod_id, vram);
    hostos::quick_exit(1);
}

}  // namespace

void LiveGenerator::check_fpu_mode(int) {}
void LiveGenerator::check_nan(int, bool) {}

void LiveGenerator::read_cop0_status(int reg) {
    if (defer(*context, [this, reg] { read_cop0_status(reg); })) {
        note_gpr(*context, reg, true);
        note_exit(*context);
        return;
    }
    if (reg == 0) {
        return;
    }
    if (inputs.cop0_status_read == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.cop0_status_read), {register_context()});
    reload(*compiler, *context);
    put(*compiler, gpr(*context, reg), Loc::r(Reg::R0));
}

void LiveGenerator::write_cop0_status(int reg) {
    if (defer(*context, [this, reg] { write_cop0_status(reg); })) {
        note_gpr(*context, reg, false);
        note_exit(*context);
        return;
    }
    if (inputs.cop0_status_write == nullptr) {
        failed = true;
        return;
    }
    compiler->mov(Reg::R1, gpr(*context, reg), Width::W32);
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.cop0_status_write),
                        {register_context(), Loc::r(Reg::R1)});
    reload(*compiler, *context);
}

void LiveGenerator::read_fpu_control(int reg) {
    if (defer(*context, [this, reg] { read_fpu_control(reg); })) {
        note_gpr(*context, reg, true);
        note_exit(*context);
        return;
    }
    if (reg == 0) {
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(&get_fpu_rounding_mode), {});
    reload(*compiler, *context);
    compiler->sign_extend32(Reg::R0, Reg::R0);
    put(*compiler, gpr(*context, reg), Loc::r(Reg::R0));
}

void LiveGenerator::write_fpu_control(int reg) {
    if (defer(*context, [this, reg] { write_fpu_control(reg); })) {
        note_gpr(*context, reg, false);
        note_exit(*context);
        return;
    }
    compiler->mov(Reg::R0, gpr(*context, reg));
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(&set_fpu_rounding_mode), {Loc::r(Reg::R0)});
    reload(*compiler, *context);
}

void LiveGenerator::syscall(std::uint32_t instr_vram) {
    if (defer(*context, [this, instr_vram] { syscall(instr_vram); })) {
        note_exit(*context);
        return;
    }
    spill(*compiler, *context);
    if (inputs.syscall_helper != nullptr) {
        compiler->call_host(reinterpret_cast<const void*>(inputs.syscall_helper),
                            {rdram_base(), register_context(), Loc::imm(instr_vram)});
        reload(*compiler, *context);
        return;
    }
    if (context->mod_id_buffer == nullptr) {
        context->mod_id_buffer = own_string(inputs.mod_id);
    }
    compiler->call_host(reinterpret_cast<const void*>(&syscall_without_handler),
                        {Loc::pointer(context->mod_id_buffer), Loc::imm(instr_vram)});
}

void LiveGenerator::break_trap(std::uint32_t instr_vram) {
    if (defer(*context, [this, instr_vram] { break_trap(instr_vram); })) {
        note_exit(*context);
        return;
    }
    if (inputs.do_break == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.do_break), {Loc::imm(instr_vram)});
    reload(*compiler, *context);
}

void LiveGenerator::pause_self() {
    if (defer(*context, [this] { pause_self(); })) {
        note_exit(*context);
        return;
    }
    if (inputs.pause_helper == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.pause_helper), {rdram_base()});
    reload(*compiler, *context);
}

void LiveGenerator::trigger_event(std::uint32_t event_index) {
    if (defer(*context, [this, event_index] { trigger_event(event_index); })) {
        note_exit(*context);
        return;
    }
    if (inputs.event_trigger == nullptr) {
        failed = true;
        return;
    }
    std::uint32_t global_index = event_index + inputs.base_event_index;
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.event_trigger),
                        {rdram_base(), register_context(), Loc::imm(global_index)});
    reload(*compiler, *context);
}

std::uint32_t get_fpu_rounding_mode() {
    switch (std::fegetround()) {
        case FE_TOWARDZERO: return 1;
        case FE_UPWARD: return 2;
        case FE_DOWNWARD: return 3;
        default: return 0;
    }
}

void set_fpu_rounding_mode(std::uint32_t mode) {
    static const int modes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    std::fesetround(modes[mode & 3]);
}

}  // namespace N64Vantor
