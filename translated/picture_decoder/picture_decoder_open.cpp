// Opening a picture: the parameter check, the tables every picture needs,
// the file read whole through the file system, and the segments up to the
// entropy-coded data. Pictures come from mods as well as from the game
// image, so every read of the file is bounded by its end and a failed
// opening gives back all it took.
#include "heap/heap.h"
#include "picture_decoder/picture_decoder.h"
#include "picture_decoder/picture_decoder_support.h"
#include "records/game_progress.h"
#include "records/picture_decoder.h"
#include "system/system_files.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using namespace translated::records;

namespace translated::picture_decoder {

// The heap option comes from the parameters at the head of the state, so they must have been
// copied there before the first call. Callers test the result for 0.
gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, gpr s, std::uint32_t bytes) {
    return call(rdram, ctx, func_800020C0, {bytes, u16(rdram, s, JpegDecoderParams::heap_option_low)});
}

// Ignoring 0 lets callers pass any pointer field, whether or not it was ever filled.
void release_block(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    if (block != 0) call(rdram, ctx, func_8000227C, {block});
}

}  // namespace translated::picture_decoder

using namespace translated::picture_decoder;

namespace {

// The file between the read position and its end, read forward.
class Reader {
public:
    Reader(std::uint8_t* rdram, gpr s)
        : rdram_(rdram), s_(s), pos_(u32(rdram, s, JpegDecoderState::position)), end_(u32(rdram, s, JpegDecoderState::file_end)) {}
    // The position goes back to the state on every way out, early returns included. The next
    // reader starts from it, so a Reader must be gone before another routine reads the same state.
    ~Reader() { set32(rdram_, s_, JpegDecoderState::position, pos_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The first test guards the unsigned subtraction: a position beyond the end would otherwise
    // wrap to a huge remainder and pass.
    bool has(std::uint32_t n) const { return pos_ <= end_ && end_ - pos_ >= n; }
    // Does not check the end itself; callers ask has() or table_fits() for the bytes first.
    std::uint32_t byte() { return mips::lo32(mips::lbu(rdram_, mips::sx32(pos_++))); }
    std::uint32_t half() {
        // The high byte is read in a statement of its own because the order of two byte() calls
        // within one expression is not fixed.
        const std::uint32_t hi = byte();
        return (hi << 8) | byte();
    }
    void skip(std::uint32_t n) { pos_ += n; }
    std::uint32_t pos() const { return pos_; }

private:
    std::uint8_t* rdram_;
    gpr s_;
    std::uint32_t pos_, end_;
};

std::uint32_t status_of(gpr v0) { return mips::lo32(v0) & 0xFF; }

// The next table of a DQT or DHT segment ends inside it; a segment whose
// tables overrun it, or stop short of it, is damaged.
bool table_fits(const Reader& r, std::uint32_t segment_end, std::uint32_t n) {
    // Comparing the positions first keeps the unsigned subtraction from wrapping.
    return r.pos() <= segment_end && segment_end - r.pos() >= n;
}

}  // namespace

// Returns the new state in v0 with jpeg_ok in the status byte, or 0 with the reason. The steps
// depend on one another: the parameters supply the heap option for later allocations, the file
// buffer must be full before markers are read, and a successful scan header ends the walk.
void ovl1_func_800A5920(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5920");
    translated::support::Frame frame(rdram, ctx, 40, 32);
    const gpr name = ctx->r[mips::a0];
    const gpr params = ctx->r[mips::a1];
    const gpr status = translated::support::checked("ovl1_func_800A5920", ctx->r[mips::a2], 1);
    const gpr job = ctx->r[mips::a3];
    auto fail = [&](gpr s, std::uint32_t code) {
        // Whatever the opening took goes back: the caller gets no state.
        call(rdram, ctx, ovl1_func_800A5D98, {s});
        mips::sb(rdram, status, code);
        ctx->r[mips::v0] = 0;
    };

    // Asked of the heap directly with option 0, since there is no state yet for allocate() to take
    // the option from.
    const gpr s = call(rdram, ctx, func_800020C0, {JpegDecoderState::size, 0});
    if (s == 0) return fail(0, jpeg_no_memory);
    translated::support::checked("ovl1_func_800A5920", s, JpegDecoderState::size);
    // With every pointer at 0, a failure at any later step can release the state and free only
    // what was really taken. The parameter check also relies on it to see that no tables exist
    // yet.
    for (std::uint32_t i = 0; i < JpegDecoderState::size; i += 4) set32(rdram, s, i, 0);

    std::uint32_t code = status_of(call(rdram, ctx, ovl1_func_800A5BF0, {s, params}));
    if (code != 0) return fail(s, code);

    const gpr volume = mips::lw(rdram, addr(game_mission_file));
    const std::uint32_t size = mips::lo32(call(rdram, ctx, func_8000548C, {volume, name}));
    // Both 0 and all ones are treated as having no file to read.
    if (size == 0 || size == 0xFFFFFFFFu) return fail(s, jpeg_no_file);
    const gpr buffer = allocate(rdram, ctx, s, size);
    // Entered in the state at once, so that every later failure returns the buffer along with the
    // rest.
    set32(rdram, s, JpegDecoderState::file, mips::lo32(buffer));
    if (buffer == 0) return fail(s, jpeg_no_memory);
    translated::support::checked("ovl1_func_800A5920", buffer, size);
    // The end is one past the last byte, which is what the readers compare against.
    set32(rdram, s, JpegDecoderState::file_end, mips::lo32(buffer) + size);

    const gpr handle = call(rdram, ctx, func_800051DC, {job, 0, volume, name}, {0});
    const gpr read = call(rdram, ctx, func_800055A0, {job, 0, handle, 0}, {size, buffer});
    if ((read & 0xFF) != 0) return fail(s, jpeg_read_failed);
    call(rdram, ctx, func_800053A0, {job, handle});

    // This call's result is not looked at; a first block pointer still at 0 is the sign that the
    // heap refused.
    call(rdram, ctx, ovl1_func_800A8B1C, {s});
    if (u32(rdram, s, JpegDecoderState::blocks) == 0) return fail(s, jpeg_no_memory);

    // The parameter check set the position from a data start that was still 0, so it has to be
    // pointed at the buffer here.
    set32(rdram, s, JpegDecoderState::position, mips::lo32(buffer));
    for (;;) {
        std::uint32_t marker;
        {
            // The inner scope ends this reader before a segment routine makes its own. Were it
            // still alive, its destructor would put the old position back over the routine's
            // progress.
            Reader r(rdram, s);
            if (!r.has(1) || r.byte() != 0xFF) return fail(s, jpeg_no_marker);
            // Any number of 0xFF fill bytes may stand before the marker code.
            do {
                if (!r.has(1)) return fail(s, jpeg_no_marker);
                marker = r.byte();
            } while (marker == 0xFF);
            if (marker == 0xFE) {
                if (!r.has(2)) return fail(s, jpeg_no_marker);
                const std::uint32_t length = r.half();
                // The length includes its own two bytes, so a length of 10 leaves 8 to skip.
                // Testing for less than 2 first keeps the subtraction from wrapping.
                if (length < 2 || !r.has(length - 2)) return fail(s, jpeg_no_marker);
                r.skip(length - 2);
                continue;
            }
        }
        GeneratedFunction* segment = nullptr;
        switch (marker) {
            case 0xC0: segment = ovl1_func_800A6060; break;
            case 0xC4: segment = ovl1_func_800A6524; break;
            case 0xD8: segment = ovl1_func_800A5F14; break;
            case 0xDA: segment = ovl1_func_800A66A8; break;
            case 0xDB: segment = ovl1_func_800A63D4; break;
            default:
                // The other codes from C1 to CF, apart from CC, report a picture that is not
                // baseline. CC and all remaining markers, among them application segments met by
                // this loop, are reported as bad.
                if (marker >= 0xC1 && marker <= 0xCF && marker != 0xCC) return fail(s, jpeg_not_baseline);
                return fail(s, jpeg_bad_marker);
        }
        code = status_of(call(rdram, ctx, segment, {s}));
        if (code != 0) return fail(s, code);
        // The scan header is the last segment read here; the position now stands at the first
        // entropy-coded byte.
        if (marker == 0xDA) break;
    }
    // Kept so that a later run of the parameter check can put the position back to the start of
    // the data.
    set32(rdram, s, JpegDecoderState::data_start, u32(rdram, s, JpegDecoderState::position));
    mips::sb(rdram, status, jpeg_ok);
    ctx->r[mips::v0] = s;
}

// Copies the parameters into the state, checks them, builds missing tables and sets the decoding
// progress to its start. It returns 0 or an error code and frees nothing itself on failure: what
// it built stays in the state for the release routine.
void ovl1_func_800A5BF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5BF0");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A5BF0", ctx);
    const gpr params = translated::support::checked("ovl1_func_800A5BF0", ctx->r[mips::a1], JpegDecoderParams::size);
    // The parameters occupy the first bytes of the state, which is why the checks below read them
    // through s.
    for (std::uint32_t i = 0; i < JpegDecoderParams::size; ++i) set8(rdram, s, i, u8(rdram, params, i));

