#pragma once
// What the positional sound's tests share: listener and emitter records
// written field by field, the listener calls, the 3D values of a source,
// and an effect whose voices last for the emitters to start.
#include <cstdint>
#include <initializer_list>

#include "aesk_testing/translated/audio_game_data.h"
#include "halden/sections.h"
#include "sound/sound_handles.h"
#include "sound/sound_positional.h"
#include "aesk_testing/translated/sound_fixture.h"

namespace sound_test {

struct Vec {
    float x = 0, y = 0, z = 0;
};

// The 3D values of a source, as func_80085270 leaves them.
struct Values {
    float volume, doppler, side, height, front;
};

struct ListenerSetup {
    Vec position, velocity, forward{0, 0, 1}, up{0, 1, 0};
    float front = 10, back = 5, speed = 340;
    std::uint32_t flags = 0, volume = 127;
};

struct EmitterSetup {
    Vec position, velocity;
    float max = 12, loud = 1, quiet = 0, roll = 0;
    std::uint32_t flags = 0;
};

class PositionalTest : public SoundTest {
protected:
    static constexpr std::uint32_t scratch = 0x80480000u, vectors = 0x80481000u;
    static constexpr std::uint32_t effect = 9, sound = 90;

    void SetUp() override {
        SoundTest::SetUp();
        translated::testing::plant_positional_sound_data(rdram);
        write_u32(PositionalSound::emitters, 0);
        write_u32(PositionalSound::listeners, 0);
    }

    void vec(std::uint32_t at, Vec v) {
        write_float(at, v.x), write_float(at + 4, v.y), write_float(at + 8, v.z);
    }
    Vec vec_at(std::uint32_t at) { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }

    // func_80086074 on a game thread; v0.
    std::uint32_t add_listener(std::uint32_t at, const ListenerSetup& s) {
        vec(vectors, s.position), vec(vectors + 16, s.velocity), vec(vectors + 32, s.forward), vec(vectors + 48, s.up);
        return v0_of(func_80086074, {at, vectors, vectors + 16, vectors + 32},
                     {vectors + 48, bits(s.front), bits(s.back), bits(s.speed), s.flags, s.volume});
    }
    std::uint32_t update_listener(std::uint32_t at, const ListenerSetup& s) {
        vec(vectors, s.position), vec(vectors + 16, s.velocity), vec(vectors + 32, s.forward), vec(vectors + 48, s.up);
        return v0_of(func_80086234, {at, vectors, vectors + 16, vectors + 32}, {vectors + 48, s.volume});
    }

    void write_emitter(std::uint32_t at, const EmitterSetup& s) {
        write_u32(at + SoundEmitter::flags, s.flags);
        vec(at + SoundEmitter::position, s.position);
        vec(at + SoundEmitter::velocity, s.velocity);
        write_float(at + SoundEmitter::max_distance, s.max);
        write_float(at + SoundEmitter::loud_level, s.loud);
        write_float(at + SoundEmitter::quiet_level, s.quiet);
        write_float(at + SoundEmitter::roll_off, s.roll);
    }

    // func_80085270 with the outputs preset to `before`.
    Values model(std::uint32_t emitter, Values before = {7, 7, 7, 7, 7}) {
        const float in[5] = {before.volume, before.doppler, before.side, before.height, before.front};
        for (std::uint32_t k = 0; k < 5; ++k) write_float(scratch + 4 * k, in[k]);
        set_args({emitter, scratch, scratch + 4, scratch + 8});
        set_stack_arg(0, scratch + 12), set_stack_arg(1, scratch + 16);
        call(func_80085270);
        return {read_float(scratch), read_float(scratch + 4), read_float(scratch + 8), read_float(scratch + 12),
                read_float(scratch + 16)};
    }

    // An effect whose voice waits for as long as nothing ticks it.
    void plant_effect() {
        reset_voices();
        program(sound, {wait_ms(SoundMacros::wait_forever), end_macro()});
        effects(1, {{effect, sound, 32, 50, 100, 64, 60}});
    }

    // The channel of no player that a handle's first voice drives.
    std::uint32_t channel_of(std::uint32_t handle) { return v0_of(func_8008AA04, {handle}) & 0xFF; }
    std::uint32_t controller(std::uint32_t handle, std::uint32_t c) {
        return read_u8(ChannelControllers::sets_base + 8 * ChannelControllers::set_size +
                       ChannelControllers::size * channel_of(handle) + c);
    }
    std::uint32_t pitch_pair(std::uint32_t handle) { return controller(handle, 0x84) << 7 | controller(handle, 0x85); }

    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
};

}  // namespace sound_test
