// Control flow: function start and end, where the held-back operations are
// replayed and branch patterns fused; calls, labels, branches, jump tables
// and returns.
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hostos/process.h"
#include "live_generator_context.h"

namespace N64Vantor {

namespace {

// gcc drops the epilogue after a call that never returns; should that callee
// return after all, the code would run into the next function.
[[noreturn]] void ran_past_end(const char* function_name) {
    std::printf("Translated function %s ran past its last instruction\n", function_name);
    hostos::quick_exit(1);
}

// Operations that take a Context without reading it are replayed with this
// one. switch_begin reads its Context when the function ends, so that one
// must live until then (translate_function's does).
const Context& unread_context() {
    static const Context none;
    return none;
}

}  // namespace

void LiveGenerator::emit_hook_call(std::uint64_t slot) {
    if (inputs.hook_runner == nullptr) {
        failed = true;
        return;
    }
    // Most hooked places have no callbacks: a test of the slot's flag costs
    // far less than the call that would find that out.
    const std::uint8_t* flag = inputs.hook_slot_flag != nullptr ? inputs.hook_slot_flag(slot) : nullptr;
    Label skip;
    if (flag != nullptr) {
        skip = compiler->new_label();
        compiler->zero_byte_jump(flag, skip);
    }
    compiler->call_host(reinterpret_cast<const void*>(inputs.hook_runner),
                        {rdram_base(), register_context(), Loc::imm(static_cast<std::int64_t>(slot))});
    if (flag != nullptr) {
        compiler->bind(skip);
    }
}

namespace {

std::optional<Cond> branch_condition(emit::Emitter& e, const LiveGeneratorContext& c, const ConditionalBranchOp& op,
                                     const InstructionContext& in, std::optional<Loc>& a, std::optional<Loc>& b);
Label goto_label(emit::Emitter& e, LiveGeneratorContext& c, const std::string& label_name);
Cond opposite(Cond cond);

// A jump whose label follows right behind one instruction's data operations
// skips code that nothing reaches: the straight copy of a call's delay slot
// behind the jump to "after_{}". The placing of the label, or 0.
std::size_t jump_over_dead_copy(const std::vector<LiveGeneratorContext::OpInfo>& info, std::size_t i) {
    using K = LiveGeneratorContext::OpKind;
    const std::size_t n = info.size();
    if (info[i].kind != K::Goto || i + 1 >= n || info[i + 1].kind != K::Instruction) {
        return 0;
    }
    std::size_t k = i + 2;
    while (k < n && info[k].kind == K::Data) {
        ++k;
    }
    return k < n && info[k].kind == K::Label && info[k].label == info[i].label ? k : 0;
}

// Fills unloaded and unstored once the kept registers are chosen. Along
// straight-line code a kept register need not be loaded when the next thing
// done with it overwrites it, nor stored when nothing changed it since the
// context last had it. A call's jump over the dead copy of its delay slot
// to a label nothing else reaches is straight-line code too. In the second
// copy of a function that calls itself the entry loads nothing; there and
// at every call of that copy the hosts themselves are handed over, so they
// must hold the values.
void plan_syncs(LiveGeneratorContext& c, bool self_copy) {
    using K = LiveGeneratorContext::OpKind;
    using Sync = LiveGeneratorContext::OpInfo::Sync;
    const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
    const std::size_t n = info.size();
    c.unloaded.assign(n, 0);
    c.unstored.assign(n, 0);
    if (c.kept.empty()) {
        return;
    }
    std::vector<std::uint32_t> reads(n, 0), writes(n, 0);
    for (const LiveGeneratorContext::Use& use : c.uses) {
        if (use.reg < 32 && use.at < n) {
            (use.write ? writes : reads)[use.at] |= std::uint32_t{1} << use.reg;
        }
    }
    std::map<std::string, std::size_t> gotos_to;
    for (const LiveGeneratorContext::OpInfo& op : info) {
        if (op.kind == K::Goto) {
            ++gotos_to[op.label];
        }
    }
    for (const std::string& target : c.switch_targets) {
        ++gotos_to[target];
    }
    // Goto -> its label and back, for the jumps that only skip dead code.
    std::vector<std::size_t> bridge_to(n, 0), bridge_from(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t label = jump_over_dead_copy(info, i);
        if (label != 0 && gotos_to[info[i].label] == 1) {
            bridge_to[i] = label;
            bridge_from[label] = i;
        }
    }
    auto straight = [&](std::size_t i) { return info[i].kind == K::Data || info[i].kind == K::Instruction; };
    // The entry (operation 0) loads like the return of a call.
    auto loads = [&](std::size_t i) { return (i == 0 && !self_copy) || info[i].sync == Sync::Call; };
    auto hands_over = [&](std::size_t i) {
        return info[i].sync == Sync::SelfCall || (self_copy && info[i].sync == Sync::Return);
    };
    for (std::size_t at = 0; at < n; ++at) {
        const bool stores = info[at].sync != Sync::None;
        if (!loads(at) && !stores) {
            continue;
        }
        for (int reg : c.kept) {
            const std::uint32_t bit = std::uint32_t{1} << reg;
            // A store is needed unless the way back reaches the context's
            // last copy (an entry or a call's load) with no write of reg.
            if (stores && (reads[at] & bit) == 0) {
                bool unchanged = false;
                for (std::size_t back = at; back-- > 0;) {
                    if (bridge_from[back] != 0) {
                        back = bridge_from[back];
                        continue;
                    }
                    if ((writes[back] & bit) != 0) {
                        break;
                    }
                    if (loads(back)) {
                        unchanged = true;
                        break;
                    }
                    if (!straight(back)) {
                        break;
                    }
                }
                if (unchanged) {
                    c.unstored[at] |= bit;
                }
            }
            // No load is needed when reg is overwritten before anything
            // reads it, or reaches the next call or return untouched (that
            // one then stores nothing of it).
            if (loads(at)) {
                for (std::size_t next = at + 1; next < n; ++next) {
                    if (bridge_to[next] != 0) {
                        next = bridge_to[next];
                        continue;
                    }
                    if ((reads[next] & bit) != 0 || hands_over(next)) {
                        break;
                    }
                    if ((writes[next] & bit) != 0 || info[next].sync != Sync::None) {
                        c.unloaded[at] |= bit;
                        break;
                    }
                    if (!straight(next)) {
                        break;
                    }
                }
            }
        }
    }
}

// Where each operation may go on to: none after a return, the label of a
// jump, both ways of a conditional block, every entry of a jump table. None
// at all when a label is not found.
std::optional<std::vector<std::vector<std::size_t>>> successors(const LiveGeneratorContext& c) {
    using K = LiveGeneratorContext::OpKind;
    using Sync = LiveGeneratorContext::OpInfo::Sync;
    const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
    const std::size_t n = info.size();
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<std::size_t> table_targets;
    for (const std::string& target : c.switch_targets) {
        auto at = c.label_at.find(target);
        if (at == c.label_at.end()) {
            return std::nullopt;
        }
        table_targets.push_back(at->second);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const LiveGeneratorContext::OpInfo& op = info[i];
        if (op.sync == Sync::Return) {
            continue;
        }
        if (op.kind == K::Goto) {
            auto at = c.label_at.find(op.label);
            if (at == c.label_at.end()) {
                return std::nullopt;
            }
            next[i].push_back(at->second);
            continue;
        }
        if (op.kind == K::BranchBegin) {
            // Not taken: on behind the branch's block.
            std::size_t end = i + 1;
            while (end < n && info[end].kind != K::BranchEnd) {
                ++end;
            }
            if (end == n) {
                return std::nullopt;
            }
            next[i].push_back(end);
        }
        if (op.jumps_by_table) {
            next[i].insert(next[i].end(), table_targets.begin(), table_targets.end());
        }
        if (i + 1 < n) {
            next[i].push_back(i + 1);
        }
    }
    return next;
}

// Backward liveness of HI and LO over the function's operations. A call
// leaves them as they are (every function that reads them saves and
// restores their hosts), a return ends them. Operations whose way on is not
// known to this walk keep every write.
void plan_hi_lo(LiveGeneratorContext& c) {
    const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
    const std::size_t n = info.size();
    c.dead_hi_lo.assign(n, 0);
    if (!c.reads_hi && !c.reads_lo) {
        return;
    }
    const auto found = successors(c);
    if (!found) {
        return;
    }
    const std::vector<std::vector<std::size_t>>& next = *found;
    std::vector<std::uint8_t> live_in(n, 0), live_out(n, 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = n; i-- > 0;) {
            std::uint8_t out = 0;
            for (std::size_t s : next[i]) {
                out |= live_in[s];
            }
            const std::uint8_t in = static_cast<std::uint8_t>((out & ~info[i].writes_hi_lo) | info[i].reads_hi_lo);
            changed = changed || in != live_in[i];
            live_out[i] = out;
            live_in[i] = in;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        c.dead_hi_lo[i] = static_cast<std::uint8_t>(info[i].writes_hi_lo & ~live_out[i]);
    }
}

struct FusableBranch {
    std::size_t past = 0;  // 0: not fusable; else the first operation after the straight copy
    std::size_t slot_first = 0, slot_past = 0;  // the nested copy's data operations
    std::size_t jump = 0;  // its jump to the target
    bool likely = false;   // past is then the placing of the skip label
};

// A branch-likely not taken jumps over its block to a jump over the straight
// copy of its slot; it can go to the end of that copy at once. Its held-back
// form: branch_begin; the slot's comment and data operations; the jump to
// the label; branch_end; the jump to "skip_{}"; the straight copy with no
// label in front of it; the placing of "skip_{}".
FusableBranch fusable_likely(const std::vector<LiveGeneratorContext::OpInfo>& info, std::size_t i) {
    using K = LiveGeneratorContext::OpKind;
    const std::size_t n = info.size();
    auto is = [&](std::size_t k, K kind) { return k < n && info[k].kind == kind; };
    FusableBranch fused;
    std::size_t k = i + 1;
    if (!is(k++, K::Instruction)) {
        return {};
    }
    fused.slot_first = k;
    while (is(k, K::Data)) {
        ++k;
    }
    fused.slot_past = k;
    fused.jump = k;
    if (!is(k++, K::Goto) || !is(k++, K::BranchEnd) || !is(k, K::Goto)) {
        return {};
    }
    const std::string& skip = info[k++].label;
    if (skip.rfind("skip_", 0) != 0 || !is(k++, K::Instruction)) {
        return {};
    }
    for (std::size_t m = fused.slot_first; m < fused.slot_past; ++m, ++k) {
        if (!is(k, K::Data)) {
            return {};
        }
    }
    if (!is(k, K::Label) || info[k].label != skip) {
        return {};
    }
    fused.past = k;
    fused.likely = true;
    return fused;
}

// A conditional branch inside the function whose delay slot leaves the
// branch's operands alone can test its condition after the slot and jump
// once, instead of jumping over a block that holds the slot and a jump. Its
// held-back form is: branch_begin; the slot's comment and data operations;
// the jump to the label; branch_end; then the slot once more (its straight
// copy), with no label in front of it that something else could jump to.
FusableBranch fusable_branch(const std::vector<LiveGeneratorContext::OpInfo>& info,
                             const std::vector<std::pair<ConditionalBranchOp, InstructionContext>>& branches,
                             std::size_t i) {
    using K = LiveGeneratorContext::OpKind;
    const std::size_t n = info.size();
    auto is = [&](std::size_t k, K kind) { return k < n && info[k].kind == kind; };
    if (!is(i, K::BranchBegin)) {
        return {};
    }
    const auto& [op, in] = branches[info[i].branch];
    if (op.link) {
        return {};
    }
    if (op.likely) {
        return fusable_likely(info, i);
    }
    std::uint64_t operands = 0;
    bool reads_condition = false;
    for (Operand kind : {op.operand1, op.operand2}) {
        switch (kind) {
            case Operand::Rs: operands |= std::uint64_t{1} << (in.rs & 31); break;
            case Operand::Rt: operands |= std::uint64_t{1} << (in.rt & 31); break;
            case Operand::FpuCondition: reads_condition = true; break;
            case Operand::Zero: case Operand::ImmS16: case Operand::ImmU16: break;
            default: return {};
        }
    }
    std::size_t k = i + 1;
    if (!is(k++, K::Instruction)) {
        return {};
    }
    FusableBranch fused;
    fused.slot_first = k;
    for (; is(k, K::Data); ++k) {
        if ((info[k].written & operands) != 0 || (reads_condition && info[k].writes_condition)) {
            return {};
        }
    }
    fused.slot_past = k;
    fused.jump = k;
    if (!is(k++, K::Goto) || !is(k++, K::BranchEnd) || !is(k++, K::Instruction)) {
        return {};
    }
    for (std::size_t m = fused.slot_first; m < fused.slot_past; ++m, ++k) {
        if (!is(k, K::Data)) {
            return {};
        }
    }
    if (is(k, K::Data)) {
        return {};
    }
    fused.past = k;
    return fused;
}

// A branch on whether a set-on-compare's result is zero compares the
// operands itself when nothing else reads that result: the compare then
// writes nothing. The result is read nowhere else when every way on from the
// compare overwrites it first. Calls of other code and returns read every
// register; a call of the function itself reads what its entry reads and
// overwrites what every way through it writes (a self-recursion's result),
// unless hooks run around it.
// The compare's operands must reach the branch unchanged, its delay slot
// included when that runs first.
void plan_compare_branches(LiveGeneratorContext& c) {
    using K = LiveGeneratorContext::OpKind;
    using Sync = LiveGeneratorContext::OpInfo::Sync;
    const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
    const std::size_t n = info.size();
    c.dropped.assign(n, false);
    if (c.compares.empty()) {
        return;
    }
    const auto found = successors(c);
    if (!found) {
        return;
    }
    const std::vector<std::vector<std::size_t>>& next = *found;
    std::vector<std::uint32_t> reads(n, 0), writes(n, 0);
    for (const LiveGeneratorContext::Use& use : c.uses) {
        if (use.reg > 0 && use.reg < 32 && use.at < n) {
            (use.write ? writes : reads)[use.at] |= std::uint32_t{1} << use.reg;
        }
    }
    auto operand_bit = [](Operand kind, const InstructionContext& in, std::uint32_t& bits) {
        switch (kind) {
            case Operand::Rs: bits |= (std::uint32_t{1} << (in.rs & 31)) & ~1u; return true;
            case Operand::Rt: bits |= (std::uint32_t{1} << (in.rt & 31)) & ~1u; return true;
            case Operand::Zero: case Operand::ImmS16: case Operand::ImmU16: return true;
            default: return false;
        }
    };
    struct Candidate {
        std::size_t compare, branch;
        std::uint32_t result;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 1; i < n; ++i) {
        if (info[i].kind != K::BranchBegin) {
            continue;
        }
        const auto& [op, in] = c.branches[info[i].branch];
        if (op.link || op.likely || op.modifier1 != UnaryOpType::None || op.modifier2 != UnaryOpType::None ||
            (op.comparison != BinaryOpType::Equal && op.comparison != BinaryOpType::NotEqual) || in.reloc_type != 0) {
            continue;
        }
        std::uint32_t other = 0;
        if (!operand_bit(op.operand2, in, other) || other != 0 || op.operand2 == Operand::ImmS16 ||
            op.operand2 == Operand::ImmU16) {
            continue;  // against $zero only
        }
        std::uint32_t result = 0;
        if ((op.operand1 != Operand::Rs && op.operand1 != Operand::Rt) || !operand_bit(op.operand1, in, result) ||
            result == 0) {
            continue;
        }
        std::size_t k = i;
        while (k-- > 1 && (info[k].kind == K::Data || info[k].kind == K::Instruction) && (writes[k] & result) == 0) {
        }
        if (k == 0 || (writes[k] & result) == 0 || info[k].compare == 0) {
            continue;
        }
        const auto& [compare, compare_in] = c.compares[info[k].compare - 1];
        std::uint32_t operands = 0;
        if (compare_in.reloc_type != 0 || !operand_bit(compare.operand1, compare_in, operands) ||
            !operand_bit(compare.operand2, compare_in, operands) || (operands & result) != 0 ||
            (compare.modifier2 != UnaryOpType::None && compare.modifier2 != compare.modifier1)) {
            continue;
        }
        std::uint32_t changed = 0;
        for (std::size_t m = k + 1; m < i; ++m) {
            changed |= writes[m];
        }
        const FusableBranch fused = fusable_branch(info, c.branches, i);
        for (std::size_t m = fused.slot_first; fused.past != 0 && m < fused.slot_past; ++m) {
            changed |= writes[m];
        }
        if ((changed & operands) != 0) {
            continue;
        }
        reads[i] = (reads[i] & ~result) | operands;
        candidates.push_back({k, i, result});
    }
    if (candidates.empty()) {
        return;
    }
    constexpr std::uint32_t every = ~1u;
    std::vector<bool> exit(n, false);
    for (std::uint32_t at : c.exits) {
        if (at < n) {
            exit[at] = true;
        }
    }
    // A hooked function's calls of itself run its hooks, which read every
    // register.
    auto self_call = [&](std::size_t i) { return info[i].sync == Sync::SelfCall && c.has_self_copy; };
    // What every way from the entry to a return writes, a call of the
    // function itself counting as writing that.
    std::uint32_t through = every;
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::uint32_t> in(n, every);
        in[0] = 0;
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t out = in[i] | writes[i] | (self_call(i) ? through : 0);
                for (std::size_t s : next[i]) {
                    if ((in[s] & out) != in[s]) {
                        in[s] &= out;
                        moved = true;
                    }
                }
            }
        }
        std::uint32_t at_returns = every;
        for (std::size_t i = 0; i < n; ++i) {
            if (info[i].sync == Sync::Return) {
                at_returns &= in[i] | writes[i];
            }
        }
        if (at_returns != through) {
            through = at_returns;
            changed = true;
        }
    }
    std::vector<std::uint32_t> live_in(n, 0), live_out(n, 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = n; i-- > 0;) {
            std::uint32_t out = 0;
            for (std::size_t s : next[i]) {
                out |= live_in[s];
            }
            std::uint32_t in;
            if (self_call(i)) {
                in = (out & ~through) | live_in[0];
            } else if (exit[i] || info[i].sync != Sync::None) {
                in = every;
            } else {
                in = (out & ~writes[i]) | reads[i];
            }
            changed = changed || in != live_in[i] || out != live_out[i];
            live_in[i] = in;
            live_out[i] = out;
        }
    }
    for (const Candidate& candidate : candidates) {
        if ((live_out[candidate.compare] & candidate.result) != 0) {
            continue;
        }
        auto& [op, in] = c.branches[info[candidate.branch].branch];
        const auto& [compare, compare_in] = c.compares[info[candidate.compare].compare - 1];
        const auto original = std::pair{op, in};
        const std::size_t fused_past = fusable_branch(info, c.branches, candidate.branch).past;
        const bool taken_when_set = op.comparison == BinaryOpType::NotEqual;
        op.comparison = taken_when_set ? BinaryOpType::Less : BinaryOpType::GreaterEq;
        op.modifier1 = compare.modifier1 == UnaryOpType::ToS64 ? UnaryOpType::ToS64 : UnaryOpType::None;
        op.operand1 = compare.operand1;
        op.operand2 = compare.operand2;
        in = compare_in;
        // The loops planned already rely on how the branch is emitted.
        if (fusable_branch(info, c.branches, candidate.branch).past != fused_past) {
            std::tie(op, in) = original;
            continue;
        }
        c.dropped[candidate.compare] = true;
    }
}

