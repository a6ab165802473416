// Memory access: RDRAM addresses with their byte-order swizzle, relocated
// addresses, and the stores. Loads are binary operations: the arithmetic
// emits them through memory_operand.
#include <cstdint>
#include <optional>

#include "live_generator_context.h"

namespace N64Vantor {

namespace {

// R0 <- a op b; b may already be R0 (the relocated low half), so an
// operation that commutes is applied the other way round then.
template <typename Op>
void into_r0(emit::Emitter& e, const Loc& a, const Loc& b, Width width, Op op) {
    // With b already in R0, moving a there first would destroy b, so a is applied to R0 directly;
    // this is valid only for operations where the order does not matter.
    if (b.kind == Loc::Kind::Register && b.reg == Reg::R0) {
        op(Reg::R0, a, width);
    } else {
        e.mov(Reg::R0, a);
        op(Reg::R0, b, width);
    }
}

}  // namespace

void add_into_r0(emit::Emitter& e, const Loc& a, const Loc& b, Width width) {
    into_r0(e, a, b, width, [&](Reg d, const Loc& s, Width w) { e.add(d, s, w); });
}

// Returns an S0-indexed location for base plus offset. R0 is overwritten in every case but the
// folded one, so a caller must not keep a value there across the call.
Loc memory_operand(emit::Emitter& e, const Loc& base, const Loc& offset, std::int64_t swizzle) {
    if (base.kind == Loc::Kind::Register && offset.kind == Loc::Kind::Constant) {
        // With no swizzle the constant fits in the displacement, and no instruction is emitted.
        if (swizzle == 0) {
            Loc at = Loc::indexed(Reg::S0, base.reg);
            at.disp = static_cast<std::int32_t>(offset.value);
            return at;
        }
        e.mov(Reg::R0, Loc::address(base.reg, static_cast<std::int32_t>(offset.value)));
    } else {
        add_into_r0(e, base, offset);
    }
    // The swizzle has to follow the full addition, since it flips the low bits of the final
    // address: with swizzle 3, an address ending in 1 becomes one ending in 2.
    if (swizzle != 0) {
        e.xor_(Reg::R0, Loc::imm(swizzle));
    }
    return Loc::indexed(Reg::S0, Reg::R0);
}

// dst <- the relocated address of the instruction, read when the code runs
// from the table of section load addresses. Only sections with a load
// address qualify: an import or an event has none.
bool LiveGenerator::relocated_address(const InstructionContext& in, Reg dst) {
    std::uint64_t s = in.reloc_section_index;
    const std::uint32_t* table = in.reloc_tag_as_reference ? inputs.reference_section_addresses : inputs.section_addresses;
    // Each refusal comes before the first emitted instruction, so a false return leaves the output
    // and dst untouched.
    if (table == nullptr || s >= SectionEvent ||
        (in.reloc_tag_as_reference && s >= inputs.reference_section_count)) {
        return false;
    }
    // The map translates the section index into the one the address table uses; reference sections
    // skip it and index their table directly.
    if (!in.reloc_tag_as_reference && !inputs.section_index_map.empty()) {
        if (s >= inputs.section_index_map.size()) {
            return false;
        }
        s = inputs.section_index_map[s] & 0xFFFF;
    }
    // The table's address is fixed in the code but its entry is loaded on each run, so a section
    // that moves later is still addressed correctly.
    compiler->mov(dst, Loc::pointer(&table[s]));
    compiler->mov(dst, Loc::mem(dst, 0), Width::W32);
    if (in.reloc_target_section_offset != 0) {
        compiler->add(dst, Loc::imm(in.reloc_target_section_offset));
    }
    return true;
}

void LiveGenerator::store_op(const StoreOp& op, const InstructionContext& in) {
    // The closure copies op and in because it runs after this call has returned. When defer
    // accepts the operation, this pass notes only what the store reads and touches, and the
    // closure comes back here to emit.
    if (defer(*context, [this, op, in] { store_op(op, in); })) {
        mark(*context, LiveGeneratorContext::OpKind::Data);
        note_gpr(*context, in.rs, false);
        // Taken after the base register is noted, so that the low-word mark below reaches the
        // stored value's read and not the address's.
        const std::size_t reads = context->uses.size();
        note_operand(*context, op.value, in, false);
        if (op.type == StoreOpType::StoreWord || op.type == StoreOpType::StoreHalf || op.type == StoreOpType::StoreByte) {
            mark_low_word_reads(*context, reads);
        }
        LiveGeneratorContext::OpInfo& info = last_info(*context);
        const std::int32_t offset = static_cast<std::int16_t>(in.imm16);
        info.stores = true;
        // With a relocation the immediate is not the real offset, so such a store is not counted
        // as a stack store.
        info.store_on_sp = in.rs == 29 && in.reloc_type == 0;
        // The left and right forms write part of the aligned word or
        // doubleword around their address, so up to seven bytes either way.
        std::int32_t bytes = 8;
        switch (op.type) {
            case StoreOpType::StoreDword: case StoreOpType::StoreDwordFpu: bytes = 8; break;
            case StoreOpType::StoreWord: case StoreOpType::StoreWordFpu: bytes = 4; break;
            case StoreOpType::StoreHalf: bytes = 2; break;
            case StoreOpType::StoreByte: bytes = 1; break;
            default: bytes = 0; break;
        }
        // The range is half open and relative to the base register: a word at offset 16 covers 16
        // to 20, a left or right form there 9 to 24.
        info.store_from = bytes != 0 ? offset : offset - 7;
        info.store_to = bytes != 0 ? offset + bytes : offset + 8;
        if (op.type == StoreOpType::StoreWord && op.value == Operand::Rt) {
            info.stored_gpr = static_cast<std::int8_t>(in.rt & 31);
        }
        return;
    }
    emit::Emitter& e = *compiler;
    // Must precede the operand's resolution: an odd float word is read from memory, which has to
    // hold what the vector registers hold now.
    OddWordFence fence(e, *context, in, {{op.value, false}});
    // For an odd word the result addresses memory through R1, so R1 must stay unchanged until the
    // value has been read.
    std::optional<Loc> v = resolve_operand(e, *context, op.value, in, Reg::R1);
    if (!v) {
        failed = true;
        return;
    }
    const Loc base = gpr(*context, in.rs);
    Loc offset = Loc::imm(static_cast<std::int16_t>(in.imm16));
    if (in.reloc_type == 6 && relocated_address(in, Reg::R0)) {
        // The low half counts as signed, just as the immediate does: 0x8004 becomes -32764.
        e.extend(Reg::R0, Reg::R0, 2, true);
        offset = Loc::r(Reg::R0);
    } else if (in.reloc_type != 0) {
        failed = true;
        return;
    }
    // A value held in a register is stored from there.
    auto store_low = [&](std::int64_t swizzle, unsigned bytes) {
        Reg value = Reg::R2;
        if (v->kind == Loc::Kind::Register) {
            value = v->reg;
        } else {
            // R2 is used because R0 may hold the offset and is needed for the address.
            e.mov(Reg::R2, *v, Width::W32);
        }
        e.store_memory(memory_operand(e, base, offset, swizzle), value, bytes);
    };
    Loc at = Loc::indexed(Reg::S0, Reg::R0);
    switch (op.type) {
        case StoreOpType::StoreDword:
        case StoreOpType::StoreDwordFpu:
            if (v->kind == Loc::Kind::Vector) {
                e.float_store_swapped(memory_operand(e, base, offset, 0), *v);
                break;
            }
            // The rotation works on a copy, as the value may live in a kept register. Swapping the
            // halves puts the high word at the lower address, so each word keeps the layout that
            // word stores use.
            e.mov(Reg::R2, *v);
            e.rotate_left32(Reg::R2);
            e.store_memory(memory_operand(e, base, offset, 0), Reg::R2, 8);
            break;
        case StoreOpType::StoreWord: store_low(0, 4); break;
        case StoreOpType::StoreWordFpu:
            if (v->kind == Loc::Kind::Vector) {
                e.float_store_word(memory_operand(e, base, offset, 0), *v);
            } else {
                store_low(0, 4);
            }
            break;
        // Within a word, halves swap places through swizzle 2 and bytes are reversed through
        // swizzle 3, so byte 0 lies at host offset 3.
        case StoreOpType::StoreHalf: store_low(2, 2); break;
        case StoreOpType::StoreByte: store_low(3, 1); break;
        case StoreOpType::StoreWordLeft:
        case StoreOpType::StoreWordRight:
        case StoreOpType::StoreDwordLeft:
        case StoreOpType::StoreDwordRight: {
            bool dword = op.type == StoreOpType::StoreDwordLeft || op.type == StoreOpType::StoreDwordRight;
            bool left = op.type == StoreOpType::StoreWordLeft || op.type == StoreOpType::StoreDwordLeft;
            std::int64_t k = dword ? 7 : 3;
            add_into_r0(e, base, offset);
            e.mov(Reg::R3, *v);  // before R1 changes: it may address an odd word
            e.mov(Reg::R1, Loc::r(Reg::R0));
            // R1 takes the position inside the unit and R0 the aligned address, which must then
            // survive until the final store through at.
            e.and_(Reg::R1, Loc::imm(k));
            e.and_(Reg::R0, Loc::imm(~k));
            if (dword) {
                e.load_memory(Reg::R2, at, 8, false);
                e.rotate_left32(Reg::R2);
            } else {
                e.load_memory(Reg::R2, at, 4, true);
            }
            // The right forms count from the other end: position 1 in a word becomes 2, a shift of
            // 16 bits.
            if (!left) {
                e.xor_(Reg::R1, Loc::imm(k));
            }
            e.shift(Reg::R1, emit::Shift::Left, Loc::imm(3));
            emit::Shift direction = left ? emit::Shift::RightLogical : emit::Shift::Left;
            // Shift the value before the next step turns the count in R1 into a mask. For a left
            // word store at position 1, 0xAABBCCDD becomes 0x00AABBCC under mask 0x00FFFFFF.
            e.shift(Reg::R3, direction, Loc::r(Reg::R1));
            e.shifted_ones(Reg::R1, direction, dword ? Width::W64 : Width::W32);
            // The mask also removes bits that the shift moved across the word's edge from the
            // upper half of the register.
            e.and_(Reg::R3, Loc::r(Reg::R1));
            // The inverted mask keeps the old bytes: over 0x11223344 the example stores
            // 0x11AABBCC.
            e.xor_(Reg::R1, Loc::imm(-1));
            e.and_(Reg::R2, Loc::r(Reg::R1));
            e.or_(Reg::R3, Loc::r(Reg::R2));
            if (dword) {
                e.rotate_left32(Reg::R3);
                e.store_memory(at, Reg::R3, 8);
            } else {
                e.store_memory(at, Reg::R3, 4);
            }
            break;
        }
    }
}

}  // namespace N64Vantor
