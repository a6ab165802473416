#pragma once
// The text group: the string file in use (a language block resident in the
// heap, or streamed one string at a time into a fixed buffer) and the
// message box that shows streamed strings word-wrapped, in pages of at most
// three lines, timed by their speech clip or by a fixed time.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- string tables ------------------------------------------------------------------------

// a0 file name, a1 0 resident / 1 streamed: v0 = 1.
[[gnu::noinline]] void func_8004CEA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name: the resident open.
[[gnu::noinline]] void func_8004D080(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name: the streamed open.
[[gnu::noinline]] void func_8004D15C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 string index: v0 = the resident string's address, 0 when none.
[[gnu::noinline]] void func_8004D09C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 string index: the streamed string read into the stream buffer in capitals.
[[gnu::noinline]] void func_8004D178(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the stream buffer.
[[gnu::noinline]] void func_8004D220(std::uint8_t* rdram, RegisterContext* ctx);
// Releases the string file in use.
[[gnu::noinline]] void func_8004D0D4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the message box ----------------------------------------------------------------------

// Sets the box up and opens the streamed string file.
[[gnu::noinline]] void func_8004D230(std::uint8_t* rdram, RegisterContext* ctx);
// a0 x in a 320-wide layout, a1 y in a 224-high one: places the box.
[[gnu::noinline]] void func_8004DA40(std::uint8_t* rdram, RegisterContext* ctx);
// a0 string id, a1 speech clip: shows a string.
[[gnu::noinline]] void func_8004DB74(std::uint8_t* rdram, RegisterContext* ctx);
// Hides the box.
[[gnu::noinline]] void func_8004DBC4(std::uint8_t* rdram, RegisterContext* ctx);
// f12 time step: lays out, times and pages the string shown.
[[gnu::noinline]] void func_8004D544(std::uint8_t* rdram, RegisterContext* ctx);
// a0 screen layer: links the box's text line into it and places it.
[[gnu::noinline]] void func_8004D3C8(std::uint8_t* rdram, RegisterContext* ctx);
// Releases the element's text and the box.
[[gnu::noinline]] void func_8004DB40(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

namespace text {
// The first key of the string unscrambling: the value the supported game
// image's string files were made with, given to the build (AESK_STRING_KEY).
extern const std::uint8_t string_key;
}  // namespace text

std::span<const FunctionEntry> text_functions();

}  // namespace translated