// The loops that keep registers of their own: an innermost loop whose only
// way in is falling into its label and whose only way out is falling past
// its backward branch (one that fuses, not likely), with nothing in it but
// instructions' data operations, so no call, label or other jump.
void plan_loop_regions(LiveGeneratorContext& c) {
    using K = LiveGeneratorContext::OpKind;
    const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
    if (c.loops.empty()) {
        return;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> loops = c.loops;
    std::sort(loops.begin(), loops.end());
    std::map<std::string, std::size_t> gotos_to;
    for (const LiveGeneratorContext::OpInfo& op : info) {
        if (op.kind == K::Goto) {
            ++gotos_to[op.label];
        }
    }
    for (const std::string& target : c.switch_targets) {
        ++gotos_to[target];  // a table entry is one more way in
    }
    for (auto [first, jump] : loops) {
        if (info[first].kind != K::Label) {
            continue;
        }
        const std::size_t gotos = gotos_to[info[first].label];
        std::size_t branch = first + 1;
        while (branch < info.size() && (info[branch].kind == K::Instruction || info[branch].kind == K::Data)) {
            ++branch;
        }
        if (gotos != 1 || branch >= info.size()) {
            continue;
        }
        const FusableBranch fused = fusable_branch(info, c.branches, branch);
        if (fused.past == 0 || fused.likely || fused.jump != jump) {
            continue;
        }
        bool calls = false;
        for (std::uint32_t at : c.exits) {
            calls = calls || (at >= first && at < fused.past);
        }
        if (calls || (!c.regions.empty() && c.regions.back().past > first)) {
            continue;
        }
        // The loop's GPRs by uses; the ones kept for the whole function stay.
        std::uint32_t count[32] = {};
        bool written[32] = {};
        bool wide_read[32] = {};
        // Uses are noted in the order of their operations.
        auto use = std::lower_bound(c.uses.begin(), c.uses.end(), first,
                                    [](const LiveGeneratorContext::Use& u, std::uint32_t at) { return u.at < at; });
        for (; use != c.uses.end() && use->at < fused.past; ++use) {
            if (use->reg < 32) {
                ++count[use->reg];
                written[use->reg] = written[use->reg] || use->write;
                wide_read[use->reg] = wide_read[use->reg] || (!use->write && !use->low_word);
            }
        }
        std::vector<int> wanted;
        for (int reg = 1; reg < 32; ++reg) {
            if (count[reg] > 0 && !c.host_of[reg]) {
                wanted.push_back(reg);
            }
        }
        std::stable_sort(wanted.begin(), wanted.end(), [&](int a, int b) { return count[a] > count[b]; });
        // Hosts nobody holds first, then those of kept registers the loop leaves alone.
        std::vector<std::pair<Reg, int>> offered;
        for (Reg host : c.hosts) {
            int holder = 0;
            for (int reg : c.kept) {
                holder = *c.host_of[reg] == host ? reg : holder;
            }
            if (holder == 0) {
                offered.insert(offered.begin(), {host, 0});
            } else if (count[holder] == 0) {
                offered.emplace_back(host, holder);
            }
        }
        LiveGeneratorContext::LoopRegion region;
        region.first = first;
        region.past = static_cast<std::uint32_t>(fused.past);
        for (std::size_t i = 0; i < wanted.size() && i < offered.size(); ++i) {
            const auto [host, holder] = offered[i];
            region.loaded.emplace_back(wanted[i], host);
            if (written[wanted[i]]) {
                region.stored.push_back(wanted[i]);
            }

            if (holder != 0) {
                region.lent.emplace_back(holder, host);
            }
            const bool saved = host == Reg::S2 || host == Reg::S3 || host == Reg::S4;
            if (saved && std::find(c.borrowed_saved.begin(), c.borrowed_saved.end(), host) == c.borrowed_saved.end()) {
                c.borrowed_saved.push_back(host);
            }
            c.region_uses_c0 = c.region_uses_c0 || host == Reg::C0;
        }
        // Registers in host registers for the loop that it writes but reads
        // only as words.
        for (int reg = 1; reg < 32; ++reg) {
            bool held = c.host_of[reg].has_value();
            for (auto [loaded, host] : region.loaded) {
                held = held || loaded == reg;
            }
            if (held && written[reg] && !wide_read[reg]) {
                region.lazy |= std::uint32_t{1} << reg;
            }
        }
        if (!region.loaded.empty() || region.lazy != 0) {
            c.regions.push_back(std::move(region));
        }
    }
}

// Around a loop that keeps registers of its own: the lenders' values go to
// the context and the loop's come from it, and back after the loop.
void enter_region(emit::Emitter& e, LiveGeneratorContext& c, const LiveGeneratorContext::LoopRegion& region) {
    for (auto [reg, host] : region.lent) {
        if (std::find(c.kept_written.begin(), c.kept_written.end(), reg) != c.kept_written.end()) {
            e.store(gpr_slot(reg), Loc::r(host));
        }
        c.host_of[reg].reset();
    }
    for (auto [reg, host] : region.loaded) {
        e.mov(host, gpr_slot(reg));
        c.host_of[reg] = host;
    }
    c.lazy = region.lazy;
}

void leave_region(emit::Emitter& e, LiveGeneratorContext& c, const LiveGeneratorContext::LoopRegion& region) {
    for (int reg = 1; reg < 32; ++reg) {
        if ((region.lazy >> reg) & 1) {
            e.sign_extend32(*c.host_of[reg], *c.host_of[reg]);
        }
    }
    for (int reg : region.stored) {
        e.store(gpr_slot(reg), Loc::r(*c.host_of[reg]));
    }
    c.lazy = 0;
    for (auto [reg, host] : region.loaded) {
        c.host_of[reg].reset();
    }
    for (auto [reg, host] : region.lent) {
        e.mov(host, gpr_slot(reg));
        c.host_of[reg] = host;
    }
}

// The second copy's entry: its kept hosts in C0-C3 arrive holding the
// values, those in S2-S4 come from the context, and only what it changes
// besides C0-C3 is saved.
void enter_self_copy(emit::Emitter& e, LiveGeneratorContext& c) {
    bool c0_kept = false;
    for (int reg : c.kept) {
        c0_kept = c0_kept || *c.host_of[reg] == Reg::C0;
    }
    std::vector<Reg> changed;
    for (Reg borrowed : c.borrowed_saved) {
        bool handed_over = false;
        for (int reg : c.kept) {
            handed_over = handed_over || (*c.host_of[reg] == borrowed && survives_self_call(c, borrowed));
        }
        if (!handed_over) {
            changed.push_back(borrowed);
        }
    }
    if (c.uses_fpu_condition) {
        changed.push_back(Reg::S2);
    }
    if (c.reads_hi) {
        changed.push_back(Reg::S3);
    }
    if (c.reads_lo) {
        changed.push_back(Reg::S4);
    }
    if (c.region_uses_c0 && !c0_kept) {
        changed.push_back(Reg::C0);
    }
    // Calling only itself, the copy reaches host code only on the way to
    // ending the program, which aligns the stack itself.
    e.plan_frame(changed.data(), changed.size(), !c.calls_only_itself);
    // Where every call of a recursion lands starts a cache line: where it
    // happened to fall swung the run time of a recursion by a fifth.
    e.align_code(64);
    e.bind(c.self_entry);
    e.enter_function_sharing_base();
    reload_after_self_call(e, c);
}

// Whether a loop region keeps `reg` in a host register of its own (lent or
// loaded), where the whole routine's plans for it cannot reach.
bool held_by_a_loop(const LiveGeneratorContext& c, int reg) {
    for (const LiveGeneratorContext::LoopRegion& region : c.regions) {
        for (const auto& [r, host] : region.lent) {
            if (r == reg) {
                return true;
            }
        }
        for (const auto& [r, host] : region.loaded) {
            if (r == reg) {
                return true;
            }
        }
    }
    return false;
}

// See keeps_entry_stack_pointer. A call of the copy returns with the sp it
// was entered with, so at every call and every closing sp still holds the
// opening's result; the closing's own sum then gives back the entry sp.
void plan_entry_stack_pointer(LiveGeneratorContext& c) {
    using K = LiveGeneratorContext::OpKind;
    using Sync = LiveGeneratorContext::OpInfo::Sync;
    const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
    c.keeps_entry_stack_pointer = false;
    if (!c.has_self_copy || !c.calls_only_itself || !c.host_of[29]) {
        return;
    }
    if (held_by_a_loop(c, 29)) {
        return;
    }
    const std::size_t opening = frame_opening(c);
    if (opening >= info.size() || info[opening].stack_adjust >= 0) {
        return;
    }
    bool returns = false;
    // Straight on from a return nothing runs (the straight copy of the
    // return's delay slot) up to the next label or branch.
    bool unreached = false;
    for (std::size_t i = 0; i < info.size(); ++i) {
        unreached = unreached && (info[i].kind == K::Data || info[i].kind == K::Instruction);
        const bool writes_sp = (info[i].written >> 29 & 1) != 0;
        if (i != opening && writes_sp && !unreached && !closes_frame(c, i)) {
            return;
        }
        if (info[i].sync == Sync::Return) {
            if (i == 0 || !closes_frame(c, i - 1)) {
                return;
            }
            returns = true;
            unreached = true;
        }
    }
    c.keeps_entry_stack_pointer = returns;
}

// See skips_ra_reloads; the frame is as keeps_entry_stack_pointer found it.
void plan_ra_reloads(LiveGeneratorContext& c) {
    using K = LiveGeneratorContext::OpKind;
    using Sync = LiveGeneratorContext::OpInfo::Sync;
    const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
    c.skips_ra_reloads = false;
    if (!c.keeps_entry_stack_pointer || !c.host_of[31]) {
        return;
    }
    if (held_by_a_loop(c, 31)) {
        return;
    }
    const std::size_t opening = frame_opening(c);
    const std::int32_t size = -info[opening].stack_adjust;
    auto straight = [&](std::size_t i) { return info[i].kind == K::Data || info[i].kind == K::Instruction; };
    // The save: a word store of ra on sp before anything but straight code.
    std::size_t save = 0;
    for (std::size_t i = opening + 1; i < info.size() && straight(i) && save == 0; ++i) {
        if (info[i].stores && info[i].store_on_sp && info[i].stored_gpr == 31) {
            save = i;
        }
    }
    if (save == 0) {
        return;
    }
    const std::int32_t slot = info[save].store_from;
    std::vector<bool> reached(info.size(), true);
    bool unreached = false;
    for (std::size_t i = 0; i < info.size(); ++i) {
        unreached = unreached && straight(i);
        reached[i] = !unreached;
        unreached = unreached || info[i].sync == Sync::Return;
    }
    bool reloads = false;
    for (std::size_t i = 0; i < info.size(); ++i) {
        if (!reached[i]) {
            continue;
        }
        const LiveGeneratorContext::OpInfo& op = info[i];
        if (op.stores && i != save &&
            (!op.store_on_sp || op.store_from < 0 || op.store_to > size ||
             (op.store_from < slot + 4 && op.store_to > slot))) {
            return;
        }
        if ((op.written >> 31 & 1) != 0 && op.ra_reload != slot) {
            return;
        }
        reloads = reloads || op.ra_reload == slot;
        if (op.sync == Sync::Return) {
            std::size_t k = i;
            while (k > 0 && straight(k - 1) && info[k - 1].ra_reload != slot) {
                --k;
            }
            if (k == 0 || info[k - 1].ra_reload != slot) {
                return;
            }
        }
    }
    for (const LiveGeneratorContext::Use& use : c.uses) {
        if (use.reg == 31 && !use.write && use.at != save && reached[use.at]) {
            return;
        }
    }
    c.skips_ra_reloads = reloads && slot >= 0 && slot + 4 <= size;
}

}  // namespace

