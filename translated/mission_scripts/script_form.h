#pragma once
// What every script routine does through the mission's primitives, within
// the routine's own frame: its registrations (the condition's threshold as
// the fifth argument at sp+16), its speech with the wait as float bits,
// its variables, timers and flags, and its requests. Nothing here reads
// a0..a3 of the routine's caller: script routines take no arguments.
#include <cstdint>
#include <initializer_list>

#include "common/routine_support.h"
#include "halden/context.h"
#include "halden/translated.h"

namespace translated::mission_scripts {

class Script {
public:
    Script(std::uint8_t* rdram, RegisterContext* ctx) : rdram_(rdram), ctx_(ctx), frame_(rdram, ctx, 0x20, 0x18) {}

    // Fired once when (b = 0 or byte variable b = v) and (c = 0 or word
    // variable c >= t).
    void condition(std::uint32_t routine, std::uint32_t b, std::uint32_t v, std::uint32_t c, std::int32_t t);
    // Fired once after that many seconds of running mission clock.
    void timed(std::uint32_t routine, float seconds);

    void speak(std::uint32_t clip, float wait);  // the line with its wait
    void speak(std::uint32_t clip);              // the line with no wait of its own
    void speak_at(std::uint32_t clip, std::uint32_t wait_at);  // the wait read from the overlay's data

    std::uint32_t byte(std::uint32_t n);
    void set_byte(std::uint32_t n, std::uint32_t value);
    std::int32_t word(std::uint32_t n);
    void set_word(std::uint32_t n, std::int32_t value);
    void add_word(std::uint32_t n, std::int32_t amount);
    float timer(std::uint32_t n);
    void set_timer(std::uint32_t n, float value);

    // Flag f (1..8) of the first flag byte set; of the second set or cleared.
    void set_first_flag(std::uint32_t f);
    void second_flag(bool on, std::uint32_t f);

    void request_loss();  // request bit 2
    void request_goal();  // request bit 3
    void scripted_camera(std::uint32_t name);
    void script_float_from(std::uint32_t at);  // the script's float := the overlay's float at `at`
    void result(std::int32_t value);           // the script value, held to 0..255
    void sequence_of(std::uint32_t name);      // the named entry's sound sequence, mode 0
    void sequence(std::uint32_t n);
    void wear(std::uint32_t name, std::int32_t amount);  // the named object's value reduced
    float distance_to(std::uint32_t name);                // from the named object to the player's
    float datum(std::uint32_t at) const;                  // a float of the overlay's data

    // The routine's own private words.
    std::uint32_t load(std::uint32_t address) const { return support::load(rdram_, address); }
    void store(std::uint32_t address, std::uint32_t value) { support::store(rdram_, address, value); }
    std::uint8_t* rdram() const { return rdram_; }
    RegisterContext* ctx() const { return ctx_; }

    // A primitive's v0 and f0.
    mips::gpr call(GeneratedFunction* fn, std::initializer_list<mips::gpr> args);
    float call_f0(GeneratedFunction* fn, std::initializer_list<mips::gpr> args);

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    support::Frame frame_;
};

// A script routine's result: 0 in v0, for the routines whose callers are
// given one.
inline void answer_zero(RegisterContext* ctx) { ctx->r[mips::v0] = 0; }

}  // namespace translated::mission_scripts
