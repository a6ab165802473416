/*
 * Lets mods build and drive the host's user interface through functions that take their arguments
 * from emulated MIPS registers and memory. An exported wrapper reads words from the
 * RegisterContext, resolves ids to Style or Element objects through the mod_args helpers, calls
 * the C++ method, and puts a result, if there is one, in a return register. Bad ids and pointers
 * found by those helpers end in fail(), while a full mod heap only costs the mod that one text or
 * event. register_ui_api_exports() publishes the wrappers by name from one table. In the other
 * direction, run_mod_ui_callbacks() takes queued events, copies them into emulated memory and
 * calls the mod's functions with a borrowed stack.
 */
#include "ui/ui_api.h"

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "halden/sections.h"
#include "mod_callback_queue.h"
#include "radio.h"
#include "slider.h"
#include "text_input.h"
#include "ui/ui_host.h"
#include "ui_api_args.h"
#include "ui_context.h"
#include "vantor/exports.h"
#include "vantor/heap.h"
#include "veskor/errors.h"
#include "vantorui/ui_event.h"
#include "widgets.h"

namespace vantorui {

namespace mod_args {

namespace {
// Passed as the file in error reports from these helpers, and used by element() when its caller
// gives no file.
constexpr const char* args_file = "src/ui/ui_api.cpp";
}

// Shows the message first, since error_exit comes next and ends the run with status 1. Callers
// have no fallback after calling this, so they count on it not coming back.
void fail(const std::string& text, const char* file, const char* function, int line) {
    message_box(text.c_str());
    veskor::error_exit(file, line, function, 1);
}

// Fetches the n-th argument word, counting from 0, by the o32 convention. The first four are in a0
// to a3; later ones are on the caller's stack, where the first 16 bytes are slots kept for those
// four registers. Argument 4 is therefore at sp + 16 and argument 6 at sp + 24, which is what 4 *
// n gives. It has to run before anything changes sp.
std::uint32_t word(std::uint8_t* rdram, RegisterContext* ctx, int n, const char* function) {
    if (n < 4) return mips::lo32(ctx->r[mips::a0 + n]);
    // The sum is done in 32 bits and then sign-extended, because the emulated registers are 64
    // bits wide and 32-bit addresses are held in them sign-extended.
    const mips::gpr address = mips::sx32(mips::lo32(ctx->r[mips::sp]) + 4u * static_cast<std::uint32_t>(n));
    if (!mips::in_rdram(address, 4)) {
        fail(std::string("Fatal error in mod - ") + function + " was called with a stack outside RDRAM", args_file,
             function, __LINE__);
    }
    return mips::load_u32(rdram, address);
}

// Copies a zero-terminated string out of emulated memory into a host string that no longer depends
// on the mod's buffer. An empty text gives an empty string, not an error.
std::string read_text(std::uint8_t* rdram, std::uint32_t address, const char* function) {
    std::string text;
    for (std::uint32_t i = 0;; ++i) {
        const mips::gpr at = mips::sx32(address + i);
        // Both limits are tested before the byte is loaded, and for each byte anew, so a string
        // that runs off the end of RDRAM is caught at the first address outside it. The terminator
        // counts towards the limit: the longest text accepted has max_text_bytes - 1 characters.
        if (i >= max_text_bytes || !mips::in_rdram(at, 1)) {
            fail(std::string("Fatal error in mod - ") + function +
                     " was given a text that does not end inside RDRAM within 1 MiB",
                 args_file, function, __LINE__);
        }
        const auto byte = static_cast<char>(mips::lbu(rdram, at));
        if (byte == 0) return text;
        text.push_back(byte);
    }
}

// Bulk copy from emulated memory that gives the bytes in the order the mod sees them. Bounds are
// not tested here, so the caller must already know that the whole range lies in RDRAM. For an
// address ending in 2 and a size of 9, the first loop copies 2 bytes, the word loop 4 and the last
// loop 3.
void read_bytes(std::uint8_t* rdram, std::uint32_t address, std::uint8_t* out, std::uint64_t size) {
    std::uint64_t i = 0;
    // Up to a word boundary, byte by byte; then whole words, whose bytes lie
    // reversed in host order; then the tail.
    for (; i < size && ((address + i) & 3u) != 0; ++i)
        out[i] = static_cast<std::uint8_t>(mips::lbu(rdram, mips::sx32(static_cast<std::uint32_t>(address + i))));
    // The pointer is formed only if a whole word remains. From here address + i is a multiple of
    // 4, which the direct access needs: the reversed byte order holds within aligned words, so a
    // swap across two of them would mix up bytes.
    if (i + 4 <= size) {
        const std::uint8_t* words = rdram + (static_cast<std::uint32_t>(address + i) - vantor::rdram_window_start);
        for (; i + 4 <= size; i += 4, words += 4) {
            std::uint32_t w;
            // memcpy in place of a cast pointer, as out + i may have any alignment and the buffers
            // are not declared as words.
            std::memcpy(&w, words, 4);
            w = __builtin_bswap32(w);
            std::memcpy(out + i, &w, 4);
        }
    }
    for (; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(mips::lbu(rdram, mips::sx32(static_cast<std::uint32_t>(address + i))));
}

// Puts a host string, with a terminator, into a new block of the mods' heap and returns its
// emulated address, or 0 if there is no room. An empty text still takes a one-byte block, so 0 can
// only mean failure. The block belongs to whoever receives the address: run_one() frees it after
// the callback, while vantorui_get_input_text() leaves it with the mod.
std::uint32_t new_heap_text(std::uint8_t* rdram, const std::string& text) {
    // Tested before the size is narrowed to 32 bits below; a huge size_t could otherwise be cut
    // down to a small allocation that the copy loop would overrun.
    if (text.size() >= vantor::rdram_usable_size) return 0;
    void* block = vantor::heap_alloc(rdram, static_cast<std::uint32_t>(text.size() + 1));
    if (block == nullptr) return 0;
    const auto address =
        static_cast<std::uint32_t>(vantor::rdram_window_start + (static_cast<std::uint8_t*>(block) - rdram));
    // Written one byte at a time through mips::sb, since a plain memcpy would leave the bytes
    // reversed within each word for the mod.
    for (std::size_t i = 0; i < text.size(); ++i) {
        mips::sb(rdram, mips::sx32(address + static_cast<std::uint32_t>(i)), static_cast<std::uint8_t>(text[i]));
    }
    mips::sb(rdram, mips::sx32(address + static_cast<std::uint32_t>(text.size())), 0);
    return address;
}

// Resolves an id to the object the style setters work on. The root id is one fixed value shared by
// all contexts, so it stands for the root of whichever context is current at the time of the call.
// The result may be a plain style; code that needs an Element goes through element().
Style& target(std::uint32_t id) {
    const ResourceId resource{id};
    if (resource == ResourceId::root()) return *get_current_context().get_root_element();
    return *resource;
}

// Stricter form of target() for calls that only elements support. The caller supplies the message,
// function and line, so the report points at the export the mod called and not at this helper.
Element& element(std::uint32_t id, const char* text, const char* function, int line, const char* file) {
    if (file == nullptr) file = args_file;
    // The none id has to be turned away before target() looks it up, because there is no object
    // behind it.
    if (ResourceId{id}.is_none()) fail(text, file, function, line);
    Style& style = target(id);
    // This test is what makes the static_cast below valid: a resource made by
    // vantorui_create_style has an id too, but is not an Element.
    if (!style.is_element()) fail(text, file, function, line);
    return static_cast<Element&>(style);
}

// Resolves the parent for a new element. Unlike target(), it takes the root from the context given
// by the mod, which need not be the current one. The none id is allowed here and gives a null
// pointer, meaning that the element is created with no parent.
Element* parent(ContextId context, std::uint32_t id, const char* function) {
    const ResourceId resource{id};
    if (resource == ResourceId::root()) return context.get_root_element();
    if (resource.is_none()) return nullptr;
    Style& style = *resource;
    // A style has no engine element to build under.
    if (!style.is_element()) {
        fail("Fatal error in mod - attempted to create an element under a non-element", args_file, function, __LINE__);
    }
    return static_cast<Element*>(&style);
}

}  // namespace mod_args

namespace {

using mod_args::as_float;
using mod_args::set_v0;

constexpr const char* source_file = "src/ui/ui_api.cpp";

using mod_args::arg;

// --- Contexts ---------------------------------------------------------

void vantorui_create_context(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, create_context().id); }
void vantorui_open_context(std::uint8_t*, RegisterContext* ctx) { ContextId{arg(ctx, 0)}.open(); }
void vantorui_close_context(std::uint8_t*, RegisterContext* ctx) { ContextId{arg(ctx, 0)}.close(); }
// The context argument is not read: the same root id is returned for any context. It gets its
// meaning later, when target() applies it to the current context or parent() to the one named in
// the create call.
void vantorui_context_root(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, ResourceId::root().id); }
void vantorui_show_context(std::uint8_t*, RegisterContext* ctx) { show_context(ContextId{arg(ctx, 0)}); }
void vantorui_hide_context(std::uint8_t*, RegisterContext* ctx) { hide_context(ContextId{arg(ctx, 0)}); }
// Any nonzero word counts as true, as in C.
void vantorui_set_context_captures_input(std::uint8_t*, RegisterContext* ctx) {
    ContextId{arg(ctx, 0)}.set_captures_input(arg(ctx, 1) != 0);
}
void vantorui_set_context_captures_mouse(std::uint8_t*, RegisterContext* ctx) {
    ContextId{arg(ctx, 0)}.set_captures_mouse(arg(ctx, 1) != 0);
}

// --- Creating and destroying ------------------------------------------

template <typename T>
void finish_create(RegisterContext* ctx, ContextId context, std::unique_ptr<T> object, T** out = nullptr) {
    // The context takes ownership here and the unique_ptr is empty afterwards, so further work on
    // the object has to go through the raw pointer that add() returns. The id is read from that
    // pointer after the add.
    T* made = context.add(std::move(object));
    if (out != nullptr) *out = made;
    set_v0(ctx, made->resource_id.id);
}

// Styles have no parent argument. The returned id works with the style setters, but element() and
// parent() reject it.
void vantorui_create_style(std::uint8_t*, RegisterContext* ctx) {
    set_v0(ctx, ContextId{arg(ctx, 0)}.create_style()->resource_id.id);
}

void vantorui_create_element(std::uint8_t*, RegisterContext* ctx) {
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), "vantorui_create_element");
    set_v0(ctx, context.create_element(parent)->resource_id.id);
}

