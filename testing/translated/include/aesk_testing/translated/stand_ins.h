#pragma once
// Recording stand-ins for routines that are not written yet: each is bound
// at the routine's address (main segment, or an overlay it is then resident
// in), logs its call in one log that every stand-in shares, and returns the
// results its script gives. Neighbours that exist are never stood in for:
// tests see them through what they write to RDRAM.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sections/code_sections.h"
#include "halden/context.h"

namespace translated::testing {

// Copies size bytes of the record whose address is in argument register
// a0 + arg (0..3) at the time of the call.
struct RecordCopy {
    int arg;
    std::uint32_t size;
};

struct StandInSpec {
    std::string name;
    std::uint32_t vram;
    Section section = section_main;
    std::uint32_t stack_words = 0;  // logged words from sp+16 up
    std::vector<RecordCopy> copies;
    // Results in turn, the last one repeating; none gives 0.
    std::vector<std::uint32_t> v0;
    std::vector<float> f0;
    // What the routine does to RDRAM, run after the call is logged and the
    // scripted results are set.
    std::function<void(std::uint8_t* rdram, RegisterContext* ctx)> act;
};

struct StandInCall {
    std::string name;
    std::uint32_t a[4];
    float f12;
    float f14;
    std::vector<std::uint32_t> stack;
    std::vector<std::vector<std::uint8_t>> records;
};

class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // The entry to hand a CodeBinder; main-segment ones may also be bound
    // at once with bind().
    FunctionEntry add(StandInSpec spec);
    std::vector<FunctionEntry> entries() const;
    // Binds every main-segment stand-in by address, for tests without a
    // CodeBinder.
    void bind() const;

    // A call that the test observes some other way (through a hook) joins
    // the same log.
    void note(std::string name, std::uint8_t* rdram, RegisterContext* ctx);

    const std::vector<StandInCall>& log() const { return log_; }
    // "name(a0, a1, ...)" with as many arguments as given, for traces.
    std::vector<std::string> trace(int args = 3) const;
    void clear() { log_.clear(); }

    static constexpr std::size_t capacity = 64;

    // Called by the bound functions.
    void run(std::size_t index, std::uint8_t* rdram, RegisterContext* ctx);

private:
    struct Entry {
        StandInSpec spec;
        std::size_t calls = 0;
    };
    StandInCall record(const std::string& name, std::uint8_t* rdram, RegisterContext* ctx, const StandInSpec* spec) const;

    std::vector<Entry> entries_;
    std::vector<StandInCall> log_;
};

}  // namespace translated::testing
