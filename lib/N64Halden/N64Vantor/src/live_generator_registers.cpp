// Where guest registers live while a function is emitted, how operands are
// reached, and the choice, from the recorded uses, of the registers kept in
// host registers.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "live_generator_context.h"

namespace N64Vantor {

namespace {

// Gives the mask recorded for the operation being replayed, with bit r standing for guest register
// r. Outside a replay, or past the end of the masks, it is 0, so nothing is skipped.
std::uint32_t replayed_mask(const LiveGeneratorContext& c, const std::vector<std::uint32_t>& masks) {
    return c.replaying && c.replaying_at < masks.size() ? masks[c.replaying_at] : 0;
}

}  // namespace

// Writes the changed kept registers back to their context slots and then returns the borrowed
// hosts. Registers that were only read are left out because their slots are still current; a bit
// in the unstored mask leaves out one more, so 0x10 skips register 4.
void spill(emit::Emitter& e, const LiveGeneratorContext& c) {
    const std::uint32_t unstored = replayed_mask(c, c.unstored);
    for (int reg : c.kept_written) {
        if (((unstored >> reg) & 1) == 0) {
            e.store(gpr_slot(reg), Loc::r(*c.host_of[reg]));
        }
    }
    for (int reg : c.kept_fprs_written) {
        e.store(fpr_slot(reg), Loc::vector(*c.vector_of[reg]));
    }
    // This must come last: the borrowed hosts hold guest values until the stores above have been
    // emitted.
    give_back_borrowed(e, c);
}

// Brings the context slots up to date before an instruction reaches an odd float word through
// memory. Even registers and operands of other kinds need nothing, the latter because they give n
// = 0.
OddWordFence::OddWordFence(emit::Emitter& e, const LiveGeneratorContext& c, const InstructionContext& in,
                           std::initializer_list<std::pair<Operand, bool>> operands)
    : e_(e), c_(c) {
    for (auto [kind, write] : operands) {
        int n = kind == Operand::FdWord ? in.fd : kind == Operand::FsWord ? in.fs : kind == Operand::FtWord ? in.ft : 0;
        if (n % 2 == 0) {
            continue;
        }
        // The word is found through a pointer read when the code runs, so both slots of the pair
        // are stored: for register 5 these are 4 and 5.
        for (int slot : {n - 1, n}) {
            if (!c.vector_of[slot]) {
                continue;
            }
            e.store(fpr_slot(slot), Loc::vector(*c.vector_of[slot]));
            if (write) {
                // A write changes the slot behind the vector register's back, so the destructor
                // has to load it again.
                reload_[slot] = true;
            }
        }
    }
}

// Emits the reloads when the fence leaves its scope, so the instruction that writes the word must
// be emitted while the fence is alive. A flag is set only for a slot with a vector register, which
// makes the dereference valid.
OddWordFence::~OddWordFence() {
    for (int slot = 0; slot < 32; ++slot) {
        if (reload_[slot]) {
            e_.store(Loc::vector(*c_.vector_of[slot]), fpr_slot(slot));
        }
    }
}

// The counterpart of spill, but it covers every kept register, written or not, because the host's
// content may be lost either way. The unloaded mask applies to general registers only.
void reload(emit::Emitter& e, const LiveGeneratorContext& c) {
    const std::uint32_t unloaded = replayed_mask(c, c.unloaded);
    for (int reg : c.kept) {
        if (((unloaded >> reg) & 1) == 0) {
            e.mov(*c.host_of[reg], gpr_slot(reg));
        }
    }
    for (int reg : c.kept_fprs) {
        e.store(Loc::vector(*c.vector_of[reg]), fpr_slot(reg));
    }
}

// A lighter spill for calls to the function's own copy: hosts that survive such a call keep their
// values, and only changed registers in the others go to the context. Borrowed hosts are not
// returned here.
void spill_for_self_call(emit::Emitter& e, const LiveGeneratorContext& c) {
    for (int reg : c.kept_written) {
        if (!survives_self_call(c, *c.host_of[reg])) {
            e.store(gpr_slot(reg), Loc::r(*c.host_of[reg]));
        }
    }
}

void give_back_borrowed(emit::Emitter& e, const LiveGeneratorContext& c) {
    for (Reg saved : c.borrowed_saved) {
        e.restore_saved(saved);
    }
}

// Registers that were only read are loaded as well: their slots were right all along, but their
// hosts did not survive the call.
void reload_after_self_call(emit::Emitter& e, const LiveGeneratorContext& c) {
    for (int reg : c.kept) {
        if (!survives_self_call(c, *c.host_of[reg])) {
            e.mov(*c.host_of[reg], gpr_slot(reg));
        }
    }
}

bool is_word_fpr(Operand kind) {
    return kind == Operand::FdWord || kind == Operand::FsWord || kind == Operand::FtWord;
}

// Turns an operand into a location. It emits code only for an odd float word, and that location is
// valid only while odd_scratch is unchanged. Kinds without a location give nullopt, which the
// caller has to handle.
std::optional<Loc> resolve_operand(emit::Emitter& e, const LiveGeneratorContext& c, Operand kind,
                                   const InstructionContext& in, Reg odd_scratch) {
    switch (kind) {
        case Operand::Rd: return gpr(c, in.rd);
        case Operand::Rs: return gpr(c, in.rs);
        case Operand::Rt: return gpr(c, in.rt);
        case Operand::Fd: case Operand::FdDouble: case Operand::FdDword: return fpr(c, in.fd);
        case Operand::Fs: case Operand::FsDouble: case Operand::FsDword: return fpr(c, in.fs);
        case Operand::Ft: case Operand::FtDouble: case Operand::FtDword: return fpr(c, in.ft);
        case Operand::FdWord: case Operand::FsWord: case Operand::FtWord: {
            int n = kind == Operand::FdWord ? in.fd : kind == Operand::FsWord ? in.fs : in.ft;
            if (n % 2 == 0) {
                return fpr(c, n);
            }
            // The pointer comes from the context and the displacement counts from the even
            // partner: register 5 is reached 32 bytes past it.
            e.mov(odd_scratch, Loc::mem(Reg::S1, odd_fpr_pointer_offset));
            return Loc::mem(odd_scratch, 8 * (n - 1));
        }
        case Operand::ImmU16: return Loc::imm(in.imm16);
        // The same 16 bits differ by kind: 0xFFFF is 65535 for the unsigned form above and -1
        // here.
        case Operand::ImmS16: return Loc::imm(static_cast<std::int16_t>(in.imm16));
        case Operand::Sa: return Loc::imm(in.sa);
        case Operand::SaPlus32: return Loc::imm(in.sa + 32);
        case Operand::FpuCondition: return Loc::r(Reg::S2);
        case Operand::Hi: return Loc::r(Reg::S3);
        case Operand::Lo: return Loc::r(Reg::S4);
        case Operand::Zero: return Loc::imm(0);
        default: return std::nullopt;
    }
}

// The width matters only for a destination in memory; a register destination gets a plain move
// without it.
void put(emit::Emitter& e, const Loc& out, const Loc& value, Width width) {
    if (out.kind == Loc::Kind::Register) {
        e.mov(out.reg, value);
    } else {
        e.store(out, value, width);
    }
}

// Register 0 is skipped, so it never becomes a candidate for a host register. The use is attached
// to the latest recorded operation, which must therefore exist already.
void note_gpr(LiveGeneratorContext& c, int reg, bool write) {
    if (reg > 0 && reg < 32) {
        c.uses.push_back({last_operation(c), static_cast<std::uint8_t>(reg), write});
        if (write) {
            last_info(c).written |= std::uint64_t{1} << reg;
        }
    }
}

// Float registers share the numbering of the uses, shifted by 32: float register 2 is entry 34,
// and the same bit in the written mask.
void note_fpr(LiveGeneratorContext& c, int reg, bool write) {
    if (reg >= 0 && reg < 32) {
        c.uses.push_back({last_operation(c), static_cast<std::uint8_t>(32 + reg), write});
        if (write) {
            last_info(c).written |= std::uint64_t{1} << (32 + reg);
        }
    }
}

void note_operand(LiveGeneratorContext& c, Operand kind, const InstructionContext& in, bool write) {
    switch (kind) {
        case Operand::Rd: note_gpr(c, in.rd, write); break;
        case Operand::Rs: note_gpr(c, in.rs, write); break;
        case Operand::Rt: note_gpr(c, in.rt, write); break;
        case Operand::FpuCondition:
            // Reads and writes both count, since either one needs S2 for the condition and so
            // keeps it from being lent out.
            c.uses_fpu_condition = true;
            last_info(c).writes_condition = last_info(c).writes_condition || write;
            break;
        case Operand::Hi:
            // Only a read reserves the register: when nothing reads the high result, choose_kept
            // may lend S3 even though it is written. In the per-operation masks, bit 1 stands for
            // Hi and bit 2 for Lo.
            c.reads_hi = c.reads_hi || !write;
            (write ? last_info(c).writes_hi_lo : last_info(c).reads_hi_lo) |= 1;
            break;
        case Operand::Lo:
            c.reads_lo = c.reads_lo || !write;
            (write ? last_info(c).writes_hi_lo : last_info(c).reads_hi_lo) |= 2;
            c.lo_wide_write = c.lo_wide_write || write;
            break;
        case Operand::Fd: case Operand::FdDouble: case Operand::FdDword: note_fpr(c, in.fd, write); break;
        case Operand::Fs: case Operand::FsDouble: case Operand::FsDword: note_fpr(c, in.fs, write); break;
        case Operand::Ft: case Operand::FtDouble: case Operand::FtDword: note_fpr(c, in.ft, write); break;
        case Operand::FdWord: case Operand::FsWord: case Operand::FtWord: {
            int n = kind == Operand::FdWord ? in.fd : kind == Operand::FsWord ? in.fs : in.ft;
            if (n % 2 == 0) {
                note_fpr(c, n, write);  // an odd one is always reached in memory
            }
            break;
        }
        default: break;
    }
}

void note_exit(LiveGeneratorContext& c) { c.exits.push_back(last_operation(c)); }

// Covers the uses added since index from, so the caller takes the size of the list before noting
// its operands. Writes in that range get a false mark.
void mark_low_word_reads(LiveGeneratorContext& c, std::size_t from) {
    for (std::size_t i = from; i < c.uses.size(); ++i) {
        c.uses[i].low_word = !c.uses[i].write;
    }
}

void note_goto(LiveGeneratorContext& c, const std::string& label_name) {
    // Only a label that is already placed makes a loop, since the jump then goes backward; a
    // forward jump is ignored.
    auto placed = c.label_at.find(label_name);
    if (placed != c.label_at.end()) {
        c.loops.emplace_back(placed->second, last_operation(c));
    }
}

// Weighs what each guest register gains from a host register against the stores and loads it
// causes at exits, then hands out the hosts in order of gain. It appends to the kept lists, so
// they must be empty at the start.
void choose_kept(LiveGeneratorContext& c) {
    const std::size_t n = c.recorded.size();
    std::vector<int> depth(n + 1, 0);
    for (auto [label, jump] : c.loops) {
        // Marks the loop's borders, which the running sum below turns into depths: a loop from
        // operation 2 to 5 adds one at 2 and removes it at 6. The extra element makes room for a
        // jump in the last operation.
        ++depth[label];
        --depth[jump + 1];
    }
    for (std::size_t i = 1; i <= n; ++i) {
        depth[i] += depth[i - 1];
    }
    // Each loop level counts eight times the one outside it, up to four levels, so the weights run
    // 1, 8, 64, 512, 4096.
    auto weight = [&](std::uint32_t at) { return std::uint64_t{1} << (3 * std::min(depth[at], 4)); };
    std::uint64_t benefit[64] = {};
    bool written[64] = {};
    for (const LiveGeneratorContext::Use& use : c.uses) {
        benefit[use.reg] += weight(use.at);
        written[use.reg] = written[use.reg] || use.write;
    }
    // Calls of the function's own second copy, and that copy's returns, cost
    // the registers it hands over nothing: the first few kept registers get
    // the hosts that are handed over. The copy runs for all but the
    // outermost call of a recursion.
    std::uint64_t exit_weight = 0, self_call_weight = 0;
    for (std::uint32_t at : c.exits) {
        using Sync = LiveGeneratorContext::OpInfo::Sync;
        const bool free = c.has_self_copy && (c.info[at].sync == Sync::SelfCall || c.info[at].sync == Sync::Return);
        (free ? self_call_weight : exit_weight) += weight(at);
    }
    std::vector<std::pair<std::uint64_t, int>> candidates;
    for (int reg = 1; reg < 32; ++reg) {
        // A written register costs a store and a load at an exit, one that is only read just the
        // load. With three uses and one exit, all outside loops, a written register costs 3 and is
        // not worth keeping, while a read one costs 2 and gains 1.
        const std::uint64_t cost = 1 + exit_weight * (written[reg] ? 2 : 1);
        if (benefit[reg] > cost) {
            candidates.emplace_back(benefit[reg] - cost, reg);
        }
    }
    // The stable sort keeps equal gains in order of register number, so the choice is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Every kept register is reloaded after a call, so the registers that
    // calls change serve as well as those they keep.
    std::vector<Reg> hosts = {Reg::C1, Reg::C2, Reg::C3, Reg::C0};
    // S2 to S4 are lent only when the function does not need the condition, Hi or Lo that
    // otherwise live there.
    if (!c.uses_fpu_condition) {
        hosts.push_back(Reg::S2);
    }
    if (!c.reads_hi) {
        hosts.push_back(Reg::S3);
    }
    if (!c.reads_lo) {
        hosts.push_back(Reg::S4);
    }
    c.hosts = hosts;
    std::size_t next_host = 0;
    for (std::size_t i = 0; i < candidates.size() && next_host < hosts.size(); ++i) {
        const int reg = candidates[i].second;
        const Reg host = hosts[next_host];
        // In S2-S4 a register goes through the context at those calls too.
        const std::uint64_t self_call_cost = self_call_weight * (written[reg] ? 2 : 1);
        // The candidate is passed over but the host stays free for the next one. With a self-call
        // weight of 8, a written register must gain more than 16 and a read one more than 8.
        if (!survives_self_call(c, host) && candidates[i].first <= self_call_cost) {
            continue;
        }
        ++next_host;
        c.host_of[reg] = host;
        c.kept.push_back(reg);
        if (written[reg]) {
            c.kept_written.push_back(reg);
        }
        if (host == Reg::S2 || host == Reg::S3 || host == Reg::S4) {
            // Noted so that give_back_borrowed restores the host's former content.
            c.borrowed_saved.push_back(host);
        }
    }
    std::vector<std::pair<std::uint64_t, int>> fprs;
    // Unlike the general registers, float register 0 is an ordinary register and can be chosen.
    for (int reg = 0; reg < 32; ++reg) {
        const std::uint64_t cost = 1 + exit_weight * (written[32 + reg] ? 2 : 1);
        if (benefit[32 + reg] > cost) {
            fprs.emplace_back(benefit[32 + reg] - cost, reg);
        }
    }
    std::stable_sort(fprs.begin(), fprs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Vector register 0 is the emitter's scratch.
    for (std::size_t i = 0; i < fprs.size() && i < 15; ++i) {
        const int reg = fprs[i].second;
        c.vector_of[reg] = static_cast<int>(i) + 1;
        c.kept_fprs.push_back(reg);
        if (written[32 + reg]) {
            c.kept_fprs_written.push_back(reg);
        }
    }
}

// Resets what was recorded and chosen for one function. Assignments left over from the previous
// one would make spill and reload treat hosts as holding guest values that were never loaded.
void clear_function_state(LiveGeneratorContext& c) {
    c.recorded.clear();
    c.info.clear();
    c.branches.clear();
    c.unloaded.clear();
    c.unstored.clear();
    c.replaying_at = 0;
    c.uses.clear();
    c.exits.clear();
    c.label_at.clear();
    c.loops.clear();
    c.uses_fpu_condition = false;
    c.reads_hi = false;
    c.reads_lo = false;
    c.dead_hi_lo.clear();
    c.lo_wide_write = false;
    c.compares.clear();
    c.dropped.clear();
    c.narrow = 0;
    c.lazy = 0;
    // These tables have one entry per guest register and keep their size, so each entry is emptied
    // in place.
    for (std::optional<Reg>& host : c.host_of) {
        host.reset();
    }
    c.kept.clear();
    c.kept_written.clear();
    c.borrowed_saved.clear();
    for (std::optional<int>& vector : c.vector_of) {
        vector.reset();
    }
    c.kept_fprs.clear();
    c.kept_fprs_written.clear();
    c.hosts.clear();
    c.regions.clear();
    c.region_uses_c0 = false;
    c.switch_targets.clear();
    c.calls_itself = false;
    c.calls_only_itself = false;
    c.keeps_entry_stack_pointer = false;
    c.skips_ra_reloads = false;
    c.has_self_copy = false;
    c.emitting_self_copy = false;
    // The next function needs a fresh label, not one tied to the previous function's copy.
    c.self_entry = Label{};
}

}  // namespace N64Vantor
