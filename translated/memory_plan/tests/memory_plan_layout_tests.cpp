#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/audio_game_data.h"
#include "audio_driver/audio_driver.h"
#include "heap/tests/heap_test_support.h"
#include "heap/heap.h"
#include "memory_plan/memory_plan.h"
#include "records/frame_cycle.h"
#include "records/graphics_setup.h"
#include "records/framebuffer_ring.h"
#include "records/textures.h"
#include "vantor/os_routines.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

using namespace translated::records;

namespace {

namespace mp = translated::memory_plan;

constexpr std::uint32_t boot_config = BootConfig::address;
constexpr std::uint32_t range_record = 0x80180000u;
constexpr std::uint32_t plan_heap_end_word = 0x80180010u;
constexpr std::uint32_t mib = 0x100000u;

// Buffer sizes of the boot configuration: A and B are 0x40 units of 64
// bytes; C, E and D are rounded up to 16.
constexpr std::uint32_t pair_units = 0x40;
constexpr std::uint32_t pair_bytes = pair_units * 64;
constexpr std::uint32_t c_given = 0x1001, c_bytes = 0x1010;
constexpr std::uint32_t e_given = 0x2000, e_bytes = 0x2000;
constexpr std::uint32_t d_given = 0x30F, d_bytes = 0x310;

struct Plan {
    std::uint32_t fb0, fb1, fb2, depth, a, b, c, d, e;
    std::uint32_t result;
    std::uint32_t range_start, range_size, heap_end;
};

class MemoryPlanTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        write_u32(boot_config_pointer, boot_config);
        write_u32(memory_size_word, 8 * mib);
        set_buffers(pair_units, c_given, e_given, d_given);
        write_u32(plan_heap_end_word, 0xDEADBEEF);
        write_words(range_record, {0xDEADBEEF, 0xDEADBEEF});
    }

    void set_buffers(std::uint32_t units, std::uint32_t c, std::uint32_t e, std::uint32_t d) {
        write_u32(boot_config + BootConfig::pair_units, units);
        write_u32(boot_config + BootConfig::size_c, c);
        write_u32(boot_config + BootConfig::size_e, e);
        write_u32(boot_config + BootConfig::size_d, d);
    }

    Plan plan(std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::uint32_t depth_flag = 1) {
        set_args({range_record, plan_heap_end_word, width, height, bits, depth_flag});
        call(func_800015B8);
        return {read_u32(MemoryPlanTable::framebuffer0), read_u32(MemoryPlanTable::framebuffer1), read_u32(MemoryPlanTable::framebuffer2),
                read_u32(MemoryPlanTable::depth_buffer),  read_u32(MemoryPlanTable::buffer_a),     read_u32(MemoryPlanTable::buffer_b),
                read_u32(MemoryPlanTable::buffer_c),      read_u32(MemoryPlanTable::buffer_d),     read_u32(MemoryPlanTable::buffer_e),
                v0() & 0xFF,                 read_u32(range_record),     read_u32(range_record + 4),
                read_u32(plan_heap_end_word)};
    }
};

// Whatever the case, the planned pieces must not overlap, must stay below
// the top of memory, and the part given away (the range or everything
// above the heap end) must cover every piece below the gap.
void expect_sound(const Plan& p, std::uint32_t top, std::uint32_t fb_bytes, std::uint32_t depth_bytes,
                  std::vector<std::uint32_t> sizes, bool single) {
    struct Piece {
        std::string name;
        std::uint32_t at, size;
    };
    std::vector<Piece> pieces{{"fb0", p.fb0, fb_bytes}};
    if (!single) pieces.push_back({"fb1", p.fb1, fb_bytes});
    if (!single && p.fb2 != 0) pieces.push_back({"fb2", p.fb2, fb_bytes});
    if (depth_bytes != 0) pieces.push_back({"depth", p.depth, depth_bytes});
    const char* names[] = {"A", "B", "C", "D", "E"};
    std::uint32_t at[] = {p.a, p.b, p.c, p.d, p.e};
    for (int i = 0; i < 5; ++i) {
        if (sizes[static_cast<std::size_t>(i)] != 0) pieces.push_back({names[i], at[i], sizes[static_cast<std::size_t>(i)]});
    }
    std::uint32_t lowest = top;
    for (const Piece& x : pieces) {
        EXPECT_LE(std::uint64_t{x.at} + x.size, top) << x.name << " ends above the top";
        lowest = std::min(lowest, x.at);
        for (const Piece& y : pieces) {
            if (&x == &y) continue;
            EXPECT_TRUE(x.at + x.size <= y.at || y.at + y.size <= x.at) << x.name << " overlaps " << y.name;
        }
    }
    EXPECT_EQ(p.result == 1 ? p.range_start : p.heap_end, lowest) << "the heap stops at the lowest piece";
}

