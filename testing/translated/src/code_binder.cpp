#include "aesk_testing/translated/code_binder.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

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

namespace {

// The routines the running test bound itself, by address.
struct TestRoutines {
    std::mutex mutex;
    std::map<std::uint32_t, GeneratedFunction*> bound;
};

TestRoutines& test_routines() {
    static TestRoutines* routines = new TestRoutines;
    return *routines;
}

void forget_test_routines() {
    TestRoutines& t = test_routines();
    std::lock_guard lock(t.mutex);
    t.bound.clear();
}

// A test's routines end with the test, whichever fixture it ran on: the next
// one starts from the game's own.
class ForgetAtTestEnd : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { forget_test_routines(); }
    void OnTestEnd(const ::testing::TestInfo&) override { forget_test_routines(); }
};

void listen_for_test_ends() {
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetAtTestEnd);
        return true;
    }();
    (void)listening;
}

void remember(std::uint32_t vram, GeneratedFunction* function) {
    listen_for_test_ends();
    TestRoutines& t = test_routines();
    std::lock_guard lock(t.mutex);
    t.bound[vram] = function;
}

// Forgets the test's routine at vram if it is still the one given.
void forget(std::uint32_t vram, GeneratedFunction* function) {
    TestRoutines& t = test_routines();
    std::lock_guard lock(t.mutex);
    const auto it = t.bound.find(vram);
    if (it != t.bound.end() && it->second == function) t.bound.erase(it);
}

bool in_main_segment(std::uint32_t vram) {
    return vram >= records::MainSegment::vram && vram - records::MainSegment::vram < records::MainSegment::size;
}

}  // namespace

void bind_test_routine(std::uint32_t vram, GeneratedFunction* function) {
    if (in_main_segment(vram)) remember(vram, function);
    vantor::bind_function_address(vram, function);
}

void bind_main_segment() {
    const SectionTable& game = game_section_table();
    TestRoutines& t = test_routines();
    std::lock_guard lock(t.mutex);
    for (const auto& f : game.functions(section_main)) {
        const std::uint32_t vram = records::MainSegment::vram + f.offset;
        const auto own = t.bound.find(vram);
        vantor::bind_function_address(vram, own != t.bound.end() ? own->second : f.function);
    }
    // A test's routine where no game routine starts is bound too: a test
    // table's install may have started the runtime's tables over.
    for (const auto& [vram, function] : t.bound) vantor::bind_function_address(vram, function);
}

void restore_main_segment() {
    forget_test_routines();
    bind_main_segment();
}

CodeBinder::CodeBinder(std::vector<FunctionEntry> extra)
    : extra_(std::move(extra)), table_(std::make_unique<SectionTable>(extra_)) {}

CodeBinder::~CodeBinder() {
    if (installed_) {
        for (const FunctionEntry& e : extra_) {
            if (e.section == section_main) forget(e.vram, e.function);
        }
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
    // The table's own main-segment routines are the test's: they stay
    // through a later binding of the game's main segment. What the test
    // bound before the install, which the tables starting over lost, is
    // bound again with them.
    for (const FunctionEntry& e : extra_) {
        if (e.section == section_main) remember(e.vram, e.function);
    }
    bind_main_segment();
}

void CodeBinder::bind_overlay(std::uint32_t index) {
    RegisterContext ctx{};
    ctx.r[mips::a0] = index;
    support::keep_lookup_in_step_with_overlay(nullptr, &ctx);
}

}  // namespace translated::testing
