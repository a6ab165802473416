/* Freestanding MIPS program, built as the game's code is, whose output is
 * the layout reference for the object-block pool's page and the common head
 * of a mission object's block: a C description of both, with the offset of
 * every field and the size of each record printed as "name0=XXXXXXXX". */
#include "aesk_testing/mips_linux_syscalls.h"

/* Works out, with the cross compiler, the sizes of five records and the offsets of many of their
   fields, and prints them. No record is filled in: sizeof and offsetof give constants, and the
   entry routine hands them in turn to the result printer. The declarations are therefore the data,
   and inserting, resizing or reordering a field can move the numbers printed for the fields behind
   it. u32 is not declared here and comes with the included header. */
typedef unsigned char u8;
typedef unsigned short u16;
typedef signed char s8;
typedef short s16;
typedef int s32;

/* The builtin yields a size_t, which the cast brings to u32. The field may be a path, such as
   units[3] or weapons[1].fire_handler. */
#define OFFSET(type, field) ((u32) __builtin_offsetof(type, field))

/* 428 is also what struct mission_object_block adds up to, so a common head without payload fills
   one unit exactly. */
struct unit { u8 bytes[428]; };

/* The head takes 1 + 4 + 3 + 4 + 4 = 16 bytes, so unit k starts at 16 + 428 * k: 16, 444, 872 and
   1300. The page ends at 1728. */
struct object_block_page {
    u8 free_units;
    u8 unit_free[4];
    /* Padding written out: the compiler would leave the same three bytes to bring the u32 behind
       them to offset 8. */
    u8 unused[3];
    u32 prev_page;
    u32 next_page;
    struct unit units[4];
};

struct target_link {
    float acquire_cos, acquire_range, keep_cos, keep_range, retarget_timer;
    u32 target_name;
    s8 target_mode, fallback_mode;
    u16 target_handle, target_list, link_slot;
    u8 linked, targeting_on, target_on_side0, player_pick_phase;
};

/* The s16 and u16 pair at 28 keeps clear_distance aligned at 32, and the small fields from 36 on
   fill the record to 44 bytes. The second record of a block therefore lies 44 bytes behind the
   first. */
struct weapon_record {
    float burst_time, burst_pause, shot_jitter, cooldown, salvo_timer, launch_value;
    u32 fire_handler;
    s16 burst_count;
    u16 burst_done;
    float clear_distance;
    s16 fire_range, shot_speed;
    u8 salvo_index, fire_blocked;
    s8 spread;
    u8 in_burst;
};

/* The fields leave no hidden gaps: 8 bytes of pool fields, the motion block up to 272, the target
   link at 276, the weapons at 312 and 356, the hit points at 400 and the extension word at 424. */
struct mission_object_block {
    u32 pool_page;
    u8 pool_units, pool_first_unit;
    u8 pool_unused[2];
    u8 motion_block[264];
    u16 object_flags;
    u8 motion_mode;
    u8 motion_unused;
    struct target_link target_link;
    struct weapon_record weapons[2];
    s32 hit_points, hit_points_max;
    u16 own_handle;
    s16 side;
    u32 group_live_counter, group_kill_counter;
    u8 remove_request, score_on_remove, counted_destroyed, hp_is_local;
    u32 extension;
};

struct data_file_entry {
    u32 data;
    char name[32];
};

#define PUT(name, value) put_result(name, 0, value)

void __start(void) {
    PUT("page_size", sizeof(struct object_block_page));
    PUT("page_free_units", OFFSET(struct object_block_page, free_units));
    PUT("page_unit_free", OFFSET(struct object_block_page, unit_free));
    PUT("page_prev_page", OFFSET(struct object_block_page, prev_page));
    PUT("page_next_page", OFFSET(struct object_block_page, next_page));
    PUT("page_unit0", OFFSET(struct object_block_page, units[0]));
    PUT("page_unit1", OFFSET(struct object_block_page, units[1]));
    PUT("page_unit3", OFFSET(struct object_block_page, units[3]));
    PUT("block_size", sizeof(struct mission_object_block));
    PUT("block_pool_page", OFFSET(struct mission_object_block, pool_page));
    PUT("block_pool_units", OFFSET(struct mission_object_block, pool_units));
    PUT("block_pool_first_unit", OFFSET(struct mission_object_block, pool_first_unit));
    PUT("block_motion_block", OFFSET(struct mission_object_block, motion_block));
    PUT("block_object_flags", OFFSET(struct mission_object_block, object_flags));
    PUT("block_motion_mode", OFFSET(struct mission_object_block, motion_mode));
    PUT("block_target_link", OFFSET(struct mission_object_block, target_link));
    PUT("block_target_name", OFFSET(struct mission_object_block, target_link.target_name));
    PUT("block_target_mode", OFFSET(struct mission_object_block, target_link.target_mode));
    PUT("block_fallback_mode", OFFSET(struct mission_object_block, target_link.fallback_mode));
    PUT("block_target_list", OFFSET(struct mission_object_block, target_link.target_list));
    PUT("block_linked", OFFSET(struct mission_object_block, target_link.linked));
    PUT("block_targeting_on", OFFSET(struct mission_object_block, target_link.targeting_on));
    PUT("block_weapon0", OFFSET(struct mission_object_block, weapons[0]));
    PUT("block_weapon1", OFFSET(struct mission_object_block, weapons[1]));
    PUT("block_fire_handler0", OFFSET(struct mission_object_block, weapons[0].fire_handler));
    PUT("block_fire_handler1", OFFSET(struct mission_object_block, weapons[1].fire_handler));
    PUT("block_hit_points", OFFSET(struct mission_object_block, hit_points));
    PUT("block_hit_points_max", OFFSET(struct mission_object_block, hit_points_max));
    PUT("block_own_handle", OFFSET(struct mission_object_block, own_handle));
    PUT("block_side", OFFSET(struct mission_object_block, side));
    PUT("block_group_live_counter", OFFSET(struct mission_object_block, group_live_counter));
    PUT("block_group_kill_counter", OFFSET(struct mission_object_block, group_kill_counter));
    PUT("block_remove_request", OFFSET(struct mission_object_block, remove_request));
    PUT("block_score_on_remove", OFFSET(struct mission_object_block, score_on_remove));
    PUT("block_counted_destroyed", OFFSET(struct mission_object_block, counted_destroyed));
    PUT("block_hp_is_local", OFFSET(struct mission_object_block, hp_is_local));
    PUT("block_extension", OFFSET(struct mission_object_block, extension));
    PUT("link_size", sizeof(struct target_link));
    PUT("weapon_size", sizeof(struct weapon_record));
    PUT("cache_entry_size", sizeof(struct data_file_entry));
    PUT("cache_name", OFFSET(struct data_file_entry, name));
    /* An entry point has no caller to return to, so the program has to end through the system
       call. */
    sys_exit(0);
}
