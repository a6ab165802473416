// The game's audio microcode as one native routine. The program walks the
// task's voice records as the microcode does: each label below is the IMEM
// address of the code it stands for, direct branches go straight to their
// label, and every jump through a register passes the dispatcher, which
// knows exactly the addresses such a jump can reach.
//
// Four stages carry arithmetic of the game's own (slot, table, voice and
// effect stages). Their bodies follow the public description of the
// console's standard audio microcode: the table stage is its ADPCM decoder
// (codebook predictor, groups of 8 samples, each 64-sample frame starting
// from the history it carries), the voice stages its resampler (four-tap
// filter at the entry's 4.12 pitch from its 0.16 fraction, reading forward
// from the position's sample and across a loop wrap by the entry's window
// fields) and mixer (four channel gains,
// each ramped per sample by its increment), the effect stage its
// delay-line taps with a one-pole filter. The game's microcode may differ
// there; each stage is one function, so a correction touches only it.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "aspKv_machine.h"
#include "records/audio.h"
#include "rsp/aspKv.h"
#include "vantor/rsp.h"

namespace tollan64::rsp {

namespace {

using translated::records::AudioEffectBlock;
using translated::records::AudioSlotArea;
using translated::records::AudioVoiceEntry;
using translated::records::CodedSampleFrame;
using Entry = AudioVoiceEntry;

// DMEM layout of this microcode.
constexpr std::uint32_t task_data_address = 0xFF0;
constexpr std::uint32_t task_record_count = 0xFF4;
constexpr std::uint32_t record_header = 0x250;
constexpr std::uint32_t entry_buffers[2] = {0x260, 0x2B0};
constexpr std::uint32_t left_mix = 0x300;
constexpr std::uint32_t right_mix = 0x480;
constexpr std::uint32_t slot_bytes = 0x600;
constexpr std::uint32_t second_pair = 0x600;
constexpr std::uint32_t effect_block = 0x600;
constexpr std::uint32_t effect_output = 0x650;
constexpr std::uint32_t delay_samples = 0x7D0;
// The effect's filter reaches three samples before each one it makes; a
// tap's read starts four before, so that it keeps the 8-byte alignment the
// DMA needs (tap delays are multiples of four samples).
constexpr std::uint32_t filter_reach = AudioEffectBlock::filter_taps;
constexpr std::uint32_t output_frames = 0x600;
constexpr std::uint32_t source_end = 0xA00;
constexpr std::uint32_t staging = 0xB40;
constexpr std::uint32_t mixer_state = 0xBC0;
constexpr std::uint32_t mixer_buffer = 0xBD0;
constexpr std::uint32_t entry_counter = 0xD58;
constexpr std::uint32_t entry_toggle = 0xD59;
constexpr std::uint32_t sample_start = 0xD5A;
constexpr std::uint32_t record_address = 0xD5C;
constexpr std::uint32_t effect_send = 0xD60;
constexpr std::uint32_t table = 0xEE0;
constexpr std::uint32_t stage_constants = 0x230;

constexpr std::uint32_t record_size = 2576;
constexpr std::uint32_t entry_size = 80;
constexpr std::uint32_t entries_per_record = 32;
constexpr std::uint32_t frame_samples = 192;
constexpr std::uint32_t unit_out_bytes = 2 * CodedSampleFrame::unit_samples;

// Register roles of the program.
enum : unsigned {
    rec = 1,        // current record's RDRAM address
    records = 2,    // records still to walk
    entry = 4,      // DMEM address of the entry being processed
    index = 5,      // entry number within the record
    param = 6,      // the parameter word handed to the voice routine
    blocks = 7,     // table path: blocks decoded
    table_ready = 8,
    hi = 9,         // the voice routine's results: high and low half
    lo = 10,
    gain_0 = 11,    // the four channel gains, 16.16, read before the calls
    increment_0 = 15,  // the four increments, put together from the calls' halves
    tap = 18,       // the effect stage's, once the voice stages are done
    piece_dmem = 20,
    piece_1 = 21,
    piece_1_length = 22,
    piece_2 = 23,
    piece_2_length = 24,
    pair = 25,
    history_2 = 26,
    history_1 = 27,
    last_0 = 28,    // what the voice sent on channels 0 to 2 at its last sample
    last_3 = 3,     // and on channel 3
    ra = 31,
};

std::int32_t clamp16(std::int64_t v) {
    return v < -32768 ? -32768 : v > 32767 ? 32767 : static_cast<std::int32_t>(v);
}

std::uint32_t slot_area(const AspKvMachine& m) {
    return m.lw(record_header + 8);
}

// VADD on eight samples at `into` with those at `add`, saturating; CTC2 of
// zero to VCO first, so no carry comes in.
void add_saturating(AspKvMachine& m, std::uint32_t into, std::uint32_t add) {
    m.vu.vco_carry = {};
    m.vu.vco_ne = {};
    m.lqv(1, into);
    m.lqv(2, add);
    vu::vadd(m.vu, 1, 1, 2, 0);
    m.sqv(1, into);
}

void set_lanes(AspKvMachine& m, unsigned reg, const std::int32_t values[8]) {
    for (unsigned i = 0; i < 8; ++i) {
        m.vu.vr[reg].set_element(i, static_cast<std::uint16_t>(values[i]));
    }
}

void broadcast(AspKvMachine& m, unsigned reg, std::uint32_t value) {
    for (unsigned i = 0; i < 8; ++i) {
        m.vu.vr[reg].set_element(i, static_cast<std::uint16_t>(value));
    }
}

// Copies the pieces the fetch registers name to piece_dmem: the first, and
// the second straight behind it when its length is not 0.
void fetch_pieces(AspKvMachine& m) {
    if (m.r[piece_1_length] == 0) {
        return;
    }
    m.dma_mem = m.r[piece_dmem];
    m.dma_dram = m.r[piece_1];
    m.dma_read(m.r[piece_1_length] - 1);
    if (m.r[piece_2_length] != 0) {
        m.dma_mem = m.r[piece_dmem] + m.r[piece_1_length];
        m.dma_dram = m.r[piece_2];
        m.dma_read(m.r[piece_2_length] - 1);
    }
}

void set_pair(AspKvMachine& m, std::uint32_t dmem, std::uint32_t entry_offset) {
    m.r[piece_dmem] = dmem;
    m.r[piece_1] = m.lw(m.r[entry] + entry_offset);
    m.r[piece_2] = m.lw(m.r[entry] + entry_offset + 4);
    m.r[piece_1_length] = m.lhu(m.r[entry] + entry_offset + 8);
    m.r[piece_2_length] = m.lhu(m.r[entry] + entry_offset + 10);
}

// Line pieces of the effect stage: `count` 16-bit samples between DMEM and
// the delay line from sample `position`, wrapping at the line's end.
void line_transfer(AspKvMachine& m, std::uint32_t dmem, std::uint32_t line, std::uint32_t length,
                   std::uint32_t position, std::uint32_t count, bool to_line) {
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t piece = std::min(count - done, length - position);
        m.dma_mem = dmem + 2 * done;
        m.dma_dram = line + 2 * position;
        if (to_line) {
            m.dma_write(2 * piece - 1);
        } else {
            m.dma_read(2 * piece - 1);
        }
        done += piece;
        position = 0;
    }
}

void print_unhandled(const AspKvMachine& m, std::uint32_t target) {
    std::printf("Unhandled jump target 0x%04X in microcode aspKv, coming from [%s:%d]\n", target, __FILE_NAME__,
                m.jump_line);
    std::printf("Register dump: ");
    for (int i = 0; i < 32; ++i) {
        char name[4];
        std::snprintf(name, sizeof(name), "r%d", i);
        std::printf("%-3s = %08X", name, m.r[i]);
        if (i % 8 == 7) {
            std::printf("\n");
            if (i != 31) std::printf("               ");
        } else {
            std::printf(" ");
        }
    }
}

bool in_switch(std::uint32_t target) {
    switch (target) {
        case 0x10C4: case 0x10D8: case 0x10E0: case 0x10E8: case 0x1104: case 0x110C: case 0x1114:
        case 0x112C: case 0x1164: case 0x116C: case 0x1174: case 0x1184: case 0x1194: case 0x119C:
        case 0x11A4: case 0x11C8: case 0x11D0: case 0x11E0: case 0x11F8: case 0x123C: case 0x1268:
        case 0x1270: case 0x12C8: case 0x12D0: case 0x12E0: case 0x12F0: case 0x1328: case 0x1368:
        case 0x14E8: case 0x14F8: case 0x158C: case 0x15B0: case 0x15D4: case 0x15F8: case 0x1910:
        case 0x1D54: case 0x1D74: case 0x1DC4: case 0x1DD8: case 0x1DE8: case 0x1E0C: case 0x1E20:
        case 0x1F04:
            return true;
        default:
            return false;
    }
}

}  // namespace

