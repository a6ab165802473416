#pragma once
// The RSP's vector unit as the translated microcode uses it: eight 16-bit
// lanes per register, a 48-bit accumulator per lane held as three 16-bit
// slices, and the VCO/VCC flags as per-lane masks. Every operation comes
// twice: on host vector instructions (tollan64::rsp::vu, what the microcode
// runs) and one lane at a time (tollan64::rsp::vu_scalar, the reference the
// vector forms are tested against).
//
// Host lane 7 - i holds element i, so a 16-byte DMEM block (words in host
// order) becomes a register by reversing its four words.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>

namespace tollan64::rsp {

struct alignas(16) Lanes {
    std::uint16_t lane[8];

    // Element i as the RSP numbers it.
    std::uint16_t element(unsigned i) const { return lane[7 - i]; }
    void set_element(unsigned i, std::uint16_t value) { lane[7 - i] = value; }
};

struct VectorState {
    Lanes vr[32];
    Lanes acc_high;
    Lanes acc_mid;
    Lanes acc_low;
    Lanes vco_carry;
    Lanes vco_ne;
    Lanes vcc_comp;
    Lanes vcc_clip;
    Lanes vce;
};

// The element field's choice of second-source element for each element i.
constexpr unsigned selected_element(unsigned e, unsigned i) {
    e &= 15;
    if (e < 2) {
        return i;
    }
    if (e < 4) {
        return (i & 6) + (e & 1);
    }
    if (e < 8) {
        return (i & 4) + (e & 3);
    }
    return e & 7;
}

// The sixteen byte-shuffle masks, built on first use.
const __m128i* element_shuffle_masks();

// One operation's form: destination, first source, second source and its
// element field. VMOV takes the destination element in `vs`; VSAR reads
// neither source.
using VectorOp = void(VectorState& state, unsigned vd, unsigned vs, unsigned vt, unsigned e);

namespace vu {

inline __m128i load(const Lanes& lanes) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.lane));
}

inline void store(Lanes& lanes, __m128i value) {
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes.lane), value);
}

inline __m128i select(const VectorState& state, unsigned vt, unsigned e) {
    return _mm_shuffle_epi8(load(state.vr[vt & 31]), element_shuffle_masks()[e & 15]);
}

// Lanes where a + b carries out of 16 bits: the saturated sum differs from
// the wrapped one exactly there.
inline __m128i carry_mask(__m128i a, __m128i b) {
    return _mm_xor_si128(_mm_cmpeq_epi16(_mm_adds_epu16(a, b), _mm_add_epi16(a, b)), _mm_set1_epi16(-1));
}

struct Wide {
    __m128i high, mid, low;
};

// a + b modulo 2^48 per lane.
inline Wide add48(const Wide& a, const Wide& b) {
    __m128i low = _mm_add_epi16(a.low, b.low);
    __m128i c0 = carry_mask(a.low, b.low);
    __m128i mid_sum = _mm_add_epi16(a.mid, b.mid);
    __m128i c1 = carry_mask(a.mid, b.mid);
    // A carry from below ripples on only past an all-ones middle slice.
    c1 = _mm_or_si128(c1, _mm_and_si128(c0, _mm_cmpeq_epi16(mid_sum, _mm_set1_epi16(-1))));
    __m128i mid = _mm_sub_epi16(mid_sum, c0);
    __m128i high = _mm_sub_epi16(_mm_add_epi16(a.high, b.high), c1);
    return {high, mid, low};
}

inline Wide load_acc(const VectorState& state) {
    return {load(state.acc_high), load(state.acc_mid), load(state.acc_low)};
}

inline void store_acc(VectorState& state, const Wide& acc) {
    store(state.acc_high, acc.high);
    store(state.acc_mid, acc.mid);
    store(state.acc_low, acc.low);
}

// Bits 47-16 of the accumulator clamped to a signed 16-bit value.
inline __m128i clamp_signed(const Wide& acc) {
    return _mm_packs_epi32(_mm_unpacklo_epi16(acc.mid, acc.high), _mm_unpackhi_epi16(acc.mid, acc.high));
}

