// The task system against its shadow model: a random stream of operations,
// handlers that act inside walks, and a comparison after every operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/task_fixture.h"
#include "aesk_testing/translated/task_model.h"
#include "heap/heap.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using translated::testing::TaskModel;
using D = translated::testing::TaskTest::Delivery;

// The SplitMix64 step: it spreads neighbouring inputs over all 64 bits, and the unsigned overflow
// is intended. It keeps no state, so the same input gives game and model the same draw.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Both create functions index this with `% 5`, so that number has to change together with the
// list.
constexpr std::uint32_t flag_choices[] = {0, task_flag_small_data, task_flag_heap_data, 0x20, task_flag_small_data | 0x40};
// Where the game's cursor lives in RDRAM; the model keeps its own in a TaskModel::Cursor.
constexpr std::uint32_t cursor_at = 0x80600000u;

// Runs each operation on the translated routines and on the model, then compares answers, handler
// calls and memory. This works only while both handlers make the same draws and choose from the
// same lists, so the operation number, call counter, depth, `live_` and `heads_` are shared by the
// two sides.
class TaskDifferential : public translated::testing::TaskTest {
protected:
    // What a handler does on one call, the same on both sides: drawn from
    // the operation's number and the call's place within it.
    struct Action {
        // From 0 to 23. Only 0 to 7 do anything, so about two calls in three simply answer 1.
        int kind;
        std::uint64_t roll;
    };
    Action action_for() {
        // Multiplying by 1000003 keeps the inputs of different operations apart for as long as one
        // operation makes fewer calls than that. The first call of operation 2 mixes 2000006, the
        // next 2000007.
        const std::uint64_t roll = mix(op_ * 1000003u + call_++);
        return {static_cast<int>(roll % 24), roll >> 8};
    }

    std::uint32_t pick(const std::vector<std::uint32_t>& from, std::uint64_t roll) const {
        // An empty list gives `none`, which sending and ending ignore, so callers need no check of
        // their own for those.
        return from.empty() ? none : from[roll % from.size()];
    }

    std::uint32_t record_index(std::uint32_t record) const {
        // Turns the game's record address into the index the model uses: with records of 60 bytes,
        // an address 120 past the start is index 2. The address must lie in the record array, as
        // the subtraction is unsigned.
        return (record - read_u32(GameTaskGlobals::records)) / GameTaskRecord::size;
    }

    // The game side's handler.
    std::uint32_t game_handler(std::uint32_t r, std::uint32_t m, std::uint32_t arg) {
        // Logged before acting, so an outer call stands ahead of the calls it causes. The model's
        // handler logs at the same point.
        game_log_.push_back({own_of(r), m, arg});
        if (m == task_msg_create && (flags_of(r) & task_flag_heap_data) != 0) {
            // A task with this flag gets a heap block at its create message. The comparison with
            // the heap's baseline after a teardown shows whether such blocks were given back.
            write_u32(r + GameTaskRecord::data, call_v0(func_800020C0, {0x40, 0}));
        }
        // Drawn before the depth check, so calls that are too deep to act still advance the
        // counter, exactly as on the model's side.
        const Action a = action_for();
        // Limits the nesting: handlers act at three levels, and a call below those just answers 1.
        if (depth_ >= 3) return 1;
        ++depth_;
        std::uint32_t result = 1;
        const std::uint32_t self = own_of(r);
        switch (a.kind) {
        case 0: result = 0; break;
        case 1: end(self); break;
        case 2: end(pick(live_, a.roll)); break;
        case 3: send(pick(live_, a.roll), 9, arg + 1); break;
        // `depth_` has already been raised, so this holds only in the outermost handler. Sends to
        // whole lists from deeper levels would multiply the number of calls.
        case 4: if (depth_ < 2) send(pick(heads_, a.roll), 10, arg + 1); break;
        case 5: create_on_game(a.roll); break;
        case 6: call_v0(func_80035A54, {pick(heads_, a.roll), r}); break;
        case 7: {
            const auto links = links_of(r);
            // The first two links are the own slot and the run-list entry. Only an entry beyond
            // those is removed, so the task stays on the run list.
            if (links.size() > 2) call_v0(func_80035BA0, {links.back(), r});
            break;
        }
        default: break;
        }
        --depth_;
        return result;
    }