void AspKvMachine::dma_read(std::uint32_t length_value) {
    if (length_value == 0xFFFFFFFFu) {
        return;
    }
    const std::uint32_t base = dma_dram & 0xFFFFF8u;
    for (std::uint64_t j = 0; j <= length_value; ++j) {
        sb(dma_mem + static_cast<std::uint32_t>(j), rdram[(base + j) ^ 3]);
    }
}

void AspKvMachine::dma_write(std::uint32_t length_value) {
    if (length_value == 0xFFFFFFFFu) {
        return;
    }
    const std::uint32_t base = dma_dram & 0xFFFFF8u;
    for (std::uint64_t j = 0; j <= length_value; ++j) {
        rdram[(base + j) ^ 3] = lbu(dma_mem + static_cast<std::uint32_t>(j));
    }
}

void slot_stage(AspKvMachine& m) {
    // The two multipliers are elements 0 and 1 of the constants' register.
    m.lqv(30, stage_constants);
    const std::int64_t first = static_cast<std::int16_t>(m.vu.vr[30].element(0));
    const std::int64_t second = static_cast<std::int16_t>(m.vu.vr[30].element(1));
    const std::uint32_t mask = m.lw(record_header + 4);
    for (unsigned v = 0; v < 4; ++v) {
        const std::int64_t value =
            static_cast<std::int32_t>(std::uint32_t{m.lhu(mixer_state + 2 * v)} << 16 | m.lhu(mixer_state + 8 + 2 * v));
        std::int64_t sum = value * first;
        for (unsigned k = 0; k < 32; ++k) {
            if (mask & (1u << k)) {
                sum += std::int64_t{m.lh(slot_bytes + 8 * k + 2 * v)} * first;
            }
        }
        // Both products round as the vector unit's fractional multiply does,
        // so a multiplier of 0x7FFF keeps an offset below 16384 as it is.
        const auto result = static_cast<std::uint32_t>(((((sum + 0x4000) >> 15) * second) + 0x4000) >> 15);
        m.sh(mixer_state + 2 * v, result >> 16);
        m.sh(mixer_state + 8 + 2 * v, result);
    }
}

