// The engine's test support itself: the code binder, the recording
// stand-ins and the heap-use probe, which every later engine test leans on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/code_segments.h"
#include "veskor/threads.h"
#include "halden/sections.h"

using namespace translated::records;

namespace {

using EngineSupport = vantor::testing::RdramTest;

// Both addresses lie in the area the overlays share, so what they resolve to depends on which
// overlay is resident. Each has a landed routine in its overlay, hence add_in_place_of_landed in
// the fixture below.
constexpr std::uint32_t front_end_vram = 0x800B9EA0u;  // the extras screen
constexpr std::uint32_t cutscene_vram = 0x80096D50u;

using translated::testing::reg_a0;
using translated::testing::reg_a1;
using translated::testing::reg_a2;
using translated::testing::reg_a3;
using translated::testing::reg_f0;
using translated::testing::reg_f12;
using translated::testing::reg_f14;
using translated::testing::reg_v0;
using translated::testing::RegisterUse;
using translated::testing::StandInContract;
using translated::testing::StandInRegisters;

// Two routines of the test's own, at addresses where no routine starts.
constexpr std::uint32_t first_vram = 0x80062384u, second_vram = 0x80063508u;
// a2 is left out, and the logging test counts on that: a value passed there must not reach the
// log.
constexpr RegisterUse first_reads[] = {{reg_a0, "a count"}, {reg_a1, "a record"}, {reg_a3, "a flag"}, {reg_f12, "x"}, {reg_f14, "z"}};
constexpr RegisterUse first_sets[] = {{reg_v0, "a count"}, {reg_f0, "a height"}};
constexpr RegisterUse second_reads[] = {{reg_a0, "a record"}, {reg_a2, "a record"}};
constexpr RegisterUse float_sets[] = {{reg_f0, "a height"}};
const StandInContract first_contract{first_vram, "func_80062384", translated::section_main, first_reads, 2, first_sets};
const StandInContract second_contract{second_vram, "func_80063508", translated::section_main, second_reads, 0, float_sets};

// The failures that a piece of a test raises, caught instead of counted.
std::vector<std::string> failures_of(const std::function<void()>& body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                             &results);
        // Only failures raised on this thread are caught; one raised on another thread would still
        // count against the running test.
        body();
    }
    // The reporter's scope has closed by now, so failures raised from here on are counted as usual
    // again.
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i).message());
    return out;
}

TEST_F(EngineSupport, StandInsLogArgumentsStackWordsAndRecordsOfEveryCallInOrder) {
    translated::testing::StandIns stand_ins;
    // After the section come the number of stack words to log, the records to copy as {argument
    // register, byte count}, the scripted v0 results, the scripted f0 results and an optional
    // effect. Here that means two words, six bytes from a1, then 7 and 8 in v0 and 1.5 in f0.
    stand_ins.add({"first", first_vram, translated::section_main, 2, {{1, 6}}, {7, 8}, {1.5f}, {}}, first_contract);
    stand_ins.add({"second", second_vram, translated::section_main, 0, {{0, 2}, {2, 3}}, {}, {}, [](std::uint8_t* rdram, StandInRegisters&) {
                       mips::sb(rdram, mips::addr(0x80200000u), 0x5A);
                   }}, second_contract);
    stand_ins.bind();
    // Seven bytes, so that a six-byte copy from the start and one from a byte further on both stay
    // inside known data and differ.
    write_bytes(0x80300000u, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7});
    write_bytes(0x80300100u, std::vector<std::uint8_t>{9, 8, 7});
    const mips::gpr sp = ctx.r[mips::sp];
    // In the MIPS o32 calling convention the first 16 bytes above sp are reserved for a0 to a3, so
    // the fifth and sixth arguments are at sp + 16 and sp + 20.
    write_u32(static_cast<std::uint32_t>(sp) + 16, 0x11111111u);
    write_u32(static_cast<std::uint32_t>(sp) + 20, 0x22222222u);
    // The same convention passes the first two float arguments in f12 and f14.
    mips::set_fpr_s(&ctx, 12, 2.5f);
    mips::set_fpr_s(&ctx, 14, -4.0f);
    std::vector<std::uint32_t> v0;
    v0.push_back(mips::lo32(translated::support::call_address(rdram, &ctx, first_vram, {0xA0, mips::addr(0x80300000u), 0xA2, 0xA3})));
    EXPECT_EQ(mips::fpr_s(&ctx, 0), 1.5f);
    // The result is dropped on purpose: this contract sets only f0, and reading v0 from the call
    // would raise a failure.
    translated::support::call_address(rdram, &ctx, second_vram, {mips::addr(0x80300100u), 0, mips::addr(0x80300000u), 0});
    v0.push_back(mips::lo32(translated::support::call_address(rdram, &ctx, first_vram, {1, mips::addr(0x80300001u), 3, 4})));
    v0.push_back(mips::lo32(translated::support::call_address(rdram, &ctx, first_vram, {1, mips::addr(0x80300002u), 3, 4})));
    EXPECT_EQ(v0, (std::vector<std::uint32_t>{7, 8, 8})) << "scripted results in turn, the last one repeating";
    EXPECT_EQ(read_u8(0x80200000u), 0x5Au) << "what the stand-in does to RDRAM";
    const auto& log = stand_ins.log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].name, "first");
    EXPECT_EQ(log[1].name, "second");
    EXPECT_EQ(log[0].a[0], 0xA0u);
    // The caller passed 0xA2, but the contract has no a2, so the log holds the marker value
    // instead. A test cannot come to depend on an argument that the routine ignores.
    EXPECT_EQ(log[0].a[2], translated::testing::unnamed_register) << "a register the contract does not name";
    EXPECT_EQ(log[0].a[3], 0xA3u);
    EXPECT_EQ(log[0].f12, 2.5f);
    EXPECT_EQ(log[0].f14, -4.0f);
    EXPECT_EQ(log[0].stack, (std::vector<std::uint32_t>{0x11111111u, 0x22222222u}));
    EXPECT_EQ(log[0].records, (std::vector<std::vector<std::uint8_t>>{{1, 2, 3, 4, 5, 6}}));
    // Records are copied in the order they were declared: two bytes from a0, then three from a2.
    EXPECT_EQ(log[1].records, (std::vector<std::vector<std::uint8_t>>{{9, 8}, {1, 2, 3}}));
    EXPECT_TRUE(log[1].stack.empty());
    // This call passed 0x80300001, so its copy starts at the second byte written above.
    EXPECT_EQ(log[2].records, (std::vector<std::vector<std::uint8_t>>{{2, 3, 4, 5, 6, 7}})) << "a copy at the time of the call";
    // The argument 2 limits each line to a0 and a1. The second routine does not take a1, so the
    // marker 0xBAADF00D is printed in place of the 0 that was passed.
    EXPECT_EQ(stand_ins.trace(2), (std::vector<std::string>{"first(0xA0, 0x80300000)", "second(0x80300100, 0xBAADF00D)",
                                                            "first(0x1, 0x80300001)", "first(0x1, 0x80300002)"}));
}