TEST_F(MemoryPlanTest, DepthBufferOnTopAndBuffersInTheTopMegabyte) {
    Plan p = plan(320, 240, 16);
    EXPECT_EQ(p.depth, 0x807DA800u);
    EXPECT_EQ(p.fb0, 0x806DA800u);
    EXPECT_EQ(p.fb1, 0x806B5000u);
    EXPECT_EQ(p.fb2, 0u);
    // The gap runs from 0x80700000 up to the depth buffer and holds all five.
    EXPECT_EQ(p.a, 0x80700000u);
    EXPECT_EQ(p.b, p.a + pair_bytes);
    EXPECT_EQ(p.c, p.b + pair_bytes);
    EXPECT_EQ(p.d, p.c + c_bytes);
    EXPECT_EQ(p.e, p.d + d_bytes);
    EXPECT_EQ(p.result, 1u);
    EXPECT_EQ(p.range_start, p.fb1);
    EXPECT_EQ(p.range_size, p.e + e_bytes - p.fb1) << "from the lowest framebuffer to the used end of the gap";
    EXPECT_EQ(read_u32(plan_heap_end_word), 0xDEADBEEFu) << "no heap end with a range";
    expect_sound(p, 0x80800000u, 153600, 153600, {pair_bytes, pair_bytes, c_bytes, d_bytes, e_bytes}, false);
}

TEST_F(MemoryPlanTest, ForbiddenGapPutsEverythingBelowTheDepthBuffer) {
    write_u32(boot_config + BootConfig::flags, BootConfig::flag_no_top_gap);
    Plan p = plan(320, 240, 16);
    EXPECT_EQ(p.depth, 0x807DA800u);
    EXPECT_EQ(p.fb0, 0x807B5000u);
    EXPECT_EQ(p.fb1, 0x8078F800u);
    // Below the lowest framebuffer, downwards in the order A, B, C, D, E.
    EXPECT_EQ(p.a, p.fb1 - pair_bytes);
    EXPECT_EQ(p.b, p.a - pair_bytes);
    EXPECT_EQ(p.c, p.b - c_bytes);
    EXPECT_EQ(p.d, p.c - d_bytes);
    EXPECT_EQ(p.e, p.d - e_bytes);
    EXPECT_EQ(p.result, 0u);
    EXPECT_EQ(p.heap_end, p.e);
    EXPECT_EQ(read_u32(range_record), 0xDEADBEEFu) << "no range without a gap";
    expect_sound(p, 0x80800000u, 153600, 153600, {pair_bytes, pair_bytes, c_bytes, d_bytes, e_bytes}, false);
}

// The gap's room after the depth buffer of 320x240 is 894976 bytes.
TEST_F(MemoryPlanTest, ABufferAsLargeAsTheRoomGoesBelowTheFloor) {
    constexpr std::uint32_t room = 894976;
    struct Case {
        std::uint32_t units, c;
        bool a_in_gap, b_in_gap, c_in_gap;
    };
    const Case cases[] = {
        {room / 64, 0x100, false, false, true},        // A exactly the room: below; C fits
        {room / 64 - 1, 0x40, true, false, false},     // A leaves 64 bytes: B below; C exactly 64: below
        {room / 64 - 1, 0x30, true, false, true},      // C smaller than the 64 left: in the gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "units " << c.units << " c " << c.c);
        set_buffers(c.units, c.c, 0, 0);
        Plan p = plan(320, 240, 16);
        std::uint32_t gap = 0x80700000u;
        auto in_gap = [&](std::uint32_t at) { return at >= gap && at < 0x807DA800u; };
        EXPECT_EQ(in_gap(p.a), c.a_in_gap);
        EXPECT_EQ(in_gap(p.b), c.b_in_gap);
        EXPECT_EQ(in_gap(p.c), c.c_in_gap);
        expect_sound(p, 0x80800000u, 153600, 153600, {c.units * 64, c.units * 64, c.c, 0, 0}, false);
    }
}