    const std::uint32_t flags = u16(rdram, s, JpegDecoderParams::flags);
    const std::uint32_t format = u32(rdram, s, JpegDecoderParams::format);
    const std::uint32_t pixels = u16(rdram, s, JpegDecoderParams::tile_width) * u16(rdram, s, JpegDecoderParams::tile_height);
    // The error area of the dithered format holds one tile: the limit holds
    // for it whatever the flag says.
    const bool limited = (flags & JpegDecoderParams::flag_tile_limit) || format == JpegDecoderParams::format_rgb16;
    if (limited && pixels > JpegDecoderParams::tile_limit) {
        ctx->r[mips::v0] = jpeg_bad_params;
        return;
    }
    const std::uint32_t option = u32(rdram, s, JpegDecoderParams::heap_option);
    // Only 0 and the third arena are accepted as heap options.
    if (option != 0 && option != translated::heap::option_third_arena) {
        ctx->r[mips::v0] = jpeg_bad_params;
        return;
    }
    // A state checked again keeps the tables it has.
    if (u32(rdram, s, JpegDecoderState::range_limit) == 0) call(rdram, ctx, ovl1_func_800A8A18, {s});
    // The four colour tables are entered together or not at all, so this one field speaks for all
    // of them.
    if (u32(rdram, s, JpegDecoderState::cr_r) == 0) call(rdram, ctx, ovl1_func_800A7A54, {s});
    // Without its tables no tile can be made: the heap's refusal is the status.
    if (u32(rdram, s, JpegDecoderState::range_limit) == 0 || u32(rdram, s, JpegDecoderState::cr_r) == 0) {
        ctx->r[mips::v0] = jpeg_no_memory;
        return;
    }
    if (format < JpegDecoderParams::format_rgb16 || format > JpegDecoderParams::format_grey8) {
        ctx->r[mips::v0] = jpeg_bad_format;
        return;
    }
    // No bits left makes the first read fetch a fresh byte at the position set below.
    set16(rdram, s, JpegDecoderState::bits_left, 0);
    set8(rdram, s, JpegDecoderState::data_end, 0);
    for (std::uint32_t off : {JpegDecoderState::mcu_rows_done, JpegDecoderState::tile_x, JpegDecoderState::tile_y,
                              JpegDecoderState::fill_row, JpegDecoderState::rows_done}) {
        set16(rdram, s, off, 0);
    }
    // Rewinds to the entropy-coded data. During opening the start is still 0, and the caller sets
    // the real position afterwards.
    set32(rdram, s, JpegDecoderState::position, u32(rdram, s, JpegDecoderState::data_start));
    ctx->r[mips::v0] = 0;
}