TEST_F(EngineSupport, AStandInReadingOrSettingARegisterItsContractDoesNotNameFailsNamingBoth) {
    translated::testing::StandIns stand_ins;
    // The effect mixes permitted and forbidden uses: a0 and f0 are in the contract, a1 and v0 are
    // not. Only the last two may be reported, in the order they happen.
    stand_ins.add({"second", second_vram, translated::section_main, 0, {}, {}, {}, [](std::uint8_t*, StandInRegisters& r) {
                       r.set_f0(static_cast<float>(r.a(0) + r.a(1)));
                       r.set_v0(1);
                   }}, second_contract);
    stand_ins.bind();
    const auto failures = failures_of([&] { translated::support::call_address(rdram, &ctx, second_vram, {1, 2, 3, 4}); });
    // Fatal on a wrong count, because the lines below index into the list.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("second reads a1, which func_80063508 does not take: it reads a0 (a record), a2 (a record)"),
              std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("second sets v0, which func_80063508 does not return: it sets f0 (a height)"), std::string::npos)
        << failures[1];
}

// The check is made when a result is read, not when the call returns. Taking f0 is allowed by this
// contract, taking v0 is reported, and a call whose result is discarded raises nothing.
TEST_F(EngineSupport, ACallerReadingAResultTheContractDoesNotSetFailsNamingBoth) {
    translated::testing::StandIns stand_ins;
    stand_ins.add({"second", second_vram, translated::section_main, 0, {}, {}, {2.5f}, {}}, second_contract);
    stand_ins.bind();
    EXPECT_EQ(translated::support::call_address_float(rdram, &ctx, second_vram, {0, 0, 0}), 2.5f);
    mips::gpr v0 = 0;
    // The assignment to a plain register value is the read that raises the failure.
    const auto failures = failures_of([&] { v0 = translated::support::call_address(rdram, &ctx, second_vram, {0, 0, 0}); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("a caller of func_80063508 (stand-in second) reads v0, which it does not set: it sets f0"),
              std::string::npos) << failures[0];
    // Even after the failure the caller gets the marker, so a leftover register value cannot pass
    // for an answer.
    EXPECT_EQ(mips::lo32(v0), translated::testing::unnamed_register) << "nothing a caller could take for a result";
    EXPECT_TRUE(failures_of([&] { translated::support::call_address(rdram, &ctx, second_vram, {0, 0, 0}); }).empty())
        << "a result nobody reads is no fault";
}

TEST_F(EngineSupport, AStandInScriptingAResultOrCopyingARecordItsContractLacksFails) {
    translated::testing::StandIns stand_ins;
    const auto failures = failures_of([&] {
        // One entry breaks the contract in three ways: it copies from a1, which is not read, logs
        // one stack word where none is read, and scripts 3 for v0, which is not set. All three are
        // reported by add itself, before anything is bound or called.
        stand_ins.add({"second", second_vram, translated::section_main, 1, {{1, 4}}, {3}, {}, {}}, second_contract);
    });
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("copies the record at a1"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("logs 1 stack words; func_80063508 reads 0"), std::string::npos) << failures[1];
    EXPECT_NE(failures[2].find("scripts v0, which func_80063508 does not return"), std::string::npos) << failures[2];
}

TEST_F(EngineSupport, AStandInWithNoEntryInTheContractTableFails) {
    translated::testing::StandIns stand_ins;
    // With no contract passed, add looks one up by address and section, and the table has none for
    // this address.
    const auto failures = failures_of([&] { stand_ins.add({"nowhere", 0x80070000u, translated::section_main, 0, {}, {}, {}, {}}); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("has no entry in the stand-in contract table"), std::string::npos) << failures[0];
}

TEST_F(EngineSupport, AStandInAtALandedRoutineFailsUnlessTheTestSaysWhy) {
    translated::testing::StandIns stand_ins;
    const auto failures = failures_of([&] { stand_ins.add({"alloc", 0x800020C0u, translated::section_main, 0, {}, {}, {}, {}}); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("stands in for a routine that has landed"), std::string::npos) << failures[0];
    ::testing::internal::CaptureStdout();
    const auto excused = failures_of([&] {
        stand_ins.add_in_place_of_landed({"alloc", 0x800020C0u, translated::section_main, 0, {}, {}, {}, {}}, "the heap's answers are scripted");
    });
    // Ends the capture before the checks, so that their own messages are printed normally.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(excused.empty());
    // The whole text is compared, so the reason given by the test must appear word for word in the
    // output.
    EXPECT_EQ(out, "[stand-in] alloc at 0x800020C0 stands in for the landed routine: the heap's answers are scripted\n");
    // The excuse works only where a routine has landed. At first_vram none has, so giving a reason
    // there is itself a failure.
    const auto misplaced = failures_of([&] {
        stand_ins.add_in_place_of_landed({"first", first_vram, translated::section_main, 0, {}, {}, {}, {}}, "no reason needed");
    });
    ASSERT_EQ(misplaced.size(), 1u);
    EXPECT_NE(misplaced[0].find("but no routine has landed at 0x80062384"), std::string::npos) << misplaced[0];
}

// When a routine is written, its entry leaves the table in the same change.
TEST(StandInContracts, NoStandInTableEntryNamesALandedRoutine) {
    // Both address and section are passed, because the overlays share one load area and the same
    // address can belong to different routines.
    for (const StandInContract& c : translated::testing::stand_in_contracts()) {
        EXPECT_FALSE(translated::testing::routine_has_landed(c.vram, c.section))
            << c.routine << " has landed: its stand-in entry goes, and its callers' tests run on it";
    }
}

// Which routines have landed is the code-section table's to say: one the
// records still list as unwritten, once it has a translated function, fails
// here until it leaves the list with its stand-ins.
TEST(StandInContracts, NoRoutineTheRecordsListAsUnwrittenHasLanded) {
    // On an empty list the loop below would check nothing and still pass.
    EXPECT_GE(std::size(unwritten_routines), 1u);
    for (const UnwrittenRoutine& r : unwritten_routines) {
        // Fatal, because the cast below would turn an overlay number out of range into a Section
        // that does not exist.
        ASSERT_TRUE(r.overlay == in_main_segment || (r.overlay >= 0 && r.overlay < static_cast<std::int32_t>(overlay_count)))
            << std::hex << r.vram << " names overlay " << std::dec << r.overlay;
        // Overlay numbers count from 0 while section 0 is the main segment, so overlay 2 becomes 1
        // + 2 = 3, section_overlay2.
        const auto section =
            r.overlay == in_main_segment ? translated::section_main : static_cast<translated::Section>(translated::section_overlay0 + r.overlay);
        if (translated::testing::routine_has_landed(r.vram, section)) {
            // Does not stop the loop, so a single run names every listed routine that has landed.
            ADD_FAILURE() << "0x" << std::hex << std::uppercase << r.vram
                          << " has a translated function: it leaves the records' list of unwritten routines, and its stand-ins go";
        } else {
            // The other half of the rule: a routine that is still unwritten must have a contract,
            // or the tests of its callers could not replace it.
            EXPECT_NE(translated::testing::stand_in_contract(r.vram, section), nullptr)
                << "0x" << std::hex << std::uppercase << r.vram << " is not written yet, but its callers' tests have no contract to stand in for it from";
        }
    }
}

TEST(StandInContracts, OneEntryPerAddressAndSection) {
    const auto all = translated::testing::stand_in_contracts();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Compares pointers, not contents. If two entries shared an address and section, the
        // lookup could answer with only one of them, and the check would fail for the other.
        EXPECT_EQ(translated::testing::stand_in_contract(all[i].vram, all[i].section), &all[i]) << all[i].routine;
        // Relies on the register constants being numbered with the arguments below reg_v0 and the
        // results from reg_v0 up; a new register constant has to keep to that split.
        for (const RegisterUse& u : all[i].reads) EXPECT_LT(u.reg, reg_v0) << all[i].routine << " reads a result register";
        for (const RegisterUse& u : all[i].sets) EXPECT_GE(u.reg, reg_v0) << all[i].routine << " sets an argument register";
    }
}

class Binder : public EngineSupport {
protected:
    void SetUp() override {
        EngineSupport::SetUp();
        stand_ins_.add_in_place_of_landed({"extras", front_end_vram, translated::section_overlay1, 0, {}, {}, {}, {}},
                                          "the binder must tell a test's own routine from the overlay's");
        stand_ins_.add_in_place_of_landed({"cutscene", cutscene_vram, translated::section_overlay2, 0, {}, {}, {}, {}},
                                          "the binder must tell a test's own routine from the overlay's");
        binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins_.entries());
        binder_->install();
    }

    GeneratedFunction* entry(std::size_t i) const { return stand_ins_.entries()[i].function; }

    // Declared before binder_, so it is destroyed after it and the entries outlive the binder
    // built from them.
    translated::testing::StandIns stand_ins_;
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

TEST_F(Binder, TheMainSegmentIsPlacedAndNoOverlayIsResident) {
    EXPECT_EQ(vantor::get_function(0x800020C0u), &func_800020C0);
    // A failed lookup ends the process with code 1. EXPECT_EXIT runs it in a child process and
    // matches the message there, so the test run itself goes on.
    EXPECT_EXIT(vantor::get_function(front_end_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x800B9EA0");
    EXPECT_EXIT(vantor::get_function(cutscene_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x80096D50");
}

TEST_F(Binder, ABoundOverlaysRoutinesResolveAndTheOthersMiss) {
    // This is the overlay's number, not the Section value: 1 makes section_overlay1 resident,
    // whose enum value is 2.
    binder_->bind_overlay(1);
    EXPECT_EQ(vantor::get_function(front_end_vram), entry(0));
    EXPECT_EXIT(vantor::get_function(cutscene_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x80096D50");
    // Binding another overlay replaces the resident one, so the front-end address that resolved a
    // moment ago must now miss.
    binder_->bind_overlay(2);
    EXPECT_EQ(vantor::get_function(cutscene_vram), entry(1));
    EXPECT_EXIT(vantor::get_function(front_end_vram), ::testing::ExitedWithCode(1), "Failed to find function at 0x800B9EA0");
    EXPECT_EQ(vantor::get_function(0x800020C0u), &func_800020C0) << "the main segment stays";
}

TEST_F(Binder, EveryOverlayRoutineSpansToTheNextOne) {
    for (auto section : {translated::section_overlay0, translated::section_overlay1, translated::section_overlay2}) {
        // Section is backed by a byte, so it is converted to int to print as a number and not as a
        // character.
        EXPECT_EQ(translated::first_bad_span(binder_->table().functions(section)), -1) << "section " << int{section};
    }
    const auto& f = binder_->table().functions(translated::section_overlay1);
    ASSERT_FALSE(f.empty());
    // The last routine has no successor and must reach exactly to the end of the overlay.
    EXPECT_EQ(f.back().offset + f.back().size, translated::section_infos[translated::section_overlay1].size);
}

// Takes the heap from empty through two allocations and one release, comparing the probe's block
// count and byte total after each stage. The set-up call must come first, since the probe reads
// the heap's state from RDRAM.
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
    // Kept now, because the next allocation overwrites v0 and the release below needs this first
    // block.
    const std::uint32_t a = v0();
    // 0x21 bytes are counted as 0x30, the next multiple of 16, while 0x100 is already one. The
    // total is therefore 0x100 + 0x30 = 0x130 in two blocks.
    set_args({0x21, 0});
    call(func_800020C0);
    EXPECT_EQ(translated::testing::heap_use(rdram), (translated::testing::HeapUse{2, 0x100 + 0x30}));
    // Releasing the first block takes its 0x100 bytes away and leaves the single block of 0x30.
    set_args({a});
    call(func_8000227C);
    EXPECT_EQ(translated::testing::heap_use(rdram), (translated::testing::HeapUse{1, 0x30}));
}

}  // namespace
