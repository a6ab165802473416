/*
 * Keeps a native model of the game's task system, to be run alongside the translated code and
 * compared with it. Handles index slots_, which form doubly linked lists; a slot may point to a
 * task record, and a record remembers in links the slots that point to it. Records come from a
 * free stack and their data blocks from two pools of pages. create, send and end change these
 * together, and differences compares the result with the tables in RDRAM. Even the order in which
 * things are freed matters, because it decides which handle, record and block comes next.
 */
#include "aesk_testing/translated/task_model.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "records/game_tasks.h"
#include "halden/translated.h"

namespace translated::testing {

using namespace translated::records;

namespace {

constexpr int slot_count = 2048;
constexpr int record_count = 192;
// Includes the task's own slot and its place in list 0, which leaves fourteen for other lists.
constexpr std::uint32_t max_links = 16;

// Pool 0 serves tasks with the small-data flag and has 64 blocks to a page; pool 1 serves the rest
// and has 32.
int pool_of(std::uint32_t flags) { return (flags & task_flag_small_data) != 0 ? 0 : 1; }
int blocks_of(int pool) { return pool == 0 ? 64 : 32; }

}  // namespace

void TaskModel::init() {
    slots_.assign(slot_count, {});
    for (int i = 0; i < slot_count; ++i) {
        slots_[i].next = static_cast<std::uint32_t>(i + 1);
        slots_[i].prev = static_cast<std::uint32_t>(i - 1) & 0xFFFF;
    }
    // Slots 0 and 1 are never handed out: they stand at the two ends of the list of all tasks. The
    // free list starts at 2, leaving 2046 slots.
    free_head_ = 2;
    slots_[0] = {-1, 1, none};
    slots_[1] = {-1, none, none};
    slots_[2].prev = none;
    slots_[slot_count - 1].next = none;
    records_.assign(record_count, {});
    free_stack_.clear();
    // The back of the vector is the top of the stack, so the first task created gets record 191.
    for (int i = 0; i < record_count; ++i) free_stack_.push_back(i);
    pages_.clear();
    page_address_.clear();
    current_[0] = current_[1] = -1;
}

// Pops the head of the free list. The slot keeps its old next, so callers have to set its fields
// before using it.
std::uint32_t TaskModel::take_slot() {
    const std::uint32_t h = free_head_;
    if (h == none) return none;
    free_head_ = slots_[h].next;
    if (free_head_ != none) slots_[free_head_].prev = none;
    return h;
}

// Joins the two neighbours but leaves the slot's own fields alone. Call it before free_slot, which
// overwrites next and prev.
void TaskModel::unlink(std::uint32_t h) {
    const Slot s = slots_[h];
    if (s.next != none) slots_[s.next].prev = s.prev;
    if (s.prev != none) slots_[s.prev].next = s.next;
}

// The slot goes to the head of the free list, so the handle freed last is the first to be given
// out again.
void TaskModel::free_slot(std::uint32_t h) {
    slots_[h].next = free_head_;
    if (free_head_ != none) slots_[free_head_].prev = h;
    slots_[h].prev = none;
    slots_[h].record = -1;
    free_head_ = h;
}

// Gives out a slot that stands in no list. With a record it is also entered in that record's
// links, but the slot's own record field stays -1 for the caller to set; with -1 it serves as a
// bare list head.
std::uint32_t TaskModel::take(int record) {
    if (record >= 0 && records_[record].links.size() >= max_links) return none;
    const std::uint32_t h = take_slot();
    if (h == none) return none;
    slots_[h] = {-1, none, none};
    if (record >= 0) records_[record].links.push_back(h);
    return h;
}

// Adds a slot for the record to a list kept from high priority to low, with a newcomer ahead of
// its equals. Linking 20 into 30, 20, 10 passes 30, stops at the old 20 and goes in between them.
std::uint32_t TaskModel::link(std::uint32_t list, int record) {
    if (list == none) return none;
    // Tested before a slot is taken, so a refused link uses up nothing.
    if (record >= 0 && records_[record].links.size() >= max_links) return none;
    const std::uint32_t p = record >= 0 ? records_[record].priority : 0;
    const std::uint32_t h = take_slot();
    if (h == none) return none;
    std::uint32_t q = list;
    for (std::uint32_t cur = list; cur != none; cur = slots_[cur].next) {
        const int other = slots_[cur].record;
        // Slots without a record are passed over and q stays put. In an empty list 0 both end
        // slots are skipped, so the new slot lands right after 0 and before 1.
        if (other < 0) continue;
        if (p < records_[other].priority) {
            q = cur;
        } else {
            break;
        }
    }
    const std::uint32_t after = slots_[q].next;
    slots_[h].next = after;
    if (after != none) slots_[after].prev = h;
    slots_[h].prev = q;
    slots_[q].next = h;
    slots_[h].record = record;
    if (record >= 0) records_[record].links.push_back(h);
    return h;
}

// Takes one slot out of its list and out of the record's links. A handle the record does not hold
// is ignored.
void TaskModel::remove(std::uint32_t handle, int record) {
    if (handle == none) return;
    auto& links = records_[record].links;
    auto it = std::find(links.rbegin(), links.rend(), handle);
    if (it == links.rend()) return;
    // Turns the reverse iterator into a forward one at the same element; base() alone would point
    // one past it.
    links.erase(std::next(it).base());
    unlink(handle);
    free_slot(handle);
}

// Frees the slots from handle to the end of its list. The tasks themselves live on and lose only
// these links.
void TaskModel::release(std::uint32_t handle) {
    for (std::uint32_t cur = handle; cur != none;) {
        // Read before the slot is freed, because free_slot makes next point into the free list.
        const std::uint32_t nx = slots_[cur].next;
        if (slots_[cur].record >= 0) {
            remove(cur, slots_[cur].record);
        } else {
            unlink(cur);
            free_slot(cur);
        }
        cur = nx;
    }
}

std::uint32_t TaskModel::new_list(std::uint32_t task) {
    const int r = task == none ? -1 : slots_[task].record;
    if (r < 0) return none;
    const std::uint32_t head = take(-1);
    if (head == none) return none;
    link(head, r);
    return head;
}

int TaskModel::record_of(std::uint32_t handle) const { return handle == none ? -1 : slots_[handle].record; }

// Looks at just the one slot after handle, and gives none if that slot has no record.
std::uint32_t TaskModel::following(std::uint32_t handle) const {
    if (handle == none || slots_[handle].next == none) return none;
    const int r = slots_[slots_[handle].next].record;
    return r < 0 ? none : records_[r].own;
}

std::uint32_t TaskModel::first_with_record(std::uint32_t h) const {
    while (h != none && slots_[h].record < 0) h = slots_[h].next;
    return h;
}

// Puts the cursor on slot m and remembers the next two slots, which cursor_next needs to notice
// changes. m must have a record; a null cursor is allowed when only the handle is wanted.
std::uint32_t TaskModel::settle(Cursor* c, std::uint32_t m) const {
    if (c != nullptr) {
        const std::uint32_t n = slots_[m].next;
        *c = {m, n, n == none ? none : slots_[n].next};
    }
    return records_[slots_[m].record].own;
}

std::uint32_t TaskModel::cursor_start(std::uint32_t handle, Cursor* cursor) const {
    if (handle == none) return none;
    const std::uint32_t n = first_with_record(handle);
    return n == none ? none : settle(cursor, n);
}

std::uint32_t TaskModel::cursor_next(Cursor& c) const {
    if (c.current == none || c.next == none) return none;
    // The current slot may have been freed or moved since the last step. The walk goes on only if
    // the remembered next slot still has the same neighbour behind it. With A, B, C and the cursor
    // on A, ending A still leads to B, but if B was freed too, its next no longer matches and the
    // walk ends.
    if (slots_[c.current].next != c.next) {
        if (slots_[c.next].next != c.after) return none;
        if (c.after != none && slots_[c.after].prev != c.next) return none;
    }
    const std::uint32_t m = first_with_record(c.next);
    return m == none ? none : settle(&c, m);
}

// Starts from the tail of list 0, so the idle task of lowest priority goes first. Tasks in the
// middle of a message are passed over.
void TaskModel::end_last_idle() {
    for (std::uint32_t h = slots_[1].prev; h != none; h = slots_[h].prev) {
        const int r = slots_[h].record;
        if (r >= 0 && records_[r].busy == 0) {
            end(h);
            return;
        }
    }
}

void TaskModel::push_record(int r) { free_stack_.push_back(r); }

// Undoes a create that failed halfway. The handler is not told, since the task has not yet
// received a message.
void TaskModel::discard(int r) {
    for (auto it = records_[r].links.rbegin(); it != records_[r].links.rend(); ++it) {
        unlink(*it);
        free_slot(*it);
    }
    records_[r].links.clear();
    push_record(r);
}

// Builds a task in fixed steps: record, own slot, place in list 0, data block, first message. A
// step that fails gives back what the earlier ones took and returns none.
std::uint32_t TaskModel::create(std::uint32_t flags, std::uint32_t priority, std::uint32_t argument,
                                std::uint32_t first_message) {
    if (free_stack_.empty()) {
        for (std::uint32_t h = slots_[1].prev; h != none; h = slots_[h].prev) {
            const int r = slots_[h].record;
            if (r >= 0 && records_[r].busy == 0) {
                end(h);
                break;
            }
        }
    }
    // Tested again, as there may have been no idle task to end, and the handler of an ended task
    // could have used the record itself.
    if (free_stack_.empty()) return none;
    const int r = free_stack_.back();
    free_stack_.pop_back();
    Record& rec = records_[r];
    // Cut to the widths of the game's fields, 16 bits for flags and 8 for priority, or the
    // comparison would differ on the upper bits.
    rec.flags = flags & 0xFFFF;
    rec.priority = priority & 0xFF;
    rec.busy = 0;
    rec.links.clear();
    rec.page = -1;
    rec.heap_data = false;
    rec.object_cleared = true;
    const std::uint32_t own = take(r);
    if (own == none) {
        push_record(r);
        return none;
    }
    records_[r].own = own;
    slots_[own].record = r;
    if (link(0, r) == none) {
        discard(r);
        return none;
    }
    allocate_block(r);
    if ((records_[r].flags & task_flag_heap_data) == 0 && records_[r].page < 0) {
        discard(r);
        return none;
    }
    // The own slot has no next, so the message reaches this task alone. Its handler may already
    // end the task, yet the handle is returned all the same.
    send(own, first_message, argument);
    return own;
}

// Delivers to each task from handle to the end of the list; an own handle is a list of one.
// Handlers may change the list during the walk, so the next slot is chosen after each delivery.
void TaskModel::send(std::uint32_t handle, std::uint32_t message, std::uint32_t argument) {
    for (std::uint32_t cur = handle; cur != none;) {
        const int r = slots_[cur].record;
        if (r < 0) {
            cur = slots_[cur].next;
            continue;
        }
        // While busy is not 0, end only marks the task instead of freeing it. The count, rather
        // than a flag, covers sends nested inside a handler.
        records_[r].busy = (records_[r].busy + 1) & 0xFF;
        std::uint32_t nx;
        if ((records_[r].flags & task_flag_kill_pending) != 0) {
            nx = slots_[cur].next;
        } else {
            const std::uint32_t next_before = slots_[cur].next, prev_before = slots_[cur].prev;
            const std::uint32_t result = handler(r, message & 0xFFFF, argument);
            if (result == 0) {
                nx = none;
            } else if (slots_[cur].prev == prev_before) {
                nx = slots_[cur].next;
            } else if (next_before != none && slots_[next_before].prev == prev_before) {
                nx = next_before;
            } else {
                nx = none;
            }
        }
        records_[r].busy = (records_[r].busy - 1) & 0xFF;
        // Carries out an end that was put off while the task was busy, once the outermost delivery
        // returns. The slot walked may have been freed by then, in which case the own handle is
        // used.
        if (records_[r].busy == 0 && (records_[r].flags & task_flag_kill_pending) != 0) {
            end(slots_[cur].record == r ? cur : records_[r].own);
        }
        cur = nx;
    }
}

void TaskModel::end(std::uint32_t handle) {
    if (handle == none) return;
    const int r = slots_[handle].record;
    if (r < 0) return;
    if (records_[r].busy != 0) {
        records_[r].flags |= task_flag_kill_pending;
        return;
    }
    records_[r].object_cleared = true;
    // Makes an end of the same task from inside its end handler merely set the pending flag,
    // instead of running the handler again.
    records_[r].busy = 1;
    handler(r, task_msg_end, 0);
    records_[r].busy = 0;
    release_block(r);
    // Read after the handler has run, so links it added or dropped are counted. Freeing runs
    // backwards: for links 5 and 6, 6 goes first and 5 ends up as the free head, ready for the
    // next create.
    const std::vector<std::uint32_t> links = records_[r].links;
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        unlink(*it);
        free_slot(*it);
    }
    push_record(r);
}

