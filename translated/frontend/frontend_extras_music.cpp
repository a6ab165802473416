// The extras screen's music player: the named list it steps through, the
// pairs that give a music file its sound bank, the loader job that loads
// a piece in the background and the switch that fades the old piece out,
// has the new one loaded and starts it.
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "frontend/frontend_extras.h"
#include "heap/heap.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "records/audio.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "system/system_jobs.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::records;

namespace {

using X = ExtrasScreen;
using M = MusicEntry;

constexpr const char* screen = "ovl1_func_800B9EA0";

// A mod's list may hold more entries than the table has room for, or a
// selection may point past it: the entry is read only inside the table.
gpr entry_at(std::uint32_t entry) {
    if (entry >= M::count) translated::support::stop(screen, "music list entry outside the list", entry);
    return addr(M::at(entry));
}

bool name_empty(std::uint8_t* rdram, std::uint32_t entry) {
    const gpr name = mips::lw(rdram, entry_at(entry) + M::name);
    return mips::lbu(rdram, checked(screen, name, 1)) == 0;
}

gpr job_id(std::uint8_t* rdram) { return mips::lw(rdram, addr(main_job_id)); }

}  // namespace

namespace translated::frontend {

std::uint32_t last_music_entry(std::uint8_t* rdram) {
    // The walk stops at the table's end as at an empty name.
    std::uint32_t n = 0;
    while (n < M::count && !name_empty(rdram, n)) ++n;
    return (n - 1) & 0xFF;
}

std::uint32_t next_music_entry(std::uint8_t* rdram, std::uint32_t entry) {
    const std::uint32_t next = (entry + 1) & 0xFF;
    return next >= M::count || name_empty(rdram, next) ? 0 : next;
}

std::uint32_t previous_music_entry(std::uint8_t* rdram, std::uint32_t entry) {
    return entry == 0 ? last_music_entry(rdram) : (entry - 1) & 0xFF;
}

std::uint32_t music_bank(std::uint8_t* rdram, std::uint32_t file) {
    for (std::uint32_t k = 0; k < MusicBankPair::count; ++k) {
        const gpr pair = addr(MusicBankPair::at(k));
        if (mips::lo32(mips::lh(rdram, pair + MusicBankPair::file)) == file)
            return mips::lo32(mips::lh(rdram, pair + MusicBankPair::bank));
    }
    return X::no_bank;
}

void music_switch_step(std::uint8_t* rdram, RegisterContext* ctx, MusicSwitch& m) {
    const gpr handle = mips::lw(rdram, addr(X::music));
    switch (m.state) {
        case MusicSwitch::loading:
            if (call(rdram, ctx, func_800075F4, {job_id(rdram)}) != 0) {
                m.request = X::no_request;
                const gpr slot = call(rdram, ctx, func_8005B468, {m.file});
                const gpr playing = call(rdram, ctx, func_800847E8, {mips::sx32(m.bank), m.file, slot, 0});
                mips::sw(rdram, addr(X::music), playing);
                call(rdram, ctx, func_8007DF44, {X::fade_level, X::fade_in, playing, 0});
                m.state = MusicSwitch::idle;
            }
            break;
        case MusicSwitch::fading: {
            if (call(rdram, ctx, func_8007DED4, {handle}) != 0) break;
            m.bank = X::no_bank;
            call(rdram, ctx, func_8007DC6C, {handle});
            m.file = mips::lo32(mips::lw(rdram, entry_at(m.request) + M::file));
            m.bank = music_bank(rdram, m.file);
            call(rdram, ctx, func_8005B3B0, {mips::sx32(X::no_bank)});
            m.state = MusicSwitch::loading;
            call(rdram, ctx, func_80084624, {});
            const gpr request = call(rdram, ctx, func_800020C0, {X::request_size, 0});
            if (!translated::support::allocated(screen, request, X::request_size)) {
                // No request reaches the loader, so no reply will come: the
                // player goes back to idle, silent, and can be asked again.
                m.request = X::no_request;
                m.state = MusicSwitch::idle;
                break;
            }
            for (std::uint32_t b = 0; b < X::request_size; b += 4) mips::sw(rdram, request + b, 0);
            mips::sw(rdram, request + LoaderRequest::sound_set, mips::sx32(m.bank));
            mips::sw(rdram, request + LoaderRequest::data_file, m.file);
            mips::sw(rdram, request + LoaderRequest::reply_to, job_id(rdram));
            call(rdram, ctx, func_800076A8, {job_id(rdram), mips::lw(rdram, addr(X::loader_job)), request, 0});
            break;
        }
        default:
            if (m.request != X::no_request) {
                call(rdram, ctx, func_8007DF44, {0, X::fade_out, handle, 1});
                m.state = MusicSwitch::fading;
            }
            break;
    }
}

}  // namespace translated::frontend

void ovl1_func_800BB5FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB5FC");
    const Frame frame(rdram, ctx, 0x18, 0x14);
    translated::frontend_shared::open_menu_sounds(rdram, ctx, X::sound_bank, job_id(rdram), X::music_file);
    translated::frontend_shared::start_menu_echo(rdram, ctx, X::sound, 155, 65);
}

void ovl1_func_800BC550(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC550");
    const gpr priority = ctx->r[mips::a0];
    const Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr id = call(rdram, ctx, func_80007358, {X::loader_kind, X::loader_stack, priority, loader_job_entry});
    mips::sw(rdram, addr(X::loader_job), id);
    call(rdram, ctx, func_800074CC, {id});
}

void ovl1_func_800BC58C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC58C");
    const Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr id = mips::lw(rdram, addr(X::loader_job));
    if (mips::lo32(id) != 0xFFFFFFFFu) call(rdram, ctx, func_800077EC, {id});
}
