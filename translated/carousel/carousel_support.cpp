/*
 * Reads the carousel's scene state and tables out of RDRAM for its other routines, and stops with
 * the calling routine's name when an index, code or spline is out of range. The checks run before
 * an address is formed from the value: a slot is checked, its code byte read, and that code
 * checked in turn before a caller indexes with it. Names are cut into one shared buffer, and the
 * preselection writes the current code and slots straight into the scene.
 */
#include "carousel/carousel_support.h"

#include "common/routine_support.h"
#include "menu_support/menu_support.h"
#include "sdk/sdk_format.h"
#include "records/carousel.h"
#include "records/frontend_shared.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "sky/sky_support.h"

namespace translated::carousel {

using records::CarouselScene;
using records::CarouselTables;
using records::ModelNode;
namespace view_record = records::view_record;

std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t address) {
    return mips::lo32(mips::lbu(rdram, mips::addr(address)));
}

mips::gpr word_at(std::uint8_t* rdram, std::uint32_t address) { return mips::lw(rdram, mips::addr(address)); }

std::uint32_t index_at(std::uint8_t* rdram, std::uint32_t address) {
    return mips::lo32(mips::lhu(rdram, mips::addr(address)));
}

// The floats move as raw words, so their bits arrive unchanged.
void copy_point(std::uint8_t* rdram, mips::gpr to, mips::gpr from) {
    for (std::uint32_t i = 0; i < 12; i += 4) mips::sw(rdram, to + i, mips::lw(rdram, from + i));
}

std::uint32_t elements_in_use(std::uint8_t* rdram) {
    return mips::lo32(mips::lhu(rdram, mips::addr(CarouselScene::element_count)));
}

mips::gpr element_at(std::uint8_t* rdram, const char* routine, std::uint32_t index) {
    // The bound is the count of records in use, so an element must be counted before it can be
    // fetched here.
    if (index >= elements_in_use(rdram)) support::stop(routine, "carousel element index at or above the records in use", index);
    const mips::gpr table = mips::lw(rdram, mips::addr(CarouselScene::elements));
    return support::checked(routine, mips::addu(table, records::CarouselElement::size * index), records::CarouselElement::size);
}

mips::gpr checked_spline(std::uint8_t* rdram, const char* routine, mips::gpr spline) {
    // More points than any scene's path has: a count past it is bad data.
    constexpr std::uint32_t max_points = 0x10000;
    namespace spline_record = records::spline_record;
    // The spline's own words are checked first, since the count and both pointers are read from
    // them.
    support::checked(routine, spline, records::CameraPathRecord::spline_words * 4);
    const std::uint32_t count = mips::lo32(mips::lw(rdram, spline + spline_record::count));
    // The cap also keeps the byte sizes below from wrapping: 0x10000 points make 0xC0000 bytes.
    if (count == 0 || count > max_points) support::stop(routine, "spline point count", count);
    support::checked(routine, mips::lw(rdram, spline + spline_record::points), 12 * count);
    // The range starts one word before the first knot: with 4 points it covers 20 bytes, from knot
    // -1 to knot 3.
    support::checked(routine, mips::lw(rdram, spline + spline_record::knots) - 4, 4 * (count + 1));
    return spline;
}

void enter_node(std::uint8_t* rdram, const char* routine, mips::gpr node) {
    const mips::gpr view = mips::addr(CarouselScene::view);
    translated::sky::push_part(rdram, view + view_record::root, node, routine);
}

std::uint32_t checked_slot(const char* routine, std::uint32_t slot) {
    if (slot >= CarouselScene::slot_count) support::stop(routine, "carousel slot outside 0..7", slot);
    return slot;
}

std::uint32_t checked_code(const char* routine, std::uint32_t code) {
    if (code < CarouselScene::first_code || code > CarouselScene::last_code)
        support::stop(routine, "carousel code outside 1..8", code);
    return code;
}

std::uint32_t slot_code(std::uint8_t* rdram, const char* routine, std::uint32_t slot) {
    return checked_code(routine, byte_at(rdram, CarouselTables::slot_code(checked_slot(routine, slot))));
}

namespace {
// Longer than any name of the element list.
constexpr std::uint32_t longest_name = 256;
}  // namespace

char name_ending(std::uint8_t* rdram, mips::gpr name) {
    const std::uint32_t length = sdk::text_length(rdram, name, longest_name);
    // An empty name has to be caught here, as length - 1 would wrap.
    return length == 0 ? '\0' : static_cast<char>(mips::lbu(rdram, mips::addu(name, length - 1)));
}

// A name "Aship*2" gives "ship". Each call overwrites the same buffer, so a result must be used or
// copied before the next call.
mips::gpr model_name(std::uint8_t* rdram, mips::gpr name) {
    const mips::gpr to = mips::addr(records::caption_buffer);
    std::uint32_t n = 0;
    // Without this test an empty name would be read from beyond its terminator, because the copy
    // starts at the second character.
    if (sdk::text_length(rdram, name, longest_name) > 0) {
        // Comparing n + 1 keeps one byte of the room free for the terminator written after the
        // loop.
        for (mips::gpr from = mips::addu(name, 1); n + 1 < records::carousel_rule::model_name_room && mips::in_rdram(from, 1);
             from = mips::addu(from, 1)) {
            const std::uint32_t c = mips::lo32(mips::lbu(rdram, from));
            if (c == 0 || c == '*' || c == '#') break;
            mips::sb(rdram, to + n++, c);
        }
    }
    mips::sb(rdram, to + n, 0);
    return to;
}

void preselect(std::uint8_t* rdram, std::uint32_t kind) {
    std::uint32_t current = 0;
    // Zero means not found yet, which works because codes start at 1; the first match ends the
    // loop, so the lowest code wins when several share a kind.
    for (std::uint32_t code = CarouselScene::first_code; code <= CarouselScene::last_code && current == 0; ++code)
        if (byte_at(rdram, CarouselTables::kind(code)) == kind) current = code;
    // Stored even when no code has the kind, in which case the current code becomes 0.
    mips::sb(rdram, mips::addr(CarouselScene::current_code), current);
    for (std::uint32_t slot = 0; slot < CarouselScene::slot_count; ++slot) {
        if (byte_at(rdram, CarouselTables::slot_code(slot)) == current) {
            mips::sb(rdram, mips::addr(CarouselScene::current_slot), slot);
            mips::sb(rdram, mips::addr(CarouselScene::selected_slot), slot);
            return;
        }
    }
}

std::uint32_t pressed(std::uint8_t* rdram, RegisterContext* ctx) {
    // The controller number is read from the scene at each call, so a change to it takes effect at
    // once.
    return mips::lo32(support::call(rdram, ctx, func_8006EAA0, {byte_at(rdram, CarouselScene::controller)}));
}

}  // namespace translated::carousel