// Ends tasks one at a time until all 192 records are free. It must not be called from a handler,
// since a busy task cannot be ended and the loop would not finish.
void TaskModel::teardown() {
    while (free_stack_.size() < static_cast<std::size_t>(record_count)) end_last_idle();
    pages_.clear();
    page_address_.clear();
    current_[0] = current_[1] = -1;
}

// Swaps two neighbours in a pool's page list, where a must come directly before b: before, a, b,
// after becomes before, b, a, after. If a was the head, b becomes current_.
void TaskModel::swap_pages(int pool, int a, int b) {
    const int before = pages_[a].toward, after = pages_[b].away;
    pages_[b].toward = before;
    pages_[b].away = a;
    pages_[a].toward = b;
    pages_[a].away = after;
    if (before >= 0) {
        pages_[before].away = b;
    } else {
        current_[pool] = b;
    }
    if (after >= 0) pages_[after].toward = a;
}

// Takes a block from the pool's current page and makes a new page only when no listed page has a
// free block. top is the index of the last free entry, so a fresh small page starts at 63 and
// gives out block 63 first.
void TaskModel::allocate_block(int r) {
    Record& rec = records_[r];
    if ((rec.flags & task_flag_heap_data) != 0) return;
    const int pool = pool_of(rec.flags);
    int p = current_[pool];
    if (p < 0) {
        Page page;
        for (int k = 0; k < 64; ++k) page.stack[k] = static_cast<std::uint8_t>(k);
        page.top = blocks_of(pool) - 1;
        page.pool = pool;
        pages_.push_back(page);
        p = static_cast<int>(pages_.size()) - 1;
        current_[pool] = p;
    }
    Page& page = pages_[p];
    const int t = page.top;
    rec.block_index = page.stack[t];
    rec.page = p;
    page.top = t - 1;
    // A page with no free blocks leaves the list, so current_ never leads to a full one. Both its
    // links become -1, which release_block uses to recognise it.
    if (page.top == -1) {
        const int before = page.toward, after = page.away;
        if (before >= 0) {
            pages_[before].away = after;
        } else {
            current_[pool] = after;
        }
        if (after >= 0) pages_[after].toward = before;
        pages_[p].toward = pages_[p].away = -1;
        return;
    }
    const int before = page.toward;
    // Pages with fewer free blocks move towards the head, so nearly full pages are filled up
    // first.
    if (before >= 0 && pages_[p].top < pages_[before].top) swap_pages(pool, before, p);
}