namespace {

// One unit of 32 samples from `source` (its header byte first), predicted
// from the two samples before it; written to `output` unless it only brings
// the history up to the unit after it.
void decode_unit(AspKvMachine& m, std::uint32_t source, std::uint32_t output, std::int32_t& previous_2,
                 std::int32_t& previous_1, bool write) {
    const std::uint32_t header = m.lbu(source);
    const std::uint32_t book = table + 32 * (header >> 4);
    const unsigned shift = header & 15;
    std::int32_t coefficients[2][8];
    for (unsigned i = 0; i < 8; ++i) {
        coefficients[0][i] = m.lh(book + 2 * i);
        coefficients[1][i] = m.lh(book + 16 + 2 * i);
    }
    for (unsigned group = 0; group < 4; ++group) {
        std::int32_t residual[8];
        for (unsigned j = 0; j < 8; ++j) {
            const std::uint32_t byte = m.lbu(source + 1 + 4 * group + j / 2);
            const std::int32_t code = static_cast<std::int32_t>((j & 1) ? byte & 15 : byte >> 4);
            residual[j] = ((code ^ 8) - 8) * (1 << shift);
        }
        std::int32_t samples[8];
        for (unsigned i = 0; i < 8; ++i) {
            std::int64_t acc = std::int64_t{coefficients[0][i]} * previous_2 +
                               std::int64_t{coefficients[1][i]} * previous_1 + std::int64_t{residual[i]} * 2048;
            for (unsigned j = 0; j < i; ++j) {
                acc += std::int64_t{coefficients[1][i - j - 1]} * residual[j];
            }
            samples[i] = clamp16(acc >> 11);
        }
        if (write) {
            set_lanes(m, 3, samples);
            m.sqv(3, output + 16 * group);
        }
        previous_2 = samples[6];
        previous_1 = samples[7];
    }
}

}  // namespace