void LiveGenerator::function_start(const std::string& function_name, std::size_t function_index) {
    LiveGeneratorContext& c = *context;
    if (c.function_open || function_index >= c.entry_labels.size() || c.started[function_index]) {
        failed = true;
        return;
    }
    c.function_open = true;
    c.current_name = function_name;
    c.current_name_buffer = nullptr;
    c.current_index = function_index;
    c.started[function_index] = true;
    clear_function_state(c);
    c.recording = true;
    c.info.emplace_back();
    c.recorded.emplace_back([this, function_index] {
        LiveGeneratorContext& fc = *context;
        if (fc.emitting_self_copy) {
            enter_self_copy(*compiler, fc);
            return;
        }
        Label& entry = fc.entry_labels[function_index];
        if (!entry.valid()) {
            entry = compiler->new_label();
        }
        // Only registers the function changes need saving for its caller.
        std::vector<Reg> changed = fc.borrowed_saved;
        if (fc.uses_fpu_condition) {
            changed.push_back(Reg::S2);
        }
        if (fc.reads_hi) {
            changed.push_back(Reg::S3);
        }
        if (fc.reads_lo) {
            changed.push_back(Reg::S4);
        }
        for (int reg : fc.kept) {
            if (*fc.host_of[reg] == Reg::C0) {
                changed.push_back(Reg::C0);
            }
        }
        if (fc.region_uses_c0) {
            changed.push_back(Reg::C0);
        }
        compiler->plan_frame(changed.data(), changed.size());
        // Calls from outside the block save S0 and S1 and call the body as
        // calls from inside it do, which then save nothing of the two.
        Label& shared = fc.shared_entry_labels[function_index];
        if (!shared.valid()) {
            shared = compiler->new_label();
        }
        compiler->align_code(16);  // as a host compiler aligns its functions
        compiler->bind(entry);
        compiler->enter_function();
        compiler->sub(Reg::S0, Loc::imm(INT32_MIN));  // S0 + 0x80000000
        compiler->call_and_leave_outer(shared);
        compiler->bind(shared);
        compiler->enter_function_sharing_base();
        auto hook = inputs.entry_hook_slots.find(function_index);
        if (hook != inputs.entry_hook_slots.end()) {
            emit_hook_call(hook->second);
        }
        reload(*compiler, fc);
    });
}

