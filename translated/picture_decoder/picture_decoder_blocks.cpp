// Decoding an open picture one MCU row at a time: the bit reader over the
// entropy-coded bytes, the Huffman symbols, the coefficient blocks with
// their DC prediction, and the AAN inverse transform into the band buffers.
#include "picture_decoder/picture_decoder.h"
#include "picture_decoder/picture_decoder_support.h"
#include "records/picture_decoder.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using namespace translated::records;
using namespace translated::picture_decoder;

namespace {

// Turns the place k at which a coefficient arrives in the stream into its index in the row-major
// 8x8 block. The mask keeps the result in 0..63, so a store through it stays inside the block
// whatever the table byte is.
std::uint32_t order(std::uint8_t* rdram, std::uint32_t k) {
    return mips::lo32(mips::lbu(rdram, addr(JpegOverlayData::order + k))) & 63;
}

// The sign extension of a magnitude category s applied to its s bits.
std::uint32_t extend(std::uint32_t r, std::uint32_t s) {
    if (s == 0) return 0;
    const std::uint32_t half = 1u << ((s - 1) & 31);
    // With s = 3, half is 4: r = 5 stays 5, while r = 2 gives 2 + 1 - 8 = -5. Negative results are
    // wrapped unsigned values, and callers keep their low 16 bits.
    return r < half ? r + 1u - (1u << (s & 31)) : r;
}

// The bit reader's fields held for a run of reads and written back after.
class Bits {
public:
    Bits(std::uint8_t* rdram, gpr s)
        : rdram_(rdram),
          s_(s),
          buffer_(u16(rdram, s, JpegDecoderState::bit_buffer)),
          left_(u16(rdram, s, JpegDecoderState::bits_left)),
          pos_(u32(rdram, s, JpegDecoderState::position)),
          end_(u32(rdram, s, JpegDecoderState::file_end)),
          done_(u8(rdram, s, JpegDecoderState::data_end) != 0) {}
    // The fields reach the state only here, so two readers must not be alive on one state at once:
    // the one destroyed last would overwrite the other's position.
    ~Bits() {
        set16(rdram_, s_, JpegDecoderState::bit_buffer, buffer_);
        set16(rdram_, s_, JpegDecoderState::bits_left, left_);
        set32(rdram_, s_, JpegDecoderState::position, pos_);
        set8(rdram_, s_, JpegDecoderState::data_end, done_ ? 1 : 0);
    }
    Bits(const Bits&) = delete;
    Bits& operator=(const Bits&) = delete;

    // Reads n bits, highest first. A byte is fetched only when a bit of it is needed: with 0xB4
    // (10110100) next and n = 3 the result is 5 and five bits stay for the following call.
    std::uint32_t get(std::uint32_t n) {
        std::uint32_t result = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (left_ == 0) {
                left_ = 8;
                // The end of the file ends the data as EOI does: zero bits
                // from there on.
                if (pos_ >= end_) done_ = true;
                if (done_) {
                    // The end flag is kept in the state, so later readers go on giving zeros too
                    // and no call has to handle running out of data.
                    buffer_ = 0;
                } else {
                    buffer_ = mips::lo32(mips::lbu(rdram_, mips::sx32(pos_++)));
                    // A byte 0xFF is followed by one that is consumed and dropped, which removes
                    // the stuffed 00. If it is D9 the 0xFF still supplies its eight bits, and the
                    // zeros begin with the next fetch.
                    if (buffer_ == 0xFF && pos_ < end_) {
                        if (mips::lo32(mips::lbu(rdram_, mips::sx32(pos_++))) == 0xD9) done_ = true;
                    }
                }
            }
            result = (result << 1) | ((buffer_ >> 7) & 1);
            // Only bit 7 is ever read out. The mask keeps the value within the 16-bit field it is
            // written back to.
            buffer_ = (buffer_ << 1) & 0xFFFF;
            --left_;
        }
        return result;
    }

