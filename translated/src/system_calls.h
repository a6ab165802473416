#pragma once
// What the system group's routines share: their stack frames, calls with
// arguments in a0..a3, the stop on a record the game never makes, and the
// job look-up.
#include <cstdint>
#include <initializer_list>

#include "vantor/context.h"
#include "vantor/translated.h"

namespace translated::system {

// A routine's own frame: sp moves down on entry and back on return, and
// sp+16 up are the words it passes to its callees.
class Frame {
public:
    Frame(RegisterContext* ctx, std::int32_t size) : ctx_(ctx), size_(size) {
        ctx_->r[mips::sp] = mips::addu(ctx_->r[mips::sp], -size_);
    }
    ~Frame() { ctx_->r[mips::sp] = mips::addu(ctx_->r[mips::sp], size_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    mips::gpr slot(std::int32_t offset) const { return ctx_->r[mips::sp] + offset; }

private:
    RegisterContext* ctx_;
    std::int32_t size_;
};

// Words of the game's fixed records, by their literal addresses.
inline std::uint32_t load(std::uint8_t* rdram, std::uint32_t address) {
    return mips::load_u32(rdram, mips::addr(address));
}
inline void store(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::store_u32(rdram, mips::addr(address), value);
}

// Calls fn with the given a0, a1, ... and returns v0.
mips::gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn,
               std::initializer_list<mips::gpr> args);

// A record that leaves RDRAM or a job id that names no job: the game would
// crash there, so the port stops with the place.
[[noreturn]] void stop(const char* routine, const char* what, std::uint32_t value);

// Stops unless the size bytes at address lie in RDRAM.
mips::gpr checked(const char* routine, mips::gpr address, std::uint32_t size);

// The job record with this id.
mips::gpr find_job(std::uint8_t* rdram, const char* routine, mips::gpr id);

// Receives on the job's own queue until a message whose halfword at field is
// value arrives, and returns it; other messages go back to the queue's tail.
mips::gpr await_message(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr job,
                        std::uint32_t field, std::uint32_t value);

}  // namespace translated::system