void ovl1_func_800A5D98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5D98");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    // A null state is accepted, so the opening can use the same failure path when it never got
    // one.
    if (ctx->r[mips::a0] == 0) return;
    const gpr s = state_arg("ovl1_func_800A5D98", ctx);
    // Lists are freed wherever they exist: a table whose build failed half
    // way has no presence bit but may hold its first list.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const gpr t = s + JpegDecoderState::huffman_at(i);
        release_block(rdram, ctx, mips::sx32(u32(rdram, t, JpegHuffmanTable::sizes)));
        release_block(rdram, ctx, mips::sx32(u32(rdram, t, JpegHuffmanTable::codes)));
    }
    for (std::uint32_t c = 0; c < 3; ++c) release_block(rdram, ctx, mips::sx32(u32(rdram, component_at(s, c), JpegComponent::band)));
    // All coefficient blocks lie in one allocation, and the first pointer is its start; the others
    // must not be freed.
    release_block(rdram, ctx, mips::sx32(u32(rdram, s, JpegDecoderState::blocks)));
    const std::uint32_t r8 = u32(rdram, s, JpegDecoderState::range_limit);
    // The field points inside its allocation, so the offset is taken off again to get the address
    // the heap gave out.
    if (r8 != 0) release_block(rdram, ctx, mips::sx32(r8 - JpegDecoderState::range_limit_offset));
    for (std::uint32_t off : {JpegDecoderState::cr_r, JpegDecoderState::cb_b, JpegDecoderState::cr_g, JpegDecoderState::cb_g}) {
        release_block(rdram, ctx, mips::sx32(u32(rdram, s, off)));
    }
    release_block(rdram, ctx, mips::sx32(u32(rdram, s, JpegDecoderState::file)));
    // The state goes last, because every other pointer is read from it.
    release_block(rdram, ctx, s);
}

void ovl1_func_800A5F14(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A5F14");
    const gpr s = state_arg("ovl1_func_800A5F14", ctx);
    Reader r(rdram, s);
    auto result = [&](std::uint32_t code) { ctx->r[mips::v0] = code; };
    // Expects the APP0 segment directly after the start marker, whose two bytes the caller has
    // consumed. The four bytes asked for cover this marker and the length.
    if (!r.has(4) || r.byte() != 0xFF || r.byte() != 0xE0) return result(jpeg_no_marker);
    const std::uint32_t length = r.half();
    if (!r.has(JpegOverlayData::identifier_size)) return result(jpeg_no_marker);
    bool same = true;
    for (std::uint32_t i = 0; i < JpegOverlayData::identifier_size; ++i) {
        if (r.byte() != mips::lo32(mips::lbu(rdram, addr(JpegOverlayData::identifier + i)))) same = false;
    }
    if (!same) return result(jpeg_no_marker);
    if (!r.has(2)) return result(jpeg_no_marker);
    // The version is compared as one half word, major byte first, so only 1.01 is accepted.
    if (r.half() != 0x0101) return result(jpeg_bad_version);
    if (!r.has(7)) return result(jpeg_no_marker);
    // Passes over the density unit and the two densities; the last two bytes are the thumbnail's
    // size.
    r.skip(5);
    const std::uint32_t tw = r.byte(), th = r.byte();
    if (tw != 0 || th != 0) return result(jpeg_thumbnail);
    // The length leaves out the start marker and the APP0 marker, two bytes each. A length of 16
    // therefore requires the position to be 20 bytes into the file, which also means that the
    // segment must come first.
    if (r.pos() - u32(rdram, s, JpegDecoderState::file) != length + 4) return result(jpeg_bad_app0_length);
    result(0);
}

