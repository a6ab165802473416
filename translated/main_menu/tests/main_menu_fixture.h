#pragma once
// The main menu's tests: the pictures' RDRAM (a game heap, texture memory
// and slots, the picture templates) with overlay 1 bound by address, the
// routines not written yet standing in from their contracts, and the calls
// of landed routines the test watches noted into the same log through the
// function trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/frontend_harness.h"
#include "common/game_hooks.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "halden/translated.h"
#include "main_menu/main_menu.h"
#include "pictures/tests/pictures_fixture.h"
#include "records/addresses.h"
#include "records/collision.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/text.h"
#include "text/text.h"

namespace main_menu_test {

using namespace translated::records;
using translated::testing::StandInCall;

// The ease curve as the MIPS reference transcribes it: 2t^2 up to the knee
// 0.5, then 1 - 2(1 - t)^2, clamped to 0..1.
inline void plant_ease_curve(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    using translated::records::PathData;
    translated::testing::plant(rdram, {float_datum(PathData::ease_clamp, 1.0f, "the reference's clamp"),
                                       float_datum(PathData::ease_knee, 0.5f, "the reference's knee"),
                                       float_datum(PathData::ease_end, 1.0f, "the reference's end")});
}

// A resident string table of `count` entries at 0x80540000: the given
// texts, every other one "#<index>".
inline void plant_string_table(std::uint8_t* rdram, std::uint32_t count,
                               const std::vector<std::pair<std::uint32_t, std::string>>& texts) {
    constexpr std::uint32_t strings_at = 0x80540000u;
    std::vector<std::string> all(count);
    for (std::uint32_t i = 0; i < count; ++i) all[i] = "#" + std::to_string(i);
    for (const auto& [i, text] : texts) all.at(i) = text;
    std::uint32_t at = 2 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        mips::sh(rdram, mips::addr(strings_at + 2 * i), at);
        for (std::size_t c = 0; c <= all[i].size(); ++c)
            mips::sb(rdram, mips::addr(strings_at + at + static_cast<std::uint32_t>(c)), c < all[i].size() ? static_cast<std::uint8_t>(all[i][c]) : 0);
        at += static_cast<std::uint32_t>(all[i].size()) + 1;
    }
    mips::sw(rdram, mips::addr(string_block), strings_at);
    mips::sh(rdram, mips::addr(string_count), count);
}

// Base: a front-end harness, on plain RDRAM or on game threads.
template <class Base>
class MainMenuOn : public Base {
protected:
    using Base::rdram;
    using Base::stand_ins;

    static constexpr float bar_scale = 2.5f, bar_alpha = 255.0f, bar_levels = 8.0f, bar_shadow = 0.75f;
    static constexpr float slot_text_alpha = 200.0f, wheel_angle = 0.375f;

    void SetUp() override {
        Base::SetUp();
        using translated::testing::float_datum;
        using D = MainMenuImageData;
        translated::testing::plant(
            rdram, {float_datum(D::wheel_angle, wheel_angle, "an angle no other field holds"),
                    float_datum(D::bar_shadow, bar_shadow, "a thickness no other field holds"),
                    float_datum(D::bar_scale, bar_scale, "a scale no other field holds"),
                    float_datum(D::bar_alpha, bar_alpha, "a fade of 1 fully opaque"),
                    float_datum(D::bar_threshold, 2147483648.0f, "2^31 of the unsigned conversion"),
                    float_datum(D::bar_levels, bar_levels, "eight levels fill the bar"),
                    float_datum(D::slot_text_alpha, slot_text_alpha, "an alpha no other constant gives"),
                    float_datum(D::slot_text_threshold, 2147483648.0f, "2^31 of the unsigned conversion")});
        own_ = this;
        vantor::install_function_trace_hook(on_routine);
    }
    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        own_ = nullptr;
        Base::TearDown();
    }

    // The landed routines whose calls join the log while body runs: their
    // registers as the fixture's context holds them, or only their names
    // for calls made on other game threads.
    template <class Body>
    void watching(std::vector<std::string> names, Body body) {
        watched_ = std::move(names);
        vantor::function_trace_mode = 1;
        body();
        vantor::function_trace_mode = 0;
        watched_.clear();
    }
    std::uint32_t watched_call(GeneratedFunction* fn, std::vector<std::string> names,
                               std::initializer_list<std::uint32_t> args, std::initializer_list<std::uint32_t> stack = {}) {
        std::uint32_t v = 0;
        watching(std::move(names), [&] { v = this->call_v0(fn, args, stack); });
        return v;
    }

    // A resident string table of `count` entries: the given texts, every
    // other one "#<index>".
    void plant_strings(std::uint32_t count, const std::vector<std::pair<std::uint32_t, std::string>>& texts) {
        plant_string_table(rdram, count, texts);
    }

    std::vector<StandInCall> calls_of(const std::string& name) const {
        std::vector<StandInCall> out;
        for (const StandInCall& c : stand_ins.log())
            if (c.name == name) out.push_back(c);
        return out;
    }

private:
    static void on_routine(const char* name) {
        MainMenuOn* t = own_;
        if (t == nullptr) return;
        if (std::find(t->watched_.begin(), t->watched_.end(), name) == t->watched_.end()) return;
        t->stand_ins.note(name, t->rdram, &t->ctx);
    }

    static inline MainMenuOn* own_ = nullptr;
    std::vector<std::string> watched_;
};

using MainMenuTest = MainMenuOn<translated::testing::FrontendHarnessOn<pictures_test::PicturesTest>>;


// Base: a fixture on the menu text's planted fonts with overlay 1 made
// resident and three profile slots whose current profile's texts go into
// items 0 to 3: slot profile_slot in front (rotation 2), its title
// number profile_title, no profile records.
template <class Base>
class WithProfileTexts : public Base {
protected:
    static constexpr std::uint32_t profile_slot = 1;
    static constexpr std::uint32_t profile_title = 16;  // text 182

    void SetUp() override {
        Base::SetUp();
        RegisterContext overlay{};
        overlay.r[mips::a0] = 1;
        translated::support::keep_lookup_in_step_with_overlay(nullptr, &overlay);
        this->write_u32(current_overlay, 1);
        using F = FrontendSlot;
        // The counts line the texts routine rebuilds goes into the fonts' list.
        this->write_u32(FrontendScene::list, Base::list_at);
        sdk_test::plant_format_image(this->rdram);
        this->write_u8(ProfileCarousel::rotation, 2);
        const char* names[F::count] = {"AAB", "BAB", "CAB"};
        for (std::uint32_t i = 0; i < F::count; ++i) {
            this->write_cstring(F::at(i) + F::name, names[i]);
            this->write_u32(F::at(i) + F::profile, 0);
            this->write_u8(F::at(i) + F::title, i == profile_slot ? profile_title : 0);
        }
    }
    void TearDown() override {
        translated::support::forget_registered_overlay();
        Base::TearDown();
    }
    // The texts items 0 to 3 take: the front slot's name and title, then
    // the names of the two slots after it.
    std::vector<std::uint32_t> profile_texts() {
        using F = FrontendSlot;
        return {F::at(profile_slot) + F::name, this->run(func_8004D09C, {166 + profile_title}),
                F::at((profile_slot + 1) % 3) + F::name, F::at((profile_slot + 2) % 3) + F::name};
    }
};

}  // namespace main_menu_test