void table_stage(AspKvMachine& m) {
    const bool second = m.r[pair] == 2;
    const std::uint32_t wanted = m.lbu(m.r[entry] + (second ? Entry::table_extra : Entry::table_blocks));
    const std::uint32_t skip = (m.lbu(m.r[entry] + (second ? Entry::extra_sample_offset : Entry::sample_offset)) >> 5) & 1;
    const std::uint32_t output =
        m.lhu(sample_start) + (second ? unit_out_bytes * m.lbu(m.r[entry] + Entry::table_blocks) : 0);
    const std::uint32_t data_end = source_end + m.r[piece_1_length] + m.r[piece_2_length];
    std::int32_t previous_2 = 0, previous_1 = 0;
    for (m.r[blocks] = 0; m.r[blocks] < wanted; ++m.r[blocks]) {
        const std::uint32_t unit = skip + m.r[blocks];
        const std::uint32_t frame = source_end + CodedSampleFrame::size * (unit >> 1);
        const std::uint32_t source = frame + CodedSampleFrame::unit(unit & 1);
        if (source + CodedSampleFrame::unit_bytes > data_end) {
            break;
        }
        // Each frame starts from the history it carries; a run starting in
        // a frame's second unit decodes the first one for its history.
        if ((unit & 1) == 0 || m.r[blocks] == 0) {
            previous_2 = m.lh(frame + CodedSampleFrame::history_2);
            previous_1 = m.lh(frame + CodedSampleFrame::history_1);
            if ((unit & 1) != 0) {
                decode_unit(m, frame + CodedSampleFrame::unit(0), 0, previous_2, previous_1, false);
            }
        }
        decode_unit(m, source, output + unit_out_bytes * m.r[blocks], previous_2, previous_1, true);
    }
    m.r[history_2] = static_cast<std::uint32_t>(previous_2);
    m.r[history_1] = static_cast<std::uint32_t>(previous_1);
    // Units the data did not reach stay silent.
    for (std::uint32_t b = m.r[blocks]; b < wanted; ++b) {
        for (std::uint32_t k = 0; k < unit_out_bytes; k += 2) m.sh(output + unit_out_bytes * b + k, 0);
    }
}

void resampling_taps(std::uint32_t fraction, std::int32_t taps[4]) {
    // Catmull-Rom weights of four consecutive samples from the position's
    // own, interpolating between the second and the third, in Q15, for the
    // fraction in Q16.
    const std::int64_t t = fraction & 0xFFFF;
    const std::int64_t t2 = (t * t) >> 16;
    const std::int64_t t3 = (t2 * t) >> 16;
    taps[0] = static_cast<std::int32_t>((-t3 + 2 * t2 - t) >> 2);
    taps[1] = static_cast<std::int32_t>((3 * t3 - 5 * t2 + 2 * 65536) >> 2);
    taps[2] = static_cast<std::int32_t>((-3 * t3 + 4 * t2 + t) >> 2);
    taps[3] = static_cast<std::int32_t>((t3 - t2) >> 2);
}

namespace {

// Where the voice stage reads source sample `index` (counted from segment
// 1's first fetched sample): past the window's span it goes on in segment
// 2, or wraps back to the loop point in segment 1.
struct Window {
    std::int64_t span, point;
};

std::uint32_t sample_address(const Window& window, std::int64_t index, std::uint32_t first, std::uint32_t second) {
    const std::int64_t span = window.span, point = window.point;
    if (span != Entry::whole_window && index >= span) {
        if (point & Entry::loop_in_second) {
            return second + static_cast<std::uint32_t>(2 * (index - span + (point & 0x7FFF)));
        }
        index = span > point ? point + (index - span) % (span - point) : point;
    }
    return first + static_cast<std::uint32_t>(2 * index);
}

}  // namespace

