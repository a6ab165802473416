#include "vantor/rsp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "halden/reported_once.h"

namespace vantor {

namespace {

alignas(8) std::uint8_t dmem[dmem_size];
veskor::RspCallbacks lookup;

// The task record sits at the top of DMEM, where the console's task start
// leaves it for the microcode.
constexpr std::uint32_t dmem_task_offset = 0xFC0;
constexpr std::uint32_t dmem_data_size = 0xF80;

ReportedOnce missing_microcode;

void report_missing_microcode_once(std::uint32_t type) {
    if (missing_microcode.first(std::to_string(type))) {
        std::fprintf(stderr, "No registered RSP ucode for %u (returned `nullptr`)\n", type);
    }
}

}  // namespace

std::uint8_t* rsp_dmem() {
    return dmem;
}

void store_microcode_lookup(const veskor::RspCallbacks& callbacks) {
    lookup = callbacks;
}

void init_rsp_tables() {}

bool run_rsp_task(std::uint8_t* rdram, const OSTask* task) {
    veskor::RspUcodeFunction* ucode = lookup.get_rsp_microcode ? lookup.get_rsp_microcode(task) : nullptr;
    if (ucode == nullptr) {
        // Until a microcode exists for the type (the audio microcode is still
        // to come), the task counts as done so that the game is not held up
        // waiting for its completion.
        report_missing_microcode_once(task->type);
        return true;
    }
    // Both memories keep the same word order, so whole words copy unchanged.
    std::memcpy(dmem + dmem_task_offset, task, sizeof(OSTask));
    std::uint32_t data = task->ucode_data & 0x00FFFFF8u;
    std::memcpy(dmem, rdram + data, dmem_data_size);
    std::uint32_t reason = ucode(rdram, task->ucode);
    if (reason == 1) {
        return true;
    }
    std::fprintf(stderr, "RSP ucode %u exited unexpectedly. exit_reason: %i\n", task->type, static_cast<int>(reason));
    return false;
}

veskor::RspRoutines rsp_routine_set() {
    return {init_rsp_tables, run_rsp_task};
}

}  // namespace vantor
