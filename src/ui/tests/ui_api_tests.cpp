// The mods' UI and texture functions called by name as a mod calls them:
// arguments in a fake RDRAM and register context, over contexts on the
// headless engine. Fatal paths run in forked children and are read back
// from their output; the slider's argument words come from a gcc-built o32
// caller run under qemu.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/ui/fake_ui_host.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/sections.h"
#include "mod_callback_queue.h"
#include "radio.h"
#include "slider.h"
#include "text_input.h"
#include "ui/ui_api.h"
#include "ui/ui_host.h"
#include "ui_api_args.h"
#include "ui_context.h"
#include "vantor/exports.h"
#include "vantor/heap.h"
#include "vantorui/ui_event.h"
#include "widgets.h"

namespace {

using namespace vantorui;
using mips::addr;
using P = uiengine::PropertyId;

// Base the mods' heap gets in SetUp. The fixed addresses scratch and callback_address both lie
// below it, so blocks handed out by heap_alloc do not land on bytes a test has placed by hand.
constexpr std::uint32_t heap_start = 0x80800000u;
// A word-aligned spot for hand-written texts, colours and tables. Tests add 1 to 3 to it when they
// need an address that is not a multiple of four, so its own alignment has to stay.
constexpr std::uint32_t scratch = 0x80100000u;

// Floats travel to the exports as raw IEEE 754 words in integer registers or stack slots, not as
// converted numbers: bits(100.0f) is 0x42C80000, while a plain cast would give 100.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Takes the place of the message box display while a test runs, so a fatal text opens no window.
// TearDown puts nullptr back.
void quiet_box(const char*) {}

// Fixture for calling exports the way translated mod code does: arguments go into the register
// context and the stack in RDRAM, the function is looked up by name, and the result is read back
// from v0. Contexts opened by a test may stay open at its end, because TearDown closes the current
// one.
class ModUi : public vantor::testing::RdramTest {
protected:
    // Registration runs once for the whole suite. The forked children inherit the registered
    // names, so they need no registration of their own.
    static void SetUpTestSuite() { register_ui_api_exports(); }

    void SetUp() override {
        RdramTest::SetUp();
        // The heap lies inside rdram, so it can only be set up after the base class has provided
        // that memory. Exports that return blocks to the mod, such as vantorui_get_input_text,
        // depend on it.
        vantor::setup_rdram_heap(rdram, heap_start);
        set_message_box_display(quiet_box);
        host = std::make_unique<aesk_testing::FakeUiHost>();
    }
    void TearDown() override {
        // The open context goes first, while the host still exists. Tests call open_new_context
        // without a matching close, and a context left open would make the next test's
        // vantorui_create_context end fatally.
        try_close_current_context();
        QueuedCallback drop;
        // The queue outlives the fixture, and some tests leave it nearly full. Without draining
        // it, the next test that runs callbacks would receive this test's events, and a count of
        // pending entries would start too high.
        while (ui_callback_queue.try_dequeue(drop)) {
        }
        host.reset();
        // Undone after the host is gone, so that quiet_box is still in place for anything the
        // shutdown above might report.
        set_message_box_display(nullptr);
        RdramTest::TearDown();
    }

    // Calls the export registered under `name` with the words as a0..a3 and
    // the stack words after them.
    void call_export(const char* name, std::initializer_list<std::uint32_t> args = {}) {
        GeneratedFunction* function = vantor::find_runtime_export(name);
        // ASSERT_NE leaves only this helper, not the test that called it, and it needs a function
        // returning void. That is why the result is fetched by a separate method. With an unknown
        // name nothing is called and v0 keeps its earlier value.
        ASSERT_NE(function, nullptr) << name;
        set_args(args);
        call(function);
    }
    std::uint32_t result(const char* name, std::initializer_list<std::uint32_t> args = {}) {
        call_export(name, args);
        // Gives the low 32 bits only. Tests that care about the sign extension of the result read
        // ctx.r[mips::v0] themselves after this call.
        return v0();
    }

    // A new context, open on this thread.
    ContextId open_new_context() {
        // No context may be open when this is called: creating one while another is open is a
        // fatal error, as the misuse test shows. The new context is left open, so the exports that
        // follow can resolve ids in it.
        const ContextId context{result("vantorui_create_context")};
        call_export("vantorui_open_context", {context.id});
        return context;
    }

    // Resolves an id and casts without a check, so T must be the real type of the resource, and
    // the context that owns it must be the open one. Asking for a Button with a label's id would
    // be undefined behaviour, not a failed test.
    template <typename T>
    T& resource(std::uint32_t id) {
        return static_cast<T&>(*ResourceId{id});
    }

    // Runs `body` in a forked child; it must end with status 1 after printing `text`.
    void expect_fatal(const std::function<void()>& body, const std::string& text) {
        // The fork is what lets a test look at a path that ends the process: the child dies and
        // the parent goes on with its state untouched. Whatever the body changes, such as
        // contexts, registers or RDRAM, is lost with the child.
        const aesk_testing::ChildResult child = aesk_testing::run_in_child([&] {
            vantor::testing::send_stdout_to_stderr();
            body();
            // Reached only if the call did not end the process. Status 0 then fails the check for
            // 1 below, and this text in the output tells why. _Exit skips destructors and exit
            // handlers, so the child never goes on into the test runner.
            std::fputs("the call returned\n", stderr);
            std::_Exit(0);
        });
        // The signal is checked apart from the status, so that a crash is not taken for a fatal
        // error that was reported properly. The text is matched as a substring, since the output
        // may hold other lines too.
        EXPECT_EQ(child.signal, 0) << child.output;
        EXPECT_EQ(child.exit_code, 1) << child.output;
        EXPECT_NE(child.output.find(text), std::string::npos) << "expected: " << text << "\ngot: " << child.output;
    }

