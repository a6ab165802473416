#pragma once
// One game-thread session for a benchmark program: the game's heap and job
// list are set up on a driver game thread, which then runs each piece of
// work the benchmark hands it while the benchmark's own thread waits and
// keeps the time. The console OS services start once per process, so every
// benchmark of a program shares the one session.
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "aesk_testing/translated/system_cart_support.h"

namespace system_bench {

class GameSession : public system_test::CartTest {
public:
    // Places the fixture files into the cartridge image.
    using Build = std::function<void(romfixture::ImageBuilder&)>;

    // The session of this program, started on first use with the image and
    // the set-up that runs on the driver thread before any work.
    static GameSession& get(Build build, std::function<void(GameSession&)> setup) {
        static Owner owner;
        if (!owner.session) {
            // The test framework's bookkeeping must outlive the session's end.
            ::testing::UnitTest::GetInstance();
            owner.session.reset(new GameSession(std::move(build)));
            owner.session->begin(std::move(setup));
        }
        return *owner.session;
    }

    // Runs work on the driver game thread and returns once it is done.
    void on_game_thread(std::function<void()> work) {
        work_ = std::move(work);
        work_ready_.signal();
        work_done_.wait();
    }

    // The fixture's accessors and calling form, for the work.
    using CartTest::call;
    using CartTest::call_v0;
    using CartTest::create_job;
    using CartTest::start_file_system;
    using CartTest::read_bytes;
    using CartTest::read_u32;
    using CartTest::set_args;
    using CartTest::set_stack_arg;
    using CartTest::v0;
    using CartTest::write_bytes;
    using CartTest::write_cstring;
    using CartTest::write_u32;

    void TestBody() override {}

private:
    struct Owner {
        std::unique_ptr<GameSession> session;
        ~Owner() {
            if (session) session->end();
        }
    };

    explicit GameSession(Build build) : build_(std::move(build)) {}

    void build(romfixture::ImageBuilder& image) override { build_(image); }

    void begin(std::function<void(GameSession&)> setup) {
        SetUp();
        start(make(1, 10, [this, setup = std::move(setup)] {
            set_args({0, 0, system_test::arena_start, system_test::arena_end});
            call(func_80002550);
            call(func_80007330);
            setup(*this);
            work_done_.signal();
            for (;;) {
                work_ready_.wait();
                if (!work_) finish();
                work_();
                work_done_.signal();
            }
        }));
        work_done_.wait();
    }

    void end() {
        work_ = nullptr;
        work_ready_.signal();
        if (!wait_finished()) std::fprintf(stderr, "[aesk] the benchmark's game thread did not finish\n");
        TearDown();
    }

    Build build_;
    std::function<void()> work_;
    moodycamel::LightweightSemaphore work_ready_;
    moodycamel::LightweightSemaphore work_done_;
};

}  // namespace system_bench
