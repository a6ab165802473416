#pragma once
// What every group's routines share: their stack frames, calls with
// arguments in a0..a3 and at sp+16 up, the game's one-token locks, words of
// the game's fixed records by literal address, and the stop on a record the
// game never makes.
#include <atomic>
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "halden/console_rdram.h"
#include "halden/context.h"
#include "halden/translated.h"

namespace translated::support {

// A routine's own frame: sp moves down on entry and back on return, and
// sp+16 up are the words it passes to its callees. A routine that calls
// others keeps ra in its frame: given ra's slot, the frame stores ra there on
// entry and loads it back on return.
class Frame {
public:
    Frame(RegisterContext* ctx, std::int32_t size) : ctx_(ctx), size_(size) {
        ctx_->r[mips::sp] = mips::addu(ctx_->r[mips::sp], -size_);
    }
    Frame(std::uint8_t* rdram, RegisterContext* ctx, std::int32_t size, std::int32_t ra_slot)
        : Frame(ctx, size) {
        rdram_ = rdram;
        ra_slot_ = ra_slot;
        mips::sw(rdram_, slot(ra_slot_), ctx_->r[mips::ra]);
    }
    ~Frame() {
        if (rdram_ != nullptr) ctx_->r[mips::ra] = mips::lw(rdram_, slot(ra_slot_));
        ctx_->r[mips::sp] = mips::addu(ctx_->r[mips::sp], size_);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    mips::gpr slot(std::int32_t offset) const { return ctx_->r[mips::sp] + offset; }

private:
    RegisterContext* ctx_;
    std::int32_t size_;
    std::uint8_t* rdram_ = nullptr;
    std::int32_t ra_slot_ = 0;
};

// Words of the game's fixed records, by their literal addresses.
inline std::uint32_t load(std::uint8_t* rdram, std::uint32_t address) {
    return mips::load_u32(rdram, mips::addr(address));
}
inline void store(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::store_u32(rdram, mips::addr(address), value);
}

// Floats and doubles of records and of the game image, and a float that
// o32 passes as its bits in an integer register.
inline float load_float(std::uint8_t* rdram, mips::gpr address) {
    return std::bit_cast<float>(mips::load_u32(rdram, address));
}
inline void store_float(std::uint8_t* rdram, mips::gpr address, float value) {
    mips::store_u32(rdram, address, std::bit_cast<std::uint32_t>(value));
}
inline double load_double(std::uint8_t* rdram, mips::gpr address) {
    return std::bit_cast<double>(mips::load_u64(rdram, address));
}
inline void store_double(std::uint8_t* rdram, mips::gpr address, double value) {
    mips::store_u64(rdram, address, std::bit_cast<std::uint64_t>(value));
}
inline float image_float(std::uint8_t* rdram, std::uint32_t address) { return load_float(rdram, mips::addr(address)); }
inline double image_double(std::uint8_t* rdram, std::uint32_t address) { return load_double(rdram, mips::addr(address)); }
inline float gpr_float(mips::gpr value) { return std::bit_cast<float>(mips::lo32(value)); }
inline mips::gpr float_gpr(float value) { return mips::sx32(std::bit_cast<std::uint32_t>(value)); }

// The caller's word at sp+16+4*index: the fifth argument and those after it.
inline mips::gpr stack_arg(std::uint8_t* rdram, RegisterContext* ctx, int index) {
    return mips::lw(rdram, ctx->r[mips::sp] + 16 + 4 * index);
}

// Puts the given values in a0, a1, ... for a call.
inline void set_args(RegisterContext* ctx, std::initializer_list<mips::gpr> args) {
    int reg = mips::a0;
    for (mips::gpr value : args) ctx->r[reg++] = value;
}

// Calls fn with the given a0, a1, ... and returns v0. In the header, as the
// game's many short calls in long loops (a glyph's lookups) would otherwise
// pay a host call of their own each.
inline mips::gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn,
                      std::initializer_list<mips::gpr> args) {
    set_args(ctx, args);
    fn(rdram, ctx);
    return ctx->r[mips::v0];
}

// The same with more words at sp+16 up, in the frame the caller has opened.
mips::gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn,
               std::initializer_list<mips::gpr> args, std::initializer_list<mips::gpr> stack_words);

// The result registers a caller can read after a call by address.
enum class ResultRegister : std::uint8_t { v0, v1, f0 };

// Told of every result a caller reads after a call by address, with the
// routine's address; none by default. Test support sets one to hold callers
// to what the routine they call is known to return.
using ResultListener = void (*)(std::uint32_t vram, ResultRegister reg);
void set_result_listener(ResultListener listener);
extern std::atomic<ResultListener> result_listener;

// What a call by address left in v0 and v1, read the way a caller reads it:
// as v0 when taken as a register value, or by name.
class CallResult {
public:
    CallResult(std::uint32_t vram, mips::gpr v0, mips::gpr v1) : vram_(vram), v0_(v0), v1_(v1) {}
    operator mips::gpr() const { return v0(); }
    mips::gpr v0() const {
        heard(ResultRegister::v0);
        return v0_;
    }
    mips::gpr v1() const {
        heard(ResultRegister::v1);
        return v1_;
    }

private:
    void heard(ResultRegister reg) const {
        if (ResultListener l = result_listener.load(std::memory_order_relaxed)) l(vram_, reg);
    }
    std::uint32_t vram_;
    mips::gpr v0_, v1_;
};

// The same through the function lookup, for a routine known only by its
// emulated address.
CallResult call_address(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t vram,
                        std::initializer_list<mips::gpr> args);

// The same for a routine whose result is a float in f0.
float call_address_float(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t vram,
                         std::initializer_list<mips::gpr> args);

// Calls fn with x in f12 and returns f0, as the float routines take one float.
inline float call_float(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, float x) {
    mips::set_fpr_s(ctx, 12, x);
    fn(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

// The game's locks are message queues holding one token: taking one waits
// for the token, releasing one puts it back.
void take_lock(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr queue);
void release_lock(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr queue);

// The low 32 bits of the OS time, as the game keeps its start times and
// intervals.
mips::gpr os_time_low(std::uint8_t* rdram, RegisterContext* ctx);

// A record that leaves RDRAM or an id that names nothing: the game would
// crash there, so the port stops with the place.
[[noreturn]] void stop(const char* routine, const char* what, std::uint32_t value);

// Stops unless the size bytes at address lie in the console's RDRAM (the
// 8 MiB the runtime gives the game): a bad record stops there, never reading
// the host memory that the window holds above it.
inline mips::gpr checked(const char* routine, mips::gpr address, std::uint32_t size) {
    if (!vantor::in_console_rdram(address, size)) [[unlikely]]
        stop(routine, "record outside RDRAM at", mips::lo32(address));
    return address;
}

// A game allocation's result: true when the heap served it. A block of 0
// prints one line naming the routine and the size, once per routine; the
// caller then makes nothing (a task handler ends its own task), never
// writing through the 0.
bool allocated(const char* routine, mips::gpr block, std::uint32_t size);

}  // namespace translated::support
