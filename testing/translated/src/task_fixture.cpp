/*
 * Runs the translated task system inside emulated RDRAM and gives tests short calls to drive it
 * and look into it. SetUp binds a single native handler at handler_vram; start_tasks then prepares
 * the heap and the task tables, after which create, send and end call the translated routines.
 * Messages come back through handler, which logs them in deliveries and asks on_message for the
 * result. The reading helpers fetch slots and records from RDRAM on each call, so they show the
 * state of that moment.
 */
#include "aesk_testing/translated/task_fixture.h"

#include "heap/heap.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "tasks/tasks.h"
#include "veskor/threads.h"
#include "halden/sections.h"

namespace translated::testing {

using namespace translated::records;

// The handler is bound as a plain function pointer and has no this, so it finds the running test
// here. It is null outside SetUp and TearDown.
TaskTest* TaskTest::active_ = nullptr;

void TaskTest::SetUp() {
    RdramTest::SetUp();
    // The heap's lock is a message queue; marked game-side, a test's thread
    // gets its token at once.
    veskor::mark_game_side_thread();
    active_ = this;
    // Tasks hold a console address as their handler. This binding makes that address lead to the
    // native function below.
    vantor::bind_function_address(handler_vram, handler);
}

void TaskTest::TearDown() {
    active_ = nullptr;
    RdramTest::TearDown();
}

void TaskTest::start_heap() {
    write_u32(boot_config_pointer, BootConfig::address);
    write_u32(BootConfig::address + BootConfig::flags, BootConfig::flag_single_framebuffer);
    set_args({0, 0, arena_start, arena_end});
    call(func_80002550);
}

// The heap is set up before the two task calls, so the task code finds it already in place.
void TaskTest::start_tasks() {
    start_heap();
    call(func_80035930);
    call(func_80037124);
}

void TaskTest::handler(std::uint8_t*, RegisterContext* ctx) {
    TaskTest& t = *active_;
    const auto record = mips::lo32(ctx->r[mips::a0]);
    const auto message = mips::lo32(ctx->r[mips::a1]);
    const auto argument = mips::lo32(ctx->r[mips::a2]);
    // Logged before on_message runs. If on_message sends further messages, those deliveries follow
    // this one in the list.
    t.deliveries.push_back({t.own_of(record), message, argument});
    // Without on_message the result is 1. A result of 0 would end the walk of a send along its
    // list.
    const std::uint32_t result = t.on_message ? t.on_message(record, message, argument) : 1;
    ctx->r[mips::v0] = mips::sx32(result);
}

std::uint32_t TaskTest::call_v0(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
    set_args(args);
    call(fn);
    return v0();
}

// The parameters are not in register order: a0 takes the handler, a1 the argument, a2 the flags
// and a3 the priority.
std::uint32_t TaskTest::create(std::uint32_t priority, std::uint32_t flags, std::uint32_t argument) {
    return call_v0(func_800373BC, {handler_vram, argument, flags, priority});
}

void TaskTest::send(std::uint32_t handle, std::uint32_t message, std::uint32_t argument) {
    call_v0(func_80035CAC, {handle, message, argument});
}

void TaskTest::end(std::uint32_t handle) { call_v0(func_80036144, {handle}); }

std::uint32_t TaskTest::slot(std::uint32_t h) const {
    return read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * h;
}
std::uint32_t TaskTest::record_of(std::uint32_t h) const { return read_u32(slot(h) + GameTaskSlot::record); }
std::uint32_t TaskTest::next_of(std::uint32_t h) const { return read_u16(slot(h) + GameTaskSlot::next); }
std::uint32_t TaskTest::prev_of(std::uint32_t h) const { return read_u16(slot(h) + GameTaskSlot::prev); }
std::uint32_t TaskTest::free_head() const { return read_u16(GameTaskGlobals::free_slot_head); }
// Signed because the value is the index of the top entry: with no free record left it is -1.
std::int32_t TaskTest::free_record_top() const {
    return static_cast<std::int32_t>(read_u32(GameTaskGlobals::free_record_top));
}

// Follows next from h, with h itself first. The size limit ends the walk on a list that loops,
// leaving one more entry than there are slots.
std::vector<std::uint32_t> TaskTest::chain(std::uint32_t h) const {
    std::vector<std::uint32_t> out;
    for (; h != none && out.size() <= GameTaskSlotTable::slot_count; h = next_of(h)) out.push_back(h);
    return out;
}

// Matches chain position by position. A slot without a record, such as a list head, appears as
// none.
std::vector<std::uint32_t> TaskTest::tasks_along(std::uint32_t h) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t s : chain(h)) out.push_back(record_of(s) == 0 ? none : own_of(record_of(s)));
    return out;
}

std::vector<std::uint32_t> TaskTest::links_of(std::uint32_t record) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < read_u8(record + GameTaskRecord::link_count); ++i) {
        out.push_back(read_u16(record + GameTaskRecord::links + 2 * i));
    }
    return out;
}

std::uint32_t TaskTest::own_of(std::uint32_t record) const { return read_u16(record + GameTaskRecord::own); }
std::uint32_t TaskTest::busy_of(std::uint32_t record) const { return read_u8(record + GameTaskRecord::busy); }
std::uint32_t TaskTest::flags_of(std::uint32_t record) const { return read_u16(record + GameTaskRecord::flags); }

// Writes a hit record at the address and returns its sender, a task newly created with priority
// 20, so the sender handle names a real task. The amount is cut to 16 bits.
std::uint32_t TaskTest::write_shot_hit(std::uint32_t at, std::uint32_t amount) {
    const std::uint32_t shot = create(20);
    write_u16(at + records::HitRecord::sender, static_cast<std::uint16_t>(shot));
    write_u16(at + records::HitRecord::owner, none);
    write_u16(at + records::HitRecord::kind, 7);
    write_u16(at + records::HitRecord::amount, static_cast<std::uint16_t>(amount));
    write_u32(at + records::HitRecord::detail, 0);
    return shot;
}

}  // namespace translated::testing