void vantorui_create_button(std::uint8_t* rdram, RegisterContext* ctx) {
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), "vantorui_create_button");
    // The text is copied into a host string before the button is built, so a bad pointer stops the
    // call before there is a half-made widget.
    const std::string text = mod_args::read_text(rdram, arg(ctx, 2), "vantorui_create_button");
    finish_create(ctx, context, std::make_unique<Button>(parent, text, static_cast<ButtonStyle>(arg(ctx, 3))));
}

void vantorui_create_label(std::uint8_t* rdram, RegisterContext* ctx) {
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), "vantorui_create_label");
    const std::string text = mod_args::read_text(rdram, arg(ctx, 2), "vantorui_create_label");
    finish_create(ctx, context, std::make_unique<Label>(parent, text, static_cast<LabelStyle>(arg(ctx, 3))));
}

// Shares the TextInput class with vantorui_create_passwordinput; the flag passed to the
// constructor, true here and false there, is the only difference between the two.
void vantorui_create_textinput(std::uint8_t*, RegisterContext* ctx) {
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), "vantorui_create_textinput");
    finish_create(ctx, context, std::make_unique<TextInput>(parent, true));
}

void vantorui_create_passwordinput(std::uint8_t*, RegisterContext* ctx) {
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), "vantorui_create_passwordinput");
    finish_create(ctx, context, std::make_unique<TextInput>(parent, false));
}

