/*
 * Computes RSP vector instructions one lane at a time in plain integer arithmetic, and builds a
 * table of byte-shuffle masks for SSE code. Instructions with vector sources copy those first,
 * then update accumulator, flags and destination lane by lane. Results pass between calls through
 * VectorState: the 48-bit accumulator carries sums from one multiply to the next, vaddc and vsubc
 * leave carries for a following vadd, vsub or compare, and compares leave the per-lane choice that
 * vmrg reads. Lane l holds element 7 - l, so indices are mirrored wherever elements become lanes.
 */
#include "rsp/vector_unit.h"

#include <array>

namespace tollan64::rsp {

namespace {

struct ShuffleMasks {
    alignas(16) std::array<std::array<std::uint8_t, 16>, 16> bytes;
};

ShuffleMasks build_masks() {
    ShuffleMasks masks{};
    for (unsigned e = 0; e < 16; ++e) {
        for (unsigned host_lane = 0; host_lane < 8; ++host_lane) {
            // Goes from host lane to element, through the selection, and back to a lane. When
            // element 0 is selected the source lane is 7, and the mask bytes are 14 and 15, which
            // keeps both halves of the value together.
            unsigned source_lane = 7 - selected_element(e, 7 - host_lane);
            masks.bytes[e][2 * host_lane] = static_cast<std::uint8_t>(2 * source_lane);
            masks.bytes[e][2 * host_lane + 1] = static_cast<std::uint8_t>(2 * source_lane + 1);
        }
    }
    return masks;
}

}  // namespace

// Returns 16 consecutive masks, indexed by e. They are built on the first call and stay valid for
// the rest of the program; the array's 16-byte alignment is what lets them be read as __m128i.
const __m128i* element_shuffle_masks() {
    static const ShuffleMasks masks = build_masks();
    return reinterpret_cast<const __m128i*>(masks.bytes.data());
}

namespace vu_scalar {

namespace {

using i64 = std::int64_t;
constexpr i64 wrap48 = i64{1} << 48;

i64 s16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

// The 48-bit accumulator of lane l as a signed value.
i64 acc(const VectorState& st, unsigned l) {
    i64 raw = (i64{st.acc_high.lane[l]} << 32) | (i64{st.acc_mid.lane[l]} << 16) | st.acc_low.lane[l];
    // The three parts join to an unsigned number, so the upper half of the range stands for
    // negatives: all bits set reads as -1.
    return raw >= wrap48 / 2 ? raw - wrap48 : raw;
}

void set_acc(VectorState& st, unsigned l, i64 value) {
    // Keeps the value modulo 2^48, so a sum that runs past the accumulator wraps instead of
    // saturating.
    std::uint64_t raw = static_cast<std::uint64_t>(value) & (wrap48 - 1);
    st.acc_high.lane[l] = static_cast<std::uint16_t>(raw >> 32);
    st.acc_mid.lane[l] = static_cast<std::uint16_t>(raw >> 16);
    st.acc_low.lane[l] = static_cast<std::uint16_t>(raw);
}

// Saturates bits 16 and up to a signed halfword: 0x80000000 shifts to 32768 and gives 0x7FFF.
std::uint16_t clamp_signed(i64 a) {
    i64 v = a >> 16;
    if (v < -32768) return 0x8000;
    if (v > 32767) return 0x7FFF;
    return static_cast<std::uint16_t>(v);
}

// Returns the low 16 bits, but only while the part above them fits a signed halfword; otherwise 0
// or 0xFFFF by sign.
std::uint16_t clamp_low(i64 a) {
    i64 v = a >> 16;
    if (v < -32768) return 0x0000;
    if (v > 32767) return 0xFFFF;
    return static_cast<std::uint16_t>(a);
}

// Results are 0 to 0x7FFF or 0xFFFF: anything above 32767 jumps straight to full scale.
std::uint16_t clamp_unsigned(i64 a) {
    if (a < 0) return 0x0000;
    if ((a >> 16) > 32767) return 0xFFFF;
    return static_cast<std::uint16_t>(a >> 16);
}

std::uint16_t clamp16(i64 v) {
    return static_cast<std::uint16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

std::uint16_t mask(bool b) { return b ? 0xFFFF : 0x0000; }

// Both sources of every lane, read before anything is written.
struct Operands {
    std::uint16_t s[8], t[8];
};

// The selector e applies to vt alone. Copying matters because vd may name a source: with one
// element feeding several lanes, writing in place would change the input of later lanes.
Operands operands(const VectorState& st, unsigned vs, unsigned vt, unsigned e) {
    Operands o{};
    for (unsigned i = 0; i < 8; ++i) {
        o.s[7 - i] = st.vr[vs & 31].element(i);
        o.t[7 - i] = st.vr[vt & 31].element(selected_element(e, i));
    }
    return o;
}

enum class Clamp { Signed, Low, Unsigned };

template <typename Product>
void multiply(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e, bool accumulate, Clamp clamp,
              Product product) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        i64 a = (accumulate ? acc(st, l) : 0) + product(o.s[l], o.t[l]);
        set_acc(st, l, a);
        // Read back so the clamp sees the wrapped 48-bit value: the largest positive accumulator
        // plus 1 turns negative and clamps to 0x8000.
        a = acc(st, l);
        st.vr[vd & 31].lane[l] = clamp == Clamp::Signed ? clamp_signed(a)
                                 : clamp == Clamp::Low  ? clamp_low(a)
                                                        : clamp_unsigned(a);
    }
}

void clear_vco(VectorState& st) {
    for (unsigned l = 0; l < 8; ++l) {
        st.vco_carry.lane[l] = 0;
        st.vco_ne.lane[l] = 0;
    }
}

enum class Compare { Lt, Eq, Ne, Ge };

void compare(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e, Compare kind) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        i64 s = s16(o.s[l]), t = s16(o.t[l]);
        // Flags left by vsubc on the low halves extend this to a 32-bit compare. For high halves 5
        // and 5 with low halves 1 and 2, the borrow and ne flags make Lt true.
        bool ne = st.vco_ne.lane[l] != 0, carry = st.vco_carry.lane[l] != 0;
        bool comp = false;
        switch (kind) {
            case Compare::Lt: comp = s < t || (s == t && ne && carry); break;
            case Compare::Eq: comp = s == t && !ne; break;
            case Compare::Ne: comp = s != t || ne; break;
            case Compare::Ge: comp = s > t || (s == t && !(ne && carry)); break;
        }
        // Lt yields the smaller value and Ge the larger. Eq always yields t and Ne always s, so
        // their outcome shows only in vcc_comp.
        std::uint16_t result = comp ? o.s[l] : o.t[l];
        st.vcc_comp.lane[l] = mask(comp);
        st.vcc_clip.lane[l] = 0;
        st.acc_low.lane[l] = result;
        st.vr[vd & 31].lane[l] = result;
    }
    // Cleared only after the loop, since each lane reads its own flags; the next add or subtract
    // then starts without a carry.
    clear_vco(st);
}

