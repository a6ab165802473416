#pragma once
// What the parts of the live generator share: the state of the translation
// and of the function being emitted, where each guest register lives, and
// the bookkeeping that records a function's operations until its end.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "N64Vantor/live_generator.h"
#include "emitter.h"

namespace N64Vantor {

using emit::Cond;
using emit::Label;
using emit::Loc;
using emit::Reg;
using emit::Width;

struct LiveGeneratorContext {
    struct FilledTable {
        std::vector<Label> labels;
        std::unique_ptr<std::uint64_t[]> table;
    };
    struct ReferenceCall {
        std::uint16_t section_index;
        std::uint32_t target_section_offset;
        Label site;
    };
    struct BoundsStub {
        std::uint32_t instr_vram;
        std::uint32_t jtbl_vram;
        std::string function_name;
        Label jump;
    };

    std::string current_name;
    std::size_t current_index = 0;
    const char* current_name_buffer = nullptr;
    std::map<std::string, Label> placed_labels;
    std::map<std::string, Label> waiting_gotos;  // one label per name, bound when it is placed
    std::vector<Label> entry_labels;
    // Where calls from this translation enter: the same frame, with the RDRAM
    // base and the register context already in S0 and S1.
    std::vector<Label> shared_entry_labels;
    std::vector<bool> started;
    std::vector<std::pair<std::uint64_t, Label>> waiting_calls;
    std::vector<std::vector<std::string>> case_label_names;
    std::vector<FilledTable> filled_tables;
    std::vector<std::unique_ptr<std::uint64_t[]>> open_tables;
    std::vector<ReferenceCall> reference_call_sites;
    std::unordered_multimap<std::uint64_t, Label> import_call_sites;
    std::vector<BoundsStub> bounds_stubs;
    std::optional<Label> open_condition_jump;
    bool function_open = false;
    std::vector<std::unique_ptr<char[]>> owned_strings;
    const char* mod_id_buffer = nullptr;

    // A function's operations are held back until its end, when the guest
    // registers worth keeping in host registers are known; then they are
    // emitted in their order.
    bool recording = false;
    bool replaying = false;
    std::vector<std::function<void()>> recorded;
    // What each held-back operation is, for the patterns replay folds.
    enum class OpKind : std::uint8_t { Other, Data, Instruction, BranchBegin, BranchEnd, Goto, Label };
    struct OpInfo {
        OpKind kind = OpKind::Other;
        bool writes_condition = false;
        std::uint64_t written = 0;  // GPR n is bit n, FPR n bit 32 + n
        std::uint32_t branch = 0;   // BranchBegin: index into branches
        std::string label;          // Goto, Label: the label's name
        // A call that stores the kept registers, calls and loads them again,
        // or a return that stores them.
        // SelfCall: a call of the function being emitted, which keeps the
        // registers in C0-C3 where they are (see self_entry).
        enum class Sync : std::uint8_t { None, Call, Return, SelfCall } sync = Sync::None;
        // HI is bit 0, LO bit 1.
        std::uint8_t reads_hi_lo = 0;
        std::uint8_t writes_hi_lo = 0;
        bool jumps_by_table = false;  // to any of switch_targets
        std::uint32_t compare = 0;    // a set-on-compare: 1 + its index into compares
        std::int32_t stack_adjust = 0;  // addiu sp, sp, this (not 0)
        // A store: the bytes it may write, from its base plus store_from up
        // to its base plus store_to; the base is sp when store_on_sp.
        bool stores = false;
        bool store_on_sp = false;
        std::int32_t store_from = 0, store_to = 0;
        std::int8_t stored_gpr = -1;  // sw of this GPR
        // lw ra, n(sp): n.
        std::optional<std::int32_t> ra_reload;
    };
    std::vector<OpInfo> info;
    std::vector<std::pair<ConditionalBranchOp, InstructionContext>> branches;
    // Per operation, the kept GPRs (bit n for GPR n) that the function's
    // entry or a call does not load again, and those a call or return does
    // not store; the operation being replayed indexes them.
    std::vector<std::uint32_t> unloaded;
    std::vector<std::uint32_t> unstored;
    std::size_t replaying_at = 0;
    struct Use {
        std::uint32_t at;  // index of the operation
        std::uint8_t reg;
        bool write;
        bool low_word = false;  // a read of the low 32 bits only
    };
    std::vector<Use> uses;
    // Operations that hand the context to other code or call the host.
    std::vector<std::uint32_t> exits;
    std::map<std::string, std::uint32_t> label_at;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> loops;  // label, backward jump
    bool uses_fpu_condition = false;
    // HI and LO take S3 and S4 only in a function that reads them; writes
    // that nothing reads are dropped.
    bool reads_hi = false;
    bool reads_lo = false;
    // Per operation, its writes of HI (bit 0) and LO (bit 1) that every way
    // on overwrites before anything reads them, or that end with the
    // function (whose callers never see its HI and LO).
    std::vector<std::uint8_t> dead_hi_lo;
    // Every write of LO is a 32-bit product or quotient: its host may hold
    // the word with any upper half, and reads extend it, so the product's
    // own extension leaves the chain of a loop that feeds it back.
    bool lo_wide_write = false;
    std::vector<std::pair<BinaryOp, InstructionContext>> compares;
    // Per operation, a set-on-compare whose result nothing but the branch
    // right behind it reads: that branch compares the operands itself.
    std::vector<bool> dropped;
    // While operations are replayed: GPRs known to hold a value in
    // [0, 2^31) at this point of the straight-line code (bit n for GPR n).
    // 32-bit results from two such values need no sign extension.
    std::uint32_t narrow = 0;
    // GPRs whose upper half is not kept while the loop that holds them runs.
    std::uint32_t lazy = 0;

