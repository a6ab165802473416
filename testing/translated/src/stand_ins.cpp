/*
 * Puts test functions in the place of routines that translated code calls, logs the calls, and
 * checks register use against each routine's contract. add stores an entry and returns a
 * trampoline fixed to that entry's index; a call to it goes through the global active to run,
 * which logs the arguments, sets the results and then calls the entry's own action. Reads of
 * results come back through the result listener to heard. One StandIns may be alive at a time, and
 * it must outlive the calls to its trampolines. Breaches of a contract are non-fatal test
 * failures, so the test carries on after them.
 */
#include "aesk_testing/translated/stand_ins.h"

#include "aesk_testing/translated/code_binder.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <limits>
#include <utility>

#include "records/addresses.h"
#include "halden/sections.h"
#include "halden/translated.h"

namespace translated::testing {

namespace {

// Trampolines and the result listener are plain functions that carry no object, so they find the
// current StandIns here. The constructor sets it and the destructor clears it.
StandIns* active = nullptr;

template <std::size_t I>
void trampoline(std::uint8_t* rdram, RegisterContext* ctx) {
    if (active == nullptr) {
        std::fprintf(stderr, "stand-in %zu called with no stand-ins set up\n", I);
        std::abort();
    }
    active->run(I, rdram, ctx);
}

template <std::size_t... I>
constexpr std::array<GeneratedFunction*, sizeof...(I)> make_trampolines(std::index_sequence<I...>) {
    return {trampoline<I>...};
}

// The table is built at compile time with one function per possible entry, so its size is the hard
// limit that add enforces.
constexpr auto trampolines = make_trampolines(std::make_index_sequence<StandIns::capacity>{});

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

void heard_by_active(std::uint32_t vram, support::ResultRegister reg) {
    if (active != nullptr) active->heard(vram, reg);
}

// Relies on the bits for a0 to a3 being consecutive: i = 2 gives the bit two places above reg_a0.
// i must be 0 to 3.
constexpr Register argument_register(int i) { return static_cast<Register>(reg_a0 << i); }

Register result_register(support::ResultRegister reg) {
    switch (reg) {
    case support::ResultRegister::v0: return reg_v0;
    case support::ResultRegister::v1: return reg_v1;
    case support::ResultRegister::f0: return reg_f0;
    }
    return reg_v0;
}

// Left in the results the routine does not set, so that a caller reading
// one sees no plausible value.
constexpr mips::gpr unset_result = mips::sx32(unnamed_register);

// Folds the list of uses into one bit set, so run and record can test a register with a single
// AND. Naming a register twice changes nothing.
std::uint16_t mask(std::span<const RegisterUse> uses) {
    std::uint16_t m = 0;
    for (const RegisterUse& u : uses) m |= u.reg;
    return m;
}

}  // namespace

// Dereferences contract_, which run passes as null for an unchecked entry. Such an entry carries
// the mask 0xFFFF, with every register bit set.
void StandInRegisters::unnamed_read(Register reg) const {
    ADD_FAILURE() << "the stand-in " << name_ << " reads " << register_name(reg) << ", which " << contract_->routine
                  << " does not take: it reads " << contract_->describe_reads();
}

void StandInRegisters::unnamed_set(Register reg) const {
    ADD_FAILURE() << "the stand-in " << name_ << " sets " << register_name(reg) << ", which " << contract_->routine
                  << " does not return: it sets " << contract_->describe_sets();
}

// The register is checked against the contract before it is read. a_float and record go through
// here, so they get the same check.
mips::gpr StandInRegisters::a(int i) const {
    read(argument_register(i));
    return ctx_->r[mips::a0 + i];
}

// Reinterprets the low 32 bits of an integer register without converting them: 0x3F800000 comes
// out as 1.0f, not as a large number.
float StandInRegisters::a_float(int i) const { return std::bit_cast<float>(mips::lo32(a(i))); }

// Returns the address only if all size bytes lie in RDRAM. Otherwise it reports a failure and
// returns 0, and since the test continues, an action has to cope with 0.
mips::gpr StandInRegisters::record(int i, std::uint32_t size) const {
    const mips::gpr at = a(i);
    if (!mips::in_rdram(at, size)) {
        ADD_FAILURE() << "the stand-in " << name_ << " was handed in " << register_name(argument_register(i))
                      << " a record outside RDRAM at " << hex(mips::lo32(at))
                      << (contract_ != nullptr ? std::string(": ") + contract_->routine + " reads " + contract_->describe_reads() : std::string());
        return 0;
    }
    return at;
}

float StandInRegisters::f12() const {
    read(reg_f12);
    return mips::fpr_s(ctx_, 12);
}

float StandInRegisters::f14() const {
    read(reg_f14);
    return mips::fpr_s(ctx_, 14);
}

void StandInRegisters::set_v0(mips::gpr value) {
    set(reg_v0);
    ctx_->r[mips::v0] = value;
}

void StandInRegisters::set_v1(mips::gpr value) {
    set(reg_v1);
    ctx_->r[mips::v1] = value;
}

void StandInRegisters::set_f0(float value) {
    set(reg_f0);
    mips::set_fpr_s(ctx_, 0, value);
}

// A second live set is reported but still takes over active and the listener, so calls made from
// then on go to the newer one.
StandIns::StandIns() {
    if (active != nullptr) ADD_FAILURE() << "two sets of stand-ins at once";
    active = this;
    support::set_result_listener(heard_by_active);
}

StandIns::~StandIns() {
    // Only the set that is still active may clear the globals. An older set destroyed after a
    // newer one took over must leave the newer one's listener in place.
    if (active == this) {
        support::set_result_listener(nullptr);
        active = nullptr;
    }
}

// Looks the contract up by address and section together, as overlays can share an address. A
// routine that has landed is not reported here, because the three-argument add reports it for
// having no reason.
FunctionEntry StandIns::add(StandInSpec spec) {
    const StandInContract* contract = stand_in_contract(spec.vram, spec.section);
    if (contract == nullptr && !routine_has_landed(spec.vram, spec.section)) {
        ADD_FAILURE() << "the stand-in " << spec.name << " at " << hex(spec.vram)
                      << " has no entry in the stand-in contract table: a stand-in is made from its routine's contract";
    }
    return add(std::move(spec), contract, {});
}

// For a contract supplied by the test instead of the table. It is copied into the entry, so the
// caller's object need not outlive this call.
FunctionEntry StandIns::add(StandInSpec spec, const StandInContract& contract) { return add(std::move(spec), &contract, {}); }

FunctionEntry StandIns::add_in_place_of_landed(StandInSpec spec, std::string reason) {
    if (reason.empty()) ADD_FAILURE() << "the stand-in " << spec.name << " in place of a landed routine gives no reason";
    // The substitute text keeps the reason non-empty. With an empty one, the shared add would
    // report the same mistake a second time.
    return add(std::move(spec), nullptr, reason.empty() ? "(none given)" : reason);
}

// The common end of the public ways to add. Its checks report failures but still store the entry,
// so the returned trampoline can be used in either case.
FunctionEntry StandIns::add(StandInSpec spec, const StandInContract* contract, const std::string& landed_reason) {
    // Entry i is served by trampoline i, so an entry past capacity would have no function to
    // return.
    if (entries_.size() == capacity) {
        ADD_FAILURE() << "more than " << capacity << " stand-ins";
        std::abort();
    }
    if (routine_has_landed(spec.vram, spec.section)) {
        if (landed_reason.empty()) {
            ADD_FAILURE() << "the stand-in " << spec.name << " at " << hex(spec.vram)
                          << " stands in for a routine that has landed: test on the real routine, or say why it is isolated";
        } else {
            std::printf("[stand-in] %s at %s stands in for the landed routine: %s\n", spec.name.c_str(), hex(spec.vram).c_str(),
                        landed_reason.c_str());
            std::fflush(stdout);
        }
        contract = nullptr;
    } else if (!landed_reason.empty()) {
        ADD_FAILURE() << "the stand-in " << spec.name << " gives a reason for isolating a landed routine, but no routine has landed at "
                      << hex(spec.vram);
    }
    if (contract != nullptr) {
        for (const RecordCopy& c : spec.copies) {
            if (!contract->reads_register(argument_register(c.arg))) {
                ADD_FAILURE() << "the stand-in " << spec.name << " copies the record at " << register_name(argument_register(c.arg))
                              << ", which " << contract->routine << " does not take: it reads " << contract->describe_reads();
            }
        }
        if (spec.stack_words > contract->stack_words) {
            ADD_FAILURE() << "the stand-in " << spec.name << " logs " << spec.stack_words << " stack words; " << contract->routine
                          << " reads " << contract->stack_words;
        }
        if (!spec.v0.empty() && !contract->sets_register(reg_v0)) {
            ADD_FAILURE() << "the stand-in " << spec.name << " scripts v0, which " << contract->routine
                          << " does not return: it sets " << contract->describe_sets();
        }
        if (!spec.f0.empty() && !contract->sets_register(reg_f0)) {
            ADD_FAILURE() << "the stand-in " << spec.name << " scripts f0, which " << contract->routine
                          << " does not return: it sets " << contract->describe_sets();
        }
    }
    // Both values are saved before spec is moved into the entry, since the return statement still
    // needs them.
    const Section section = spec.section;
    const std::uint32_t vram = spec.vram;
    const bool checked = contract != nullptr;
    // An unchecked entry gets masks with all sixteen bits set, so the mask tests in record and run
    // let every register through without a separate case.
    entries_.push_back({std::move(spec), checked ? *contract : StandInContract{}, checked,
                        checked ? mask(contract->reads) : std::uint16_t{0xFFFF}, checked ? mask(contract->sets) : std::uint16_t{0xFFFF}});
    return {trampolines[entries_.size() - 1], section, vram, 0};
}

std::vector<FunctionEntry> StandIns::entries() const {
    std::vector<FunctionEntry> out;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        out.push_back({trampolines[i], entries_[i].spec.section, entries_[i].spec.vram, 0});
    }
    return out;
}