    // The next symbol of Huffman table `index`.
    std::uint32_t symbol(std::uint32_t index) {
        const gpr t = s_ + JpegDecoderState::huffman_at(index & 3);
        auto maxcode = [&](std::uint32_t l) { return static_cast<std::int32_t>(u32(rdram_, t, JpegHuffmanTable::maxcode(l))); };
        std::int32_t code = static_cast<std::int32_t>(get(1));
        std::uint32_t l = 1;
        // Lengthens the code bit by bit until it is no larger than the greatest code of its
        // length. Lengths without codes hold -1, which no code can satisfy, and that is why the
        // comparison is signed. The bound on l ends the search in any case.
        while (l <= 17 && code > maxcode(l)) {
            code = (code << 1) | static_cast<std::int32_t>(get(1));
            ++l;
        }
        // No code of up to 16 bits matched. Decoding goes on with code 0 of length 1, and the bits
        // already read stay consumed.
        if (l > 16) {
            l = 1;
            code = 0;
        }
        // The offset is the list index of a length's first code minus that code. If the 3-bit
        // codes start at index 2 with code 4, the offset is -2 and code 5 selects symbol 3. The
        // unsigned sum wraps to the right address.
        const std::uint32_t at = u32(rdram_, t, JpegHuffmanTable::symbols) + u32(rdram_, t, JpegHuffmanTable::valoffset(l)) +
                                 static_cast<std::uint32_t>(code);
        // A damaged table never reads outside the file.
        const std::uint32_t file = u32(rdram_, s_, JpegDecoderState::file);
        return at >= file && at < end_ ? mips::lo32(mips::lbu(rdram_, mips::sx32(at))) : 0;
    }

private:
    std::uint8_t* rdram_;
    gpr s_;
    std::uint32_t buffer_, left_, pos_, end_;
    bool done_;
};

struct Multipliers {
    float z5, z12, root2, z10;
};

// One pass of the AAN butterfly over eight values in place.
inline void butterfly(float (&v)[8], const Multipliers& k) {
    // The even inputs make e0..e3 and the odd ones o4..o7. All eight inputs are read before the
    // first store, which is what allows the pass to work in place.
    const float t10 = v[0] + v[4], t11 = v[0] - v[4];
    const float t13 = v[2] + v[6];
    const float t12 = (v[2] - v[6]) * k.root2 - t13;
    const float e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
    const float z13 = v[5] + v[3], z10 = v[5] - v[3], z11 = v[1] + v[7], z12 = v[1] - v[7];
    const float o7 = z11 + z13;
    const float o11 = (z11 - z13) * k.root2;
    const float z5 = (z10 + z12) * k.z5;
    const float o10 = k.z12 * z12 - z5;
    const float o12 = k.z10 * z10 + z5;
    // Each of these three terms needs the one before it, so their order is fixed.
    const float o6 = o12 - o7;
    const float o5 = o11 - o6;
    const float o4 = o10 + o5;
    v[0] = e0 + o7;
    v[7] = e0 - o7;
    v[1] = e1 + o6;
    v[6] = e1 - o6;
    v[2] = e2 + o5;
    v[5] = e2 - o5;
    // The signs are turned round for this last pair: output 4 takes the sum and output 3 the
    // difference.
    v[4] = e3 + o4;
    v[3] = e3 - o4;
}

}  // namespace

// Reads a1 bits (low byte) through a short-lived reader and returns them in v0. The reader's
// destructor stores the new position for the next call.
void ovl1_func_800A77A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A77A0");
    const gpr s = state_arg("ovl1_func_800A77A0", ctx);
    Bits bits(rdram, s);
    ctx->r[mips::v0] = mips::sx32(bits.get(mips::lo32(ctx->r[mips::a1]) & 0xFF));
}

void ovl1_func_800A787C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A787C");
    const gpr s = state_arg("ovl1_func_800A787C", ctx);
    Bits bits(rdram, s);
    ctx->r[mips::v0] = bits.symbol(mips::lo32(ctx->r[mips::a1]) & 0xFF);
}