// The low slice, or 0 / 0xFFFF when bits 47-16 leave the signed 16-bit range.
inline __m128i clamp_low(const Wide& acc) {
    __m128i in_range = _mm_cmpeq_epi16(acc.high, _mm_srai_epi16(acc.mid, 15));
    __m128i outside = _mm_xor_si128(_mm_srai_epi16(acc.high, 15), _mm_set1_epi16(-1));
    return _mm_or_si128(_mm_and_si128(in_range, acc.low), _mm_andnot_si128(in_range, outside));
}

// 0 for a negative accumulator, 0xFFFF above 32767, else the middle slice.
inline __m128i clamp_unsigned(const Wide& acc) {
    __m128i negative = _mm_srai_epi16(acc.high, 15);
    __m128i over = _mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi16(acc.high, _mm_setzero_si128()), _mm_set1_epi16(-1)),
                                _mm_srai_epi16(acc.mid, 15));
    return _mm_andnot_si128(negative, _mm_or_si128(over, acc.mid));
}

// The exact 32-bit products, sign-extended to 48 bits, in their three slices.
inline Wide product_ss(__m128i s, __m128i t) {
    __m128i high_half = _mm_mulhi_epi16(s, t);
    return {_mm_srai_epi16(high_half, 15), high_half, _mm_mullo_epi16(s, t)};
}

// Signed s times unsigned t: the signed high half is t's sign short by s.
inline Wide product_su(__m128i s, __m128i t) {
    __m128i high_half = _mm_add_epi16(_mm_mulhi_epi16(s, t), _mm_and_si128(_mm_srai_epi16(t, 15), s));
    return {_mm_srai_epi16(high_half, 15), high_half, _mm_mullo_epi16(s, t)};
}

inline Wide twice(const Wide& p) {
    return {p.high, _mm_or_si128(_mm_slli_epi16(p.mid, 1), _mm_srli_epi16(p.low, 15)), _mm_slli_epi16(p.low, 1)};
}

inline Wide round_half() {
    return {_mm_setzero_si128(), _mm_setzero_si128(), _mm_set1_epi16(static_cast<short>(0x8000))};
}

inline Wide fraction_product(__m128i s, __m128i t) {
    Wide p = product_ss(s, t);
    // 2·P is a 33-bit value: bit 32 and up are P's sign.
    return twice(p);
}

inline void vmulf(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(fraction_product(load(st.vr[vs & 31]), select(st, vt, e)), round_half());
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_signed(acc));
}

inline void vmulu(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(fraction_product(load(st.vr[vs & 31]), select(st, vt, e)), round_half());
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_unsigned(acc));
}

inline void vmacf(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(load_acc(st), fraction_product(load(st.vr[vs & 31]), select(st, vt, e)));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_signed(acc));
}

inline void vmacu(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(load_acc(st), fraction_product(load(st.vr[vs & 31]), select(st, vt, e)));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_unsigned(acc));
}

inline Wide low_product(__m128i s, __m128i t) {
    return {_mm_setzero_si128(), _mm_setzero_si128(), _mm_mulhi_epu16(s, t)};
}

inline void vmudl(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = low_product(load(st.vr[vs & 31]), select(st, vt, e));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_low(acc));
}

inline void vmadl(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(load_acc(st), low_product(load(st.vr[vs & 31]), select(st, vt, e)));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_low(acc));
}

inline void vmudm(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = product_su(load(st.vr[vs & 31]), select(st, vt, e));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_signed(acc));
}

inline void vmadm(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(load_acc(st), product_su(load(st.vr[vs & 31]), select(st, vt, e)));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_signed(acc));
}

inline void vmudn(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = product_su(select(st, vt, e), load(st.vr[vs & 31]));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_low(acc));
}

inline void vmadn(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(load_acc(st), product_su(select(st, vt, e), load(st.vr[vs & 31])));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_low(acc));
}

inline Wide high_product(__m128i s, __m128i t) {
    Wide p = product_ss(s, t);
    return {p.mid, p.low, _mm_setzero_si128()};
}

inline void vmudh(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = high_product(load(st.vr[vs & 31]), select(st, vt, e));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_signed(acc));
}

