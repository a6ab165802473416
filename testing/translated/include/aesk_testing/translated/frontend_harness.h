#pragma once
// Tests of the front end's screens (overlays 1 and 2): the game's routines
// bound by address with recording stand-ins for those not written yet,
// and a frame cap: a screen that never ends stops the test with a message
// naming the cap instead of hanging it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/routine_support.h"
#include "records/addresses.h"

namespace translated::testing {

// Base: the RDRAM fixture, or one on game threads for screens that run the
// frame cycle.
template <class Base>
class FrontendHarnessOn : public Base {
public:
    // Frames a screen may take before the test gives up on it.
    static constexpr std::uint32_t default_frame_cap = 600;

protected:
    // The table goes once the base has stopped anything that could still
    // call by address.
    void TearDown() override {
        Base::TearDown();
        binder_.reset();
    }

    // Makes the table with the stand-ins added so far and leaves the
    // overlay resident as load_overlay does.
    void bind(std::uint32_t overlay = 1) {
        install_binder(overlay);
        this->write_u32(records::current_overlay, overlay);
    }
    // The same without RDRAM, for a fixture whose own set-up binds routines
    // by address (game threads): before that set-up, which resets RDRAM.
    void install_binder(std::uint32_t overlay) {
        binder_ = std::make_unique<CodeBinder>(stand_ins.entries());
        binder_->install();
        binder_->bind_overlay(overlay);
    }

    // A stand-in whose every call is one frame of the screen under test:
    // after frame_cap of them the test stops.
    void add_frame(StandInSpec spec) {
        StandInAct own = std::move(spec.act);
        spec.act = [this, own](std::uint8_t* rdram, StandInRegisters& regs) {
            count_frame();
            if (own) own(rdram, regs);
        };
        stand_ins.add(std::move(spec));
    }

    std::uint32_t frames() const { return frames_; }

    // The log as names, in call order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) out.push_back(c.name);
        return out;
    }

    std::uint32_t frame_cap = default_frame_cap;
    StandIns stand_ins;

    // One frame of the screen under test: after frame_cap of them the test stops.
    void count_frame() {
        if (++frames_ > frame_cap) {
            vantor::testing::send_stdout_to_stderr();
            translated::support::stop("front-end test", "screen still running at the frame cap", frame_cap);
        }
    }

private:
    std::unique_ptr<CodeBinder> binder_;
    std::uint32_t frames_ = 0;
};

using FrontendHarness = FrontendHarnessOn<vantor::testing::RdramTest>;

}  // namespace translated::testing