void TaskModel::release_block(int r) {
    Record& rec = records_[r];
    // Data from the heap belongs to no page, so only the mark is cleared.
    if ((rec.flags & task_flag_heap_data) != 0) {
        rec.heap_data = false;
        return;
    }
    if (rec.page >= 0) {
        const int pool = pool_of(rec.flags);
        const int p = rec.page;
        const int t = pages_[p].top + 1;
        pages_[p].stack[t] = static_cast<std::uint8_t>(rec.block_index);
        pages_[p].top = t;
        const int after = pages_[p].away;
        // The page now has more free blocks than the one behind it, so it moves one place away
        // from the head.
        if (after >= 0 && t > pages_[after].top) {
            // No neighbours and a top that has just risen from -1 to 0 mean the page was full and
            // out of the list, so it returns as the head. A sole page still in the list would have
            // a top of at least 1.
            swap_pages(pool, p, after);
        } else if (after < 0 && pages_[p].toward < 0 && t == 0) {
            const int old = current_[pool];
            pages_[p].away = old;
            if (old >= 0) pages_[old].toward = p;
            current_[pool] = p;
        }
    }
    rec.page = -1;
    rec.flags &= task_flags_kept_on_release;
}

// Gives the own handles of records not on the free stack, in record order and not in order of
// creation.
std::vector<std::uint32_t> TaskModel::live_tasks() const {
    std::vector<bool> is_free(record_count, false);
    for (int r : free_stack_) is_free[r] = true;
    std::vector<std::uint32_t> out;
    for (int r = 0; r < record_count; ++r) {
        if (!is_free[r]) out.push_back(records_[r].own);
    }
    return out;
}

