#pragma once
// Tests of the front end's screens (overlays 1 and 2): the game's routines
// bound by address with recording stand-ins for those not written yet,
// controller 0's pad scripted frame by frame, and a frame cap: a screen
// that never ends stops the test with a message naming the cap instead of
// hanging it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "records/addresses.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/menu_support.h"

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
        if (scripted_ == this) {
            translated::support::game_hooks().rdp_sample = translated::support::zero_rdp_sample;
            scripted_ = nullptr;
        }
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
    // after frame_cap of them the test stops. Given a reason, it stands in
    // for a routine that has landed.
    void add_frame(StandInSpec spec, std::string landed_reason = {}) {
        StandInAct own = std::move(spec.act);
        spec.act = [this, own](std::uint8_t* rdram, StandInRegisters& regs) {
            count_frame();
            if (own) own(rdram, regs);
        };
        if (landed_reason.empty()) {
            stand_ins.add(std::move(spec));
        } else {
            stand_ins.add_in_place_of_landed(std::move(spec), std::move(landed_reason));
        }
    }

    // Controller 0 as the screen's polls find it, one input word (buttons
    // and stick bits) per poll in turn, the last repeating, with the stick
    // bytes taken as they are and a direction past 60 of them. Each frame
    // the screen submits counts as one, and the next word is in place for
    // the poll after it: the submission's counter sample is where it
    // changes.
    void script_pads(std::vector<std::uint32_t> words) {
        using translated::testing::double_datum;
        using translated::testing::float_datum;
        using namespace records;
        plant(this->rdram, {float_datum(PadStickData::left, -60.0f, "a stick well left"),
                            float_datum(PadStickData::right, 60.0f, "a stick well right"),
                            float_datum(PadStickData::down, -60.0f, "a stick well down"),
                            float_datum(PadStickData::up, 60.0f, "a stick well up"),
                            double_datum(PadStickData::scale_x, 1.0, "the stick byte as it is"),
                            double_datum(PadStickData::scale_y, 1.0, "the stick byte as it is")});
        this->write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
        pads_ = std::move(words);
        if (pads_.empty()) pads_.push_back(0);
        put_pad(pads_.front());
        scripted_ = this;
        translated::support::game_hooks().rdp_sample = [](std::uint8_t* rdram, RegisterContext* ctx) {
            translated::support::zero_rdp_sample(rdram, ctx);
            scripted_->count_frame();
            scripted_->put_pad(scripted_->pads_[std::min<std::size_t>(scripted_->frames(), scripted_->pads_.size() - 1)]);
        };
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
    void put_pad(std::uint32_t word) {
        using namespace records;
        using W = PadButtonWords;
        const auto stick = [&](std::uint32_t plus, std::uint32_t minus) {
            return static_cast<std::uint8_t>((word & plus) != 0 ? 100 : (word & minus) != 0 ? -100 : 0);
        };
        this->write_u16(controller_state_block + PadCopy::buttons, static_cast<std::uint16_t>(word & W::buttons));
        this->write_u8(controller_state_block + PadCopy::stick_x, stick(W::stick_right, W::stick_left));
        this->write_u8(controller_state_block + PadCopy::stick_y, stick(W::stick_up, W::stick_down));
        this->write_u8(controller_state_block + PadCopy::valid, 1);
    }

    std::vector<std::uint32_t> pads_;
    static inline FrontendHarnessOn* scripted_ = nullptr;
    std::unique_ptr<CodeBinder> binder_;
    std::uint32_t frames_ = 0;
};

using FrontendHarness = FrontendHarnessOn<vantor::testing::RdramTest>;

}  // namespace translated::testing