void ovl1_func_800A720C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A720C");
    const gpr s = state_arg("ovl1_func_800A720C", ctx);
    // The component number is reduced to 0..2 so that it always names one of the three component
    // records.
    const std::uint32_t c = mips::lo32(ctx->r[mips::a1]) % 3;
    const gpr block = translated::support::checked("ovl1_func_800A720C", ctx->r[mips::a2], JpegDecoderState::block_bytes);
    const gpr comp = component_at(s, c);
    // Only coefficients present in the stream are stored below, so whatever the block held from an
    // earlier MCU must be cleared first.
    for (std::uint32_t i = 0; i < JpegDecoderState::block_bytes; i += 4) mips::store_u32(rdram, block + i, 0);
    Bits bits(rdram, s);

    // DC tables lie at even indices and AC tables at odd ones, the numbering used when the tables
    // are defined.
    const std::uint32_t dc_size = bits.symbol(2 * u8(rdram, comp, JpegComponent::dc_table));
    const std::uint32_t diff = dc_size != 0 ? extend(bits.get(dc_size), dc_size) : 0;
    // The stream holds differences from the component's previous block. With a predictor of 100
    // and a difference of -5 the new DC value is 95, and it becomes the next predictor, so blocks
    // must be decoded in stream order.
    const std::uint32_t predictor = (u16(rdram, comp, JpegComponent::predictor) + diff) & 0xFFFF;
    set16(rdram, comp, JpegComponent::predictor, predictor);
    mips::sh(rdram, block, predictor);

    const std::uint32_t ac_table = 2 * u8(rdram, comp, JpegComponent::ac_table) + 1;
    for (std::uint32_t k = 1; k <= 63; ++k) {
        // The high four bits count the zeros to skip and the low four give the magnitude category.
        // At k = 1 the symbol 0x32 skips three, stores a 2-bit value at k = 4, and the loop moves
        // on to 5.
        const std::uint32_t rs = bits.symbol(ac_table);
        const std::uint32_t run = rs >> 4, size = rs & 15;
        if (size != 0) {
            k += run;
            // A run past the last coefficient ends the block there.
            if (k > 63) break;
            mips::sh(rdram, block + 2 * order(rdram, k), extend(bits.get(size), size));
        } else if (run != 15) {
            // The remaining coefficients are zero, which the clearing above already made them.
            break;
        } else {
            // Symbol 0xF0 stands for sixteen zeros: fifteen are added here and one by the loop.
            k += 15;
        }
    }
}

void ovl1_func_800A6B58(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A6B58");
    const gpr s = state_arg("ovl1_func_800A6B58", ctx);
    const std::uint32_t c = mips::lo32(ctx->r[mips::a1]) % 3;
    const gpr block = translated::support::checked("ovl1_func_800A6B58", ctx->r[mips::a2], JpegDecoderState::block_bytes);
    const std::uint32_t column = mips::lo32(ctx->r[mips::a3]);
    const std::uint32_t row = mips::lo32(translated::support::stack_arg(rdram, ctx, 0));
    const gpr comp = component_at(s, c);
    const gpr q = s + JpegDecoderState::quant_at(u8(rdram, comp, JpegComponent::quant) & 3);
    using translated::support::image_float;
    const Multipliers columns{image_float(rdram, JpegOverlayData::column_z5), image_float(rdram, JpegOverlayData::column_z12),
                              image_float(rdram, JpegOverlayData::column_root2), image_float(rdram, JpegOverlayData::column_z10)};
    const Multipliers rows{image_float(rdram, JpegOverlayData::row_z5), image_float(rdram, JpegOverlayData::row_z12),
                           image_float(rdram, JpegOverlayData::row_root2), image_float(rdram, JpegOverlayData::row_z10)};

    float work[64];
    for (std::uint32_t x = 0; x < 8; ++x) {
        std::int32_t coef[8];
        bool ac_zero = true;
        for (std::uint32_t y = 0; y < 8; ++y) {
            coef[y] = static_cast<std::int16_t>(mips::load_u16(rdram, block + 2 * (8 * y + x)));
            if (y != 0 && coef[y] != 0) ac_zero = false;
        }
        float v[8];
        // With only the DC value present the butterfly would give that value eight times, so a
        // column of this kind skips it.
        if (ac_zero) {
            const float dc = static_cast<float>(coef[0]) * translated::support::load_float(rdram, q + 4 * x);
            for (float& out : v) out = dc;
        } else {
            for (std::uint32_t y = 0; y < 8; ++y) {
                // The table already contains the AAN scale factors, so this one product both
                // dequantises and scales.
                v[y] = static_cast<float>(coef[y]) * translated::support::load_float(rdram, q + 4 * (8 * y + x));
            }
            butterfly(v, columns);
        }
        for (std::uint32_t y = 0; y < 8; ++y) work[8 * y + x] = v[y];
    }

    const gpr r8 = mips::sx32(u32(rdram, s, JpegDecoderState::range_limit));
    const gpr band = mips::sx32(u32(rdram, comp, JpegComponent::band));
    const std::uint32_t width = band_width(rdram, s, c);
    const std::uint32_t band_height = band_rows(rdram, s, c);
    if (band == 0) return;
    for (std::uint32_t y = 0; y < 8; ++y) {
        float v[8];
        for (std::uint32_t x = 0; x < 8; ++x) v[x] = work[8 * y + x];
        butterfly(v, rows);
        // Samples beyond the band's width or its rows are not kept: a picture
        // whose size is no multiple of the MCU writes nothing outside it.
        if (row + y >= band_height) break;
        for (std::uint32_t x = 0; x < 8 && column + x < width; ++x) {
            // Adding 4 and shifting by 3 divides by 8 with rounding, and the mask wraps negatives
            // to the top of the table. 80.0 gives 10, and entry 138 holds 138. 2000.0 gives 250,
            // and entry 378 holds 255. -2000.0 gives 774, and entry 902 holds 0.
            const std::uint32_t index = ((mips::trunc_w_s(v[x]) + 4) >> 3) & 0x3FF;
            const std::uint32_t sample = mips::lo32(mips::lbu(rdram, r8 + 128 + index));
            mips::sb(rdram, band + (row + y) * width + column + x, sample);
        }
    }
}

