// The caption of an entry: its title, a mark when the entry's upgrade is
// unlocked, and the text of its status, printed into the next buffer of the
// caption ring so that the caption a fade still shows stays intact.
#include <cstdint>
#include <cstdio>

#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "common/routine_support.h"
#include "frontend/frontend.h"
#include "records/carousel.h"
#include "records/game_progress.h"
#include "sdk/sdk_format.h"
#include "text/text.h"

using mips::gpr;
using mips::lo32;
using translated::support::call;
using namespace translated::records;

namespace {

using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
namespace R = carousel_rule;

constexpr const char* routine = "ovl1_func_8009F5B8";

// Whether the entry's status shows the marked text: the upgrade bits of the
// unlock flags that belong to the statuses which have one.
bool marked(std::uint8_t* rdram, std::uint32_t status) {
    const std::uint32_t word = translated::support::load(rdram, ProgressRecord::address + ProgressRecord::unlock_flag_word);
    const std::uint32_t byte = translated::carousel::byte_at(rdram, ProgressRecord::address + ProgressRecord::upgrade_byte);
    switch (status) {
    case 2:
    case 3: return (word & R::marked_word_bit) != 0;
    case 4: return (byte & R::marked_byte_bit_4) != 0;
    case 5: return (byte & R::marked_byte_bit_5) != 0;
    default: return false;
    }
}

}  // namespace

void ovl1_func_8009F5B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009F5B8");
    const std::uint32_t variant = lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t id = lo32(ctx->r[mips::a1]) & 0xFF;
    const translated::support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const std::uint32_t next = translated::carousel::byte_at(rdram, S::caption_next);
    if (next >= CaptionRing::buffer_count) translated::support::stop(routine, "caption ring index", next);
    const std::uint32_t status =
        lo32(call(rdram, ctx, ovl1_func_800BD4CC, {variant, id, translated::carousel::byte_at(rdram, S::controller)})) & 0xFF;
    const auto text = [&](std::uint32_t n) { return call(rdram, ctx, func_8004D09C, {n}); };
    const gpr buffer = mips::addr(CaptionRing::at(next));
    if (status != R::unknown_status && status >= T::status_count)
        translated::support::stop(routine, "entry status outside the caption table", status);
    const gpr title = text(R::status_title_text);
    bool printed = false;
    if (status == R::unknown_status) {
        const gpr unknown = text(R::unknown_status_text);
        printed = title != 0 && unknown != 0 &&
                  translated::sdk::format_bounded_texts(rdram, ctx, routine, buffer, CaptionRing::buffer_size,
                                                        mips::addr(K::unknown_status_format), title, unknown);
    } else {
        const gpr mark = marked(rdram, status) ? text(R::status_marked_text) : mips::addr(K::unmarked_text);
        const gpr said = text(translated::carousel::byte_at(rdram, T::status_text(status)));
        printed = title != 0 && mark != 0 && said != 0 &&
                  translated::sdk::format_bounded_texts(rdram, ctx, routine, buffer, CaptionRing::buffer_size,
                                                        mips::addr(K::status_format), title, mark, said);
    }
    if (!printed) {
        // A caption too long for its buffer, or a text missing from the
        // string table: the caption is left empty rather than cut.
        std::printf("[aesk] %s: the caption of entry %u does not fit its %u bytes or misses a text, left empty\n", routine, id,
                    CaptionRing::buffer_size);
        std::fflush(stdout);
        mips::sb(rdram, buffer, 0);
    }
    mips::sb(rdram, mips::addr(S::caption_next), (next + 1) % CaptionRing::buffer_count);
    ctx->r[mips::v0] = buffer;
}