// Compares the model with the game's tables and returns one line per difference, or an empty
// string if they agree. Only the first 12 are written out; the rest are counted.
std::string TaskModel::differences(std::uint8_t* rdram) {
    std::ostringstream out;
    const auto u32 = [&](std::uint32_t a) { return mips::load_u32(rdram, mips::addr(a)); };
    const auto u16 = [&](std::uint32_t a) { return static_cast<std::uint32_t>(mips::load_u16(rdram, mips::addr(a))); };
    const auto u8 = [&](std::uint32_t a) { return static_cast<std::uint32_t>(mips::lbu(rdram, mips::addr(a))); };
    const std::uint32_t table = u32(GameTaskGlobals::slot_table);
    const std::uint32_t storage = u32(GameTaskGlobals::records);
    // Turns a record index into the address the game would hold, with -1 as the null word 0.
    const auto record_at = [&](int r) { return r < 0 ? 0u : storage + GameTaskRecord::size * static_cast<std::uint32_t>(r); };
    int shown = 0;
    // Names are made only for what differs: this runs after every step.
    const auto differ = [&](const char* what, long index, std::uint32_t model, std::uint32_t game) {
        // shown rises only on a mismatch, as the first test cuts the second short, and it keeps
        // rising past 12 so that the total is right.
        if (model == game || shown++ >= 12) return;
        out << what;
        if (index >= 0) out << " " << index;
        out << ": model 0x" << std::hex << model << ", game 0x" << game << std::dec << "\n";
    };
    differ("free slot head", -1, free_head_, u16(GameTaskGlobals::free_slot_head));
    for (int h = 0; h < slot_count; ++h) {
        const std::uint32_t s = table + GameTaskSlot::size * h;
        differ("record word of slot", h, record_at(slots_[h].record), u32(s + GameTaskSlot::record));
        differ("next of slot", h, slots_[h].next, u16(s + GameTaskSlot::next));
        differ("prev of slot", h, slots_[h].prev, u16(s + GameTaskSlot::prev));
    }
    const std::uint32_t stack = u32(GameTaskGlobals::free_records);
    // An empty stack gives 0xFFFFFFFF, the same bits as the game's -1.
    differ("free-record top", -1, static_cast<std::uint32_t>(free_stack_.size()) - 1, u32(GameTaskGlobals::free_record_top));
    for (std::size_t i = 0; i < free_stack_.size(); ++i) {
        differ("free-record stack entry", static_cast<long>(i), record_at(free_stack_[i]), u32(stack + 4 * static_cast<std::uint32_t>(i)));
    }
    // Pages, matched to addresses as they first appear.
    const auto address_of_page = [&](int p, std::uint32_t seen) {
        // The model has no addresses for its pages. The first address seen for a page is kept, and
        // later comparisons must find the same one.
        auto it = page_address_.find(p);
        if (it == page_address_.end()) it = page_address_.emplace(p, seen).first;
        return it->second;
    };
    for (int pool = 0; pool < 2; ++pool) {
        std::uint32_t page = u32(pool == 0 ? GameTaskGlobals::small_pool : GameTaskGlobals::large_pool);
        int p = current_[pool];
        for (int position = 0; p >= 0 || page != 0; ++position) {
            const char* present = pool == 0 ? "small pool page present at" : "large pool page present at";
            const char* address = pool == 0 ? "small pool page address at" : "large pool page address at";
            const char* top = pool == 0 ? "small pool page top at" : "large pool page top at";
            const char* entry = pool == 0 ? "small pool page stack entry of page" : "large pool page stack entry of page";
            // Ends the walk when one list is shorter than the other, or when the game's pointer
            // cannot be followed. The limit on position stops a list that loops.
            if (p < 0 || page == 0 || !mips::in_rdram(mips::addr(page), GameTaskDataPage::size) || position > 64) {
                differ(present, position, p >= 0, page != 0);
                break;
            }
            differ(address, position, address_of_page(p, page), page);
            differ(top, position, static_cast<std::uint32_t>(pages_[p].top) & 0xFF, u8(page + GameTaskDataPage::top));
            // Entries above top belong to blocks in use and may hold old values, so they are not
            // compared.
            for (int k = 0; k <= pages_[p].top; ++k) {
                // Page position and entry share one number: entry 7 of page 1 shows as 107. Links
                // of tasks below are numbered the same way.
                differ(entry, position * 100 + k, pages_[p].stack[k], u8(page + GameTaskDataPage::free_stack + k));
            }
            p = pages_[p].away;
            page = u32(page + GameTaskDataPage::away);
        }
    }
    std::vector<bool> is_free(record_count, false);
    for (int r : free_stack_) is_free[r] = true;
    for (int r = 0; r < record_count; ++r) {
        // A free record keeps leftovers from its last task, which have no meaning to compare.
        if (is_free[r]) continue;
        const Record& rec = records_[r];
        const std::uint32_t a = record_at(r);
        const long t = static_cast<long>(rec.own);
        differ("flags of task", t, rec.flags, u16(a + GameTaskRecord::flags));
        differ("own handle of task", t, rec.own, u16(a + GameTaskRecord::own));
        differ("priority of task", t, rec.priority, u8(a + GameTaskRecord::priority));
        differ("busy count of task", t, rec.busy, u8(a + GameTaskRecord::busy));
        differ("link count of task", t, static_cast<std::uint32_t>(rec.links.size()), u8(a + GameTaskRecord::link_count));
        for (std::size_t i = 0; i < rec.links.size(); ++i) {
            differ("a link of task", t * 100 + static_cast<long>(i), rec.links[i], u16(a + GameTaskRecord::links + 2 * static_cast<std::uint32_t>(i)));
        }
        const std::uint32_t data = u32(a + GameTaskRecord::data);
        if ((rec.flags & task_flag_heap_data) != 0) {
            // Only whether a block is held is compared, as the model does not know where the heap
            // puts it.
            differ("heap block held by task", t, rec.heap_data, data != 0);
        } else if (rec.page >= 0) {
            const std::uint32_t shift = pool_of(rec.flags) == 0 ? GameTaskDataPage::small_shift : GameTaskDataPage::large_shift;
            differ("block index of task", t, rec.block_index, u8(a + GameTaskRecord::block_index));
            // Works back from the data pointer to the start of its page by taking off the page
            // header and the blocks before this one. The result must be the address already known
            // for the page.
            const std::uint32_t page = data - GameTaskDataPage::blocks - (rec.block_index << shift);
            differ("block page of task", t, address_of_page(rec.page, page), page);
        } else {
            differ("data word of task", t, 0, data);
        }
    }
    if (shown > 12) out << "(" << shown - 12 << " more)\n";
    return out.str();
}

}  // namespace translated::testing
