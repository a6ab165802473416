/*
 * Drives the runtime from the choice of a game to the quit, with small native functions playing
 * the game's code and fake window, renderer and mod loading around it. RuntimeStart tests run
 * start_runtime to its end and steer it from on_pump, while GameStartStep tests call
 * play_selected_game directly on the test thread. The boot section leads to run_section_entry,
 * which forwards to whatever section_entry points at, so a test picks its game by setting that
 * pointer before the start. What the game, host and error display see lands in globals that the
 * tests read afterwards. Those globals outlive a test, so the fixtures' shared base resets them
 * before each one.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>


#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/temp_folder.h"
#include "hostos/thread.h"
#include "romfixture/romfixture.h"
#include "aesk_testing/vantor/stored_game.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "vantor/exports.h"
#include "vantor/heap.h"
#include "vantor/mod_access.h"
#include "vantor/rom.h"
#include "vantor/rsp.h"
#include "vantor/runtime.h"
#include "vantor/saves.h"
#include "halden/idle_after_quit.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mods/load_helpers.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"
#include "veskor/queues.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;

// The sign-extended 64-bit form of entry_vram; the two must name the same place, since the game
// registers this one and the section uses the other.
constexpr std::int64_t entry_address = static_cast<std::int64_t>(0xFFFFFFFF80000400ull);
constexpr std::uint32_t entry_vram = 0x80000400u;
// 0x80000500, which must stay inside the 0x200 bytes that boot_section claims from 0x80000400.
constexpr std::uint32_t thread_body_vram = entry_vram + 0x100;
constexpr std::uint32_t boot_code_offset = 0x1000;
// 1 MiB: the copied code runs from image offset 0x1000 up to 0x101000, and in RDRAM from
// 0x80000400 up to 0x80100400.
constexpr std::uint32_t boot_code_size = 0x100000;
constexpr std::uint32_t first_heap_block_offset = 0xB0;  // behind the heap's header

// What the error display was asked to show.
std::mutex shown_mutex;
// Guarded by shown_mutex because messages can be recorded on a different thread from the one that
// checks them.
std::vector<std::string> shown;
void record_message(const char* text) {
    std::lock_guard lock(shown_mutex);
    shown.emplace_back(text);
}
// Hands out a copy, so a caller can walk it without holding the lock.
std::vector<std::string> shown_messages() {
    std::lock_guard lock(shown_mutex);
    return shown;
}

// Turns a host pointer into RDRAM back into the address the game would use: rdram + 0x1000000
// gives 0x81000000. The pointer must lie inside the same RDRAM block, or the difference means
// nothing.
std::uint32_t emulated_address(std::uint8_t* rdram, const void* host) {
    return 0x80000000u + static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(host) - rdram);
}

// What a game start left for the entry function, read on the thread that runs it.
struct StartView {
    // Tells a start that never reached the entry from one that left zeros; check it before
    // trusting the other fields.
    bool ran = false;
    std::uint32_t word_300 = 0, word_308 = 0, word_30c = 0, word_318 = 0;
    std::vector<std::uint8_t> code_head, code_tail;
    bool entry_bound = false;
    bool odd_registers_in_32bit_mode = false;
    std::uint32_t first_heap_block = 0;
    std::uint32_t save_type = 0;
    fs::path save_path;
    std::string thread_name;
};
// Written by the entry function and read by the test after the run or play call has returned, so
// it needs no lock.
StartView view;

// Reads through the emulated byte load at each address instead of copying host memory, so the
// result is in the game's byte order and compares directly with a slice of the image.
std::vector<std::uint8_t> rdram_bytes(std::uint8_t* rdram, std::uint32_t address, std::size_t size) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t k = 0; k < size; ++k) {
        bytes.push_back(static_cast<std::uint8_t>(mips::lbu(rdram, mips::addr(address + static_cast<std::uint32_t>(k)))));
    }
    return bytes;
}

// Declared ahead because observe_start checks that the entry address is bound to this function,
// whose definition needs section_entry.
void run_section_entry(std::uint8_t* rdram, RegisterContext* ctx);

// Takes a snapshot while the game is live: the heap, save path and thread name are read here
// because the test only regains control after the start is over.
void observe_start(std::uint8_t* rdram, RegisterContext* ctx) {
    view.ran = true;
    view.word_300 = mips::load_u32(rdram, mips::addr(0x80000300u));
    view.word_308 = mips::load_u32(rdram, mips::addr(0x80000308u));
    view.word_30c = mips::load_u32(rdram, mips::addr(0x8000030Cu));
    view.word_318 = mips::load_u32(rdram, mips::addr(0x80000318u));
    view.code_head = rdram_bytes(rdram, entry_vram, 16);
    view.code_tail = rdram_bytes(rdram, entry_vram + boot_code_size - 16, 16);
    view.entry_bound = vantor::get_function(entry_vram) == run_section_entry;
    // The pointer is compared with an address inside this very ctx, so a context that was copied
    // and still points into its source would fail.
    view.odd_registers_in_32bit_mode =
        ctx->f_odd == reinterpret_cast<std::uint8_t*>(ctx) + vantor::odd_fpr_offset_32bit_mode &&
        ctx->mips3_float_mode == 0;
    // A one-byte allocation that must be the first on this heap: its address less
    // first_heap_block_offset is then where the heap starts.
    view.first_heap_block = emulated_address(rdram, vantor::heap_alloc(rdram, 1));
    view.save_type = vantor::running_save_type();
    view.save_path = vantor::current_save_path();
    view.thread_name = hostos::current_thread_name();
}

// Observes first and quits second, so the snapshot is complete before any shutdown can begin.
void observe_start_and_quit(std::uint8_t* rdram, RegisterContext* ctx) {
    observe_start(rdram, ctx);
    vantor::request_exit();
}

// A game that keeps running until it is stopped: a busy thread that yields,
// a thread waiting for a message that never comes, and a periodic timer
// that the Timer Thread fires into RDRAM.
constexpr std::int32_t busy_record = static_cast<std::int32_t>(0x80200000u);
// The records and queues sit 0x100 bytes apart from 0x80200000, well above the copied boot code
// that ends at 0x80100400, so neither overwrites the other.
constexpr std::int32_t waiting_record = static_cast<std::int32_t>(0x80200100u);
constexpr std::int32_t timer_record = static_cast<std::int32_t>(0x80200200u);
constexpr std::int32_t never_sent_queue = static_cast<std::int32_t>(0x80200300u);
constexpr std::int32_t timer_queue = static_cast<std::int32_t>(0x80200400u);
constexpr std::uint32_t busy_turns = 0x80200500u;
// Set by the busy thread and polled by the main loop's pump, hence atomic.
std::atomic<bool> game_running{false};
std::atomic<int> threads_unwound{0};

// Counts in the destructor, so a thread is counted both when its body returns and when it is
// unwound out of a blocking call or a yield.
struct CountUnwind {
    ~CountUnwind() { threads_unwound.fetch_add(1); }
};

// Lays out an empty queue by hand: four zero words, the capacity at 0x10 and the address of the
// message buffer at 0x14. The buffer starts 0x20 behind the queue; for timer_queue with four
// 4-byte messages it covers 0x80200420 to 0x8020042F, clear of busy_turns.
void make_queue(std::uint8_t* rdram, std::int32_t queue, std::uint32_t capacity) {
    const std::uint32_t base = static_cast<std::uint32_t>(queue);
    for (std::uint32_t offset = 0; offset < 0x10; offset += 4) {
        mips::store_u32(rdram, mips::addr(base + offset), 0);
    }
    mips::store_u32(rdram, mips::addr(base + 0x10), capacity);
    mips::store_u32(rdram, mips::addr(base + 0x14), base + 0x20);
}

// A thread that saves the word in its argument and asks for the quit; then
// either it waits to be stopped like any game thread, or it is stuck in a
// native call that never returns.
constexpr std::uint32_t saved_word_address = 0x80210000u;
std::atomic<int> saves_made{0};
bool stuck_after_saving = false;

// The order matters: the word is in RDRAM before it is handed to the save, and both the save and
// its count are done before the quit, which may stop this thread at its next yield.
void save_and_quit(std::uint8_t* rdram, std::uint32_t word) {
    mips::store_u32(rdram, mips::addr(saved_word_address), word);
    vantor::save_memory_store(rdram, saved_word_address, 0, 4);
    saves_made.fetch_add(1);
    vantor::request_exit();
    if (stuck_after_saving) {
        // The temporary promise lives until the end of the full expression, so it is never broken
        // while the wait runs and the wait cannot end. Nothing in here yields to the runtime
        // either, so the thread cannot be unwound.
        std::promise<void>().get_future().wait();
    }
    // The yield is the point where a quit can take the thread out; the loop has no exit of its
    // own.
    for (;;) {
        veskor::yield_to_peers(rdram);
    }
}

// One body serves three kinds of thread, told apart by the argument: 0 is the busy thread, 1 the
// waiting one, and 0x100 or more is a word to save. A word to save must therefore not be below
// 0x100; 0x01020304 qualifies. Comparing the low 32 bits as unsigned keeps a word such as
// 0xA1B2C3D4 from looking negative.
void game_thread_body(std::uint8_t* rdram, RegisterContext* ctx) {
    CountUnwind count;
    if (mips::lo32(ctx->r[mips::a0]) >= 0x100) {
        save_and_quit(rdram, mips::lo32(ctx->r[mips::a0]));
        return;
    }
    if (ctx->r[mips::a0] == 1) {
        // Nothing sends to this queue, so the call can only end by the thread being stopped;
        // CountUnwind then records that it left.
        veskor::take_message(rdram, never_sent_queue, 0, 1);
        return;
    }
    // The busy thread launches the waiting one, so start_running_game must have made both records
    // before it launches this thread.
    veskor::launch_thread(rdram, waiting_record);
    // First due after one millisecond and then every millisecond, so timer messages are likely to
    // be in flight when the quit comes.
    veskor::arm_timer(rdram, timer_record, veskor::ticks_per_millisecond, veskor::ticks_per_millisecond, timer_queue,
                      7);
    // Raised only after the second thread is launched and the timer armed, so a quit that waits
    // for this flag meets all of them.
    game_running.store(true);
    for (std::uint32_t turn = 0;; ++turn) {
        mips::store_u32(rdram, mips::addr(busy_turns), turn);  // faults at once on released RDRAM
        veskor::yield_to_peers(rdram);
    }
}

// The queues are prepared before any thread is launched, since both the waiting thread and the
// timer use them as soon as they start. The fifth argument, 0 or 1, selects the role in
// game_thread_body.
void start_running_game(std::uint8_t* rdram, RegisterContext*) {
    make_queue(rdram, never_sent_queue, 1);
    make_queue(rdram, timer_queue, 4);
    veskor::make_thread(rdram, busy_record, 1, thread_body_vram, 0, 0x80600000u, 10);
    veskor::make_thread(rdram, waiting_record, 2, thread_body_vram, 1, 0x805F0000u, 20);
    veskor::launch_thread(rdram, busy_record);
}

constexpr std::int32_t saving_record = static_cast<std::int32_t>(0x80200600u);
std::uint32_t word_to_save = 0;

// The word travels as the thread's argument, so word_to_save must be set before the start and be
// at least 0x100; its default of 0 would select the busy role instead. The id 3 is what later
// shows up in the name "Game Thread 3".
void start_saving_game(std::uint8_t* rdram, RegisterContext*) {
    veskor::make_thread(rdram, saving_record, 3, thread_body_vram, word_to_save, 0x805E0000u, 10);
    veskor::launch_thread(rdram, saving_record);
}

// The boot code section: the entry at the entry address and a thread body behind it.
GeneratedFunction* section_entry = observe_start;
// A fixed function that can be registered once in the section and the game, while tests swap the
// behaviour behind it through section_entry.
void run_section_entry(std::uint8_t* rdram, RegisterContext* ctx) {
    section_entry(rdram, ctx);
}
// Each entry gives the function, its offset in the section and its size: the entry at 0 and the
// thread body at 0x100.
const vantor::SectionFunctionRecord boot_functions[] = {
    {run_section_entry, 0, 8},
    {game_thread_body, thread_body_vram - entry_vram, 8},
};
// Covers 0x80000400 up to but not including 0x80000600, although far more code is copied into
// RDRAM. The mod test relies on 0x80000600 being just outside.
vantor::CodeSectionRecord boot_section{boot_code_offset, entry_vram, 0x200, boot_functions, 2, nullptr, 0, 0};

// A render context that does nothing and remembers the window it was given.
std::atomic<void*> render_window{nullptr};
void create_quiet_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*,
                          veskor::HostWindowRef window, std::uint8_t) {
    render_window.store(window.window);
    out = std::make_unique<veskor::testing::IdleContext>();
}

// The graphics host: the test acts on each pump of the main loop.
int host_token = 0;
// Only the addresses of the two tokens matter, as handles that can be recognised again; their
// values are not used.
int window_token = 0;
std::atomic<int> windows_opened{0};
std::function<void()> on_pump;
veskor::GraphicsHostHandle init_host() { return &host_token; }
// Returns the window only for the handle that init_host gave out, so a runtime that passes on a
// different handle ends up with an empty window and fails the checks. The 7 is the thread id the
// window test looks for.
veskor::HostWindowRef open_test_window(veskor::GraphicsHostHandle handle) {
    windows_opened.fetch_add(1);
    return handle == &host_token ? veskor::HostWindowRef{&window_token, 7} : veskor::HostWindowRef{};
}
void pump_host(veskor::GraphicsHostHandle) {
    // May be empty, as it is after every reset; calling an empty std::function would throw.
    if (on_pump) on_pump();
}

// The caller must keep offset + size within bytes, as nothing is checked here.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// play_selected_game on the test thread, with the mod loading replaced.
std::vector<vantor::mods::ModLoadFailure> fake_mod_errors;
// The amount of RDRAM the fake loader claims to have filled, which decides where the heap begins.
std::uint32_t fake_mod_data_size = 0;
std::uint32_t mod_start_seen = 0;
bool quit_while_loading_mods = false;

// What the games, the host and the mod loading of one test saw and were
// told starts afresh in every test: the program runs all its tests in one
// process.
void forget_earlier_tests() {
    {
        // Held only for the clear, since the other resets do not need the lock.
        std::lock_guard lock(shown_mutex);
        shown.clear();
    }
    view = StartView{};
    // The GameStartStep tests rely on this default, as they do not choose an entry of their own.
    section_entry = observe_start;
    game_running.store(false);
    threads_unwound.store(0);
    saves_made.store(0);
    stuck_after_saving = false;
    word_to_save = 0;
    render_window.store(nullptr);
    windows_opened.store(0);
    // A test's pump can capture its locals by reference, so it must not survive into the next
    // test, where those locals are gone.
    on_pump = nullptr;
    fake_mod_errors.clear();
    fake_mod_data_size = 0;
    mod_start_seen = 0;
    quit_while_loading_mods = false;
    // A test that ended before the runtime did (a start refused, a quit of
    // its own) leaves no choice and no quit behind.
    vantor::return_to_idle_after_quit();
}

// A registered game whose stored image is in a fresh user folder.
class RuntimeGame {
protected:
    // The reset runs in the constructor, before SetUp and the test body, so whatever a test sets
    // up afterwards stays in force.
    RuntimeGame() { forget_earlier_tests(); }

    // The entry is the boot section's first function, which runs section_entry.
    void register_game(const std::string& id, std::size_t image_size, const std::string& mod_game_id = "") {
        // The user folder comes first because the stored image goes beneath it.
        vantor::set_user_config_folder(dir);
        vantor::set_code_sections({&boot_section, 1, 1}, {nullptr, 0});
        romfixture::ImageBuilder builder(image_size, "aeskyra", static_cast<std::uint32_t>(id.size()));
        // Keeps the latest image for comparison with RDRAM; a second registration in the same test
        // replaces it.
        image = builder.bytes();
        vantor::GameRegistration game;
        game.internal_name = "aeskyra";
        game.game_id = id;
        game.mod_game_id = mod_game_id;
        game.save_type = 5;
        game.entry_address = entry_address;
        game.entry_function = run_section_entry;
        // A failed assertion here only leaves register_game, not the calling test, which would go
        // on without a stored game.
        ASSERT_TRUE(vantor::testing::store_fixture_game(builder, game));
    }

    // Must be declared before dir, which is initialised from its path.
    TempFolder folder{"vantor_runtime"};
    const fs::path dir = folder.path();
    std::vector<std::uint8_t> image;
};

// RuntimeGame is the first base, so earlier state is cleared before the gtest part is constructed.
class RuntimeStart : public RuntimeGame, public ::testing::Test {
protected:
    void SetUp() override {
        register_game("runtime.test", romfixture::minimum_bootable_size);
    }

    // Blocks until the runtime has ended, so the callback structs and the empty window can live on
    // this stack. Without a window argument the runtime gets an empty one and has to open its own.
    void run(veskor::HostWindowRef* window = nullptr) {
        veskor::RendererCallbacks renderer;
        renderer.create_render_context = create_quiet_context;
        veskor::GfxCallbacks gfx;
        gfx.init_graphics_host = init_host;
        gfx.open_window = open_test_window;
        gfx.pump_graphics_host = pump_host;
        veskor::ErrorHandlingCallbacks errors;
        errors.show_message = record_message;
        veskor::HostWindowRef no_window;
        vantor::start_runtime(version, window != nullptr ? window : &no_window, nullptr, &renderer, nullptr, nullptr,
                              &gfx, nullptr, &errors, nullptr);
    }

    const vantor::Version version{1, 2, 3, "-test"};
};

TEST_F(RuntimeStart, QuitBeforeAnyChoiceEndsPromptlyWithoutStartingTheGame) {
    section_entry = observe_start;
    std::chrono::steady_clock::time_point asked;
    on_pump = [&asked] {
        // The pump can be called again after the request; only the first call may take the time,
        // or the measured delay would shrink to that since the last pump.
        if (!vantor::exit_requested()) {
            asked = std::chrono::steady_clock::now();
            vantor::request_exit();
        }
    };
    run();
    // Covers the whole shutdown, as run returns only when start_runtime does.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_FALSE(view.ran);
    EXPECT_TRUE(shown_messages().empty());
}

TEST_F(RuntimeStart, ChosenGameFindsRdramCodeHeapAndSaveReady) {
    section_entry = observe_start_and_quit;
    // The choice is made before the runtime starts, so it has to be kept until the start thread
    // looks for it.
    ASSERT_TRUE(vantor::begin_game("runtime.test"));
    run();
    ASSERT_TRUE(view.ran);
    EXPECT_EQ(view.word_300, 1u);
    EXPECT_EQ(view.word_308, 0xB0000000u);
    EXPECT_EQ(view.word_30c, 0u);
    EXPECT_EQ(view.word_318, 0x00800000u);
    EXPECT_EQ(view.code_head, slice(image, boot_code_offset, 16));
    // Checks the far end of the copy as well: image offset 0x100FF0 must have arrived at
    // 0x801003F0, so a copy that stops early is noticed.
    EXPECT_EQ(view.code_tail, slice(image, boot_code_offset + boot_code_size - 16, 16));
    EXPECT_TRUE(view.entry_bound) << "the boot section is registered at the entry address";
    EXPECT_TRUE(view.odd_registers_in_32bit_mode);
    // With no mod data this is 0x810000B0.
    EXPECT_EQ(view.first_heap_block, 0x81000000u + first_heap_block_offset) << "no mods: the heap starts at 16 MiB";
    EXPECT_EQ(view.save_type, 5u);
    EXPECT_EQ(view.save_path, dir / "saves" / "runtime.test.bin");
    // The platform may cut thread names short, so the expected name is cut to the same limit.
    EXPECT_EQ(view.thread_name, std::string("Game Start Thread").substr(0, hostos::max_thread_name_length));
    EXPECT_TRUE(fs::is_directory(dir / "mods"));
    EXPECT_TRUE(fs::is_directory(dir / "mod_config"));
    EXPECT_EQ(vantor::runtime_project_version().to_string(), version.to_string());
    EXPECT_TRUE(vantor::stored_rom_ok("runtime.test")) << "checked at start";
    EXPECT_EQ(veskor::rsp_routines().run_task, vantor::run_rsp_task) << "the runtime's RSP routines are installed";
    EXPECT_EQ(vantor::find_runtime_export("vantor_alloc"), vantor::vantor_alloc);
    EXPECT_EQ(vantor::find_runtime_export("vantor_free"), vantor::vantor_free);
    EXPECT_TRUE(shown_messages().empty());
}

TEST_F(RuntimeStart, RdramThatCannotBeReservedIsReportedAndNothingStarts) {
    // Room for everything but the 4 GiB reservation, on top of what the
    // process (and any sanitizer's shadow memory) holds already.
    std::uint64_t pages = 0;
    // The first number in statm is the process's total virtual size in pages, which is the
    // quantity RLIMIT_AS restricts.
    ASSERT_TRUE(std::ifstream("/proc/self/statm") >> pages);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    // The tests after this one in the process need their address space back.
    struct RestoreLimit {
        // Holds a copy of the limit taken before it is lowered below. The destructor puts it back
        // even when an assertion leaves the test early.
        rlimit saved;
        ~RestoreLimit() { EXPECT_EQ(setrlimit(RLIMIT_AS, &saved), 0); }
    } restore{limit};
    // Current use plus 1 GiB: enough for threads and ordinary allocations, too little for 4 GiB.
    // Only the soft limit changes, because an unprivileged process could not raise a lowered hard
    // limit again.
    limit.rlim_cur = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + (1ull << 30);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    ASSERT_TRUE(vantor::begin_game("runtime.test"));
    std::atomic<int> pumps{0};
    on_pump = [&pumps] { pumps.fetch_add(1); };
    run();
    EXPECT_EQ(shown_messages(), std::vector<std::string>{"Failed to allocate memory!"});
    // No pump at all means the main loop was not entered.
    EXPECT_EQ(pumps.load(), 0);
    EXPECT_FALSE(view.ran);
}

// Quitting during play stops the timer, the service threads and every game
// thread before RDRAM goes; a thread still touching it would fault here.
TEST_F(RuntimeStart, QuitDuringPlayStopsEveryGameThreadFirst) {
    section_entry = start_running_game;
    ASSERT_TRUE(vantor::begin_game("runtime.test"));
    on_pump = [] {
        // Quits only once the busy thread reports that everything is running; an earlier quit
        // would leave nothing to stop.
        if (game_running.load()) {
            vantor::request_exit();
        }
    };
    run();
    // Each thread body holds one CountUnwind, so a thread that was abandoned instead of unwound
    // leaves the count below 2.
    EXPECT_EQ(threads_unwound.load(), 2) << "the busy and the waiting thread left their code";
}

// Returns an empty vector when the file is missing or shorter than size, so a partial read cannot
// pass as a file that holds zeros.
std::vector<std::uint8_t> file_head(const fs::path& path, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    return in ? bytes : std::vector<std::uint8_t>{};
}

// A quit ends every thread of the game and leaves the runtime idle: a second
// game in the same process runs its threads and has a save writer again.
TEST_F(RuntimeStart, AfterAQuitTheNextGameRunsItsThreadsAndSaves) {
    section_entry = start_saving_game;
    const fs::path save_file = dir / "saves" / "runtime.test.bin";
    // The words differ, so the file left by the first round cannot satisfy the check in the
    // second.
    for (std::uint32_t word : {0xA1B2C3D4u, 0x01020304u}) {
        SCOPED_TRACE(word);
        word_to_save = word;
        // The counter runs on through both rounds, so each round compares with its own starting
        // value.
        const int saves_before = saves_made.load();
        ASSERT_TRUE(vantor::begin_game("runtime.test"));
        run();
        EXPECT_EQ(saves_made.load(), saves_before + 1) << "the game's thread ran";
        // The save file holds the word with its highest byte first: 0xA1B2C3D4 must be read back
        // as A1 B2 C3 D4.
        EXPECT_EQ(file_head(save_file, 4), (std::vector<std::uint8_t>{static_cast<std::uint8_t>(word >> 24),
                                                                      static_cast<std::uint8_t>(word >> 16),
                                                                      static_cast<std::uint8_t>(word >> 8),
                                                                      static_cast<std::uint8_t>(word)}));
        EXPECT_FALSE(vantor::exit_requested());
        EXPECT_EQ(vantor::game_state(), vantor::game_state_idle);
    }
    EXPECT_TRUE(shown_messages().empty());
}

// A thread stuck in a native call cannot be unwound: the process ends
// without returning to static destructors, its save written, the thread named.
TEST_F(RuntimeStart, AGameThreadStuckInNativeCodeEndsTheProcessAfterTheSave) {
    section_entry = start_saving_game;
    word_to_save = 0xCAFE0123u;
    stuck_after_saving = true;
    const auto result = aesk_testing::run_in_child([this] {
        vantor::begin_game("runtime.test");
        run();
        // A marker: if it shows up in the child's output, start_runtime came back instead of
        // ending the process.
        std::puts("start_runtime returned");
    });
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("[aesk] Game threads did not stop at quit and end with the process: Game Thread 3\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("start_runtime returned"), std::string::npos) << result.output;
    // Read by the parent after the child is gone, so the bytes must have reached the file before
    // the process ended.
    EXPECT_EQ(file_head(dir / "saves" / "runtime.test.bin", 4), (std::vector<std::uint8_t>{0xCA, 0xFE, 0x01, 0x23}));
}

// A file where the saves folder goes: the player is told once, the game
// plays, nothing is written and the file stays as it was.
TEST_F(RuntimeStart, AFileInTheWayOfTheSavesFolderIsToldOnceAndTheGamePlays) {
    section_entry = start_saving_game;
    word_to_save = 0x11223344u;
    { std::ofstream(dir / "saves") << "not a folder"; }
    ASSERT_TRUE(vantor::begin_game("runtime.test"));
    run();
    EXPECT_EQ(saves_made.load(), 1);
    ASSERT_EQ(shown_messages().size(), 1u);
    EXPECT_EQ(shown_messages()[0], "The save folder " + (dir / "saves").string() +
                                       " cannot be made (Not a directory). The game runs, but nothing it saves is kept.");
    std::ifstream in(dir / "saves");
    std::string content;
    // Reading the old text back shows that the save neither replaced nor truncated the file.
    std::getline(in, content);
    EXPECT_EQ(content, "not a folder");
    // An empty path is how the runtime shows that this game has nowhere to save.
    EXPECT_TRUE(vantor::current_save_path().empty());
}

// One starting state of the window: what the application hands over, how often the runtime should
// then open one, and whether the test's own window should be the one in use.
struct WindowCase {
    const char* name;
    veskor::HostWindowRef given;
    int expected_opens;
    bool expect_test_window;
};

// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class RuntimeWindow : public RuntimeStart, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(RuntimeWindow, RendererGetsTheWindowTheRuntimeHolds) {
    const WindowCase& c = GetParam();
    on_pump = [] { vantor::request_exit(); };
    // A copy, because the runtime writes the window it opens back through the pointer, while the
    // case itself must stay as given.
    veskor::HostWindowRef window = c.given;
    run(&window);
    EXPECT_EQ(windows_opened.load(), c.expected_opens);
    void* expected = c.expect_test_window ? static_cast<void*>(&window_token) : c.given.window;
    EXPECT_EQ(window.window, expected);
    // The renderer must receive the same window the caller ends up holding, not just one that is
    // valid.
    EXPECT_EQ(render_window.load(), expected);
    if (c.expect_test_window) {
        EXPECT_EQ(window.thread_id, 7u);
    }
}

// Only its address is used, as a window that is distinct from window_token.
int existing_window = 0;
INSTANTIATE_TEST_SUITE_P(Windows, RuntimeWindow,
                         ::testing::Values(WindowCase{"NoneYet", {nullptr, 0xFFFFFFFFu}, 1, true},
                                           WindowCase{"GivenByTheApplication", {&existing_window, 3}, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Notes where mod data would start and reports the preset size and errors without touching RDRAM.
// A requested quit is raised in here, so it arrives after the start has begun but before its
// outcome is known.
std::vector<vantor::mods::ModLoadFailure> fake_load_mods(const vantor::GameRegistration&, std::uint8_t*,
                                                              std::uint32_t ram_start, std::uint32_t& ram_used) {
    mod_start_seen = ram_start;
    if (quit_while_loading_mods) {
        vantor::request_exit();
    }
    ram_used = fake_mod_data_size;
    return fake_mod_errors;
}

// Runs the start step without the runtime around it; rdram, ctx and read_u32 come from RdramTest.
// What start_runtime would install or clean up has to be done by SetUp and TearDown.
class GameStartStep : public RuntimeGame, public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        // Overriding SetUp hides the base version, so it must be called by hand before rdram is
        // used.
        RdramTest::SetUp();
        veskor::ErrorHandlingCallbacks errors;
        errors.show_message = record_message;
        veskor::store_error_callbacks(errors);
    }
    // The quit is requested first, then the writers and mods are ended, and only then does the
    // runtime go back to idle. The base teardown comes last because the emulated memory belongs to
    // it.
    void TearDown() override {
        vantor::request_exit();
        vantor::end_save_writer();
        vantor::end_mod_config_writer();
        vantor::unload_mods_of_ended_game();
        vantor::return_to_idle_after_quit();
        RdramTest::TearDown();
    }
    // True means the start thread is finished, whether the game ran or a quit came; false means
    // the start failed and the thread should wait for another choice.
    bool play() { return vantor::play_selected_game(rdram, &ctx, fake_load_mods); }
};

// The details are appended as they are, so the caller supplies the leading space and brackets: "
// (missing export)" yields "id: text (missing export)" and a newline.
std::string mod_error_line(const std::string& id, std::uint32_t code, const std::string& details) {
    return id + ": " + vantor::mods::mod_load_error_to_string(static_cast<vantor::mods::ModLoadError>(code)) +
           details + "\n";
}

// One way for a start to fail, with what to do to the stored image beforehand and what the player
// should read. An empty second string in expected asks for an exact match with the first;
// otherwise the second is a fragment that must appear somewhere in the message.
struct FailedStart {
    const char* game_id;
    std::size_t image_size;
    bool keep_stored_image;
    bool change_stored_byte;
    std::vector<vantor::mods::ModLoadFailure> mod_errors;
    // How the message begins and ends, from where the image is stored.
    std::function<std::pair<std::string, std::string>(const std::string& stored)> expected;
};

// The length check keeps the two ends from overlapping: "aba" does not count as beginning with
// "ab" and ending with "ba". An empty string on either side matches anything.
bool begins_and_ends_with(const std::string& text, const std::pair<std::string, std::string>& ends) {
    return text.size() >= ends.first.size() + ends.second.size() && text.rfind(ends.first, 0) == 0 &&
           text.compare(text.size() - ends.second.size(), ends.second.size(), ends.second) == 0;
}

// Every start that cannot go on tells the player what is wrong, where the
// program looked and what to do, copies nothing into RDRAM and leaves the
// runtime idle for the next choice.
TEST_F(GameStartStep, FailedStartsTellThePlayerAndReturnToIdle) {
    using vantor::mods::ModLoadError;
    const std::string rom_error = "Error opening stored ROM! ";
    // Begins with a space because it is attached straight to the end of the preceding sentence.
    const auto advice = [](const std::string& stored) {
        return " Put the game image at " + stored +
               " (a .z64 file in cartridge byte order, see README.md) and start the game again.";
    };
    // The loader's bare "missing export" is expected in brackets, while empty details must leave
    // no brackets behind.
    const std::string mods_error = "Error loading mods:\n\n" + mod_error_line("first_mod", 3, " (missing export)") +
                                   mod_error_line("second_mod", 4, "");
    const std::vector<FailedStart> cases = {
        {"missing.image", romfixture::minimum_bootable_size, false, false, {},
         [&](const std::string& stored) {
             return std::pair{rom_error + "There is no game image at " + stored + "." + advice(stored), std::string()};
         }},
        {"changed.image", romfixture::minimum_bootable_size, true, true, {},
         [&](const std::string& stored) {
             // The hash values in the message are not predicted here, so only the fixed text
             // around them is given.
             return std::pair{rom_error + "The game image at " + stored + " was refused: its XXH3-64 hash is ",
                              "; it was moved aside to " + stored + ".does-not-match-"};
         }},
        {"short.image", boot_code_offset + 0x100, true, false, {},
         [&](const std::string& stored) {
             return std::pair{rom_error + "The game image at " + stored +
                                  " is too short to hold the game's code. Put the whole image at " + stored +
                                  " and start the game again.",
                              std::string()};
         }},
        {"failing.mods",
         romfixture::minimum_bootable_size,
         true,
         false,
         {{"first_mod", static_cast<ModLoadError>(3), "missing export"}, {"second_mod", static_cast<ModLoadError>(4), ""}},
         [&](const std::string&) { return std::pair{mods_error, std::string()}; }},
    };
    // All cases share one fixture and RDRAM; each uses its own game id and so its own stored
    // image, and begins from the idle state the previous one left.
    for (const FailedStart& c : cases) {
        SCOPED_TRACE(c.game_id);
        register_game(c.game_id, c.image_size, "aesk");
        const fs::path stored = vantor::stored_rom_path(c.game_id);
        if (!c.keep_stored_image) {
            fs::remove(stored);
        }
        if (c.change_stored_byte) {
            std::vector<std::uint8_t> bytes = image;
            // The exclusive or with 0xFF changes the byte whatever it was, so the hash cannot stay
            // the same. The change is made to a copy, and the file keeps its length.
            bytes[0x2000] ^= 0xFF;
            // The temporary stream is closed at the end of this statement, so the whole file is on
            // disk before the game is chosen.
            std::ofstream(stored, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        }
        fake_mod_errors = c.mod_errors;
        // Messages pile up across the cases, so each case checks that exactly one was added.
        const std::size_t before = shown_messages().size();
        ASSERT_TRUE(vantor::begin_game(c.game_id));

        // Keeps the expected error output out of the test log; the captured text is dropped.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(play()) << "the thread waits for the next choice";
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(vantor::game_state(), vantor::game_state_idle);
        ASSERT_EQ(shown_messages().size(), before + 1);
        const std::pair<std::string, std::string> expected = c.expected(stored.string());
        const std::string shown = shown_messages().back();
        if (expected.second.empty()) {
            EXPECT_EQ(shown, expected.first);
        } else {
            EXPECT_TRUE(begins_and_ends_with(shown, {expected.first, ""})) << shown;
            EXPECT_NE(shown.find(expected.second), std::string::npos) << shown;
            EXPECT_TRUE(begins_and_ends_with(shown, {"", advice(stored.string())})) << shown;
        }
        EXPECT_FALSE(view.ran);
        // The failing mods case is left out because its image is usable, so its code may already
        // have been copied.
        if (c.mod_errors.empty()) {
            EXPECT_EQ(read_u32(entry_vram), 0u) << "nothing copied without a usable image";
        }
        if (c.change_stored_byte) {
            // The refused image has been moved aside, so its usual place is free for a good one.
            EXPECT_FALSE(fs::exists(stored));
        }
    }
}

TEST_F(GameStartStep, SecondChoiceAfterFailedModsStartsWithTheHeapBehindTheModData) {
    register_game("retry.game", romfixture::minimum_bootable_size, "aesk");
    fake_mod_errors = {{"broken_mod", static_cast<vantor::mods::ModLoadError>(3), ""}};
    ASSERT_TRUE(vantor::begin_game("retry.game"));
    // The first start must fail for the second to show that a failed one leaves nothing in the
    // way.
    ASSERT_FALSE(play());

    fake_mod_errors.clear();
    // Deliberately not a multiple of 16: the heap has to begin at 0x1240, the next multiple, which
    // puts the first block at 0x810012F0.
    fake_mod_data_size = 0x1234;
    ASSERT_TRUE(vantor::begin_game("retry.game"));
    EXPECT_TRUE(play());
    ASSERT_TRUE(view.ran);
    EXPECT_EQ(mod_start_seen, 0x81000000u);
    EXPECT_EQ(view.first_heap_block, 0x81001240u + first_heap_block_offset) << "16-byte aligned after the mod data";
    EXPECT_EQ(view.word_318, 0x00800000u);
    EXPECT_EQ(vantor::game_state(), vantor::game_state_start_requested);
}

// A quit that arrives while a start is failing must still end the thread:
// left idle, it would wait for a choice that never comes.
TEST_F(GameStartStep, QuitDuringAFailingStartEndsTheThread) {
    register_game("quit.while.failing", romfixture::minimum_bootable_size, "aesk");
    fake_mod_errors = {{"broken_mod", static_cast<vantor::mods::ModLoadError>(3), ""}};
    quit_while_loading_mods = true;
    ASSERT_TRUE(vantor::begin_game("quit.while.failing"));
    // The same mod error on its own makes play return false; the quit turns the result into true,
    // so the thread ends.
    EXPECT_TRUE(play());
    EXPECT_EQ(vantor::game_state(), vantor::game_state_quit_before_start);
    EXPECT_FALSE(view.ran);
}

// A quit ends the Game Start Thread without touching RDRAM, also when it
// races a choice that was already made.
class GameStartQuit : public GameStartStep, public ::testing::WithParamInterface<bool> {};

// Covers a quit with and without a choice already made; in both cases the quit has to win.
TEST_P(GameStartQuit, EndsTheThreadWithoutStarting) {
    register_game("quit.game", romfixture::minimum_bootable_size);
    if (GetParam()) {
        ASSERT_TRUE(vantor::begin_game("quit.game"));
    }
    vantor::request_exit();
    EXPECT_TRUE(play());
    EXPECT_FALSE(view.ran);
    // A real start leaves 1 in this word, so the 0 shows that the start did not get as far as
    // writing low memory.
    EXPECT_EQ(read_u32(0x80000300u), 0u);
    EXPECT_EQ(read_u32(entry_vram), 0u);
    EXPECT_TRUE(shown_messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Quits, GameStartQuit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AfterTheChoice" : "BeforeAnyChoice"; });

#ifdef CODE_MODS
// The real loader behind play_selected_game: mods enabled through the
// runtime's wrappers in the user folder's "mods".
fs::path built_mod(const std::string& name) { return mod_fixtures::built_mods(CODE_MODS).at(name); }

TEST_F(GameStartStep, EnabledCodeModsArePlacedBeforeTheHeapOrStopTheStart) {
    register_game("mods.game", romfixture::minimum_bootable_size, "aesk");
    // Must come before the copies, as copy_file does not create the folder it writes to.
    vantor::prepare_mod_folders();
    fs::copy_file(built_mod("exporter"), vantor::mods_folder_path() / "exporter.vtm");
    fs::copy_file(built_mod("replacer_twin"), vantor::mods_folder_path() / "replacer_twin.vtm");
    // Comes after the copies and before the first enable, so that the loader knows the mods by
    // name.
    vantor::rescan_mod_folder();

    // The replaced function lies past the end of this game's only section.
    vantor::set_mod_enabled("replacer_twin", true);
    ASSERT_TRUE(vantor::begin_game("mods.game"));
    // Without the third argument, play_selected_game uses the real mod loader instead of
    // fake_load_mods.
    EXPECT_FALSE(vantor::play_selected_game(rdram, &ctx));
    EXPECT_EQ(vantor::game_state(), vantor::game_state_idle);
    ASSERT_FALSE(shown_messages().empty());
    // The section is named by its image offset, 0x1000, and the function by its address:
    // 0x80000400 plus the section's 0x200 bytes is 0x80000600, the first address outside it.
    EXPECT_EQ(shown_messages().back(),
              "Error loading mods:\n\nreplacer_twin: " +
                  vantor::mods::mod_load_error_to_string(vantor::mods::ModLoadError::FailedToLoadCode) + " (" +
                  vantor::mods::code_mod_load_error_to_string(vantor::mods::CodeModLoadError::InvalidFunctionReplacement) +
                  ":section: 0x1000 func: 0x80000600)\n");

    // The mod that stopped the first start has to be off, or the second would fail in the same
    // way.
    vantor::set_mod_enabled("replacer_twin", false);
    vantor::set_mod_enabled("exporter", true);
    ASSERT_TRUE(vantor::begin_game("mods.game"));
    EXPECT_TRUE(vantor::play_selected_game(rdram, &ctx));
    ASSERT_TRUE(view.ran);
    // The exporter's code starts the mod area; the heap begins behind it.
    EXPECT_NE(read_u32(0x81000000u), 0u);
    // The heap must begin more than 0x400 bytes into the mod area, so the mod's size was really
    // counted.
    EXPECT_GT(view.first_heap_block, 0x81000400u + first_heap_block_offset);
    // Taking off the header offset gives the heap's start, which is the address that has to be a
    // multiple of 16; the block itself need not be checked.
    EXPECT_EQ((view.first_heap_block - first_heap_block_offset) % 16, 0u);
}
#endif

}  // namespace