// Takes the context, the parent, the address of an array of text pointers and the number of
// entries. Options are added in array order.
void vantorui_create_labelradio(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "vantorui_create_labelradio";
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), name);
    Radio* radio = nullptr;
    // This already writes the new id to v0. The list and count are read afterwards, which works
    // because they sit in a2 and a3 and are untouched by the result.
    finish_create(ctx, context, std::make_unique<Radio>(parent), &radio);
    const std::uint32_t list = arg(ctx, 2);
    const std::uint32_t count = arg(ctx, 3);
    // The byte count is worked out in 64 bits: a count of 0x40000001 times 4 would wrap to 4 in 32
    // bits and pass as a tiny list. With a count of 0 the list address is never looked at, so a
    // mod may pass null for it.
    if (count != 0 && !mips::in_rdram(mips::sx32(list), std::uint64_t{count} * 4)) {
        mod_args::fail("Fatal error in mod - vantorui_create_labelradio was given an option list outside RDRAM",
                       source_file, name, __LINE__);
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        // The range test above covers only the pointers; the string behind each one gets its own
        // test in read_text().
        const std::uint32_t text_address = mips::load_u32(rdram, mips::sx32(list + 4 * k));
        radio->add_option(mod_args::read_text(rdram, text_address, name));
    }
}

// Takes seven arguments, more than the four registers hold. The minimum comes from a3, while the
// maximum, step and initial value come from the mod's stack at sp + 16, sp + 20 and sp + 24.
void vantorui_create_slider(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "vantorui_create_slider";
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), name);
    Slider* slider = nullptr;
    finish_create(ctx, context, std::make_unique<Slider>(parent, static_cast<SliderType>(arg(ctx, 2))), &slider);
    const float minimum = as_float(arg(ctx, 3));
    const float maximum = as_float(mod_args::word(rdram, ctx, 4, name));
    const float step = as_float(mod_args::word(rdram, ctx, 5, name));
    const float value = as_float(mod_args::word(rdram, ctx, 6, name));
    // The initial value goes in last, once the range and step it belongs to are in place.
    slider->set_min_value(minimum);
    slider->set_max_value(maximum);
    slider->set_step_value(step);
    slider->set_value(value);
}

