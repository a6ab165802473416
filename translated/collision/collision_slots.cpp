// An instance's world-space bounding sphere in a borrowed slot, its model's
// reference point in world space, and the scrambled table file.
#include "collision/collision.h"
#include "collision/collision_support.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/game_progress.h"
#include "system/system_files.h"

using namespace translated::records;
using namespace translated::collision;
using translated::support::call;
using translated::support::checked;
using mips::addr;
using mips::gpr;

namespace {

using translated::support::load_float;
using translated::support::store_float;

// Offset of the root node's matrix from the start of the instance.
constexpr std::uint32_t matrix_at = ModelInstance::part(0) + ModelNode::matrix;

// The 3x3 part lies row by row, 12 bytes a row, so element (1, 2) is at matrix_at + 20. The
// translation follows at +36 and is read separately.
float element(std::uint8_t* rdram, gpr instance, int i, int j) {
    return load_float(rdram, instance + matrix_at + 12 * i + 4 * j);
}

// The scrambled file's table, unscrambled in the block: its offset is word
// +4, its entries' two offset words must name places inside the file. Every
// read stays inside the file's bytes.
bool table_consistent(std::uint8_t* rdram, gpr block, std::uint64_t size) {
    // The word that holds the table's offset must lie within the file before it can be read.
    if (size < ScrambledTable::table_offset + 4) return false;
    const std::uint64_t table = mips::load_u32(rdram, block + ScrambledTable::table_offset);
    // The two extra bytes are the entry count, read next. The position is held in 64 bits, so
    // adding to a wild offset cannot wrap round to a small number that would pass.
    if (table % 4 != 0 || table + 2 > size) return false;
    const std::uint32_t count = mips::load_u16(rdram, block + table);
    // Bounds the loop when a wrong key turns the count into noise. A count of 0 passes, and the
    // table is then consistent with no entry looked at.
    if (count > ScrambledTable::max_entries) return false;
    const auto names_the_file = [&](std::uint32_t offset) { return offset != 0 && offset % 4 == 0 && offset <= size; };
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = table + std::uint64_t{ScrambledTable::entry_size} * i;
        // Tested for each entry before its two words are loaded, since the count alone does not
        // show that the entries fit in the file.
        if (entry + ScrambledTable::entry_size > size) return false;
        if (!names_the_file(mips::load_u32(rdram, block + entry + ScrambledTable::first_offset))) return false;
        if (!names_the_file(mips::load_u32(rdram, block + entry + ScrambledTable::second_offset))) return false;
    }
    return true;
}

}  // namespace

// Writes the sphere, centre and squared radius, to the slot the instance already holds, or else to
// one popped from the free stack, and returns the slot's address in v0. Slot number 0 means that
// the instance holds none, so 0 cannot serve as a number on the free stack.
[[gnu::noinline]] void func_8005F6F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005F6F0");
    const char* routine = "func_8005F6F0";
    const gpr instance = checked(routine, ctx->r[mips::a0], ModelInstance::part(1));
    const gpr local = checked(routine, ctx->r[mips::a1], 16);
    std::uint32_t number = static_cast<std::uint8_t>(mips::lbu(rdram, instance + ModelInstance::slot));
    // Used when the stack is empty. This slot is shared and is not noted in the instance, so its
    // sphere lasts only until the next instance without a slot is handled, and a later call tries
    // the stack again.
    gpr slot = addr(InstanceSlots::overflow);
    if (number == 0) {
        // Read as a signed value, because popping the last entry at index 0 stores -1, the mark of
        // an empty stack.
        const std::int16_t top = static_cast<std::int16_t>(mips::load_u16(rdram, addr(InstanceSlots::free_top)));
        if (top >= 0) {
            number = static_cast<std::uint8_t>(mips::lbu(rdram, addr(InstanceSlots::free_stack) + top));
            mips::sh(rdram, addr(InstanceSlots::free_top), top - 1);
            mips::sb(rdram, instance + ModelInstance::slot, number);
            slot = addr(InstanceSlots::slot(number));
        }
    } else {
        slot = addr(InstanceSlots::slot(number));
    }
    // The local sphere is four floats: the squared radius, then the centre.
    const float r = load_float(rdram, local);
    const V3 c = load_v3(rdram, local + 4);
    for (int i = 0; i < 3; ++i) {
        const float world = element(rdram, instance, i, 0) * c.x + element(rdram, instance, i, 1) * c.y +
                            element(rdram, instance, i, 2) * c.z + load_float(rdram, instance + matrix_at + 36 + 4 * i);
        store_float(rdram, slot + InstanceSlots::centre + 4 * i, world);
    }
    const std::uint32_t flags = mips::load_u16(rdram, instance + ModelInstance::flags);
    // The flags name the matrix column with the largest scale, y before z, and x when neither is
    // set. They are taken as they stand and not checked against the matrix.
    const int column = (flags & ModelInstance::largest_scale_y) != 0 ? 1 : (flags & ModelInstance::largest_scale_z) != 0 ? 2 : 0;
    float s = 0.0f;
    // The squared length of that column is the squared scale, which suits a squared radius without
    // a root: a scale of 2 and a squared radius of 9 give 36, a radius of 3 grown to 6.
    for (int i = 0; i < 3; ++i) s += element(rdram, instance, i, column) * element(rdram, instance, i, column);
    // Doubling a radius makes its square four times as large, hence 4 and not 2.
    const float radius = (flags & ModelInstance::doubled_bounds) != 0 ? 4.0f * r : r;
    store_float(rdram, slot + InstanceSlots::squared_radius, s * radius);
    ctx->r[mips::v0] = slot;
}

