// Progress and settings values around the save data: the snapshot of the
// slot's progress bits and the text about bits gained since, the mission's
// set-up values and limits, the volumes handed to the sound code, and the
// menu's counter pair.
#include "frame/frame_services.h"
#include "saves/saves.h"
#include "saves/saves_local.h"
#include "sdk/sdk_format.h"
#include "speech_queue/speech_queue.h"
#include "sound/sound_api.h"
#include "text/text.h"

using namespace translated::records;
using namespace translated::saves;
using mips::addr;
using mips::gpr;
namespace support = translated::support;

namespace {

// One set of progress bits links four functions here. func_80063884 copies the bits under
// slot_progress_bits into this word; func_800638A4 and func_800630C4 later compare the live
// progress word with it, so the copy has to be taken before any bit that should count as new is
// set.
constexpr std::uint32_t snapshot_word = GamePlayState::address + GamePlayState::flags_before_mission;
constexpr std::uint32_t counter_byte = GameProgress::address + GameProgress::menu_mission;
constexpr std::uint32_t level_byte = GameProgress::address + GameProgress::menu_level;

gpr string_number(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t n) {
    return support::call(rdram, ctx, func_8004D09C, {n});
}

}  // namespace

[[gnu::noinline]] void func_80063884(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80063884");
    set_word(rdram, snapshot_word, word_at(rdram, progress_word) & slot_progress_bits);
}

// Takes back what was gained since the snapshot. Bits outside slot_progress_bits pass through, and
// a bit inside survives only if the snapshot has it too. With bits 10 and 12 in the mask and set
// now, and bit 12 alone in the snapshot, bit 10 is cleared. A bit that is clear now is not set
// again from the snapshot.
[[gnu::noinline]] void func_800638A4(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_800638A4");
    const std::uint32_t bits = word_at(rdram, progress_word);
    set_word(rdram, progress_word, (bits & ~slot_progress_bits) | (bits & word_at(rdram, snapshot_word) & slot_progress_bits));
}

[[gnu::noinline]] void func_800638E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800638E0");
    // Only the low byte of the argument counts, so 0x104 acts as 4. Values other than 4 and 9
    // leave the progress word as it was.
    const std::uint32_t which = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    if (which == 4) set_word(rdram, progress_word, word_at(rdram, progress_word) | 1u << 12);
    if (which == 9) set_word(rdram, progress_word, word_at(rdram, progress_word) | 1u << 10);
}

// Returns the text buffer when a bit was gained since the snapshot, and 0 when none was, in which
// case nothing is formatted.
[[gnu::noinline]] void func_800630C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800630C4");
    const support::Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t which = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t gained = word_at(rdram, progress_word) & slot_progress_bits & ~word_at(rdram, snapshot_word);
    const gpr header = string_number(rdram, ctx, which == 4 || which == 9 ? 233 : 232);
    struct Text {
        std::uint32_t bit;
        std::uint32_t string;
    };
    // Where several bits are new, the text of the last one in this order stays.
    static constexpr Text long_texts[] = {{9, 97}, {10, 100}, {12, 103}, {15, 102}, {16, 96}};
    // This table is walked after long_texts and writes to the same buffer: with bits 12 and 11
    // both new, string 103 is formatted first and string 101 then replaces it.
    static constexpr Text short_texts[] = {{11, 101}, {13, 105}, {14, 106}};
    const gpr buffer = addr(progress_text_buffer);
    for (const Text& t : long_texts) {
        if ((gained >> t.bit & 1) == 0) continue;
        const gpr middle = string_number(rdram, ctx, 95);
        const gpr item = string_number(rdram, ctx, t.string);
        // The long format takes three strings, which makes five arguments. The MIPS calling
        // convention passes four in registers, so the item is handed over separately.
        support::call(rdram, ctx, sprintf_vantor, {buffer, addr(progress_text_format), header, middle}, {item});
    }
    for (const Text& t : short_texts) {
        if ((gained >> t.bit & 1) == 0) continue;
        const gpr item = string_number(rdram, ctx, t.string);
        support::call(rdram, ctx, sprintf_vantor, {buffer, addr(progress_short_format), header, item});
    }
    ctx->r[mips::v0] = gained != 0 ? buffer : 0;
}

