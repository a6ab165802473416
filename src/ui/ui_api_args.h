#pragma once
// How the mods' UI and texture functions read their arguments and resolve
// ids: registers a0..a3 then the caller's stack words, texts and byte runs
// by the byte rule, every read bounded to RDRAM, and the three ways an id
// becomes an object (target, element, parent). Shared by ui_api.cpp and
// ui_api_images.cpp.
#include <bit>
#include <cstdint>
#include <string>

#include "element.h"
#include "halden/context.h"
#include "halden/translated.h"
#include "ui_ids.h"

namespace vantorui::mod_args {

// The longest text a mod may pass.
inline constexpr std::uint64_t max_text_bytes = std::uint64_t{1} << 20;

// Argument n of a0..a3 (0-based), the register's low word.
inline std::uint32_t arg(RegisterContext* ctx, int n) { return mips::lo32(ctx->r[mips::a0 + n]); }
// Argument n (0-based): a0..a3, then the word at sp + 4·n.
std::uint32_t word(std::uint8_t* rdram, RegisterContext* ctx, int n, const char* function);
inline float as_float(std::uint32_t bits) { return std::bit_cast<float>(bits); }

inline void set_v0(RegisterContext* ctx, std::uint32_t value) { ctx->r[mips::v0] = mips::sx32(value); }

// Shows the text, then ends the program with status 1 naming `file` and `function`.
[[noreturn]] void fail(const std::string& text, const char* file, const char* function, int line);

// The NUL-terminated text at `address`; fatal when it leaves RDRAM or runs past max_text_bytes.
std::string read_text(std::uint8_t* rdram, std::uint32_t address, const char* function);
// A copy of `text` with its zero in a new block of the mods' heap, by the
// byte rule: its emulated address, or 0 when the heap has no room.
std::uint32_t new_heap_text(std::uint8_t* rdram, const std::string& text);
// `size` bytes at `address` in the mod's order into `out`; the caller checked the range.
void read_bytes(std::uint8_t* rdram, std::uint32_t address, std::uint8_t* out, std::uint64_t size);

// -2: the root of the open context; anything else looked up in it (fatal when
// absent). A plain style is accepted.
Style& target(std::uint32_t id);
// As `target`, then it must be an element; -1 or a style fails with `text`,
// naming `file` (null: ui_api.cpp).
Element& element(std::uint32_t id, const char* text, const char* function, int line, const char* file = nullptr);
// -2: the root of `context` (open or not); -1: none; anything else looked up
// in the open context and must be an element.
Element* parent(ContextId context, std::uint32_t id, const char* function);

}  // namespace vantorui::mod_args
