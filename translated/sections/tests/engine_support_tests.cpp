// The engine's test support itself: the code binder, the recording
// stand-ins and the heap-use probe, which every later engine test leans on.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "veskor/threads.h"
#include "halden/sections.h"

using namespace translated::records;
using translated::testing::StandInSpec;

namespace {

using EngineSupport = vantor::testing::RdramTest;

constexpr std::uint32_t front_end_vram = 0x800BC620u;
constexpr std::uint32_t cutscene_vram = 0x80096D50u;

TEST_F(EngineSupport, StandInsLogArgumentsStackWordsAndRecordsOfEveryCallInOrder) {
    translated::testing::StandIns stand_ins;
    stand_ins.add({"first", 0x80062380u, translated::section_main, 2, {{1, 6}}, {7, 8}, {1.5f}, {}});
    stand_ins.add({"second", 0x80063504u, translated::section_main, 0, {{0, 2}, {2, 3}}, {}, {}, [](std::uint8_t* rdram, RegisterContext*) {
                       mips::sb(rdram, mips::addr(0x80200000u), 0x5A);
                   }});
    stand_ins.bind();
    write_bytes(0x80300000u, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7});
    write_bytes(0x80300100u, std::vector<std::uint8_t>{9, 8, 7});
    const mips::gpr sp = ctx.r[mips::sp];
    write_u32(static_cast<std::uint32_t>(sp) + 16, 0x11111111u);
    write_u32(static_cast<std::uint32_t>(sp) + 20, 0x22222222u);
    mips::set_fpr_s(&ctx, 12, 2.5f);
    mips::set_fpr_s(&ctx, 14, -4.0f);
    std::vector<std::uint32_t> v0;
    v0.push_back(mips::lo32(translated::support::call_address(rdram, &ctx, 0x80062380u, {0xA0, mips::addr(0x80300000u), 0xA2, 0xA3})));
    EXPECT_EQ(mips::fpr_s(&ctx, 0), 1.5f);
    v0.push_back(mips::lo32(translated::support::call_address(rdram, &ctx, 0x80063504u, {mips::addr(0x80300100u), 0, mips::addr(0x80300000u), 0})));
    v0.push_back(mips::lo32(translated::support::call_address(rdram, &ctx, 0x80062380u, {1, mips::addr(0x80300001u), 3, 4})));
    v0.push_back(mips::lo32(translated::support::call_address(rdram, &ctx, 0x80062380u, {1, mips::addr(0x80300002u), 3, 4})));
    EXPECT_EQ(v0, (std::vector<std::uint32_t>{7, 0, 8, 8})) << "scripted results in turn, the last one repeating";
    EXPECT_EQ(read_u8(0x80200000u), 0x5Au) << "what the stand-in does to RDRAM";
    const auto& log = stand_ins.log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].name, "first");
    EXPECT_EQ(log[1].name, "second");
    EXPECT_EQ(log[0].a[0], 0xA0u);
    EXPECT_EQ(log[0].a[3], 0xA3u);
    EXPECT_EQ(log[0].f12, 2.5f);
    EXPECT_EQ(log[0].f14, -4.0f);
    EXPECT_EQ(log[0].stack, (std::vector<std::uint32_t>{0x11111111u, 0x22222222u}));
    EXPECT_EQ(log[0].records, (std::vector<std::vector<std::uint8_t>>{{1, 2, 3, 4, 5, 6}}));
    EXPECT_EQ(log[1].records, (std::vector<std::vector<std::uint8_t>>{{9, 8}, {1, 2, 3}}));
    EXPECT_TRUE(log[1].stack.empty());
    EXPECT_EQ(log[2].records, (std::vector<std::vector<std::uint8_t>>{{2, 3, 4, 5, 6, 7}})) << "a copy at the time of the call";
    EXPECT_EQ(stand_ins.trace(2), (std::vector<std::string>{"first(0xA0, 0x80300000)", "second(0x80300100, 0x0)",
                                                            "first(0x1, 0x80300001)", "first(0x1, 0x80300002)"}));
}

class Binder : public EngineSupport {
protected:
    void SetUp() override {
        EngineSupport::SetUp();
        stand_ins_.add({"front end", front_end_vram, translated::section_overlay1, 0, {}, {1}, {}, {}});
        stand_ins_.add({"cutscene", cutscene_vram, translated::section_overlay2, 0, {}, {2}, {}, {}});
        binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins_.entries());
        binder_->install();
    }

    GeneratedFunction* entry(std::size_t i) const { return stand_ins_.entries()[i].function; }

    translated::testing::StandIns stand_ins_;
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

TEST_F(Binder, TheMainSegmentIsPlacedAndNoOverlayIsResident) {
    EXPECT_EQ(vantor::get_function(0x800020C0u), &func_800020C0);
    EXPECT_EXIT(vantor::get_function(front_end_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x800BC620");
    EXPECT_EXIT(vantor::get_function(cutscene_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x80096D50");
}

TEST_F(Binder, ABoundOverlaysRoutinesResolveAndTheOthersMiss) {
    binder_->bind_overlay(1);
    EXPECT_EQ(vantor::get_function(front_end_vram), entry(0));
    EXPECT_EXIT(vantor::get_function(cutscene_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x80096D50");
    binder_->bind_overlay(2);
    EXPECT_EQ(vantor::get_function(cutscene_vram), entry(1));
    EXPECT_EXIT(vantor::get_function(front_end_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x800BC620");
    EXPECT_EQ(vantor::get_function(0x800020C0u), &func_800020C0) << "the main segment stays";
}

TEST_F(Binder, EveryOverlayRoutineSpansToTheNextOne) {
    for (auto section : {translated::section_overlay0, translated::section_overlay1, translated::section_overlay2}) {
        EXPECT_EQ(translated::first_bad_span(binder_->table().functions(section)), -1) << "section " << int{section};
    }
    const auto& f = binder_->table().functions(translated::section_overlay1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].offset + f[0].size, translated::section_infos[translated::section_overlay1].size);
}

TEST_F(EngineSupport, TheHeapProbeCountsTheMainListsBlocksInUse) {
    veskor::mark_game_side_thread();
    write_u32(boot_config_pointer, BootConfig::address);
    write_u32(BootConfig::address + BootConfig::flags, BootConfig::flag_single_framebuffer);
    set_args({0, 0, 0x80400000u, 0x80410000u});
    call(func_80002550);
    const auto empty = translated::testing::heap_use(rdram);
    EXPECT_EQ(empty.blocks, 0u);
    set_args({0x100, 0});
    call(func_800020C0);
    const std::uint32_t a = v0();
    set_args({0x21, 0});
    call(func_800020C0);
    EXPECT_EQ(translated::testing::heap_use(rdram), (translated::testing::HeapUse{2, 0x100 + 0x30}));
    set_args({a});
    call(func_8000227C);
    EXPECT_EQ(translated::testing::heap_use(rdram), (translated::testing::HeapUse{1, 0x30}));
}

}  // namespace
