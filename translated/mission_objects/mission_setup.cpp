// The mission's small set-up and tear-down routines around the object
// blocks: the pool emptied at set-up with the globals beside it, every page
// handed back at the end, the music zones' reset message, and an empty
// routine a mission step calls.
#include "mission_objects/mission_objects.h"

#include "common/routine_support.h"
#include "heap/heap.h"
#include "kind55/kind55.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using P = ObjectBlockPage;

namespace {

constexpr std::uint32_t music_zone_reset_message = 12;
// No list of pages can be longer than RDRAM holds pages.
constexpr std::uint32_t longest_page_list = (8u << 20) / P::size;

}  // namespace

void ovl0_func_800DDF98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DDF98");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    mips::sw(rdram, addr(ObjectBlockPool::open_pages), 0);
    mips::sw(rdram, addr(ObjectBlockPool::full_pages), 0);
    support::call_address(rdram, ctx, mission_word_reset_entry, {});
    support::call(rdram, ctx, ovl0_func_800DD438, {});
    support::call(rdram, ctx, func_80076C70, {});
}

void ovl0_func_800DD438(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl0_func_800DD438");
    support::store_float(rdram, addr(kind71_speech_next), 0.0f);
}

void ovl0_func_800DDFD4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DDFD4");
    static constexpr const char* routine = "ovl0_func_800DDFD4";
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    for (std::uint32_t head : {ObjectBlockPool::open_pages, ObjectBlockPool::full_pages}) {
        for (std::uint32_t freed = 0;; ++freed) {
            const gpr page = mips::lw(rdram, addr(head));
            if (page == 0) break;
            if (freed == longest_page_list) support::stop(routine, "a loop in a page list, met at", mips::lo32(page));
            // The link is read before the page goes back to the heap.
            mips::sw(rdram, addr(head), mips::lw(rdram, support::checked(routine, page, P::size) + P::next_page));
            support::call(rdram, ctx, func_8000227C, {page});
        }
    }
}

void ovl0_func_800DE89C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DE89C");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::call(rdram, ctx, func_80035CAC,
                  {mips::lhu(rdram, addr(ObjectListHeads::at(ObjectListHeads::music_zones))), music_zone_reset_message, 0});
}

void ovl0_func_800E1824(std::uint8_t*, RegisterContext*) {
    mips::prologue("ovl0_func_800E1824");
}
