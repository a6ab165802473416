// Inputs that asset files and mods can bring: addresses outside RDRAM stop
// with one line naming the routine and what the address is for; ids, slots
// and sizes that name nothing or do not fit answer 0xFFFF or 0 and change
// nothing. Run under AddressSanitizer and UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "textures/tests/textures_fixture.h"

using namespace textures_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture for both suites below. The using declarations make the helpers public because the cases
// are lambdas outside the class that work on a BadInput&.
class BadInput : public TexturesTest {
public:
    using TexturesTest::call;
    using TexturesTest::fill;
    using TexturesTest::load;
    using TexturesTest::place;
    using TexturesTest::place_bytes;
    using TexturesTest::place_name;
    using TexturesTest::set_args;
    using TexturesTest::set_stack_arg;
    using TexturesTest::v0;
    using TexturesTest::write_descriptor;
    using TexturesTest::write_header;
    using TexturesTest::write_u16;
    using TexturesTest::memory_end;
    using TexturesTest::memory_first;
    using TexturesTest::set_memory;
    using TexturesTest::write_u32;

protected:
    void SetUp() override {
        TexturesTest::SetUp();
        // These counts set the limits the cases probe: 8 image records, 4 palettes and 4 slots, so
        // record 8, palette 4 and slot 4 are the first ids past the end. The sizes in state()
        // follow the same counts and must change with them.
        set_up_memory(8, 4);
        set_up_slots(4);
        // One texture loaded in slot 1 with a palette, one named slot 2.
        Header h;
        // 16 x 4 texels in format 0 take half a byte each, hence 32 bytes.
        h.levels = {place_bytes(Bytes(32, 0x5C))};
        h.name = "loaded";
        h.width = 16;
        h.height = 4;
        h.flags = 0;
        // 16 colours of 3 bytes each.
        h.palette_source = place_bytes(Bytes(48, 0x21));
        fill(1, write_descriptor(0, "loaded"), write_header(h));
        // A header of 0 leaves slot 2 with a name but no image, which the cases for named and not
        // loaded slots rely on. Slot 3 stays free.
        fill(2, write_descriptor(2, "named"), 0);
    }

public:
    // Lets call_with, which is not a member, set argument registers directly.
    RegisterContext& registers() { return ctx; }

    // Everything the routines may change.
    Bytes state() const {
        // Joins the regions into one byte string, so a single comparison shows whether a refused
        // call left a trace. The cursors are included because a load that gives up halfway could
        // leave them moved while the tables look untouched.
        Bytes out = memory();
        const auto add = [&](std::uint32_t at, std::uint32_t size) {
            const Bytes b = read_bytes(at, size);
            out.insert(out.end(), b.begin(), b.end());
        };
        // The records and palette slots are reached through a pointer held in memory, while the
        // tables below are at fixed addresses.
        add(read_u32(texture_image_records), 8 * TextureImageRecord::size);
        add(read_u32(palette_slots), 4 * 4);
        add(slot_table, 4 * 8);
        add(copies_table, 16 * 8);
        add(names_table, 16 * 8);
        add(texture_image_cursor, 4);
        add(palette_cursor, 4);
        return out;
    }
    // Starts from a header that loads, 8 x 8 texels of one byte each, and lets the case spoil just
    // the part it is about. The returned address is that of the header after the change.
    std::uint32_t header_with(const std::function<void(Header&)>& change) {
        Header h;
        h.levels = {place_bytes(Bytes(64, 1))};
        h.name = "new";
        h.width = 8;
        h.height = 8;
        h.flags = 1;
        change(h);
        return write_header(h);
    }
};

// A bad call and the pattern its output has to match. The message is a regular expression, so
// brackets and parentheses are escaped.
struct StopCase {
    const char* name;
    std::function<void(BadInput&)> run;
    const char* message;
};

// Makes the test framework show the case's name instead of the raw bytes of the struct. It is
// found through the argument's type, so it stays in the same namespace.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; the fixture already brings the framework's Test
// base, and TestWithParam would add a second one.
class Stops : public BadInput, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Stops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
    // The call runs in a child process, so its exit does not end the test run and its writes do
    // not reach this fixture. The framework matches only stderr, while the stop line goes to
    // stdout, so the output is redirected first. A call that returns instead of exiting fails the
    // test.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.run(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// A load of a header changed by `change`.
std::function<void(BadInput&)> load_changed(std::function<void(Header&)> change) {
    // Captures change by value because the case list outlives this call.
    return [change](BadInput& t) { t.load(t.header_with(change)); };
}