// The model is reached through the instance's pointer, and its extent is checked before the
// address of its point goes to the transform. The result is written through a1.
[[gnu::noinline]] void func_8005F6BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005F6BC");
    const char* routine = "func_8005F6BC";
    const gpr instance = checked(routine, ctx->r[mips::a0], ModelInstance::part(1));
    const gpr out = ctx->r[mips::a1];
    const gpr model = checked(routine, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_80013E38, {instance + matrix_at, model + ModelRecord::reference_point, out});
}

// Unscrambles the bytes in place, each with the low byte of a key that changes after every byte.
// With a count of 0 it returns before the address is checked.
[[gnu::noinline]] void func_8005FA34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005FA34");
    const gpr bytes = ctx->r[mips::a0];
    const std::uint32_t count = mips::lo32(ctx->r[mips::a1]);
    std::uint32_t key = mips::lo32(ctx->r[mips::a2]);
    if (count == 0) return;
    checked("func_8005FA34", bytes, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(mips::lbu(rdram, bytes + i));
        mips::sb(rdram, bytes + i, b ^ (key & 0xFF));
        // The key turns right by one byte and takes in the scrambled byte, not the result. Key
        // 0x12345678 and byte 0x10 give 0x68 and a next key of 0x78123466, so the following byte
        // is combined with 0x66. The bytes must therefore be taken in order, and a second run with
        // the same key does not undo the first.
        key = ((key >> 8) | (key << 24)) + b;
    }
}

// Tests a key against the scrambled file: it loads the file into a block, unscrambles it and
// returns the key in v0 if the table makes sense, else 0. The unscrambled data is not kept.
[[gnu::noinline]] void func_800611B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800611B0");
    const char* routine = "func_800611B0";
    const gpr key = ctx->r[mips::a0];
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    const gpr volume = mips::lw(rdram, addr(game_mission_file));
    const gpr name = addr(ScrambledTable::file_name);
    const std::uint32_t size = mips::lo32(call(rdram, ctx, func_8000548C, {volume, name}));
    // A file that is not there has nothing to unscramble: no block, no read.
    if (size == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr block = call(rdram, ctx, func_800020C0, {size, 0});
    if (!translated::support::allocated(routine, block, size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    checked(routine, block, size);
    const gpr job = mips::lw(rdram, addr(main_job_id));
    const gpr handle = call(rdram, ctx, func_800051DC, {job, 0, volume, name}, {0});
    call(rdram, ctx, func_800055A0, {job, 0, handle, 0}, {size, block});
    call(rdram, ctx, func_800053A0, {job, handle});
    call(rdram, ctx, func_8005FA34, {block, size, key});
    // The table has to be judged before the next call gives up the block; after that only the yes
    // or no is left.
    const bool consistent = table_consistent(rdram, block, size);
    call(rdram, ctx, func_8000227C, {block});
    ctx->r[mips::v0] = consistent ? key : 0;
}