    // The host register of each guest register kept in one, for the
    // function being emitted. A kept register is loaded on entry and after
    // every call and stored before every call and return when the function
    // writes it; the context is the truth only there.
    std::optional<Reg> host_of[32];
    std::vector<int> kept;
    std::vector<int> kept_written;
    std::vector<Reg> borrowed_saved;  // S2-S4 lent to guest registers
    // The host registers guest registers may be kept in, for this function.
    std::vector<Reg> hosts;
    // A loop with no calls, one way in and one way out may keep more guest
    // registers for its own run: loaded before its label, stored after it,
    // in host registers that the function's kept registers lend it.
    struct LoopRegion {
        std::uint32_t first = 0;  // the placing of the loop's label
        std::uint32_t past = 0;   // the first operation after the loop
        std::vector<std::pair<int, Reg>> loaded;
        std::vector<int> stored;   // the loaded ones the loop writes
        std::vector<std::pair<int, Reg>> lent;  // kept registers that make way
        // Loaded ones that the loop reads only as words: its 32-bit results
        // go there without sign extension, which follows when it ends.
        std::uint32_t lazy = 0;
    };
    std::vector<LoopRegion> regions;
    bool region_uses_c0 = false;
    std::vector<std::string> switch_targets;  // labels that jump tables reach
    // FPR slots kept in vector registers, the same way.
    std::optional<int> vector_of[32];
    std::vector<int> kept_fprs;
    std::vector<int> kept_fprs_written;

