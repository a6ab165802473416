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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_fixture.h"
#include "camera/camera.h"
#include "heap/heap.h"
#include "math/math.h"
#include "speech_queue/speech_queue.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "tasks/tasks.h"
#include "halden/sections.h"

namespace camera_test {

using namespace translated::records;
using D = translated::testing::CameraGameData;

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A record as it is when a routine starts, the first time after watch():
// what a camera start leaves before the switch places and aims it.
struct Watched {
    std::string routine;
    std::uint32_t address = 0;
    std::vector<std::uint32_t> words;
    bool seen = false;
    std::uint32_t word(std::uint32_t offset) const { return words.at(offset / 4); }
    std::uint32_t u16(std::uint32_t offset) const { return (word(offset & ~3u) >> ((offset & 2) ? 0 : 16)) & 0xFFFF; }
    float f(std::uint32_t offset) const { return std::bit_cast<float>(word(offset)); }
    glm::dvec3 vec(std::uint32_t offset) const { return {f(offset), f(offset + 4), f(offset + 8)}; }
};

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
        world.plant_terrain(rdram);
        // No shot has made the list of solid objects yet.
        write_u16(CameraGlobals::camera_blocker_list, none);
        // The screen of a low-resolution mission, which the views take.
        write_u16(BootConfig::address + BootConfig::width, 320);
        write_u16(BootConfig::address + BootConfig::height, 224);
        set_args({});
        call(func_8004745C);
        // The level a mission runs in, without entries until a test plants some.
        plant_level({});
        stand_ins.clear();
        unpublish();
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
    // The listener's two position copies hold a mark no camera stands at;
    // published() once the listener reset has copied the current camera's
    // position into both since.
    static glm::dvec3 unpublished() { return {-7777, -7777, -7777}; }
    void unpublish() {
        set_vec(CameraGlobals::camera_position_copies, unpublished());
        set_vec(CameraGlobals::camera_position_copies_second, unpublished());
    }
    // Compared as bits: a camera placed at NaN publishes NaN.
    bool published() const {
        const std::uint32_t at = current() + CameraRecord::translation;
        if (vec(at) == unpublished()) return false;
        return read_bytes(CameraGlobals::camera_position_copies, 12) == read_bytes(at, 12) &&
               read_bytes(CameraGlobals::camera_position_copies_second, 12) == read_bytes(at, 12);
    }
    std::size_t count(const char* name) const {
        std::size_t n = 0;
        for (const auto& c : stand_ins.log()) n += c.name == name;
        return n;
    }

    void TearDown() override {
        stop_watching();
        TaskTest::TearDown();
    }

public:
    static inline Watched watched;
    static inline std::uint8_t* watched_rdram = nullptr;
    static void on_routine(const char* name) {
        if (watched.seen || watched_rdram == nullptr || watched.routine != name) return;
        watched.seen = true;
        for (std::uint32_t k = 0; k < watched.words.size(); ++k) {
            watched.words[k] = mips::load_u32(watched_rdram, mips::addr(watched.address + 4 * k));
        }
    }
    void watch(const char* routine, std::uint32_t address, std::uint32_t size = CameraRecord::size) {
        watched = Watched{routine, address, std::vector<std::uint32_t>(size / 4, 0), false};
        watched_rdram = rdram;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }
    void stop_watching() {
        if (watched_rdram == nullptr) return;
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        watched_rdram = nullptr;
    }

    // The game's random numbers from a planted seed, in the order its
    // routine gives them.
    struct Draws {
        std::uint32_t seed;
        std::uint32_t next() {
            seed *= 0xA8351D63u;
            return (seed >> 6) & 0x7FFF;
        }
        std::uint32_t next7() { return next() & 0x7F; }
    };
    // A named entry of the level: what the scripted camera reads of it.
    struct LevelEntry {
        std::string name;
        std::uint16_t kind = 0;
        std::uint16_t task = translated::records::no_task;
        glm::dvec3 position{0}, angles{0};
        float duration = 0;
        std::string target = "-", follow = "";
        std::optional<std::int32_t> follow_offset{};  // in place of the follow-up name's own offset
    };
    static constexpr std::uint32_t name_at = 0x80610000u;

protected:
    Draws plant_seed(std::uint32_t seed) {
        write_u32(random_seed, seed);
        return {seed};
    }

