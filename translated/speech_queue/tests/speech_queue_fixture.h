#pragma once
// The speech voices and the request queue over the real speech player: a
// small set of silent clips in the speech file of a fixture archive, the
// image's levels, delays and clip table planted, the music's bus fades and
// the captions logged as the queue asks for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/speech_player_fixture.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"
#include "records/text.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "system/system_files.h"
#include "text/text.h"

namespace speech_queue_test {

using namespace translated::records;

// Bus fades as func_8008DA34 is asked for them: (level, ms, group).
struct Fade {
    std::uint32_t level, ms, group;
    bool operator==(const Fade&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Fade& f) {
    return o << "(" << f.level << ", " << f.ms << ", " << f.group << ")";
}

// A caption shown (string, voice id), or hidden (hide set).
struct Caption {
    std::uint32_t string = 0, id = 0;
    bool hide = false;
    bool operator==(const Caption&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Caption& c) {
    if (c.hide) return o << "hide";
    return o << "show(" << c.string << ", " << c.id << ")";
}

// The image's values, each chosen apart from the others so that a read of
// the wrong one shows.
struct Levels {
    static constexpr float open_divisor = 127.0f;
    static constexpr float open_master = 1.0f;
    static constexpr float step = 2147483648.0f;  // 2^31, the unsigned conversion's
    static constexpr float append_min = 1.0f;
    static constexpr float front_min = 1.5f;
    static constexpr float duck_delay = 0.5f;
    static constexpr float quiet_time = 2.0f;
    static constexpr float flush_fade = 1.0f;
    static constexpr float hold_fade = 0.75f;
    static constexpr float base_divisor = 128.0f;
};

// Clips of the queue's tests and the stream each names in the clip table.
inline constexpr std::uint32_t first_clip = 5, second_clip = 7, last_clip = 755;
inline constexpr std::uint32_t first_stream = 0, second_stream = 1;
inline constexpr std::uint32_t speech_file_name = 0x80531000u;
inline constexpr std::uint32_t out_float = 0x80532000u;
inline constexpr std::uint32_t caption_box = 0x80533000u;  // the message box the captions go to
inline constexpr std::uint32_t no_id = 0xFFFFFFFFu;

// The image's values the queue reads, and its clip table: every clip
// stream 0 but the second and the last.
inline void plant_speech_queue_data(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    std::vector<translated::testing::GameDatum> d = {
        float_datum(SpeechData::open_level_divisor, Levels::open_divisor, "the open level's divisor"),
        float_datum(SpeechData::open_master_level, Levels::open_master, "the open master level"),
        float_datum(SpeechData::append_min_delay, Levels::append_min, "an appended line's least delay"),
        float_datum(SpeechData::front_min_delay, Levels::front_min, "a line put in front's least delay"),
        float_datum(SpeechData::duck_delay, Levels::duck_delay, "the duck's delay"),
        float_datum(SpeechData::quiet_time, Levels::quiet_time, "the quiet time"),
        float_datum(SpeechData::flush_fade, Levels::flush_fade, "the flush's fade"),
        float_datum(SpeechData::hold_fade, Levels::hold_fade, "the hold's fade"),
        float_datum(SpeechData::base_level_divisor, Levels::base_divisor, "the base level's divisor"),
    };
    for (std::uint32_t at : {SpeechData::start_level_step, SpeechData::master_level_step, SpeechData::fade_level_step})
        d.push_back(float_datum(at, Levels::step, "2^31: the unsigned conversion's threshold"));
    for (std::uint32_t c = 0; c < SpeechData::clip_count; ++c) d.push_back({SpeechData::clip_table + 2 * c, first_stream, 2, "stream 0"});
    d.push_back({SpeechData::clip_table + 2 * second_clip, second_stream, 2, "the second clip: stream 1"});
    d.push_back({SpeechData::clip_table + 2 * last_clip, second_stream, 2, "the last clip: stream 1"});
    // What lies before the table: a clip read below 0 would start stream 1.
    d.push_back({SpeechData::clip_table - 2, second_stream, 2, "before the table"});
    translated::testing::plant(rdram, d);
}

class SpeechQueueTest : public speech_test::SpeechPlayerTest {
protected:
    std::vector<speech_test::Clip> clips() override {
        // Long silent lines: each speaks until the test stops it.
        return {{silent(400)}, {silent(304)}};
    }