inline void vmadh(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    Wide acc = add48(load_acc(st), high_product(load(st.vr[vs & 31]), select(st, vt, e)));
    store_acc(st, acc);
    store(st.vr[vd & 31], clamp_signed(acc));
}

inline void clear_vco(VectorState& st) {
    store(st.vco_carry, _mm_setzero_si128());
    store(st.vco_ne, _mm_setzero_si128());
}

// s + t + c (c = 1 where the mask is set) clamped to 16 bits, through
// 32-bit lanes and one saturating pack.
inline __m128i sum_clamped(__m128i s, __m128i t, __m128i c_mask, bool subtract) {
    __m128i s_sign = _mm_srai_epi16(s, 15);
    __m128i t_sign = _mm_srai_epi16(t, 15);
    __m128i s_lo = _mm_unpacklo_epi16(s, s_sign), s_hi = _mm_unpackhi_epi16(s, s_sign);
    __m128i t_lo = _mm_unpacklo_epi16(t, t_sign), t_hi = _mm_unpackhi_epi16(t, t_sign);
    __m128i c_lo = _mm_unpacklo_epi16(c_mask, c_mask), c_hi = _mm_unpackhi_epi16(c_mask, c_mask);
    __m128i lo, hi;
    if (subtract) {
        // Adding the all-ones mask subtracts the carry.
        lo = _mm_add_epi32(_mm_sub_epi32(s_lo, t_lo), c_lo);
        hi = _mm_add_epi32(_mm_sub_epi32(s_hi, t_hi), c_hi);
    } else {
        lo = _mm_sub_epi32(_mm_add_epi32(s_lo, t_lo), c_lo);
        hi = _mm_sub_epi32(_mm_add_epi32(s_hi, t_hi), c_hi);
    }
    return _mm_packs_epi32(lo, hi);
}

inline void vadd(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i carry = load(st.vco_carry);
    store(st.acc_low, _mm_sub_epi16(_mm_add_epi16(s, t), carry));
    store(st.vr[vd & 31], sum_clamped(s, t, carry, false));
    clear_vco(st);
}

inline void vsub(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i carry = load(st.vco_carry);
    store(st.acc_low, _mm_add_epi16(_mm_sub_epi16(s, t), carry));
    store(st.vr[vd & 31], sum_clamped(s, t, carry, true));
    clear_vco(st);
}

inline void vabs(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    // _mm_sign_epi16 negates where s < 0 (wrapping), zeroes where s = 0.
    __m128i wrapped = _mm_sign_epi16(t, s);
    store(st.acc_low, wrapped);
    __m128i fix = _mm_cmpeq_epi16(wrapped, _mm_set1_epi16(static_cast<short>(0x8000)));
    fix = _mm_and_si128(fix, _mm_srai_epi16(s, 15));
    store(st.vr[vd & 31], _mm_add_epi16(wrapped, fix));
}

inline void vaddc(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i sum = _mm_add_epi16(s, t);
    store(st.acc_low, sum);
    store(st.vr[vd & 31], sum);
    store(st.vco_carry, carry_mask(s, t));
    store(st.vco_ne, _mm_setzero_si128());
}

inline void vsubc(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i difference = _mm_sub_epi16(s, t);
    store(st.acc_low, difference);
    store(st.vr[vd & 31], difference);
    // Borrow where the saturated difference clips to 0 but the true one is not 0.
    __m128i borrow = _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(s, t), difference), _mm_set1_epi16(-1));
    store(st.vco_carry, borrow);
    store(st.vco_ne, _mm_xor_si128(_mm_cmpeq_epi16(difference, _mm_setzero_si128()), _mm_set1_epi16(-1)));
}

inline void finish_select(VectorState& st, unsigned vd, __m128i s, __m128i t, __m128i comp) {
    __m128i result = _mm_or_si128(_mm_and_si128(comp, s), _mm_andnot_si128(comp, t));
    store(st.acc_low, result);
    store(st.vr[vd & 31], result);
}