// The first argument is the parent and the second the child to be removed. The parent must be an
// element, or the root id, and naming one that does not hold the child is a fatal error, not a
// silent no-op.
void vantorui_destroy_element(std::uint8_t*, RegisterContext* ctx) {
    Element& element = mod_args::element(
        arg(ctx, 0), "Fatal error in mod - attempted to remove child from non-element or element not found in context",
        "vantorui_destroy_element", __LINE__);
    if (!element.remove_child(ResourceId{arg(ctx, 1)})) {
        mod_args::fail("Fatal error in mod - attempted to remove child from wrong parent", source_file,
                       "vantorui_destroy_element", __LINE__);
    }
}

// --- Style setters ----------------------------------------------------

template <typename A>
A setter_argument(void (Style::*)(A));

// The setter is a template parameter, so each Style member gets its own plain function with the
// signature the export table needs. The mod passes the id, the bits of a float and a unit number;
// the number must match the values of Unit, as it is cast and not translated.
template <auto Setter>
void length_setter(std::uint8_t*, RegisterContext* ctx) {
    (mod_args::target(arg(ctx, 0)).*Setter)(as_float(arg(ctx, 1)), static_cast<Unit>(arg(ctx, 2)));
}

// For setters without a value, such as set_width_auto; the id is the only argument read.
template <auto Setter>
void auto_setter(std::uint8_t*, RegisterContext* ctx) {
    (mod_args::target(arg(ctx, 0)).*Setter)();
}

// For plain numbers without a unit. The value arrives as float bits in an integer register, hence
// as_float and not a numeric conversion.
template <auto Setter>
void number_setter(std::uint8_t*, RegisterContext* ctx) {
    (mod_args::target(arg(ctx, 0)).*Setter)(as_float(arg(ctx, 1)));
}

// For setters that take an enum. The enum type is deduced from the setter's own parameter through
// setter_argument, which needs no body because decltype never runs it. The mod's number is cast
// straight to that type, so changing an enum's values also changes what existing mods ask for.
template <auto Setter>
void keyword_setter(std::uint8_t*, RegisterContext* ctx) {
    using Keyword = decltype(setter_argument(Setter));
    (mod_args::target(arg(ctx, 0)).*Setter)(static_cast<Keyword>(arg(ctx, 1)));
}

// Colours arrive by address, not by value: the second argument points to four bytes in the order
// red, green, blue, alpha. They are loaded one at a time, so the record needs no alignment and the
// host's byte order plays no part.
template <auto Setter>
void colour_setter(std::uint8_t* rdram, RegisterContext* ctx) {
    Style& style = mod_args::target(arg(ctx, 0));
    const std::uint32_t record = arg(ctx, 1);
    if (!mips::in_rdram(mips::sx32(record), 4)) {
        mod_args::fail("Fatal error in mod - a colour setter was given a colour outside RDRAM", source_file,
                       "colour_setter", __LINE__);
    }
    std::uint8_t rgba[4];
    for (std::uint32_t k = 0; k < 4; ++k) rgba[k] = static_cast<std::uint8_t>(mips::lbu(rdram, mips::sx32(record + k)));
    (style.*Setter)(Color{rgba[0], rgba[1], rgba[2], rgba[3]});
}

// --- Text and values --------------------------------------------------

void vantorui_set_text(std::uint8_t* rdram, RegisterContext* ctx) {
    Element& element = mod_args::element(
        arg(ctx, 0), "Fatal error in mod - attempted to set text of non-element or element not found in context",
        "vantorui_set_text", __LINE__);
    element.set_text(mod_args::read_text(rdram, arg(ctx, 1), "vantorui_set_text"));
}

constexpr const char* get_value_text =
    "Fatal error in mod - attempted to get value of non-element or element not found in context";
constexpr const char* set_value_text =
    "Fatal error in mod - attempted to set value of non-element or element not found in context";

void vantorui_get_input_value_u32(std::uint8_t*, RegisterContext* ctx) {
    Element& element = mod_args::element(arg(ctx, 0), get_value_text, "vantorui_get_input_value_u32", __LINE__);
    set_v0(ctx, element.get_input_value_u32());
}

// A float result is returned in floating-point register 0, as o32 asks, so v0 is left alone here.
void vantorui_get_input_value_float(std::uint8_t*, RegisterContext* ctx) {
    Element& element = mod_args::element(arg(ctx, 0), get_value_text, "vantorui_get_input_value_float", __LINE__);
    mips::set_fpr_s(ctx, 0, element.get_input_value_float());
}

