// Once the probes have filled the grid, which way a pursuing object turns
// when the way ahead is blocked: the free direction nearest to straight
// ahead, the level and upper rows before the lower one, equally free
// directions decided at random.
#include <cstdint>

#include "mission_motion/mission_motion.h"

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "mission_motion/motion_support.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using PU = PursuitMotion;
using G = ProbeGrid;
using K = AvoidanceData;

namespace {

constexpr const char* chooser_name = "ovl0_func_800E97F4";
constexpr std::int32_t chooser_frame_size = 0x20;
// The slot at 0x1C is the last word of the 0x20-byte frame, so the two constants must change
// together.
constexpr std::int32_t chooser_ra_slot = 0x1C;

struct Candidate {
    std::int32_t column = -1;  // -1: none
    float distance = 0.0f;
};

// The running winner of a series of offers. If no offer beats the starting best, column 0 of the
// level row stands, which is a turn to the far left.
struct Choice {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    std::uint32_t column = 0, row = G::level_row;
    float best = 0.0f;

    void take(const Candidate& c, std::uint32_t row_) {
        column = static_cast<std::uint32_t>(c.column);
        row = row_;
        best = c.distance;
    }
    // A candidate farther than the best replaces the choice.
    void strictly(const Candidate& c, std::uint32_t row_) {
        if (c.column >= 0 && c.distance > best) take(c, row_);
    }
    // So does one as far, when the generator's low bit is 1.
    void or_at_random(const Candidate& c, std::uint32_t row_) {
        if (c.column < 0) return;
        if (c.distance > best) {
            take(c, row_);
        } else if (c.distance == best && (mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 1) != 0) {
            // The generator is called on an exact tie and at no other time, so the order and
            // number of offers decide how far its sequence advances.
            take(c, row_);
        }
    }
};

std::uint32_t direction_code(float pitch, float yaw) {
    const std::uint32_t column = yaw < 0.0f ? 0 : (yaw > 0.0f ? 2 : 1);
    static constexpr std::uint32_t codes[3][3] = {{7, 0, 1}, {6, K::clear_way, 2}, {5, 4, 3}};
    const std::uint32_t line = pitch > 0.0f ? 0 : (pitch < 0.0f ? 2 : 1);
    return codes[line][column];
}

}  // namespace

void ovl0_func_800E97F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E97F4");
    const gpr block = support::checked(chooser_name, ctx->r[mips::a0], MissionObjectBlock::size);
    // Both addresses are copied now because a tie calls the generator, and a call may overwrite
    // the argument registers.
    const gpr pitch_out = ctx->r[mips::a2], yaw_out = ctx->r[mips::a3];
    support::Frame frame(rdram, ctx, chooser_frame_size, chooser_ra_slot);
    const gpr m = block + MissionObjectBlock::motion_block;
    const gpr grid = m + PU::probe_grid;
    const float length = lf(rdram, m + PU::probe_length);
    const float clearance = lf(rdram, m + PU::probe_clearance);
    const float other_divisor = image(rdram, K::cell_divisor);
    // Turns a cell's byte into a length along the probe. With length 100 and divisor 255, byte 102
    // gives 100 * 102 / 255 = 40.
    auto free_distance = [&](std::uint32_t i) {
        const float cell = mips::cvt_s_w(mips::lbu(rdram, grid + i));
        return length * cell / (i == G::centre ? image(rdram, K::centre_divisor) : other_divisor);
    };
    auto store = [&](float pitch, float yaw) {
        sf(rdram, support::checked(chooser_name, pitch_out, 4), pitch);
        sf(rdram, support::checked(chooser_name, yaw_out, 4), yaw);
    };
    if (mips::lbu(rdram, grid + G::centre) == G::clear || free_distance(G::centre) >= clearance) {
        store(0.0f, 0.0f);
        ctx->r[mips::v0] = K::clear_way;
        return;
    }
    // Per row: the nearest free column and the farthest one, on each side.
    Candidate near_left[3], near_right[3], far_left[3], far_right[3];
    for (std::uint32_t r = 0; r < G::rows; ++r) {
        // Both sides start from the column ahead, so a far candidate exists in each row, and a row
        // whose sides are no farther keeps yaw 0.
        far_left[r] = far_right[r] = Candidate{static_cast<std::int32_t>(G::ahead_column),
                                                free_distance(G::cell(G::ahead_column, r))};
    }
    // Columns are visited outward from the middle, so the first one beyond the clearance is the
    // nearest on its side. The column ahead is not offered as a near candidate.
    for (std::uint32_t step = 1; step <= G::ahead_column; ++step) {
        for (std::uint32_t r = 0; r < G::rows; ++r) {
            for (const std::uint32_t column : {G::ahead_column - step, G::ahead_column + step}) {
                const float f = free_distance(G::cell(column, r));
                Candidate& nearest = column < G::ahead_column ? near_left[r] : near_right[r];
                Candidate& farthest = column < G::ahead_column ? far_left[r] : far_right[r];
                if (f > clearance && nearest.column < 0) nearest = Candidate{static_cast<std::int32_t>(column), f};
                if (f > farthest.distance) farthest = Candidate{static_cast<std::int32_t>(column), f};
            }
        }
    }
    Choice choice{rdram, ctx};
    constexpr std::uint32_t upper = G::upper_row, level = G::level_row, lower = G::lower_row;
    // A free cell in the lower row does not count here; it is looked at further down, when the
    // other two rows fall short.
    const bool free_above = near_left[level].column >= 0 || near_right[level].column >= 0 ||
                            near_left[upper].column >= 0 || near_right[upper].column >= 0;
    if (free_above) {
        choice.best = image(rdram, K::free_start);
        // The four nearest columns now compete on distance, not on angle: 60 in the upper row
        // beats 50 in the level row, and equal ones are settled by the generator.
        choice.strictly(near_left[level], level);
        choice.or_at_random(near_right[level], level);
        choice.or_at_random(near_left[upper], upper);
        choice.or_at_random(near_right[upper], upper);
    } else {
        choice.best = image(rdram, K::blocked_start);
        choice.strictly(far_left[level], level);
        choice.or_at_random(far_right[level], level);
        choice.or_at_random(far_left[upper], upper);
        choice.or_at_random(far_right[upper], upper);
        // The far candidates include the column ahead, which the near ones skip, so the upper row
        // can still reach the clearance here and keep the lower row out.
        if (choice.best < clearance) {
            choice.strictly(near_left[lower], lower);
            choice.or_at_random(near_right[lower], lower);
            if (!(choice.best >= clearance)) {
                choice.or_at_random(far_left[lower], lower);
                choice.or_at_random(far_right[lower], lower);
            }
        }
    }
    // The subtraction is unsigned and wraps, but the conversion reads the word as signed: one
    // column left of the middle is 0xFFFFFFFF, which becomes -1.0.
    const float yaw = lf(rdram, m + PU::probe_yaw_step) / image(rdram, K::yaw_divisor) *
                      mips::cvt_s_w(choice.column - G::ahead_column);
    const float pitch = lf(rdram, m + PU::probe_pitch_step) * mips::cvt_s_w(G::level_row - choice.row);
    store(pitch, yaw);
    ctx->r[mips::v0] = direction_code(pitch, yaw);
}