void ovl1_func_800A6960(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A6960");
    translated::support::Frame frame(rdram, ctx, 32, 24);
    const gpr s = state_arg("ovl1_func_800A6960", ctx);
    const std::uint32_t mcus = u16(rdram, s, JpegDecoderState::mcus_per_row);
    // The limit keeps b within the array of block pointers.
    const std::uint32_t per_mcu = std::min<std::uint32_t>(u16(rdram, s, JpegDecoderState::blocks_per_mcu), JpegDecoderState::block_count);
    const std::uint32_t vmax = u8(rdram, s, JpegDecoderState::vmax);
    const std::uint32_t nf = u8(rdram, s, JpegDecoderState::components);
    const std::uint32_t fill = u16(rdram, s, JpegDecoderState::fill_row);
    auto block_at = [&](std::uint32_t b) { return mips::sx32(u32(rdram, s, JpegDecoderState::blocks + 4 * b)); };
    for (std::uint32_t m = 0; m < mcus; ++m) {
        // The whole MCU is decoded before any of it is transformed; the same block buffers serve
        // the next MCU.
        for (std::uint32_t b = 0; b < per_mcu; ++b) {
            call(rdram, ctx, ovl1_func_800A720C, {s, u8(rdram, s, JpegDecoderState::block_components + b), block_at(b)});
        }
        std::uint32_t d = 0;
        for (std::uint32_t c = 0; c < nf; ++c) {
            const gpr comp = component_at(s, c);
            const std::uint32_t h = u32(rdram, comp, JpegComponent::mcu_blocks_x), v = u32(rdram, comp, JpegComponent::mcu_blocks_y);
            // A component with fewer block rows than the largest fills its band more slowly: with
            // vmax 2, v 1 and fill 16 its rows start at 8.
            const std::uint32_t base = fill >> ((vmax - v) & 31);
            for (std::uint32_t yy = 0; yy < v; ++yy) {
                for (std::uint32_t xx = 0; xx < h && d + xx < per_mcu; ++xx) {
                    // The column counts samples of this component: in MCU 2 with h = 2, the second
                    // block starts at 2 * 8 * 2 + 8 = 40.
                    call(rdram, ctx, ovl1_func_800A6B58, {s, c, block_at(d + xx), m * 8 * h + 8 * xx}, {base + 8 * yy});
                }
                d += h;
            }
        }
    }
    const std::uint32_t done = u16(rdram, s, JpegDecoderState::mcu_rows_done) + 1;
    set16(rdram, s, JpegDecoderState::mcu_rows_done, done);
    set16(rdram, s, JpegDecoderState::fill_row, fill + u16(rdram, s, JpegDecoderState::band_height));
    // Returns 1 once the last MCU row is done and 0 while rows remain.
    ctx->r[mips::v0] = (done & 0xFFFF) >= u16(rdram, s, JpegDecoderState::mcu_rows) ? 1 : 0;
}