// Returns the address of a fresh copy in the mods' heap. Nothing here frees it or keeps track of
// it, so it is the mod's to release, and later edits to the input do not show up in it.
void vantorui_get_input_text(std::uint8_t* rdram, RegisterContext* ctx) {
    Element& element = mod_args::element(
        arg(ctx, 0), "Fatal error in mod - attempted to get input text of non-element or element not found in context",
        "vantorui_get_input_text", __LINE__);
    const std::string text = element.get_input_text();
    const std::uint32_t address = mod_args::new_heap_text(rdram, text);
    // Running out of heap is not treated as a mod error: the call logs the size and returns 0, so
    // 0 means no room, whereas an empty input gives a valid address of an empty string.
    if (address == 0) {
        std::printf(
            "[aesk] vantorui_get_input_text: the mods' heap has no room for a text of %zu bytes; "
            "the mod gets 0.\n",
            text.size());
        std::fflush(stdout);
        set_v0(ctx, 0);
        return;
    }
    set_v0(ctx, address);
}

void vantorui_set_input_value_u32(std::uint8_t*, RegisterContext* ctx) {
    Element& element = mod_args::element(arg(ctx, 0), set_value_text, "vantorui_set_input_value_u32", __LINE__);
    element.set_input_value(ElementValue{arg(ctx, 1)});
}

// Differs from the u32 form in that the word is turned into a float first, so the ElementValue is
// built from a float and not from its bit pattern as an integer.
void vantorui_set_input_value_float(std::uint8_t*, RegisterContext* ctx) {
    Element& element = mod_args::element(arg(ctx, 0), set_value_text, "vantorui_set_input_value_float", __LINE__);
    element.set_input_value(ElementValue{as_float(arg(ctx, 1))});
}

void vantorui_set_input_text(std::uint8_t* rdram, RegisterContext* ctx) {
    Element& element = mod_args::element(
        arg(ctx, 0), "Fatal error in mod - attempted to set input text of non-element or element not found in context",
        "vantorui_set_input_text", __LINE__);
    element.set_input_text(mod_args::read_text(rdram, arg(ctx, 1), "vantorui_set_input_text"));
}

// --- Callbacks and navigation ------------------------------------------

void vantorui_register_callback(std::uint8_t*, RegisterContext* ctx) {
    // The context that is current now is handed over with the function address and the userdata
    // word. Callbacks run later, when another context may be open, which is why run_one() opens
    // the context kept in the record before calling the mod.
    const ContextId context = get_current_context();
    Element& element = mod_args::element(
        arg(ctx, 0),
        "Fatal error in mod - attempted to register callback on non-element or element not found in context",
        "vantorui_register_callback", __LINE__);
    element.register_callback(context, arg(ctx, 1), arg(ctx, 2));
}

constexpr const char* nav_text =
    "Fatal error in mod - attempted to set navigation on non-element or element not found in context";

void vantorui_set_nav_auto(std::uint8_t*, RegisterContext* ctx) {
    (void)get_current_context();
    mod_args::element(arg(ctx, 0), nav_text, "vantorui_set_nav_auto", __LINE__)
        .set_nav_auto(static_cast<NavDirection>(arg(ctx, 1)));
}

void vantorui_set_nav_none(std::uint8_t*, RegisterContext* ctx) {
    (void)get_current_context();
    mod_args::element(arg(ctx, 0), nav_text, "vantorui_set_nav_none", __LINE__)
        .set_nav_none(static_cast<NavDirection>(arg(ctx, 1)));
}

// The arguments are the element, the direction and the target, in that order. Both ids must
// resolve to elements, and the two messages differ so that a report shows which one was wrong.
void vantorui_set_nav(std::uint8_t*, RegisterContext* ctx) {
    (void)get_current_context();
    Element& element = mod_args::element(arg(ctx, 0), nav_text, "vantorui_set_nav", __LINE__);
    Element& target = mod_args::element(arg(ctx, 2),
                                        "Fatal error in mod - attempted to set element navigation to non-element or "
                                        "target element not found in context",
                                        "vantorui_set_nav", __LINE__);
    element.set_nav(static_cast<NavDirection>(arg(ctx, 1)), &target);
}

// One row of the export table: the name mods link against and the host function that serves it.
struct NamedExport {
    const char* name;
    GeneratedFunction* function;
};