inline void compare_done(VectorState& st, unsigned vd, __m128i s, __m128i t, __m128i comp) {
    store(st.vcc_comp, comp);
    store(st.vcc_clip, _mm_setzero_si128());
    clear_vco(st);
    finish_select(st, vd, s, t, comp);
}

inline void vlt(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i both = _mm_and_si128(load(st.vco_carry), load(st.vco_ne));
    __m128i comp = _mm_or_si128(_mm_cmplt_epi16(s, t), _mm_and_si128(_mm_cmpeq_epi16(s, t), both));
    compare_done(st, vd, s, t, comp);
}

inline void veq(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i comp = _mm_andnot_si128(load(st.vco_ne), _mm_cmpeq_epi16(s, t));
    compare_done(st, vd, s, t, comp);
}

inline void vne(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i different = _mm_xor_si128(_mm_cmpeq_epi16(s, t), _mm_set1_epi16(-1));
    compare_done(st, vd, s, t, _mm_or_si128(different, load(st.vco_ne)));
}

inline void vge(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    __m128i both = _mm_and_si128(load(st.vco_carry), load(st.vco_ne));
    __m128i comp = _mm_or_si128(_mm_cmpgt_epi16(s, t), _mm_andnot_si128(both, _mm_cmpeq_epi16(s, t)));
    compare_done(st, vd, s, t, comp);
}

inline void vmrg(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    __m128i s = load(st.vr[vs & 31]);
    __m128i t = select(st, vt, e);
    finish_select(st, vd, s, t, load(st.vcc_comp));
    clear_vco(st);
}

inline void logic_done(VectorState& st, unsigned vd, __m128i result) {
    store(st.acc_low, result);
    store(st.vr[vd & 31], result);
}

inline void vand(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic_done(st, vd, _mm_and_si128(load(st.vr[vs & 31]), select(st, vt, e)));
}
inline void vnand(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic_done(st, vd, _mm_xor_si128(_mm_and_si128(load(st.vr[vs & 31]), select(st, vt, e)), _mm_set1_epi16(-1)));
}
inline void vor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic_done(st, vd, _mm_or_si128(load(st.vr[vs & 31]), select(st, vt, e)));
}
inline void vnor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic_done(st, vd, _mm_xor_si128(_mm_or_si128(load(st.vr[vs & 31]), select(st, vt, e)), _mm_set1_epi16(-1)));
}
inline void vxor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic_done(st, vd, _mm_xor_si128(load(st.vr[vs & 31]), select(st, vt, e)));
}
inline void vnxor(VectorState& st, unsigned vd, unsigned vs, unsigned vt, unsigned e) {
    logic_done(st, vd, _mm_xor_si128(_mm_xor_si128(load(st.vr[vs & 31]), select(st, vt, e)), _mm_set1_epi16(-1)));
}

inline void vsar(VectorState& st, unsigned vd, unsigned, unsigned, unsigned e) {
    switch (e & 15) {
        case 8: store(st.vr[vd & 31], load(st.acc_high)); break;
        case 9: store(st.vr[vd & 31], load(st.acc_mid)); break;
        case 10: store(st.vr[vd & 31], load(st.acc_low)); break;
        default: store(st.vr[vd & 31], _mm_setzero_si128()); break;
    }
}

inline void vmov(VectorState& st, unsigned vd, unsigned de, unsigned vt, unsigned e) {
    __m128i t = select(st, vt, e);
    store(st.acc_low, t);
    Lanes selected;
    store(selected, t);
    unsigned lane = 7 - (de & 7);
    st.vr[vd & 31].lane[lane] = selected.lane[lane];
}

}  // namespace vu

// The same operations one lane at a time, straight from their definitions.
namespace vu_scalar {

VectorOp vmulf, vmulu, vmudl, vmudm, vmudn, vmudh, vmacf, vmacu, vmadl, vmadm, vmadn, vmadh;
VectorOp vadd, vsub, vabs, vaddc, vsubc, vlt, veq, vne, vge, vmrg;
VectorOp vand, vnand, vor, vnor, vxor, vnxor, vsar, vmov;

}  // namespace vu_scalar

}  // namespace tollan64::rsp