    // Made anew for each test in SetUp and released in TearDown after the open context was closed.
    std::unique_ptr<aesk_testing::FakeUiHost> host;
};

// --- Registration ---------------------------------------------------------

TEST_F(ModUi, RegistersEveryNameOfTheTablesAndNothingCollides) {
    // Written out by hand rather than taken from the registration tables, so that a renamed or
    // dropped entry there is noticed. Mods find functions by these exact strings.
    const std::vector<std::string> names = {"vantorui_create_context",
                                            "vantorui_open_context",
                                            "vantorui_close_context",
                                            "vantorui_context_root",
                                            "vantorui_show_context",
                                            "vantorui_hide_context",
                                            "vantorui_set_context_captures_input",
                                            "vantorui_set_context_captures_mouse",
                                            "vantorui_create_style",
                                            "vantorui_create_element",
                                            "vantorui_create_button",
                                            "vantorui_create_label",
                                            "vantorui_create_textinput",
                                            "vantorui_create_passwordinput",
                                            "vantorui_create_labelradio",
                                            "vantorui_create_slider",
                                            "vantorui_destroy_element",
                                            "vantorui_set_left",
                                            "vantorui_set_top",
                                            "vantorui_set_right",
                                            "vantorui_set_bottom",
                                            "vantorui_set_width",
                                            "vantorui_set_height",
                                            "vantorui_set_min_width",
                                            "vantorui_set_min_height",
                                            "vantorui_set_max_width",
                                            "vantorui_set_max_height",
                                            "vantorui_set_padding",
                                            "vantorui_set_padding_left",
                                            "vantorui_set_padding_top",
                                            "vantorui_set_padding_right",
                                            "vantorui_set_padding_bottom",
                                            "vantorui_set_margin",
                                            "vantorui_set_margin_left",
                                            "vantorui_set_margin_top",
                                            "vantorui_set_margin_right",
                                            "vantorui_set_margin_bottom",
                                            "vantorui_set_border_width",
                                            "vantorui_set_border_left_width",
                                            "vantorui_set_border_top_width",
                                            "vantorui_set_border_right_width",
                                            "vantorui_set_border_bottom_width",
                                            "vantorui_set_border_radius",
                                            "vantorui_set_border_top_left_radius",
                                            "vantorui_set_border_top_right_radius",
                                            "vantorui_set_border_bottom_left_radius",
                                            "vantorui_set_border_bottom_right_radius",
                                            "vantorui_set_flex_basis",
                                            "vantorui_set_font_size",
                                            "vantorui_set_letter_spacing",
                                            "vantorui_set_line_height",
                                            "vantorui_set_gap",
                                            "vantorui_set_row_gap",
                                            "vantorui_set_column_gap",
                                            "vantorui_set_width_auto",
                                            "vantorui_set_height_auto",
                                            "vantorui_set_margin_auto",
                                            "vantorui_set_margin_left_auto",
                                            "vantorui_set_margin_top_auto",
                                            "vantorui_set_margin_right_auto",
                                            "vantorui_set_margin_bottom_auto",
                                            "vantorui_set_flex_basis_auto",
                                            "vantorui_set_opacity",
                                            "vantorui_set_flex_grow",
                                            "vantorui_set_flex_shrink",
                                            "vantorui_set_visibility",
                                            "vantorui_set_position",
                                            "vantorui_set_cursor",
                                            "vantorui_set_display",
                                            "vantorui_set_justify_content",
                                            "vantorui_set_flex_direction",
                                            "vantorui_set_align_items",
                                            "vantorui_set_overflow",
                                            "vantorui_set_overflow_x",
                                            "vantorui_set_overflow_y",
                                            "vantorui_set_font_style",
                                            "vantorui_set_font_weight",
                                            "vantorui_set_text_align",
                                            "vantorui_set_drag",
                                            "vantorui_set_tab_index",
                                            "vantorui_set_background_color",
                                            "vantorui_set_border_color",
                                            "vantorui_set_border_left_color",
                                            "vantorui_set_border_top_color",
                                            "vantorui_set_border_right_color",
                                            "vantorui_set_border_bottom_color",
                                            "vantorui_set_color",
                                            "vantorui_set_text",
                                            "vantorui_get_input_value_u32",
                                            "vantorui_get_input_value_float",
                                            "vantorui_get_input_text",
                                            "vantorui_set_input_value_u32",
                                            "vantorui_set_input_value_float",
                                            "vantorui_set_input_text",
                                            "vantorui_register_callback",
                                            "vantorui_set_nav_auto",
                                            "vantorui_set_nav_none",
                                            "vantorui_set_nav",
                                            "vantorui_create_texture_rgba32",
                                            "vantorui_create_texture_image_bytes",
                                            "vantorui_destroy_texture",
                                            "vantorui_create_imageview",
                                            "vantorui_set_imageview_texture"};
    // Guards the list itself: a name lost in an edit would otherwise just shrink the test without
    // failing it. A new export needs its name above and this number raised.
    ASSERT_EQ(names.size(), 103u);
    std::set<GeneratedFunction*> functions;
    for (const std::string& name : names) {
        GeneratedFunction* function = vantor::find_runtime_export(name);
        EXPECT_NE(function, nullptr) << name;
        // A set keeps each pointer once, so two names bound to one function leave it smaller than
        // the list. A missing function is entered as nullptr; a single one does not change the
        // size, which is why the check for null stands on its own above.
        functions.insert(function);
    }
    EXPECT_EQ(functions.size(), names.size()) << "two names share one function";
}

// --- Decoding -------------------------------------------------------------

TEST_F(ModUi, TextsAreReadByTheByteRuleFromAnyAddress) {
    const ContextId context = open_new_context();
    // "abc" at 4k + 1: the bytes lie at 4k + 2, 4k + 1, 4k and the zero at 4k + 7.
    const std::uint32_t word = scratch;
    // RDRAM keeps each 32-bit word in host order, so the byte at address A is stored at offset A ^
    // 3. With A = 4k + 1 that is 4k + 2, then 4k + 1, then 4k, and the terminator at 4k + 4 lands
    // at 4k + 7. The bytes are placed by index here so that the test does not lean on a helper
    // with the same rule.
    rdram[word - 0x80000000u + 2] = 'a';
    rdram[word - 0x80000000u + 1] = 'b';
    rdram[word - 0x80000000u + 0] = 'c';
    rdram[word - 0x80000000u + 7] = 0;
    // A reader that rounded the address down to its word would pick this byte up and give a text
    // beginning with X.
    rdram[word - 0x80000000u + 3] = 'X';  // byte 4k, before the text
    const std::uint32_t label = result("vantorui_create_label", {context.id, ResourceId::root().id, word + 1, 1});
    // The text a label is created with is not its input text. The empty value here shows that the
    // "abc" further down comes from vantorui_set_input_text and was not there before.
    EXPECT_EQ(resource<Element>(label).get_input_text(), "");
    call_export("vantorui_set_input_text", {label, word + 1});
    EXPECT_EQ(resource<Element>(label).get_input_text(), "abc");
}

// In the o32 convention the first four words go into a0 to a3 and the rest onto the stack from sp
// + 16. A float that follows integer arguments takes an integer register too, so the minimum is
// found in a3, while maximum, step and initial value are stack words. The expected places are
// taken from a compiled caller, not from this test's own idea of the rule.
TEST_F(ModUi, SliderArgumentsLieWhereAnO32CallerPutsThem) {
    const auto seen = aesk_testing::mips_program_results(QEMU_MIPS, SLIDER_CALLER_ELF);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.at("arg3"), bits(0.0f));
    EXPECT_EQ(seen.at("arg4"), bits(100.0f));
    EXPECT_EQ(seen.at("arg5"), bits(10.0f));
    EXPECT_EQ(seen.at("arg6"), bits(47.0f));

    const ContextId context = open_new_context();
    // Only the context id is replaced, because the caller program cannot know the id of this
    // test's context. The other words are passed on just as that program produced them.
    set_args({context.id, seen.at("arg1"), seen.at("arg2"), seen.at("arg3")});
    set_stack_arg(0, seen.at("arg4"));
    set_stack_arg(1, seen.at("arg5"));
    set_stack_arg(2, seen.at("arg6"));
    call(vantor::find_runtime_export("vantorui_create_slider"));
    auto& slider = resource<Slider>(v0());
    EXPECT_EQ(slider.type, SliderType::Integer);
    EXPECT_EQ(slider.min_value, 0.0);
    EXPECT_EQ(slider.max_value, 100.0);
    EXPECT_EQ(slider.step_value, 10.0);
    // The step has to be set before the initial value: 47 / 10 is 4.7, which rounds to 5 steps and
    // so to 50. Set in the other order, the value would have met a slider without its step of 10.
    EXPECT_EQ(slider.get_value(), 50.0) << "47 snapped to the step set before it";
    EXPECT_EQ(slider.bar_clickable != nullptr, true);
}

// Mod registers are 64 bits wide, but an o32 argument is the low 32. The cases put bits in the
// upper half only: 0x100000000 is non-zero as a whole, yet its low word is 0 and means false,
// while 0x7FFFFFFF00000002 has low word 2 and means true, as any non-zero word does.
TEST_F(ModUi, FlagsAndIdsReadOnlyTheLowWordOfARegister) {
    const ContextId context = open_new_context();
    // Closed before the calls, so both exports have to work from the id in a0 rather than from
    // whichever context is open.
    call_export("vantorui_close_context", {context.id});
    struct Case {
        std::int64_t register_value;
        bool expected;
    };
    for (const Case c : {Case{0x100000000ll, false}, Case{0x1ll, true}, Case{-0x100000000ll, false},
                         Case{0x7FFFFFFF00000002ll, true}}) {
        // The registers are filled directly because call_export takes 32-bit words and could not
        // place anything in the upper half. Finding the right context in spite of the 0xABCD above
        // its id shows that the upper bits of a0 are ignored as well.
        ctx.r[mips::a0] = static_cast<std::int64_t>(0xABCD000000000000ull) | context.id;
        ctx.r[mips::a1] = c.register_value;
        call(vantor::find_runtime_export("vantorui_set_context_captures_input"));
        call(vantor::find_runtime_export("vantorui_set_context_captures_mouse"));
        EXPECT_EQ(context.captures_input(), c.expected) << std::hex << c.register_value;
        EXPECT_EQ(context.captures_mouse(), c.expected) << std::hex << c.register_value;
    }
}