struct Display {
    const char* name;
    std::uint32_t width, height, bits, depth_flag;
    std::uint32_t flags;
    std::uint8_t third;
    std::uint32_t memory;
    // Expected:
    std::uint32_t top, fb_bytes, depth_bytes, fb0;
    bool in_gap;
};

void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }

class MemoryPlanDisplays : public MemoryPlanTest, public ::testing::WithParamInterface<Display> {};

TEST_P(MemoryPlanDisplays, PlacesFramebuffersAndStaysSound) {
    const Display& d = GetParam();
    write_u32(boot_config + BootConfig::flags, d.flags);
    write_u8(boot_config + BootConfig::third_framebuffer, d.third);
    write_u32(memory_size_word, d.memory);
    Plan p = plan(d.width, d.height, d.bits, d.depth_flag);
    EXPECT_EQ(p.depth, d.top - d.depth_bytes);
    EXPECT_EQ(p.fb0, d.fb0);
    EXPECT_EQ(p.fb1, d.fb0 - d.fb_bytes);
    EXPECT_EQ(p.fb2, d.third != 0 ? d.fb0 - 2 * d.fb_bytes : 0u);
    EXPECT_EQ(p.result, d.in_gap ? 1u : 0u);
    EXPECT_EQ(p.a == d.top - mib, d.in_gap);
    bool single = (d.flags & BootConfig::flag_single_framebuffer) != 0;
    if (!d.in_gap) {
        // Buffers hang below the floor: the first framebuffer when single,
        // else the lowest one.
        std::uint32_t floor = single ? p.fb0 : (p.fb2 != 0 ? p.fb2 : p.fb1);
        EXPECT_EQ(p.a, floor - pair_bytes);
    }
    expect_sound(p, d.top, d.fb_bytes, d.depth_bytes, {pair_bytes, pair_bytes, c_bytes, d_bytes, e_bytes}, single);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryPlanDisplays,
    ::testing::Values(
        // 24 and 32 bits take 4-byte pixels; the depth buffer stays at 2 bytes.
        Display{"bits24", 320, 240, 24, 1, 0, 0, 8 * mib, 0x80800000u, 307200, 153600, 0x806B5000u, true},
        Display{"bits32", 320, 240, 32, 1, 0, 0, 8 * mib, 0x80800000u, 307200, 153600, 0x806B5000u, true},
        // 4 MiB caps the top whatever the memory-size word says.
        Display{"cap4mib", 320, 240, 16, 1, BootConfig::flag_4mib, 0, 8 * mib, 0x80400000u, 153600, 153600, 0x802DA800u,
                true},
        Display{"memory4mib", 320, 240, 16, 1, 0, 0, 4 * mib, 0x80400000u, 153600, 153600, 0x802DA800u, true},
        Display{"third", 320, 240, 16, 1, 0, 1, 8 * mib, 0x80800000u, 153600, 153600, 0x806DA800u, true},
        Display{"thirdNoGap", 320, 240, 16, 1, BootConfig::flag_no_top_gap, 1, 8 * mib, 0x80800000u, 153600, 153600,
                0x807B5000u, false},
        Display{"singleNoGap", 320, 240, 16, 1, BootConfig::flag_single_framebuffer | BootConfig::flag_no_top_gap, 0, 8 * mib,
                0x80800000u, 153600, 153600, 0x807B5000u, false},
        Display{"singleGap", 320, 240, 16, 1, BootConfig::flag_single_framebuffer, 0, 8 * mib, 0x80800000u, 153600, 153600,
                0x806DA800u, true},
        // No depth buffer: no gap either; only the low byte of the flag counts.
        Display{"noDepth", 320, 240, 16, 0x100, 0, 0, 8 * mib, 0x80800000u, 153600, 0, 0x807DA800u, false},
        Display{"hires", 640, 480, 16, 1, 0, 0, 8 * mib, 0x80800000u, 614400, 614400, 0x8066A000u, true},
        // 1024x768 needs a depth buffer larger than the megabyte: planned as
        // with no gap rather than with the first framebuffer inside it.
        Display{"depthAboveGap", 1024, 768, 16, 1, 0, 0, 8 * mib, 0x80800000u, 1572864, 1572864, 0x80500000u,
                false}),
    [](const ::testing::TestParamInfo<Display>& info) { return std::string(info.param.name); });