// Builds the name from the function's own identifier, so the two cannot drift apart; renaming such
// a function also renames the export that mods look up.
#define VANTORUI_EXPORT(fn) \
    NamedExport { #fn, fn }
// Builds the name and the wrapper from one Style member: set_left becomes "vantorui_set_left" with
// length_setter<&Style::set_left>. The four macros below do the same with the other wrapper
// templates, so the choice of macro decides which arguments are read from the mod.
#define VANTORUI_LENGTH(member) \
    NamedExport { "vantorui_" #member, length_setter<&Style::member> }
#define VANTORUI_AUTO(member) \
    NamedExport { "vantorui_" #member, auto_setter<&Style::member> }
#define VANTORUI_NUMBER(member) \
    NamedExport { "vantorui_" #member, number_setter<&Style::member> }
#define VANTORUI_KEYWORD(member) \
    NamedExport { "vantorui_" #member, keyword_setter<&Style::member> }
#define VANTORUI_COLOUR(member) \
    NamedExport { "vantorui_" #member, colour_setter<&Style::member> }

// `set_tab_index` and `set_flex` have overloads; the casts pick the one the mods call.
using TabIndexSetter = void (Style::*)(TabIndex);

// To expose another Style setter, add a row with the macro that fits its parameters; no new
// function is needed. The order of rows has no effect on registration, which walks the whole
// table.
const NamedExport ui_exports[] = {
    VANTORUI_EXPORT(vantorui_create_context),
    VANTORUI_EXPORT(vantorui_open_context),
    VANTORUI_EXPORT(vantorui_close_context),
    VANTORUI_EXPORT(vantorui_context_root),
    VANTORUI_EXPORT(vantorui_show_context),
    VANTORUI_EXPORT(vantorui_hide_context),
    VANTORUI_EXPORT(vantorui_set_context_captures_input),
    VANTORUI_EXPORT(vantorui_set_context_captures_mouse),
    VANTORUI_EXPORT(vantorui_create_style),
    VANTORUI_EXPORT(vantorui_create_element),
    VANTORUI_EXPORT(vantorui_create_button),
    VANTORUI_EXPORT(vantorui_create_label),
    VANTORUI_EXPORT(vantorui_create_textinput),
    VANTORUI_EXPORT(vantorui_create_passwordinput),
    VANTORUI_EXPORT(vantorui_create_labelradio),
    VANTORUI_EXPORT(vantorui_create_slider),
    VANTORUI_EXPORT(vantorui_destroy_element),
    VANTORUI_LENGTH(set_left),
    VANTORUI_LENGTH(set_top),
    VANTORUI_LENGTH(set_right),
    VANTORUI_LENGTH(set_bottom),
    VANTORUI_LENGTH(set_width),
    VANTORUI_LENGTH(set_height),
    VANTORUI_LENGTH(set_min_width),
    VANTORUI_LENGTH(set_min_height),
    VANTORUI_LENGTH(set_max_width),
    VANTORUI_LENGTH(set_max_height),
    VANTORUI_LENGTH(set_padding),
    VANTORUI_LENGTH(set_padding_left),
    VANTORUI_LENGTH(set_padding_top),
    VANTORUI_LENGTH(set_padding_right),
    VANTORUI_LENGTH(set_padding_bottom),
    VANTORUI_LENGTH(set_margin),
    VANTORUI_LENGTH(set_margin_left),
    VANTORUI_LENGTH(set_margin_top),
    VANTORUI_LENGTH(set_margin_right),
    VANTORUI_LENGTH(set_margin_bottom),
    VANTORUI_LENGTH(set_border_width),
    VANTORUI_LENGTH(set_border_left_width),
    VANTORUI_LENGTH(set_border_top_width),
    VANTORUI_LENGTH(set_border_right_width),
    VANTORUI_LENGTH(set_border_bottom_width),
    VANTORUI_LENGTH(set_border_radius),
    VANTORUI_LENGTH(set_border_top_left_radius),
    VANTORUI_LENGTH(set_border_top_right_radius),
    VANTORUI_LENGTH(set_border_bottom_left_radius),
    VANTORUI_LENGTH(set_border_bottom_right_radius),
    VANTORUI_LENGTH(set_flex_basis),
    VANTORUI_LENGTH(set_font_size),
    VANTORUI_LENGTH(set_letter_spacing),
    VANTORUI_LENGTH(set_line_height),
    VANTORUI_LENGTH(set_gap),
    VANTORUI_LENGTH(set_row_gap),
    VANTORUI_LENGTH(set_column_gap),
    VANTORUI_AUTO(set_width_auto),
    VANTORUI_AUTO(set_height_auto),
    VANTORUI_AUTO(set_margin_auto),
    VANTORUI_AUTO(set_margin_left_auto),
    VANTORUI_AUTO(set_margin_top_auto),
    VANTORUI_AUTO(set_margin_right_auto),
    VANTORUI_AUTO(set_margin_bottom_auto),
    VANTORUI_AUTO(set_flex_basis_auto),
    VANTORUI_NUMBER(set_opacity),
    VANTORUI_NUMBER(set_flex_grow),
    VANTORUI_NUMBER(set_flex_shrink),
    VANTORUI_KEYWORD(set_visibility),
    VANTORUI_KEYWORD(set_position),
    VANTORUI_KEYWORD(set_cursor),
    VANTORUI_KEYWORD(set_display),
    VANTORUI_KEYWORD(set_justify_content),
    VANTORUI_KEYWORD(set_flex_direction),
    VANTORUI_KEYWORD(set_align_items),
    VANTORUI_KEYWORD(set_overflow),
    VANTORUI_KEYWORD(set_overflow_x),
    VANTORUI_KEYWORD(set_overflow_y),
    VANTORUI_KEYWORD(set_font_style),
    VANTORUI_KEYWORD(set_font_weight),
    VANTORUI_KEYWORD(set_text_align),
    VANTORUI_KEYWORD(set_drag),
    NamedExport{"vantorui_set_tab_index", keyword_setter<static_cast<TabIndexSetter>(&Style::set_tab_index)>},
    VANTORUI_COLOUR(set_background_color),
    VANTORUI_COLOUR(set_border_color),
    VANTORUI_COLOUR(set_border_left_color),
    VANTORUI_COLOUR(set_border_top_color),
    VANTORUI_COLOUR(set_border_right_color),
    VANTORUI_COLOUR(set_border_bottom_color),
    VANTORUI_COLOUR(set_color),
    VANTORUI_EXPORT(vantorui_set_text),
    VANTORUI_EXPORT(vantorui_get_input_value_u32),
    VANTORUI_EXPORT(vantorui_get_input_value_float),
    VANTORUI_EXPORT(vantorui_get_input_text),
    VANTORUI_EXPORT(vantorui_set_input_value_u32),
    VANTORUI_EXPORT(vantorui_set_input_value_float),
    VANTORUI_EXPORT(vantorui_set_input_text),
    VANTORUI_EXPORT(vantorui_register_callback),
    VANTORUI_EXPORT(vantorui_set_nav_auto),
    VANTORUI_EXPORT(vantorui_set_nav_none),
    VANTORUI_EXPORT(vantorui_set_nav),
};
// Stops the build if a row is lost or added without notice; change the number together with the
// table.
static_assert(std::size(ui_exports) == 98);

#undef VANTORUI_EXPORT
#undef VANTORUI_LENGTH
#undef VANTORUI_AUTO
#undef VANTORUI_NUMBER
#undef VANTORUI_KEYWORD
#undef VANTORUI_COLOUR

// --- Running the mods' callbacks ---------------------------------------

constexpr std::uint32_t callback_stack_size = 16 * 1024;

// The emulated address of a block of the mods' heap.
std::uint32_t heap_address(std::uint8_t* rdram, void* block) {
    // Turns a host pointer into the address the mod uses, by its offset from the start of RDRAM.
    // The block must lie inside rdram, or the result is meaningless.
    return static_cast<std::uint32_t>(vantor::rdram_window_start + (static_cast<std::uint8_t*>(block) - rdram));
}

// Keeps the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1. The mod
// reads the word back as a float.
std::uint32_t float_bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Lays the event out as the mods' header describes; the text, if any, in
// a block of its own. False when the heap has no room.
bool write_event_block(std::uint8_t* rdram, const Event& event, std::uint32_t block, void*& text_block) {
    // Word 0 is the type and the rest start at zero, so slots that an event type does not use read
    // as 0 in the mod instead of showing old heap contents.
    std::uint32_t words[8] = {static_cast<std::uint32_t>(event.type)};
    switch (event.type) {
        case EventType::Click: {
            const auto& e = std::get<EventClick>(event.variant);
            words[1] = float_bits(e.x);
            words[2] = float_bits(e.y);
            break;
        }
        case EventType::Focus:
            words[1] = std::get<EventFocus>(event.variant).active;
            break;
        case EventType::Hover:
            words[1] = std::get<EventHover>(event.variant).active;
            break;
        case EventType::Enable:
            words[1] = std::get<EventEnable>(event.variant).active;
            break;
        case EventType::Drag: {
            const auto& e = std::get<EventDrag>(event.variant);
            words[1] = float_bits(e.x);
            words[2] = float_bits(e.y);
            words[3] = static_cast<std::uint32_t>(e.phase);
            break;
        }
        case EventType::Text: {
            const std::string& text = std::get<EventText>(event.variant).text;
            const std::uint32_t address = mod_args::new_heap_text(rdram, text);
            // Gives up before anything is written to the event block. That block stays with the
            // caller, which has to free it.
            if (address == 0) return false;
            // Changes the address back into a host pointer, as that is the form heap_free takes.
            // The caller's variable is set only for text events and otherwise stays null.
            text_block = rdram + (address - vantor::rdram_window_start);
            words[1] = address;
            // The length leaves out the terminator: "abc" fills a block of 4 bytes but reports 3.
            words[2] = static_cast<std::uint32_t>(text.size());
            break;
        }
        case EventType::Navigate:
            words[1] = static_cast<std::uint32_t>(std::get<EventNavigate>(event.variant).direction);
            break;
        case EventType::MouseButton: {
            const auto& e = std::get<EventMouseButton>(event.variant);
            words[1] = float_bits(e.x);
            words[2] = float_bits(e.y);
            words[3] = static_cast<std::uint32_t>(e.button);
            words[4] = e.pressed;
            break;
        }
        // Other types are still delivered, with the type word alone filled in.
        default:
            break;
    }
    // Writes all eight words, 32 bytes, whatever the type, so VANTORUI_EVENT_SIZE must not fall
    // below 32.
    for (std::uint32_t k = 0; k < 8; ++k) mips::store_u32(rdram, mips::sx32(block + 4 * k), words[k]);
    return true;
}

// Logs the reason and goes on; a dropped callback does not end the game the way fail() does. The
// flush gets the line out even if the process dies soon after.
void report_dropped(const char* why) {
    std::printf("[aesk] A mod's UI callback was not run: %s.\n", why);
    std::fflush(stdout);
}

// Delivers one queued event to the mod function registered for it. The function gets the element's
// id in a0, the address of the event block in a1 and its userdata in a2. What can fail is done
// first, before any context is switched, so an early return has only the event block to give back.
void run_one(std::uint8_t* rdram, const QueuedCallback& record, std::uint32_t stack_top) {
    if (!vantor::function_bound(record.callback.callback)) return report_dropped("its address holds no function");
    void* event_block = vantor::heap_alloc(rdram, VANTORUI_EVENT_SIZE);
    if (event_block == nullptr) return report_dropped("the mods' heap has no room for its event");
    void* text_block = nullptr;
    const std::uint32_t event_address = heap_address(rdram, event_block);
    if (!write_event_block(rdram, record.event, event_address, text_block)) {
        vantor::heap_free(rdram, event_block);
        return report_dropped("the mods' heap has no room for its text");
    }
    // Remembers whichever context was open, possibly none, and closes it so that the mod's own can
    // be opened in its place. The style setters and the root id depend on this, since target()
    // works on the current context.
    const ContextId own = try_close_current_context();
    record.callback.context.open();
    // One register set per thread, reused from call to call; init_context resets it so that
    // nothing carries over from the callback before.
    thread_local RegisterContext regs;
    vantor::init_context(&regs);
    regs.r[mips::a0] = mips::sx32(record.resource.id);
    regs.r[mips::a1] = mips::sx32(event_address);
    regs.r[mips::a2] = mips::sx32(record.callback.userdata);
    // The o32 caller's frame: 16 bytes of argument slots above sp.
    regs.r[mips::sp] = mips::sx32(stack_top - 32);
    vantor::get_function(record.callback.callback)(rdram, &regs);
    // Both blocks go back to the heap as soon as the function returns, so a mod must copy whatever
    // it wants to keep from the event or its text.
    vantor::heap_free(rdram, text_block);
    vantor::heap_free(rdram, event_block);
    // The mod may have closed its context itself.
    (void)try_close_current_context();
    // Reopened only if a context was open on entry, which leaves the caller with the same state it
    // had before.
    if (!own.is_none()) own.open();
}

}  // namespace

// Takes up to limit records off the queue and runs them in turn on the calling thread. The result
// counts records taken, including those that were dropped with a message, so it can be higher than
// the number of mod functions that ran.
std::size_t run_mod_ui_callbacks(std::uint8_t* rdram, std::size_t limit) {
    std::size_t ran = 0;
    QueuedCallback record;
    // The callbacks' stack, taken for this tick only: a later game start
    // sets the heap up anew, and a block kept across it would be no block.
    void* stack = nullptr;
    while (ran < limit && ui_callback_queue.try_dequeue(record)) {
        // Counted before anything can fail, so the limit also bounds the loop when the heap is
        // full and every record is dropped.
        ++ran;
        // Allocated at the first record, so a tick with an empty queue does not touch the heap.
        // Later records share the same block, as each callback has finished before the next one
        // starts. After a failed attempt the next record tries again.
        if (stack == nullptr) stack = vantor::heap_alloc(rdram, callback_stack_size);
        if (stack == nullptr) {
            report_dropped("the mods' heap has no room for its stack");
            continue;
        }
        // MIPS stacks grow downwards, so the end of the block is passed, not its start. For a
        // block at X that is X + 0x4000, and run_one() starts sp 32 bytes lower, at X + 0x3FE0.
        run_one(rdram, record, heap_address(rdram, stack) + callback_stack_size);
    }
    vantor::heap_free(rdram, stack);
    return ran;
}

// An estimate, as size_approx says: records may be added or taken while it counts. Use it for
// reporting or pacing, not to decide that the queue is empty.
std::size_t pending_mod_ui_callbacks() { return ui_callback_queue.size_approx(); }

// Adds the table's rows first and then the image functions, which are registered by a function of
// their own and are not part of the count of 98.
void register_ui_api_exports() {
    for (const NamedExport& entry : ui_exports) vantor::add_runtime_export(entry.name, entry.function);
    register_ui_image_exports();
}

}  // namespace vantorui