void LiveGenerator::function_end() {
    LiveGeneratorContext& c = *context;
    if (!c.function_open) {
        failed = true;
        return;
    }
    // The end of one copy of the function: its gotos and switch labels are
    // resolved among its own labels.
    auto close_copy = [&] {
        if (!c.waiting_gotos.empty()) {
            failed = true;
            c.waiting_gotos.clear();
        }
        if (c.open_condition_jump) {
            failed = true;
            c.open_condition_jump.reset();
        }
        for (std::size_t i = 0; i < c.case_label_names.size(); ++i) {
            LiveGeneratorContext::FilledTable filled;
            for (const std::string& name : c.case_label_names[i]) {
                auto found = c.placed_labels.find(name);
                if (found == c.placed_labels.end()) {
                    failed = true;
                    break;
                }
                filled.labels.push_back(found->second);
            }
            filled.table = std::move(c.open_tables[i]);
            c.filled_tables.push_back(std::move(filled));
        }
        if (!c.current_name_buffer) {
            c.current_name_buffer = own_string(c.current_name);
        }
        compiler->align_stack();
        compiler->call_host(reinterpret_cast<const void*>(&ran_past_end), {Loc::pointer(c.current_name_buffer)});
        compiler->trap();
        c.case_label_names.clear();
        c.open_tables.clear();
        c.placed_labels.clear();
    };
    if (!c.recording) {
        close_copy();
    } else {
        c.has_self_copy = c.calls_itself && !inputs.entry_hook_slots.contains(c.current_index) &&
                          !inputs.return_hook_slots.contains(c.current_index);
        c.calls_only_itself = c.has_self_copy;
        for (std::uint32_t at : c.exits) {
            const LiveGeneratorContext::OpInfo::Sync sync = c.info[at].sync;
            c.calls_only_itself = c.calls_only_itself && (sync == LiveGeneratorContext::OpInfo::Sync::SelfCall ||
                                                          sync == LiveGeneratorContext::OpInfo::Sync::Return);
        }
        choose_kept(c);
        plan_loop_regions(c);
        plan_entry_stack_pointer(c);
        plan_ra_reloads(c);
        plan_syncs(c, false);
        plan_hi_lo(c);
        plan_compare_branches(c);
        std::vector<std::function<void()>> operations = std::move(c.recorded);
        // Nothing is recorded while the copies are emitted.
        const std::vector<LiveGeneratorContext::OpInfo>& info = c.info;
        if (c.has_self_copy) {
            c.self_entry = compiler->new_label();
        }
        std::optional<Reg> kept_hosts[32];
        std::copy(std::begin(c.host_of), std::end(c.host_of), std::begin(kept_hosts));
        for (int copy = 0; copy < (c.has_self_copy ? 2 : 1); ++copy) {
            if (copy == 1) {
                std::copy(std::begin(kept_hosts), std::end(kept_hosts), std::begin(c.host_of));
                plan_syncs(c, true);
                c.emitting_self_copy = true;
            }
            c.narrow = 0;
            c.lazy = 0;
            c.replaying = true;
            std::size_t region = 0;
            for (std::size_t i = 0; i < operations.size(); ++i) {
                if (region < c.regions.size() && c.regions[region].past == i) {
                    leave_region(*compiler, c, c.regions[region++]);
                }
                if (region < c.regions.size() && c.regions[region].first == i) {
                    enter_region(*compiler, c, c.regions[region]);
                }
                if (const std::size_t label = jump_over_dead_copy(info, i); label != 0) {
                    i = label - 1;
                    continue;
                }
                const FusableBranch fusable = fusable_branch(info, c.branches, i);
                // What is known of register values holds along straight-line
                // code only: labels, branches and calls forget it.
                if (info[i].kind != LiveGeneratorContext::OpKind::Data &&
                    info[i].kind != LiveGeneratorContext::OpKind::Instruction) {
                    c.narrow = 0;
                }
                if (fusable.past == 0) {
                    c.replaying_at = i;
                    operations[i]();
                    continue;
                }
                // Members by name: clang 14 (the fuzz builds) cannot capture a structured binding.
                const auto& branch = c.branches[info[i].branch];
                std::optional<Loc> a, b;
                std::optional<Cond> taken;
                auto condition = [&] {
                    taken = branch_condition(*compiler, c, branch.first, branch.second, a, b);
                    if (!taken || c.open_condition_jump) {
                        failed = true;
                    }
                    return !failed;
                };
                if (fusable.likely) {
                    // Not taken: straight past the slot's copy. Taken: the slot, then the jump.
                    if (condition()) {
                        compiler->cmp_jump(opposite(*taken), *a, *b, goto_label(*compiler, c, info[fusable.past].label));
                    }
                    for (std::size_t k = fusable.slot_first; k <= fusable.jump; ++k) {
                        c.replaying_at = k;
                        operations[k]();
                    }
                    i = fusable.past - 1;  // the skip label is placed as usual
                    continue;
                }
                // The delay slot runs once, then the branch jumps or falls
                // through past the straight copy of the slot.
                for (std::size_t k = fusable.slot_first; k < fusable.slot_past; ++k) {
                    c.replaying_at = k;
                    operations[k]();
                }
                if (condition()) {
                    compiler->cmp_jump(*taken, *a, *b, goto_label(*compiler, c, info[fusable.jump].label));
                }
                i = fusable.past - 1;
            }
            c.replaying = false;
            close_copy();
        }
        c.recording = false;
    }
    c.function_open = false;
    clear_function_state(c);
}