// ---- display-mode switch --------------------------------------------------------

class DisplayModeSwitchTest : public MemoryPlanTest {
protected:
    static constexpr std::uint32_t mode_at = 0x80181001u;  // odd: the record may lie anywhere
    static constexpr std::uint32_t buffers_at = 0x80181100u;
    static constexpr std::uint32_t audio_at = 0x80181200u;
    static constexpr std::uint32_t old_heap_end = 0x80600000u;

    void SetUp() override {
        MemoryPlanTest::SetUp();
        heap_test::use_game_side_queues();
        prepare_graphics();
        // The audio driver stops (doing nothing, as it never started here)
        // and starts again on quiet engine callbacks, its blocks in the
        // console's RDRAM above the switch's frames.
        translated::testing::bind_quiet_audio_engine(rdram, 0x80300000u);
        write_u8(audio_running, 1);
        // The configuration as start-up left it; the switch records over it.
        write_bytes(boot_config + BootConfig::display_mode, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x03, 0x00});
        write_bytes(boot_config + BootConfig::audio, std::vector<std::uint8_t>(16, 0x22));
        // A heap as start-up made it, with one block that survives a reset.
        set_args({0, 0, heap_start, old_heap_end});
        call(func_80002550);
        set_args({0x100, translated::heap::option_keep_on_reset});
        call(func_800020C0);
        kept = v0();
        set_args({0x100, 0});
        call(func_800020C0);
        dropped = v0();

        // 320x240 at 24 bits, buffers as in the configuration.
        write_bytes(mode_at, {0x00, 0x07, 0x01, 0x40, 0x00, 0xF0, 0x00, 0x18, 0x02, 0x01});
        write_words(buffers_at, {pair_units, c_given, e_given, d_given, 0x00AA00BB, 0x00100020, 0});
        write_bytes(audio_at, {0x00, 0x00, 0x56, 0x22, 0x18, 0x03, 0x04, 0x00, 0x01, 0x23, 0x00, 0x00, 0xCA, 0xFE,
                               0xBA, 0xBE});
    }

    // The real re-set-up runs inside the switch: the retrace events its
    // waits take are already queued, the framebuffer lock holds its token,
    // and the framebuffer ring is empty, so nothing waits on the display.
    void prepare_graphics() {
        constexpr std::uint32_t events = 6;
        set_args({retrace_notify_queue, 0x80182000u, events});
        call(osCreateMesgQueue_vantor);
        for (std::uint32_t i = 0; i < events; ++i) {
            set_args({retrace_notify_queue, i, 0});
            call(osSendMesg_vantor);
        }
        set_args({ring_lock_queue, ring_lock_buffer, 1});
        call(osCreateMesgQueue_vantor);
        set_args({ring_lock_queue, 0, 0});
        call(osSendMesg_vantor);
        write_bytes(FramebufferRing::at(0), std::vector<std::uint8_t>(FramebufferRing::gfx_times + 12, 0));
        write_u8(RenderState::at(RenderState::task_submitted), 0);
        write_u8(RenderState::at(RenderState::display_done_pending), 0);
        write_u32(load_cache_pool, 0);
        // The switch's frames well below the planned framebuffers, which the
        // set-up clears.
        ctx.r[mips::sp] = mips::addr(0x80200000u);
    }

    std::uint32_t state(std::uint32_t field) const { return read_u32(RenderState::at(field)); }

    std::uint32_t run_switch() {
        set_args({mode_at, buffers_at, audio_at});
        call(func_80001AC8);
        return v0();
    }

    std::vector<std::uint8_t> config(std::uint32_t offset, std::size_t size) {
        return read_bytes(boot_config + offset, size);
    }

    std::uint32_t kept = 0, dropped = 0;
};