TEST_F(ModUi, AColourRecordGivesItsFourChannelsInAddressOrder) {
    const ContextId context = open_new_context();
    const std::uint32_t style = result("vantorui_create_style", {context.id});
    // The record is four single bytes, red first, and so needs no alignment. At scratch + 1 it
    // crosses into the next word, where a read of one whole word would bring in a wrong byte. The
    // uneven values make a swap of red with blue or alpha visible.
    write_bytes(scratch + 1, std::vector<std::uint8_t>{255, 0, 0, 128});
    call_export("vantorui_set_background_color", {style, scratch + 1});
    const Style& s = resource<Style>(style);
    const uiengine::Colour colour = s.property_map().at(P::BackgroundColor).as_colour();
    EXPECT_EQ(colour.red, 255);
    EXPECT_EQ(colour.green, 0);
    EXPECT_EQ(colour.blue, 0);
    EXPECT_EQ(colour.alpha, 128);
}

// The block belongs to the mod once the export returns, and the mod gives it back with its own
// free function. The test goes through that whole round for each text and then asks the heap for
// the same size again.
TEST_F(ModUi, InputTextComesBackInANewHeapBlockThatTheModFrees) {
    const ContextId context = open_new_context();
    const std::uint32_t input = result("vantorui_create_textinput", {context.id, ResourceId::root().id});
    struct Case {
        std::string text;
    };
    // The lengths are chosen around the terminator: the empty text still needs one byte, "seven b"
    // needs exactly 8 with its zero, and the last needs 302. Its final byte 0xFF shows that bytes
    // outside ASCII come through unchanged.
    for (const Case& c : {Case{""}, Case{"x"}, Case{"seven b"}, Case{std::string(300, 'q') + "\xff"}}) {
        resource<Element>(input).set_input_text(c.text);
        const std::uint32_t block = result("vantorui_get_input_text", {input});
        ASSERT_NE(block, 0u);
        // The heap lies above 0x80000000, so bit 31 of the address is set and the 64-bit register
        // must hold a negative number. An address with a zero upper half would not equal the value
        // that translated code computes.
        EXPECT_EQ(ctx.r[mips::v0], static_cast<std::int32_t>(block)) << "sign-extended";
        EXPECT_EQ(read_cstring(block), c.text);
        EXPECT_EQ(read_u8(block + static_cast<std::uint32_t>(c.text.size())), 0);
        set_args({block});
        vantor::vantor_free(rdram, &ctx);
        // The freed block is the next one handed out again.
        void* again = vantor::heap_alloc(rdram, static_cast<std::uint32_t>(c.text.size() + 1));
        // heap_alloc gives a host pointer, so it is turned into a mod address before the
        // comparison: its distance from rdram plus 0x80000000. Getting the same address again
        // shows that the block was really returned to the heap.
        EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::uint8_t*>(again) - rdram) + 0x80000000u, block);
        vantor::heap_free(rdram, again);
    }
}

// Running out of heap is not fatal here: the mod gets a null pointer and has to check for it.
TEST_F(ModUi, InputTextWithAFullHeapGivesZero) {
    const ContextId context = open_new_context();
    const std::uint32_t input = result("vantorui_create_textinput", {context.id, ResourceId::root().id});
    resource<Element>(input).set_input_text("text");
    // Take every block the heap has.
    while (vantor::heap_alloc(rdram, 1u << 20) != nullptr) {
    }
    // Large blocks alone would leave a remainder of under 1 MiB, in which the five bytes of "text"
    // and its zero would still fit. The second loop uses that up in small pieces.
    while (vantor::heap_alloc(rdram, 16) != nullptr) {
    }
    // A value other than zero goes in first, so that the zero read afterwards must have been
    // written by the export.
    ctx.r[mips::v0] = 77;
    call_export("vantorui_get_input_text", {input});
    EXPECT_EQ(ctx.r[mips::v0], 0);
}

// Results follow the rules translated code relies on: integers are sign-extended to 64 bits in v0,
// floats come back in f0, and an export without a result touches neither. The root's id shows the
// first rule, since 0xFFFFFFFE has to appear as -2 in the full register.
TEST_F(ModUi, ResultsAreSignExtendedAndF0KeepsItsHighHalf) {
    const ContextId context = open_new_context();
    EXPECT_EQ(result("vantorui_context_root"), 0xFFFFFFFEu);
    EXPECT_EQ(ctx.r[mips::v0], -2);
    // A minimum below zero is what allows the slider to hold the -2.5 set next, which both the
    // float read and the unsigned read then work on.
    const std::uint32_t slider = result("vantorui_create_slider", {context.id, ResourceId::root().id, 0, bits(-10.0f)});
    EXPECT_EQ(ctx.r[mips::v0], static_cast<std::int32_t>(slider));
    resource<Slider>(slider).set_value(-2.5);
    // Only the low half of f0 may change when a single is returned, because the upper half can
    // belong to another value. After the call the register should be 0xDEADBEEFC0200000, the low
    // word being the bits of -2.5.
    ctx.f[0].u64 = 0xDEADBEEF00000000ull;
    call_export("vantorui_get_input_value_float", {slider});
    EXPECT_EQ(ctx.f[0].u64 >> 32, 0xDEADBEEFull);
    EXPECT_EQ(mips::fpr_s(&ctx, 0), -2.5f);
    // A negative value has no unsigned reading: 0.
    EXPECT_EQ(result("vantorui_get_input_value_u32", {slider}), 0u);
    // A result-less export leaves v0 alone.
    ctx.r[mips::v0] = 1234;
    call_export("vantorui_set_input_value_float", {slider, bits(std::numeric_limits<float>::quiet_NaN())});
    EXPECT_EQ(ctx.r[mips::v0], 1234);
    EXPECT_EQ(resource<Slider>(slider).get_value(), -2.5) << "NaN is ignored";
}

// --- Creation -------------------------------------------------------------

TEST_F(ModUi, CreatedWidgetsHangUnderTheirParentWithTheirTexts) {
    const ContextId context = open_new_context();
    const std::uint32_t panel = result("vantorui_create_element", {context.id, ResourceId::root().id});
    write_cstring(scratch, "Press");
    const std::uint32_t button = result("vantorui_create_button", {context.id, panel, scratch, 1});
    auto& b = resource<Button>(button);
    // The last argument of the create call, 1, selects this style.
    EXPECT_EQ(b.style, ButtonStyle::Secondary);
    ASSERT_EQ(resource<Element>(panel).children.size(), 1u);
    EXPECT_EQ(resource<Element>(panel).children[0], &b);
    EXPECT_EQ(b.base->parent(), resource<Element>(panel).base);

    // The none id as a parent is allowed, unlike most other uses of it: the element is created in
    // the context but belongs to no parent, so it is not among the panel's children counted at the
    // end of the test.
    const std::uint32_t loose = result("vantorui_create_element", {context.id, ResourceId::none().id});
    EXPECT_FALSE(ResourceId{loose}.is_none());
    EXPECT_EQ(resource<Element>(loose).base->parent(), nullptr) << "parent -1 leaves it unattached";

    const std::uint32_t hidden = result("vantorui_create_passwordinput", {context.id, panel});
    EXPECT_EQ(resource<Element>(hidden).get_type_name(), "TextInput");

    // The options in list order, each text anywhere in RDRAM.
    const std::vector<std::string> options = {"low", "mid", "high"};
    // The list is a table of 32-bit addresses at scratch + 0x80, one per option, ending at 0x8C.
    // The texts start at 0x101, 0x141 and 0x181, clear of the table and of each other, and at odd
    // addresses on purpose.
    for (std::uint32_t k = 0; k < options.size(); ++k) {
        write_cstring(scratch + 0x101 + 0x40 * k, options[k]);
        write_u32(scratch + 0x80 + 4 * k, scratch + 0x101 + 0x40 * k);
    }
    const std::uint32_t radio = result("vantorui_create_labelradio", {context.id, panel, scratch + 0x80, 3});
    auto& r = resource<Radio>(radio);
    ASSERT_EQ(r.options.size(), 3u);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(r.options[k]->get_index(), k);
    // With a count of zero the list address is not read, so a null list is accepted and gives a
    // radio without options.
    const std::uint32_t empty = result("vantorui_create_labelradio", {context.id, panel, 0, 0});
    EXPECT_TRUE(resource<Radio>(empty).options.empty());

    // An index past the options changes nothing.
    call_export("vantorui_set_input_value_u32", {radio, 2});
    EXPECT_EQ(result("vantorui_get_input_value_u32", {radio}), 2u);
    // Three options have the indices 0 to 2, so 3 is the first one refused. The old choice stays;
    // the index is neither clamped nor treated as an error. The largest word, -1 to a mod, goes
    // the same way.
    call_export("vantorui_set_input_value_u32", {radio, 3});
    EXPECT_EQ(result("vantorui_get_input_value_u32", {radio}), 2u);
    call_export("vantorui_set_input_value_u32", {radio, 0xFFFFFFFFu});
    EXPECT_EQ(result("vantorui_get_input_value_u32", {radio}), 2u);

    // An element without a value.
    EXPECT_EQ(result("vantorui_get_input_value_u32", {panel}), 0u);

    // Destroying a child takes it off its parent and out of the context.
    call_export("vantorui_destroy_element", {panel, button});
    // The panel had four children by now: the button, the password input and the two radios. The
    // element without a parent was never one of them.
    EXPECT_TRUE(resource<Element>(panel).children.size() == 3u);
}