void LiveGenerator::call_by_lookup(std::uint32_t target_vram) {
    if (defer(*context, [this, target_vram] { call_by_lookup(target_vram); })) {
        note_exit(*context);
        last_info(*context).sync = LiveGeneratorContext::OpInfo::Sync::Call;
        return;
    }
    if (inputs.get_function == nullptr) {
        failed = true;
        return;
    }
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.get_function), {Loc::imm(target_vram)});
    compiler->mov(Reg::R3, Loc::r(Reg::R0));
    compiler->call_register(Reg::R3, {rdram_base(), register_context()});
    reload(*compiler, *context);
}

void LiveGenerator::call_by_register(int reg) {
    if (defer(*context, [this, reg] { call_by_register(reg); })) {
        note_gpr(*context, reg, false);
        note_exit(*context);
        last_info(*context).sync = LiveGeneratorContext::OpInfo::Sync::Call;
        return;
    }
    if (inputs.get_function == nullptr) {
        failed = true;
        return;
    }
    // Read before the spill gives S2-S4 back to the caller's values.
    compiler->mov_zero_extend32(Reg::R0, gpr(*context, reg));
    spill(*compiler, *context);
    compiler->call_host(reinterpret_cast<const void*>(inputs.get_function), {Loc::r(Reg::R0)});
    compiler->mov(Reg::R3, Loc::r(Reg::R0));
    compiler->call_register(Reg::R3, {rdram_base(), register_context()});
    reload(*compiler, *context);
}