TEST_F(DisplayModeSwitchTest, ForwardsThePlanToTheGraphicsSetUp) {
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    ASSERT_EQ(run_switch(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::sp]), sp) << "the frame is closed";
    // 24 bits became 32: 4-byte framebuffers below the gap.
    EXPECT_EQ(read_u32(MemoryPlanTable::framebuffer0), 0x806B5000u);
    // The set-up took the screen, the margins and the planned buffers.
    EXPECT_EQ(state(RenderState::width), 320u);
    EXPECT_EQ(state(RenderState::height), 240u);
    EXPECT_EQ(state(RenderState::full_frame_height), 240u + 0x10 + 0x20);
    EXPECT_EQ(read_u16(RenderState::at(RenderState::bits_per_pixel)), 32u);
    EXPECT_EQ(state(RenderState::depth_image), read_u32(MemoryPlanTable::depth_buffer));
    EXPECT_EQ(read_u32(free_blocks), read_u32(MemoryPlanTable::buffer_c));
    EXPECT_EQ(state(RenderState::matrix_areas), read_u32(MemoryPlanTable::buffer_a));
    EXPECT_EQ(state(RenderState::texture_memory), read_u32(MemoryPlanTable::buffer_d));
    EXPECT_EQ(state(RenderState::texture_memory_end), read_u32(MemoryPlanTable::buffer_d) + d_bytes);
    EXPECT_EQ(read_u32(gfx_task + TaskRecord::output_buffer_end), read_u32(MemoryPlanTable::buffer_e) + e_bytes - 16);
    EXPECT_EQ(read_u16(RenderState::at(RenderState::texture_slot_count)), 0xAAu);
    EXPECT_EQ(read_u16(texture_image_count), 0xBBu);
    // The driver started again with the audio block's values: the rate,
    // the voices, the two limits and the delay.
    EXPECT_EQ(read_u8(AudioDriver::initialised), 1u);
    const std::uint32_t rate = read_u32(AudioDriver::output_rate);
    EXPECT_NEAR(rate, 0x5622, 50.0);
    EXPECT_EQ(read_u8(AudioDriver::engine_voice_count), 0x18u);
    EXPECT_EQ(read_u8(AudioDriver::music_voice_limit), 0x03u);
    EXPECT_EQ(read_u8(AudioDriver::effect_voice_limit), 0x04u);
    EXPECT_EQ(read_u32(AudioDriver::delay_length), 0x123 * rate / 1000 / 192 * 192 + 192);
}

TEST_F(DisplayModeSwitchTest, HeapIsResetUpToTheNewPlan) {
    ASSERT_EQ(run_switch(), 1u);
    namespace hp = translated::heap;
    // The gap was used, so the heap runs to the depth buffer and the range
    // from the lowest framebuffer up is one fixed block.
    const std::uint32_t end = read_u32(MemoryPlanTable::depth_buffer);
    EXPECT_EQ(read_u32(heap_end_word), end);
    EXPECT_EQ(read_u32(heap_range_count), 1u);
    EXPECT_EQ(read_u32(heap_ranges), switch_ranges);
    EXPECT_EQ(read_u32(switch_ranges), read_u32(MemoryPlanTable::framebuffer1));
    EXPECT_EQ(read_u16(end - 16), hp::flag_end);
    const std::uint32_t fixed = read_u32(switch_ranges) - 16;
    EXPECT_EQ(read_u16(fixed + HeapBlock::flags), hp::flag_used | hp::flag_fixed);
    EXPECT_EQ(read_u16(kept - 16), hp::flag_used) << "a block tagged to survive stays";
    // The untagged block was released: the set-up's first table that fits
    // takes its place.
    const std::uint32_t tables[] = {read_u32(texture_slots), read_u32(slot_descriptor_copies), read_u32(slot_names),
                                    read_u32(texture_image_records), read_u32(palette_slots), read_u32(load_cache_heads),
                                    read_u32(GraphicsSetup::material_buckets), read_u32(GraphicsSetup::material_stamps)};
    EXPECT_NE(std::find(std::begin(tables), std::end(tables), dropped), std::end(tables));
}

