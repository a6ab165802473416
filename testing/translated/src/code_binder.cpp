#include "aesk_testing/translated/code_binder.h"

#include "common/game_hooks.h"
#include "halden/sections.h"
#include "halden/translated.h"

namespace translated::testing {

SectionTable& game_section_table() {
    static SectionTable table;
    return table;
}

void bind_section(const SectionTable& table, Section section, std::uint32_t load) {
    for (const auto& f : table.functions(section)) vantor::bind_function_address(load + f.offset, f.function);
}

CodeBinder::CodeBinder(std::vector<FunctionEntry> extra)
    : extra_(std::move(extra)), table_(std::make_unique<SectionTable>(extra_)) {}

CodeBinder::~CodeBinder() {
    if (installed_) {
        vantor::set_code_sections({nullptr, 0, 0}, {nullptr, 0});
        vantor::reset_section_tables();
    }
}

void CodeBinder::install() {
    installed_ = true;
    const auto records = table_->records();
    vantor::set_code_sections({records.data(), records.size(), records.size()}, {nullptr, 0});
    vantor::reset_section_tables();
    support::forget_registered_overlay();
    bind_section(*table_, section_main, records::MainSegment::vram);
}

void CodeBinder::bind_overlay(std::uint32_t index) {
    RegisterContext ctx{};
    ctx.r[mips::a0] = index;
    support::keep_lookup_in_step_with_overlay(nullptr, &ctx);
}

}  // namespace translated::testing
