#include "N64Vantor/decoder.h"

#include <array>
#include <cstdio>

namespace N64Vantor {

namespace {

using I = InstrId;

// How an instruction's operands are written out.
enum class Form : std::uint8_t {
    none, word, rd_rs_rt, rd_rt_rs, rd_rt_sa, rs, rd, jalr, rs_rt, zero_rs_rt, trap, syscall, brk,
    rt_rs_simm, rt_rs_uimm, rt_uimm, rs_rt_branch, rs_branch, rs_simm, jump, branch, mem, mem_fpr,
    mem_cop2, cache, cop0_move, cop1_move, cop1_ctrl, cop2_move, fd_fs_ft, fd_fs, fs_ft, cop2, rd_rt,
    rs_only_branch, rd_rs
};

enum : std::uint8_t { kBranch = 1, kWritesRd = 2, kWritesRt = 4 };

struct Info {
    Form form = Form::word;
    std::uint32_t zero_mask = 0;  // bits that must be clear, or the word is invalid
    std::uint8_t flags = 0;
};

struct Tables {
    std::array<Info, static_cast<std::size_t>(I::count)> info{};
    std::array<I, 64> main{};
    std::array<I, 64> special{};
    std::array<I, 32> regimm{};
    std::array<I, 64> cop0_co{};
    std::array<std::array<I, 64>, 4> cop1_fmt{};  // S, D, W, L

    void set(I id, Form form, std::uint32_t zero_mask = 0, std::uint8_t flags = 0) {
        info[static_cast<std::size_t>(id)] = {form, zero_mask, flags};
    }