void voice_mix_stage(AspKvMachine& m) {
    const std::uint32_t start = m.lhu(sample_start);
    const std::uint32_t units = m.lbu(m.r[entry] + Entry::table_blocks);
    const bool table_path = units != 0;
    const std::uint32_t second = table_path ? start + unit_out_bytes * units : second_pair;
    const std::uint32_t lead = m.lbu(m.r[entry] + Entry::sample_offset) & (table_path ? 0x1F : 0xFF);
    const std::uint64_t step = std::uint64_t{m.lhu(m.r[entry] + Entry::pitch)} << 4;  // 4.12 as a 16.16 step
    const std::uint64_t first = (std::uint64_t{lead + m.lhu(m.r[entry] + Entry::start_skip)} << 16) +
                                m.lhu(m.r[entry] + Entry::fraction);
    const auto gain = [&](unsigned channel, std::uint32_t i) {
        const std::int64_t from = static_cast<std::int32_t>(m.r[gain_0 + channel]);
        const std::int64_t by = static_cast<std::int32_t>(m.r[increment_0 + channel]);
        return clamp16((from + by * (i + 1)) >> 16);
    };
    constexpr std::uint32_t buffers[Entry::channels] = {left_mix, right_mix, effect_send, mixer_buffer};
    const Window window{m.lhu(m.r[entry] + Entry::window_span), m.lhu(m.r[entry] + Entry::loop_point)};
    for (std::uint32_t s = 0; s < frame_samples / 8; ++s) {
        std::int32_t samples[8], gains[Entry::channels][8];
        for (unsigned lane = 0; lane < 8; ++lane) {
            const std::uint32_t i = 8 * s + lane;
            const std::uint64_t position = first + step * i;
            const auto whole = static_cast<std::int64_t>(position >> 16);
            std::int32_t taps[4];
            resampling_taps(static_cast<std::uint32_t>(position), taps);
            // The taps read forward from the position's sample, never the one
            // before it: the driver's run starts at the position's unit, so a
            // position on a unit's first sample has nothing fetched before
            // it, and the streamed voice copies the samples behind its ring's
            // end that such taps reach across the wrap. The filter's centre
            // lies one sample on, a constant delay of one source sample.
            std::int64_t acc = 0;
            for (unsigned k = 0; k < 4; ++k) {
                acc += std::int64_t{taps[k]} * m.lh(sample_address(window, whole + k, start, second));
            }
            samples[lane] = clamp16(acc >> 15);
            for (unsigned c = 0; c < Entry::channels; ++c) gains[c][lane] = gain(c, i);
        }
        set_lanes(m, 3, samples);
        const std::uint32_t offset = 16 * s;
        for (unsigned c = 0; c < Entry::channels; ++c) {
            set_lanes(m, 4 + c, gains[c]);
            vu::vmulf(m.vu, 8 + c, 3, 4 + c, 0);
            m.lqv(13, buffers[c] + offset);
            m.vu.vco_carry = {};
            m.vu.vco_ne = {};
            vu::vadd(m.vu, 13, 13, 8 + c, 0);
            m.sqv(13, buffers[c] + offset);
        }
    }
    // What the voice sent last, for the slot its next record may fold in.
    for (unsigned c = 0; c < Entry::channels; ++c) {
        m.r[c < 3 ? last_0 + c : last_3] = m.vu.vr[8 + c].element(7);
    }
}

void effect_tap_stage(AspKvMachine& m) {
    const std::int64_t gain = m.lhu(effect_block + AudioEffectBlock::tap_gains + 2 * m.r[tap]);
    std::int64_t coefficients[AudioEffectBlock::filter_taps];
    for (std::uint32_t k = 0; k < AudioEffectBlock::filter_taps; ++k)
        coefficients[k] = m.lh(effect_block + AudioEffectBlock::filter + 2 * k);
    for (std::uint32_t i = 0; i < frame_samples; ++i) {
        // The filter over the sample and the three before it (the last
        // coefficient the sample's own), then the tap's 0.16 gain.
        std::int64_t filtered = 0;
        for (std::uint32_t k = 0; k < AudioEffectBlock::filter_taps; ++k)
            filtered += coefficients[k] * m.lh(delay_samples + 2 * (i + k + 1));
        const std::int64_t out = (clamp16(filtered >> 15) * gain) >> 16;
        m.sh(effect_output + 2 * i, static_cast<std::uint32_t>(clamp16(std::int64_t{m.lh(effect_output + 2 * i)} + out)));
    }
}

