#pragma once
// The cameras' tests: the task system running (watch lists and blocker
// lists are task lists), the camera world's stand-ins bound with the
// missions overlay resident, the game data planted and the views set up as
// a mission starts them; GLM doubles for what the tests compute.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
// GLM's euler-angle helpers are among its extensions.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_fixture.h"
#include "camera/camera.h"
#include "math/math.h"
#include "halden/sections.h"

namespace camera_test {

using namespace translated::records;
using D = translated::testing::CameraGameData;

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class CameraTest : public translated::testing::TaskTest {
protected:
    void SetUp() override {
        world.add_stand_ins(stand_ins);
        binder_ = std::make_unique<translated::testing::CodeBinder>(world.entries(stand_ins));
        binder_->install();
        binder_->bind_overlay(translated::records::missions_overlay);
        TaskTest::SetUp();
        start_tasks();
        translated::testing::plant_camera_game_data(rdram);
        // No shot has made the list of solid objects yet.
        write_u16(CameraGlobals::camera_blocker_list, none);
        set_args({});
        call(func_8004745C);
        stand_ins.clear();
    }

public:
    static constexpr std::uint32_t preset(std::uint32_t slot) { return PresetCameraBank::at(0, slot); }
    static constexpr std::uint32_t special(std::uint32_t slot) { return SpecialCameraBank::at(0, slot); }
    static constexpr std::uint32_t view = CameraViewRecord::address;
    // Matrices the tests' cameras hang from.
    static constexpr std::uint32_t anchor_at = 0x80600000u;
    static constexpr std::uint32_t target_at = 0x80600040u;

protected:

    std::uint32_t current() const { return read_u32(view + CameraViewRecord::current_camera); }
    void make_current(std::uint32_t c) { write_u32(view + CameraViewRecord::current_camera, c); }

    glm::dvec3 vec(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void set_vec(std::uint32_t a, glm::dvec3 v) {
        write_float(a, float(v.x));
        write_float(a + 4, float(v.y));
        write_float(a + 8, float(v.z));
    }
    // The game's rows R[i][j] as GLM's columns: m[j][i].
    glm::dmat3 rotation(std::uint32_t m) const {
        glm::dmat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[j][i] = read_float(m + 4 * (3 * i + j));
        return r;
    }
    void set_matrix(std::uint32_t m, const glm::dmat3& r, glm::dvec3 t) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) write_float(m + 4 * (3 * i + j), float(r[j][i]));
        set_vec(m + 36, t);
    }
    void set_flags(std::uint32_t c, std::uint32_t flags) { write_u16(c + CameraRecord::flags, flags); }
    void set_kind(std::uint32_t c, std::uint32_t kind, std::uint32_t mode) {
        write_u16(c + CameraRecord::kind, kind);
        write_u16(c + CameraRecord::mode, mode);
    }
    float field(std::uint32_t c, std::uint32_t f) const { return read_float(c + f); }
    void set_field(std::uint32_t c, std::uint32_t f, float v) { write_float(c + f, v); }

    void place(std::uint32_t c, float dt) {
        set_args({c, bits(dt)});
        call(func_800446B4);
    }
    void frame(float dt) {
        ctx.f[12].fl = dt;
        call(func_80046D90);
    }

    // Names of the logged stand-in calls, those in `only` if given.
    std::vector<std::string> calls(std::initializer_list<const char*> only = {}) const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) {
            bool keep = only.size() == 0;
            for (const char* n : only) keep = keep || c.name == n;
            if (keep) out.push_back(c.name);
        }
        return out;
    }
    std::size_t count(const char* name) const {
        std::size_t n = 0;
        for (const auto& c : stand_ins.log()) n += c.name == name;
        return n;
    }

    translated::testing::CameraWorld world;
    translated::testing::StandIns stand_ins;

private:
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

}  // namespace camera_test