    Tables() {
        main.fill(I::invalid);
        special.fill(I::invalid);
        regimm.fill(I::invalid);
        cop0_co.fill(I::invalid);
        for (auto& t : cop1_fmt) t.fill(I::invalid);

        constexpr std::uint32_t kSa = 0x7C0, kRs = 0x03E00000, kRt = 0x001F0000, kRd = 0xF800;
        constexpr std::uint32_t kCopLow = 0x7FF;

        const I mains[64] = {
            I::invalid, I::invalid, I::j,     I::jal,    I::beq,   I::bne,    I::blez,    I::bgtz,
            I::addi,    I::addiu,   I::slti,  I::sltiu,  I::andi,  I::ori,    I::xori,    I::lui,
            I::invalid, I::invalid, I::invalid, I::invalid, I::beql, I::bnel, I::blezl,   I::bgtzl,
            I::daddi,   I::daddiu,  I::ldl,   I::ldr,    I::invalid, I::invalid, I::invalid, I::invalid,
            I::lb,      I::lh,      I::lwl,   I::lw,     I::lbu,   I::lhu,    I::lwr,     I::lwu,
            I::sb,      I::sh,      I::swl,   I::sw,     I::sdl,   I::sdr,    I::swr,     I::cache,
            I::ll,      I::lwc1,    I::lwc2,  I::invalid, I::lld,  I::ldc1,   I::ldc2,    I::ld,
            I::sc,      I::swc1,    I::swc2,  I::invalid, I::scd,  I::sdc1,   I::sdc2,    I::sd,
        };
        for (int i = 0; i < 64; ++i) main[i] = mains[i];
        set(I::j, Form::jump);
        set(I::jal, Form::jump);
        for (I id : {I::beq, I::bne, I::beql, I::bnel}) set(id, Form::rs_rt_branch, 0, kBranch);
        for (I id : {I::blez, I::bgtz, I::blezl, I::bgtzl}) set(id, Form::rs_branch, kRt, kBranch);
        for (I id : {I::addi, I::addiu, I::slti, I::sltiu, I::daddi, I::daddiu})
            set(id, Form::rt_rs_simm, 0, kWritesRt);
        for (I id : {I::andi, I::ori, I::xori}) set(id, Form::rt_rs_uimm, 0, kWritesRt);
        set(I::lui, Form::rt_uimm, kRs, kWritesRt);
        for (I id : {I::ldl, I::ldr, I::lb, I::lh, I::lwl, I::lw, I::lbu, I::lhu, I::lwr, I::lwu, I::ll,
                     I::lld, I::ld, I::sc, I::scd})
            set(id, Form::mem, 0, kWritesRt);
        for (I id : {I::sb, I::sh, I::swl, I::sw, I::sdl, I::sdr, I::swr, I::sd}) set(id, Form::mem);
        for (I id : {I::lwc1, I::ldc1, I::swc1, I::sdc1}) set(id, Form::mem_fpr);
        for (I id : {I::lwc2, I::ldc2, I::swc2, I::sdc2}) set(id, Form::mem_cop2);
        set(I::cache, Form::cache);

        const I specials[64] = {
            I::sll,  I::invalid, I::srl,  I::sra,  I::sllv,    I::invalid, I::srlv,    I::srav,
            I::jr,   I::jalr,    I::invalid, I::invalid, I::syscall, I::break_, I::invalid, I::sync,
            I::mfhi, I::mthi,    I::mflo, I::mtlo, I::dsllv,   I::invalid, I::dsrlv,   I::dsrav,
            I::mult, I::multu,   I::div,  I::divu, I::dmult,   I::dmultu,  I::ddiv,    I::ddivu,
            I::add,  I::addu,    I::sub,  I::subu, I::and_,    I::or_,     I::xor_,    I::nor,
            I::invalid, I::invalid, I::slt, I::sltu, I::dadd,  I::daddu,   I::dsub,    I::dsubu,
            I::tge,  I::tgeu,    I::tlt,  I::tltu, I::teq,     I::invalid, I::tne,     I::invalid,
            I::dsll, I::invalid, I::dsrl, I::dsra, I::dsll32,  I::invalid, I::dsrl32,  I::dsra32,
        };
        for (int i = 0; i < 64; ++i) special[i] = specials[i];
        for (I id : {I::sll, I::srl, I::sra, I::dsll, I::dsrl, I::dsra, I::dsll32, I::dsrl32, I::dsra32})
            set(id, Form::rd_rt_sa, kRs, kWritesRd);
        for (I id : {I::sllv, I::srlv, I::srav, I::dsllv, I::dsrlv, I::dsrav})
            set(id, Form::rd_rt_rs, kSa, kWritesRd);
        for (I id : {I::add, I::addu, I::sub, I::subu, I::and_, I::or_, I::xor_, I::nor, I::slt, I::sltu,
                     I::dadd, I::daddu, I::dsub, I::dsubu})
            set(id, Form::rd_rs_rt, kSa, kWritesRd);
        set(I::jr, Form::rs, kRt | kRd | kSa);
        set(I::jalr, Form::jalr, kRt | kSa, kWritesRd);
        set(I::syscall, Form::syscall);
        set(I::break_, Form::brk);
        set(I::sync, Form::none, 0x03FFFFC0);
        set(I::mfhi, Form::rd, kRs | kRt | kSa, kWritesRd);
        set(I::mflo, Form::rd, kRs | kRt | kSa, kWritesRd);
        set(I::mthi, Form::rs, kRt | kRd | kSa);
        set(I::mtlo, Form::rs, kRt | kRd | kSa);
        for (I id : {I::mult, I::multu, I::dmult, I::dmultu}) set(id, Form::rs_rt, kRd | kSa);
        for (I id : {I::div, I::divu, I::ddiv, I::ddivu}) set(id, Form::zero_rs_rt, kRd | kSa);
        for (I id : {I::tge, I::tgeu, I::tlt, I::tltu, I::teq, I::tne}) set(id, Form::trap);

        const std::pair<unsigned, I> regimms[] = {
            {0, I::bltz},    {1, I::bgez},    {2, I::bltzl},    {3, I::bgezl},  {8, I::tgei},
            {9, I::tgeiu},   {10, I::tlti},   {11, I::tltiu},   {12, I::teqi},  {14, I::tnei},
            {16, I::bltzal}, {17, I::bgezal}, {18, I::bltzall}, {19, I::bgezall}};
        for (auto [rt, id] : regimms) {
            regimm[rt] = id;
            set(id, rt >= 8 && rt <= 14 ? Form::rs_simm : Form::rs_branch, 0, rt >= 8 && rt <= 14 ? 0 : kBranch);
        }

        for (I id : {I::mfc0, I::dmfc0}) set(id, Form::cop0_move, kCopLow, kWritesRt);
        for (I id : {I::mtc0, I::dmtc0}) set(id, Form::cop0_move, kCopLow);
        for (I id : {I::mfc1, I::dmfc1}) set(id, Form::cop1_move, kCopLow, kWritesRt);
        for (I id : {I::mtc1, I::dmtc1}) set(id, Form::cop1_move, kCopLow);
        set(I::cfc1, Form::cop1_ctrl, kCopLow, kWritesRt);
        set(I::ctc1, Form::cop1_ctrl, kCopLow);
        for (I id : {I::mfc2, I::dmfc2, I::cfc2}) set(id, Form::cop2_move, kCopLow, kWritesRt);
        for (I id : {I::mtc2, I::dmtc2, I::ctc2}) set(id, Form::cop2_move, kCopLow);
        for (I id : {I::bc0f, I::bc0t, I::bc0fl, I::bc0tl, I::bc1f, I::bc1t, I::bc1fl, I::bc1tl, I::bc2f,
                     I::bc2t, I::bc2fl, I::bc2tl})
            set(id, Form::branch, 0, kBranch);
        for (auto [f, id] : {std::pair{1u, I::tlbr}, {2u, I::tlbwi}, {6u, I::tlbwr}, {8u, I::tlbp},
                             {24u, I::eret}}) {
            cop0_co[f] = id;
            set(id, Form::none, 0x01FFFFC0);
        }
        set(I::cop2, Form::cop2);

        // COP1 arithmetic: the S and D rows share one layout; W and L convert only.
        const I s_row[64] = {
            I::add_s, I::sub_s, I::mul_s, I::div_s, I::sqrt_s, I::abs_s, I::mov_s, I::neg_s,
            I::round_l_s, I::trunc_l_s, I::ceil_l_s, I::floor_l_s, I::round_w_s, I::trunc_w_s,
            I::ceil_w_s, I::floor_w_s, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid,
            I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid,
            I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::cvt_d_s, I::invalid,
            I::invalid, I::cvt_w_s, I::cvt_l_s, I::invalid, I::invalid, I::invalid, I::invalid,
            I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::c_f_s,
            I::c_un_s, I::c_eq_s, I::c_ueq_s, I::c_olt_s, I::c_ult_s, I::c_ole_s, I::c_ule_s,
            I::c_sf_s, I::c_ngle_s, I::c_seq_s, I::c_ngl_s, I::c_lt_s, I::c_nge_s, I::c_le_s,
            I::c_ngt_s,
        };
        const I d_row[64] = {
            I::add_d, I::sub_d, I::mul_d, I::div_d, I::sqrt_d, I::abs_d, I::mov_d, I::neg_d,
            I::round_l_d, I::trunc_l_d, I::ceil_l_d, I::floor_l_d, I::round_w_d, I::trunc_w_d,
            I::ceil_w_d, I::floor_w_d, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid,
            I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid,
            I::invalid, I::invalid, I::invalid, I::invalid, I::cvt_s_d, I::invalid, I::invalid,
            I::invalid, I::cvt_w_d, I::cvt_l_d, I::invalid, I::invalid, I::invalid, I::invalid,
            I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::invalid, I::c_f_d,
            I::c_un_d, I::c_eq_d, I::c_ueq_d, I::c_olt_d, I::c_ult_d, I::c_ole_d, I::c_ule_d,
            I::c_sf_d, I::c_ngle_d, I::c_seq_d, I::c_ngl_d, I::c_lt_d, I::c_nge_d, I::c_le_d,
            I::c_ngt_d,
        };
        for (int f = 0; f < 64; ++f) {
            cop1_fmt[0][f] = s_row[f];
            cop1_fmt[1][f] = d_row[f];
            for (I id : {s_row[f], d_row[f]}) {
                if (id == I::invalid) continue;
                if (f < 4) set(id, Form::fd_fs_ft);
                else if (f >= 48) set(id, Form::fs_ft, kSa);
                else set(id, Form::fd_fs, kRt);
            }
        }
        cop1_fmt[2][32] = I::cvt_s_w;
        cop1_fmt[2][33] = I::cvt_d_w;
        cop1_fmt[3][32] = I::cvt_s_l;
        cop1_fmt[3][33] = I::cvt_d_l;
        for (I id : {I::cvt_s_w, I::cvt_d_w, I::cvt_s_l, I::cvt_d_l}) set(id, Form::fd_fs, kRt);

        set(I::nop, Form::none);
        set(I::b, Form::branch, 0, kBranch);
        set(I::negu, Form::rd_rt, 0, kWritesRd);
        set(I::beqz, Form::rs_branch, 0, kBranch);
        set(I::bnez, Form::rs_branch, 0, kBranch);
        set(I::move, Form::rd_rs, 0, kWritesRd);
        set(I::not_, Form::rd_rs, 0, kWritesRd);
        set(I::bal, Form::branch, 0, kBranch);
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

const Info& info_of(I id) {
    return tables().info[static_cast<std::size_t>(id)];
}

I checked(I id, std::uint32_t word) {
    if (id == I::invalid || (word & info_of(id).zero_mask) != 0) return I::invalid;
    return id;
}

I decode_cop(unsigned z, std::uint32_t word) {
    const Tables& t = tables();
    unsigned rs = (word >> 21) & 31;
    if (rs >= 16) {
        if (z == 0) return checked(t.cop0_co[word & 63], word);
        if (z == 2) return I::cop2;
        unsigned fmt = rs - 16;
        unsigned row = fmt == 0 ? 0 : fmt == 1 ? 1 : fmt == 4 ? 2 : fmt == 5 ? 3 : 4;
        return row < 4 ? checked(t.cop1_fmt[row][word & 63], word) : I::invalid;
    }
    if (rs == 8) {
        unsigned rt = (word >> 16) & 31;
        if (rt > 3) return I::invalid;
        static constexpr I bc[3][4] = {{I::bc0f, I::bc0t, I::bc0fl, I::bc0tl},
                                       {I::bc1f, I::bc1t, I::bc1fl, I::bc1tl},
                                       {I::bc2f, I::bc2t, I::bc2fl, I::bc2tl}};
        return bc[z][rt];
    }
    static constexpr I moves[3][8] = {
        {I::mfc0, I::dmfc0, I::invalid, I::invalid, I::mtc0, I::dmtc0, I::invalid, I::invalid},
        {I::mfc1, I::dmfc1, I::cfc1, I::invalid, I::mtc1, I::dmtc1, I::ctc1, I::invalid},
        {I::mfc2, I::dmfc2, I::cfc2, I::invalid, I::mtc2, I::dmtc2, I::ctc2, I::invalid}};
    return rs < 8 ? checked(moves[z][rs], word) : I::invalid;
}

I decode_raw(std::uint32_t word) {
    const Tables& t = tables();
    unsigned op = word >> 26;
    switch (op) {
    case 0: return checked(t.special[word & 63], word);
    case 1: return checked(t.regimm[(word >> 16) & 31], word);
    case 16: case 17: case 18: return decode_cop(op - 16, word);
    default: return checked(t.main[op], word);
    }
}

I apply_pseudos(I id, std::uint32_t word) {
    const DecoderOptions& o = decoder_options();
    if (!o.pseudos) return id;
    unsigned rs = (word >> 21) & 31, rt = (word >> 16) & 31;
    switch (id) {
    case I::beq:
        if (rs == 0 && rt == 0) return o.pseudo_b ? I::b : id;
        if (rt == 0) return o.pseudo_beqz ? I::beqz : id;
        return id;
    case I::bne: return rt == 0 && o.pseudo_bnez ? I::bnez : id;
    case I::or_: return rt == 0 && o.pseudo_move ? I::move : id;
    case I::nor: return rt == 0 && o.pseudo_not ? I::not_ : id;
    case I::subu: return rs == 0 && o.pseudo_negu ? I::negu : id;
    case I::bgezal: return rs == 0 && o.pseudo_bal ? I::bal : id;
    default: return id;
    }
}

const char* const kGpr[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                              "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                              "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};
const char* const kCop0[32] = {
    "c0_index", "c0_random", "c0_entrylo0", "c0_entrylo1", "c0_context", "c0_pagemask", "c0_wired",
    "$7", "c0_badvaddr", "c0_count", "c0_entryhi", "c0_compare", "c0_sr", "c0_cause", "c0_epc",
    "c0_prid", "c0_config", "c0_lladdr", "c0_watchlo", "c0_watchhi", "c0_xcontext", "$21", "$22",
    "$23", "$24", "$25", "c0_ecc", "c0_cacheerr", "c0_taglo", "c0_taghi", "c0_errorepc", "$31"};

}  // namespace

DecoderOptions& decoder_options() {
    static DecoderOptions options;
    return options;
}

std::string_view instruction_name(InstrId id) {
    static constexpr std::string_view names[] = {
#define N64VANTOR_NAME(id, text) text,
        N64VANTOR_INSTRUCTIONS(N64VANTOR_NAME)
#undef N64VANTOR_NAME
    };
    auto i = static_cast<std::size_t>(id);
    return i < std::size(names) ? names[i] : names[0];
}

Instruction::Instruction(std::uint32_t word, std::uint32_t vram) : word_(word), vram_(vram) {
    id_ = word == 0 ? InstrId::nop : apply_pseudos(decode_raw(word), word);
}

bool Instruction::is_branch() const {
    return info_of(id_).flags & kBranch;
}

bool Instruction::writes_rd() const {
    return info_of(id_).flags & kWritesRd;
}

bool Instruction::writes_rt() const {
    return info_of(id_).flags & kWritesRt;
}

std::uint32_t Instruction::branch_target() const {
    if (is_jump()) return ((vram_ + 4) & 0xF0000000u) | ((word_ & 0x03FFFFFFu) << 2);
    return vram_ + 4 + (static_cast<std::uint32_t>(simm16()) << 2);
}

std::string Instruction::disassemble() const {
    char ops[64] = "";
    const char* s = kGpr[rs()];
    const char* t = kGpr[rt()];
    const char* d = kGpr[rd()];
    const unsigned target = branch_target();
    switch (info_of(id_).form) {
    case Form::none: break;
    case Form::word: std::snprintf(ops, sizeof ops, "0x%x", word_); break;
    case Form::rd_rs_rt: std::snprintf(ops, sizeof ops, "%s,%s,%s", d, s, t); break;
    case Form::rd_rt_rs: std::snprintf(ops, sizeof ops, "%s,%s,%s", d, t, s); break;
    case Form::rd_rt_sa: std::snprintf(ops, sizeof ops, "%s,%s,0x%x", d, t, sa()); break;
    case Form::rd_rt: std::snprintf(ops, sizeof ops, "%s,%s", d, t); break;
    case Form::rd_rs: std::snprintf(ops, sizeof ops, "%s,%s", d, s); break;
    case Form::rs: std::snprintf(ops, sizeof ops, "%s", s); break;
    case Form::rd: std::snprintf(ops, sizeof ops, "%s", d); break;
    case Form::jalr:
        if (rd() == 31) std::snprintf(ops, sizeof ops, "%s", s);
        else std::snprintf(ops, sizeof ops, "%s,%s", d, s);
        break;
    case Form::rs_rt: std::snprintf(ops, sizeof ops, "%s,%s", s, t); break;
    case Form::zero_rs_rt: std::snprintf(ops, sizeof ops, "zero,%s,%s", s, t); break;
    case Form::trap: {
        unsigned code = (word_ >> 6) & 0x3FF;
        if (code) std::snprintf(ops, sizeof ops, "%s,%s,0x%x", s, t, code);
        else std::snprintf(ops, sizeof ops, "%s,%s", s, t);
        break;
    }
    case Form::syscall: {
        unsigned code = (word_ >> 6) & 0xFFFFF;
        if (code) std::snprintf(ops, sizeof ops, "0x%x", code);
        break;
    }
    case Form::brk: {
        unsigned code1 = (word_ >> 16) & 0x3FF, code2 = (word_ >> 6) & 0x3FF;
        if (code2) std::snprintf(ops, sizeof ops, "0x%x,0x%x", code1, code2);
        else if (code1) std::snprintf(ops, sizeof ops, "0x%x", code1);
        break;
    }
    case Form::rt_rs_simm: std::snprintf(ops, sizeof ops, "%s,%s,%d", t, s, simm16()); break;
    case Form::rt_rs_uimm: std::snprintf(ops, sizeof ops, "%s,%s,0x%x", t, s, imm16()); break;
    case Form::rt_uimm: std::snprintf(ops, sizeof ops, "%s,0x%x", t, imm16()); break;
    case Form::rs_rt_branch: std::snprintf(ops, sizeof ops, "%s,%s,0x%x", s, t, target); break;
    case Form::rs_branch:
    case Form::rs_only_branch: std::snprintf(ops, sizeof ops, "%s,0x%x", s, target); break;
    case Form::rs_simm: std::snprintf(ops, sizeof ops, "%s,%d", s, simm16()); break;
    case Form::jump:
    case Form::branch: std::snprintf(ops, sizeof ops, "0x%x", target); break;
    case Form::mem: std::snprintf(ops, sizeof ops, "%s,%d(%s)", t, simm16(), s); break;
    case Form::mem_fpr: std::snprintf(ops, sizeof ops, "$f%u,%d(%s)", ft(), simm16(), s); break;
    case Form::mem_cop2: std::snprintf(ops, sizeof ops, "$%u,%d(%s)", rt(), simm16(), s); break;
    case Form::cache: std::snprintf(ops, sizeof ops, "0x%x,%d(%s)", rt(), simm16(), s); break;
    case Form::cop0_move: std::snprintf(ops, sizeof ops, "%s,%s", t, kCop0[rd()]); break;
    case Form::cop1_move: std::snprintf(ops, sizeof ops, "%s,$f%u", t, fs()); break;
    case Form::cop1_ctrl:
        if (rd() == 0) std::snprintf(ops, sizeof ops, "%s,c1_fir", t);
        else if (rd() == 31) std::snprintf(ops, sizeof ops, "%s,c1_fcsr", t);
        else std::snprintf(ops, sizeof ops, "%s,$%u", t, rd());
        break;
    case Form::cop2_move: std::snprintf(ops, sizeof ops, "%s,$%u", t, rd()); break;
    case Form::fd_fs_ft: std::snprintf(ops, sizeof ops, "$f%u,$f%u,$f%u", fd(), fs(), ft()); break;
    case Form::fd_fs: std::snprintf(ops, sizeof ops, "$f%u,$f%u", fd(), fs()); break;
    case Form::fs_ft: std::snprintf(ops, sizeof ops, "$f%u,$f%u", fs(), ft()); break;
    case Form::cop2: std::snprintf(ops, sizeof ops, "0x%x", word_ & 0x01FFFFFF); break;
    }
    std::string text(name());
    if (ops[0]) {
        text += '\t';
        text += ops;
    }
    return text;
}

}  // namespace N64Vantor