void LiveGenerator::call_reference_symbol(const Context&, std::uint16_t section_index, std::size_t symbol_index,
                                          std::uint32_t target_section_offset) {
    if (defer(*context, [this, section_index, symbol_index, target_section_offset] {
            call_reference_symbol(unread_context(), section_index, symbol_index, target_section_offset);
        })) {
        note_exit(*context);
        last_info(*context).sync = LiveGeneratorContext::OpInfo::Sync::Call;
        return;
    }
    bool is_import = section_index == SectionImport;
    spill(*compiler, *context);
    // Provisional targets that fault if the code ever ran unlinked.
    Label site = compiler->call_patchable(is_import ? -1 : -2, {rdram_base(), register_context()});
    reload(*compiler, *context);
    if (is_import) {
        context->import_call_sites.emplace(symbol_index, site);
    } else {
        context->reference_call_sites.push_back({section_index, target_section_offset, site});
    }
}

void LiveGenerator::call_function(const Context&, std::size_t function_index) {
    if (defer(*context, [this, function_index] { call_function(unread_context(), function_index); })) {
        note_exit(*context);
        const bool self = function_index == context->current_index;
        last_info(*context).sync = self ? LiveGeneratorContext::OpInfo::Sync::SelfCall
                                        : LiveGeneratorContext::OpInfo::Sync::Call;
        context->calls_itself = context->calls_itself || self;
        return;
    }
    LiveGeneratorContext& c = *context;
    if (function_index >= c.entry_labels.size()) {
        failed = true;
        return;
    }
    if (c.has_self_copy && function_index == c.current_index) {
        spill_for_self_call(*compiler, c);
        if (!c.calls_only_itself) {
            give_back_borrowed(*compiler, c);
        }
        compiler->call_label(c.self_entry, {});
        reload_after_self_call(*compiler, c);
        return;
    }
    Label& entry = c.shared_entry_labels[function_index];
    if (!entry.valid()) {
        entry = compiler->new_label();
    }
    spill(*compiler, c);
    // The callee shares S0 and S1 with this function, so nothing is passed.
    compiler->call_label(entry, {});
    reload(*compiler, c);
    c.waiting_calls.emplace_back(function_index, entry);
}