TEST_F(DisplayModeSwitchTest, WithoutGapTheHeapEndsAtTheFloor) {
    write_u32(buffers_at + BufferBlock::flags, BootConfig::flag_no_depth_buffer);
    ASSERT_EQ(run_switch(), 1u);
    EXPECT_EQ(read_u32(MemoryPlanTable::depth_buffer), 0x80800000u) << "no depth buffer";
    EXPECT_EQ(read_u32(heap_range_count), 0u);
    EXPECT_EQ(read_u32(heap_end_word), read_u32(MemoryPlanTable::buffer_e)) << "the lowest buffer";
    EXPECT_EQ(state(RenderState::depth_image), 0u) << "the set-up took the flag";
}

struct SwitchCase {
    const char* name;
    std::uint16_t slots;  // 0: the set-up cannot fill slot 0 and fails
    std::uint8_t audio_running, channels;
    // Expected:
    std::uint32_t result;
    bool restarted, mode_recorded, audio_recorded;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class DisplayModeSwitchResults : public DisplayModeSwitchTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(DisplayModeSwitchResults, ResultAndWhatIsRecorded) {
    const SwitchCase& c = GetParam();
    write_u32(buffers_at + BufferBlock::half_a, static_cast<std::uint32_t>(c.slots) << 16 | 0xBB);
    write_u8(audio_running, c.audio_running);
    write_u8(audio_at + AudioBlock::channels, c.channels);
    const auto old_mode = config(BootConfig::display_mode, 10);
    const auto old_audio = config(BootConfig::audio, 16);
    write_words(boot_config + BootConfig::buffers, {1, 2, 3, 4, 5, 6, 7});
    const auto planted_buffers = config(BootConfig::buffers, 28);

    EXPECT_EQ(run_switch(), c.result);
    EXPECT_EQ(read_u8(AudioDriver::initialised) == 1, c.restarted);
    EXPECT_EQ(config(BootConfig::display_mode, 10), c.mode_recorded ? read_bytes(mode_at, 10) : old_mode);
    EXPECT_EQ(config(BootConfig::buffers, 28), c.mode_recorded ? read_bytes(buffers_at, 28) : planted_buffers);
    EXPECT_EQ(config(BootConfig::audio, 16), c.audio_recorded ? read_bytes(audio_at, 16) : old_audio);
}

// The plan reads the configuration, so once memory is laid out for the new
// mode the configuration records it even when the audio stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Paths, DisplayModeSwitchResults,
    ::testing::Values(SwitchCase{"restarted", 0xAA, 1, 0x18, 1, true, true, true},
                      SwitchCase{"setupFailed", 0, 1, 0x18, 0, false, false, false},
                      SwitchCase{"audioNotRunning", 0xAA, 0, 0x18, 1, false, true, false},
                      SwitchCase{"noAudioRestartAsked", 0xAA, 1, 0, 1, false, true, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayModeSwitchTest, RecordOutsideRdramStopsWithItsAddress) {
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({mode_at, 0x00001000u, audio_at});
            call(func_80001AC8);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_80001AC8: record outside RDRAM at 0x00001000\n");
}

TEST_F(MemoryPlanTest, MissingBootConfigurationStops) {
    write_u32(boot_config_pointer, 0);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            plan(320, 240, 16);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_800015B8: record outside RDRAM at 0x00000000\n");
}

TEST_F(DisplayModeSwitchTest, LaterPlanUsesTheRecordedBuffers) {
    // A switch that changes the buffer sizes while audio is off: the next
    // switch plans with the sizes the graphics set-up was given.
    write_u8(audio_running, 0);
    write_u32(buffers_at + BufferBlock::pair_units, 2 * pair_units);
    ASSERT_EQ(run_switch(), 1u);
    // No display here takes the first switch's cleared frame off the screen.
    prepare_graphics();
    ASSERT_EQ(run_switch(), 1u);
    EXPECT_EQ(read_u32(MemoryPlanTable::buffer_b) - read_u32(MemoryPlanTable::buffer_a), 2 * pair_bytes);
}

}  // namespace
