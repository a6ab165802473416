#pragma once
// The operation records that the instruction translator hands to a code
// generator: what an instruction computes, from which operands, into where.
// The numeric values are shared with the operation tables and stay fixed.
#include <cstdint>

namespace N64Vantor {

enum class Operand : std::uint32_t {
    Rd = 0, Rs = 1, Rt = 2,
    Fd = 3, Fs = 4, Ft = 5,
    FdDouble = 6, FsDouble = 7, FtDouble = 8,
    FdWord = 9, FsWord = 10, FtWord = 11,
    FdWordHigh = 12, FsWordHigh = 13, FtWordHigh = 14,
    FdDword = 15, FsDword = 16, FtDword = 17,
    ImmU16 = 18, ImmS16 = 19,
    Sa = 20, SaPlus32 = 21,
    FpuCondition = 22,
    Hi = 23, Lo = 24,
    Zero = 25,
};

enum class BinaryOpType : std::uint32_t {
    Add32, Sub32, Add64, Sub64,
    AddFloat, AddDouble, SubFloat, SubDouble, MulFloat, MulDouble, DivFloat, DivDouble,
    And64, Or64, Nor64, Xor64,
    Sll32, Sll64, Srl32, Srl64, Sra32, Sra64,
    Equal, NotEqual, Less, LessEq, Greater, GreaterEq,
    EqualFloat, LessFloat, LessEqFloat, EqualDouble, LessDouble, LessEqDouble,
    LoadDword, LoadWord, LoadWordU, LoadHalf, LoadHalfU, LoadByte, LoadByteU,
    LoadDwordLeft, LoadDwordRight, LoadWordLeft, LoadWordRight,
    True, False,
    // Floating relations that also hold when either side is NaN (c.un, c.ueq,
    // c.ult, c.ule and their signalling twins).
    UnorderedFloat, UnorderedEqualFloat, UnorderedLessFloat, UnorderedLessEqFloat,
    UnorderedDouble, UnorderedEqualDouble, UnorderedLessDouble, UnorderedLessEqDouble,
};

// Types ToS32 to ToU64, Mask5 and Mask6 double as operand modifiers of
// binary and branch records.
enum class UnaryOpType : std::uint32_t {
    None, ToS32, ToU32, ToS64, ToU64, Lui, Mask5, Mask6, ToInt32,
    NegateFloat, NegateDouble, AbsFloat, AbsDouble, SqrtFloat, SqrtDouble,
    ConvertSFromW, ConvertWFromS, ConvertDFromW, ConvertWFromD, ConvertDFromS, ConvertSFromD,
    ConvertDFromL, ConvertLFromD, ConvertSFromL, ConvertLFromS,
    TruncateWFromS, TruncateWFromD, TruncateLFromS, TruncateLFromD,
    RoundWFromS, RoundWFromD, RoundLFromS, RoundLFromD,
    CeilWFromS, CeilWFromD, CeilLFromS, CeilLFromD,
    FloorWFromS, FloorWFromD, FloorLFromS, FloorLFromD,
};

enum class StoreOpType : std::uint32_t {
    StoreDword, StoreDwordLeft, StoreDwordRight, StoreWord, StoreWordLeft, StoreWordRight,
    StoreHalf, StoreByte, StoreDwordFpu, StoreWordFpu,
};

struct BinaryOp {
    BinaryOpType type = BinaryOpType::Add32;
    Operand output = Operand::Rd;
    UnaryOpType modifier1 = UnaryOpType::None;
    UnaryOpType modifier2 = UnaryOpType::None;
    Operand operand1 = Operand::Rs;
    Operand operand2 = Operand::Rt;
    bool check_fpu_mode = false;
    bool check_nan = false;
};

struct UnaryOp {
    UnaryOpType type = UnaryOpType::None;
    Operand output = Operand::Rd;
    Operand input = Operand::Rs;
    bool check_fpu_mode = false;
    bool check_nan = false;
};

struct ConditionalBranchOp {
    BinaryOpType comparison = BinaryOpType::Equal;
    UnaryOpType modifier1 = UnaryOpType::None;
    UnaryOpType modifier2 = UnaryOpType::None;
    Operand operand1 = Operand::Rs;
    Operand operand2 = Operand::Rt;
    bool link = false;    // the branch calls its target
    bool likely = false;  // the delay slot runs only when the branch is taken
};

struct StoreOp {
    StoreOpType type = StoreOpType::StoreWord;
    Operand value = Operand::Rt;  // the address is always Rs plus ImmS16
};

// One instruction as the generator sees it: register fields, the immediate
// and the relocation that applies to it.
struct InstructionContext {
    std::int32_t rd = 0;
    std::int32_t rs = 0;
    std::int32_t rt = 0;
    std::int32_t sa = 0;
    std::int32_t fd = 0;
    std::int32_t fs = 0;
    std::int32_t ft = 0;
    std::int32_t cop1_cs = 0;
    std::uint16_t imm16 = 0;
    bool reloc_tag_as_reference = false;  // the relocation names a section of the running game
    std::uint8_t reloc_type = 0;          // 0 none, 4 jump target, 5 high half, 6 low half
    std::uint32_t reloc_section_index = 0;
    std::uint32_t reloc_target_section_offset = 0;
};

}  // namespace N64Vantor