// Each export is compared with a direct call of the Style method it should reach: both results are
// property maps, and they must agree. That catches an export wired to a neighbour, such as left to
// top, without the test having to know which properties a setter writes.
TEST_F(ModUi, EveryStyleSetterCallsExactlyItsOwnSetter) {
    const ContextId context = open_new_context();
    write_bytes(scratch, std::vector<std::uint8_t>{10, 20, 30, 40});
    using Length = void (Style::*)(float, Unit);
    using Auto = void (Style::*)();
    using Number = void (Style::*)(float);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> args;  // after a0
        std::function<void(Style&)> direct;
    };
    std::vector<Case> cases;
    const std::pair<const char*, Length> lengths[] = {
        {"left", &Style::set_left},
        {"top", &Style::set_top},
        {"right", &Style::set_right},
        {"bottom", &Style::set_bottom},
        {"width", &Style::set_width},
        {"height", &Style::set_height},
        {"min_width", &Style::set_min_width},
        {"min_height", &Style::set_min_height},
        {"max_width", &Style::set_max_width},
        {"max_height", &Style::set_max_height},
        {"padding", &Style::set_padding},
        {"padding_left", &Style::set_padding_left},
        {"padding_top", &Style::set_padding_top},
        {"padding_right", &Style::set_padding_right},
        {"padding_bottom", &Style::set_padding_bottom},
        {"margin", &Style::set_margin},
        {"margin_left", &Style::set_margin_left},
        {"margin_top", &Style::set_margin_top},
        {"margin_right", &Style::set_margin_right},
        {"margin_bottom", &Style::set_margin_bottom},
        {"border_width", &Style::set_border_width},
        {"border_left_width", &Style::set_border_left_width},
        {"border_top_width", &Style::set_border_top_width},
        {"border_right_width", &Style::set_border_right_width},
        {"border_bottom_width", &Style::set_border_bottom_width},
        {"border_radius", &Style::set_border_radius},
        {"border_top_left_radius", &Style::set_border_top_left_radius},
        {"border_top_right_radius", &Style::set_border_top_right_radius},
        {"border_bottom_left_radius", &Style::set_border_bottom_left_radius},
        {"border_bottom_right_radius", &Style::set_border_bottom_right_radius},
        {"flex_basis", &Style::set_flex_basis},
        {"font_size", &Style::set_font_size},
        {"letter_spacing", &Style::set_letter_spacing},
        {"line_height", &Style::set_line_height},
        {"gap", &Style::set_gap},
        {"row_gap", &Style::set_row_gap},
        {"column_gap", &Style::set_column_gap}};
    // The value goes in a1 as float bits and the unit in a2, where 2 means Percent. 12.5 is exact
    // in binary, so the comparison needs no tolerance.
    for (const auto& [name, setter] : lengths) {
        cases.push_back({name, {bits(12.5f), 2}, [setter](Style& s) { (s.*setter)(12.5f, Unit::Percent); }});
    }
    const std::pair<const char*, Auto> autos[] = {{"width_auto", &Style::set_width_auto},
                                                  {"height_auto", &Style::set_height_auto},
                                                  {"margin_auto", &Style::set_margin_auto},
                                                  {"margin_left_auto", &Style::set_margin_left_auto},
                                                  {"margin_top_auto", &Style::set_margin_top_auto},
                                                  {"margin_right_auto", &Style::set_margin_right_auto},
                                                  {"margin_bottom_auto", &Style::set_margin_bottom_auto},
                                                  {"flex_basis_auto", &Style::set_flex_basis_auto}};
    for (const auto& [name, setter] : autos) cases.push_back({name, {}, [setter](Style& s) { (s.*setter)(); }});
    const std::pair<const char*, Number> numbers[] = {{"opacity", &Style::set_opacity},
                                                      {"flex_grow", &Style::set_flex_grow},
                                                      {"flex_shrink", &Style::set_flex_shrink}};
    for (const auto& [name, setter] : numbers) {
        cases.push_back({name, {bits(0.25f)}, [setter](Style& s) { (s.*setter)(0.25f); }});
    }
    // In the rows from here on the number is what a mod passes and the enumerator is what it must
    // turn into, for example 5 for Display::Flex. Mods are built with these numbers, so
    // renumbering an enumerator would change what existing mods ask for.
    cases.push_back({"visibility", {1}, [](Style& s) { s.set_visibility(Visibility::Hidden); }});
    cases.push_back({"position", {1}, [](Style& s) { s.set_position(Position::Relative); }});
    cases.push_back({"cursor", {1}, [](Style& s) { s.set_cursor(Cursor::Pointer); }});
    cases.push_back({"display", {5}, [](Style& s) { s.set_display(Display::Flex); }});
    cases.push_back({"justify_content", {3}, [](Style& s) { s.set_justify_content(JustifyContent::SpaceBetween); }});
    cases.push_back({"flex_direction", {1}, [](Style& s) { s.set_flex_direction(FlexDirection::Column); }});
    cases.push_back({"align_items", {2}, [](Style& s) { s.set_align_items(AlignItems::Center); }});
    cases.push_back({"overflow", {3}, [](Style& s) { s.set_overflow(Overflow::Scroll); }});
    cases.push_back({"overflow_x", {1}, [](Style& s) { s.set_overflow_x(Overflow::Hidden); }});
    cases.push_back({"overflow_y", {2}, [](Style& s) { s.set_overflow_y(Overflow::Auto); }});
    cases.push_back({"font_style", {1}, [](Style& s) { s.set_font_style(FontStyle::Italic); }});
    // The weight is a 16-bit argument: 0x10000 + 700 has 700 in its low half, and the bit above
    // must be dropped.
    cases.push_back({"font_weight", {0x10000u + 700}, [](Style& s) { s.set_font_weight(700); }});
    cases.push_back({"text_align", {2}, [](Style& s) { s.set_text_align(TextAlign::Center); }});
    cases.push_back({"drag", {2}, [](Style& s) { s.set_drag(DragMode::DragDrop); }});
    cases.push_back({"tab_index", {1}, [](Style& s) { s.set_tab_index(TabIndex::Auto); }});
    // The same four bytes that were written to scratch at the top of the test, so the export
    // reading RDRAM and the direct call start from one colour.
    const Color colour{10, 20, 30, 40};
    cases.push_back({"background_color", {scratch}, [colour](Style& s) { s.set_background_color(colour); }});
    cases.push_back({"border_color", {scratch}, [colour](Style& s) { s.set_border_color(colour); }});
    cases.push_back({"border_left_color", {scratch}, [colour](Style& s) { s.set_border_left_color(colour); }});
    cases.push_back({"border_top_color", {scratch}, [colour](Style& s) { s.set_border_top_color(colour); }});
    cases.push_back({"border_right_color", {scratch}, [colour](Style& s) { s.set_border_right_color(colour); }});
    cases.push_back({"border_bottom_color", {scratch}, [colour](Style& s) { s.set_border_bottom_color(colour); }});
    cases.push_back({"color", {scratch}, [colour](Style& s) { s.set_color(colour); }});
    // 37 lengths, 8 autos, 3 plain numbers, 15 enumerations and integers, and 7 colours. A setter
    // added to the exports needs a row above and a new total here.
    ASSERT_EQ(cases.size(), 70u);

    for (const Case& c : cases) {
        const std::string name = std::string("vantorui_set_") + c.name;
        // Every case gets a style of its own, so the map holds only what this one setter wrote.
        // That makes the size comparison below meaningful: a property too many fails as well as
        // one missing.
        const std::uint32_t style = result("vantorui_create_style", {context.id});
        GeneratedFunction* function = vantor::find_runtime_export(name);
        ASSERT_NE(function, nullptr) << name;
        ctx.r[mips::a0] = mips::sx32(style);
        for (std::size_t k = 0; k < c.args.size(); ++k) ctx.r[mips::a1 + k] = mips::sx32(c.args[k]);
        call(function);
        Style expected;
        c.direct(expected);
        const uiengine::PropertyMap& got = resource<Style>(style).property_map();
        ASSERT_EQ(got.size(), expected.property_map().size()) << name;
        for (const auto& [id, property] : expected.property_map()) {
            ASSERT_TRUE(got.count(id)) << name;
            EXPECT_TRUE(got.at(id).same_value(property)) << name;
        }
        // The root (-2) and an element take the setter too.
        for (const std::uint32_t element :
             {result("vantorui_create_element", {context.id, ResourceId::none().id}), ResourceId::root().id}) {
            ctx.r[mips::a0] = mips::sx32(element);
            // Loaded again for each target, because the call above, and the creation of the
            // element in this loop's list, have used the same argument registers.
            for (std::size_t k = 0; k < c.args.size(); ++k) ctx.r[mips::a1 + k] = mips::sx32(c.args[k]);
            call(function);
            // The id -2 names the root of whichever context is open, so the expected object is
            // taken from the context itself. Sizes are not compared here: the root gathers the
            // properties of all earlier cases, and only those of this setter can be asked for.
            const Style& target = mips::sx32(element) == -2 ? *context.get_root_element() : resource<Style>(element);
            for (const auto& [id, property] : expected.property_map()) {
                ASSERT_TRUE(target.property_map().count(id)) << name;
                EXPECT_TRUE(target.property_map().at(id).same_value(property)) << name;
            }
        }
    }
}