void ovl1_func_800A6060(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A6060");
    const gpr s = state_arg("ovl1_func_800A6060", ctx);
    Reader r(rdram, s);
    auto result = [&](std::uint32_t code) { ctx->r[mips::v0] = code; };
    // Eight bytes are the length, the precision, the height, the width and the component count.
    // The length is skipped unused; has() bounds each read instead.
    if (!r.has(8)) return result(jpeg_no_marker);
    r.skip(2);
    if (r.byte() != 8) return result(jpeg_bad_precision);
    // The frame header gives the height before the width.
    const std::uint32_t y = r.half(), x = r.half();
    set16(rdram, s, JpegDecoderState::height, y);
    set16(rdram, s, JpegDecoderState::width, x);
    const std::uint32_t nf = r.byte();
    if (nf != 1 && nf != 3) return result(jpeg_bad_components);
    set8(rdram, s, JpegDecoderState::components, nf);
    std::uint32_t hmax = 1, vmax = 1;
    for (std::uint32_t c = 0; c < nf; ++c) {
        if (!r.has(3)) return result(jpeg_no_marker);
        const gpr comp = component_at(s, c);
        // The identifiers must run 1, 2, 3 in order, so a component's index is its identifier less
        // one. The scan header is held to the same rule.
        if (r.byte() != c + 1) return result(jpeg_bad_frame_ids);
        set8(rdram, comp, JpegComponent::id, c + 1);
        const std::uint32_t hv = r.byte(), q = r.byte();
        // Only four quantisation tables exist.
        if (q > 3) return result(jpeg_bad_quant);
        // One byte holds both sampling factors: 0x21 means h = 2 and v = 1. A factor of 0 passes
        // here and is refused when the MCU is laid out.
        set8(rdram, comp, JpegComponent::h, hv >> 4);
        set8(rdram, comp, JpegComponent::v, hv & 15);
        set8(rdram, comp, JpegComponent::quant, q);
        // Both maxima start at 1, so the divisions by them are defined even if every factor in the
        // file is 0.
        hmax = std::max(hmax, hv >> 4);
        vmax = std::max(vmax, hv & 15);
    }
    set8(rdram, s, JpegDecoderState::hmax, hmax);
    set8(rdram, s, JpegDecoderState::vmax, vmax);
    const auto sy = static_cast<std::int32_t>(y);
    // The number of MCU rows, rounded up. A height of 240 with vmax 2 gives (240 + 15) / 16 = 15,
    // and the band height is then (240 + 14) / 15 = 16.
    const std::int32_t q = (sy + 8 * static_cast<std::int32_t>(vmax) - 1) / (8 * static_cast<std::int32_t>(vmax));
    // A height of 0 gives no MCU rows and a band height of 0.
    set16(rdram, s, JpegDecoderState::band_height, q == 0 ? 0 : static_cast<std::uint32_t>((sy + q - 1) / q));
    for (std::uint32_t c = 0; c < nf; ++c) {
        const gpr comp = component_at(s, c);
        const std::uint32_t h = u8(rdram, comp, JpegComponent::h), v = u8(rdram, comp, JpegComponent::v);
        // The component's own size, rounded up: a width of 101 with h = 1 and hmax = 2 gives 51
        // samples.
        set32(rdram, comp, JpegComponent::width, (x * h + hmax - 1) / hmax);
        set32(rdram, comp, JpegComponent::height, (y * v + vmax - 1) / vmax);
    }
    result(0);
}

void ovl1_func_800A63D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A63D4");
    const gpr s = state_arg("ovl1_func_800A63D4", ctx);
    Reader r(rdram, s);
    auto result = [&](std::uint32_t code) { ctx->r[mips::v0] = code; };
    if (!r.has(2)) return result(jpeg_no_marker);
    const std::uint32_t length = r.half();
    if (length < 2 || !r.has(length - 2)) return result(jpeg_no_marker);
    const std::uint32_t end = r.pos() + length - 2;
    // One segment may hold several tables. As none may overrun the end, the position reaches it
    // exactly or the segment is refused.
    while (r.pos() != end) {
        // A table takes 65 bytes: one for its number and 64 for its values.
        if (!table_fits(r, end, 65)) return result(jpeg_bad_quant);
        const std::uint32_t pq = r.byte();
        // The high half of this byte is the precision, so the test refuses 16-bit tables as well
        // as numbers above 3.
        if (pq > 3) return result(jpeg_bad_quant);
        std::uint32_t natural[64];
        for (std::uint32_t k = 0; k < 64; ++k) {
            // The values are stored in the file in the coefficients' stream order; the table used
            // for the blocks puts them in row-major order.
            natural[mips::lo32(mips::lbu(rdram, addr(JpegOverlayData::order + k))) & 63] = r.byte();
        }
        const gpr table = s + JpegDecoderState::quant_at(pq);
        for (std::uint32_t row = 0; row < 8; ++row) {
            const double sr = translated::support::image_double(rdram, JpegOverlayData::scales + 8 * row);
            for (std::uint32_t col = 0; col < 8; ++col) {
                const double sc = translated::support::image_double(rdram, JpegOverlayData::scales + 8 * col);
                // The row and column scale factors of the AAN transform are folded in here, once
                // per table, so the inverse transform needs no scaling step of its own. The
                // product is made in double and rounded once, when stored as a float.
                const double value = static_cast<double>(natural[8 * row + col]) * sr * sc;
                translated::support::store_float(rdram, table + 4 * (8 * row + col), static_cast<float>(value));
            }
        }
    }
    result(0);
}

