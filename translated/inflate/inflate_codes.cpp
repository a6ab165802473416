/*
 * Decodes the literal/length and distance codes of an inflate block into the sliding window, as a
 * state machine that stops when input or output runs out and resumes at the next call.
 * func_800226F0 makes the state record, func_8002276C runs it and func_80022EFC releases it. At
 * the start of a code, with at least 258 bytes of window and 10 of input at hand, the runner hands
 * over to func_80022F30, which decodes without pausing. Both work on local copies of the s and z
 * records, so the locals are stored before that call and loaded again after it.
 */
#include "inflate/inflate_internal.h"

using namespace translated::inflate;
using namespace translated::records;

namespace {

// The longest match; the fast loop runs only with this much window space.
constexpr std::uint32_t max_match = 258;
constexpr std::uint32_t fast_input = 10;

// Also the greatest distance a match may have: with a window of 32768 bytes a distance of 32768
// passes and 32769 is refused.
std::uint32_t window_size(std::uint8_t* rdram, gpr s) {
    return word(rdram, s + BlockState::window_end) - word(rdram, s + BlockState::window);
}

}  // namespace

// Returns the new state's address, or 0 when the allocation fails. The state keeps the addresses
// of the two tables, not copies, so they must outlive it.
[[gnu::noinline]] void func_800226F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800226F0");
    const std::uint32_t literal_width = lo32(ctx->r[mips::a0]);
    const std::uint32_t distance_width = lo32(ctx->r[mips::a1]);
    const gpr literal_table = ctx->r[mips::a2];
    const gpr distance_table = ctx->r[mips::a3];
    const gpr z = mips::lw(rdram, ctx->r[mips::sp] + 16);
    Frame frame(ctx, 32);
    gpr c = stream_alloc(rdram, ctx, z, 1, CodeState::record_size);
    if (c != 0) {
        // length, sub and need stay unset here, because code_start and the states after it write
        // each of them before using it.
        set_word(rdram, c + CodeState::mode, code_start);
        mips::sb(rdram, c + CodeState::literal_width, literal_width);
        mips::sb(rdram, c + CodeState::distance_width, distance_width);
        set_word(rdram, c + CodeState::literal_table, lo32(literal_table));
        set_word(rdram, c + CodeState::distance_table, lo32(distance_table));
    }
    ctx->r[mips::v0] = c;
}

// Releases the state record alone; the tables it points to stay allocated.
[[gnu::noinline]] void func_80022EFC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80022EFC");
    const gpr c = ctx->r[mips::a0];
    const gpr z = ctx->r[mips::a1];
    Frame frame(ctx, 24);
    stream_release(rdram, ctx, z, c);
}

