#pragma once
// Each script's event registrations in the order its set-up makes them
// (routine, byte variable, byte value, word variable, threshold), the
// lines its set-up queues, and the lines each event's routine queues
// (clip, and its wait or the overlay address the wait is read from).
#include <cstdint>
#include <vector>

namespace mission_scripts_test {

struct Registration {
    std::uint32_t routine, b, v, c;
    std::int32_t t;
};
struct Line {
    std::uint32_t clip;
    float wait;
    std::uint32_t wait_at;  // 0: the wait above
};
struct EventLines {
    std::uint32_t routine;
    std::vector<Line> lines;
};
struct ScriptTables {
    std::uint32_t set_up;
    std::vector<Registration> registrations;
    std::vector<Line> set_up_lines;
    std::vector<EventLines> events;
};

inline const ScriptTables script_1{
    0x800F2C50,
    {{0x800F34F4, 0, 0, 1, 21}, {0x800F34AC, 0, 0, 20, 1}},
    {},
    {
        {0x800F34F4, {}},
        {0x800F34AC, {{622, 0.0f, 0x8009A824}, {328, 0.0f, 0x8009A824}, {624, 0.0f, 0x8009A824}}},
    }};

inline const ScriptTables script_2{
    0x800F3560,
    {{0x800F3698, 0, 0, 13, 2}, {0x800F3758, 0, 0, 13, 3}, {0x800F36B8, 7, 1, 0, 0}, {0x800F36F4, 0, 0, 10, 1}, {0x800F3714, 0, 0, 50, 1}, {0x800F3734, 5, 1, 0, 0}, {0x800F3778, 14, 1, 0, 0}},
    {{47, 2.0f, 0}, {256, 0.0f, 0}},
    {
        {0x800F3698, {{11, 0.0f, 0}}},
        {0x800F3758, {{556, 0.5f, 0}}},
        {0x800F36B8, {{76, 0.0f, 0}, {668, 3.0f, 0}}},
        {0x800F36F4, {{540, 1.0f, 0}}},
        {0x800F3714, {{77, 0.5f, 0}}},
        {0x800F3734, {{504, 0.3f, 0}}},
        {0x800F3778, {{540, 0.0f, 0}, {77, 2.0f, 0}}},
    }};

inline const ScriptTables script_7{
    0x800F5F8C,
    {{0x800F603C, 0, 0, 20, 1}, {0x800F606C, 0, 0, 21, 1}, {0x800F6088, 0, 0, 13, 1}, {0x800F60A4, 127, 1, 0, 0}},
    {},
    {
        {0x800F603C, {{99, 1.0f, 0}, {257, 1.6f, 0}}},
        {0x800F606C, {{336, 0.0f, 0}}},
        {0x800F6088, {{662, 0.0f, 0}}},
        {0x800F60A4, {}},
    }};

}  // namespace mission_scripts_test
