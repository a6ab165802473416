#pragma once
// Recording stand-ins for routines that are not written yet: each is made
// from its routine's entry in the contract table and bound at the routine's
// address (main segment, or an overlay it is then resident in), logs its
// call in one log that every stand-in shares, and returns the results its
// script gives. A stand-in that reads a register its contract does not name,
// or a caller that reads a result its contract does not set, fails the test
// naming the routine and the register. Neighbours that exist are never stood
// in for: a stand-in at a routine that has landed fails, unless the test
// says why it isolates that routine.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/stand_in_contracts.h"
#include "common/routine_support.h"
#include "sections/code_sections.h"
#include "halden/context.h"

namespace translated::testing {

// Copies size bytes of the record whose address is in argument register
// a0 + arg (0..3) at the time of the call.
struct RecordCopy {
    int arg;
    std::uint32_t size;
};

// The registers of one call as its stand-in may touch them: the arguments
// its contract names, and the results it sets.
class StandInRegisters {
public:
    // reads and sets: the registers the contract names, as Register bits;
    // with no contract every register may be touched.
    StandInRegisters(RegisterContext* ctx, const StandInContract* contract, const std::string& name, std::uint16_t reads,
                     std::uint16_t sets)
        : ctx_(ctx), contract_(contract), name_(name), reads_(reads), sets_(sets) {}

    mips::gpr a(int i) const;        // a0 + i
    float a_float(int i) const;      // a0 + i holding a float's bits
    // a0 + i holding the address of a record of size bytes; one outside
    // RDRAM fails the test and gives 0, for the stand-in to do nothing.
    mips::gpr record(int i, std::uint32_t size) const;
    float f12() const;
    float f14() const;
    void set_v0(mips::gpr value);
    void set_v1(mips::gpr value);
    void set_f0(float value);

private:
    void read(Register reg) const {
        if ((reads_ & reg) == 0) unnamed_read(reg);
    }
    void set(Register reg) const {
        if ((sets_ & reg) == 0) unnamed_set(reg);
    }
    [[gnu::noinline]] void unnamed_read(Register reg) const;
    [[gnu::noinline]] void unnamed_set(Register reg) const;
    RegisterContext* ctx_;
    const StandInContract* contract_;  // none: a landed routine stood in for, unchecked
    const std::string& name_;
    std::uint16_t reads_, sets_;  // the registers the contract names, as Register bits
};

using StandInAct = std::function<void(std::uint8_t* rdram, StandInRegisters& regs)>;

struct StandInSpec {
    std::string name;  // in the log
    std::uint32_t vram;
    Section section = section_main;
    std::uint32_t stack_words = 0;  // logged words from sp+16 up
    std::vector<RecordCopy> copies;
    // Results in turn, the last one repeating; none gives 0.
    std::vector<std::uint32_t> v0;
    std::vector<float> f0;
    // What the routine does to RDRAM and its results, run after the call is
    // logged and the scripted results are set.
    StandInAct act;
};

// What a register the routine's contract does not name is logged as.
inline constexpr std::uint32_t unnamed_register = 0xBAADF00Du;

struct StandInCall {
    std::string name;
    std::uint32_t a[4];
    float f12;
    float f14;
    std::vector<std::uint32_t> stack;
    std::vector<std::vector<std::uint8_t>> records;
};

class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // The entry to hand a CodeBinder, made from the routine's entry in the
    // contract table; main-segment ones may also be bound at once with
    // bind().
    FunctionEntry add(StandInSpec spec);
    // The same with a contract of the test's own, for the tests of the
    // stand-ins themselves.
    FunctionEntry add(StandInSpec spec, const StandInContract& contract);
    // A stand-in at a routine that has landed, for a test that isolates the
    // code around it: the reason is logged, and its registers go unchecked.
    FunctionEntry add_in_place_of_landed(StandInSpec spec, std::string reason);
    std::vector<FunctionEntry> entries() const;
    // Binds every main-segment stand-in by address for the rest of the test
    // (bind_test_routine), for tests without a CodeBinder.
    void bind() const;

    // A call that the test observes some other way (through a hook) joins
    // the same log.
    void note(std::string name, std::uint8_t* rdram, RegisterContext* ctx);
    // The same with copies of the records its arguments point at.
    void note(std::string name, std::uint8_t* rdram, RegisterContext* ctx, const std::vector<RecordCopy>& copies);

    const std::vector<StandInCall>& log() const { return log_; }
    // "name(a0, a1, ...)" with as many arguments as given, for traces.
    std::vector<std::string> trace(int args = 3) const;
    void clear();

    static constexpr std::size_t capacity = 64;

    // Called by the bound functions.
    void run(std::size_t index, std::uint8_t* rdram, RegisterContext* ctx);
    // Called when a caller reads a result of a call by address.
    void heard(std::uint32_t vram, support::ResultRegister reg) const;

private:
    struct Entry {
        StandInSpec spec;
        StandInContract contract;
        bool checked;  // false: a landed routine stood in for, with its reason
        std::uint16_t reads, sets;  // the contract's registers as Register bits, all when unchecked
        std::size_t calls = 0;
        std::uint64_t last_run = 0;  // the count of stand-in runs at its latest, 0 before
    };
    FunctionEntry add(StandInSpec spec, const StandInContract* contract, const std::string& landed_reason);
    void record(const std::string& name, std::uint8_t* rdram, RegisterContext* ctx, const Entry* entry);
    static void copy_records(StandInCall& call, const std::vector<RecordCopy>& copies, const std::string& name, std::uint8_t* rdram,
                             RegisterContext* ctx);

    std::vector<Entry> entries_;
    std::vector<StandInCall> log_;
    // Calls cleared from the log, kept so that a test calling stand-ins in a
    // loop logs into storage it already has.
    std::vector<StandInCall> spare_;
    std::uint64_t runs_ = 0;
};

// Binds a test's own routine at the address of a routine that has landed,
// for a test that isolates the code around it: the reason is logged, and an
// address with no routine fails (a routine not written yet is stood in for
// through StandIns, from its contract).
void bind_in_place_of_landed(std::uint32_t vram, GeneratedFunction* function, const std::string& reason);

}  // namespace translated::testing