    // A function that calls itself is emitted twice. The second copy is
    // entered only from its own calls of itself: the guest registers it keeps
    // in C0-C3 and in vector registers arrive and go back there, not through
    // the context, and it saves none of those hosts. Its guest registers in
    // S2-S4 go through the context as at any call, unless the function calls
    // nothing but itself: then no other code could look for the values it
    // found there, and those hosts are handed over too. Hooked functions
    // make no such copy (their hooks read the context).
    bool calls_itself = false;
    bool calls_only_itself = false;
    bool has_self_copy = false;
    bool emitting_self_copy = false;
    Label self_entry;
    // The second copy of a function that calls nothing but itself, opens its
    // frame first thing (addiu sp, sp, -n: one way in, before any label) and
    // closes it right before each return, with sp written nowhere else: the
    // copy is always entered with sp the sign-extended result of such an
    // opening, so the closing gives back exactly the sp it was entered with.
    // That sp rides on the host stack instead of being recomputed, so a
    // caller's sp no longer waits on every call its callee made.
    bool keeps_entry_stack_pointer = false;
    // And where that function saves ra in its frame right after opening it,
    // writes ra only by loading it back from there, reads it nowhere else,
    // loads it back on the way to every return, and stores nothing into its
    // frame over the slot (nor anywhere but its frame): the second copy
    // skips those loads. The slot holds ra's low word as the copy was
    // entered, and ra is not changed, so only its upper half may differ
    // from what the load would give; nothing reads it before the outer
    // copy's own load writes it again.
    bool skips_ra_reloads = false;
};

// The operation that would open the frame: the first one past the entry
// that is more than an instruction's comment.
inline std::size_t frame_opening(const LiveGeneratorContext& c) {
    std::size_t at = 1;
    while (at < c.info.size() && c.info[at].kind == LiveGeneratorContext::OpKind::Instruction) {
        ++at;
    }
    return at;
}

// addiu sp, sp, n right before a return, n the size the frame opened with.
inline bool closes_frame(const LiveGeneratorContext& c, std::size_t at) {
    const std::size_t opening = frame_opening(c);
    return opening < c.info.size() && c.info[opening].stack_adjust < 0 && at + 1 < c.info.size() &&
           c.info[at].stack_adjust == -c.info[opening].stack_adjust &&
           c.info[at + 1].sync == LiveGeneratorContext::OpInfo::Sync::Return;
}

// A kept GPR's host that a call of the function's own second copy leaves as it is.
inline bool survives_self_call(const LiveGeneratorContext& c, Reg host) {
    return host == Reg::C0 || host == Reg::C1 || host == Reg::C2 || host == Reg::C3 || c.calls_only_itself;
}

constexpr std::int32_t gpr_offset(int reg) { return static_cast<std::int32_t>(offsetof(RegisterContext, r) + 8 * reg); }
constexpr std::int32_t fpr_offset(int reg) { return static_cast<std::int32_t>(offsetof(RegisterContext, f) + 8 * reg); }
inline constexpr std::int32_t odd_fpr_pointer_offset = offsetof(RegisterContext, f_odd);

// Helpers take the RDRAM base itself; S0 holds it biased by 0x80000000.
inline Loc rdram_base() { return Loc::address(Reg::S0, INT32_MIN); }
inline Loc register_context() { return Loc::r(Reg::S1); }

inline Loc gpr(const LiveGeneratorContext& c, int reg) {
    if (reg == 0) {
        return Loc::imm(0);
    }
    return c.host_of[reg & 31] ? Loc::r(*c.host_of[reg & 31]) : Loc::mem(Reg::S1, gpr_offset(reg));
}

inline Loc gpr_slot(int reg) { return Loc::mem(Reg::S1, gpr_offset(reg)); }
inline Loc fpr_slot(int reg) { return Loc::mem(Reg::S1, fpr_offset(reg)); }

inline Loc fpr(const LiveGeneratorContext& c, int reg) {
    return c.vector_of[reg & 31] ? Loc::vector(*c.vector_of[reg & 31]) : fpr_slot(reg);
}

// Kept registers that the function changed go back to the context.
void spill(emit::Emitter& e, const LiveGeneratorContext& c);
void reload(emit::Emitter& e, const LiveGeneratorContext& c);
// Whatever is called sees S2-S4 as this function found them.
void give_back_borrowed(emit::Emitter& e, const LiveGeneratorContext& c);
// Around a call of the function's own second copy, and at that copy's
// returns: only the kept GPRs whose hosts such a call does not keep.
void spill_for_self_call(emit::Emitter& e, const LiveGeneratorContext& c);
void reload_after_self_call(emit::Emitter& e, const LiveGeneratorContext& c);

// An odd FPR named as a word is reached through the odd-register pointer: it
// is the upper half of slot n - 1 in the 32-bit FPU mode and the lower half
// of slot n in the 64-bit one. Those two slots meet the context around the
// access: stored before it, and loaded again after it when it writes.
class OddWordFence {
public:
    OddWordFence(emit::Emitter& e, const LiveGeneratorContext& c, const InstructionContext& in,
                 std::initializer_list<std::pair<Operand, bool>> operands);
    ~OddWordFence();
    OddWordFence(const OddWordFence&) = delete;
    OddWordFence& operator=(const OddWordFence&) = delete;

private:
    emit::Emitter& e_;
    const LiveGeneratorContext& c_;
    bool reload_[32] = {};
};

bool is_word_fpr(Operand kind);

// The location of an operand, or none for a kind this generator cannot reach.
// odd_scratch receives the odd-FPR pointer when an odd word register is named.
std::optional<Loc> resolve_operand(emit::Emitter& e, const LiveGeneratorContext& c, Operand kind,
                                   const InstructionContext& in, Reg odd_scratch);

// A register output takes a plain move, a slot a store of the given width.
void put(emit::Emitter& e, const Loc& out, const Loc& value, Width width = Width::W64);

// R0 <- a + b; b may already be R0 (the relocated low half).
void add_into_r0(emit::Emitter& e, const Loc& a, const Loc& b, Width width = Width::W64);

// The RDRAM slot of base + offset: the offset folds into the slot when the
// base is in a register and no byte-order swizzle applies; else R0 holds the
// address. offset may be R0 itself (a relocated low half).
Loc memory_operand(emit::Emitter& e, const Loc& base, const Loc& offset, std::int64_t swizzle);

// True when the operation is held back, as it now is, until the function ends.
template <typename F>
bool defer(LiveGeneratorContext& c, F&& emit_later) {
    if (!c.recording || c.replaying) {
        return false;
    }
    c.recorded.emplace_back(std::forward<F>(emit_later));
    c.info.emplace_back();
    return true;
}

inline std::uint8_t replayed_dead_hi_lo(const LiveGeneratorContext& c) {
    return c.replaying && c.replaying_at < c.dead_hi_lo.size() ? c.dead_hi_lo[c.replaying_at] : 0;
}

inline LiveGeneratorContext::OpInfo& last_info(LiveGeneratorContext& c) { return c.info.back(); }

inline void mark(LiveGeneratorContext& c, LiveGeneratorContext::OpKind kind) { last_info(c).kind = kind; }

inline std::uint32_t last_operation(const LiveGeneratorContext& c) { return static_cast<std::uint32_t>(c.recorded.size() - 1); }

void note_gpr(LiveGeneratorContext& c, int reg, bool write);
// FPR n counts as register 32 + n.
void note_fpr(LiveGeneratorContext& c, int reg, bool write);
void note_operand(LiveGeneratorContext& c, Operand kind, const InstructionContext& in, bool write);
// The reads noted since uses[from] take the low 32 bits only.
void mark_low_word_reads(LiveGeneratorContext& c, std::size_t from);
void note_exit(LiveGeneratorContext& c);
void note_goto(LiveGeneratorContext& c, const std::string& label_name);

// Keeps the guest registers whose uses, weighted by loop depth, outnumber
// the loads and stores that keeping them costs at entry, calls and returns.
void choose_kept(LiveGeneratorContext& c);
void clear_function_state(LiveGeneratorContext& c);

}  // namespace N64Vantor