void ovl1_func_800A6524(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A6524");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A6524", ctx);
    std::uint32_t end;
    {
        // This reader only takes the length and must end before the loop makes new ones; the
        // segment's end survives as an absolute address.
        Reader r(rdram, s);
        if (!r.has(2)) return void(ctx->r[mips::v0] = jpeg_no_marker);
        const std::uint32_t length = r.half();
        if (length < 2 || !r.has(length - 2)) return void(ctx->r[mips::v0] = jpeg_no_marker);
        end = r.pos() + length - 2;
    }
    for (;;) {
        std::uint32_t index, counts;
        {
            Reader r(rdram, s);
            if (r.pos() == end) break;
            // Seventeen bytes are the class and number byte and the sixteen counts.
            if (!table_fits(r, end, 17)) return void(ctx->r[mips::v0] = jpeg_bad_huffman_class);
            const std::uint32_t tc_th = r.byte();
            // Only bits 0 and 4 may be set: class 0 or 1 and table number 0 or 1.
            if (tc_th & 0xEE) return void(ctx->r[mips::v0] = jpeg_bad_huffman_class);
            // The number picks the pair and the class the member: 0x00 gives 0, 0x10 gives 1, 0x01
            // gives 2 and 0x11 gives 3.
            index = 2 * (tc_th & 1) + (tc_th >> 4);
            counts = r.pos();
            std::uint32_t n = 0;
            for (std::uint32_t l = 0; l < 16; ++l) n += r.byte();
            // More than 256 codes is the size list's own failure, found before
            // the symbols are looked at.
            if (n <= 256 && !table_fits(r, end, n)) return void(ctx->r[mips::v0] = jpeg_bad_huffman_class);
            const gpr t = s + JpegDecoderState::huffman_at(index);
            // Counts and symbols stay where they are in the file buffer and only their addresses
            // are kept, so the buffer must live as long as the tables are used.
            set32(rdram, t, JpegHuffmanTable::counts, counts);
            set32(rdram, t, JpegHuffmanTable::symbols, r.pos());
            r.skip(n);
            // A table defined again gives back the lists it had.
            release_block(rdram, ctx, mips::sx32(u32(rdram, t, JpegHuffmanTable::sizes)));
            release_block(rdram, ctx, mips::sx32(u32(rdram, t, JpegHuffmanTable::codes)));
            // Cleared so that a failure before the new lists exist does not leave freed pointers
            // for the release routine.
            set32(rdram, t, JpegHuffmanTable::sizes, 0);
            set32(rdram, t, JpegHuffmanTable::codes, 0);
            // The presence bit is off while the table is rebuilt, so a scan can never accept a
            // half-made one.
            set8(rdram, s, JpegDecoderState::tables_present, u8(rdram, s, JpegDecoderState::tables_present) & ~(1u << index));
        }
        // The three steps build on each other: code lengths, then the codes from the lengths, then
        // the search limits from the codes. The first two can fail; the bit is set only after the
        // third.
        std::uint32_t code = status_of(call(rdram, ctx, ovl1_func_800A73D4, {s, index, mips::sx32(counts)}));
        if (code == 0) code = status_of(call(rdram, ctx, ovl1_func_800A7510, {s, index}));
        if (code != 0) return void(ctx->r[mips::v0] = code);
        call(rdram, ctx, ovl1_func_800A76B8, {s, index});
        set8(rdram, s, JpegDecoderState::tables_present, u8(rdram, s, JpegDecoderState::tables_present) | (1u << index));
    }
    ctx->r[mips::v0] = 0;
}