[[gnu::noinline]] void func_8002276C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002276C");
    const gpr s = ctx->r[mips::a0];
    const gpr z = ctx->r[mips::a1];
    std::int32_t r = static_cast<std::int32_t>(ctx->r[mips::a2]);
    Frame frame(ctx, 64);

    // While codes are being decoded, the word at BlockState::lengths holds the address of the code
    // state.
    const gpr c = pointer(rdram, s + BlockState::lengths);
    std::uint32_t mode = word(rdram, c + CodeState::mode);
    std::uint32_t length = word(rdram, c + CodeState::length);
    // sub and need change meaning with the mode. sub is a table address, then a literal byte or a
    // count of extra bits; need is the index width of that table, then the match distance.
    std::uint32_t sub = word(rdram, c + CodeState::sub);
    std::uint32_t need = word(rdram, c + CodeState::need);
    const std::uint32_t literal_width = static_cast<std::uint32_t>(mips::lbu(rdram, c + CodeState::literal_width));
    const std::uint32_t distance_width = static_cast<std::uint32_t>(mips::lbu(rdram, c + CodeState::distance_width));
    const gpr literal_table = pointer(rdram, c + CodeState::literal_table);
    const gpr distance_table = pointer(rdram, c + CodeState::distance_table);

    Locals l;
    l.load(rdram, s, z);
    // Every return goes through here, so a later call finds the same mode and operands. The locals
    // are stored before the flush, which is given only s, z and r and so has to work from the
    // records.
    auto leave = [&] {
        set_word(rdram, c + CodeState::mode, mode);
        set_word(rdram, c + CodeState::length, length);
        set_word(rdram, c + CodeState::sub, sub);
        set_word(rdram, c + CodeState::need, need);
        l.store(rdram, s, z);
        ctx->r[mips::v0] = flush_window(rdram, ctx, s, z, r);
    };
    auto need_bits = [&](std::uint32_t bits) { return l.need(rdram, bits, r); };
    auto bad = [&] {
        // The saved mode makes the error stick: a later call enters code_bad and gives data_error
        // again.
        mode = code_bad;
        r = data_error;
        leave();
    };

    for (;;) {
        switch (mode) {
        case code_start:
            if (l.m >= max_match && l.n >= fast_input) {
                l.store(rdram, s, z);
                call(rdram, ctx, func_80022F30, {literal_width, distance_width, literal_table, distance_table},
                     {s, z});
                const std::int32_t fast = result(ctx);
                l.load(rdram, s, z);
                if (fast != ok) {
                    mode = fast == stream_end ? code_wash : code_bad;
                    if (mode == code_bad) r = data_error;
                    // This leaves only the switch, so the loop goes straight on to the wash or bad
                    // state.
                    break;
                }
            }
            // Also reached after the fast loop returns ok, with too little room or input left for
            // it; the next code is then decoded here, one state at a time.
            need = literal_width;
            sub = lo32(literal_table);
            mode = code_len;
            [[fallthrough]];
        case code_len: {
            // The lookup indexes with the full table width, so that many bits must be present even
            // if the code found is shorter. On a shortage nothing has been dropped, and the lookup
            // is simply repeated at the next call.
            if (!need_bits(need)) return leave();
            const auto [e, base] = take_entry(rdram, l, mips::sx32(sub), need);
            if (e == op_literal) {
                sub = base;
                mode = code_literal;
            } else if (e & op_base) {
                // This test has to come before the link test's alternatives, as a base entry
                // carries op_no_link as well. The low four bits are the number of extra bits.
                sub = e & 15;
                length = base;
                mode = code_lenext;
            } else if ((e & op_no_link) == 0) {
                // A link: e is the index width of the next table and base its address. The mode
                // stays code_len, so the loop looks up again there with the bits that follow.
                need = e;
                sub = base;
            } else if (e & op_end_of_block) {
                mode = code_wash;
            } else {
                return bad();
            }
            break;
        }
        case code_lenext:
            if (!need_bits(sub)) return leave();
            length += l.b & mask(rdram, sub);
            l.drop(sub);
            // A block whose distance lengths were all zero has no distance codes.
            if (lo32(distance_table) == 0) return bad();
            need = distance_width;
            sub = lo32(distance_table);
            mode = code_dist;
            [[fallthrough]];
        case code_dist: {
            if (!need_bits(need)) return leave();
            const auto [e, base] = take_entry(rdram, l, mips::sx32(sub), need);
            if (e & op_base) {
                sub = e & 15;
                need = base;
                mode = code_distext;
            } else if ((e & op_no_link) == 0) {
                need = e;
                sub = base;
            } else {
                return bad();
            }
            break;
        }
        case code_distext:
            if (!need_bits(sub)) return leave();
            // need held the base distance until now; base 33 with four extra bits reading 5 makes
            // 38.
            need += l.b & mask(rdram, sub);
            l.drop(sub);
            // Further back than the window reaches would read outside it.
            if (need > window_size(rdram, s)) return bad();
            mode = code_copy;
            [[fallthrough]];
        case code_copy: {
            const gpr window = pointer(rdram, s + BlockState::window);
            const gpr end = pointer(rdram, s + BlockState::window_end);
            const std::uint32_t offset = lo32(l.q) - lo32(window);
            // A source before the window's start continues from its end. With q 10 bytes in and a
            // distance of 50, f is 40 bytes before end. After a pause f is worked out afresh from
            // the advanced q, so only length and need have to be saved.
            gpr f = offset < need ? addu(end, -static_cast<gpr>(need - offset)) : addu(l.q, -static_cast<gpr>(need));
            while (length != 0) {
                if (l.m == 0 && !need_output(rdram, ctx, s, z, l, r)) return leave();
                r = ok;
                // Bytes go one at a time because source and target may overlap: distance 1 and
                // length 5 repeats the last byte five times.
                mips::sb(rdram, l.q, mips::lbu(rdram, f));
                l.q = addu(l.q, 1);
                f = addu(f, 1);
                if (f == end) f = window;
                --l.m;
                --length;
            }
            mode = code_start;
            break;
        }
        case code_literal:
            if (l.m == 0 && !need_output(rdram, ctx, s, z, l, r)) return leave();
            r = ok;
            mips::sb(rdram, l.q, sub);
            l.q = addu(l.q, 1);
            --l.m;
            mode = code_start;
            break;
        case code_wash:
            set_word(rdram, s + BlockState::write, lo32(l.q));
            r = flush_window(rdram, ctx, s, z, r);
            // The flush works on the stored write word, so q is taken back from it; otherwise
            // leave() would overwrite it with the old position.
            l.q = pointer(rdram, s + BlockState::write);
            l.m = window_space(rdram, s, l.q);
            // Output is still waiting in the window. The mode stays code_wash, so the next call
            // flushes again, and stream_end is reported only once read has caught up with write.
            if (word(rdram, s + BlockState::read) != word(rdram, s + BlockState::write)) return leave();
            mode = code_end;
            [[fallthrough]];
        case code_end:
            r = stream_end;
            return leave();
        case code_bad:
            r = data_error;
            return leave();
        default:
            r = stream_error;
            return leave();
        }
    }
}