void LiveGenerator::call_named(const std::string& function_name) {
    if (defer(*context, [this, function_name] { call_named(function_name); })) {
        return;
    }
    failed = true;
}

namespace {

// The label a jump to label_name goes to: the placed one, or one bound when
// the name is placed.
Label goto_label(emit::Emitter& e, LiveGeneratorContext& c, const std::string& label_name) {
    auto placed = c.placed_labels.find(label_name);
    if (placed != c.placed_labels.end()) {
        return placed->second;
    }
    auto [waiting, inserted] = c.waiting_gotos.try_emplace(label_name);
    if (inserted) {
        waiting->second = e.new_label();
    }
    return waiting->second;
}

}  // namespace

void LiveGenerator::jump_to_label(const std::string& label_name) {
    if (defer(*context, [this, label_name] { jump_to_label(label_name); })) {
        mark(*context, LiveGeneratorContext::OpKind::Goto);
        last_info(*context).label = label_name;
        note_goto(*context, label_name);
        return;
    }
    compiler->jump(goto_label(*compiler, *context, label_name));
}

void LiveGenerator::place_label(const std::string& label_name) {
    if (defer(*context, [this, label_name] { place_label(label_name); })) {
        mark(*context, LiveGeneratorContext::OpKind::Label);
        last_info(*context).label = label_name;
        context->label_at.try_emplace(label_name, last_operation(*context));
        return;
    }
    LiveGeneratorContext& c = *context;
    Label label;
    auto waiting = c.waiting_gotos.find(label_name);
    if (waiting != c.waiting_gotos.end()) {
        label = waiting->second;
        c.waiting_gotos.erase(waiting);
    } else {
        label = compiler->new_label();
    }
    compiler->bind(label);
    c.placed_labels.try_emplace(label_name, label);
}

void LiveGenerator::jump_table_addend(const JumpTable&, std::uint32_t) {}

namespace {

Cond opposite(Cond cond) {
    switch (cond) {
        case Cond::Equal: return Cond::NotEqual;
        case Cond::NotEqual: return Cond::Equal;
        case Cond::LessS: return Cond::GreaterEqS;
        case Cond::LessEqS: return Cond::GreaterS;
        case Cond::GreaterS: return Cond::LessEqS;
        case Cond::GreaterEqS: return Cond::LessS;
        case Cond::LessU: return Cond::GreaterEqU;
        case Cond::LessEqU: return Cond::GreaterU;
        case Cond::GreaterU: return Cond::LessEqU;
        case Cond::GreaterEqU: return Cond::LessU;
    }
    return cond;
}

// The condition under which a conditional branch is taken, with its two
// operands; none for a form this generator cannot emit.
std::optional<Cond> branch_condition(emit::Emitter& e, const LiveGeneratorContext& c, const ConditionalBranchOp& op,
                                     const InstructionContext& in, std::optional<Loc>& a, std::optional<Loc>& b) {
    bool is_signed = op.modifier1 == UnaryOpType::ToS64;
    bool comparison_known = op.comparison >= BinaryOpType::Equal && op.comparison <= BinaryOpType::GreaterEq;
    if ((op.modifier1 != UnaryOpType::None && !is_signed) || op.modifier2 != UnaryOpType::None ||
        is_word_fpr(op.operand1) || is_word_fpr(op.operand2) || in.reloc_type != 0 || !comparison_known) {
        return std::nullopt;
    }
    a = resolve_operand(e, c, op.operand1, in, Reg::R0);
    b = resolve_operand(e, c, op.operand2, in, Reg::R1);
    if (!a || !b) {
        return std::nullopt;
    }
    switch (op.comparison) {
        case BinaryOpType::Equal: return Cond::Equal;
        case BinaryOpType::NotEqual: return Cond::NotEqual;
        case BinaryOpType::Less: return is_signed ? Cond::LessS : Cond::LessU;
        case BinaryOpType::LessEq: return is_signed ? Cond::LessEqS : Cond::LessEqU;
        case BinaryOpType::Greater: return is_signed ? Cond::GreaterS : Cond::GreaterU;
        default: return is_signed ? Cond::GreaterEqS : Cond::GreaterEqU;
    }
}

}  // namespace

