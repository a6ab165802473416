#pragma once
// The engine's cooperative task system: the slot table of list nodes, the
// task records, the globals that find them, the messages with a fixed
// meaning and the pages of the tasks' data blocks.
#include <cstdint>

namespace translated::records {

// A handle is a slot index; none is this value. Only the low 16 bits of a
// handle argument count.
inline constexpr std::uint32_t no_task = 0xFFFF;

// The task system's globals.
struct GameTaskGlobals {
    static constexpr std::uint32_t slot_table = 0x80121780;      // u32: the table's address, 0 when shut down
    static constexpr std::uint32_t free_slot_head = 0x80121784;  // u16: head of the free chain, no_task when empty
    static constexpr std::uint32_t records = 0x80121788;         // u32: the record storage
    static constexpr std::uint32_t free_records = 0x8012178C;    // u32: stack of free records' addresses
    static constexpr std::uint32_t small_pool = 0x80121790;      // u32: current page of 128-byte blocks, 0 = none
    static constexpr std::uint32_t large_pool = 0x80121794;      // u32: current page of 256-byte blocks, 0 = none
    static constexpr std::uint32_t free_record_top = 0x80121798;  // s32: top of the free-record stack, -1 = none free
};

// One list node of the slot table.
struct GameTaskSlot {
    static constexpr std::uint32_t record = 0x0;  // u32: the task record, 0 for a head or the run list's tail
    static constexpr std::uint32_t next = 0x4;    // u16
    static constexpr std::uint32_t prev = 0x6;    // u16
    static constexpr std::uint32_t size = 8;
};

struct GameTaskSlotTable {
    static constexpr std::uint32_t slot_count = 2048;
    static constexpr std::uint32_t size = slot_count * GameTaskSlot::size;  // one heap block
    // The run list: every task is linked between these two slots, which carry no record.
    static constexpr std::uint32_t run_head = 0;
    static constexpr std::uint32_t run_tail = 1;
    static constexpr std::uint32_t first_free = 2;
};

struct GameTaskRecord {
    static constexpr std::uint32_t handler = 0x00;      // u32: code address, called through the lookup
    static constexpr std::uint32_t data = 0x04;         // u32: data block
    static constexpr std::uint32_t object = 0x08;       // u32: cleared before the task's end message
    static constexpr std::uint32_t instance = 0x0C;     // u32: the handler's own (a model instance, say)
    static constexpr std::uint32_t spare = 0x10;        // u32: cleared on creation
    static constexpr std::uint32_t mission_block = 0x10;  // u32: a mission object's block, 0 none
    static constexpr std::uint32_t flags = 0x14;        // u16
    static constexpr std::uint32_t own = 0x16;          // u16: the handle the task is addressed by
    static constexpr std::uint32_t block_index = 0x18;  // byte: the data block's index in its page
    static constexpr std::uint32_t priority = 0x19;     // byte: higher first in every list
    static constexpr std::uint32_t busy = 0x1A;         // byte: handler calls in progress
    static constexpr std::uint32_t link_count = 0x1B;   // byte, 0..16
    static constexpr std::uint32_t links = 0x1C;        // 16 x u16: own handle, run-list entry, other lists
    static constexpr std::uint32_t max_links = 16;
    static constexpr std::uint32_t size = 60;
    static constexpr std::uint32_t count = 192;
    static constexpr std::uint32_t storage_size = count * size;  // 0x2D00
    static constexpr std::uint32_t stack_size = count * 4;       // 0x300
};

// GameTaskRecord::flags bits the task system reads; handlers own the others.
inline constexpr std::uint32_t task_flag_small_data = 0x1;    // a 128-byte block instead of 256
inline constexpr std::uint32_t task_flag_heap_data = 0x4;     // no pool block; a heap block at +0x04 is freed at the end
inline constexpr std::uint32_t task_flag_kill_pending = 0x8;  // ended while busy
inline constexpr std::uint32_t task_flags_kept_on_release = 0xFFFC;
// Set on a task made from a spawn request (its first message is task_msg_spawn).
inline constexpr std::uint32_t task_flag_from_request = 0x20;

// Messages with a fixed meaning; the object kinds define the other numbers.
inline constexpr std::uint32_t task_msg_create = 1;      // the creator's argument word
inline constexpr std::uint32_t task_msg_end = 2;         // 0
inline constexpr std::uint32_t task_msg_step = 3;        // address of the float time step
inline constexpr std::uint32_t task_msg_draw = 4;        // address of the view's draw context
inline constexpr std::uint32_t task_msg_hit = 5;         // address of a HitRecord
inline constexpr std::uint32_t task_msg_spawn = 8;       // sent in place of create by func_8003726C
inline constexpr std::uint32_t task_msg_get_object = 0x1000;  // address of a word for the object's address

// The argument of task_msg_hit, filled by the shot and projectile code.
struct HitRecord {
    static constexpr std::uint32_t marker = 0x0;  // u16: the sender; set to no_task by a target that takes the shot
    static constexpr std::uint32_t sender = 0x0;
    static constexpr std::uint32_t owner = 0x2;   // u16: no_task for a blast
    static constexpr std::uint32_t kind = 0x4;    // u16
    static constexpr std::uint32_t amount = 0x6;  // u16
    static constexpr std::uint32_t detail = 0x8;  // u32: the hit test's result, 0 for a blast
    static constexpr std::uint32_t motion = 0x8;  // u32: the same word read as the hitter's motion record (position, vector at +0x0C), 0 none
    static constexpr std::uint32_t size = 12;
};

// The hitter's motion record that a HitRecord's motion word points at.
struct HitterMotion {
    static constexpr std::uint32_t position = 0x00;   // 3 floats
    static constexpr std::uint32_t direction = 0x0C;  // 3 floats
    static constexpr std::uint32_t part_name = 0x24;  // u32: the name of the target's model part that was hit, 0 none
    static constexpr std::uint32_t size = 0x28;
};

// A page of a data-block pool: one heap block, the free stack in front of
// the blocks so that a block's page is found by arithmetic alone.
struct GameTaskDataPage {
    static constexpr std::uint32_t top = 0x00;          // s8: top of the free stack, -1 when full
    static constexpr std::uint32_t free_stack = 0x01;   // 64 bytes of block indexes
    static constexpr std::uint32_t toward_current = 0x44;  // u32: 0 for the current page
    static constexpr std::uint32_t away = 0x48;            // u32: 0 for the last page
    static constexpr std::uint32_t blocks = 0x4C;          // 8192 bytes
    static constexpr std::uint32_t blocks_size = 0x2000;
    static constexpr std::uint32_t size = 0x204C;
    static constexpr std::uint32_t small_shift = 7;   // 128-byte blocks, 64 a page
    static constexpr std::uint32_t large_shift = 8;   // 256-byte blocks, 32 a page
    static constexpr std::uint32_t stack_entries = 64;
};

// Three handles in the caller's memory that let a walk survive the removal
// of its current entry.
struct GameTaskCursor {
    static constexpr std::uint32_t current = 0x0;  // u16
    static constexpr std::uint32_t next = 0x2;     // u16
    static constexpr std::uint32_t after = 0x4;    // u16
    static constexpr std::uint32_t size = 6;
};

}  // namespace translated::records
