#pragma once
// What the macro interpreter and its command handlers share: a voice record
// with the command being executed, the value references of the commands
// (a controller of the voice's channel or a variable), jumps inside the
// registered macros, durations on the voice clock and the curves by id.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"
#include "records/sound.h"
#include "sound/sound_support.h"

namespace translated::sound {

class MacroVoice {
public:
    // `scratch` is a word of the caller's frame that the duration
    // conversions work in.
    MacroVoice(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr voice, mips::gpr command, mips::gpr scratch)
        : rdram_(rdram), ctx_(ctx), v_(voice), cmd_(command), scratch_(scratch) {}

    std::uint8_t* rdram() const { return rdram_; }
    RegisterContext* ctx() const { return ctx_; }
    mips::gpr record() const { return v_; }
    mips::gpr command() const { return cmd_; }
    mips::gpr scratch() const { return scratch_; }

    // Fields of the voice record.
    std::uint32_t u8(std::uint32_t off) const { return u8_at(rdram_, v_ + off); }
    std::int32_t s8(std::uint32_t off) const { return s8_at(rdram_, v_ + off); }
    std::uint32_t u16(std::uint32_t off) const { return u16_at(rdram_, v_ + off); }
    std::int32_t s16(std::uint32_t off) const { return s16_at(rdram_, v_ + off); }
    std::uint32_t u32(std::uint32_t off) const { return u32_at(rdram_, v_ + off); }
    std::int32_t s32(std::uint32_t off) const { return s32_at(rdram_, v_ + off); }
    void put8(std::uint32_t off, std::uint32_t x) const { sound::put8(rdram_, v_ + off, x); }
    void put16(std::uint32_t off, std::uint32_t x) const { sound::put16(rdram_, v_ + off, x); }
    void put32(std::uint32_t off, std::uint32_t x) const { sound::put32(rdram_, v_ + off, x); }
    std::uint32_t flags() const { return u32(records::SoundVoiceRecord::flags); }
    void set_flags(std::uint32_t f) const { put32(records::SoundVoiceRecord::flags, f); }
    void raise(std::uint32_t bits) const { set_flags(flags() | bits); }
    void lower(std::uint32_t bits) const { set_flags(flags() & ~bits); }
    bool has_channel() const { return u8(records::SoundVoiceRecord::channel) != 0xFF; }
    bool has_id() const { return s32(records::SoundVoiceRecord::voice_id) != -1; }
    std::uint32_t synth() const { return u8(records::SoundVoiceRecord::synth_voice); }

    // Operands of the command being executed.
    std::uint32_t b(std::uint32_t k) const { return u8_at(rdram_, cmd_ + k); }
    std::int32_t sb(std::uint32_t k) const { return static_cast<std::int8_t>(b(k)); }
    std::uint32_t half(std::uint32_t at) const { return (b(at) << 8) | b(at + 1); }
    std::uint32_t h0() const { return half(records::MacroCommand::h0); }
    std::uint32_t h12() const { return half(records::MacroCommand::h12); }
    std::uint32_t h4() const { return half(records::MacroCommand::h4); }
    std::uint32_t h6() const { return half(records::MacroCommand::h6); }
    std::uint32_t w1() const { return (h4() << 16) | h6(); }
    void set_b(std::uint32_t k, std::uint32_t x) const { sound::put8(rdram_, cmd_ + k, x); }
    void set_word(std::uint32_t at, std::uint32_t x) const {
        for (std::uint32_t k = 0; k < 4; ++k) set_b(at + k, x >> (24 - 8 * k));
    }
    void set_w0(std::uint32_t x) const { set_word(records::MacroCommand::w0, x); }
    void set_w1(std::uint32_t x) const { set_word(records::MacroCommand::w1, x); }

    // The value a pair (f, i) names: with f controller i of the voice's
    // channel, else variable i & 0x1F (0-15 the voice's, 16-31 global).
    std::int32_t value(std::uint32_t f, std::uint32_t i) const;
    void set_value(std::uint32_t f, std::uint32_t i, std::int32_t x) const;

    // The macro (id, entry) made the running one; false when id names no
    // registered macro (nothing changes).
    bool jump(std::uint32_t id, std::uint32_t entry) const;
    // The command at `entry` of the running macro next.
    void go_to(std::uint32_t entry) const;

    // A duration in voice-clock units: milliseconds, or musical time by the
    // tempo of the voice's player.
    std::uint32_t clock_units(std::uint32_t duration, bool milliseconds) const;
    bool milliseconds() const { return (b(6) & 1) != 0; }

    // Whether the voice owns its channel; the channel's last key made the
    // current note.
    bool owns_channel() const;
    void note_last_key() const;

    // A volume (16.16) through the curve (b0 << 8) | b7, when that names
    // one.
    std::uint32_t through_curve(std::uint32_t volume) const;

    // The voice out of its chain and free.
    void end() const;

    // The wait command on the buffer as it stands; v0 of the wait.
    mips::gpr wait() const;

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    mips::gpr v_, cmd_, scratch_;
};

// The wait command's first word: b0, b1 and b2 cleared, op 4.
inline constexpr std::uint32_t plain_wait = 4;

}  // namespace translated::sound