    // Mirrors game_handler case by case, with a record index in place of an address. A change to
    // one has to be made in the other, including the place of the draw, or the two streams drift
    // apart.
    std::uint32_t model_handler(int r, std::uint32_t m, std::uint32_t arg) {
        const std::uint32_t self = model_.own_of(r);
        model_log_.push_back({self, m, arg});
        if (m == task_msg_create && (model_.flags_of(r) & task_flag_heap_data) != 0) model_.set_heap_data(r, true);
        const Action a = action_for();
        if (depth_ >= 3) return 1;
        ++depth_;
        std::uint32_t result = 1;
        switch (a.kind) {
        case 0: result = 0; break;
        case 1: model_.end(self); break;
        case 2: model_.end(pick(live_, a.roll)); break;
        case 3: model_.send(pick(live_, a.roll), 9, arg + 1); break;
        case 4: if (depth_ < 2) model_.send(pick(heads_, a.roll), 10, arg + 1); break;
        case 5: create_on_model(a.roll); break;
        case 6: model_.link(pick(heads_, a.roll), r); break;
        case 7: {
            const std::vector<std::uint32_t> links = model_.links_of(r);
            if (links.size() > 2) model_.remove(links.back(), r);
            break;
        }
        default: break;
        }
        --depth_;
        return result;
    }

    std::uint32_t create_on_game(std::uint64_t roll) {
        // The roll is cut into argument, flags and priority. For 0x3105 the argument is 0x05, the
        // flag index 0x31 % 5 = 4 and the priority 3. create_on_model must cut it the same way,
        // although it passes the parts in another order.
        return call_v0(func_800373BC, {handler_vram, static_cast<std::uint32_t>(roll & 0xFF), flag_choices[(roll >> 8) % 5],
                                       static_cast<std::uint32_t>((roll >> 12) % 10)});
    }
    std::uint32_t create_on_model(std::uint64_t roll) {
        return model_.create(flag_choices[(roll >> 8) % 5], static_cast<std::uint32_t>((roll >> 12) % 10),
                             static_cast<std::uint32_t>(roll & 0xFF), task_msg_create);
    }

    void begin(std::uint64_t op) {
        op_ = op;
        call_ = 0;
        game_log_.clear();
        model_log_.clear();
        // Taken once, before either side runs, and left alone during the operation. Handlers
        // therefore pick from the same handles on both sides, including those of tasks that have
        // ended in the meantime.
        live_ = model_.live_tasks();
    }
    // Runs the same step on both sides: the game's first, then the model's,
    // with the handler draws started over so both see the same ones.
    template <typename Game, typename Model>
    void both(Game game, Model model) {
        call_ = 0;
        const std::uint32_t g = game();
        call_ = 0;
        const std::uint32_t m = model();
        // Only ever goes from true to false. ADD_FAILURE lets the step finish, and the assertion
        // at the end of the loop body then stops the run.
        results_agree_ &= g == m;
        if (g != m) ADD_FAILURE() << "step " << op_ << ": game answered " << g << ", model " << m;
    }

    TaskModel model_;
    // `heads_` begins with the run list, handle 0, which stays at index 0 throughout; the lists
    // made along the way follow it.
    std::vector<std::uint32_t> live_, heads_{0};
    std::vector<D> game_log_, model_log_;
    std::uint64_t op_ = 0, call_ = 0;
    int depth_ = 0;
    bool results_agree_ = true;
};