void ovl1_func_800A66A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A66A8");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A66A8", ctx);
    const std::uint32_t nf = u8(rdram, s, JpegDecoderState::components);
    {
        Reader r(rdram, s);
        auto result = [&](std::uint32_t code) { ctx->r[mips::v0] = code; };
        if (!r.has(3)) return result(jpeg_no_marker);
        r.skip(2);
        // A scan before any frame has no components to match.
        const std::uint32_t ns = r.byte();
        // The scan must contain every component of the frame, so pictures split over several scans
        // are refused.
        if (ns != nf || nf == 0) return result(jpeg_bad_components);
        const std::uint32_t present = u8(rdram, s, JpegDecoderState::tables_present);
        for (std::uint32_t c = 0; c < nf; ++c) {
            if (!r.has(2)) return result(jpeg_no_marker);
            const gpr comp = component_at(s, c);
            if (r.byte() != c + 1) return result(jpeg_bad_scan);
            const std::uint32_t t = r.byte();
            const std::uint32_t td = t >> 4, ta = t & 15;
            set8(rdram, comp, JpegComponent::dc_table, td);
            set8(rdram, comp, JpegComponent::ac_table, ta);
            // The same numbering as in the table definition: table 1 gives DC index 2 and AC index
            // 3. Testing for more than 3 first also keeps the shifts below in range.
            const std::uint32_t dc = 2 * td, ac = 2 * ta + 1;
            if (dc > 3 || ac > 3 || !(present & (1u << dc)) || !(present & (1u << ac))) return result(jpeg_missing_table);
        }
        const std::uint32_t tw = u16(rdram, s, JpegDecoderParams::tile_width);
        const std::uint32_t th = u16(rdram, s, JpegDecoderParams::tile_height);
        const std::uint32_t x = u16(rdram, s, JpegDecoderState::width), y = u16(rdram, s, JpegDecoderState::height);
        std::uint32_t columns = tw, rows_per_tile = th;
        if (u16(rdram, s, JpegDecoderParams::flags) & JpegDecoderParams::flag_scaled) {
            const gpr rw = u16(rdram, s, JpegDecoderParams::reference_width);
            const gpr rh = u16(rdram, s, JpegDecoderParams::reference_height);
            // Scales the tile to the picture: a tile width of 16, a picture 640 wide and a
            // reference width of 320 give 32 picture columns per tile.
            columns = mips::lo32(mips::div_checked(tw * x, rw, 0x800A66A8, 0x800A66A8).lo);
            rows_per_tile = mips::lo32(mips::div_checked(th * y, rh, 0x800A66A8, 0x800A66A8).lo);
        }
        set16(rdram, s, JpegDecoderState::tile_columns, columns);
        set16(rdram, s, JpegDecoderState::tile_rows, rows_per_tile);
        for (std::uint32_t c = 0; c < nf; ++c) {
            const gpr comp = component_at(s, c);
            const std::uint32_t bytes = band_rows(rdram, s, c) * band_width(rdram, s, c);
            release_block(rdram, ctx, mips::sx32(u32(rdram, comp, JpegComponent::band)));
            // Cleared right after the release, because the returns below lead to the release
            // routine, which would free the old band a second time.
            set32(rdram, comp, JpegComponent::band, 0);
            // An empty picture, or a component without samples, has no band
            // to decode into.
            if (bytes == 0) return result(jpeg_too_many_blocks);
            const gpr band = allocate(rdram, ctx, s, bytes);
            set32(rdram, comp, JpegComponent::band, mips::lo32(band));
            if (band == 0) return result(jpeg_no_memory);
        }
        if (!r.has(3)) return result(jpeg_no_marker);
        const std::uint32_t ss = r.byte(), se = r.byte(), a = r.byte();
        // A baseline scan covers coefficients 0 to 63 in one go without successive approximation;
        // anything else is refused.
        if (ss != 0 || se != 63 || a != 0) return result(jpeg_bad_scan);
    }
    // Called after the reader's scope has closed, with the position saved behind the scan header.
    ctx->r[mips::v0] = status_of(call(rdram, ctx, ovl1_func_800A703C, {s}));
}

void ovl1_func_800A703C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A703C");
    const gpr s = state_arg("ovl1_func_800A703C", ctx);
    const std::uint32_t x = u16(rdram, s, JpegDecoderState::width), y = u16(rdram, s, JpegDecoderState::height);
    const std::uint32_t hmax = u8(rdram, s, JpegDecoderState::hmax), vmax = u8(rdram, s, JpegDecoderState::vmax);
    // Partial MCUs count as whole: a width of 100 with hmax 2 gives (100 + 15) / 16 = 7.
    set16(rdram, s, JpegDecoderState::mcus_per_row, (x + 8 * hmax - 1) / (8 * hmax));
    set16(rdram, s, JpegDecoderState::mcu_rows, (y + 8 * vmax - 1) / (8 * vmax));
    std::uint32_t blocks = 0;
    const std::uint32_t nf = u8(rdram, s, JpegDecoderState::components);
    for (std::uint32_t c = 0; c < nf; ++c) {
        const gpr comp = component_at(s, c);
        const std::uint32_t h = u8(rdram, comp, JpegComponent::h), v = u8(rdram, comp, JpegComponent::v);
        // A zero factor would give the component no blocks at all.
        if (h == 0 || v == 0) {
            ctx->r[mips::v0] = jpeg_too_many_blocks;
            return;
        }
        set32(rdram, comp, JpegComponent::mcu_blocks_x, h);
        set32(rdram, comp, JpegComponent::mcu_blocks_y, v);
        set32(rdram, comp, JpegComponent::mcu_width, 8 * h);
        // Tested before anything is written, so the component list below never grows past its
        // array.
        if (blocks + h * v > JpegDecoderState::block_count) {
            ctx->r[mips::v0] = jpeg_too_many_blocks;
            return;
        }
        // Records which component each block of an MCU belongs to, in stream order. Factors 2x2,
        // 1x1 and 1x1 give 0, 0, 0, 0, 1, 2, and the row decoder picks tables and predictors by
        // it.
        for (std::uint32_t b = 0; b < h * v; ++b) set8(rdram, s, JpegDecoderState::block_components + blocks + b, c);
        blocks += h * v;
        // DC prediction starts from 0 for each component.
        set16(rdram, comp, JpegComponent::predictor, 0);
    }
    set16(rdram, s, JpegDecoderState::blocks_per_mcu, blocks);
    ctx->r[mips::v0] = 0;
}