// --- Callbacks, navigation and the runner -------------------------------

struct SeenCall {
    std::uint32_t a0 = 0, a1 = 0, a2 = 0;
    // A copy of the event block as eight 32-bit words: the event type first, then the data of that
    // event.
    std::uint32_t words[8] = {};
    std::string text;
    // The context that was open during the call, which is not the one open when the test looks at
    // the record.
    ContextId open;
    std::uint32_t sp = 0;
};
// Global because a mod function receives only RDRAM and registers and has no way to reach the
// fixture. A test that reads the list has to clear it first, since nothing else empties it between
// tests.
std::vector<SeenCall> seen_calls;

void recording_callback(std::uint8_t* rdram, RegisterContext* ctx) {
    // Everything is copied out during the call. The event block and its text are heap blocks that
    // are released after the callback, so an address kept for later would point to freed memory.
    SeenCall call;
    call.a0 = mips::lo32(ctx->r[mips::a0]);
    call.a1 = mips::lo32(ctx->r[mips::a1]);
    call.a2 = mips::lo32(ctx->r[mips::a2]);
    call.sp = mips::lo32(ctx->r[mips::sp]);
    for (int k = 0; k < 8; ++k) call.words[k] = mips::load_u32(rdram, mips::sx32(call.a1 + 4 * k));
    if (call.words[0] == VANTORUI_EVENT_TEXT) {
        // Word 1 is the address of the text and word 2 its length without the terminator. Reading
        // goes at most one byte past the length, enough to meet the zero: for "typed text" that is
        // 11 bytes. If the zero were missing, the extra character would make the comparison fail
        // rather than let the loop run on.
        for (std::uint32_t i = 0; i < call.words[2] + 1; ++i) {
            const char c = static_cast<char>(mips::lbu(rdram, mips::sx32(call.words[1] + i)));
            if (c == 0) break;
            call.text.push_back(c);
        }
    }
    call.open = get_current_context();
    seen_calls.push_back(call);
}

// No code lies at this address. Tests bind it to recording_callback, so a call through a mod's
// function pointer ends up in the host function. The binding must be in place before the queue is
// run.
constexpr std::uint32_t callback_address = 0x80600000u;

TEST_F(ModUi, QueuedCallbacksRunAsModCodeWithTheirEventBlock) {
    vantor::bind_function_address(callback_address, recording_callback);
    seen_calls.clear();
    const ContextId mods = open_new_context();
    const std::uint32_t button = result("vantorui_create_element", {mods.id, ResourceId::root().id});
    call_export("vantorui_register_callback", {button, callback_address, 0xCAFE});
    // Closed again so that the runner has to open the context itself; the check of the open
    // context in each record depends on that.
    call_export("vantorui_close_context", {mods.id});

    struct Case {
        Event event;
        std::vector<std::uint32_t> words;
        std::string text;
    };
    // Floats are expected as their bits, and the zeros after the data check that unused words are
    // cleared. The text event lists only its type, because the address of its text cannot be known
    // beforehand; length and content are compared separately.
    const std::vector<Case> cases = {
        {{EventType::Click, EventClick{12.5f, -3.0f}}, {1, bits(12.5f), bits(-3.0f), 0, 0}, ""},
        {{EventType::Focus, EventFocus{true}}, {2, 1, 0, 0, 0}, ""},
        {{EventType::Hover, EventHover{false}}, {3, 0, 0, 0, 0}, ""},
        {{EventType::Enable, EventEnable{true}}, {4, 1, 0, 0, 0}, ""},
        {{EventType::Drag, EventDrag{1.0f, 2.0f, DragPhase::End}}, {5, bits(1.0f), bits(2.0f), 3, 0}, ""},
        {{EventType::Navigate, EventNavigate{NavDirection::Left}}, {8, 3, 0, 0, 0}, ""},
        {{EventType::MouseButton, EventMouseButton{4.0f, 5.0f, 3, true}}, {9, bits(4.0f), bits(5.0f), 3, 1}, ""},
        {{EventType::Update, std::monostate{}}, {7, 0, 0, 0, 0}, ""},
        {{EventType::Text, EventText{"typed text"}}, {6}, "typed text"},
    };
    // The game thread has a context of its own open: it is closed around the
    // callbacks and open again afterwards.
    const ContextId own = open_new_context();
    // The events are queued by hand with this entry, without going through the element's own event
    // handling, so the order and content of each event are exactly those of the table.
    const UICallback entry{mods, callback_address, 0xCAFE};
    // Notes where the heap places a 32-byte block before the run. If the runner kept any of its
    // blocks, the same request afterwards could be given another place.
    void* probe_before = vantor::heap_alloc(rdram, 32);
    vantor::heap_free(rdram, probe_before);
    for (const Case& c : cases) enqueue_mod_ui_callback(ResourceId{button}, c.event, entry);
    // Nine events fit into a single pass, so one call has to run them all and report that number.
    EXPECT_EQ(run_mod_ui_callbacks(rdram), cases.size());
    EXPECT_EQ(get_current_context(), own);
    ASSERT_EQ(seen_calls.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const SeenCall& got = seen_calls[k];
        EXPECT_EQ(got.a0, button);
        EXPECT_EQ(got.a2, 0xCAFEu);
        EXPECT_EQ(got.open, mods) << "the callback's context is open while it runs";
        EXPECT_TRUE(mips::in_rdram(mips::sx32(got.a1), 32));
        EXPECT_TRUE(mips::in_rdram(mips::sx32(got.sp), 32));
        // The o32 convention keeps the stack pointer a multiple of 8, and compiled mod code relies
        // on it when it stores doubles. The pointer must also lie in RDRAM with room above it for
        // the argument area.
        EXPECT_EQ(got.sp % 8, 0u);
        for (std::size_t w = 0; w < cases[k].words.size(); ++w)
            EXPECT_EQ(got.words[w], cases[k].words[w]) << k << "/" << w;
        if (cases[k].event.type == EventType::Text) {
            EXPECT_EQ(got.text, cases[k].text);
            EXPECT_EQ(got.words[2], cases[k].text.size());
        }
    }
    // The event blocks, texts and the callbacks' stack went back to the heap.
    void* probe_after = vantor::heap_alloc(rdram, 32);
    EXPECT_EQ(probe_after, probe_before);
}