void StandIns::bind() const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Only routines of the main section are bound by address alone. An overlay's address may
        // belong to several routines, and run checks for those that the lookup names this
        // trampoline.
        if (entries_[i].spec.section == section_main) bind_test_routine(entries_[i].spec.vram, trampolines[i]);
    }
}

// Appends one call to the log, reusing a call from spare_ when there is one so that its string and
// vectors keep their storage. A reused call still holds old contents, so each field has to be
// overwritten or cleared.
void StandIns::record(const std::string& name, std::uint8_t* rdram, RegisterContext* ctx, const Entry* entry) {
    if (spare_.empty()) {
        log_.emplace_back();
    } else {
        log_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    StandInCall& call = log_.back();
    call.name = name;
    call.f12 = mips::fpr_s(ctx, 12);
    call.f14 = mips::fpr_s(ctx, 14);
    call.stack.clear();
    for (int i = 0; i < 4; ++i) call.a[i] = mips::lo32(ctx->r[mips::a0 + i]);
    // Without an entry, as when called from note, there is no contract to filter by: the raw
    // registers are kept and old record bytes dropped.
    if (entry == nullptr) {
        call.records.clear();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // An argument the routine does not take holds whatever the caller left there. Logging a
        // fixed marker keeps tests from depending on it.
        if ((entry->reads & argument_register(i)) == 0) call.a[i] = unnamed_register;
    }
    if ((entry->reads & reg_f12) == 0) call.f12 = std::bit_cast<float>(unnamed_register);
    if ((entry->reads & reg_f14) == 0) call.f14 = std::bit_cast<float>(unnamed_register);
    const StandInSpec& spec = entry->spec;
    for (std::uint32_t w = 0; w < spec.stack_words; ++w) {
        // In the console's calling convention the first 16 bytes at sp are reserved for a0 to a3,
        // so stack arguments start above them: word 0 is at sp + 16, word 1 at sp + 20.
        call.stack.push_back(mips::load_u32(rdram, ctx->r[mips::sp] + 16 + 4 * w));
    }
    copy_records(call, spec.copies, name, rdram, ctx);
}

// Empties the log but keeps the calls for reuse by record. With nothing in spare_ a swap moves
// them all at once; otherwise they are moved over singly.
void StandIns::clear() {
    if (spare_.empty()) {
        spare_.swap(log_);
    } else {
        for (StandInCall& c : log_) spare_.push_back(std::move(c));
    }
    log_.clear();
}

// Fills call.records with one byte vector per copy, in the order of copies. The bytes are taken at
// the time of the call, so later writes to the record do not show in the log.
void StandIns::copy_records(StandInCall& call, const std::vector<RecordCopy>& copies, const std::string& name, std::uint8_t* rdram,
                            RegisterContext* ctx) {
    call.records.resize(copies.size());
    for (std::size_t k = 0; k < copies.size(); ++k) {
        const RecordCopy& c = copies[k];
        std::vector<std::uint8_t>& bytes = call.records[k];
        const mips::gpr base = ctx->r[mips::a0 + c.arg];
        if (!mips::in_rdram(base, c.size)) {
            // The vector stays in its place but empty, so the records after it keep their indexes.
            bytes.clear();
            ADD_FAILURE() << name << " was handed a record outside RDRAM at " << hex(mips::lo32(base));
            continue;
        }
        bytes.resize(c.size);
        if ((base & 3) == 0) {
            // Whole words, each in the console's byte order.
            std::uint32_t b = 0;
            for (; b + 4 <= c.size; b += 4) {
                const std::uint32_t w = mips::load_u32(rdram, base + b);
                // The top byte goes first: a word 0x11223344 is stored as 11 22 33 44. A size of
                // 10 takes two words here and leaves two bytes for the loop below.
                bytes[b] = static_cast<std::uint8_t>(w >> 24);
                bytes[b + 1] = static_cast<std::uint8_t>(w >> 16);
                bytes[b + 2] = static_cast<std::uint8_t>(w >> 8);
                bytes[b + 3] = static_cast<std::uint8_t>(w);
            }
            for (; b < c.size; ++b) bytes[b] = static_cast<std::uint8_t>(mips::lbu(rdram, base + b));
        } else {
            for (std::uint32_t b = 0; b < c.size; ++b) bytes[b] = static_cast<std::uint8_t>(mips::lbu(rdram, base + b));
        }
    }
}

// Logs a call from a function that is not an entry of this set, with all registers as they are.
// The records are copied in a second step, as record skips them when it has no entry.
void StandIns::note(std::string name, std::uint8_t* rdram, RegisterContext* ctx, const std::vector<RecordCopy>& copies) {
    record(name, rdram, ctx, nullptr);
    copy_records(log_.back(), copies, log_.back().name, rdram, ctx);
}

void StandIns::note(std::string name, std::uint8_t* rdram, RegisterContext* ctx) {
    record(name, rdram, ctx, nullptr);
}

// The arguments are logged first, then the results are set, and the action runs last. An action
// can thus overwrite a scripted result, and the log shows the registers as the caller passed them.
void StandIns::run(std::size_t index, std::uint8_t* rdram, RegisterContext* ctx) {
    Entry& e = entries_.at(index);
    const StandInSpec& s = e.spec;
    if (s.section != section_main) {
        // An overlay routine runs only while its overlay is resident.
        const std::uint32_t overlay = static_cast<std::uint32_t>(s.section) - 1;
        const std::uint32_t loaded = mips::load_u32(rdram, mips::addr(records::current_overlay));
        if (loaded != overlay) ADD_FAILURE() << s.name << " ran while overlay " << loaded << " was loaded";
        if (vantor::get_function(s.vram) != trampolines[index]) {
            ADD_FAILURE() << s.name << " ran while the lookup names another routine at " << hex(s.vram);
        }
    }
    record(s.name, rdram, ctx, &e);
    const std::size_t n = e.calls++;
    // Counts from 1 across all entries, so 0 means an entry has never run and a larger number
    // means it ran later. heard depends on both.
    e.last_run = ++runs_;
    // The results the routine does not set hold nothing a caller could use.
    if ((e.sets & reg_v0) == 0) ctx->r[mips::v0] = unset_result;
    if ((e.sets & reg_v1) == 0) ctx->r[mips::v1] = unset_result;
    if ((e.sets & reg_f0) == 0) mips::set_fpr_s(ctx, 0, std::numeric_limits<float>::quiet_NaN());
    StandInRegisters regs(ctx, e.checked ? &e.contract : nullptr, s.name, e.reads, e.sets);
    // The last scripted value repeats once the script runs out: {5, 7} gives 5, 7, 7 and so on.
    // With no script, v0 is 0.
    if ((e.sets & reg_v0) != 0) ctx->r[mips::v0] = s.v0.empty() ? 0 : mips::sx32(s.v0[std::min(n, s.v0.size() - 1)]);
    if (!s.f0.empty()) mips::set_fpr_s(ctx, 0, s.f0[std::min(n, s.f0.size() - 1)]);
    if (s.act) s.act(rdram, regs);
}

// Called when a caller reads a result register after calling the routine at vram. It fails the
// test if the contract does not list that register as set.
void StandIns::heard(std::uint32_t vram, support::ResultRegister reg) const {
    // Stand-ins of several overlays may share an address: the caller reads
    // the results of the one that ran last there.
    const Entry* called = nullptr;
    for (const Entry& e : entries_) {
        if (e.spec.vram == vram && e.last_run != 0 && (called == nullptr || e.last_run > called->last_run)) called = &e;
    }
    if (called == nullptr || !called->checked) return;
    const Register r = result_register(reg);
    if ((called->sets & r) == 0) {
        ADD_FAILURE() << "a caller of " << called->contract.routine << " (stand-in " << called->spec.name << ") reads "
                      << register_name(r) << ", which it does not set: it sets " << called->contract.describe_sets();
    }
}

// Formats the log as one line per call, such as "name(0x1, 0x2F)" for args = 2. record fills four
// arguments, so args must not exceed 4.
std::vector<std::string> StandIns::trace(int args) const {
    std::vector<std::string> out;
    for (const StandInCall& c : log_) {
        std::string line = c.name + "(";
        for (int i = 0; i < args; ++i) line += (i ? ", " : "") + hex(c.a[i]);
        out.push_back(line + ")");
    }
    return out;
}

// Binds a bare function with no entry, so its calls are neither logged nor checked by a StandIns.
// The binding is made even after the failure above it is reported.
void bind_in_place_of_landed(std::uint32_t vram, GeneratedFunction* function, const std::string& reason) {
    if (!routine_has_landed(vram, section_main)) {
        ADD_FAILURE() << "no routine has landed at " << hex(vram)
                      << ": a routine not written yet is stood in for from its entry in the stand-in contract table";
    }
    std::printf("[stand-in] %s stands in for the landed routine: %s\n", hex(vram).c_str(), reason.c_str());
    std::fflush(stdout);
    bind_test_routine(vram, function);
}

}  // namespace translated::testing