[[gnu::noinline]] void func_80063F1C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80063F1C");
    const std::uint32_t kind = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t a1 = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    std::uint32_t limit = 0;
    switch (kind) {
    // The second argument matters for kind 0 alone: 1 gives 255, any other value 6.
    case 0: limit = a1 == 1 ? 255 : 6; break;
    case 1: limit = 20; break;
    case 2:
    case 6: limit = 8; break;
    case 3:
    case 4: limit = 6; break;
    case 5: limit = 15; break;
    case 7: limit = 255; break;
    case 8: limit = 10; break;
    default: limit = 0; break;
    }
    ctx->r[mips::v0] = limit;
}

[[gnu::noinline]] void func_80063470(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063470");
    const support::Frame frame(rdram, ctx, 24, 20);
    constexpr std::uint32_t kind = GameProgress::address + GameProgress::scene_variant;
    constexpr std::uint32_t choice = GameProgress::address + GameProgress::option_code;
    set_byte(rdram, GamePlayState::address + GamePlayState::outcome_panel_mark, byte_at(rdram, choice));
    // The result is at most 255, so it fits the byte stored next. Variant 0 with option 1 gives
    // mark 1 and number 255; with option 2, mark 2 and number 6.
    const gpr limit = support::call(rdram, ctx, func_80063F1C, {byte_at(rdram, kind), byte_at(rdram, choice)});
    set_byte(rdram, GamePlayState::address + GamePlayState::outcome_panel_number, mips::lo32(limit));
    set_byte(rdram, GamePlayState::address + GamePlayState::mission_flag_byte_a, 0);
    set_byte(rdram, GamePlayState::address + GamePlayState::mission_flag_byte_b, 0);
    set_byte(rdram, GamePlayState::address + GamePlayState::mission_goal_count, 0);
    clear(rdram, mission_statistics_record, MissionStatistics::size);
}

[[gnu::noinline]] void func_80062EF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80062EF4");
    const support::Frame frame(rdram, ctx, 24, 20);
    // The off bits are dropped first, so that a volume raised from 0 loses its mark.
    std::uint32_t settings = word_at(rdram, settings_word) & ~progress_volume_off;
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
        // Volume i owns bit i + 1: volumes of 127, 0 and 127 set only the value 4. Bit 0 is left
        // alone.
        if (byte_at(rdram, volume_bytes + i) == 0) settings |= 2u << i;
    }
    set_word(rdram, settings_word, settings);
    support::call(rdram, ctx, func_8008D988, {byte_at(rdram, volume_bytes), 0, 1, 0});
    support::call(rdram, ctx, func_8008D988, {byte_at(rdram, volume_bytes + 1), 0, 0, 1});
    support::call(rdram, ctx, func_8005C54C, {byte_at(rdram, volume_bytes + 2)});
    // The word is big-endian, so byte 3 is its low byte, read after the store above.
    support::call(rdram, ctx, func_8008DA28, {byte_at(rdram, settings_word + 3) & progress_audio_mode});
}

// Steps through 26 states: counters 0 to 4 at each of levels 0 to 4, and one extra state. From
// counter 4 at level 0 the next is counter 0 at level 1.
[[gnu::noinline]] void func_80063B10(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80063B10");
    const std::uint32_t counter = (byte_at(rdram, counter_byte) + 1) % 6;
    set_byte(rdram, counter_byte, counter);
    if (counter != 5) return;
    const std::uint32_t level = byte_at(rdram, level_byte);
    if (level < 4) {
        set_byte(rdram, level_byte, level + 1);
        set_byte(rdram, counter_byte, 0);
    } else {
        // The counter stays 5 here, beside level 0. The next call takes (5 + 1) % 6 = 0 and starts
        // again at counter 0, level 0.
        set_byte(rdram, level_byte, 0);
    }
}

[[gnu::noinline]] void func_80063AE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063AE8");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr standard = support::call(rdram, ctx, func_80002DFC, {});
    // Only an answer of exactly 1 gives 1; every other value gives 0.
    ctx->r[mips::v0] = mips::lo32(standard) == 1 ? 1 : 0;
}
