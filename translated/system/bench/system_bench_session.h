#pragma once
// One game-thread session for a benchmark program: the game's heap and job
// list are set up on a driver game thread, which then runs each piece of
// work the benchmark hands it while the benchmark's own thread waits and
// keeps the time. The console OS services start once per process, so every
// benchmark of a program shares the one session.
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include "aesk_testing/translated/system_cart_support.h"

namespace system_bench {

// The driver game thread and the hand-over of work, over any fixture of a
// game-thread cartridge test.
template <typename Fixture>
class SessionOn : public Fixture {
public:
    // Runs work on the driver game thread and returns once it is done.
    void on_game_thread(std::function<void()> work) {
        work_ = std::move(work);
        work_ready_.signal();
        work_done_.wait();
    }

    // The fixture's accessors and calling form, for the work.
    using Fixture::call;
    using Fixture::call_v0;
    using Fixture::create_job;
    using Fixture::start_file_system;
    using Fixture::read_bytes;
    using Fixture::read_u32;
    using Fixture::set_args;
    using Fixture::set_stack_arg;
    using Fixture::v0;
    using Fixture::write_bytes;
    using Fixture::write_cstring;
    using Fixture::write_u32;

    void TestBody() override {}

protected:
    // The one session S of the program, made by `make` and started with the
    // set-up that runs on the driver thread before any work.
    template <typename S>
    static S& the_session(std::function<S*()> make, std::function<void(S&)> setup) {
        struct Owner {
            std::unique_ptr<S> session;
            ~Owner() {
                if (session) session->end();
            }
        };
        static Owner owner;
        if (!owner.session) {
            // The test framework's bookkeeping must outlive the session's end.
            ::testing::UnitTest::GetInstance();
            owner.session.reset(make());
            S* s = owner.session.get();
            owner.session->begin([s, setup = std::move(setup)] { setup(*s); });
        }
        return *owner.session;
    }

private:
    void begin(std::function<void()> setup) {
        this->SetUp();
        // By its full name: a fixture may have a start of its own.
        this->veskor::testing::GameThreadTest::start(this->make(1, 10, [this, setup = std::move(setup)] {
            this->set_args({0, 0, system_test::arena_start, system_test::arena_end});
            this->call(func_80002550);
            this->call(func_80007330);
            setup();
            work_done_.signal();
            for (;;) {
                work_ready_.wait();
                if (!work_) this->finish();
                work_();
                work_done_.signal();
            }
        }));
        work_done_.wait();
    }

    void end() {
        work_ = nullptr;
        work_ready_.signal();
        if (!this->wait_finished()) std::fprintf(stderr, "[aesk] the benchmark's game thread did not finish\n");
        this->TearDown();
    }

    std::function<void()> work_;
    moodycamel::LightweightSemaphore work_ready_;
    moodycamel::LightweightSemaphore work_done_;
};

// The session on a plain fixture cartridge.
class GameSession : public SessionOn<system_test::CartTest> {
public:
    // Places the fixture files into the cartridge image.
    using Build = std::function<void(romfixture::ImageBuilder&)>;

    static GameSession& get(Build build, std::function<void(GameSession&)> setup) {
        return the_session<GameSession>([&build] { return new GameSession(std::move(build)); }, std::move(setup));
    }

private:
    explicit GameSession(Build build) : build_(std::move(build)) {}
    void build(romfixture::ImageBuilder& image) override { build_(image); }

    Build build_;
};

// A session's word writes in the form the planters of game tables take.
struct Planter {
    GameSession& s;
    void write_bytes(std::uint32_t at, const void* data, std::size_t n) { s.write_bytes(at, data, n); }
    void write_float(std::uint32_t at, float v) { s.write_u32(at, std::bit_cast<std::uint32_t>(v)); }
    void write_double(std::uint32_t at, double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        s.write_u32(at, static_cast<std::uint32_t>(bits >> 32));
        s.write_u32(at + 4, static_cast<std::uint32_t>(bits));
    }
};

}  // namespace system_bench