// Two limits work together: the cap bounds the memory that events can take when the game stops
// reading its controllers, and the limit per pass bounds the time one read can cost.
TEST_F(ModUi, TheRunnerTakesSixtyFourAPassAndTheQueueHoldsAtMost4096) {
    vantor::bind_function_address(callback_address, recording_callback);
    seen_calls.clear();
    const ContextId mods = open_new_context();
    call_export("vantorui_close_context", {mods.id});
    const UICallback entry{mods, callback_address, 0};
    for (std::uint32_t k = 0; k < 5000; ++k) {
        // The ids need not name real resources: the runner hands the number to the callback
        // without looking it up, so it can serve as a serial number for the order.
        enqueue_mod_ui_callback(ResourceId{k}, Event{EventType::Update, std::monostate{}}, entry);
    }
    EXPECT_EQ(pending_mod_ui_callbacks(), max_pending_mod_callbacks);
    EXPECT_EQ(run_mod_ui_callbacks(rdram), 64u);
    ASSERT_EQ(seen_calls.size(), 64u);
    // The first calls carry the ids 0 to 63, so the oldest events run first, and a full queue
    // turns away the new ones instead of pushing out those already waiting.
    for (std::uint32_t k = 0; k < 64; ++k) EXPECT_EQ(seen_calls[k].a0, k) << "queue order";
    EXPECT_EQ(pending_mod_ui_callbacks(), max_pending_mod_callbacks - 64);
}

TEST_F(ModUi, EachBurstOfDroppedCallbacksLogsOneLine) {
    const ContextId mods = open_new_context();
    call_export("vantorui_close_context", {mods.id});
    const UICallback entry{mods, callback_address, 0};
    const auto flood = [&](std::uint32_t records) {
        for (std::uint32_t k = 0; k < records; ++k) {
            enqueue_mod_ui_callback(ResourceId{k}, Event{EventType::Update, std::monostate{}}, entry);
        }
    };
    // Includes the line end, so only the complete line counts. A change of the wording has to be
    // made here too, as otherwise the count drops to zero.
    const std::string line = "[aesk] Mods' UI callbacks are not being run fast enough; events are dropped.\n";
    const auto lines_in = [&](const std::string& out) {
        int count = 0;
        for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++count;
        return count;
    };
    vantor::bind_function_address(callback_address, recording_callback);
    ::testing::internal::CaptureStdout();
    // Fills the queue and has 900 events turned away. The line must appear once for all of them,
    // not once for each.
    flood(max_pending_mod_callbacks + 900);
    const std::string first = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_in(first), 1) << first;
    EXPECT_EQ(pending_mod_ui_callbacks(), max_pending_mod_callbacks);

    // A pass makes room; the next flood fills it and is a burst of its own.
    ::testing::internal::CaptureStdout();
    run_mod_ui_callbacks(rdram);
    // The pass before took 64 events out, so the first 64 of these 364 find room and the other 300
    // are dropped. Events accepted in between end the earlier burst, which is why a line is due
    // again.
    flood(64 + 300);
    const std::string second = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_in(second), 1) << second;
    EXPECT_EQ(pending_mod_ui_callbacks(), max_pending_mod_callbacks);
}

// The expected properties are built by calling the navigation methods on plain styles and then
// looked up in the elements. Only these properties are compared, since an element may carry others
// of its own.
TEST_F(ModUi, NavigationExportsSetTheElementsNavigation) {
    const ContextId context = open_new_context();
    const std::uint32_t a = result("vantorui_create_element", {context.id, ResourceId::root().id});
    const std::uint32_t b = result("vantorui_create_element", {context.id, ResourceId::root().id});
    call_export("vantorui_set_nav", {a, static_cast<std::uint32_t>(NavDirection::Down), b});
    call_export("vantorui_set_nav_none", {a, static_cast<std::uint32_t>(NavDirection::Up)});
    call_export("vantorui_set_nav_auto", {b, static_cast<std::uint32_t>(NavDirection::Left)});
    Style expected_a;
    // The target is given as an element here and as an id through the export, so the export must
    // have resolved the id to this same element.
    expected_a.set_nav(NavDirection::Down, &resource<Element>(b));
    expected_a.set_nav_none(NavDirection::Up);
    Style expected_b;
    expected_b.set_nav_auto(NavDirection::Left);
    for (const auto& [expected, got] : {std::pair{&expected_a, a}, std::pair{&expected_b, b}}) {
        for (const auto& [id, property] : expected->property_map()) {
            ASSERT_TRUE(resource<Element>(got).property_map().count(id));
            EXPECT_TRUE(resource<Element>(got).property_map().at(id).same_value(property));
        }
    }
}

// --- Textures ---------------------------------------------------------------

TEST_F(ModUi, TextureIdsCountFromZeroAndImageViewsNameThem) {
    // A forked child starts from the counter of a fresh program.
    const aesk_testing::ChildResult child = aesk_testing::run_in_child([&] {
        // Sixteen bytes are a 2 by 2 texture at four bytes a pixel, and the same bytes serve as
        // the encoded image further down.
        write_bytes(scratch, std::vector<std::uint8_t>(16, 7));
        const std::uint32_t first = result("vantorui_create_texture_rgba32", {scratch, 2, 2});
        // A width of zero is accepted and still uses up an id. Both ways of creating a texture
        // draw from one counter, and the encoded bytes, which are no real image, get their id all
        // the same.
        const std::uint32_t second = result("vantorui_create_texture_rgba32", {scratch, 0, 5});
        const std::uint32_t third = result("vantorui_create_texture_image_bytes", {scratch, 16});
        const ContextId context = open_new_context();
        const std::uint32_t view = result("vantorui_create_imageview", {context.id, ResourceId::root().id, first});
        // An image view may name a texture that was never made. The id is written into the source
        // name without a lookup, so this call is no error.
        const std::uint32_t ghost = result("vantorui_create_imageview", {context.id, ResourceId::root().id, 999});
        const auto src_of = [&](std::uint32_t id) {
            // Returns a copy, because the attribute is changed by the next call and a kept pointer
            // would then show the new text or nothing valid.
            const std::string* src = resource<Element>(id).base->get_attribute("src");
            return src != nullptr ? *src : std::string("-");
        };
        const std::string src = src_of(view);
        const std::string ghost_src = src_of(ghost);
        call_export("vantorui_set_imageview_texture", {view, third});
        const std::string switched = src_of(view);
        std::printf("ids %u %u %u src %s ghost %s switched %s\n", first, second, third, src.c_str(), ghost_src.c_str(),
                    switched.c_str());
        call_export("vantorui_destroy_texture", {first});
        // Texture 0 is gone by now, but the next id is 3, not 0. An image view that still names
        // the destroyed texture can therefore never show another one by accident.
        const std::uint32_t fourth = result("vantorui_create_texture_rgba32", {scratch, 1, 1});
        std::printf("after %u\n", fourth);
        // _Exit does not flush stdio buffers, so without this the parent would find no lines to
        // compare.
        std::fflush(stdout);
        std::_Exit(0);
    });
    EXPECT_EQ(child.exit_code, 0) << child.output;
    EXPECT_NE(child.output.find("ids 0 1 2 src ?/mod_api/0 ghost ?/mod_api/999 switched ?/mod_api/2"),
              std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("after 3"), std::string::npos) << "a destroyed id is never given again\n"
                                                               << child.output;
}

