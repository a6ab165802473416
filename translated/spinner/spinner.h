#pragma once
// The spinner object (kind 74): a model whose eight parts are shot away
// one by one until it collapses, throwing its two turning parts off as
// falling pieces.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// The spinner's task handler: a0 task record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_8006C620(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task record: the body's set-up callback, the parts' strengths by setting.
[[gnu::noinline]] void func_8006DD4C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 SpinnerBlock, a1 debris slot 0 or 1: the burst where that piece came
// down, and the piece ended.
[[gnu::noinline]] void func_8006D96C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 DetachedPartArgs: a random downward velocity and the default
// acceleration, timer, bounce ratio, pivot and spin.
[[gnu::noinline]] void func_8006E5E4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 DetachedPartArgs, a1 owner task record, a2 the part's name: the
// falling piece, one priority above its owner; v0 its handle.
[[gnu::noinline]] void func_8006E718(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> spinner_functions();

}  // namespace translated
