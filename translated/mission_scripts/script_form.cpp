// The script routines' one way to the mission's primitives.
#include "mission_scripts/script_form.h"

#include "mission_core/mission_core.h"

using mips::addr;
using mips::gpr;

namespace translated::mission_scripts {

namespace {

// Widens without sign extension, which suits indices, clips and flag values; overlay addresses go
// through addr instead.
gpr unsigned_word(std::uint32_t value) { return static_cast<gpr>(value); }
// Keeps the bit pattern and then sign-extends: -3 becomes 0xFFFFFFFD before sx32 widens it, so a
// primitive that compares or clamps still sees a negative number.
gpr signed_word(std::int32_t value) { return mips::sx32(static_cast<std::uint32_t>(value)); }

}  // namespace

gpr Script::call(GeneratedFunction* fn, std::initializer_list<gpr> args) { return support::call(rdram_, ctx_, fn, args); }

// The float comes back in f0, so it has to be read after the call and before anything else runs on
// the same context; the v0 that support::call returns is dropped.
float Script::call_f0(GeneratedFunction* fn, std::initializer_list<gpr> args) {
    support::call(rdram_, ctx_, fn, args);
    return mips::fpr_s(ctx_, 0);
}

// Only four arguments fit in registers, so the threshold goes in the second list, the stack
// arguments. It is signed because word variables may be negative.
void Script::condition(std::uint32_t routine, std::uint32_t b, std::uint32_t v, std::uint32_t c, std::int32_t t) {
    support::call(rdram_, ctx_, ovl0_func_800B90FC, {addr(routine), unsigned_word(b), unsigned_word(v), unsigned_word(c)},
                  {signed_word(t)});
}

// The seconds travel as raw float bits in a general register, because in this calling convention a
// float that follows an integer argument is not passed in a float register.
void Script::timed(std::uint32_t routine, float seconds) {
    call(ovl0_func_800B9130, {addr(routine), support::float_gpr(seconds)});
}

void Script::speak(std::uint32_t clip, float wait) { call(ovl0_func_800B95E8, {unsigned_word(clip), support::float_gpr(wait)}); }
void Script::speak(std::uint32_t clip) { call(ovl0_func_800B95C4, {unsigned_word(clip)}); }
void Script::speak_at(std::uint32_t clip, std::uint32_t wait_at) { speak(clip, support::image_float(rdram_, wait_at)); }

std::uint32_t Script::byte(std::uint32_t n) { return mips::lo32(call(ovl0_func_800B8E68, {unsigned_word(n)})); }
void Script::set_byte(std::uint32_t n, std::uint32_t value) { call(ovl0_func_800B8E0C, {unsigned_word(n), unsigned_word(value)}); }
// The low half of v0 is reinterpreted as signed, so a variable holding 0xFFFFFFFF reads as -1.
std::int32_t Script::word(std::uint32_t n) {
    return static_cast<std::int32_t>(mips::lo32(call(ovl0_func_800B8EE8, {unsigned_word(n)})));
}
void Script::set_word(std::uint32_t n, std::int32_t value) { call(ovl0_func_800B8E8C, {unsigned_word(n), signed_word(value)}); }
void Script::add_word(std::uint32_t n, std::int32_t amount) { call(ovl0_func_800B8EB8, {unsigned_word(n), signed_word(amount)}); }
float Script::timer(std::uint32_t n) { return call_f0(ovl0_func_800B8FAC, {unsigned_word(n)}); }
void Script::set_timer(std::uint32_t n, float value) { call(ovl0_func_800B8FC8, {unsigned_word(n), support::float_gpr(value)}); }

void Script::set_first_flag(std::uint32_t f) { call(ovl0_func_800B8F7C, {unsigned_word(f)}); }
void Script::second_flag(bool on, std::uint32_t f) { call(ovl0_func_800B8F2C, {on ? 1u : 0u, unsigned_word(f)}); }

void Script::request_loss() { call(ovl0_func_800B9004, {}); }
void Script::request_goal() { call(ovl0_func_800B9038, {}); }
void Script::scripted_camera(std::uint32_t name) { call(ovl0_func_800B9150, {addr(name)}); }

// Here the float is the first argument, so it belongs in f12 and not in a general register; the
// primitive is therefore called directly once f12 is set.
void Script::script_float_from(std::uint32_t at) {
    mips::set_fpr_s(ctx_, 12, support::image_float(rdram_, at));
    ovl0_func_800B95B8(rdram_, ctx_);
}

// The value must arrive sign-extended: a script that computes 19 - 20 passes -1, which has to be
// held to 0 and not taken for a huge number.
void Script::result(std::int32_t value) { call(ovl0_func_800B907C, {signed_word(value)}); }
void Script::sequence_of(std::uint32_t name) { call(ovl0_func_800B962C, {addr(name), 0}); }
void Script::sequence(std::uint32_t n) { call(ovl0_func_800B9664, {unsigned_word(n)}); }
void Script::wear(std::uint32_t name, std::int32_t amount) { call(ovl0_func_800B8C60, {addr(name), signed_word(amount)}); }
float Script::distance_to(std::uint32_t name) { return call_f0(ovl0_func_800B916C, {addr(name)}); }
float Script::datum(std::uint32_t at) const { return support::image_float(rdram_, at); }

}  // namespace translated::mission_scripts