void ovl1_func_800A73D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A73D4");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A73D4", ctx);
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]) & 3;
    const gpr counts = ctx->r[mips::a2];
    const gpr t = s + JpegDecoderState::huffman_at(index);
    std::uint32_t n = 0;
    for (std::uint32_t l = 0; l < 16; ++l) {
        n += mips::lo32(mips::lbu(rdram, counts + l));
        // Tested within the loop, before any memory is asked for.
        if (n > 256) {
            ctx->r[mips::v0] = jpeg_bad_huffman_codes;
            return;
        }
    }
    // One byte more than there are codes, for the 0 that ends the list and stops the code walk.
    const gpr sizes = allocate(rdram, ctx, s, n + 1);
    set32(rdram, t, JpegHuffmanTable::sizes, mips::lo32(sizes));
    if (sizes == 0) {
        ctx->r[mips::v0] = jpeg_no_memory;
        return;
    }
    std::uint32_t p = 0;
    for (std::uint32_t l = 1; l <= 16; ++l) {
        // Writes each length as often as it has codes: counts of 0, 2 and 1 for lengths 1 to 3
        // give the list 2, 2, 3, 0.
        for (std::uint32_t i = mips::lo32(mips::lbu(rdram, counts + l - 1)); i != 0; --i) mips::sb(rdram, sizes + p++, l);
    }
    mips::sb(rdram, sizes + p, 0);
    ctx->r[mips::v0] = 0;
}

void ovl1_func_800A7510(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A7510");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A7510", ctx);
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]) & 3;
    const gpr t = s + JpegDecoderState::huffman_at(index);
    const gpr sizes = mips::sx32(u32(rdram, t, JpegHuffmanTable::sizes));
    // The first pass counts the codes and checks that each fits its size;
    // the second stores them.
    auto walk = [&](gpr codes) -> std::int32_t {
        // Codes of one length are consecutive, and each step to a longer length doubles the next
        // free code. The sizes 2, 2, 3 get the codes 0, 1 and 4 (binary 00, 01 and 100).
        std::uint32_t p = 0, code = 0;
        std::uint32_t size = mips::lo32(mips::lbu(rdram, sizes));
        while (mips::lbu(rdram, sizes + p) != 0) {
            // The closing 0 never equals the current size, so this loop cannot run past the list.
            while (mips::lo32(mips::lbu(rdram, sizes + p)) == size) {
                if (codes != 0) mips::store_u32(rdram, codes + 4 * p, code);
                ++p;
                ++code;
            }
            // The next free code must still fit the size. Two codes of length 1 leave code = 2,
            // which is refused, so the code made of all ones is never given out.
            if (code >= (1u << size)) return -1;
            code <<= 1;
            ++size;
        }
        return static_cast<std::int32_t>(p);
    };
    // Given no list, the walk stores nothing, and a bad table is found before memory is taken.
    const std::int32_t count = walk(0);
    if (count < 0) {
        ctx->r[mips::v0] = jpeg_bad_huffman_codes;
        return;
    }
    // A table without codes still gets a list, so that a list of 0 means
    // only a refusal.
    const gpr codes = allocate(rdram, ctx, s, 4 * std::max<std::uint32_t>(1, static_cast<std::uint32_t>(count)));
    set32(rdram, t, JpegHuffmanTable::codes, mips::lo32(codes));
    if (codes == 0) {
        ctx->r[mips::v0] = jpeg_no_memory;
        return;
    }
    walk(codes);
    ctx->r[mips::v0] = 0;
}

// Prepares the per-length values the symbol search uses. The code list must be complete, and a
// count of 0 must not touch it, as the index may already be at the end.
void ovl1_func_800A76B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A76B8");
    const gpr s = state_arg("ovl1_func_800A76B8", ctx);
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]) & 3;
    const gpr t = s + JpegDecoderState::huffman_at(index);
    const gpr counts = mips::sx32(u32(rdram, t, JpegHuffmanTable::counts));
    const gpr codes = mips::sx32(u32(rdram, t, JpegHuffmanTable::codes));
    std::uint32_t p = 0;
    for (std::uint32_t l = 1; l <= 16; ++l) {
        const std::uint32_t n = mips::lo32(mips::lbu(rdram, counts + l - 1));
        if (n != 0) {
            // List index minus first code. For the sizes 2, 2, 3, length 2 has offset 0 and
            // greatest code 1, while length 3 has offset 2 - 4 = -2 and greatest code 4.
            set32(rdram, t, JpegHuffmanTable::valoffset(l), p - mips::load_u32(rdram, codes + 4 * p));
            p += n;
            set32(rdram, t, JpegHuffmanTable::maxcode(l), mips::load_u32(rdram, codes + 4 * (p - 1)));
        } else {
            // Read as a signed value this is -1, below every code, so the search passes on to the
            // next length.
            set32(rdram, t, JpegHuffmanTable::maxcode(l), 0xFFFFFFFFu);
        }
    }
    // An entry beyond the longest code length, which the search compares against after 16 bits
    // have failed.
    set32(rdram, t, JpegHuffmanTable::maxcode(17), JpegHuffmanTable::maxcode_end);
}