// The expected byte counts show that whole ranges are checked, not just first bytes. At 0x9FFFFFF0
// only 16 of the 64 bytes lie below 0xA0000000, an address that a later case expects to be
// refused. The first pattern is anchored at both ends and so also rules out any other output; the
// others fix only the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stops,
    ::testing::Values(
        StopCase{"level_outside_rdram", load_changed([](Header& h) { h.levels = {0x12345678u}; }),
                 "^\\[aesk\\] func_8001933C: level texels at 0x12345678 \\(64 bytes\\) lies outside RDRAM\n$"},
        StopCase{"level_past_the_end_of_rdram", load_changed([](Header& h) { h.levels = {0x9FFFFFF0u}; }),
                 "func_8001933C: level texels at 0x9FFFFFF0 \\(64 bytes\\) lies outside RDRAM\n$"},
        StopCase{"a_second_level_of_0",
                 load_changed([](Header& h) {
                     // The second level is half as wide and half as high, 4 x 4, which gives 16
                     // bytes. An address of 0 in a counted level is an error, not a sign that the
                     // level is absent.
                     h.level_count = 2;
                     h.levels.push_back(0);
                 }),
                 "func_8001933C: level texels at 0x00000000 \\(16 bytes\\) lies outside RDRAM\n$"},
        StopCase{"format_0_fast_path_level", load_changed([](Header& h) {
                     // Format 0 is read by func_8001EA50 here, so the stop names that routine
                     // instead of func_8001933C.
                     h.flags = 0;
                     h.levels = {0x40};
                 }),
                 // Seven rows 4 bytes apart, the last read for a whole pitch of 8 bytes.
                 "func_8001EA50: level texels at 0x00000040 \\(36 bytes\\) lies outside RDRAM\n$"},
        StopCase{"second_image_outside_rdram", load_changed([](Header& h) {
                     // With 0x800 set, the next level word is taken as a second image although the
                     // case leaves level_count alone. Its 32 bytes are half of the first image's
                     // 64.
                     h.flags = 0x801;
                     h.levels.push_back(0x100);
                 }),
                 "func_8001933C: level texels at 0x00000100 \\(32 bytes\\) lies outside RDRAM\n$"},
        StopCase{"name_outside_rdram",
                 [](BadInput& t) {
                     const std::uint32_t header = t.header_with([](Header&) {});
                     // Header takes the name as text and not as an address, so the bad address is
                     // written over a finished header.
                     t.write_u32(header + TextureSourceHeader::name_address, 0x10);
                     t.load(header);
                 },
                 "func_8001A19C: texture name at 0x00000010 \\(1 bytes\\) lies outside RDRAM\n$"},
        StopCase{"colours_outside_rdram",
                 [](BadInput& t) {
                     t.set_args({t.place(32), 0, 0x1000, 16});
                     t.set_stack_arg(0, 0);
                     t.call(func_80018B78);
                 },
                 "func_80018B78: palette colours at 0x00001000 \\(48 bytes\\) lies outside RDRAM\n$"},
        StopCase{"palette_key_outside_rdram",
                 [](BadInput& t) {
                     // The colours are good here, which leaves the key as the bad address. It is
                     // passed down from func_8001D2F4, so the stop names func_80018B78.
                     t.set_args({t.place_bytes(Bytes(48, 3)), 16, 0, 0x20});
                     t.call(func_8001D2F4);
                 },
                 "func_80018B78: colour key at 0x00000020 \\(3 bytes\\) lies outside RDRAM\n$"},
        StopCase{"texel_key_outside_rdram",
                 [](BadInput& t) {
                     const std::uint32_t levels = t.place(4);
                     t.write_u32(levels, t.place_bytes(Bytes(64, 9)));
                     // 0x4000 asks for keyed texels, and the key address, the third stack
                     // argument, is 0. For a keyed format that is read as an address and refused.
                     t.set_args({BadInput::memory_first, 2 | 0x4000, 4, 4});
                     t.set_stack_arg(0, 1);
                     t.set_stack_arg(1, levels);
                     t.set_stack_arg(2, 0);
                     t.call(func_8001933C);
                 },
                 "func_8001933C: colour key at 0x00000000 \\(3 bytes\\) lies outside RDRAM\n$"},
        StopCase{"level_array_outside_rdram",
                 [](BadInput& t) {
                     t.set_args({BadInput::memory_first, 1, 4, 4});
                     // Three levels of one 4-byte address each make the 12 bytes in the message;
                     // the array is checked before any level in it is followed.
                     t.set_stack_arg(0, 3);
                     t.set_stack_arg(1, 0x7FFFFFF0u);
                     t.set_stack_arg(2, 0);
                     t.call(func_8001933C);
                 },
                 "func_8001933C: level address array at 0x7FFFFFF0 \\(12 bytes\\) lies outside RDRAM\n$"},
        StopCase{"descriptor_outside_rdram", [](BadInput& t) { t.fill(3, 0x10, 0); },
                 "func_8001CAB8: texture descriptor at 0x00000010 \\(36 bytes\\) lies outside RDRAM\n$"},
        StopCase{"header_outside_rdram", [](BadInput& t) { t.fill(3, t.write_descriptor(0, "x"), 0x20); },
                 "func_8001CAB8: texture source header at 0x00000020 \\(52 bytes\\) lies outside RDRAM\n$"},
        StopCase{"save_record_outside_rdram",
                 [](BadInput& t) {
                     // Slot 1 is loaded, so the record's address is the only thing wrong with the
                     // call.
                     t.set_args({1, 0x30});
                     t.call(func_8001D474);
                 },
                 "func_8001D474: texture save record at 0x00000030 \\(20 bytes\\) lies outside RDRAM\n$"},
        StopCase{"searched_name_outside_rdram",
                 [](BadInput& t) {
                     t.set_args({0xA0000000u});
                     t.call(func_8001CDA4);
                 },
                 "func_8001CDA4: texture name at 0xA0000000 \\(1 bytes\\) lies outside RDRAM\n$"}));