std::uint32_t AspKvMachine::run(std::uint32_t pc) {
    AspKvMachine& m = *this;
    // A jump through a register: only the low 12 bits of the target count.
    std::uint32_t target = 0;
#define JUMP_REGISTER(reg)                                   \
    do {                                                     \
        target = m.r[reg];                                   \
        m.jump_line = __LINE__;                              \
        pc = (target & 0xFFF) | 0x1000;                      \
        if (!in_switch(pc)) {                                \
            print_unhandled(m, target);                      \
            return 3;                                        \
        }                                                    \
    } while (0)
    for (;;) {
        switch (pc) {
            case 0x10C4:  // the task's mixer state, once
                m.dma_mem = mixer_state;
                m.dma_dram = slot_area(m) + 256;
                m.dma_read(407);
                pc = 0x10D8;
                break;
            case 0x10D8:  // a record starts
                m.sw(record_address, m.r[rec]);
                m.sb(entry_counter, 0);
                m.sb(entry_toggle, 0);
                for (std::uint32_t a = left_mix; a < right_mix + 384; a += 2) m.sh(a, 0);
                for (std::uint32_t a = effect_send; a < effect_send + 384; a += 2) m.sh(a, 0);
                m.dma_mem = slot_bytes;
                m.dma_dram = slot_area(m);
                m.dma_read(255);
                m.r[ra] = 0x10E0;
                pc = 0x1910;
                break;
            case 0x1910:
                m.entered(0x1910);
                slot_stage(m);
                JUMP_REGISTER(ra);
                break;
            case 0x10E0:  // the first entry
                m.dma_mem = entry_buffers[0];
                m.dma_dram = m.r[rec] + 16;
                m.dma_read(entry_size - 1);
                m.r[index] = 0;
                m.r[table_ready] = 0;
                pc = 0x10E8;
                break;
            case 0x10E8:  // an entry is in its buffer; the next one comes into the other
                m.r[entry] = entry_buffers[m.lbu(entry_toggle) & 1];
                if (m.r[index] >= entries_per_record) {
                    // Past the record's last entry nothing is read: the list ends.
                    pc = 0x12C8;
                    break;
                }
                m.dma_mem = entry_buffers[(m.lbu(entry_toggle) & 1) ^ 1];
                m.dma_dram = m.r[rec] + 16 + entry_size * (m.r[index] + 1);
                m.dma_read(entry_size - 1);
                if (m.lhu(m.r[entry] + Entry::first_length) == 0) {
                    pc = 0x12C8;
                } else if (m.lbu(m.r[entry] + Entry::table_blocks) == 0) {
                    pc = 0x1104;
                } else {
                    pc = 0x1164;
                }
                break;
            case 0x1104: {  // plain path: the source area ends at 0xA00
                const std::uint32_t count = m.lhu(m.r[entry] + Entry::sample_count) + m.lbu(m.r[entry] + Entry::sample_offset);
                const std::uint32_t size = (count * 2 + 6) & ~7u;
                m.sh(sample_start, source_end - size);
                set_pair(m, (source_end - size) & 0xFFF, Entry::first_piece);
                m.r[ra] = 0x110C;
                pc = 0x1F04;
                break;
            }
            case 0x1F04:  // the piece fetch
                fetch_pieces(m);
                JUMP_REGISTER(ra);
                break;
            case 0x110C:
                if (m.lhu(m.r[entry] + Entry::fetch_extra) != 0) {
                    set_pair(m, second_pair, Entry::extra_first_piece);
                    m.r[ra] = 0x1114;
                    pc = 0x1F04;
                } else {
                    pc = 0x1114;
                }
                break;
            case 0x1164:  // table path
                pc = m.r[table_ready] != 0 ? 0x116C : 0x112C;
                break;
            case 0x112C:
                m.dma_mem = table;
                m.dma_dram = m.lw(m.r[entry] + Entry::table_address);
                m.dma_read(255);
                pc = 0x116C;
                break;
            case 0x116C:  // both segments' units are decoded below 0xA00, segment 2 after segment 1
                m.sh(sample_start, source_end - unit_out_bytes * (m.lbu(m.r[entry] + Entry::table_blocks) +
                                                                   m.lbu(m.r[entry] + Entry::table_extra)));
                m.r[blocks] = 0;
                set_pair(m, source_end, Entry::first_piece);
                m.r[ra] = 0x11A4;
                pc = 0x1F04;
                break;
            case 0x11A4:
                m.r[pair] = 1;
                pc = 0x11C8;
                break;
            case 0x11E0:
                m.r[pair] = 2;
                pc = 0x11C8;
                break;
            case 0x11C8:
                m.entered(0x11C8);
                table_stage(m);
                pc = 0x11D0;
                break;
            case 0x11D0:
                pc = m.r[pair] == 1 ? 0x1174 : 0x1194;
                break;
            case 0x1174:
                pc = m.lbu(m.r[entry] + Entry::table_extra) != 0 ? 0x1184 : 0x119C;
                break;
            case 0x1184:  // the run after the loop wraps
                set_pair(m, source_end, Entry::extra_first_piece);
                m.r[ra] = 0x11E0;
                pc = 0x1F04;
                break;
            case 0x1194:
                pc = 0x119C;
                break;
            case 0x119C:
                pc = 0x11F8;
                break;
            case 0x11F8: {  // the next entry's table, as soon as this one is done with its own
                const std::uint32_t next = entry_buffers[(m.lbu(entry_toggle) & 1) ^ 1];
                m.r[table_ready] = 0;
                if (m.r[index] + 1 < entries_per_record && m.lhu(next + Entry::first_length) != 0 && m.lbu(next + Entry::table_blocks) != 0) {
                    m.dma_mem = table;
                    m.dma_dram = m.lw(next + Entry::table_address);
                    m.dma_read(255);
                    m.r[table_ready] = 1;
                }
                pc = 0x1114;
                break;
            }
            case 0x1114:  // the voice stages: the gains, then four calls of one routine
                if (m.lbu(m.r[entry] + Entry::table_blocks) == 0) {
                    m.r[table_ready] = 0;
                }
                for (unsigned c = 0; c < Entry::channels; ++c) m.r[gain_0 + c] = m.lw(m.r[entry] + Entry::gains + 4 * c);
                m.r[param] = m.lw(m.r[entry] + Entry::gain_increments);
                m.r[ra] = 0x158C;
                pc = 0x123C;
                break;
            case 0x123C:
                m.entered(0x123C);
                m.r[hi] = m.r[param] >> 16;
                pc = 0x1268;
                break;
            case 0x1268:
                m.r[lo] = m.r[param] & 0xFFFF;
                pc = 0x1270;
                break;
            case 0x1270:
                JUMP_REGISTER(ra);
                break;
            case 0x158C:
            case 0x15B0:
            case 0x15D4: {  // each call's halves make one channel's increment
                const std::uint32_t channel = pc == 0x158C ? 0 : pc == 0x15B0 ? 1 : 2;
                m.r[increment_0 + channel] = m.r[hi] << 16 | m.r[lo];
                m.r[param] = m.lw(m.r[entry] + Entry::gain_increments + 4 * (channel + 1));
                m.r[ra] = channel == 0 ? 0x15B0 : channel == 1 ? 0x15D4 : 0x15F8;
                pc = 0x123C;
                break;
            }
            case 0x15F8:
                m.r[increment_0 + 3] = m.r[hi] << 16 | m.r[lo];
                m.entered(0x15F8);
                voice_mix_stage(m);
                pc = 0x14E8;
                break;
            case 0x14E8: {  // the entry's result into the staging area
                const std::uint32_t before = m.lbu(entry_counter);
                if (before != 0 && before % 16 == 0) {
                    m.dma_mem = staging;
                    m.dma_dram = slot_area(m) + (before - 16) * 8;
                    m.dma_write(127);
                }
                const std::uint32_t counter = (before + 1) & 0xFF;
                m.sb(entry_counter, counter);
                const std::uint32_t result = staging + ((counter - 1) % 16) * 8;
                m.sh(result, m.r[last_0]);
                m.sh(result + 2, m.r[last_0 + 1]);
                m.sh(result + 4, m.r[last_0 + 2]);
                m.sh(result + 6, m.r[last_3]);
                if (m.lw(m.r[entry] + Entry::output_buffer) != 0) {
                    pc = 0x14F8;
                } else {
                    m.sb(entry_toggle, m.lbu(entry_toggle) ^ 1);
                    ++m.r[index];
                    pc = 0x10E8;
                }
                break;
            }
            case 0x14F8: {  // what the staging area holds beyond its last full write
                const std::uint32_t counter = m.lbu(entry_counter);
                const std::uint32_t rest = counter % 16;
                m.dma_mem = staging;
                m.dma_dram = slot_area(m) + (rest != 0 ? counter - rest : counter - 16) * 8;
                m.dma_write((rest != 0 ? rest * 8 : 128) - 1);
                pc = 0x12C8;
                break;
            }
            case 0x12C8:  // the list has ended
                if (m.lw(record_header + 12) != 0) {
                    m.dma_mem = effect_block;
                    m.dma_dram = m.lw(record_header + 12);
                    m.dma_read(71);
                    m.r[ra] = 0x1368;
                    pc = 0x1D54;
                } else {
                    pc = 0x12D0;
                }
                break;
            case 0x1368:
                pc = 0x12D0;
                break;
            case 0x1D54:  // the effect stage
                m.entered(0x1D54);
                for (std::uint32_t a = effect_output; a < effect_output + 384; a += 2) m.sh(a, 0);
                m.r[tap] = 0;
                pc = 0x1D74;
                break;
            case 0x1D74: {
                const std::uint32_t length = m.lw(effect_block + AudioEffectBlock::delay_length);
                const std::uint32_t taps = std::min<std::uint32_t>(m.lhu(effect_block + AudioEffectBlock::tap_count),
                                                                   AudioEffectBlock::max_taps);
                pc = (length != 0 && m.r[tap] < taps) ? 0x1DC4 : 0x1E0C;
                break;
            }
            case 0x1DC4: {  // one tap's samples from the line, with the filter's reach before them
                const std::uint32_t line = m.lw(effect_block + AudioEffectBlock::delay_line);
                const std::uint32_t length = m.lw(effect_block + AudioEffectBlock::delay_length);
                const std::uint32_t delay = m.lw(effect_block + AudioEffectBlock::tap_delays + 4 * m.r[tap]);
                const std::int64_t own = std::int64_t{m.lhu(record_header + 2)} * frame_samples;
                std::int64_t position = (own - std::int64_t{delay} - filter_reach) % length;
                if (position < 0) position += length;
                line_transfer(m, delay_samples, line, length, static_cast<std::uint32_t>(position),
                              frame_samples + filter_reach, false);
                pc = 0x1DD8;
                break;
            }
            case 0x1DD8:
                pc = 0x1DE8;
                break;
            case 0x1DE8:
                effect_tap_stage(m);
                ++m.r[tap];
                pc = 0x1D74;
                break;
            case 0x1E0C: {  // the send buffer into the line at the record's own place
                const std::uint32_t length = m.lw(effect_block + AudioEffectBlock::delay_length);
                if (length != 0) {
                    const std::uint64_t own = std::uint64_t{m.lhu(record_header + 2)} * frame_samples % length;
                    line_transfer(m, effect_send, m.lw(effect_block + AudioEffectBlock::delay_line), length,
                                  static_cast<std::uint32_t>(own), frame_samples, true);
                }
                pc = 0x1E20;
                break;
            }
            case 0x1E20: {  // the effect's output at the effect's 0.16 level into both mixes
                const std::int64_t level = m.lhu(effect_block + AudioEffectBlock::level);
                for (std::uint32_t a = effect_output; a < effect_output + 384; a += 2)
                    m.sh(a, static_cast<std::uint32_t>((std::int64_t{m.lh(a)} * level) >> 16));
                for (std::uint32_t offset = 0; offset < 384; offset += 16) {
                    add_saturating(m, left_mix + offset, effect_output + offset);
                    add_saturating(m, right_mix + offset, effect_output + offset);
                }
                JUMP_REGISTER(ra);
                break;
            }
            case 0x12D0: {  // the final stage: offsets, interleaving, output
                m.entered(0x12D0);
                const std::int64_t left =
                    clamp16(static_cast<std::int32_t>(std::uint32_t{m.lhu(mixer_state)} << 16 | m.lhu(mixer_state + 8)));
                const std::int64_t right = clamp16(
                    static_cast<std::int32_t>(std::uint32_t{m.lhu(mixer_state + 2)} << 16 | m.lhu(mixer_state + 10)));
                broadcast(m, 24, static_cast<std::uint32_t>(left));
                broadcast(m, 25, static_cast<std::uint32_t>(right));
                for (std::uint32_t offset = 0; offset < 384; offset += 16) {
                    m.vu.vco_carry = {};
                    m.vu.vco_ne = {};
                    m.lqv(1, left_mix + offset);
                    vu::vadd(m.vu, 1, 1, 24, 0);
                    m.lqv(2, right_mix + offset);
                    vu::vadd(m.vu, 2, 2, 25, 0);
                    for (unsigned i = 0; i < 8; ++i) {
                        const std::uint32_t frame = offset / 2 + i;
                        m.sh(output_frames + 4 * frame, m.vu.vr[1].element(i));
                        m.sh(output_frames + 4 * frame + 2, m.vu.vr[2].element(i));
                    }
                }
                m.dma_mem = output_frames;
                m.dma_dram = m.lw(m.r[entry] + Entry::output_buffer);
                m.dma_write(767);
                pc = 0x12E0;
                break;
            }
            case 0x12E0:  // the next record
                if (--m.r[records] != 0) {
                    m.r[rec] = m.lw(record_address) + record_size;
                    m.dma_mem = record_header;
                    m.dma_dram = m.r[rec];
                    m.dma_read(15);
                    pc = 0x10D8;
                } else {
                    pc = 0x12F0;
                }
                break;
            case 0x12F0:
                m.dma_mem = mixer_state;
                m.dma_dram = slot_area(m) + 256;
                m.dma_write(407);
                pc = 0x1328;
                break;
            case 0x1328:  // the final break
                return 1;
            default:
                // Direct branches only name labels above.
                print_unhandled(m, pc);
                return 3;
        }
    }
#undef JUMP_REGISTER
}

std::uint32_t aspKv(std::uint8_t* rdram, std::uint32_t) {
    AspKvMachine m(rdram, vantor::rsp_dmem());
    return run_task(m);
}

std::uint32_t run_task(AspKvMachine& m) {
    // Entry code: the task's records, and the first header on its way.
    m.r[rec] = m.lw(task_data_address);
    const std::uint32_t count = m.lw(task_record_count);
    // A count outside 1 to 8 is a bad task: the header already on its way is
    // the one record walked.
    m.r[records] = (count >= 1 && count <= 8) ? count : 1;
    m.dma_mem = record_header;
    m.dma_dram = m.r[rec];
    m.dma_read(15);
    return m.run(0x10C4);
}

}  // namespace tollan64::rsp