void ovl1_func_800A8A18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A8A18");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A8A18", ctx);
    const gpr block = allocate(rdram, ctx, s, JpegDecoderState::range_limit_bytes);
    // A refusal simply returns; the field stays 0 and the parameter check reports it.
    if (!translated::support::allocated("ovl1_func_800A8A18", block, JpegDecoderState::range_limit_bytes)) return;
    const gpr r8 = block + JpegDecoderState::range_limit_offset;
    // The pointer is the table's entry 0, with 256 entries below it. Values 0 to 255 stand for
    // themselves, 256 to 639 become 255, and 640 to 1023 become 0. From 1024 the entries count up
    // from 0 again, which serves slightly negative samples: -1 wraps to 1023, plus 128 is 1151,
    // and that entry holds 127.
    for (std::int32_t x = -256; x < 1152; ++x) {
        std::uint32_t v = 0;
        if (x >= 0 && x <= 255) v = static_cast<std::uint32_t>(x);
        else if (x >= 256 && x <= 639) v = 255;
        else if (x >= 1024) v = static_cast<std::uint32_t>(x - 1024);
        mips::sb(rdram, r8 + x, v);
    }
    set32(rdram, s, JpegDecoderState::range_limit, mips::lo32(r8));
}

void ovl1_func_800A7A54(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A7A54");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A7A54", ctx);
    constexpr std::uint32_t fields[4] = {JpegDecoderState::cr_r, JpegDecoderState::cb_b, JpegDecoderState::cr_g, JpegDecoderState::cb_g};
    constexpr std::uint32_t coefficients[4] = {JpegOverlayData::cr_r, JpegOverlayData::cb_b, JpegOverlayData::cr_g, JpegOverlayData::cb_g};
    gpr tables[4];
    for (int k = 0; k < 4; ++k) {
        tables[k] = allocate(rdram, ctx, s, JpegDecoderState::colour_table_bytes);
        if (!translated::support::allocated("ovl1_func_800A7A54", tables[k], JpegDecoderState::colour_table_bytes)) {
            // Gives back the tables obtained so far. No field has been set yet, so nothing else
            // would ever free them.
            for (int j = 0; j < k; ++j) release_block(rdram, ctx, tables[j]);
            return;
        }
    }
    const float a = translated::support::image_float(rdram, JpegOverlayData::fixed_scale);
    const float b = translated::support::image_float(rdram, JpegOverlayData::fixed_round);
    std::uint32_t f[4];
    for (int k = 0; k < 4; ++k) {
        const float product = a * translated::support::image_float(rdram, coefficients[k]);
        // Turns each coefficient into a fixed-point integer: scaled, with the rounding term added,
        // then truncated.
        f[k] = mips::trunc_w_s(product + b);
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Centres the index on 128. Entry 0 stands for -128 as a wrapped unsigned value; the
        // products wrap in the same way, and the casts to signed make the shifts below keep the
        // sign.
        const std::uint32_t x = i - 128;
        // The first two tables hold whole numbers, already rounded and shifted down by 16. The two
        // green ones keep their fraction, and only the last carries the 0x8000, so the sum of one
        // entry from each is rounded once.
        const std::uint32_t values[4] = {
            static_cast<std::uint32_t>(static_cast<std::int32_t>(f[0] * x + 0x8000) >> 16),
            static_cast<std::uint32_t>(static_cast<std::int32_t>(f[1] * x + 0x8000) >> 16),
            0u - f[2] * x,
            0u - f[3] * x + 0x8000,
        };
        for (int k = 0; k < 4; ++k) mips::store_u32(rdram, tables[k] + 4 * i, values[k]);
    }
    // Entered only when all four are filled; the order of fields, coefficients and tables must
    // stay the same.
    for (int k = 0; k < 4; ++k) set32(rdram, s, fields[k], mips::lo32(tables[k]));
}

void ovl1_func_800A8B1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A8B1C");
    translated::support::Frame frame(rdram, ctx, 24, 16);
    const gpr s = state_arg("ovl1_func_800A8B1C", ctx);
    const std::uint32_t bytes = JpegDecoderState::block_bytes * JpegDecoderState::block_count;
    const gpr block = allocate(rdram, ctx, s, bytes);
    if (!translated::support::allocated("ovl1_func_800A8B1C", block, bytes)) return;
    for (std::uint32_t b = 0; b < JpegDecoderState::block_count; ++b) {
        // Divides one allocation into equal blocks. The first pointer is the allocation itself,
        // which the release routine depends on; after a refusal the pointers stay 0, and the
        // opening tests for that.
        set32(rdram, s, JpegDecoderState::blocks + 4 * b, mips::lo32(block) + JpegDecoderState::block_bytes * b);
    }
}