template <typename Logic>
void logic(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e, Logic op) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        // The inverting operations set bits above 15 in the unsigned result, and the cast drops
        // them. The middle and high accumulator parts and the flags stay as they were.
        std::uint16_t result = static_cast<std::uint16_t>(op(o.s[l], o.t[l]));
        st.acc_low.lane[l] = result;
        st.vr[vd & 31].lane[l] = result;
    }
}

// Doubling turns the product of two 15-bit fractions into a 31-bit one. -32768 squared gives 2^31,
// which needs the 64-bit type and later clamps to 0x7FFF.
i64 fraction(std::uint16_t s, std::uint16_t t) { return 2 * s16(s) * s16(t); }

}  // namespace

// Adding 0x8000 rounds to the returned upper half: 0x4000 × 0x4000 gives 0x2000. vmacf adds no
// such half, so a sum begun here is rounded once.
void vmulf(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, false, Clamp::Signed, [](auto s, auto t) { return fraction(s, t) + 0x8000; });
}
void vmulu(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, false, Clamp::Unsigned, [](auto s, auto t) { return fraction(s, t) + 0x8000; });
}
void vmacf(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, true, Clamp::Signed, fraction);
}
void vmacu(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, true, Clamp::Unsigned, fraction);
}
void vmudl(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, false, Clamp::Low, [](auto s, auto t) { return (i64{s} * t) >> 16; });
}
void vmadl(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, true, Clamp::Low, [](auto s, auto t) { return (i64{s} * t) >> 16; });
}
// Takes vs as signed and vt as unsigned, which suits a high half times a low half; vmudn has the
// signs the other way round.
void vmudm(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, false, Clamp::Signed, [](auto s, auto t) { return s16(s) * i64{t}; });
}
void vmadm(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, true, Clamp::Signed, [](auto s, auto t) { return s16(s) * i64{t}; });
}
void vmudn(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, false, Clamp::Low, [](auto s, auto t) { return i64{s} * s16(t); });
}
void vmadn(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, true, Clamp::Low, [](auto s, auto t) { return i64{s} * s16(t); });
}
// The factor 65536 puts the product above the low 16 bits, so the clamp returns it whole: 3 × -2
// gives -6.
void vmudh(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, false, Clamp::Signed, [](auto s, auto t) { return (s16(s) * s16(t)) * 65536; });
}
void vmadh(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    multiply(st, vd, vs, vt, e, true, Clamp::Signed, [](auto s, auto t) { return (s16(s) * s16(t)) * 65536; });
}