void LiveGenerator::branch_begin(const ConditionalBranchOp& op, const InstructionContext& instruction) {
    if (defer(*context, [this, op, instruction] { branch_begin(op, instruction); })) {
        mark(*context, LiveGeneratorContext::OpKind::BranchBegin);
        last_info(*context).branch = static_cast<std::uint32_t>(context->branches.size());
        context->branches.emplace_back(op, instruction);
        note_operand(*context, op.operand1, instruction, false);
        note_operand(*context, op.operand2, instruction, false);
        return;
    }
    LiveGeneratorContext& c = *context;
    const bool recorded = c.replaying && c.replaying_at < c.info.size() &&
                          c.info[c.replaying_at].kind == LiveGeneratorContext::OpKind::BranchBegin;
    const auto& [use_op, use_in] = recorded ? c.branches[c.info[c.replaying_at].branch] : std::pair{op, instruction};
    std::optional<Loc> a, b;
    std::optional<Cond> taken;
    if (c.open_condition_jump || !(taken = branch_condition(*compiler, c, use_op, use_in, a, b))) {
        failed = true;
        return;
    }
    // The jump skips the block, so it tests the opposite condition.
    Cond skip = opposite(*taken);
    Label after = compiler->new_label();
    compiler->cmp_jump(skip, *a, *b, after);
    c.open_condition_jump = after;
}

void LiveGenerator::branch_end() {
    if (defer(*context, [this] { branch_end(); })) {
        mark(*context, LiveGeneratorContext::OpKind::BranchEnd);
        return;
    }
    LiveGeneratorContext& c = *context;
    if (!c.open_condition_jump) {
        failed = true;
        return;
    }
    compiler->bind(*c.open_condition_jump);
    c.open_condition_jump.reset();
}

void LiveGenerator::switch_begin(const Context& ctx, const JumpTable& table, int reg) {
    if (defer(*context, [this, &ctx, table, reg] { switch_begin(ctx, table, reg); })) {
        note_gpr(*context, reg, false);
        last_info(*context).jumps_by_table = true;
        for (std::uint32_t target : table.entries) {
            note_goto(*context, fmt::format("L_{:08X}", target));
            context->switch_targets.push_back(fmt::format("L_{:08X}", target));
        }
        return;
    }
    LiveGeneratorContext& c = *context;
    if (table.section_index >= ctx.sections.size() || inputs.switch_error == nullptr) {
        failed = true;
        return;
    }
    std::vector<std::string> names;
    names.reserve(table.entries.size());
    for (std::uint32_t target : table.entries) {
        names.push_back(fmt::format("L_{:08X}", target));
    }
    c.case_label_names.push_back(std::move(names));
    auto native = std::make_unique<std::uint64_t[]>(table.entries.size());

    compiler->mov(Reg::R0, gpr(*context, reg));
    const Section& section = ctx.sections[table.section_index];
    if (section.relocatable) {
        std::size_t s = table.section_index;
        if (!inputs.section_index_map.empty()) {
            if (s >= inputs.section_index_map.size()) {
                failed = true;
                return;
            }
            s = inputs.section_index_map[s] & 0xFFFF;
        }
        if (inputs.section_addresses == nullptr) {
            failed = true;
            return;
        }
        // The section's load address is read when the code runs.
        compiler->mov(Reg::R1, Loc::pointer(&inputs.section_addresses[s]));
        compiler->mov(Reg::R1, Loc::mem(Reg::R1, 0), Width::W32);
        if (table.vram != section.ram_addr) {
            compiler->add(Reg::R1, Loc::imm(static_cast<std::int64_t>(table.vram) - section.ram_addr));
        }
        compiler->sub(Reg::R0, Loc::r(Reg::R1));
    } else {
        compiler->sub(Reg::R0, Loc::imm(static_cast<std::int32_t>(table.vram)));
    }
    // An offset past the table, below it (a huge unsigned value) or between
    // two entries goes to the bounds stub.
    Label out_of_bounds = compiler->new_label();
    compiler->cmp_jump(Cond::GreaterEqU, Loc::r(Reg::R0), Loc::imm(4 * static_cast<std::int64_t>(table.entries.size())),
                       out_of_bounds);
    compiler->test_jump(Reg::R0, 3, out_of_bounds);
    c.bounds_stubs.push_back({table.jr_vram, table.vram, c.current_name, out_of_bounds});
    compiler->jump_through_table(Reg::R0, native.get());
    c.open_tables.push_back(std::move(native));
}

void LiveGenerator::switch_case(int, const std::string&) {}
void LiveGenerator::switch_bounds_error(std::uint32_t, std::uint32_t) {}
void LiveGenerator::switch_end() {}

void LiveGenerator::function_return(const Context&, std::size_t function_index) {
    if (defer(*context, [this, function_index] { function_return(unread_context(), function_index); })) {
        note_exit(*context);
        last_info(*context).sync = LiveGeneratorContext::OpInfo::Sync::Return;
        return;
    }
    if (context->emitting_self_copy) {
        // Back to a call of this copy, which takes the kept hosts as they are.
        spill_for_self_call(*compiler, *context);
        compiler->leave_function();
        return;
    }
    spill(*compiler, *context);
    auto hook = inputs.return_hook_slots.find(function_index);
    if (hook != inputs.return_hook_slots.end()) {
        emit_hook_call(hook->second);
    }
    compiler->leave_function();
}

// Every instruction, the nested copy of a delay slot too, begins with its
// comment; replay finds the instructions by it.
void LiveGenerator::comment(const std::string&) {
    if (defer(*context, [] {})) {
        mark(*context, LiveGeneratorContext::OpKind::Instruction);
    }
}

}  // namespace N64Vantor