TEST_F(TaskDifferential, AHundredThousandRandomStepsAgreeWithTheModel) {
    start_heap();
    // Measured before the task system allocates anything, so that the use after a complete
    // teardown can be compared with it.
    const auto baseline = translated::testing::heap_use(rdram);
    call(func_80035930);
    call(func_80037124);
    model_.init();
    on_message = [this](std::uint32_t r, std::uint32_t m, std::uint32_t a) { return game_handler(r, m, a); };
    model_.handler = [this](int r, std::uint32_t m, std::uint32_t a) { return model_handler(r, m, a); };
    // The fixed seed gives the same stream on every run, so a step number in a failure message can
    // be reproduced.
    std::mt19937_64 rng(20261217);
    std::uint64_t delivered = 0, ended = 0, full = 0, teardowns = 0;
    constexpr std::uint64_t steps = 100000;
    for (std::uint64_t op = 0; op < steps; ++op) {
        begin(op);
        const std::uint64_t roll = rng();
        const int kind = static_cast<int>(roll % 100);
        const std::uint64_t r = roll >> 8;
        if (kind < 24) {
            both([&] { return create_on_game(r); }, [&] { return create_on_model(r); });
        } else if (kind < 44) {
            // Half the sends go to a list and half to a single task.
            const std::uint32_t to = (r & 1) ? pick(heads_, r >> 1) : pick(live_, r >> 1);
            const std::uint32_t message = 3 + static_cast<std::uint32_t>((r >> 20) % 2);
            both([&] { return call_v0(func_80035CAC, {to, message, 0}); }, [&] { model_.send(to, message, 0); return 1u; });
        } else if (kind < 54) {
            // One in four takes any slot number from 0 to 2047, which also hits free slots, list
            // heads and entries that are not a task's own slot.
            const std::uint32_t h = (r % 4 == 0) ? static_cast<std::uint32_t>((r >> 4) % 2048) : pick(live_, r >> 4);
            both([&] { end(h); return 0u; }, [&] { model_.end(h); return 0u; });
        } else if (kind < 64) {
            const std::uint32_t head = pick(heads_, r), task = pick(live_, r >> 16);
            // Linking needs a record, and with no live task there is none to pass.
            if (task == none) continue;
            both([&] { return call_v0(func_80035A54, {head, record_of(task)}); },
                 [&] { return model_.link(head, model_.record_of(task)); });
        } else if (kind < 69) {
            const std::uint32_t task = pick(live_, r);
            std::uint32_t made = none;
            both([&] { return made = call_v0(func_80037558, {0, task}); }, [&] { return model_.new_list(task); });
            // When no slot was left there is no new list, and `none` must not be remembered as a
            // head.
            if (made != none) heads_.push_back(made);
        } else if (kind < 74) {
            std::uint32_t made = none;
            both([&] { return made = call_v0(func_800359C8, {0}); }, [&] { return model_.take(-1); });
            if (made != none) heads_.push_back(made);
        } else if (kind < 81) {
            const std::uint32_t task = pick(live_, r);
            if (task == none) continue;
            const std::uint32_t rec = record_of(task);
            const auto links = links_of(rec);
            // An entry in a list of its own making, or a handle it may not
            // hold; the own slot and the run-list entry stay, so the
            // teardown still reaches every task.
            const std::uint32_t h = links.size() > 2 && (r >> 20) % 4 != 0 ? links[2 + (r >> 24) % (links.size() - 2)]
                                                                            : static_cast<std::uint32_t>((r >> 4) % 2048);
            // Slots 0 and 1 are the ends of the run list. A random number may hit them, the own
            // slot or the run-list entry, and those draws are dropped.
            if (h < 2 || (links.size() > 1 && h == links[1]) || h == links[0]) continue;
            both([&] { call_v0(func_80035BA0, {h, rec}); return 0u; },
                 [&] { model_.remove(h, static_cast<int>(record_index(rec))); return 0u; });
        } else if (kind < 84) {
            if (heads_.size() < 2) continue;
            // Starting at 1 keeps the run list's head from being released.
            const std::size_t i = 1 + r % (heads_.size() - 1);
            const std::uint32_t head = heads_[i];
            // The head is forgotten before the release, so that later picks do not treat its slot
            // as a list.
            heads_.erase(heads_.begin() + static_cast<std::ptrdiff_t>(i));
            both([&] { call_v0(func_80036498, {head}); return 0u; }, [&] { model_.release(head); return 0u; });
        } else if (kind < 92) {
            // A cursor walk over a list, removing the current entry now and then.
            const std::uint32_t head = pick(heads_, r);
            std::vector<std::uint32_t> game_seen, model_seen;
            TaskModel::Cursor c;
            std::uint32_t g = call_v0(func_80036FF8, {head, cursor_at});
            std::uint32_t m = model_.cursor_start(head, &c);
            // Ends as soon as either side has no further entry. The limit of 40 bounds the time
            // spent on long lists.
            for (int k = 0; g != none && m != none && k < 40; ++k) {
                game_seen.push_back(g);
                model_seen.push_back(m);
                if (mix(r + k) % 3 == 0) {
                    // The cursor's first halfword is its current entry. Removing that entry tests
                    // whether the next step still finds the way; run-list entries are spared so
                    // the task remains reachable.
                    const std::uint32_t cur = read_u16(cursor_at);
                    const std::uint32_t rec = record_of(cur);
                    if (links_of(rec).size() > 1 && links_of(rec)[1] != cur) {
                        call_v0(func_80035BA0, {cur, rec});
                        model_.remove(cur, static_cast<int>(record_index(rec)));
                    }
                }
                g = call_v0(func_800362C4, {cursor_at});
                m = model_.cursor_next(c);
            }
            // The last answers are compared too, which shows a side that ran out before the other.
            game_seen.push_back(g);
            model_seen.push_back(m);
            ASSERT_EQ(game_seen, model_seen) << "cursor walk at step " << op;
        } else if (kind < 95) {
            both([&] { call(func_8003765C); return 0u; }, [&] { model_.end_last_idle(); return 0u; });
        } else if (kind < 97) {
            const std::uint32_t h = pick(live_, r);
            const std::uint32_t following = call_v0(func_800375E8, {h});
            ASSERT_EQ(following, model_.following(h)) << "step " << op;
            // The game answers 0 for "no record" and the model a negative index, so only whether
            // there is a record is compared.
            ASSERT_EQ(call_v0(func_8003750C, {h}) != 0, model_.record_of(h) >= 0) << "step " << op;
        } else if (op % 101 == 0) {
            // Teardown and a fresh start, the heap back at its baseline.
            both([&] { call(func_800371A8); return 0u; }, [&] { model_.teardown(); return 0u; });
            call(func_80036FC8);
            // Any block a task or the task system itself failed to return would show here.
            ASSERT_EQ(translated::testing::heap_use(rdram), baseline) << "step " << op;
            call(func_80035930);
            call(func_80037124);
            model_.init();
            // The restart rebuilds the slot table, so handles of earlier lists mean nothing any
            // more.
            heads_ = {0};
        }
        // Checks the order of calls, nested ones included. The memory comparison below could not
        // see two calls that changed places without leaving a trace.
        ASSERT_EQ(game_log_, model_log_) << "the order of handler calls at step " << op;
        for (const D& d : game_log_) {
            ++delivered;
            if (d.message == task_msg_end) ++ended;
        }
        if (free_record_top() < 0) ++full;
        if (kind >= 97 && op % 101 == 0) ++teardowns;
        const std::string differences = model_.differences(rdram);
        // An empty string means the model found nothing in RDRAM that differs from its own state.
        // Stopping at the first difference names the operation that caused it.
        ASSERT_EQ(differences, "") << "at step " << op;
        ASSERT_TRUE(results_agree_);
    }
    // The stream reached what it is for: many calls and ends, a full record
    // pool (so creation reclaimed), and teardowns with tasks alive.
    std::printf("delivered %llu, ended %llu, steps with no record free %llu, teardowns %llu\n",
                static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(ended),
                static_cast<unsigned long long>(full), static_cast<unsigned long long>(teardowns));
    // These bounds keep the test from passing because little happened. Teardowns need a kind of 97
    // or more and a step divisible by 101: 991 such steps at 3 in 100 give about 30, well above
    // the 10 asked for.
    EXPECT_GT(delivered, steps / 2);
    EXPECT_GT(ended, steps / 10);
    EXPECT_GT(full, 0u);
    EXPECT_GT(teardowns, 10u);
}

}  // namespace
