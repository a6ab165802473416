/*
 * Turns a mission variable's number into an RDRAM address only after one shared range check has
 * accepted it. Each getter, setter and adder begins with that check and returns early when it
 * fails, so the address helpers never see a number outside the range. The two condition tests are
 * built on the getters and add the rule that 0 means no condition.
 */
#include "level_objects/mission_variables.h"

#include <cstdio>
#include <string>

#include "halden/reported_once.h"
#include "records/level_objects.h"

using translated::records::MissionVariables;

namespace translated::level_objects {

namespace {

// The variable's number when it names one; else the line, once per routine.
bool named(const char* routine, mips::gpr i, const char* kind) {
    // The compare is unsigned on the low 32 bits, so -1 arrives as 4294967295 and fails the upper
    // bound.
    const std::uint32_t n = mips::lo32(i);
    if (n >= 1 && n <= MissionVariables::count) return true;
    static vantor::ReportedOnce reported;
    // The key joins routine and kind: a routine can give one line for bytes and another for words,
    // but a second bad number of the same kind prints nothing.
    if (reported.first(std::string(routine) + kind)) {
        std::printf("[aesk] %s: no mission %s variable %d (1 to %u), left alone\n", routine, kind,
                    static_cast<std::int32_t>(n), MissionVariables::count);
        std::fflush(stdout);
    }
    return false;
}

}  // namespace

std::uint32_t mission_byte(std::uint8_t* rdram, const char* routine, mips::gpr i) {
    if (!named(routine, i, "byte")) return 0;
    return mips::lo32(mips::lbu(rdram, mips::addr(MissionVariables::byte_at(mips::lo32(i)))));
}

void set_mission_byte(std::uint8_t* rdram, const char* routine, mips::gpr i, std::uint8_t value) {
    if (!named(routine, i, "byte")) return;
    mips::sb(rdram, mips::addr(MissionVariables::byte_at(mips::lo32(i))), value);
}

std::int32_t mission_word(std::uint8_t* rdram, const char* routine, mips::gpr i) {
    if (!named(routine, i, "word")) return 0;
    return static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, mips::addr(MissionVariables::word_at(mips::lo32(i))))));
}

void add_mission_word(std::uint8_t* rdram, const char* routine, mips::gpr i, mips::gpr amount) {
    if (!named(routine, i, "word")) return;
    const mips::gpr at = mips::addr(MissionVariables::word_at(mips::lo32(i)));
    mips::sw(rdram, at, mips::addu(mips::lw(rdram, at), amount));
}

void set_mission_word(std::uint8_t* rdram, const char* routine, mips::gpr i, mips::gpr value) {
    if (!named(routine, i, "word")) return;
    mips::sw(rdram, mips::addr(MissionVariables::word_at(mips::lo32(i))), value);
}

bool byte_condition_holds(std::uint8_t* rdram, const char* routine, mips::gpr b) {
    // Zero is settled before the getter is called, since the getter would report 0 as a bad
    // number.
    return mips::lo32(b) == 0 || mission_byte(rdram, routine, b) != 0;
}

bool word_condition_holds(std::uint8_t* rdram, const char* routine, mips::gpr w, mips::gpr t) {
    // Both sides are compared as signed: -1 does not meet a threshold of 0, while a rejected
    // number reads as 0 and does.
    return mips::lo32(w) == 0 || mission_word(rdram, routine, w) >= static_cast<std::int32_t>(mips::lo32(t));
}

}  // namespace translated::level_objects
