// The carousel's fourteen pictures, read from one file of chunks: each
// chunk's texture source relocated against itself and registered, its
// handle kept where the quads look for it, and the file's block freed.
#include <cstdint>
#include <cstdio>

#include "carousel/carousel.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/carousel.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/textures.h"
#include "system/system_files.h"
#include "texture_files/texture_files.h"
#include "textures/textures.h"

using mips::gpr;
using mips::lo32;
using translated::support::call;
using namespace translated::records;

namespace {

using K = CarouselData;
namespace R = carousel_rule;

constexpr const char* routine = "ovl1_func_8009FA68";
constexpr std::int32_t descriptor_slot = 0x18;

// Does not return, so the checks in the loop need no other exit. A file that could not be loaded
// is reported through here too, as chunk 0.
[[noreturn]] void short_file(std::uint8_t* rdram, std::uint32_t chunk) {
    char name[64] = {};
    // Copies at most 63 characters; the zeroed array keeps the last byte as terminator.
    for (std::uint32_t i = 0; i + 1 < sizeof name; ++i) {
        const gpr at = mips::addr(K::picture_file + i);
        if (!mips::in_rdram(at, 1) || mips::lbu(rdram, at) == 0) break;
        name[i] = static_cast<char>(mips::lbu(rdram, at));
    }
    std::printf("[aesk] %s: the picture file \"%s\" is too short for its chunks\n", routine, name);
    std::fflush(stdout);
    translated::support::stop(routine, "picture chunk past the file's end:", chunk);
}

}  // namespace

// Each chunk is a 4-byte length followed by that many bytes of texture source, and the chunk's
// number is also its picture number.
void ovl1_func_8009FA68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FA68");
    const translated::support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr name = mips::addr(K::picture_file);
    const std::uint32_t size = lo32(call(rdram, ctx, func_8000548C, {mips::lw(rdram, mips::addr(game_mission_file)), name}));
    const gpr file = call(rdram, ctx, func_800592AC, {name});
    if (file == 0) short_file(rdram, 0);
    // Kept in 64 bits so that an address plus a length read from the file cannot wrap past 32 bits
    // and pass the checks below.
    const std::uint64_t end = static_cast<std::uint64_t>(lo32(file)) + size;
    // Every field of the descriptor defined: only its flags mean anything here.
    const gpr descriptor = frame.slot(descriptor_slot);
    gpr chunk = file;
    for (std::uint32_t n = 0; n < R::picture_count; ++n) {
        const std::uint32_t at = lo32(chunk);
        // The length word itself must lie inside the file before it is read.
        if (at + std::uint64_t{4} > end) short_file(rdram, n);
        const std::uint32_t length = lo32(mips::lw(rdram, chunk));
        const gpr data = chunk + 4;
        // The header is tested apart from the length, since a chunk declaring fewer bytes than a
        // header would pass the first test alone.
        if (at + std::uint64_t{4} + length > end || at + std::uint64_t{4} + TextureSourceHeader::size > end) short_file(rdram, n);
        call(rdram, ctx, func_8004CC88, {data, data});
        const gpr flags = data + TextureSourceHeader::flags;
        mips::sh(rdram, flags, mips::lhu(rdram, flags) | R::picture_source_flag);
        // The one stack descriptor serves all the pictures, so it is cleared again before each
        // registration.
        for (std::uint32_t b = 0; b < TextureDescriptor::size; b += 4) mips::sw(rdram, descriptor + b, 0);
        mips::sh(rdram, descriptor + TextureDescriptor::flags, R::picture_descriptor_flags);
        const gpr handle = call(rdram, ctx, func_8001D284, {descriptor, data, 1});
        // Handles are halfwords, hence 2 * n; picture_handle() in the set-up reads them back from
        // this table.
        mips::sh(rdram, mips::addr(GroundSpriteData::texture_table + 2 * n), handle);
        // The mask rounds down to a word boundary: 0x1027 becomes 0x1024.
        chunk = mips::sx32((at + length + R::picture_chunk_gap) & ~3u);
    }
    call(rdram, ctx, func_8000227C, {file});
}
