#pragma once
// A model of the game's task system kept apart from RDRAM: slots, records,
// the free-record stack and the data-block pages, with the operations of the
// task routines. A test runs the same operations on both and compares them
// after each: slot chains, link arrays, free chain, free-record stack, page
// lists and, through its handler, the order of handler calls.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace translated::testing {

class TaskModel {
public:
    static constexpr std::uint32_t none = 0xFFFF;

    // Every delivery: the task's record index, the message and its argument;
    // returns the handler's v0.
    std::function<std::uint32_t(int record, std::uint32_t message, std::uint32_t argument)> handler;

    // The slot table and record pool inits.
    void init();

    std::uint32_t take(int record);                             // func_800359C8, record -1 for none
    std::uint32_t link(std::uint32_t list, int record);         // func_80035A54
    void remove(std::uint32_t handle, int record);              // func_80035BA0
    void release(std::uint32_t handle);                         // func_80036498
    std::uint32_t new_list(std::uint32_t task);                 // func_80037558
    int record_of(std::uint32_t handle) const;                  // func_8003750C, -1 for none
    std::uint32_t following(std::uint32_t handle) const;        // func_800375E8
    struct Cursor {
        std::uint32_t current = none, next = none, after = none;
    };
    std::uint32_t cursor_start(std::uint32_t handle, Cursor* cursor) const;  // func_80036FF8
    std::uint32_t cursor_next(Cursor& cursor) const;                         // func_800362C4
    void end_last_idle();                                                     // func_8003765C
    std::uint32_t create(std::uint32_t flags, std::uint32_t priority, std::uint32_t argument,
                         std::uint32_t first_message);  // func_800373BC / func_8003726C
    void send(std::uint32_t handle, std::uint32_t message, std::uint32_t argument);  // func_80035CAC
    void end(std::uint32_t handle);                                                 // func_80036144
    void teardown();                                                                // func_800371A8

    // A heap-data task's handler took (or gave back) its own block.
    void set_heap_data(int record, bool held) { records_[record].heap_data = held; }

    // Live tasks by own handle, in record order.
    std::vector<std::uint32_t> live_tasks() const;
    bool busy(int record) const { return records_[record].busy != 0; }
    std::uint32_t own_of(int record) const { return records_[record].own; }
    std::uint32_t next_of(std::uint32_t h) const { return slots_[h].next; }
    std::uint32_t flags_of(int record) const { return records_[record].flags; }
    const std::vector<std::uint32_t>& links_of(int record) const { return records_[record].links; }

    // What differs between the model and the task system in RDRAM; empty
    // when they agree. Pages are matched to their heap addresses as they
    // first appear.
    std::string differences(std::uint8_t* rdram);

private:
    struct Slot {
        int record = -1;
        std::uint32_t next = none, prev = none;
    };
    struct Record {
        std::uint32_t flags = 0, own = none, priority = 0, busy = 0, block_index = 0;
        int page = -1;  // the data block's page, -1 for none
        bool heap_data = false;
        bool object_cleared = true;
        std::vector<std::uint32_t> links;
    };
    struct Page {
        int top = 0;
        std::uint8_t stack[64] = {};
        int toward = -1, away = -1;
        int pool = 0;
    };

    std::uint32_t take_slot();
    void unlink(std::uint32_t h);
    void free_slot(std::uint32_t h);
    std::uint32_t first_with_record(std::uint32_t h) const;
    std::uint32_t settle(Cursor* c, std::uint32_t m) const;
    void push_record(int r);
    void discard(int r);
    void allocate_block(int r);
    void release_block(int r);
    void swap_pages(int pool, int a, int b);

    std::vector<Slot> slots_;
    std::uint32_t free_head_ = none;
    std::vector<Record> records_;
    std::vector<int> free_stack_;
    std::vector<Page> pages_;
    int current_[2] = {-1, -1};  // small, large
    std::map<int, std::uint32_t> page_address_;
};

}  // namespace translated::testing