void vadd(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        // Adds the carry vaddc left, which completes a 32-bit sum. acc_low keeps the wrapped
        // result while vd saturates: 0x7FFF + 1 leaves 0x8000 and 0x7FFF.
        i64 sum = s16(o.s[l]) + s16(o.t[l]) + (st.vco_carry.lane[l] ? 1 : 0);
        st.acc_low.lane[l] = static_cast<std::uint16_t>(sum);
        st.vr[vd & 31].lane[l] = clamp16(sum);
    }
    clear_vco(st);
}

void vsub(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        i64 difference = s16(o.s[l]) - s16(o.t[l]) - (st.vco_carry.lane[l] ? 1 : 0);
        st.acc_low.lane[l] = static_cast<std::uint16_t>(difference);
        st.vr[vd & 31].lane[l] = clamp16(difference);
    }
    clear_vco(st);
}

void vabs(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        i64 s = s16(o.s[l]), t = s16(o.t[l]);
        // Applies the sign of s to t, so it is an absolute value only when both are the same.
        // Negating -32768 gives 0x8000 in acc_low but 0x7FFF in vd.
        i64 value = s < 0 ? -t : s == 0 ? 0 : t;
        st.acc_low.lane[l] = static_cast<std::uint16_t>(value);
        st.vr[vd & 31].lane[l] = clamp16(value);
    }
}

// Unsigned and wrapping, for the low halves: 0xFFFF + 1 stores 0 and sets the carry that vadd then
// adds to the high halves.
void vaddc(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        std::uint32_t sum = std::uint32_t{o.s[l]} + o.t[l];
        st.acc_low.lane[l] = static_cast<std::uint16_t>(sum);
        st.vr[vd & 31].lane[l] = static_cast<std::uint16_t>(sum);
        st.vco_carry.lane[l] = mask(sum > 0xFFFF);
        st.vco_ne.lane[l] = 0;
    }
}

void vsubc(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        i64 difference = i64{o.s[l]} - o.t[l];
        st.acc_low.lane[l] = static_cast<std::uint16_t>(difference);
        st.vr[vd & 31].lane[l] = static_cast<std::uint16_t>(difference);
        // The borrow serves a following vsub; together with the ne flag it also lets a compare
        // decide lanes whose high halves are equal.
        st.vco_carry.lane[l] = mask(difference < 0);
        st.vco_ne.lane[l] = mask(difference != 0);
    }
}

void vlt(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) { compare(st, vd, vs, vt, e, Compare::Lt); }
void veq(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) { compare(st, vd, vs, vt, e, Compare::Eq); }
void vne(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) { compare(st, vd, vs, vt, e, Compare::Ne); }
void vge(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) { compare(st, vd, vs, vt, e, Compare::Ge); }

void vmrg(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Operands o = operands(st, vs, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        std::uint16_t result = st.vcc_comp.lane[l] ? o.s[l] : o.t[l];
        st.acc_low.lane[l] = result;
        st.vr[vd & 31].lane[l] = result;
    }
    // Only the carry flags are cleared; vcc_comp stays, so several merges can follow one compare.
    clear_vco(st);
}

void vand(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic(st, vd, vs, vt, e, [](unsigned s, unsigned t) { return s & t; });
}
void vnand(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic(st, vd, vs, vt, e, [](unsigned s, unsigned t) { return ~(s & t); });
}
void vor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic(st, vd, vs, vt, e, [](unsigned s, unsigned t) { return s | t; });
}
void vnor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic(st, vd, vs, vt, e, [](unsigned s, unsigned t) { return ~(s | t); });
}
void vxor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic(st, vd, vs, vt, e, [](unsigned s, unsigned t) { return s ^ t; });
}
void vnxor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic(st, vd, vs, vt, e, [](unsigned s, unsigned t) { return ~(s ^ t); });
}

void vsar(VectorState& st, unsigned vd, unsigned, unsigned, unsigned e) {
    for (unsigned l = 0; l < 8; ++l) {
        std::uint16_t v = 0;
        // Selectors 8, 9 and 10 read the high, middle and low accumulator parts; others give zero.
        // The accumulator itself is not changed.
        switch (e & 15) {
            case 8: v = st.acc_high.lane[l]; break;
            case 9: v = st.acc_mid.lane[l]; break;
            case 10: v = st.acc_low.lane[l]; break;
            default: break;
        }
        st.vr[vd & 31].lane[l] = v;
    }
}

void vmov(VectorState& st, unsigned vd, unsigned de, unsigned vt, unsigned e) {
    Operands o = operands(st, 0, vt, e);
    for (unsigned l = 0; l < 8; ++l) {
        st.acc_low.lane[l] = o.t[l];
    }
    // Writes a single element of vd, although acc_low has received all eight selected lanes.
    st.vr[vd & 31].set_element(de & 7, o.t[7 - (de & 7)]);
}

}  // namespace vu_scalar

}  // namespace tollan64::rsp