    static std::vector<std::uint8_t> silent(std::uint32_t frames) {
        speech_test::ClipPacker p;
        for (std::uint32_t n = 0; n < frames; n += 16) p.silence(16);
        return p.bytes();
    }

    void SetUp() override {
        SpeechPlayerTest::SetUp();
        plant_speech_queue_data(rdram);
        // The music's fades and the captions are watched as the queue calls
        // them: the real routines run on.
        active = this;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }

    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        SpeechPlayerTest::TearDown();
    }

public:
    // On the game thread: the voice layer, the file system with the speech
    // file's archive, and the speech opened at the level byte: streamed
    // from the file, or the same clip set loaded whole as bank `source`.
    void open(std::uint32_t level = 127, std::uint32_t source = 0) {
        start_player(false);
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(speech_test::path_text, "speech");
        write_u32(game_mission_file, call_v0(func_80004F24, {speech_test::path_text}));
        write_cstring(speech_file_name, "lines.bin");
        write_u32(SpeechData::source_names + 4 * source, speech_file_name);
        write_u32(message_box, caption_box);
        for (std::uint32_t f = 0; f < MessageBox::size; f += 4) write_u32(caption_box + f, 0);
        write_u16(caption_box + MessageBox::string_id, MessageBox::none);
        write_u32(caption_box + MessageBox::clip, MessageBox::no_clip);
        ASSERT_EQ(call_v0(func_8005B4E0, {source, level}), source);
    }

    std::uint32_t start(std::uint32_t clip, std::uint32_t level) { return call_v0(func_8005B650, {clip, level}); }
    void post(std::uint32_t clip, std::uint32_t level, float delay, std::uint32_t flags) {
        call_v0(func_8005B934, {clip, level, std::bit_cast<std::uint32_t>(delay), flags});
    }
    void push_front(std::uint32_t clip, std::uint32_t level, float delay, std::uint32_t flags) {
        call_v0(func_8005BB58, {clip, level, std::bit_cast<std::uint32_t>(delay), flags});
    }
    void advance(float dt) {
        mips::set_fpr_s(&ctx, 12, dt);
        call(func_8005BD50);
    }
    void master(float m) {
        mips::set_fpr_s(&ctx, 12, m);
        call(func_8005B7DC);
    }

    std::uint32_t slot(std::uint32_t n) const { return read_u32(SpeechState::slot_id(n)); }
    std::uint32_t state_byte(std::uint32_t offset) const { return read_u8(SpeechState::field(offset)); }
    float state_float(std::uint32_t offset) const { return read_float(SpeechState::field(offset)); }
    std::uint32_t ring() const { return read_u16(SpeechState::field(SpeechState::ring_index)); }
    std::uint32_t free_entries() const { return state_byte(SpeechState::free_entries); }
    std::uint32_t current() const { return state_byte(SpeechState::current_slot); }
    // The player's own answers about an id.
    bool playing(std::uint32_t id) { return call_v0(func_8008F39C, {id}) == 1; }
    void end_line(std::uint32_t id) { call_v0(func_8008F30C, {id}); }
    // The stream's volume and pan as the player holds them.
    std::uint32_t volume() const { return byte(translated::records::SpeechStream::voice_volume); }
    std::uint32_t pan() const { return byte(translated::records::SpeechStream::voice_pan); }
    // The caption as the message box holds it: its string and the voice it follows.
    std::uint32_t caption_string() const { return read_u16(caption_box + MessageBox::string_id); }
    std::uint32_t caption_voice() const { return read_u32(caption_box + MessageBox::clip); }
    std::uint32_t settings() const { return read_u32(GameProgress::address + GameProgress::flags); }
    void set_settings(std::uint32_t s) { write_u32(GameProgress::address + GameProgress::flags, s); }

    void invoke(GeneratedFunction* fn) { call(fn); }

    static inline SpeechQueueTest* active = nullptr;
    static void on_routine(const char* name) {
        SpeechQueueTest* t = active;
        if (t == nullptr) return;
        const auto a = [&](int n) { return mips::lo32(t->ctx.r[mips::a0 + n]); };
        const std::string_view routine(name);
        if (routine == "func_8008DA34") t->fades.push_back({a(0), a(1), a(2)});
        if (routine == "func_8004DB74") t->captions.push_back({a(0), a(1), false});
        if (routine == "func_8004DBC4") t->captions.push_back({0, 0, true});
    }

    std::vector<Fade> fades;
    std::vector<Caption> captions;
};

}  // namespace speech_queue_test
