// What a mission script asks of the mission beyond its variables: events
// registered for later (a condition on the variables, or a delay), the
// requests to end the mission or leave it for a named destination, its
// spoken lines, and the overlay's audio requests.
#include "mission_core/mission_core.h"

#include <cstdio>

#include "common/routine_support.h"
#include "mission_frame/mission_frame.h"
#include "mission_music/mission_music.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

// The byte every scripted line carries into the speech queue, and its
// options: queued even while speech is locked, the empty queue's least
// wait, and the player's own flag.
constexpr std::uint32_t script_speech_byte = 0x73;
constexpr std::uint32_t script_speech_options = 0x43;
constexpr std::uint32_t condition_mode_at_least = 0;

// The set-up routines ignore a refused registration: the event would be
// lost without a word.
void registered(RegisterContext* ctx, const char* routine, gpr callback) {
    ctx->r[mips::v0] &= 0xFF;
    if (ctx->r[mips::v0] != 0) return;
    std::printf("[aesk] %s: the event table is full, the event of callback 0x%08X is lost\n", routine, lo32(callback));
    std::fflush(stdout);
}

void request(std::uint8_t* rdram, std::uint32_t bit) {
    const gpr at = addr(CameraGlobals::mission_event_flags);
    mips::sw(rdram, at, mips::lw(rdram, at) | bit);
}

// An end request counts only while the mission runs, and leaves only the
// lines that pass the lock to be spoken.
void end_request(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t bit) {
    if (mips::lw(rdram, addr(CameraGlobals::mission_end_code)) != 0) return;
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    request(rdram, bit);
    support::call(rdram, ctx, func_8005C388, {});
}

void speak(std::uint8_t* rdram, RegisterContext* ctx, gpr clip, gpr wait) {
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, func_8005B934, {clip, script_speech_byte, wait, script_speech_options});
}

// The registers as the caller left them, handed on.
void forward(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn) {
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, fn, {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2], ctx->r[mips::a3]});
}

}  // namespace

void ovl0_func_800B90FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B90FC");
    const gpr callback = ctx->r[mips::a0];
    const gpr threshold = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    mips::sw(rdram, frame.slot(0x10), threshold);
    mips::sw(rdram, frame.slot(0x14), condition_mode_at_least);
    support::call(rdram, ctx, ovl0_func_800EBD1C,
                  {callback, ctx->r[mips::a1] & 0xFF, ctx->r[mips::a2] & 0xFF, ctx->r[mips::a3] & 0xFF});
    registered(ctx, "ovl0_func_800B90FC", callback);
}

void ovl0_func_800B9130(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9130");
    const gpr callback = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, ovl0_func_800EBD9C, {callback, ctx->r[mips::a1]});
    registered(ctx, "ovl0_func_800B9130", callback);
}

void ovl0_func_800B9150(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9150");
    mips::sw(rdram, addr(CameraGlobals::scripted_camera_name), ctx->r[mips::a0]);
    request(rdram, CameraGlobals::event_scripted_camera);
}

void ovl0_func_800B9004(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9004");
    end_request(rdram, ctx, CameraGlobals::event_end_first);
}

void ovl0_func_800B9038(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9038");
    end_request(rdram, ctx, CameraGlobals::event_end_second);
}

void ovl0_func_800B9610(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9610");
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, func_8005C388, {});
}

void ovl0_func_800B95C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B95C4");
    speak(rdram, ctx, ctx->r[mips::a0], support::float_gpr(0.0f));
}

void ovl0_func_800B95E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B95E8");
    speak(rdram, ctx, ctx->r[mips::a0], ctx->r[mips::a1]);
}

void ovl0_func_800B962C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B962C");
    forward(rdram, ctx, ovl0_func_800E1230);
}

void ovl0_func_800B9648(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9648");
    forward(rdram, ctx, ovl0_func_800E141C);
}

void ovl0_func_800B9664(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9664");
    forward(rdram, ctx, ovl0_func_800E1794);
}