TEST_F(ModUi, PixelsArriveInTheModsOrderFromAnyAlignment) {
    // A fixed seed, so a failure shows up again with the same bytes.
    std::mt19937 random(11);
    for (std::uint32_t offset = 0; offset < 4; ++offset) {
        // The sizes cover nothing at all, less than a word, one exact word, words with a tail, and
        // a long run with a tail of three. Together with the four offsets they reach each mix of
        // an unaligned start, whole words and an unaligned end.
        for (std::uint64_t size : {0ull, 1ull, 3ull, 4ull, 5ull, 17ull, 4096ull + 3}) {
            std::vector<std::uint8_t> bytes(size);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            write_bytes(scratch + offset, bytes);
            std::vector<std::uint8_t> copied(size);
            mod_args::read_bytes(rdram, scratch + offset, copied.data(), size);
            EXPECT_EQ(copied, bytes) << offset << " " << size;
        }
    }
}

// --- Fatal paths ------------------------------------------------------------

TEST_F(ModUi, MisuseEndsWithItsOwnText) {
    // The body runs in the forked child only, so whatever it opens or creates is gone before the
    // next case. Each case thus starts with no context open.
    struct Case {
        const char* what;
        std::function<void()> body;
        std::string text;
    };
    const std::string context_prefix = "Fatal error in mod - ";
    // Leaves its context open on return, which the exports need to look up the element's id. It
    // can be used only once in a body, because a second call would try to create a context while
    // this one is open.
    const auto element_in = [&]() {
        const ContextId context = open_new_context();
        return std::pair{context, result("vantorui_create_element", {context.id, ResourceId::root().id})};
    };
    // A style is a valid resource but not an element. The cases use one to reach the check of the
    // type, and the id -1 to reach the check for a resource that is not there at all.
    const auto style_in = [&]() {
        const ContextId context = open_new_context();
        return result("vantorui_create_style", {context.id});
    };
    const std::vector<Case> cases = {
        {"root with no context",
         [&]() {
             // The root's id is a constant and can be fetched with no context open. The error must
             // come from the setter, which then has no context to find the root in.
             call_export("vantorui_set_left", {result("vantorui_context_root"), 0, 0});
         },
         "Attempted to get the current UI context with no UI context open"},
        {"setter with -1",
         [&]() {
             (void)style_in();
             call_export("vantorui_set_opacity", {0xFFFFFFFFu, 0});
         },
         "Failed to get a UI resource from the current open UI context"},
        {"create while open",
         [&]() {
             (void)open_new_context();
             call_export("vantorui_create_context");
         },
         "Attempted to open a UI context without closing another UI context"},
        {"root of another context",
         [&]() {
             // Created but never opened, while a second context is opened on the next line. The
             // root's id alone does not tell whose root is meant, so the mismatch has to be found
             // from the context argument.
             const ContextId other{result("vantorui_create_context")};
             (void)open_new_context();
             call_export("vantorui_create_element", {other.id, ResourceId::root().id});
         },
         "in a different UI context than the one that's open"},
        {"parent is a style",
         [&]() {
             const std::uint32_t style = style_in();
             call_export("vantorui_create_element", {get_current_context().id, style});
         },
         "Fatal error in mod - attempted to create an element under a non-element"},
        {"destroy from a style",
         [&]() {
             call_export("vantorui_destroy_element", {style_in(), 0});
         },
         "Fatal error in mod - attempted to remove child from non-element or element not found in context"},
        {"destroy from -1",
         [&]() {
             (void)style_in();
             call_export("vantorui_destroy_element", {0xFFFFFFFFu, 0});
         },
         "Fatal error in mod - attempted to remove child from non-element or element not found in context"},
        {"wrong parent",
         [&]() {
             auto [context, a] = element_in();
             const std::uint32_t b = result("vantorui_create_element", {context.id, ResourceId::root().id});
             // The element exists and has a parent, just not the one named in the call. Removal
             // must compare the two instead of taking the child from wherever it is.
             const std::uint32_t child_of_b = result("vantorui_create_element", {context.id, b});
             call_export("vantorui_destroy_element", {a, child_of_b});
         },
         "Fatal error in mod - attempted to remove child from wrong parent"},
        {"set text",
         [&]() {
             call_export("vantorui_set_text", {style_in(), scratch});
         },
         "Fatal error in mod - attempted to set text of non-element or element not found in context"},
        {"get u32", [&]() { call_export("vantorui_get_input_value_u32", {style_in()}); },
         "Fatal error in mod - attempted to get value of non-element or element not found in context"},
        {"get float",
         [&]() {
             (void)style_in();
             call_export("vantorui_get_input_value_float", {0xFFFFFFFFu});
         },
         "Fatal error in mod - attempted to get value of non-element or element not found in context"},
        {"get text", [&]() { call_export("vantorui_get_input_text", {style_in()}); },
         "Fatal error in mod - attempted to get input text of non-element or element not found in context"},
        {"set u32",
         [&]() {
             call_export("vantorui_set_input_value_u32", {style_in(), 1});
         },
         "Fatal error in mod - attempted to set value of non-element or element not found in context"},
        {"set float",
         [&]() {
             call_export("vantorui_set_input_value_float", {style_in(), 1});
         },
         "Fatal error in mod - attempted to set value of non-element or element not found in context"},
        {"set input text",
         [&]() {
             call_export("vantorui_set_input_text", {style_in(), scratch});
         },
         "Fatal error in mod - attempted to set input text of non-element or element not found in context"},
        {"register callback",
         [&]() {
             call_export("vantorui_register_callback", {style_in(), 1, 2});
         },
         "Fatal error in mod - attempted to register callback on non-element or element not found in context"},
        {"register with no context",
         [&]() {
             call_export("vantorui_register_callback", {0x40000000u, 1, 2});
         },
         "Attempted to get the current UI context with no UI context open"},
        {"nav auto",
         [&]() {
             call_export("vantorui_set_nav_auto", {style_in(), 0});
         },
         "Fatal error in mod - attempted to set navigation on non-element or element not found in context"},
        {"nav none",
         [&]() {
             (void)style_in();
             call_export("vantorui_set_nav_none", {0xFFFFFFFFu, 0});
         },
         "Fatal error in mod - attempted to set navigation on non-element or element not found in context"},
        {"nav",
         [&]() {
             call_export("vantorui_set_nav", {style_in(), 0, 0xFFFFFFFEu});
         },
         "Fatal error in mod - attempted to set navigation on non-element or element not found in context"},
        {"nav target",
         [&]() {
             auto [context, a] = element_in();
             call_export("vantorui_set_nav", {a, 0, result("vantorui_create_style", {context.id})});
         },
         "Fatal error in mod - attempted to set element navigation to non-element or target element not found in "
         "context"},
        {"nav target -1",
         [&]() {
             call_export("vantorui_set_nav", {element_in().second, 0, 0xFFFFFFFFu});
         },
         "Fatal error in mod - attempted to set element navigation to non-element or target element not found in "
         "context"},
        {"destroy texture twice",
         [&]() {
             write_bytes(scratch, std::vector<std::uint8_t>(4, 1));
             const std::uint32_t id = result("vantorui_create_texture_rgba32", {scratch, 1, 1});
             call_export("vantorui_destroy_texture", {id});
             call_export("vantorui_destroy_texture", {id});
         },
         "Fatal error in mod - attempted to destroy texture that doesn't exist!"},
        {"destroy texture never made", [&]() { call_export("vantorui_destroy_texture", {42}); },
         "Fatal error in mod - attempted to destroy texture that doesn't exist!"},
        {"imageview texture on -1",
         [&]() {
             (void)style_in();
             call_export("vantorui_set_imageview_texture", {0xFFFFFFFFu, 0});
         },
         "Fatal error in mod - attempted to set texture of non-element"},
        {"imageview texture on a style",
         [&]() {
             call_export("vantorui_set_imageview_texture", {style_in(), 0});
         },
         "Fatal error in mod - attempted to set texture of non-element"},
        // Outside input the mends bound.
        {"text outside RDRAM",
         [&]() {
             call_export("vantorui_set_text", {element_in().second, 0x00001000u});
         },
         "Fatal error in mod - vantorui_set_text was given a text that does not end inside RDRAM within 1 MiB"},
        {"text without end",
         [&]() {
             const std::uint32_t e = element_in().second;
             // Fills a little more than 1 MiB with letters and no zero among them. All of it lies
             // inside RDRAM, so here the length limit has to stop the reader, not the end of
             // memory.
             for (std::uint32_t k = 0; k < (1u << 20) + 8; k += 4) write_u32(0x81000000u + k, 0x41414141u);
             call_export("vantorui_set_input_text", {e, 0x81000000u});
         },
         "Fatal error in mod - vantorui_set_input_text was given a text that does not end inside RDRAM within 1 MiB"},
        {"text at the end of RDRAM",
         [&]() {
             const std::uint32_t e = element_in().second;
             // The opposite case: four letters fill the last usable word, so the reader reaches
             // the end of RDRAM long before 1 MiB. It has to stop there and not read on in search
             // of a zero.
             const std::uint32_t last = 0x80000000u + static_cast<std::uint32_t>(vantor::rdram_usable_size) - 4;
             write_u32(last, 0x41414141u);
             call_export("vantorui_set_text", {e, last});
         },
         "Fatal error in mod - vantorui_set_text was given a text that does not end inside RDRAM within 1 MiB"},
        {"option list outside RDRAM",
         [&]() {
             const ContextId context = open_new_context();
             // The count is chosen to overflow: 0x40000001 entries of 4 bytes are 0x100000004,
             // which cut to 32 bits is just 4. The size has to be computed in 64 bits, or the list
             // would look like a single entry.
             call_export("vantorui_create_labelradio", {context.id, ResourceId::root().id, 0x9FFFFFF0u, 0x40000001u});
         },
         "Fatal error in mod - vantorui_create_labelradio was given an option list outside RDRAM"},
        {"colour outside RDRAM",
         [&]() {
             // The four bytes reach from 0x7FFFFFFE to 0x80000001, so the record begins below
             // RDRAM and ends inside it. Checking only its last byte would let it pass.
             call_export("vantorui_set_color", {style_in(), 0x7FFFFFFEu});
         },
         "Fatal error in mod - a colour setter was given a colour outside RDRAM"},
        {"slider stack outside RDRAM",
         [&]() {
             const ContextId context = open_new_context();
             // The stack arguments begin at sp + 16, which is 0xA0000008 here and past the 512 MiB
             // that start at 0x80000000, although sp itself is below that end.
             ctx.r[mips::sp] = mips::sx32(0x9FFFFFF8u);
             call_export("vantorui_create_slider", {context.id, ResourceId::root().id, 0, 0});
         },
         "Fatal error in mod - vantorui_create_slider was called with a stack outside RDRAM"},
        {"texture size wraps",
         [&]() {
             // 0x8000 times 0x8000 times 4 is exactly 2 to the 32nd, which is 0 in 32 bits. A size
             // computed in that width would pass as an empty texture.
             call_export("vantorui_create_texture_rgba32", {scratch, 0x8000, 0x8000});
         },
         "Fatal error in mod - vantorui_create_texture_rgba32 was given bytes that do not lie inside RDRAM"},
        {"negative texture size",
         [&]() {
             // As a signed number the width is -1. It gets a text of its own, apart from the one
             // for a size that is too large.
             call_export("vantorui_create_texture_rgba32", {scratch, 0xFFFFFFFFu, 4});
         },
         "Fatal error in mod - vantorui_create_texture_rgba32 was given a negative width or height"},
        {"encoded bytes past RDRAM",
         [&]() {
             // The start is 16 bytes before 0xA0000000 and the length is 32, so the range begins
             // below that mark and runs 16 bytes over it.
             call_export("vantorui_create_texture_image_bytes", {0x9FFFFFF0u, 0x20});
         },
         "Fatal error in mod - vantorui_create_texture_image_bytes was given bytes that do not lie inside RDRAM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_fatal([&] { c.body(); }, c.text);
    }
}

// Random exports with random registers over the fake RDRAM: each call ends
// normally or with a fatal text, never with a signal.
TEST_F(ModUi, RandomCallsEndCleanlyOrWithAFatalText) {
    std::vector<std::string> names;
    for (const char* name : {"vantorui_create_element",
                             "vantorui_create_button",
                             "vantorui_create_label",
                             "vantorui_create_labelradio",
                             "vantorui_create_slider",
                             "vantorui_destroy_element",
                             "vantorui_set_left",
                             "vantorui_set_color",
                             "vantorui_set_display",
                             "vantorui_set_text",
                             "vantorui_get_input_text",
                             "vantorui_set_input_value_u32",
                             "vantorui_set_input_value_float",
                             "vantorui_set_nav",
                             "vantorui_register_callback",
                             "vantorui_create_texture_rgba32",
                             "vantorui_create_texture_image_bytes",
                             "vantorui_destroy_texture",
                             "vantorui_create_imageview",
                             "vantorui_set_imageview_texture"}) {
        names.emplace_back(name);
    }
    std::mt19937 random(5);
    // Purely random words would almost always fail the first check. Half of the choices are
    // therefore ids that mean something, or addresses close to prepared data, so that calls get
    // further into the exports; the rest are addresses across 512 MiB, a NaN and plain noise.
    const auto pick_word = [&](std::uint32_t context, std::uint32_t element) -> std::uint32_t {
        switch (random() % 8) {
            case 0:
                return context;
            case 1:
                return element;
            case 2:
                return 0xFFFFFFFEu;
            case 3:
                return 0xFFFFFFFFu;
            case 4:
                return scratch + random() % 64;
            case 5:
                return 0x80000000u + random() % 0x20000000u;
            case 6:
                return bits(std::numeric_limits<float>::quiet_NaN());
            default:
                return static_cast<std::uint32_t>(random());
        }
    };
    for (int round = 0; round < 60; ++round) {
        const std::string name = names[random() % names.size()];
        // The seed is drawn in the parent and used in the child. The parent then takes the same
        // two numbers from its generator each round, whatever the child does, and the rounds stay
        // the same from run to run.
        const std::uint32_t seed = static_cast<std::uint32_t>(random());
        const aesk_testing::ChildResult child = aesk_testing::run_in_child([&] {
            vantor::testing::send_stdout_to_stderr();
            random.seed(seed);
            write_cstring(scratch, "option");
            // Makes scratch + 32 a valid list of one option whose text is at scratch, so that a
            // random option list has a chance of being readable.
            write_u32(scratch + 32, scratch);
            const ContextId context = open_new_context();
            const std::uint32_t element = result("vantorui_create_element", {context.id, ResourceId::root().id});
            const std::uint32_t a0 = pick_word(context.id, element), a1 = pick_word(context.id, element);
            // The fourth word is the option count of a radio. Kept below 64, it lets a list be
            // read now and then instead of being refused for its size each time.
            const std::uint32_t a2 = pick_word(context.id, element), a3 = pick_word(context.id, element) % 64;
            // The three words after a3 go onto the stack, where the slider looks for its maximum,
            // step and initial value. The other exports ignore them.
            call_export(name.c_str(), {a0, a1, a2, a3, pick_word(0, 0), pick_word(0, 0), pick_word(0, 0)});
            std::_Exit(0);
        });
        SCOPED_TRACE(name);
        EXPECT_EQ(child.signal, 0) << child.output;
        if (child.exit_code != 0) {
            EXPECT_EQ(child.exit_code, 1) << child.output;
            // Leaves out the first letter to match both "Error" and "error".
            EXPECT_NE(child.output.find("rror"), std::string::npos) << child.output;
        }
        // A sanitizer report needs its own checks. The undefined behaviour sanitizer can print one
        // and let the program end with status 0, and the address sanitizer ends with status 1 and
        // an "ERROR" line, so neither is surely caught by the status and text above.
        EXPECT_EQ(child.output.find("runtime error"), std::string::npos) << child.output;
        EXPECT_EQ(child.output.find("AddressSanitizer"), std::string::npos) << child.output;
    }
}

}  // namespace