// The first round runs without a test, so the caller must have checked for 258 bytes of window and
// 10 of input. Returns ok when either runs short, stream_end at the end of the block, and
// data_error for an invalid code or distance.
[[gnu::noinline]] void func_80022F30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80022F30");
    const std::uint32_t literal_width = lo32(ctx->r[mips::a0]);
    const std::uint32_t distance_width = lo32(ctx->r[mips::a1]);
    const gpr literal_table = ctx->r[mips::a2];
    const gpr distance_table = ctx->r[mips::a3];
    const gpr s = mips::lw(rdram, ctx->r[mips::sp] + 16);
    const gpr z = mips::lw(rdram, ctx->r[mips::sp] + 20);

    Locals l;
    l.load(rdram, s, z);
    const gpr window = pointer(rdram, s + BlockState::window);
    const gpr end = pointer(rdram, s + BlockState::window_end);
    const std::uint32_t reach = lo32(end) - lo32(window);
    const std::uint32_t literal_mask = mask(rdram, literal_width);
    const std::uint32_t distance_mask = mask(rdram, distance_width);
    // The loop tests input once per code: a code with its extra bits takes at
    // most 48 bits, well inside the 10 bytes it asks for.
    auto fill = [&](std::uint32_t bits) {
        // The buffer cannot overflow its 32 bits: a byte is added only below the wanted count, so
        // fill(20) ends with at most 19 + 8 = 27 bits.
        while (l.k < bits && l.pull(rdram)) {
        }
    };
    // Marks how far finish may hand bytes back. With 19 bits left over, two whole bytes return to
    // the input and 3 bits stay, provided both bytes were taken in this call.
    const gpr start = l.p;
    auto finish = [&](std::int32_t code) {
        l.give_back_bytes(start);
        l.store(rdram, s, z);
        ctx->r[mips::v0] = code;
    };
    auto put = [&](std::uint32_t byte) {
        mips::sb(rdram, l.q, byte);
        l.q = addu(l.q, 1);
    };

    do {
        fill(20);
        gpr t = literal_table + HuffEntry::size * (l.b & literal_mask);
        std::uint32_t head = word(rdram, t);
        std::uint32_t e = entry_operation(head);
        if (e == op_literal) {
            l.drop(entry_bits(head));
            put(word(rdram, t + HuffEntry::base));
            --l.m;
            // Goes to the loop's closing test, so window and input are checked again after each
            // literal.
            continue;
        }
        for (;;) {
            l.drop(entry_bits(head));
            if (e & op_base) {
                e &= 15;
                // No fill is needed here, since the 20 bits asked for cover a 15-bit code and its
                // 5 extra bits.
                std::uint32_t length = word(rdram, t + HuffEntry::base) + (l.b & mask(rdram, e));
                l.drop(e);
                if (lo32(distance_table) == 0) return finish(data_error);
                fill(15);
                t = distance_table + HuffEntry::size * (l.b & distance_mask);
                head = word(rdram, t);
                e = entry_operation(head);
                for (;;) {
                    l.drop(entry_bits(head));
                    if (e & op_base) {
                        e &= 15;
                        fill(e);
                        const std::uint32_t d = word(rdram, t + HuffEntry::base) + (l.b & mask(rdram, e));
                        l.drop(e);
                        if (d > reach) return finish(data_error);
                        // Taken off before the copy, which counts length down. It cannot go below
                        // zero, as a match is at most 258 bytes and the loop keeps at least that
                        // much space.
                        l.m -= length;
                        const std::uint32_t offset = lo32(l.q) - lo32(window);
                        gpr from;
                        if (offset >= d) {
                            from = addu(l.q, -static_cast<gpr>(d));
                            // Two bytes can be copied without a test because a match is at least 3
                            // bytes long.
                            put(static_cast<std::uint32_t>(mips::lbu(rdram, from)));
                            put(static_cast<std::uint32_t>(mips::lbu(rdram, from + 1)));
                            from = addu(from, 2);
                            length -= 2;
                        } else {
                            // The source starts in the last tail bytes of the window. With offset
                            // 10, d 50 and length 60, 40 bytes come from there and the remaining
                            // 20 from the window's start; a length of 40 or less never wraps.
                            std::uint32_t tail = d - offset;
                            from = addu(end, -static_cast<gpr>(tail));
                            if (length > tail) {
                                length -= tail;
                                for (; tail != 0; --tail) {
                                    put(static_cast<std::uint32_t>(mips::lbu(rdram, from)));
                                    from = addu(from, 1);
                                }
                                from = window;
                            }
                        }
                        for (; length != 0; --length) {
                            put(static_cast<std::uint32_t>(mips::lbu(rdram, from)));
                            from = addu(from, 1);
                        }
                        break;
                    }
                    if ((e & op_no_link) != 0) return finish(data_error);
                    // e is still the link's index width here and is replaced only after the
                    // address has been formed.
                    t = mips::sx32(word(rdram, t + HuffEntry::base)) + HuffEntry::size * (l.b & mask(rdram, e));
                    head = word(rdram, t);
                    e = entry_operation(head);
                }
                break;
            }
            if ((e & op_no_link) == 0) {
                t = mips::sx32(word(rdram, t + HuffEntry::base)) + HuffEntry::size * (l.b & mask(rdram, e));
                head = word(rdram, t);
                e = entry_operation(head);
                if (e == op_literal) {
                    // The linked literal leaves the loop at once, so its bits are dropped here and
                    // not at the top of the next turn.
                    l.drop(entry_bits(head));
                    put(word(rdram, t + HuffEntry::base));
                    --l.m;
                    break;
                }
            } else if (e & op_end_of_block) {
                return finish(stream_end);
            } else {
                return finish(data_error);
            }
        }
    } while (l.m >= max_match && l.n >= fast_input);
    finish(ok);
}
