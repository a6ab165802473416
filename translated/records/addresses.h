#pragma once
// The game's fixed addresses of single words, bytes, queues, threads and
// game-image data, and of the routines reached by address, each named once.
// Records with fields of their own have a header each beside this one; blocks
// of globals that one service owns are grouped at the end of this table.
#include <cstdint>

#include "records/controller.h"
#include "halden/fixed_addresses.h"

namespace translated::records {

// ---- low memory and start-up ----------------------------------------------------

// Written by the runtime, which names them where it can see them.
using vantor::fixed::cartridge_base;
using vantor::fixed::memory_size_word;
using vantor::fixed::tv_standard;
inline constexpr std::uint32_t halt_area = 0x8000031C;         // the halt message, up to the code at 0x80000400
inline constexpr std::uint32_t halt_area_size = 228;
inline constexpr std::uint32_t initial_stack = 0x803FFFF0;
inline constexpr std::uint32_t top_4mib = 0x80400000;

// The zero-initialised data that boot clears, in two pieces.
inline constexpr std::uint32_t zero_data = 0x800FEDF0;
inline constexpr std::uint32_t zero_data_first_length = 0x2286B;
inline constexpr std::uint32_t zero_data_length = 0x46FA0;

inline constexpr std::uint32_t heap_start = 0x80145D90;              // first byte of the game heap
inline constexpr std::uint32_t boot_config_pointer = 0x801018A0;     // u32: the boot configuration's address
inline constexpr std::uint32_t reset_pending = 0x8010C0BC;           // byte: the console's pre-reset event arrived
inline constexpr std::uint32_t main_queue = 0x800FF170;              // OSMesgQueue, capacity 1
inline constexpr std::uint32_t main_queue_buffer = 0x800FFBC0;
inline constexpr std::uint32_t game_job_id = 0x800FFBF8;             // u32
inline constexpr std::uint32_t audio_running = 0x800FEE00;           // byte, 1 while the game's audio runs
inline constexpr std::uint32_t step_done = 0x8002E5C0;               // u32, set by func_80003AB0
// The engine's callback table as the boot hands it to the audio settings
// routine, which copies it into the driver's `AudioCallbackTable`.
inline constexpr std::uint32_t audio_callback_table_source = 0x8002E590;
inline constexpr std::uint32_t switch_ranges = 0x800FEDF8;           // the range record the display-mode switch plans into

// Threads that start-up makes: records, entries, stack tops.
inline constexpr std::uint32_t idle_thread_record = 0x800FEE08;
inline constexpr std::uint32_t idle_thread_entry = 0x80001F1C;
inline constexpr std::uint32_t idle_thread_stack = 0x80101AC8;
inline constexpr std::uint32_t main_thread_record = 0x800FEFC0;
inline constexpr std::uint32_t main_thread_entry = 0x80001844;
inline constexpr std::uint32_t main_thread_stack = 0x80107FA0;  // free_blocks lies at its top
inline constexpr std::uint32_t reset_watcher_record = 0x800FF990;
inline constexpr std::uint32_t reset_watcher_entry = 0x80001D90;
inline constexpr std::uint32_t reset_watcher_stack = reset_watcher_record;  // grows down below its record
inline constexpr std::uint32_t game_job_entry = 0x80001450;

// ---- small services of the system layer -------------------------------------------

inline constexpr std::uint32_t tv_index = 0x80101B10;           // byte
inline constexpr std::uint32_t halt_format = 0x80000440;        // text of the game image
inline constexpr std::uint32_t frame_time_other = 0x80000450;   // float
inline constexpr std::uint32_t frame_time_index1 = 0x80000454;  // float
inline constexpr std::uint32_t previous_count = 0x8002E5B0;     // u32
inline constexpr std::uint32_t elapsed_divisor = 0x800300A0;    // u64, high word first
inline constexpr std::uint32_t random_seed = 0x80003BA0;        // u32
inline constexpr std::uint32_t reset_queue = 0x800FFBC8;        // OSMesgQueue, capacity 1
inline constexpr std::uint32_t reset_buffer = 0x800FF188;
// Two queues in the game heap whose sends the OS layer logs, once named to it
// at start-up (sections/os_bindings.h).
inline constexpr std::uint32_t logged_queue_a = 0x801556D0;
inline constexpr std::uint32_t logged_queue_b = 0x801463F0;

// ---- the heap ------------------------------------------------------------------------

inline constexpr std::uint32_t heap_lock_queue = 0x80101AD0;  // OSMesgQueue holding one token
inline constexpr std::uint32_t heap_lock_buffer = 0x80101AE8;
inline constexpr std::uint32_t heap_third_head = 0x80101AEC;
inline constexpr std::uint32_t heap_second_head = 0x80101AF0;
inline constexpr std::uint32_t heap_ranges = 0x80101AF8;      // u32 address of the reserved ranges
inline constexpr std::uint32_t heap_range_count = 0x80101AFC;
inline constexpr std::uint32_t heap_start_word = 0x80101B00;
inline constexpr std::uint32_t heap_end_word = 0x80101B04;
inline constexpr std::uint32_t heap_main_head = 0x80101B08;

// ---- controllers and rumble --------------------------------------------------------

inline constexpr std::uint32_t controller_event_buffer = 0x80101B38;
inline constexpr std::uint32_t tick_queue = 0x80101B40;
inline constexpr std::uint32_t tick_buffer = 0x80101B58;
inline constexpr std::uint32_t controller_thread = 0x80101B60;
inline constexpr std::uint32_t controller_thread_entry = 0x80003540;
inline constexpr std::uint32_t controller_thread_stack = PortRecord::table;  // grows down below the port records
inline constexpr std::uint32_t controller_tick_routine = 0x80003980;
inline constexpr std::uint32_t rumble_off = 0x80102330;        // byte
inline constexpr std::uint32_t poll_in_progress = 0x80102331;  // byte
inline constexpr std::uint32_t thread_stopped = 0x80102332;    // byte
inline constexpr std::uint32_t next_pattern_id = 0x80102334;   // s32
inline constexpr std::uint32_t pad_copy_area = 0x80102338;     // u32, 0 = none
inline constexpr std::uint32_t controller_lock = 0x80102340;   // OSMesgQueue
inline constexpr std::uint32_t controller_lock_buffer = 0x80102358;
inline constexpr std::uint32_t controller_events = 0x80102360;  // OSMesgQueue of the serial interface
inline constexpr std::uint32_t present_pattern = 0x80102388;    // byte: the presence bits of the ports
inline constexpr std::uint32_t blend_constant = 0x80000460;     // float of the game image

// ---- display lists, the retrace thread and the framebuffer ring -----------------------

// Commands whose second word receives an address.
inline constexpr std::uint32_t address_patch_count = 0x800FFBC6;  // u16
inline constexpr std::uint32_t address_patch_table = 0x800FFC00;  // u32 addresses
// Commands whose second word carries the buffer selector in bits 24-25.
inline constexpr std::uint32_t selector_patch_count = 0x800FF18C;  // u16
inline constexpr std::uint32_t selector_patch_table = 0x800FFB40;  // u32 addresses

inline constexpr std::uint32_t free_blocks = 0x80107FA0;  // u32: head of the free display-list blocks
// Four words in the game's screen memory that the developer diagnostics
// watch: the framebuffer dumps end when a known picture shows there.
inline constexpr std::uint32_t watched_word = 0x80642E10;
// The picture's four words there, from watched_word on.
inline constexpr std::uint32_t watched_picture[4] = {0x624B62CD, 0x7B538BD7, 0x9417A49D, 0xBD21AC9D};

inline constexpr std::uint32_t retrace_time = 0x8011AAD8;         // u32
inline constexpr std::uint32_t callbacks_ticks = 0x8011AADC;      // u32
inline constexpr std::uint32_t callbacks_start = 0x8011AAE0;      // u32
inline constexpr std::uint32_t retrace_status = 0x8011A92C;       // byte
inline constexpr std::uint32_t retrace_waiter_flag = 0x8002E798;  // byte
inline constexpr std::uint32_t frame_list_first = 0x8010C0B0;    // u32: first command of the frame's top-level list

// Message queues of the retrace thread: address, buffer; each holds one message.
inline constexpr std::uint32_t retrace_queue = 0x80105F78;
inline constexpr std::uint32_t retrace_buffer = 0x8010C0C0;
inline constexpr std::uint32_t retrace_notify_queue = 0x8011A8F0;
inline constexpr std::uint32_t retrace_notify_buffer = 0x8011A908;
inline constexpr std::uint32_t ring_lock_queue = 0x8011A910;
inline constexpr std::uint32_t ring_lock_buffer = 0x8011A928;

inline constexpr std::uint32_t retrace_thread = 0x8010E920;
inline constexpr std::uint32_t retrace_thread_entry = 0x80014260;
inline constexpr std::uint32_t retrace_thread_stack = 0x8010E520;

// The microcode of the deferred graphics submission.
inline constexpr std::uint32_t boot_microcode = 0x8007A010;
inline constexpr std::uint32_t boot_microcode_size = 0xD0;

// ---- the scheduler -------------------------------------------------------------------

inline constexpr std::uint32_t scheduler_thread = 0x8010F690;
inline constexpr std::uint32_t scheduler_thread_entry = 0x80014564;
inline constexpr std::uint32_t scheduler_thread_stack = 0x8010F090;
inline constexpr std::uint32_t dp_thread = 0x8010EAD0;
inline constexpr std::uint32_t dp_thread_entry = 0x80016AD4;
inline constexpr std::uint32_t dp_thread_stack = retrace_thread;  // its top is where the retrace thread's record begins

// The four fixed scheduler messages, rewritten in place for every submission.
inline constexpr std::uint32_t sp_done_message = 0x8011A870;      // bound to the SP event
inline constexpr std::uint32_t audio_message = 0x8011A880;        // filled by func_80016BA0
inline constexpr std::uint32_t retrace_gfx_message = 0x8011A8E0;  // filled by the retrace thread
inline constexpr std::uint32_t frame_gfx_message = 0x801046D0;    // filled by the frame code

// Queues and their buffers.
inline constexpr std::uint32_t scheduler_queue = 0x8010C010;
inline constexpr std::uint32_t scheduler_buffer = 0x8010C4C8;
inline constexpr std::uint32_t gfx_done_queue = 0x8010C410;
inline constexpr std::uint32_t gfx_done_buffer = 0x80105F74;
// Message 0 when an audio task has finished; func_80001E68 waits on it.
inline constexpr std::uint32_t audio_done_queue = 0x8010C3F8;
inline constexpr std::uint32_t audio_done_buffer = 0x8011A860;
inline constexpr std::uint32_t dp_queue = 0x8010BFF8;
inline constexpr std::uint32_t dp_buffer = 0x8010C428;
inline constexpr std::uint32_t dp_done_queue = 0x8010C3E0;
inline constexpr std::uint32_t dp_done_buffer = 0x8010F85C;

// The graphics task record and the two words that choose its microcode.
inline constexpr std::uint32_t gfx_task = 0x8002E758;
inline constexpr std::uint32_t gfx_ucode_text = 0x8002E750;
inline constexpr std::uint32_t gfx_ucode_data = 0x8002E754;

// Scheduler state words.
inline constexpr std::uint32_t gfx_start_time = 0x8011A930;       // u32, low OS time
inline constexpr std::uint32_t gfx_duration = 0x8011A934;         // s32, -1 until the first DP event
inline constexpr std::uint32_t gfx_running = 0x8011A938;          // u32 address
inline constexpr std::uint32_t gfx_waiting = 0x8011A93C;          // u32 address, 0 = none
inline constexpr std::uint32_t audio_waiting = 0x8011A940;        // u32 address, 0 = none
inline constexpr std::uint32_t gfx_done_owed = 0x8011A944;        // byte
inline constexpr std::uint32_t audio_start_time = 0x8011A878;     // u32
inline constexpr std::uint32_t audio_duration = 0x8011AAE8;       // u32
inline constexpr std::uint32_t dp_since_frame_mark = 0x8011AAE4;  // u32
inline constexpr std::uint32_t frame_mark = 0x8011AB10;           // u32, written by the frame code

// ---- video -----------------------------------------------------------------------------

// Mode slots R0 to R3 and the blanking copy.
inline constexpr std::uint32_t vi_mode_slots = 0x8011A950;
inline constexpr std::uint32_t blank_mode = 0x8011A890;
// The console's table of OSViMode records in the game image; the rows of four
// index bytes (one per TV standard) that pick records from it.
inline constexpr std::uint32_t vi_mode_table = 0x800302E0;
inline constexpr std::uint32_t mode_rows = 0x8002E79C;  // ten rows of 4 bytes
// Floats of the game image: the y-scale and line multipliers of the PAL
// code, and the one multiplier of every other code.
inline constexpr std::uint32_t pal_y_scale_multiplier = 0x800007C0;
inline constexpr std::uint32_t pal_line_multiplier = 0x800007C4;
inline constexpr std::uint32_t other_multiplier = 0x800007C8;
// Option request words.
inline constexpr std::uint32_t vi_option_set = 0x8011AA90;
inline constexpr std::uint32_t vi_option_clear = 0x8011AA94;

// ---- the console SDK -------------------------------------------------------------------------

inline constexpr std::uint32_t eeprom_block = 0x8011EBD0;
inline constexpr std::uint32_t controller_block = 0x8011EC50;
inline constexpr std::uint32_t controller_port_count = 0x8011EC4C;  // byte
inline constexpr std::uint32_t request_block = 0x8011F060;
inline constexpr std::uint32_t last_controller_command = 0x8011EC90;  // byte
inline constexpr std::uint32_t pi_handle_domain1 = 0x80120270;
inline constexpr std::uint32_t pi_handle_domain2 = 0x801202E8;
inline constexpr std::uint32_t pi_current_handles = 0x80030100;  // the handle whose timing is set, per domain
inline constexpr std::uint32_t running_thread_word = 0x80030140;
inline constexpr std::uint32_t hw_interrupt_routine_word = 0x800301C0;

// Game-image tables of the formatted output.
inline constexpr std::uint32_t flag_characters = 0x800010E0;
inline constexpr std::uint32_t flag_values = 0x800010E8;
inline constexpr std::uint32_t qualifier_characters = 0x80001100;
inline constexpr std::uint32_t padding_spaces = 0x80031460;
inline constexpr std::uint32_t padding_zeros = 0x80031484;
inline constexpr std::uint32_t lower_digits = 0x800314B0;
inline constexpr std::uint32_t upper_digits = 0x800314C4;
// Game-image data of the float conversion.
inline constexpr std::uint32_t powers_of_ten = 0x80001260;  // doubles, entry i: 10^(2^i)
inline constexpr std::uint32_t nan_text = 0x800012A8;
inline constexpr std::uint32_t inf_text = 0x800012AC;
inline constexpr std::uint32_t double_one = 0x800012B0;
inline constexpr std::uint32_t double_1e8 = 0x800012B8;
inline constexpr std::uint32_t zero_digit_text = 0x800012C0;

// Break sites of ldiv_vantor's argument checks.
inline constexpr std::uint32_t ldiv_break_zero = 0x8002E09C;
inline constexpr std::uint32_t ldiv_break_overflow = 0x8002E0B4;

// ---- the zlib decoder ----------------------------------------------------------------------

// Game-image tables and the fixed tables' pool.
inline constexpr std::uint32_t length_order = 0x8002FD90;    // 19 u32
inline constexpr std::uint32_t length_bases = 0x8002FDE4;    // 31 u32
inline constexpr std::uint32_t length_extra = 0x8002FE60;    // 31 u32
inline constexpr std::uint32_t distance_bases = 0x8002FEDC;  // 30 u32
inline constexpr std::uint32_t distance_extra = 0x8002FF54;  // 30 u32
inline constexpr std::uint32_t fixed_built = 0x8002FFCC;
inline constexpr std::uint32_t bit_masks = 0x8002FFD0;  // 17 u32
inline constexpr std::uint32_t fixed_pool = 0x8011DB30;
inline constexpr std::uint32_t fixed_pool_entries = 530;
inline constexpr std::uint32_t fixed_literal_width = 0x8011EBC0;
inline constexpr std::uint32_t fixed_distance_width = 0x8011EBC4;
inline constexpr std::uint32_t fixed_literal_table = 0x8011EBC8;
inline constexpr std::uint32_t fixed_distance_table = 0x8011EBCC;
// The version text that the file loader hands the decoder, and the path separator before it.
inline constexpr std::uint32_t path_separator_text = 0x80000470;
inline constexpr std::uint32_t game_version_text = 0x80000474;

// ---- jobs -----------------------------------------------------------------------------------

inline constexpr std::uint32_t job_list_head = 0x801044C0;
inline constexpr std::uint32_t job_id_counter = 0x801044C4;
inline constexpr std::uint32_t job_serial_counter = 0x801044C8;  // u16
// The periodic timer thread.
inline constexpr std::uint32_t periodic_routine = 0x801044D0;
inline constexpr std::uint32_t periodic_stack_block = 0x801044D4;
inline constexpr std::uint32_t periodic_interval = 0x801044D8;
inline constexpr std::uint32_t periodic_timer = 0x801044E0;
inline constexpr std::uint32_t periodic_queue = 0x80104500;
inline constexpr std::uint32_t periodic_queue_buffer = 0x80104518;
inline constexpr std::uint32_t periodic_thread = 0x80104520;
inline constexpr std::uint32_t periodic_thread_entry = 0x80007BAC;

// ---- overlays -------------------------------------------------------------------------------

inline constexpr std::uint32_t current_overlay = 0x8002E520;
inline constexpr std::uint32_t overlay_area = 0x800960E0;
inline constexpr std::uint32_t overlay_flush_size = 0xAFCB0;

// ---- routines reached by address ------------------------------------------------------------

inline constexpr std::uint32_t fs_empty_routine = 0x80001E60;  // func_80001E60, v0 = 0
inline constexpr std::uint32_t fs_loader_entry = 0x80004A90;
inline constexpr std::uint32_t free_framebuffer_routine = 0x80016C20;
inline constexpr std::uint32_t framebuffer_size_routine = 0x80016BD8;
inline constexpr std::uint32_t prout_sprintf_vram = 0x8002B6AC;
inline constexpr std::uint32_t adler32_routine = 0x80020B80;
inline constexpr std::uint32_t default_alloc_routine = 0x80023EA0;
inline constexpr std::uint32_t default_release_routine = 0x80023EC4;
inline constexpr std::uint32_t pool_alloc_routine = 0x80023CB8;
// The shots' and projectiles' callees: the scene's effect banks, and the
// task handlers of the third spawn codes and of the hit spark.
inline constexpr std::uint32_t effect_banks_routine = 0x80058988;     // func_80058988: the scene's effect banks and table
inline constexpr std::uint32_t third_spawn_handler = 0x80057208;      // func_80057208: task handler of codes 10, 11, 13, 14
inline constexpr std::uint32_t hit_spark_handler = 0x80057F80;        // func_80057F80: task handler of the hit spark
// The console's controller-pak routines.
inline constexpr std::uint32_t pak_allocate_file = 0x80027500;
inline constexpr std::uint32_t pak_delete_file = 0x800285E0;
inline constexpr std::uint32_t pak_find_file = 0x800287F0;
inline constexpr std::uint32_t pak_init = 0x80028B10;
inline constexpr std::uint32_t pak_read_write_file = 0x800296D0;
inline constexpr std::uint32_t pak_repair = 0x80029B70;
// Where a division by a zero divisor reaches the break in the video start-up.
inline constexpr std::uint32_t progressive_divide_break = 0x80014D10;
inline constexpr std::uint32_t interlaced_divide_break = 0x80014F3C;

// ---- blocks of globals, one service each ------------------------------------------------------

// The memory plan's table of addresses that the graphics code reads.
struct MemoryPlanTable {
    static constexpr std::uint32_t address = 0x80107FC8;
    static constexpr std::uint32_t framebuffer0 = 0x80107FC8;
    static constexpr std::uint32_t framebuffer1 = 0x80107FCC;
    static constexpr std::uint32_t framebuffer2 = 0x80107FD0;  // 0 = no third framebuffer
    static constexpr std::uint32_t depth_buffer = 0x80107FD4;  // also the heap end with a reserved range
    static constexpr std::uint32_t buffer_c = 0x80107FD8;
    static constexpr std::uint32_t buffer_e = 0x80107FDC;
    static constexpr std::uint32_t buffer_a = 0x80107FE0;  // A and B are a pair
    static constexpr std::uint32_t buffer_b = 0x80107FE4;
    static constexpr std::uint32_t buffer_d = 0x80107FE8;
};

// The cartridge transfer slots: slot i's records are arrays indexed by the slot.
struct DmaSlots {
    static constexpr std::uint32_t io_message = 0x801023D0;    // OSIoMesg, 24 bytes each
    static constexpr std::uint32_t queue_buffer = 0x80102490;  // u32 each
    static constexpr std::uint32_t queue = 0x801024B0;         // OSMesgQueue, 24 bytes each
    static constexpr std::uint32_t lock_buffer = 0x80102570;
    static constexpr std::uint32_t lock = 0x80102580;  // OSMesgQueue holding one token
    static constexpr std::uint32_t next_slot = 0x80102598;
    static constexpr std::uint32_t free_count = 0x8010259C;
    static constexpr std::uint32_t destination = 0x801025A0;
    static constexpr std::uint32_t total = 0x801025C0;
    static constexpr std::uint32_t cartridge = 0x801025E0;
    static constexpr std::uint32_t done = 0x80102600;
    static constexpr std::uint32_t left = 0x80102620;
    static constexpr std::uint32_t chunk = 0x80102640;
    static constexpr std::uint32_t chunk_in_flight = 0x80102660;  // byte
    static constexpr std::uint32_t chunk_limit = 0x80102E44;
};

// The DMA service.
struct DmaService {
    static constexpr std::uint32_t io_message = 0x80102E60;
    static constexpr std::uint32_t queue_buffer = 0x80102E78;
    static constexpr std::uint32_t queue = 0x80102E80;
    static constexpr std::uint32_t ring = 0x80102EA0;  // DmaRequest entries
    static constexpr std::uint32_t ring_size = 256;
    static constexpr std::uint32_t read_index = 0x801042A0;
    static constexpr std::uint32_t write_index = 0x801042A4;
    static constexpr std::uint32_t busy = 0x801042A8;
    static constexpr std::uint32_t job_id = 0x801042AC;
    static constexpr std::uint32_t job_capacity = 4;
    static constexpr std::uint32_t job_stack = 512;
    static constexpr std::uint32_t job_priority = 120;
    static constexpr std::uint32_t job_routine = 0x80005CA0;  // func_80005CA0, the job that serves the ring
};

// The file system's globals.
struct FsGlobals {
    static constexpr std::uint32_t header_block = 0x80102664;
    static constexpr std::uint32_t header_count = 0x80102930;
    static constexpr std::uint32_t table_base = 0x80102934;
    static constexpr std::uint32_t cache_size = 0x80102938;
    static constexpr std::uint32_t requested_cache_size = 0x8010293C;
    static constexpr std::uint32_t cache_block = 0x80102940;
    static constexpr std::uint32_t loader_id = 0x80102944;
    static constexpr std::uint32_t current_slot = 0x80102E30;
    static constexpr std::uint32_t slot_write = 0x80102E34;
    static constexpr std::uint32_t request_write = 0x80102E38;
    static constexpr std::uint32_t free_slots = 0x80102E3C;
    static constexpr std::uint32_t free_requests = 0x80102E40;
    static constexpr std::uint32_t cache_record = 0x80102E50;  // an FsCacheRecord
    static constexpr std::uint32_t loader_capacity = 8;
    static constexpr std::uint32_t loader_stack = 8192;
    static constexpr std::uint32_t loader_priority = 32;
    static constexpr std::uint32_t path_buffer_size = 256;
    static constexpr std::uint32_t component_buffer_size = 24;
    // The command queue and its buffer that the start-up hands osCreatePiManager.
    static constexpr std::uint32_t pi_manager_queue = 0x801023B0;
    static constexpr std::uint32_t pi_manager_buffer = 0x80102390;
};

// The saves' globals.
struct SaveGlobals {
    static constexpr std::uint32_t config = 0x801042B0;
    static constexpr std::uint32_t serial_queue_word = 0x801042D0;
    static constexpr std::uint32_t presence_word = 0x801042D4;
    static constexpr std::uint32_t statuses_word = 0x801042D8;
    static constexpr std::uint32_t eeprom_present = 0x801042DC;  // byte
    static constexpr std::uint32_t not_ready = 0x801042DD;       // byte
    static constexpr std::uint32_t callback = 0x801042E0;
    static constexpr std::uint32_t signature_read = 0x801042F0;
    static constexpr std::uint32_t medium = 0x80104310;
    static constexpr std::uint32_t slot_buffer = 0x80104314;
    static constexpr std::uint32_t slot_size = 0x80104318;
    static constexpr std::uint32_t initialised = 0x8010431C;  // byte
    static constexpr std::uint32_t pak_records = 0x80104320;  // one per controller
    // The controller code's records that the saves borrow.
    static constexpr std::uint32_t serial_queue = controller_events;
    static constexpr std::uint32_t presence = present_pattern;
};

// The audio driver's globals, and the few words of its elsewhere.
struct AudioDriver {
    static constexpr std::uint32_t task = 0x80134FD0;              // OSTask record of the audio task
    static constexpr std::uint32_t thread = 0x80135010;            // the audio thread's record
    static constexpr std::uint32_t thread_stack = 0x801351C0;      // u32, 1024-byte block
    static constexpr std::uint32_t event_queue = 0x801351D0;       // audio-interface events, 4 slots
    static constexpr std::uint32_t event_buffer = 0x801351F0;
    static constexpr std::uint32_t event_message = 0x80135200;     // byte 1; the event's message is its address
    static constexpr std::uint32_t ring = 0x80135210;              // u32[24] output buffers
    static constexpr std::uint32_t queued_index = 0x80135270;      // byte
    static constexpr std::uint32_t output_rate = 0x80135274;       // u32 Hz
    static constexpr std::uint32_t feed_suspended = 0x80135278;    // byte
    static constexpr std::uint32_t ring_count = 0x8013527A;        // u16 N
    static constexpr std::uint32_t voices = 0x8013527C;            // u32 SynthVoice array
    static constexpr std::uint32_t voices_to_release = 0x80135280; // u32, the same
    static constexpr std::uint32_t voice_count = 0x80135284;       // u16 V
    static constexpr std::uint32_t record_half = 0x80135286;       // byte h
    static constexpr std::uint32_t tick_countdown = 0x80135288;    // u32 blocks
    static constexpr std::uint32_t blocks_per_tick = 0x8013528C;   // u32
    static constexpr std::uint32_t header_nodes_count = 0x80135290;  // u16 H
    static constexpr std::uint32_t dma_queue = 0x801352A0;         // 1 slot
    static constexpr std::uint32_t dma_buffer = 0x801352B8;
    static constexpr std::uint32_t dma_pending = 0x801352BC;       // byte
    static constexpr std::uint32_t task_pending = 0x801352BD;      // byte
    static constexpr std::uint32_t records_per_frame = 0x801352BE; // u16 R
    static constexpr std::uint32_t current_records = 0x801352C0;   // u32
    static constexpr std::uint32_t current_count = 0x801352C4;     // u32 address of a u16
    static constexpr std::uint32_t record_arrays = 0x801352C8;     // u32[2]
    static constexpr std::uint32_t record_counts = 0x801352D0;     // u16[2]
    static constexpr std::uint32_t state_block = 0x801352D4;       // u32, 664 bytes
    static constexpr std::uint32_t active_effect = 0x801352D8;     // u32, 0 = none
    static constexpr std::uint32_t delay_position = 0x801352DC;    // u32 samples
    static constexpr std::uint32_t delay_memory = 0x801352E0;      // u32, 0 = none
    static constexpr std::uint32_t delay_length = 0x801352E4;      // u32 samples
    static constexpr std::uint32_t header_nodes = 0x801352E8;
    static constexpr std::uint32_t header_buffers = 0x801352EC;
    static constexpr std::uint32_t header_used = 0x801352F4;
    static constexpr std::uint32_t header_free = 0x801352F8;
    static constexpr std::uint32_t block_buffers = 0x801352FC;
    static constexpr std::uint32_t block_nodes = 0x80135300;
    static constexpr std::uint32_t block_oldest = 0x80135304;
    static constexpr std::uint32_t block_newest = 0x80135308;
    static constexpr std::uint32_t block_free = 0x8013530C;
    static constexpr std::uint32_t next_buffer = 0x80135310;       // u16 P, 0xFFFF before the first frame
    static constexpr std::uint32_t drain_countdown = 0x80135312;   // u16, compared signed
    static constexpr std::uint32_t lock_queue = 0x80135320;        // the audio lock's token, 1 slot
    static constexpr std::uint32_t lock_buffer = 0x80135338;
    static constexpr std::uint32_t dma_request_count = 0x8013533C; // u16
    static constexpr std::uint32_t dma_list_end = 0x80135340;      // u32
    static constexpr std::uint32_t dma_line_cursor = 0x8013534C;   // u32
    static constexpr std::uint32_t record_end = 0x80135350;        // u32
    static constexpr std::uint32_t record_line_cursor = 0x80135354;  // u32
    static constexpr std::uint32_t large_ring = 0x80135358;        // byte
    static constexpr std::uint32_t dma_list = 0x8013535C;          // u32, 2·H entries of 12 bytes
    static constexpr std::uint32_t callbacks = 0x80135360;         // AudioCallbackTable
    static constexpr std::uint32_t samples_per_tick = 0x80138F08;  // u32
    static constexpr std::uint32_t lock_nesting = 0x8009502C;      // u32
    static constexpr std::uint32_t initialised = 0x80095660;       // byte, audio_initialised
    // What the image supplies: the sizing constants, the block-cache modes,
    // the random state and the sine quarter.
    static constexpr std::uint32_t sizing_constants = 0x80034DA0;
    static constexpr std::uint32_t cache_modes = 0x80095020;       // u16[5]
    static constexpr std::uint32_t random_state = 0x80095670;      // u32 audio_random_state
    static constexpr std::uint32_t sine_table = 0x80095674;        // s16[1024] audio_sine_table
    // The engine's own layers' counts that start-up sets.
    static constexpr std::uint32_t engine_voice_count = 0x801389C0;  // byte
    static constexpr std::uint32_t music_voice_limit = 0x801389C1;   // byte
    static constexpr std::uint32_t effect_voice_limit = 0x801353A4;  // byte
    static constexpr std::uint32_t allocation_block = 0x80138F10;    // byte
    // The driver's frame function, which start-up registers.
    static constexpr std::uint32_t frame_function = 0x80080604;
    static constexpr std::uint32_t thread_entry = 0x8007E280;
    // The audio microcode the task names, and what the task record holds.
    static constexpr std::uint32_t microcode = 0x8008DFF0;
    static constexpr std::uint32_t microcode_data = 0x80095EA0;
    static constexpr std::uint32_t microcode_size = 4096;
    static constexpr std::uint32_t microcode_data_size = 2048;
    static constexpr std::uint32_t task_type = 2;
    // The double a voice's position is latched against.
    static constexpr std::uint32_t position_threshold = 0x80034E80;
    // The output rate the voice layer's reset stores, which the controls'
    // conversions divide by.
    static constexpr std::uint32_t voice_output_rate = 0x80138F0C;  // u32 Hz
};

// The synthesizer's constants and tables as the image supplies them, by
// where each is read.
struct AudioSynthData {
    // Envelope: the level an attack ends at (float); the double that reads
    // the phase clock unsigned; clock units a millisecond (float); the
    // fraction of a phase of no duration (float).
    static constexpr std::uint32_t attack_peak = 0x80034E10;
    static constexpr std::uint32_t clock_correction = 0x80034E18;
    static constexpr std::uint32_t clock_per_ms = 0x80034E20;
    static constexpr std::uint32_t whole_phase = 0x80034E24;
    // Position advance: source samples per unit of samples × pitch
    // (double); the doubles that read loop end, loop end, loop length, loop
    // length and loop start unsigned, in that order; the same for the sample
    // length and for the length less one.
    static constexpr std::uint32_t advance_scale = 0x80034E28;
    static constexpr std::uint32_t loop_corrections = 0x80034E30;  // double[5]
    static constexpr std::uint32_t length_correction = 0x80034E58;
    static constexpr std::uint32_t last_correction = 0x80034E60;
    // Entry building: the threshold of the position's conversion, the
    // fraction's scale and its threshold (doubles).
    static constexpr std::uint32_t entry_position_threshold = 0x80034E68;
    static constexpr std::uint32_t fraction_scale = 0x80034E70;
    static constexpr std::uint32_t fraction_threshold = 0x80034E78;
    // Set-up and envelope controls: the sustain of a reset envelope
    // (float), the double that reads a start position unsigned, the sustain
    // value's scale (double), the level a key-on moves to (float).
    static constexpr std::uint32_t reset_sustain = 0x80034EB8;
    static constexpr std::uint32_t start_correction = 0x80034EC0;
    static constexpr std::uint32_t sustain_scale = 0x80034EC8;
    static constexpr std::uint32_t key_on_target = 0x80034ED0;
    // Rate conversion: scale and threshold (floats).
    static constexpr std::uint32_t rate_scale = 0x80034EE8;
    static constexpr std::uint32_t rate_threshold = 0x80034EEC;
    // Gain law (floats): the level curve's step and one for the volume; the
    // pan curve's step; the two gain scales; the near gain at the exact
    // centre; the level curve's step and one for the fourth level; its two
    // scales.
    static constexpr std::uint32_t level_step = 0x80034EF8;
    static constexpr std::uint32_t level_one = 0x80034EFC;
    static constexpr std::uint32_t pan_step = 0x80034F08;
    static constexpr std::uint32_t gain_scale = 0x80034F0C;
    static constexpr std::uint32_t gain_full = 0x80034F10;
    static constexpr std::uint32_t centre_far_gain = 0x80034F20;
    static constexpr std::uint32_t send_step = 0x80034F40;
    static constexpr std::uint32_t send_one = 0x80034F44;
    static constexpr std::uint32_t send_scale = 0x80034F48;
    static constexpr std::uint32_t send_full = 0x80034F4C;
    // Note to pitch: scale and threshold; the semitone ratio and its
    // threshold (floats); the doubles of the unsigned truncation.
    static constexpr std::uint32_t pitch_scale = 0x80034F60;
    static constexpr std::uint32_t pitch_threshold = 0x80034F64;
    static constexpr std::uint32_t semitone = 0x80034F68;
    static constexpr std::uint32_t semitone_threshold = 0x80034F6C;
    static constexpr std::uint32_t truncate_threshold = 0x80034F70;
    static constexpr std::uint32_t truncate_correction = 0x80034F78;
    // Tables: pitch ratios by semitone distance up and down (128 floats
    // each), the level curve (129 floats), the pan curve (3 floats).
    static constexpr std::uint32_t ratios_up = 0x80095050;
    static constexpr std::uint32_t ratios_down = 0x80095250;
    static constexpr std::uint32_t ratio_count = 128;
    static constexpr std::uint32_t level_curve = 0x80095450;
    static constexpr std::uint32_t level_points = 129;
    static constexpr std::uint32_t pan_curve = 0x80095654;
    static constexpr std::uint32_t pan_points = 3;
};

// The keyframe animations' slot table (AnimSlot records, records/animation.h)
// and, right after it, the write cursor of the part-tree walk.
inline constexpr std::uint32_t anim_slot_table = 0x8012B560;
inline constexpr std::uint32_t anim_walk_cursor = 0x8012B7E0;

// ---- the main loop and the engine's callees reached by address ------------------------------

// The overlays' entries, always reached by address: all three overlays
// share one load address, so only the resident one answers there.
inline constexpr std::uint32_t frontend_main_entry = 0x800BC620;        // ovl1_frontend_main_guess
inline constexpr std::uint32_t play_cutscene_entry = 0x80096D50;        // ovl2_play_cutscene_guess
inline constexpr std::uint32_t ending_entry = 0x8009F858;               // ovl2_ending_guess
inline constexpr std::uint32_t run_mission_entry = 0x800B0A00;          // ovl0_run_mission_guess
inline constexpr std::uint32_t mission_restore_entry = 0x800B0A4C;      // ovl0_entry_800b0a4c
inline constexpr std::uint32_t mission_setup_entry = 0x800EBE10;        // ovl0_func_800EBE10
inline constexpr std::uint32_t mission_frame_loop_entry = 0x800EC264;   // ovl0_func_800EC264
inline constexpr std::uint32_t mission_teardown_entry = 0x800ED590;     // ovl0_func_800ED590
// The missions overlay's vector and angle routines that the cameras call.
inline constexpr std::uint32_t matrix_to_angles_entry = 0x8009AE20;    // ovl0_func_8009AE20(a0 matrix, a1 position, a2 angles)
inline constexpr std::uint32_t matrix_from_angles_entry = 0x8009B110;  // ovl0_func_8009B110(a0 matrix, a1 position, a2 angles)
inline constexpr std::uint32_t rotation_from_angles_entry = 0x8009B84C;  // ovl0_func_8009B84C(a0 matrix, a1..a3 angle bits)
inline constexpr std::uint32_t normalise_entry = 0x8009B62C;           // ovl0_func_8009B62C(a0 vector)
inline constexpr std::uint32_t point_along_entry = 0x8009B6BC;         // ovl0_func_8009B6BC(a0 out, a1 point, a2 scale, a3 direction)
inline constexpr std::uint32_t rotation_keeping_translation_entry = 0x8009B700;  // ovl0_func_8009B700(a0 matrix, a1..a3 angle bits)
inline constexpr std::uint32_t angle_blend_entry = 0x8009B26C;  // ovl0_func_8009B26C(a0 source, a1 goal, a2 fraction bits, a3 out)
inline constexpr std::uint32_t scale_vector_entry = 0x8009B690;  // ovl0_func_8009B690(a0 out, a1 multiplier bits, a2 vector)
// The missions overlay's routines the camera switches and special cameras call.
inline constexpr std::uint32_t start_position_entry = 0x800A12A0;    // ovl0_func_800A12A0(a0 position block, a1 name or 0)
inline constexpr std::uint32_t mask_bit_entry = 0x800B099C;          // ovl0_func_800B099C(a0 mask): v0 its bit number, 0 for none
inline constexpr std::uint32_t overlay_view_limits_entry = 0x800B89E8;  // ovl0_func_800B89E8(a0, a1 two floats to fill)
inline constexpr std::uint32_t camera_controls_release_entry = 0x800EDCC8;  // ovl0_func_800EDCC8
inline constexpr std::uint32_t group_end_entry = 0x800F2154;         // ovl0_func_800F2154(a0 group number)
// The missions overlay's view model countdown, which forces the cockpit pitch.
inline constexpr std::uint32_t view_model_countdown_entry = 0x800B8AF4;  // ovl0_func_800B8AF4: f0 the countdown
// The missions overlay's routine the shots' spawner calls.
inline constexpr std::uint32_t spawn_notice_entry = 0x800E182C;       // ovl0_func_800E182C(a0 ignored)
// The routines the kind-55 object reaches by address: the missions
// overlay's movement of its body, and the push the suction gives the player.
inline constexpr std::uint32_t body_movement_entry = 0x800EB004;    // ovl0_func_800EB004(a0 body, a1 named entry, a2, a3, sp+16..sp+24)
inline constexpr std::uint32_t body_movement_speed_entry = 0x800EB37C;  // ovl0_func_800EB37C(a0 body, a1 float bits)
inline constexpr std::uint32_t body_movement_step_entry = 0x800EB59C;   // ovl0_func_800EB59C(a0 body, a1 dt bits)
inline constexpr std::uint32_t body_movement_flags_entry = 0x800EB67C;  // ovl0_func_800EB67C(a0 body, a1 set, a2 clear)
inline constexpr std::uint32_t player_push_entry = 0x800A577C;          // ovl0_func_800A577C(a0 state record index, a1 three floats)
// The cutscene overlay's routines that the level routines call.
inline constexpr std::uint32_t cutscene_model_name_entry = 0x8009B818;  // ovl2_func_8009B818(a0 name, a1 buffer, a2 position, a3 0): v0
inline constexpr std::uint32_t cutscene_kind_model_entry = 0x8009F96C;  // ovl2_func_8009F96C(a0 kind): v0 a model name
inline constexpr std::uint32_t cutscene_camera_position_entry = 0x8009F9F8;  // ovl2_func_8009F9F8: v0 the camera's position
// The missions overlay's processing of the level's groups.
inline constexpr std::uint32_t group_processing_entry = 0x8009BB50;  // ovl0_func_8009BB50(a0 group table, a1 count)
// The missions overlay's routine that the mission's set-up calls: a reset
// of a global.
inline constexpr std::uint32_t mission_word_reset_entry = 0x800D1598;  // ovl0_func_800D1598: clears the word at 0x800FDC90
// The missions overlay's target search of a splitting shot.
inline constexpr std::uint32_t target_search_entry = 0x800E3088;     // ovl0_func_800E3088(a0 search record): v0 the count
// Overlay indexes of load_overlay.
inline constexpr std::uint32_t missions_overlay = 0;
inline constexpr std::uint32_t frontend_overlay = 1;
inline constexpr std::uint32_t cutscene_overlay = 2;
// The spare memory behind each overlay, handed to the heap's second list.
inline constexpr std::uint32_t frontend_spare_start = 0x800C17A0;
inline constexpr std::uint32_t frontend_spare_size = 0x3D650;
inline constexpr std::uint32_t cutscene_spare_start = 0x800A2ED0;
inline constexpr std::uint32_t cutscene_spare_size = 0x5BF20;

// The craft's collision step (ovl0_func_800F0AD0), which the flight and the
// fall reach through the lookup: their tests put scripted contacts there.
inline constexpr std::uint32_t contact_test_entry = 0x800F0AD0;  // (a0 state, a1 dt bits, a2, a3, sp+16, sp+20): v0
// The nearest target search of the player's attachment.
inline constexpr std::uint32_t nearest_target_entry = 0x800BD6C0;  // ovl0_func_800BD6C0(f12 limit, a1 distance out, a2 four frames out, a3 index out): v0 handle
// The kind handlers' callees: the looping sound's task handler, and each
// kind's set-up (a0 block, a1 object index, a2 control flags), update and
// step (a0 block, a1 the frame's dt bits), by the class code the set-up
// gives.
inline constexpr std::uint32_t looping_sound_handler = 0x800B0B40;  // ovl0_func_800B0B40(a0 task, a1 message, a2 argument)

// ---- the routines above that no translated function serves yet ------------------------------

// Their callers' tests stand in for them from their contracts. A test holds
// this list to the code-section table, so a routine that lands leaves it in
// the same change; the rest of this file names routines whatever their state.
struct UnwrittenRoutine {
    std::uint32_t vram;
    std::int32_t overlay;  // the overlay it belongs to, or in_main_segment
};
inline constexpr std::int32_t in_main_segment = -1;
inline constexpr UnwrittenRoutine unwritten_routines[] = {
    {ending_entry, cutscene_overlay},
    {mission_word_reset_entry, missions_overlay},
    {nearest_target_entry, missions_overlay},
};

}  // namespace translated::records
