/*
 * Finds players by handle, steps their clocks and relinks note records, working on records held in
 * emulated RDRAM. compute_step stores a step and a look-ahead in the player; advance_clock and due
 * read them back, so a change of tempo or speed has no effect on them until compute_step runs
 * again. The note lists are doubly linked through 32-bit emulated addresses, with 0 for no
 * neighbour. Bad sequence data gets a printed line and is skipped, while a broken note list stops
 * the run.
 */
#include "music/music_support.h"

#include <cstdio>

#include "records/addresses.h"
#include "halden/reported_once.h"
#include "sound/sound_api.h"

namespace translated::music {

using records::MusicClock;
using records::MusicPlayer;
using records::NoteNode;

std::int32_t player_of(std::uint8_t* rdram, mips::gpr handle) {
    const std::uint32_t h = mips::lo32(handle) & MusicPlayer::handle_mask;
    for (std::uint32_t n = 0; n < MusicPlayer::count; ++n) {
        // The free byte is tested as well as the handle, because a released record may still hold
        // its old handle word.
        const mips::gpr p = player_record(n);
        if (u8_at(rdram, p + MusicPlayer::free) == 0 && u32_at(rdram, p + MusicPlayer::handle) == h)
            return static_cast<std::int32_t>(n);
    }
    return -1;
}

bool readable(mips::gpr address, std::uint32_t size) { return mips::in_rdram(address, size); }

void say(const char* routine, const char* what, std::uint32_t value, const char* consequence) {
    // Random or broken data can fail on every tick: each line is said once,
    // and a run says at most this many.
    constexpr std::size_t most = 32;
    // Shared by all callers for the life of the process. The finished line is the key, so the same
    // complaint about another address counts as new.
    static vantor::ReportedOnce said;
    char line[256];
    std::snprintf(line, sizeof line, "[aesk] %s: %s 0x%08X; %s\n", routine, what, value, consequence);
    if (!said.first(line, most + 1)) return;
    std::fputs(line, stdout);
    if (said.size() > most) std::fputs("[aesk] music: further lines on bad music data are not shown\n", stdout);
    std::fflush(stdout);
}

bool data_at(const char* routine, const char* what, mips::gpr address, std::uint32_t size, const char* consequence) {
    if (readable(address, size)) return true;
    say(routine, what, mips::lo32(address), consequence);
    return false;
}

void compute_step(std::uint8_t* rdram, mips::gpr player, std::uint32_t zero_break) {
    using records::AudioDriver;
    const std::uint32_t samples = u32_at(rdram, mips::addr(AudioDriver::samples_per_tick));
    const std::uint32_t rate = u32_at(rdram, mips::addr(AudioDriver::voice_output_rate));
    // The tick's length in seconds as a 16.16 fraction: 320 samples at 32000 give 655. A rate of
    // zero ends in the zero_break code.
    const std::uint32_t q = mips::lo32(mips::div_checked(mips::sx32(samples << 16), mips::sx32(rate), zero_break).lo);
    const std::uint32_t r = (u32_at(rdram, player + MusicPlayer::tempo) * 3072u) / 60u;
    const std::uint32_t t = r * q;
    // The factor 8 within 3072 keeps three more bits through the division by 60 and is shifted out
    // here. With q = 655, tempo 120 and speed 256, r is 6144 and u is 128778240: 7 whole ticks,
    // fraction 44288, look-ahead 3. Products wrap at 32 bits.
    const std::uint32_t u = (t >> 3) * u16_at(rdram, player + MusicPlayer::speed);
    put32(rdram, player + MusicPlayer::step_fraction, (u >> 8) & 0xFFFF);
    put32(rdram, player + MusicPlayer::step_ticks, u >> 24);
    put32(rdram, player + MusicPlayer::look_ahead, (u >> 24) >> 1);
}

void advance_clock(std::uint8_t* rdram, mips::gpr player, mips::gpr clock) {
    // Both fractions are below 0x10000, so the carry is 0 or 1: 0xC000 + 0x8000 leaves 0x4000 and
    // adds one tick.
    const std::uint32_t sum = u32_at(rdram, clock + MusicClock::fraction) + u32_at(rdram, player + MusicPlayer::step_fraction);
    put32(rdram, clock + MusicClock::fraction, sum & 0xFFFF);
    put32(rdram, clock + MusicClock::ticks,
          u32_at(rdram, clock + MusicClock::ticks) + u32_at(rdram, player + MusicPlayer::step_ticks) + (sum >> 16));
}

bool due(std::uint8_t* rdram, mips::gpr player, mips::gpr clock, std::uint32_t time) {
    return time <= u32_at(rdram, clock + MusicClock::ticks) + u32_at(rdram, player + MusicPlayer::look_ahead);
}

mips::gpr checked_node(const char* routine, mips::gpr node) {
    // Unsigned subtraction turns an address below the pool into a huge offset, so one comparison
    // covers both ends.
    const std::uint32_t offset = mips::lo32(node) - NoteNode::pool;
    if (offset >= NoteNode::size * NoteNode::count || offset % NoteNode::size != 0)
        support::stop(routine, "note list reaches a record outside the node pool at", mips::lo32(node));
    return node;
}

void unlink(std::uint8_t* rdram, mips::gpr head, mips::gpr node) {
    const std::uint32_t next = u32_at(rdram, node + NoteNode::next), previous = u32_at(rdram, node + NoteNode::previous);
    // A node with no previous is taken to be the first of the list at head, so head must belong to
    // the list that holds the node.
    if (previous != 0) put32(rdram, mips::addr(previous) + NoteNode::next, next);
    else put32(rdram, head, next);
    if (next != 0) put32(rdram, mips::addr(next) + NoteNode::previous, previous);
    put32(rdram, node + NoteNode::next, 0);
    put32(rdram, node + NoteNode::previous, 0);
}

void push(std::uint8_t* rdram, mips::gpr head, mips::gpr node) {
    // The node's old links are overwritten, so it must already be off any other list.
    const std::uint32_t first = u32_at(rdram, head);
    put32(rdram, node + NoteNode::previous, 0);
    put32(rdram, node + NoteNode::next, first);
    if (first != 0) put32(rdram, mips::addr(first) + NoteNode::previous, mips::lo32(node));
    put32(rdram, head, mips::lo32(node));
}

void free_list(std::uint8_t* rdram, const char* routine, mips::gpr head) {
    const std::uint32_t first = u32_at(rdram, head);
    if (first == 0) return;
    mips::gpr last = checked_node(routine, mips::addr(first));
    for (std::uint32_t walked = 1; u32_at(rdram, last + NoteNode::next) != 0; ++walked) {
        // The first node counts as 1, so a list that still goes on after as many nodes as the pool
        // holds must repeat one.
        if (walked >= NoteNode::count) support::stop(routine, "note list runs in a circle through", mips::lo32(last));
        last = checked_node(routine, mips::addr(u32_at(rdram, last + NoteNode::next)));
    }
    const mips::gpr free_head = mips::addr(NoteNode::free_head);
    const std::uint32_t old = u32_at(rdram, free_head);
    put32(rdram, last + NoteNode::next, old);
    if (old != 0) put32(rdram, mips::addr(old) + NoteNode::previous, mips::lo32(last));
    put32(rdram, free_head, first);
    put32(rdram, head, 0);
}

void fade_bus(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t level, std::uint32_t ms, std::uint32_t bus,
              std::uint32_t action, mips::gpr handle) {
    support::Frame frame(rdram, ctx, 24, 20);
    // handle is the fifth argument and travels apart from the four before it.
    support::call(rdram, ctx, func_8008376C, {level, ms, bus, action}, {handle});
}

bool audio_initialised(std::uint8_t* rdram) {
    return u8_at(rdram, mips::addr(records::AudioDriver::initialised)) != 0;
}

}  // namespace translated::music