    // A level file in a heap block holding the entries, its named-entry
    // table and their names, made the current level. Addresses of the
    // entries and of each name text (entries' own, targets', follow-ups')
    // land in `at`.
    std::map<std::string, std::uint32_t> at;
    std::uint32_t plant_level(const std::vector<LevelEntry>& entries) {
        std::map<std::uint32_t, std::vector<std::size_t>> buckets;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::uint32_t h = 0xFFFF;
            for (unsigned char c : entries[i].name) h = (h & 0xFFFF) * 33 + c;
            buckets[h & 0xFF].push_back(i);
        }
        std::uint32_t size = LevelFile::header_size + NamedEntryTable::size;
        for (const auto& [b, list] : buckets) size += NamedEntryTable::pair_size * static_cast<std::uint32_t>(list.size() + 1);
        const std::uint32_t records_at = size;
        size += CameraEntry::size * static_cast<std::uint32_t>(entries.size());
        const std::uint32_t text_at = size;
        for (const LevelEntry& e : entries) size += static_cast<std::uint32_t>(e.name.size() + e.target.size() + e.follow.size() + 3);
        size = (size + 15) & ~15u;
        const std::uint32_t file = call_v0(func_800020C0, {size, 0});
        write_bytes(file, std::vector<std::uint8_t>(size, 0));
        const std::uint32_t table = file + LevelFile::header_size;
        write_u32(file + LevelFile::named_entries, table);
        std::uint32_t text = file + text_at;
        const auto put_text = [&](const std::string& t) {
            const std::uint32_t a = text;
            write_cstring(a, t);
            text += static_cast<std::uint32_t>(t.size() + 1);
            return a;
        };
        std::vector<std::uint32_t> names(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const LevelEntry& e = entries[i];
            const std::uint32_t r = file + records_at + CameraEntry::size * static_cast<std::uint32_t>(i);
            at[e.name] = r;
            names[i] = put_text(e.name);
            at[e.name + ".name"] = names[i];
            write_u16(r + CameraEntry::kind, e.kind);
            write_u16(r + CameraEntry::task, e.task);
            set_vec(r + CameraEntry::position, e.position);
            set_vec(r + CameraEntry::angles, e.angles);
            write_float(r + CameraEntry::duration, e.duration);
            const std::uint32_t target = put_text(e.target), follow = put_text(e.follow);
            at[e.name + ".target"] = target;
            at[e.name + ".follow"] = follow;
            write_u32(r + CameraEntry::target_name, target - r);
            write_u32(r + CameraEntry::follow_name, e.follow_offset ? static_cast<std::uint32_t>(*e.follow_offset) : follow - r);
        }
        std::uint32_t pairs = table + NamedEntryTable::size;
        for (const auto& [b, list] : buckets) {
            write_u32(table + NamedEntryTable::bucket(b), pairs);
            for (std::size_t i : list) {
                write_u32(pairs + NamedEntryTable::record, at[entries[i].name]);
                write_u32(pairs + NamedEntryTable::name, names[i]);
                pairs += NamedEntryTable::pair_size;
            }
            write_u32(pairs + NamedEntryTable::record, NamedEntryTable::end_mark);
            pairs += NamedEntryTable::pair_size;
        }
        write_u32(ObjectGrid::address + ObjectGrid::level, file);
        return file;
    }
    // A name outside the level, for the routines to look up.
    std::uint32_t name(const std::string& text) {
        write_cstring(name_at, text);
        return name_at;
    }

    // A task whose object (its record's instance word) is the record at
    // `object`: its matrix at object + 0x28.
    std::uint32_t task_with_object(std::uint32_t object) {
        const std::uint32_t h = create(3);
        write_u32(record_of(h) + GameTaskRecord::instance, object);
        return h;
    }

    translated::testing::CameraWorld world;
    translated::testing::StandIns stand_ins;

private:
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

}  // namespace camera_test