// A call that has to be refused quietly, with the value it must leave in v0.
struct AnswerCase {
    const char* name;
    std::function<std::uint32_t(BadInput&)> run;  // v0
    std::uint32_t answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answers : public BadInput, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, AndChangeNothing) {
    const AnswerCase& c = GetParam();
    // Taken after SetUp and before the case runs. A case may place new input, but whatever it
    // changes inside the snapshot it has to put back itself.
    const Bytes before = state();
    EXPECT_EQ(c.run(*this), c.answer);
    EXPECT_EQ(state(), before);
}

// Builds a case from plain numbers. At most four values belong in args, for registers a0 to a3;
// further ones go in stack.
std::function<std::uint32_t(BadInput&)> call_with(GeneratedFunction* fn, std::vector<std::uint32_t> args,
                                                   std::vector<std::uint32_t> stack = {}) {
    return [fn, args, stack](BadInput& t) {
        RegisterContext& ctx = t.registers();
        // Cleared first, so a routine that does not set v0 reads as 0 and not as a leftover from
        // SetUp.
        ctx.r[mips::v0] = 0;
        // Registers hold 32-bit values sign-extended, so 0x80500000 has to go in as
        // 0xFFFFFFFF80500000.
        for (std::size_t i = 0; i < args.size(); ++i) ctx.r[mips::a0 + static_cast<int>(i)] = mips::sx32(args[i]);
        for (std::size_t i = 0; i < stack.size(); ++i) t.set_stack_arg(i, stack[i]);
        t.call(fn);
        return t.v0();
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Answers,
    ::testing::Values(
        AnswerCase{"fill_slot_4_of_4", [](BadInput& t) { return t.fill(4, t.write_descriptor(0, "x"), 0); }, 0xFFFF},
        AnswerCase{"fill_slot_0xFFFF", [](BadInput& t) { return t.fill(0xFFFF, t.write_descriptor(0, "x"), 0); }, 0xFFFF},
        AnswerCase{"reload_slot_9", call_with(func_8001CC38, {9, 0, 0, 0}), 0xFFFF},
        AnswerCase{"reload_a_free_slot", call_with(func_8001CC38, {3, 0, 0, 0}), 0xFFFF},
        AnswerCase{"unload_slot_4", call_with(func_8001CA04, {4}), 0},
        AnswerCase{"unload_slot_0", call_with(func_8001CA04, {0}), 0},
        AnswerCase{"data_of_slot_7", call_with(func_8001D728, {7}), 0},
        AnswerCase{"palette_of_slot_5", call_with(func_8001D794, {5}), 0xFFFF},
        AnswerCase{"palette_of_a_named_slot", call_with(func_8001D794, {2}), 0xFFFF},
        AnswerCase{"release_record_8", call_with(func_80018FDC, {8}), 0},
        AnswerCase{"release_palette_4", call_with(func_80018EF8, {4, 1}), 0},
        AnswerCase{"release_a_free_palette", call_with(func_80018EF8, {1, 1}), 0},
        AnswerCase{"palette_address_of_id_4", call_with(func_8001D76C, {4}), 0},
        AnswerCase{"rotate_palette_9", call_with(func_8001D62C, {9, 0, 4, 0x80}), 0},
        AnswerCase{"rewrite_entries_of_a_free_palette", call_with(func_8001D5A0, {3, 0x80500000u, 0, 4}, {0, 0}), 0},
        AnswerCase{"rewrite_palette_7",
                   [](BadInput& t) {
                       // Written out instead of using call_with because the colours can be placed
                       // only once the fixture is running.
                       t.set_args({7, t.place_bytes(Bytes(48, 1)), 0, 0});
                       t.call(func_80018DBC);
                       return t.v0();
                   },
                   0xFFFF},
        AnswerCase{"reload_into_record_8",
                   [](BadInput& t) { return t.load(t.header_with([](Header&) {}), 8); }, 0xFFFF},
        AnswerCase{"reload_into_a_free_record",
                   [](BadInput& t) { return t.load(t.header_with([](Header&) {}), 5); }, 0xFFFF},
        AnswerCase{"share_a_slot_out_of_range",
                   [](BadInput& t) {
                       return t.load(t.header_with([](Header& h) {
                           // With 0x20 set, the first level word is a slot number to share from,
                           // not an address: 40 is past the 4 slots, and the next case names slot
                           // 2, which has no image.
                           h.flags = 0x21;
                           h.levels = {40};
                       }));
                   },
                   0xFFFF},
        AnswerCase{"share_a_slot_not_loaded",
                   [](BadInput& t) {
                       return t.load(t.header_with([](Header& h) {
                           h.flags = 0x21;
                           h.levels = {2};
                       }));
                   },
                   0xFFFF},
        AnswerCase{"a_load_larger_than_texture_memory",
                   [](BadInput& t) {
                       return t.load(t.header_with([](Header& h) {
                           // 512 x 512 texels of one byte need 0x40000 bytes. The source stays at
                           // 64 bytes, since the size alone is meant to decide the answer.
                           h.width = 512;
                           h.height = 512;
                           h.flags = 1;
                       }));
                   },
                   0xFFFF},
        AnswerCase{"a_load_whose_size_does_not_fit_16_bits",
                   [](BadInput& t) {
                       // 128 x 128 in 32-bit texels: 64 KiB, one byte more than the record holds.
                       t.set_memory(BadInput::memory_first, BadInput::memory_first + 0x100000);
                       const std::uint32_t levels = t.place(0x10000);
                       const std::uint32_t header = t.header_with([&](Header& h) {
                           h.width = 128;
                           h.height = 128;
                           h.flags = 3 | 0x8000;
                           h.levels = {levels};
                       });
                       // The palette cursor has to follow the new end, or the room below it would
                       // still be the old one.
                       t.write_u32(palette_cursor, BadInput::memory_first + 0x100000);
                       const std::uint32_t answer = t.load(header);
                       // The bounds and the cursor go back before the second snapshot, which
                       // includes the cursor. SetUp's one palette of 16 two-byte colours takes 32
                       // bytes at the end, hence memory_end - 32.
                       t.set_memory(BadInput::memory_first, BadInput::memory_end);
                       t.write_u32(palette_cursor, BadInput::memory_end - 32);
                       return answer;
                   },
                   0xFFFF},
        AnswerCase{"a_rebuild_whose_texels_would_overrun_the_buffer",
                   [](BadInput& t) {
                       // Saves slot 1's real 16 x 4 image first and then alters just the flags, so
                       // the rest of the record is consistent and only the texel size is wrong.
                       const std::uint32_t save = t.place(TextureSaveRecord::size);
                       t.set_args({1, save});
                       t.call(func_8001D474);
                       t.write_u16(save + TextureSaveRecord::flags, 3);  // 32-bit texels: 256 bytes for 64
                       const std::uint32_t word = t.place(4);
                       t.write_u32(word, t.place(64));
                       // The 1024 source bytes exceed the 256 the altered record asks for, so a
                       // short source cannot be the reason for the 0.
                       t.set_args({save, word, t.place_bytes(Bytes(1024, 1)), 0xFFFF});
                       t.call(func_8001CF94);
                       return t.v0();
                   },
                   0}));

}  // namespace
